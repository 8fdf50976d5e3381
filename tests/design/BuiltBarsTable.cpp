// The physics of what will be built: designs run by CalcFilter, their bars
// synthesised by the field solver, the full field-solved Maxwell matrix
// (couplings between lines that are not neighbours included) simulated with
// the exact loading capacitance, must give the pass band asked for, with the
// bounds the ideal network meets (centre within 1 % of f0, width within
// 15 %, equal-ripple worst in-band loss within 0.25 dB of the ripple,
// maximally flat loss at f0 below 0.1 dB: the narrow-band approximation of
// the design method). Held only where the bars can be made: no gap below
// 1 % of b and no bar narrower than 2 % of b. The others are either refused
// by the synthesis with a message, or built beyond those limits: each row's
// class is pinned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bars.h"
#include "BuiltDesignTable.h"
#include "Realisation.h"
#include "Response.h"

namespace {

class BuiltBarsTable : public testing::TestWithParam<TBuiltCase> {};

// The class of every row, as BuiltDesignTable.h's PinnedClass reads it.
const std::vector<std::string> BarClasses = {
    "BRRRRR", "WWWWWB",  // n 1
    "WBWBBR", "WBWBWB",  // n 2
    "WBWBBB", "WBWBBB",  // n 3
    "WBWBBB", "BBBBBR",  // n 5
    "WBWBWB", "BBBBBR",  // n 8
    "WBWBWB", "BRBRRR",  // n 12
    "WBWBWB", "RRRRRR",  // n 20
};

TEST_P(BuiltBarsTable, FieldSolvedBarsMeetTheRequestedBand)
{
    const TBuiltCase c = GetParam();
    const TBuiltClass expected = PinnedClass(c, BarClasses);
    const TComblineData design = RunDesign(c);
    TBarSection bars;
    try {
        bars = SynthesiseBars(design);
    } catch (const DesignError& refused) {
        EXPECT_FALSE(std::string(refused.what()).empty());
        EXPECT_EQ(expected, TBuiltClass::Refused) << "refused: " << refused.what();
        return;
    }
    ASSERT_NE(expected, TBuiltClass::Refused) << "built, where this row is refused";
    ASSERT_EQ(WithinPracticalLimits(bars), expected == TBuiltClass::Within);
    if (expected == TBuiltClass::Beyond) return;  // no bars to hold to the band: they cannot be cut

    const TResponseNetwork network(ArrayOfCapacitance(design, BarCapacitance(bars), ExactEndCapPf(design)));
    ExpectRequestedBand(c, MeasureResponse(design, network));
}

INSTANTIATE_TEST_SUITE_P(Designs, BuiltBarsTable, testing::ValuesIn(BuiltDesignTable()), CaseName);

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

// The field solution refuses gaps below SmallestGap in every section it
// solves, the printed bars' too: a printed gap of 0.0005 mm between
// ground planes 10 mm apart (5e-5 b) is refused with the reason, not
// solved with fewer digits than the others.
TEST(BuiltBarsTable, PrintedGapsNarrowerThanTheSmallestAreRefused)
{
    TComblineData design = RunDesign({5, true, 45.0, 5.0});
    design.Spacing[2] = 0.0005L;
    try {
        PrintedBars(TDesignBuild(design));
        ADD_FAILURE() << "built";
    } catch (const DesignError& e) {
        EXPECT_NE(std::string(e.what()).find("is 0.0005 mm, narrower than 0.01 % of the ground-plane spacing"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
