// Every way a design run stops: the inputs, the message, and how far the
// record was written (each field is written the moment it is complete, so
// the faulting field and everything after it keep their old values).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DesignInputs.h"
#include "Roundings.h"

namespace {

const char* const DivisionByZero = "Floating point division by zero";
const char* const Invalid = "Invalid floating point operation";
const char* const Overflow = "Floating point overflow";
const char* const CountRefused = "Number of Elements must be between 1 and 20";

struct Probe {
    const char* name;
    long double& (*field)(TComblineData&);
};

#define SCALAR(f) Probe{#f, [](TComblineData& d) -> long double& { return d.f; }}
#define ENTRY(f, k) Probe{#f "[" #k "]", [](TComblineData& d) -> long double& { return d.f[k]; }}

// The fields of a three-resonator equal-ripple run, in the order the run
// writes them (Fringe[1..3] serve as scratch before the geometry, so the
// geometry is probed through Fringe[0]).
const std::vector<Probe> RunOrder = {
    SCALAR(FracBandwidth), SCALAR(LowerFreq), SCALAR(UpperFreq), SCALAR(Wavelength), SCALAR(LineLengthMm),
    SCALAR(Beta), SCALAR(Gamma), ENTRY(Fringe, 1), ENTRY(Fringe, 3), ENTRY(ChebB, 1), ENTRY(ChebB, 2),
    ENTRY(G, 0), ENTRY(G, 1), ENTRY(G, 3), ENTRY(G, 4), SCALAR(EndCap), ENTRY(SlopeParam, 1),
    ENTRY(SlopeParam, 3), ENTRY(Inverter, 0), ENTRY(Inverter, 1), ENTRY(Inverter, 3), ENTRY(SelfCap, 0),
    ENTRY(SelfCap, 1), ENTRY(SelfCap, 2), ENTRY(SelfCap, 4), ENTRY(SelfCap, 3), ENTRY(MutualCap, 0),
    ENTRY(MutualCap, 1), ENTRY(MutualCap, 3), ENTRY(Spacing, 0), ENTRY(Fringe, 0), ENTRY(Spacing, 1),
    ENTRY(Spacing, 3), ENTRY(Width, 1), ENTRY(Width, 3), SCALAR(MaterialFactor), SCALAR(UnloadedQ),
    SCALAR(InsertionLoss),
};

constexpr long double Marker = -777.25L;

TComblineData MarkedRecord(const DesignInputs& in)
{
    TComblineData d = in.Record();
    for (const Probe& probe : RunOrder) probe.field(d) = Marker;
    return d;
}

std::string RunAndCatch(TComblineData& d, void (*stage)(TComblineData&) = CalcFilter)
{
    try {
        stage(d);
    } catch (const DesignError& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace

struct FaultCase {
    const char* name;
    void (*change)(DesignInputs&);
    const char* message;
    const char* firstUnwritten;  // nullptr: every field was written before the fault
};

// A case prints as its name (gtest would dump its bytes in every listing).
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StopAtTheFaultingFieldWithItsMessage)
{
    const FaultCase& c = GetParam();
    DesignInputs in = EqualRipple(3, 0.1L);
    c.change(in);
    TComblineData d = MarkedRecord(in);
    EXPECT_EQ(RunAndCatch(d), c.message);

    bool reached = false;
    for (const Probe& probe : RunOrder) {
        reached = reached || (c.firstUnwritten != nullptr && std::string(probe.name) == c.firstUnwritten);
        EXPECT_EQ(probe.field(d) == Marker, reached) << probe.name << (reached ? " was written" : " was not written");
    }
    EXPECT_TRUE(c.firstUnwritten == nullptr || reached) << "no probe named " << c.firstUnwritten;
}

INSTANTIATE_TEST_SUITE_P(
    DesignRun, Faults,
    testing::Values(
        FaultCase{"CentreFreqZero", [](DesignInputs& in) { in.f0 = 0; }, DivisionByZero, "FracBandwidth"},
        FaultCase{"CentreFreqAndBandwidthZero", [](DesignInputs& in) { in.f0 = 0, in.bandwidth = 0; }, Invalid,
                  "FracBandwidth"},
        FaultCase{"CentreFreqDenormal", [](DesignInputs& in) { in.f0 = 1e-4940L; }, Overflow, "FracBandwidth"},
        // The wavelength in the insulator divides by sqrt(er).
        FaultCase{"DielectricZero", [](DesignInputs& in) { in.er = 0; }, DivisionByZero, "LineLengthMm"},
        FaultCase{"DielectricNegative", [](DesignInputs& in) { in.er = -2; }, Invalid, "LineLengthMm"},
        // beta = ln(cosh x / sinh x), x = ripple / 17.37: sinh 0 = 0; e^x rounds to 1 below about 1e-18 dB.
        FaultCase{"RippleZero", [](DesignInputs& in) { in.ripple = 0; }, DivisionByZero, "Beta"},
        FaultCase{"RippleTiny", [](DesignInputs& in) { in.ripple = 1e-19L; }, DivisionByZero, "Beta"},
        FaultCase{"RippleNegative", [](DesignInputs& in) { in.ripple = -0.5L; }, Invalid, "Beta"},
        // e^x beyond the range; e^x a denormal whose 0.25 / t overflows; e^x exactly 0.
        FaultCase{"RippleHuge", [](DesignInputs& in) { in.ripple = 2e5L; }, Overflow, "Beta"},
        FaultCase{"RippleHugeNegative", [](DesignInputs& in) { in.ripple = -197300; }, Overflow, "Beta"},
        FaultCase{"RippleHugerNegative", [](DesignInputs& in) { in.ripple = -2e5L; }, DivisionByZero, "Beta"},
        // From about 380 dB cosh x and sinh x coincide: beta = 0, gamma = 0, g1 = 2 a1 / 0.
        FaultCase{"RippleSoLargeGammaIsZero", [](DesignInputs& in) { in.ripple = 400; }, DivisionByZero, "G[1]"},
        // tan 0 = 0 in the loading capacitance; a tangent beyond 2^63 radians is undefined.
        FaultCase{"LineLengthZero", [](DesignInputs& in) { in.degrees = 0; }, DivisionByZero, "EndCap"},
        FaultCase{"LineLengthBeyondTangentRange", [](DesignInputs& in) { in.degrees = 6e20L; }, Invalid, "EndCap"},
        // A negative inverter term under the end line's square root.
        FaultCase{"BandwidthNegative", [](DesignInputs& in) { in.bandwidth = -100; }, Invalid, "SelfCap[0]"},
        FaultCase{"LineLengthNegative", [](DesignInputs& in) { in.degrees = -45; }, Invalid, "SelfCap[0]"},
        // No coupling at all: tanh 0 = 0 and ln 0 at gap 0.
        FaultCase{"BandwidthZero", [](DesignInputs& in) { in.bandwidth = 0; }, DivisionByZero, "Spacing[0]"},
        // Beyond 90 degrees cos theta0 < 0 turns the end line's mutual
        // capacitance negative: ln of a negative tanh at gap 0.
        FaultCase{"LineLengthObtuse", [](DesignInputs& in) { in.degrees = 120; }, Invalid, "Spacing[0]"},
        FaultCase{"LineLengthRightAngle", [](DesignInputs& in) { in.degrees = 90; }, Invalid, "Spacing[0]"},
        FaultCase{"MaterialUnknown", [](DesignInputs& in) { in.material = "brass"; },
                  "'brass' is not a known resonator material", "MaterialFactor"},
        FaultCase{"MaterialEmpty", [](DesignInputs& in) { in.material = ""; }, "'' is not a known resonator material",
                  "MaterialFactor"},
        // Q = Int(0 + 0.5) = 0; the loss is set to 0 before its first term divides by Q.
        FaultCase{"GroundPlaneSpacingZero", [](DesignInputs& in) { in.b = 0; }, DivisionByZero, nullptr},
        // With both negative, w is positive and the run reaches sqrt(f0).
        FaultCase{"CentreFreqAndBandwidthNegative", [](DesignInputs& in) { in.f0 = -1000, in.bandwidth = -100; },
                  Invalid, "UnloadedQ"},
        // Only the two names select a prototype; a misspelt one is refused
        // before anything is written, the text unchanged in the message.
        FaultCase{"ResponseTypeChebyshev", [](DesignInputs& in) { in.response = "Chebyshev"; },
                  "'Chebyshev' is not a known response type", "FracBandwidth"},
        FaultCase{"ResponseTypeLowerCase", [](DesignInputs& in) { in.response = "tchebyscheff"; },
                  "'tchebyscheff' is not a known response type", "FracBandwidth"},
        FaultCase{"ResponseTypeElliptic", [](DesignInputs& in) { in.response = "Elliptic"; },
                  "'Elliptic' is not a known response type", "FracBandwidth"},
        FaultCase{"ResponseTypeEmpty", [](DesignInputs& in) { in.response = ""; }, "'' is not a known response type",
                  "FracBandwidth"},
        FaultCase{"ResponseTypeTrailingBlank", [](DesignInputs& in) { in.response = "Maximally Flat "; },
                  "'Maximally Flat ' is not a known response type", "FracBandwidth"},
        FaultCase{"CountZero", [](DesignInputs& in) { in.n = 0; }, CountRefused, "FracBandwidth"},
        FaultCase{"CountTooLarge", [](DesignInputs& in) { in.n = 21; }, CountRefused, "FracBandwidth"},
        FaultCase{"CountNegative", [](DesignInputs& in) { in.n = INT_MIN; }, CountRefused, "FracBandwidth"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(Faults, GroundPlaneSpacingZeroLeavesZeroQAndLoss)
{
    DesignInputs in = EqualRipple(3, 0.1L);
    in.b = 0;
    TComblineData d = MarkedRecord(in);
    EXPECT_EQ(RunAndCatch(d), DivisionByZero);
    EXPECT_EQ(d.UnloadedQ, 0.0L);
    EXPECT_EQ(d.InsertionLoss, 0.0L);
}

TEST(Faults, RefusedCountLeavesTheDegreesInPlace)
{
    DesignInputs in = EqualRipple(21, 0.1L);
    TComblineData d = in.Record();
    EXPECT_THROW(CalcFilter(d), ElementCountError);
    EXPECT_EQ(d.LineLength, 45.0L);
}

TEST(Faults, LineLengthZeroWritesAZeroLength)
{
    DesignInputs in = EqualRipple(3, 0.1L);
    in.degrees = 0;
    TComblineData d = MarkedRecord(in);
    EXPECT_EQ(RunAndCatch(d), DivisionByZero);
    EXPECT_EQ(d.LineLengthMm, 0.0L);
}

// An unknown material is refused however the run before it ended: right
// after start-up (factor 0) and after a Brass design (factor 13.4) alike.
TEST(Faults, UnknownMaterialNeverReusesAnEarlierFactor)
{
    DesignInputs in = EqualRipple(3, 0.1L);
    in.material = "Brass";
    TComblineData d = in.Run();
    const long double brassQ = d.UnloadedQ;
    in.material = "brass";
    in.WriteTo(d);
    EXPECT_EQ(RunAndCatch(d), "'brass' is not a known resonator material");
    EXPECT_EQ(d.MaterialFactor, 13.4L);
    EXPECT_EQ(d.UnloadedQ, brassQ);
}

// Every stage refuses a count the arrays cannot hold before it writes
// anything, whoever calls it.
TEST(Faults, EveryStageRefusesACountOutsideOneToTwenty)
{
    for (void (*stage)(TComblineData&) : {CalcFilter, CalcGValues, CalcNetwork, CalcGeometry, CalcLoss}) {
        for (int n : {0, -1, 21, 22, INT_MIN, INT_MAX}) {
            DesignInputs in = EqualRipple(3, 0.1L);
            in.n = n;
            TComblineData d = MarkedRecord(in);
            EXPECT_EQ(RunAndCatch(d, stage), CountRefused) << "n = " << n;
            for (const Probe& probe : RunOrder) EXPECT_EQ(probe.field(d), Marker) << probe.name;
        }
    }
}

TEST(Faults, EveryFailureIsAStdException)
{
    TComblineData d = EqualRipple(3, 0.0L).Record();
    EXPECT_THROW(CalcFilter(d), std::exception);
    EXPECT_THROW(CalcFilter(d), FloatingPointError);
    d = EqualRipple(30, 0.1L).Record();
    EXPECT_THROW(CalcFilter(d), std::exception);
}

// Faults in the middle of a stage's loops, on hand-made records: the gap
// before the faulting one, or the inverter before, keeps its new value.
TEST(Faults, MidLoopFaultsKeepTheEarlierEntries)
{
    TComblineData geometry{};
    geometry.NumElements = 2;
    geometry.GPSpacing = 10;
    geometry.MutualCap[0] = 1;
    geometry.MutualCap[1] = -1;  // ln of a negative tanh
    geometry.MutualCap[2] = 1;
    geometry.Spacing[1] = geometry.Fringe[1] = Marker;
    EXPECT_EQ(RunAndCatch(geometry, CalcGeometry), Invalid);
    // s / b = -ln(tanh 0.7856) / pi, a fraction of b. tanh as in the Tanh
    // test (7 roundings, and 0.7856L one more) is magnified by 1 / |ln tanh|,
    // 2.4, in the logarithm: 20; logl (2), pi and the quotient add 4: 24.
    EXPECT_TRUE(WithinRoundings(geometry.Spacing[0], 0.1342417457726500966043425533030147313L, 24));
    EXPECT_NE(geometry.Fringe[0], 0.0L);
    EXPECT_EQ(geometry.Spacing[1], Marker);
    EXPECT_EQ(geometry.Fringe[1], Marker);

    TComblineData network = EqualRipple(4, 0.1L).Run();
    network.G[3] = 0;  // the inverter between resonators 2 and 3 divides by g3
    network.Inverter[1] = network.Inverter[2] = Marker;
    EXPECT_EQ(RunAndCatch(network, CalcNetwork), DivisionByZero);
    EXPECT_NE(network.Inverter[1], Marker);
    EXPECT_EQ(network.Inverter[2], Marker);
}
