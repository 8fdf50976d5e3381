// The open ends' fringe field (the longitudinal section and the tips'
// three-dimensional solution) and the feed pin, each against its closed
// form and a fine-mesh reference of the same solution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Bars.h"
#include "Constants.h"
#include "Feed.h"
#include "OpenEnd.h"
#include "Quadrature.h"
#include "Response.h"
#include "CapacitorTips.h"
#include "TipField.h"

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

// The Green's function of the tip solution, a point charge midway between
// planes b apart seen in the mid-plane, against its image series summed
// here directly, sum over n of (-1)^n / (4 pi sqrt(rho^2 + n^2)), to
// N = 400000 images on each side with half the next term on each (the
// alternating tail's first correction; what is left is of order
// 1 / (8 pi N^2), 2.5e-13). The modal form (1 / pi) sum over odd m of
// K0(m pi rho) agrees to that; the program's tables to 1e-7 of G (its
// four-point interpolation, h^4 G^(4) / 24) besides.
TEST(TipField, GreensFunctionsModalFormIsItsImageSeries)
{
    for (double rho : {0.02, 0.3, 0.49, 0.51, 0.8, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "rho " << rho << " b");
        constexpr int images = 400000;
        double sum = 1 / rho;
        for (int n = 1; n <= images; ++n) sum += 2 * (n % 2 ? -1.0 : 1.0) / std::sqrt(rho * rho + double(n) * n);
        sum += (images % 2 ? 1.0 : -1.0) / std::sqrt(rho * rho + double(images + 1) * (images + 1));
        const double series = sum / (4 * PiD);
        EXPECT_NEAR(MidPlanePointPotentialModes(rho), series, 1e-12);
        EXPECT_NEAR(MidPlanePointPotential(rho), series, 1e-7 * series + 1e-12);
    }
}

namespace {

// The corner excess of a strip w wide far from any wall, over eps b: its
// tip less the wide strip's 2-D end capacitance (4 / pi) ln 2 per unit
// width (the longitudinal section's extension (b / pi) ln 2 times the
// uniform line's 4 eps / b, 2 eps / (b / 2) on each face).
double TipOfStrip(double w, int refinement)
{
    return SolveTips(TBarSection{1.0, {w}, {}}, NoWall, {refinement, 1}).Capacitance[0];
}

// Richardson's extrapolation of a solution whose error falls as h^2.
double Richardson(double coarse, double fine) { return fine + (fine - coarse) / 3; }

}  // namespace

// A wide strip's tip is the longitudinal section's end capacitance per
// unit width plus its two corners, and the corners' excess is the same
// whatever the width: the extrapolated tips of strips 2, 4 and 8 b wide
// differ by the 2-D end capacitance per unit width to 1e-3 of it, and
// their corner excesses agree to 1e-3 b eps (the extrapolation's own
// error: the next order in h, which moves them by a few 1e-4 between
// the coarse and fine meshes' widths). Each corner adds about 0.075 eps b,
// about 40 % of what an extension dl of the strip's edge fringe would
// (0.2206 x 0.88 eps b for a strip b wide).
TEST(TipField, WideStripTendsToTheLongitudinalSolution)
{
    const double perWidth = 4 * std::log(2.0) / PiD;
    std::vector<double> excess;
    double previous = 0, previousWidth = 0;
    for (double w : {2.0, 4.0, 8.0}) {
        const double tip = Richardson(TipOfStrip(w, 1), TipOfStrip(w, 2));
        excess.push_back(tip - w * perWidth);
        if (previousWidth > 0) {
            EXPECT_NEAR((tip - previous) / (w - previousWidth) / perWidth, 1.0, 1e-3) << "width " << w << " b";
        }
        previous = tip, previousWidth = w;
    }
    EXPECT_NEAR(excess[1], excess[0], 1e-3);
    EXPECT_NEAR(excess[2], excess[0], 1e-3);
    EXPECT_GT(excess[0] / 2, 0.06);
    EXPECT_LT(excess[0] / 2, 0.09);
    // A strip b wide: its lines' extension dl would give it dl C (C = 5.76
    // eps per unit length, its 2-D capacitance), 1.27 eps b; its corners
    // bring it to 1.03 (the wide strip's 0.88 and two corners' 0.15).
    const double lineExtended = EndExtension(1.0, 1.0) * BarCapacitance(TBarSection{1.0, {1.0}, {}})[0];
    EXPECT_LT(TipOfStrip(1.0, 1) / lineExtended, 0.85);
}

// A strip b wide, the end wall b beyond its tip, against an independent
// solution: a seven-point finite-difference solution of Laplace's equation
// in the quarter of the box that symmetry leaves (side wall 2.5 b from the
// strip's edge, the line's far end 3 b back a mirror plane), its energy
// with the strip at unit potential less that of the uniform line on the
// same grid. At h = b/16, b/32 and b/64 it gives 1.2142, 1.1205 and
// 1.0756 eps b, converging as h (the strip edges' singular field), which
// extrapolates to 1.034; the steps' ratio (2.09) leaves it uncertain by
// about 0.004. The lines' extension dl would give 1.275.
TEST(TipField, StripAgainstAFiniteDifferenceSolution)
{
    const TBarSection strip{1.0, {1.0}, {}};
    const double coarse = SolveTips(strip, 1.0, {1, 1}).Capacitance[0];
    const double fine = SolveTips(strip, 1.0, {2, 1}).Capacitance[0];
    EXPECT_NEAR(Richardson(coarse, fine), 1.034, 0.005);
    EXPECT_NEAR(coarse, 1.034, 0.009);  // the program's mesh: within its own error (0.4 %) besides
}

namespace {

// Bars of a coupled filter's box in units of b: the input and output lines
// 0.041 b from resonators 1 and 3, the resonators 0.3 b apart.
const TBarSection CoupledBars{10.0, {6.0, 9.0, 8.0, 9.0, 6.0}, {0.41, 3.0, 3.0, 0.41}};

}  // namespace

// The program's mesh against twice as many panels each way, and the
// extrapolation of the two: each tip's own capacitance is within 0.3 % of
// the extrapolation (the coarse mesh's error is four thirds of the
// difference, which is 0.03 to 0.15 % here), the tip-to-tip terms within
// 0.004 eps b of it (they are differences of the lines' charges, 0.01 to
// 0.02 eps b across these gaps, a few per cent of the tips; 0.004 eps b
// is 0.0004 pF at b = 10 mm). The neighbour window agrees with the
// whole array's solution to 1e-5 of each tip and 1e-3 eps b off it.
TEST(TipField, ProgramsMeshAgainstAFineMesh)
{
#ifdef COMBLINE_SANITIZE_SAMPLE
    const double clearances[] = {1.0};
#else
    const double clearances[] = {1.0, 0.5};
#endif
    for (double s : clearances) {
        SCOPED_TRACE(testing::Message() << "clearance " << s << " b");
        const std::vector<double> coarse = SolveTips(CoupledBars, s, {1, -1}).Capacitance;
        const std::vector<double> fine = SolveTips(CoupledBars, s, {2, -1}).Capacitance;
        const std::vector<double> window = SolveTips(CoupledBars, s).Capacitance;
        for (std::size_t j = 0; j < 5; ++j)
            for (std::size_t k = 0; k < 5; ++k) {
                SCOPED_TRACE(testing::Message() << "line " << j << ", line " << k);
                const std::size_t i = j * 5 + k;
                const double reference = Richardson(coarse[i], fine[i]);
                if (j == k) {
                    EXPECT_NEAR(coarse[i] / reference, 1.0, 3e-3);
                    EXPECT_NEAR(window[i] / coarse[i], 1.0, 1e-5);
                } else {
                    EXPECT_NEAR(coarse[i], reference, 4e-3);
                    EXPECT_NEAR(window[i], coarse[i], 1e-3);
                }
            }
    }
}

// The tip matrix is reciprocal to its discretisation error (collocation
// is not symmetric by construction: the two mutual terms differ by less
// than the fine mesh moves them, 3e-3 eps b here), each tip is larger the
// nearer the end wall (it catches more of the fringe field), and a solve
// that would need more panels than the solution takes is refused.
TEST(TipField, ReciprocalAndRaisedByANearerWall)
{
    double previous = 0;
    for (double s : {2.0, 1.0, 0.5, 0.25, 0.1}) {
        SCOPED_TRACE(testing::Message() << "clearance " << s << " b");
        const std::vector<double> c = SolveTips(CoupledBars, s, {1, -1}).Capacitance;
        for (std::size_t j = 0; j < 5; ++j)
            for (std::size_t k = j + 1; k < 5; ++k) EXPECT_NEAR(c[j * 5 + k], c[k * 5 + j], 3e-3) << j << ", " << k;
        EXPECT_GT(c[2 * 5 + 2], previous);
        previous = c[2 * 5 + 2];
    }
    const TBarSection many{10.0, std::vector<double>(22, 9.0), std::vector<double>(21, 3.0)};
    EXPECT_THROW(SolveTips(many, 1.0, {2, -1}), SimulationError);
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
// (to the 1e-5 nH of the worked figures' six digits). The feed, that pin
// tapped 3 mm from the short-circuit wall of a housing 28.74 mm long:
// sin(pi 3 / 28.74) = 0.322086, 2 D / (pi r) = 28.8133, their product
// 9.28037, ln 2.22790, so L_b = 2 nH x 2.22790 = 4.45580 nH and the feed
// 1.43918 / 2 + 4.45580 / 4 = 1.83354 nH. Near one wall L_b is the post's
// with its image, (mu0 b / 2 pi) ln(2 t / r) (to (pi t / D)^2 / 6, 1.6e-7
// of it at D = 10 m); a pin whose axis is within its radius of a wall has
// none.
TEST(Feed, PinInductanceIsTheRoundConductorsClosedForm)
{
    const double h = 20.0, d = 0.02;  // mm
    const double thin = VacuumPermeability * h * 1e-3 / (2 * PiD) * (std::log(2 * h / (d / 2)) - 1.5);
    EXPECT_NEAR(PinInductance(h, d) / thin, 1.0, 1e-3);
    EXPECT_NEAR(PinInductance(5.0, 1.27) * 1e9, 1.43918, 1e-5);
    EXPECT_LT(PinInductance(5.0, 2.0), PinInductance(5.0, 1.0));
    EXPECT_NEAR(PlaneToPlanePostInductance(10.0, 1.27, 3.0, 28.74) * 1e9, 4.45580, 1e-5);
    EXPECT_NEAR(FeedPinInductance(10.0, 1.27, 3.0, 28.74) * 1e9, 1.83354, 1e-5);
    const double image = VacuumPermeability * 10e-3 / (2 * PiD) * std::log(2 * 3.0 / 0.635);
    EXPECT_NEAR(PlaneToPlanePostInductance(10.0, 1.27, 3.0, 1e4) / image, 1.0, 1e-6);
    EXPECT_EQ(PlaneToPlanePostInductance(10.0, 1.27, 0.3, 28.74), 0.0);
}

// The panel integrals' Gauss-Legendre rules: the n-point rule integrates
// every power of x up to 2n - 1 over [-1, 1] exactly, 2 / (k + 1) for even
// k and 0 for odd (to the rounding of the tabulated 16 digits).
TEST(Quadrature, GaussRulesIntegratePolynomialsExactly)
{
    const auto check = [](const auto& nodes, const auto& weights) {
        for (std::size_t k = 0; k < 2 * nodes.size(); ++k) {
            double sum = 0;
            for (std::size_t i = 0; i < nodes.size(); ++i)
                sum += weights[i] * std::pow(nodes[i], double(k));
            EXPECT_NEAR(sum, k % 2 ? 0.0 : 2.0 / double(k + 1), 1e-15) << nodes.size() << " points, x^" << k;
        }
    };
    check(Gauss2Nodes, Gauss2Weights);
    check(Gauss3Nodes, Gauss3Weights);
    check(Gauss8Nodes, Gauss8Weights);
}

// The tips' finite differences without the capacitors against the
// boundary elements (TipField.h), an independent method of the same field:
// a strip b wide, its wall at b, is 1.034 eps b there (and in a separate
// finite-difference solution, above); here at 40 cells per b 1.0369,
// converging from above as h (1.0677 and 1.0453 at 10 and 20 cells), so
// within 0.5 %. A pair of bars 0.9 b wide, 0.3 b apart: each tip's own
// within 0.5 % of the boundary elements' finer mesh, the tip-to-tip term
// (of the other sign bare, 0.0073 eps b) within 0.0005 eps b, its
// discretisation error (it rises from 0.0028 at 10 cells as sqrt(h)).
TEST(CapacitorTips, BareTipsAreTheBoundaryElementSolutions)
{
    const TCapacitorTipsMesh fine{40, false};
    EXPECT_NEAR(CapacitorTipsOf(TBarSection{1.0, {1.0}, {}}, 0, 1.0, fine).Own / 1.034, 1, 0.005);
    const TBarSection pair{10.0, {9.0, 9.0}, {3.0}};
    const std::vector<double> elements = SolveTips(pair, 1.0, {2, -1}).Capacitance;
    const TTipCharges left = CapacitorTipsOf(pair, 0, 1.0, fine);
    EXPECT_NEAR(left.Own / elements[0], 1, 0.005);
    EXPECT_NEAR(-left.Right, elements[1], 5e-4);
}

// With the capacitors in place, the program's extrapolation from 10 and 20
// cells per b against the same extrapolation from 20 and 40: the
// tip-to-tip terms (converging as sqrt(h), set at the tips' corners) within
// 15 % (measured: 11 % in the housings of 30, 45 and 60 degree designs,
// the finer extrapolation within 0.6 % of 40 and 80 cells' in a 10 mm
// housing); the own charges (converging as h) within 1.5 % (measured 1 %).
// Each pair's term is reciprocal, its two solutions agreeing within 1e-4,
// their windows differing by the third bar, grounded beyond the second
// (measured 8e-5); the program's is that extrapolation of the pair's own
// solutions (to 1e-3). The
// screened tips' mutual is a fraction of the lines' over dl (OpenEnd.h),
// within the fifth to two fifths this solution gives the designs above,
// and each tip's own within 10 % of that model's (openEMS: 0.89 to 0.98 of
// it).
TEST(CapacitorTips, ExtrapolatedFromTheProgramsMeshes)
{
    const TBarSection bars{10.0, {9.0, 9.0, 8.0}, {5.5, 4.0}};
    const std::vector<double> mutual = CapacitorTipsMutuals(bars, 1.0);
    ASSERT_EQ(mutual.size(), 2u);
    const TTipCharges left = CapacitorTipsOf(bars, 0, 1.0, {20, true}), right = CapacitorTipsOf(bars, 1, 1.0, {20, true});
    EXPECT_NEAR(left.Right / right.Left, 1, 1e-4);
    const TTipCharges leftFine = CapacitorTipsOf(bars, 0, 1.0, {40, true});
    const TTipCharges leftCoarse = CapacitorTipsOf(bars, 0, 1.0, {10, true});
    const double finer = leftFine.Right + (leftFine.Right - left.Right) / (std::sqrt(2.0) - 1);
    EXPECT_NEAR(mutual[0] / finer, 1, 0.15);
    EXPECT_NEAR(mutual[0] / (left.Right + (left.Right - leftCoarse.Right) / (std::sqrt(2.0) - 1)), 1, 1e-3);
    EXPECT_NEAR((2 * left.Own - leftCoarse.Own) / (2 * leftFine.Own - left.Own), 1, 0.015);
    const std::vector<double> maxwell = BarCapacitance(bars);
    const double dl = EndExtension(10.0, 10.0);
    for (int k = 0; k < 2; ++k) {
        const double screened = mutual[std::size_t(k)] / (-dl * maxwell[k * 3 + k + 1]);
        EXPECT_GT(screened, 0.15) << k;
        EXPECT_LT(screened, 0.45) << k;
    }
    for (int k = 0; k < 3; ++k) {
        const double own = 2 * CapacitorTipsOf(bars, k, 1.0, {20, true}).Own - CapacitorTipsOf(bars, k, 1.0, {10, true}).Own;
        EXPECT_NEAR(own / (dl * maxwell[k * 3 + k]), 1, 0.1) << k;
    }
}

// With every capacitor in place the tips stop seeing each other: each
// tip's own capacitance is its bar's alone in the housing. Four bars of a
// 60 degree design, the gaps a quarter of b: each own, extrapolated from
// 10 and 20 cells, within 1 % of the same bar's alone (measured 0.3 %),
// where the lines' extension dl of the array's Maxwell diagonal, which
// counts the fringe to the neighbours a bare tip has, stands 9 to 11 %
// above it (6 % bounds that from below).
TEST(CapacitorTips, ScreenedTipsOwnIsItsBarsAlone)
{
    const TBarSection bars{10.0, {8.6, 8.35, 8.35, 8.6}, {2.3, 2.9, 2.3}};
    const std::vector<double> maxwell = BarCapacitance(bars);
    const double dl = EndExtension(10.0, 10.0);
    const auto own = [](const TBarSection& section, int k) {
        return 2 * CapacitorTipsOf(section, k, 1.0, {20, true}).Own - CapacitorTipsOf(section, k, 1.0, {10, true}).Own;
    };
    for (int k = 0; k < 2; ++k) {
        const double inArray = own(bars, k);
        EXPECT_NEAR(inArray / own({10.0, {bars.Width[std::size_t(k)]}, {}}, 0), 1, 0.01) << k;
        EXPECT_GT(dl * maxwell[std::size_t(k * 4 + k)] / inArray, 1.06) << k;
    }
}
