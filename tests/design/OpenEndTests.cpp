// The open ends' fringe field and the feed pin, each against its closed
// form and a fine-mesh reference of the same solution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Bars.h"
#include "Constants.h"
#include "Feed.h"
#include "OpenEnd.h"
#include "Response.h"

namespace {

constexpr double PiD = 3.14159265358979323846;
constexpr double NoWall = std::numeric_limits<double>::infinity();

}  // namespace

// Far from any wall the half-plane midway between two planes b apart has
// the exact end extension (b / pi) ln 2 (the conformal map of Maxwell's
// parallel-plate edge). The program's mesh reaches it to 1e-6 of itself:
// the collocation's error falls as 1 / N^2, and between 120 and 240 panels
// the solution moves by 1.2e-7 of itself.
TEST(OpenEnd, WideStripFarFromAnyWallHasTheConformalMapsExtension)
{
    const TOpenEndSolution solution = SolveOpenEnd(NoWall);
    EXPECT_NEAR(solution.Extension / (std::log(2.0) / PiD), 1.0, 1e-6);
    // The end capacitance is the extension's charge: 4 eps / b per unit length and width.
    EXPECT_NEAR(solution.EndCapacitance, 4 * solution.Extension, 1e-15);
}

// The program's mesh against a four times finer one of the same solution,
// the wall from far to very near: 1e-6 relative, the error of the coarser
// mesh (the finer one's is a sixteenth of it). The extension grows as the
// wall comes nearer, and a wall three spacings away is as good as none
// (its image's field falls as exp(-pi 2s / b), 6e-9 at s = 3b).
TEST(OpenEnd, EndWallAgainstAFineMesh)
{
#ifdef COMBLINE_SANITIZE_SAMPLE
    const double clearances[] = {0.1, 1.0};
#else
    const double clearances[] = {SmallestClearance, 0.1, 0.25, 0.5, 1.0, 2.0};
#endif
    double previous = std::numeric_limits<double>::infinity();
    for (double s : clearances) {
        const double coarse = SolveOpenEnd(s).Extension;
        const double fine = SolveOpenEnd(s, 960).Extension;
        EXPECT_NEAR(coarse / fine, 1.0, 1e-6) << "clearance " << s << " b";
        EXPECT_LT(coarse, previous) << "clearance " << s << " b";
        previous = coarse;
    }
    EXPECT_NEAR(SolveOpenEnd(3.0).Extension / SolveOpenEnd(NoWall).Extension, 1.0, 1e-7);
}

// The open ends' matrix is the lines' Maxwell matrix times eps0 er dl, in
// farads: for one bar about b wide its diagonal is the fringe of a tenth of
// a picofarad that lifts a 1.14 pF resonator at 2 GHz by about 10 %; it
// scales with er; a clearance the solution does not take is refused.
TEST(OpenEnd, CapacitanceMatrixOfTheBars)
{
    const TBarSection bar{10.0, {9.0}, {}};
    const std::vector<double> maxwell = BarCapacitance(bar);
    const double eps0 = 1 / (VacuumPermeability * SpeedOfLight * SpeedOfLight);
    const double dl = EndExtension(10.0, 10.0) * 10.0e-3;  // m
    const std::vector<double> tip = OpenEndCapacitance(maxwell, 1.0, 10.0, 10.0);
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_NEAR(tip[0], eps0 * dl * maxwell[0], 1e-27);
    EXPECT_GT(tip[0], 0.09e-12);
    EXPECT_LT(tip[0], 0.12e-12);
    EXPECT_NEAR(OpenEndCapacitance(maxwell, 2.5, 10.0, 10.0)[0] / tip[0], 2.5, 1e-12);
    EXPECT_THROW(EndExtension(0.1, 10.0), SimulationError);
    EXPECT_THROW(EndExtension(std::numeric_limits<double>::quiet_NaN(), 10.0), SimulationError);
}

// The pin's inductance against its thin-pin form, (mu0 h / 2 pi)
// (ln(2h / r) - 3/2), which it reaches as r / h -> 0 (the difference is of
// order r / h: 1e-3 of it at h = 2000 r), and against the
// figure of the default pin in a 10 mm housing worked by hand: h = 5 mm,
// r = 0.635 mm, sqrt(r^2 + h^2) = 5.04016 mm, h ln(15.8113) = 13.80362 mm,
// 1.5 (r - 5.04016) = -6.60774 mm, so L = 2e-7 H/m x 7.19588 mm = 1.43918 nH
// (to the 1e-5 nH of the worked figures' six digits).
TEST(Feed, PinInductanceIsTheRoundConductorsClosedForm)
{
    const double h = 20.0, d = 0.02;  // mm
    const double thin = VacuumPermeability * h * 1e-3 / (2 * PiD) * (std::log(2 * h / (d / 2)) - 1.5);
    EXPECT_NEAR(PinInductance(h, d) / thin, 1.0, 1e-3);
    EXPECT_NEAR(FeedPinInductance(10.0, 1.27) * 1e9, 1.43918, 1e-5);
    EXPECT_LT(PinInductance(5.0, 2.0), PinInductance(5.0, 1.0));
}
