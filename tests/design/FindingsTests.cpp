// What a finished design says beyond its values: the inputs no filter can
// have, named in the order of the inputs; and how the printed design
// performs when simulated, with what builds it instead.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "DesignInputs.h"
#include "Findings.h"

namespace {

struct TImpossibleCase {
    const char* name;
    void (*change)(DesignInputs&);
    std::vector<std::string> findings;
};

void PrintTo(const TImpossibleCase& c, std::ostream* out) { *out << c.name; }

class ImpossibleInputsTable : public testing::TestWithParam<TImpossibleCase> {};

// Each design runs to its end (the run lets these inputs through); its
// findings are the sentences below, with the figures worked by hand.
TEST_P(ImpossibleInputsTable, NamesEachImpossibleInput)
{
    const TImpossibleCase& c = GetParam();
    DesignInputs in = EqualRipple(3, 0.1L);
    c.change(in);
    const TComblineData design = in.Run();
    EXPECT_EQ(ImpossibleInputs(design), c.findings);
}

const char* const LowDielectric = "The dielectric constant 0.5 is below 1, the vacuum's: no insulator has a lower one.";

INSTANTIATE_TEST_SUITE_P(
    Designs, ImpossibleInputsTable,
    testing::Values(
        TImpossibleCase{"Possible", [](DesignInputs&) {}, {}},
        TImpossibleCase{"DielectricOfOneIsTheVacuum", [](DesignInputs& in) { in.er = 1; }, {}},
        TImpossibleCase{"DielectricBelowOne", [](DesignInputs& in) { in.er = 0.5L; }, {LowDielectric}},
        // 1000 MHz - 2000 MHz / 2 = 0 MHz: a band down to nothing.
        TImpossibleCase{"BandwidthTwiceTheCentre", [](DesignInputs& in) { in.bandwidth = 2000; },
                        {"The bandwidth 2000 MHz is at least twice the centre frequency 1000 MHz: the lower band "
                         "edge, 0 MHz, is no frequency a band-pass filter can pass."}},
        TImpossibleCase{"BandwidthBeyondTwiceTheCentre", [](DesignInputs& in) { in.bandwidth = 2100; },
                        {"The bandwidth 2100 MHz is at least twice the centre frequency 1000 MHz: the lower band "
                         "edge, -50 MHz, is no frequency a band-pass filter can pass."}},
        TImpossibleCase{"NegativeSpacing", [](DesignInputs& in) { in.b = -10; },
                        {"The ground-plane spacing -10 mm is negative: no line fits between the planes, and the "
                         "unloaded Q and insertion loss made from it are negative too."}},
        // Half a wavelength at the upper edge, 1050 MHz, in vacuum:
        // 299792.458 mm MHz / 2100 MHz = 142.758 mm.
        TImpossibleCase{"SpacingOfTheUniverse", [](DesignInputs& in) { in.b = 1e300L; },
                        {"The ground-plane spacing 1e+300 mm is half a wavelength in the insulator at the upper "
                         "band edge (142.8 mm) or more: waveguide modes propagate between the planes, and the "
                         "lines are not the TEM lines the design assumes."}},
        TImpossibleCase{"SpacingJustBelowHalfAWavelength", [](DesignInputs& in) { in.b = 142.7L; }, {}},
        // In er = 4 the half wave is half as long: 71.379 mm.
        TImpossibleCase{"SpacingOfHalfAWavelengthInTheInsulator", [](DesignInputs& in) { in.b = 72, in.er = 4; },
                        {"The ground-plane spacing 72 mm is half a wavelength in the insulator at the upper band "
                         "edge (71.38 mm) or more: waveguide modes propagate between the planes, and the lines are "
                         "not the TEM lines the design assumes."}},
        TImpossibleCase{"SeveralInTheOrderOfTheInputs", [](DesignInputs& in) { in.er = 0.5L, in.bandwidth = 2100; },
                        {"The bandwidth 2100 MHz is at least twice the centre frequency 1000 MHz: the lower band "
                         "edge, -50 MHz, is no frequency a band-pass filter can pass.",
                         LowDielectric}}),
    [](const testing::TestParamInfo<TImpossibleCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// 2400 MHz, 8 resonators, 0.5 dB, 5 %, 30 degrees. The printed 0.1 pF
// rounding takes the exact 1.6426 pF to 1.6 pF, -2.6 %; a resonator loaded
// at its open end moves by df / f0 = -(dC / C) cot theta0 / (cot theta0 +
// theta0 csc^2 theta0), here +1.18 %, so the printed design lands near
// 2428 MHz, whatever the closed-form bars add to it. The field-solved bars
// with the exact capacitance land within the design method's 1 % of f0
// (the bound the built-bars table holds every buildable design to).
TEST(PrintedPerformance, PrintedDesignMissesWhereTheFieldSolvedBarsLand)
{
    DesignInputs in = EqualRipple(8, 0.5L);
    in.f0 = 2400;
    in.bandwidth = 120;
    in.degrees = 30;
    in.b = 12.7L;
    const TDesignBuild build(in.Run());
    const TPrintedPerformance p = PrintedPerformance(build);
    EXPECT_EQ(p.AskedCentre, 2400.0);
    EXPECT_EQ(p.AskedWidth, 120.0);
    // -10 log10(1 - 10^(-0.05)), the return loss of a 0.5 dB ripple.
    EXPECT_NEAR(p.AskedReturnLoss, 9.636, 0.0005);
    ASSERT_TRUE(p.Printed.Simulated) << p.Printed.Refusal;
    ASSERT_TRUE(p.Printed.Figures.Found);
    // The capacitance's shift alone is 28 MHz; the closed-form bars add
    // their own, within the 1 % the method allows (24 MHz).
    EXPECT_NEAR(p.Printed.Figures.Centre, 2428.3, 24.0);
    EXPECT_LT(p.Printed.Figures.WorstReturnLoss, p.AskedReturnLoss);
    ASSERT_TRUE(p.FieldSolved.Simulated) << p.FieldSolved.Refusal;
    ASSERT_TRUE(p.FieldSolved.Figures.Found);
    EXPECT_NEAR(p.FieldSolved.Figures.Centre, 2400.0, 24.0);
    EXPECT_NE(PerformanceText(p).find("The Bar Dimensions window gives bars and a capacitance that land on "),
              std::string::npos);
}

// The line, from figures set by hand: each way each half can end.
struct TPerformanceCase {
    const char* name;
    TPrintedPerformance performance;
    std::string text;
};

void PrintTo(const TPerformanceCase& c, std::ostream* out) { *out << c.name; }

TSimulatedBand Band(double centre, double width, double worstReturnLoss)
{
    TSimulatedBand band;
    band.Simulated = true;
    band.Figures.Found = true;
    band.Figures.Centre = centre;
    band.Figures.Width = width;
    band.Figures.WorstReturnLoss = worstReturnLoss;
    return band;
}

TSimulatedBand NoBand()
{
    TSimulatedBand band;
    band.Simulated = true;
    return band;
}

TSimulatedBand Refused(const char* why)
{
    TSimulatedBand band;
    band.Refusal = why;
    return band;
}

class PerformanceTexts : public testing::TestWithParam<TPerformanceCase> {};

TEST_P(PerformanceTexts, SayHowThePrintedDesignPerformsAndWhatBuildsIt)
{
    EXPECT_EQ(PerformanceText(GetParam().performance), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PerformanceTexts,
    testing::Values(
        TPerformanceCase{"BothFound",
                         {2400, 120, 16.4277, Band(2427.314, 118.196, 6.7049), Band(2400.004, 120, 16.3)},
                         "Simulated as printed: centred on 2427.31 MHz (2400.00 MHz asked), 118.20 MHz wide (120.00 "
                         "MHz asked), worst in-band return loss 6.70 dB (16.43 dB asked). The Bar Dimensions window "
                         "gives bars and a capacitance that land on 2400.00 MHz."},
        TPerformanceCase{"PrintedHasNoBand",
                         {10000, 200, 16.4277, NoBand(), Band(10001.2, 200, 16.3)},
                         "Simulated as printed, the design has no pass band within 1.5 bandwidths of the "
                         "10000.00 MHz asked. The Bar Dimensions window gives bars and a capacitance that land on "
                         "10001.20 MHz."},
        TPerformanceCase{"PrintedCannotBeBuilt",
                         {1000, 100, 16.4277,
                          Refused("The printed bars cannot be built: resonator 1 is printed 0.00 mm wide, and a bar "
                                  "needs a width."),
                          Band(1000.5, 100, 16.3)},
                         "As printed the design cannot be simulated. The printed bars cannot be built: resonator 1 "
                         "is printed 0.00 mm wide, and a bar needs a width. The Bar Dimensions window's field-solved "
                         "bars land on 1000.50 MHz."},
        TPerformanceCase{"FieldSolvedBarsWithoutABand",
                         {1000, 100, 16.4277, Refused("The printed bars cannot be built."), NoBand()},
                         "As printed the design cannot be simulated. The printed bars cannot be built. The Bar "
                         "Dimensions window's field-solved bars have no pass band within 1.5 bandwidths either."},
        // Neither: the coupled bars' reason, and where to look for tapped
        // ones (their search is left to the Bar Dimensions window).
        TPerformanceCase{"NoCoupledBars",
                         {1000, 100, 3.0,
                          Refused("The printed bars need the field-solved input and output lines, and there are "
                                  "none: Gap 0 cannot give the mutual capacitance of 5.091 \u03b5."),
                          Refused("This design cannot be built as bars: Gap 0 cannot give the mutual capacitance of "
                                  "5.091 \u03b5.")},
                         "Neither the printed nor any coupled bars can be simulated. This design cannot be built as "
                         "bars: Gap 0 cannot give the mutual capacitance of 5.091 \u03b5. The Bar Dimensions "
                         "window's \"tapped\" choice shows whether tapped bars build it."}),
    [](const testing::TestParamInfo<TPerformanceCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The refusal of the realisation named, as the response window and the
// exports build it (Realisations()).
std::string Refusal(const TDesignBuild& build, std::string_view name)
{
    for (const TRealisation& realisation : Realisations()) {
        if (realisation.Name != name)
            continue;
        try {
            realisation.Build(build);
        } catch (const DesignError& refusal) {
            return refusal.what();
        }
        return "(built)";
    }
    return "(no realisation " + std::string(name) + ")";
}

// A refusal says what builds the design instead, and its numbers say what
// they are. Five resonators of 60 degrees over 20 %: the network asks of
// resonator 1 a negative self capacitance, which tapped bars, without the
// input line's coupling, do not need.
TEST(WhatBuildsInstead, TappedBarsForAWideBandOfLongLines)
{
    DesignInputs in = EqualRipple(5, 0.1L);
    in.bandwidth = 200;
    in.degrees = 60;
    in.b = 12.7L;
    const TDesignBuild build(in.Run());
    const std::string tapped = "Tapped bars build this design: choose \"tapped\" for the input and output in the "
                               "Bar Dimensions window.";
    EXPECT_EQ(Refusal(build, "Field-solved bars"),
              "This design cannot be built as bars: Line 1 asks for a self capacitance of -0.4401 \u03b5, which no bar "
              "can have. " + tapped);
    const std::string printed = Refusal(build, "Printed bars");
    EXPECT_EQ(printed.substr(printed.size() - tapped.size()), tapped) << printed;
    EXPECT_EQ(Refusal(build, "Tapped bars"), "(built)");
    // Without a search, a build that has not found its tapped design points
    // to it; one that has, says so.
    const TDesignBuild fresh(build.Design());
    EXPECT_EQ(CoupledBarsInstead(fresh, false),
              "Tapped bars need no input and output lines: choose \"tapped\" for the input and output in the Bar "
              "Dimensions window to see whether they build it.");
    EXPECT_EQ(CoupledBarsInstead(build, false), tapped);
}

// Two resonators of 80 degrees over 30 %: neither realisation builds them,
// and the refusal names what eases every coupling.
TEST(WhatBuildsInstead, ANarrowerBandOrShorterLineWhereNeitherBuildsIt)
{
    DesignInputs in = MaximallyFlat(2);
    in.degrees = 80;
    in.bandwidth = 300;
    const TDesignBuild build(in.Run());
    const std::string relaxed =
        "A narrower bandwidth or a shorter line length eases every coupling the network asks for.";
    for (const char* name : {"Field-solved bars", "Tapped bars", "Printed bars"}) {
        const std::string refusal = Refusal(build, name);
        ASSERT_GE(refusal.size(), relaxed.size()) << refusal;
        EXPECT_EQ(refusal.substr(refusal.size() - relaxed.size()), relaxed) << refusal;
    }
}

// One resonator at 100 MHz, 4 % wide, 72.5 degrees: coupled lines build it,
// taps cannot (both ports would tap the one bar).
TEST(WhatBuildsInstead, CoupledLinesWhereTapsCannotBuildIt)
{
    DesignInputs in = MaximallyFlat(1);
    in.f0 = 100;
    in.bandwidth = 4;
    in.degrees = 72.5L;
    in.b = 12.7L;
    const TDesignBuild build(in.Run());
    EXPECT_EQ(Refusal(build, "Tapped bars"),
              "A single resonator has no tapped design here: both ports would tap the one bar. Coupled lines build "
              "this design: choose \"coupled lines\" for the input and output in the Bar Dimensions window.");
}

}  // namespace
