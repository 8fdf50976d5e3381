// The physics of the tapped realisation: designs run by CalcFilter, built
// as n field-solved bars fed at taps on the end resonators (TapDesign), the
// full Maxwell matrix simulated in two sections (short to tap, tap to open
// end), must give the pass band asked for with the bounds of the ideal
// network and of the coupled-line bars: centre within 1 % of f0, width
// within 15 %, equal-ripple worst in-band loss within 0.25 dB of the ripple,
// maximally flat loss at f0 below 0.1 dB (the narrow-band approximation of
// the design method). Held where the tapped bars can be made: gaps of 1 % of
// b and more, bars of 2 % of b and more, taps no nearer either end of the
// bar than 3 % of it. The others are refused with a message or built beyond
// those limits. The 10 % designs are among them: their coupled end gaps are
// far below the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Bars.h"
#include "DesignInputs.h"
#include "Response.h"
#include "Tapped.h"

namespace {

struct TTappedCase {
    int n;
    bool equalRipple;
    double degrees;
    double percent;  // bandwidth, % of f0
};

std::string Name(const TTappedCase& c)
{
    return "n" + std::to_string(c.n) + (c.equalRipple ? "_Ripple01_" : "_Flat_") +
           std::to_string(static_cast<int>(c.degrees)) + "deg_" + std::to_string(static_cast<int>(c.percent)) + "pc";
}

void PrintTo(const TTappedCase& c, std::ostream* out) { *out << Name(c); }

TComblineData RunDesign(const TTappedCase& c)
{
    DesignInputs in = c.equalRipple ? EqualRipple(c.n, 0.1L) : MaximallyFlat(c.n);
    in.f0 = 1000;
    in.bandwidth = 10 * static_cast<long double>(c.percent);
    in.degrees = static_cast<long double>(c.degrees);
    in.b = 10;
    return in.Run();
}

bool BarsWithinPracticalLimits(const TBarSection& bars)
{
    const double narrowestGap = *std::min_element(bars.Gap.begin(), bars.Gap.end());
    const double narrowestBar = *std::min_element(bars.Width.begin(), bars.Width.end());
    return narrowestGap >= PracticalGap * bars.GPSpacing && narrowestBar >= PracticalWidth * bars.GPSpacing;
}

bool WithinPracticalLimits(const TComblineData& design, const TTappedDesign& tapped)
{
    const double length = static_cast<double>(design.LineLengthMm);
    return BarsWithinPracticalLimits(tapped.Bars) && IsPracticalTap(tapped.TapInMm / length) &&
           IsPracticalTap(tapped.TapOutMm / length);
}

class TappedDesignTable : public testing::TestWithParam<TTappedCase> {};

TEST_P(TappedDesignTable, TappedBarsMeetTheRequestedBand)
{
    const TTappedCase c = GetParam();
    const TComblineData design = RunDesign(c);
    TTappedDesign tapped;
    try {
        tapped = TapDesign(design);
    } catch (const DesignError& refused) {
        EXPECT_FALSE(std::string(refused.what()).empty());
        GTEST_SKIP() << "no tapped bars: " << refused.what();
    }
    if (!WithinPracticalLimits(design, tapped))
        GTEST_SKIP() << "tapped bars beyond the practical limits";

    const TResponseNetwork network(TappedArray(design, tapped));
    const TResponseFigures figures = MeasureResponse(design, network);
    const double bandwidth = 10 * c.percent;
    ASSERT_TRUE(figures.Found) << "no pass band; loss at f0 " << figures.CentreLoss << " dB";
    EXPECT_NEAR(figures.Centre, 1000.0, 10.0);
    EXPECT_NEAR(figures.Width, bandwidth, 0.15 * bandwidth);
    if (c.equalRipple) {
        EXPECT_NEAR(figures.WorstLoss, 0.1, 0.25);
    } else {
        EXPECT_LT(figures.CentreLoss, 0.1);
    }
}

std::vector<TTappedCase> Table()
{
    std::vector<TTappedCase> cases;
    for (int n : {1, 2, 3, 5, 8, 12, 20})
        for (bool equalRipple : {true, false})
            for (double degrees : {30.0, 45.0, 60.0})
                for (double percent : {5.0, 10.0})
                    cases.push_back({n, equalRipple, degrees, percent});
#ifdef COMBLINE_SANITIZE_SAMPLE
    // Unoptimised under the sanitizers: every fifth design.
    std::vector<TTappedCase> sample;
    for (std::size_t i = 0; i < cases.size(); i += 5)
        sample.push_back(cases[i]);
    return sample;
#else
    return cases;
#endif
}

INSTANTIATE_TEST_SUITE_P(Designs, TappedDesignTable, testing::ValuesIn(Table()),
                         [](const testing::TestParamInfo<TTappedCase>& info) { return Name(info.param); });

// The table is not vacuous, and it holds where the tapped design is needed:
// these 10 % designs have coupled end gaps below 1 % of b, yet tapped bars
// within every limit, so each is built and simulated above.
TEST(TappedDesignTable, TenPerCentDesignsWithUnmachinableEndGapsAreBuildableTapped)
{
    for (const TTappedCase c : {TTappedCase{3, true, 45.0, 10.0}, TTappedCase{5, true, 45.0, 10.0},
                                TTappedCase{8, true, 30.0, 10.0}}) {
        const TComblineData design = RunDesign(c);
        const TBarSection coupled = SynthesiseBars(design);
        EXPECT_LT(coupled.Gap.front(), PracticalGap * coupled.GPSpacing) << Name(c);
        EXPECT_TRUE(WithinPracticalLimits(design, TapDesign(design))) << Name(c);
    }
}

}  // namespace
