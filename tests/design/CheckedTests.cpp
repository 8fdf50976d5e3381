// The checked arithmetic the design run is written in: which operation
// faults with which message, that the first fault of a formula wins even
// where IEEE arithmetic would hide it, and the helpers Int and Tanh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "Checked.h"
#include "Roundings.h"

using namespace checked;

namespace {

constexpr long double Big = 1e4000L;         // its square overflows
constexpr long double Tiny = 1e-4000L;       // its square underflows to 0
constexpr long double Denormal = 1e-4940L;   // below the smallest normal, 3.4e-4932
constexpr long double Infinity = std::numeric_limits<long double>::infinity();

std::string Outcome(long double (*evaluate)())
{
    try {
        const long double v = evaluate();
        return std::isnan(v) ? "NaN" : "value";
    } catch (const FloatingPointError& e) {
        return e.what();
    }
}

}  // namespace

// Decimal constants must carry the L suffix: a double does not convert.
static_assert(!std::is_convertible_v<double, CheckedReal>);
static_assert(!std::is_convertible_v<double, FastReal>);
static_assert(std::is_convertible_v<long double, CheckedReal>);
static_assert(std::is_convertible_v<int, CheckedReal>);

struct FormulaCase {
    const char* name;
    long double (*evaluate)();
    const char* outcome;  // a fault's message, or "value"
};

class Formulas : public testing::TestWithParam<FormulaCase> {};

TEST_P(Formulas, FaultAtTheFirstFaultingOperation)
{
    EXPECT_EQ(Outcome(GetParam().evaluate), GetParam().outcome);
}

#define FORMULA(name, expression, outcome) \
    FormulaCase{name, [] { return Evaluate([](auto real) { return (expression); }); }, outcome}

const char* const Div = "Floating point division by zero";
const char* const Inv = "Invalid floating point operation";
const char* const Ovf = "Floating point overflow";

INSTANTIATE_TEST_SUITE_P(
    Checked, Formulas,
    testing::Values(
        FORMULA("NonZeroOverZero", real(1) / 0, Div), FORMULA("NegativeOverNegativeZero", real(-1) / -0.0L, Div),
        FORMULA("ZeroOverZero", real(0) / 0, Inv), FORMULA("ProductOverflows", real(Big) * Big, Ovf),
        FORMULA("SumOverflows", real(std::numeric_limits<long double>::max()) + std::numeric_limits<long double>::max(), Ovf),
        FORMULA("QuotientOverflows", real(Big) / Tiny, Ovf), FORMULA("LnZero", Ln(real(0)), Div),
        FORMULA("LnNegativeZero", Ln(real(-0.0L)), Div), FORMULA("LnNegative", Ln(real(-1)), Inv),
        FORMULA("SqrtNegative", Sqrt(real(-1e-30L)), Inv), FORMULA("SqrtNegativeZero", Sqrt(real(-0.0L)), "value"),
        FORMULA("TanAt2To63", Tan(real(0x1p63L)), Inv), FORMULA("TanAtMinus2To63", Tan(real(-0x1p63L)), Inv),
        FORMULA("TanJustBelow2To63", Tan(real(0x1p63L - 1024)), "value"), FORMULA("ExpOverflows", Exp(real(12000)), Ovf),
        FORMULA("ExpUnderflowsToZero", Exp(real(-12000)), "value"),
        FORMULA("UnderflowIsNoFault", real(Tiny) * Tiny, "value"),
        FORMULA("DenormalOperandsPass", real(Denormal) * 3 + Denormal, "value"),
        // An infinity carried in from an input is no fault of this formula.
        FORMULA("InfinityCarriedIn", 1 / real(Infinity) + 2, "value"),
        FORMULA("InfinityCarriedThrough", real(Infinity) * 2, "value"),
        FORMULA("InfinityMinusInfinity", real(Infinity) - Infinity, Inv),
        FORMULA("NaNInput", real(std::numeric_limits<long double>::quiet_NaN()) + 1, Inv),
        // Faults that the IEEE result would hide: the fast pass must not let them through.
        FORMULA("OverflowHiddenByDivision", 1 / (real(Big) * Big) + 1, Ovf),
        FORMULA("DivisionByZeroHiddenByDivision", 1 / (real(1) / 0), Div),
        FORMULA("OverflowHiddenByExp", Exp(-(real(Big) * Big)), Ovf),
        FORMULA("OverflowHiddenByTanh", Tanh(real(Big) * Big), Ovf),
        FORMULA("OverflowHiddenByNegativeTanh", Tanh(-(real(Big) * Big)), Ovf),
        FORMULA("LnZeroHiddenByDivision", 1 / Ln(real(0)), Div),
        FORMULA("TanFaultHiddenByDivision", 1 / Tan(real(1e30L)), Inv),
        FORMULA("SqrtFaultThroughInt", Int(Sqrt(real(-4))), Inv),
        // The first fault in evaluation order decides the message.
        FORMULA("OverflowBeforeDivisionByZero", real(Big) * Big + real(1) / 0, Ovf),
        FORMULA("DivisionByZeroBeforeOverflow", real(1) / 0 + real(Big) * Big, Div),
        FORMULA("DivisionByZeroBeforeInvalid", real(1) / 0 - Ln(real(-1)), Div),
        FORMULA("InvalidBeforeOverflow", Sqrt(real(-1)) * (real(Big) * Big), Inv),
        FORMULA("OverflowThenInfinityMinusInfinity", real(Big) * Big - real(Big) * Big, Ovf)));

// The fast and the checked arithmetic round alike, so a fault-free formula
// has the same value in both.
TEST(Checked, FastAndCheckedAgreeToTheBit)
{
    const auto formula = [](auto real) {
        const auto x = real(0.37L);
        return Sqrt(x) * Ln(x + 2) / Sin(x) - Exp(x) / 7 + Tan(x) * Cos(x) - Int(x * 1000) / 3 + Tanh(x);
    };
    EXPECT_EQ(formula(Reader<true>{}).value(), formula(Reader<false>{}).value());
    EXPECT_EQ(Evaluate(formula), formula(Reader<true>{}).value());
}

// Int truncates toward zero and keeps the sign of a zero, as truncl does.
TEST(Checked, IntTruncatesTowardZero)
{
    const long double cases[] = {0.0L, -0.0L, 0.3L, -0.3L, 0.9999999999999999999L, 1, 2.5L, -2.5L, 2.7L, -2.7L,
                                 3, -4.5L, 1e18L + 0.5L, 0x1p62L + 0.5L, 0x1p63L - 1, 0x1p63L - 0.5L, -0x1p63L + 0.5L,
                                 0x1p63L, 0x1p64L + 2, 1e30L, -1e4000L, Infinity, -Infinity, Denormal};
    for (long double x : cases) {
        const long double t = Int(CheckedReal(x)).value();
        EXPECT_EQ(t, truncl(x)) << static_cast<double>(x);
        EXPECT_EQ(std::signbit(t), std::signbit(truncl(x))) << static_cast<double>(x);
        EXPECT_EQ(Int(FastReal(x)).value(), t);
    }
    EXPECT_TRUE(std::isnan(Int(FastReal(std::numeric_limits<long double>::quiet_NaN())).value()));
}

// tanh y = (v - 1) / (v + 1), v = e^2y, saturated to +-1 beyond 5678.22249441322.
TEST(Checked, Tanh)
{
    EXPECT_EQ(Tanh(CheckedReal(0)).value(), 0.0L);
    // e^0.5 from expl (1 ulp, glibc's stated bound: 2 roundings), its square,
    // v - 1, v + 1 and the quotient one each, the literal one: 7; the
    // quotient is well conditioned (at most 1 in v's relative error).
    EXPECT_TRUE(WithinRoundings(Tanh(CheckedReal(0.5L)).value(), 0.4621171572600097585023184836436725487L, 7));
    EXPECT_EQ(Tanh(CheckedReal(30)).value(), 1.0L);  // rounds to 1 long before saturating
    for (long double y : {5678.0L, 5678.22249441322L, 5679.0L, 1e300L, Infinity}) {
        EXPECT_EQ(Tanh(CheckedReal(y)).value(), 1.0L) << static_cast<double>(y);
        EXPECT_EQ(Tanh(CheckedReal(-y)).value(), -1.0L) << static_cast<double>(y);
        EXPECT_EQ(Evaluate([y](auto real) { return Tanh(real(y)); }), 1.0L) << static_cast<double>(y);
    }
}

// The loop helpers run every fast value ahead; when one faults, the record
// must still end exactly as a loop of Evaluate leaves it: the fields before
// the fault written, the faulting one and the rest untouched.
TEST(Checked, LoopHelpersStopAtTheFaultingField)
{
    constexpr long double untouched = -5;
    long double fields[ArraySize];
    const auto reset = [&] {
        for (long double& f : fields) f = untouched;
    };

    reset();
    EXPECT_THROW(EvaluateEach(fields, 1, 6, [](auto real, int k) { return real(1) / (k - 4); }), DivisionByZeroError);
    EXPECT_EQ(fields[3], -1.0L);
    EXPECT_EQ(fields[4], untouched);
    EXPECT_EQ(fields[5], untouched);

    reset();
    fields[0] = 1e2000L;  // its square is about 1e4000, whose square overflows
    EXPECT_THROW(EvaluateRecurrence(fields, 1, 5, [](auto, int, auto previous) { return previous * previous; }),
                 OverflowError);
    // The literals 1e2000 and 1e4000 (one rounding each, the first counting
    // twice in its square), the square and the quotient: 5.
    EXPECT_TRUE(WithinRoundings(fields[1] / 1e4000L, 1, 5));
    EXPECT_EQ(fields[2], untouched);

    long double sum = 0;
    EXPECT_THROW(AccumulateSum(sum, 1, 5, [](auto real, int k) { return k == 4 ? Ln(real(0)) : real(k); }),
                 DivisionByZeroError);
    EXPECT_EQ(sum, 6.0L);  // 1 + 2 + 3

    // A fault-free loop whose values are so large that their sum overflows
    // writes them all the same.
    reset();
    EvaluateEach(fields, 0, 3, [](auto real, int) { return real(std::numeric_limits<long double>::max()); });
    EXPECT_EQ(fields[3], std::numeric_limits<long double>::max());
}
