// The physics of what will be built: designs run by CalcFilter, their bars
// synthesised by the field solver, the full field-solved Maxwell matrix
// (couplings between lines that are not neighbours included) simulated with
// the exact loading capacitance, must give the pass band asked for, with the
// bounds the ideal network meets (centre within 1 % of f0, width within
// 15 %, equal-ripple worst in-band loss within 0.25 dB of the ripple,
// maximally flat loss at f0 below 0.1 dB: the narrow-band approximation of
// the design method). Held only where the bars can be made: no gap below
// 1 % of b and no bar narrower than 2 % of b. The others are either refused
// by the synthesis with a message, or built beyond those limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Bars.h"
#include "DesignInputs.h"
#include "Response.h"

namespace {

struct TBuiltCase {
    int n;
    bool equalRipple;
    double degrees;
    double percent;  // bandwidth, % of f0
};

std::string Name(const TBuiltCase& c)
{
    return "n" + std::to_string(c.n) + (c.equalRipple ? "_Ripple01_" : "_Flat_") +
           std::to_string(static_cast<int>(c.degrees)) + "deg_" + std::to_string(static_cast<int>(c.percent)) + "pc";
}

void PrintTo(const TBuiltCase& c, std::ostream* out) { *out << Name(c); }

TComblineData RunDesign(const TBuiltCase& c)
{
    DesignInputs in = c.equalRipple ? EqualRipple(c.n, 0.1L) : MaximallyFlat(c.n);
    in.f0 = 1000;
    in.bandwidth = 10 * static_cast<long double>(c.percent);
    in.degrees = static_cast<long double>(c.degrees);
    in.b = 10;
    return in.Run();
}

bool WithinPracticalLimits(const TBarSection& bars)
{
    const double narrowestGap = *std::min_element(bars.Gap.begin(), bars.Gap.end());
    const double narrowestBar = *std::min_element(bars.Width.begin(), bars.Width.end());
    return narrowestGap >= 0.01 * bars.GPSpacing && narrowestBar >= 0.02 * bars.GPSpacing;
}

class BuiltBarsTable : public testing::TestWithParam<TBuiltCase> {};

TEST_P(BuiltBarsTable, FieldSolvedBarsMeetTheRequestedBand)
{
    const TBuiltCase c = GetParam();
    const TComblineData design = RunDesign(c);
    TBarSection bars;
    try {
        bars = SynthesiseBars(design);
    } catch (const DesignError& refused) {
        EXPECT_FALSE(std::string(refused.what()).empty());
        GTEST_SKIP() << "no bars: " << refused.what();
    }
    if (!WithinPracticalLimits(bars))
        GTEST_SKIP() << "bars beyond the practical limits";

    const TResponseNetwork network(ArrayOfCapacitance(design, BarCapacitance(bars), ExactEndCapPf(design)));
    const TResponseFigures figures = MeasureResponse(design, network);
    const double bandwidth = 10 * c.percent;
    ASSERT_TRUE(figures.Found) << "no pass band; loss at f0 " << figures.CentreLoss << " dB";
    EXPECT_NEAR(figures.Centre, 1000.0, 10.0);
    EXPECT_NEAR(figures.Width, bandwidth, 0.15 * bandwidth);
    if (c.equalRipple) {
        EXPECT_NEAR(figures.WorstLoss, 0.1, 0.25);
        if (figures.HasRipplePeak) {
            EXPECT_NEAR(figures.RipplePeak, 0.1, 0.25);
        }
    } else {
        EXPECT_LT(figures.CentreLoss, 0.1);
    }
}

std::vector<TBuiltCase> Table()
{
    std::vector<TBuiltCase> cases;
    for (int n : {1, 2, 3, 5, 8, 12, 20})
        for (bool equalRipple : {true, false})
            for (double degrees : {30.0, 45.0, 60.0})
                for (double percent : {5.0, 10.0})
                    cases.push_back({n, equalRipple, degrees, percent});
#ifdef COMBLINE_SANITIZE_SAMPLE
    // Unoptimised under the sanitizers: every fifth design.
    std::vector<TBuiltCase> sample;
    for (std::size_t i = 0; i < cases.size(); i += 5)
        sample.push_back(cases[i]);
    return sample;
#else
    return cases;
#endif
}

INSTANTIATE_TEST_SUITE_P(Designs, BuiltBarsTable, testing::ValuesIn(Table()),
                         [](const testing::TestParamInfo<TBuiltCase>& info) { return Name(info.param); });

// The table is not vacuous: designs of 5 % bandwidth at 30 and 45 degrees
// have bars well within the limits (gaps of 2 to 25 % of b), so each of
// these is built and simulated above.
TEST(BuiltBarsTable, OrdinaryDesignsAreBuildable)
{
    for (int n : {3, 5, 8, 20}) {
        const TComblineData design = RunDesign({n, true, 45.0, 5.0});
        EXPECT_TRUE(WithinPracticalLimits(SynthesiseBars(design))) << "n = " << n;
    }
}

}  // namespace
