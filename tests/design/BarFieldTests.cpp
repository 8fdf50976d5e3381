// The field solver of the bar array (design/Bars.h) against what is known
// of the field exactly: the Green's function by images, the conformal maps
// of one strip and of an edge-coupled pair (Cohn), and an independent panel
// solver for larger arrays (PanelField.h); the shape derivative of the
// capacitances against finite differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Bars.h"
#include "PanelField.h"

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

// The solver's discretisation is set for about 1e-8 of the conformal maps
// (Bars.cpp, ModeDigits); 1e-6 keeps a margin on that and is a thousand
// times tighter than the accuracy the synthesis needs of it (1e-3).
constexpr double ClosedFormTolerance = 1e-6;

double Relative(double a, double b) { return std::fabs(a / b - 1); }

// --- Exact closed forms, in units of b --------------------------------------

// Zero-thickness stripline centred between the planes (Cohn): the map of the
// strip and the planes onto a rectangle gives C / eps = 4 K(k') / K(k),
// k = sech(pi w / 2b), k' = tanh(pi w / 2b). For a wide strip k' rounds to
// 1; there K(k) = pi/2 (1 + O(k^2)) and K(k') = ln(4 / k) + O(k^2) give the
// parallel plates and the two edges' fringe, 4 w / b + 8 ln 2 / pi, to
// within k^2 = 4 e^(-pi w / b) (below 1e-10 from w = 8 b on).
double SingleStrip(double w)
{
    if (w > 8) return 4 * w + 8 * std::log(2.0) / pi;
    const double k = 1 / std::cosh(pi * w / 2);
    const double kPrime = std::tanh(pi * w / 2);
    return 4 * std::comp_ellint_1(kPrime) / std::comp_ellint_1(k);
}

struct TPair {
    double C11;  // self, the other strip grounded
    double C12;  // minus the mutual capacitance
};

// Cohn's edge-coupled stripline of two strips of width w, gap s. With
// a = pi w / 2b, c = pi (w + s) / 2b the even mode (both strips at the same
// potential) maps with k_e = tanh a tanh c, the odd mode with
// k_o = tanh a coth c, each to C / eps = 4 K(k) / K(k') -- the single strip's
// 4 K(k') / K(k) written with its k' = tanh a, which k_e and k_o tend to as
// s grows. The complementary moduli are formed free of cancellation:
// 1 - tanh a tanh c = cosh(c - a) / (cosh a cosh c),
// 1 - tanh a / tanh c = sinh(c - a) / (cosh a sinh c).
// Maxwell entries: C11 = (C_e + C_o) / 2, C12 = (C_e - C_o) / 2.
TPair CoupledPair(double w, double s)
{
    const double a = pi * w / 2, c = pi * (w + s) / 2;
    const double kEven = std::tanh(a) * std::tanh(c);
    const double kEvenPrime = std::sqrt(std::cosh(c - a) / (std::cosh(a) * std::cosh(c)) * (1 + kEven));
    const double kOdd = std::tanh(a) / std::tanh(c);
    const double kOddPrime = std::sqrt(std::sinh(c - a) / (std::cosh(a) * std::sinh(c)) * (1 + kOdd));
    const double even = 4 * std::comp_ellint_1(kEven) / std::comp_ellint_1(kEvenPrime);
    const double odd = 4 * std::comp_ellint_1(kOdd) / std::comp_ellint_1(kOddPrime);
    return {(even + odd) / 2, (even - odd) / 2};
}

// The potential at (x, 0) of a unit line charge at the origin between
// grounded planes at y = +-b/2, by its images: charges (-1)^k at y = k b for
// every integer k, each of potential -ln r / 2 pi. The same sum at the point
// (x, b/2) of the grounded plane is the constant the bare sum lacks; pairs
// k, -k are summed together, and the last two partial sums averaged.
double ImageSeries(double x, double b)
{
    const auto term = [&](int k) {
        const double atPoint = std::log(std::hypot(x, k * b));
        const double onPlane = std::log(std::hypot(x, (k - 0.5) * b));
        return (k % 2 ? -1.0 : 1.0) * -(atPoint - onPlane) / (2 * pi);
    };
    double sum = term(0), previous = 0;
    constexpr int images = 20000;
    for (int k = 1; k <= images; ++k) {
        previous = sum;
        sum += term(k) + term(-k);
    }
    return (sum + previous) / 2;
}

TBarSection Section(double b, std::vector<double> widths, std::vector<double> gaps)
{
    for (double& w : widths) w *= b;
    for (double& g : gaps) g *= b;
    return TBarSection{b, widths, gaps};
}

}  // namespace

// --- The Green's function -----------------------------------------------------

TEST(MidPlaneGreensFunction, EqualsItsImageSeries)
{
    // The paired image series converges like 1/K^3 after averaging
    // (K = 20000 images): far below 1e-10.
    for (double b : {1.0, 10.0})
        for (double x : {0.003, 0.05, 0.3, 1.0, 2.5}) {
            SCOPED_TRACE("b " + std::to_string(b) + ", x/b " + std::to_string(x));
            EXPECT_NEAR(MidPlanePotential(x * b, b), ImageSeries(x * b, b), 1e-10);
            EXPECT_EQ(MidPlanePotential(-x * b, b), MidPlanePotential(x * b, b));
        }
}

TEST(MidPlaneGreensFunction, DecaysLikeTheFirstImagePair)
{
    // ln coth x -> 2 e^(-2x): phi -> e^(-pi d / b) / pi far from the charge.
    for (double d : {4.0, 8.0})
        EXPECT_LT(Relative(MidPlanePotential(d, 1), std::exp(-pi * d) / pi), 1e-9) << "d/b " << d;
}

// --- The oracle itself ---------------------------------------------------------

TEST(CoupledPairClosedForm, TendsToTwoSingleStripsFarApart)
{
    // Coupling through the planes decays like e^(-pi s / b): 1e-11 at s = 8 b.
    for (double w : {0.1, 1.0, 3.0}) {
        const TPair pair = CoupledPair(w, 8.0);
        EXPECT_LT(Relative(pair.C11, SingleStrip(w)), 1e-9) << "w/b " << w;
        EXPECT_LT(std::fabs(pair.C12), 1e-9 * pair.C11) << "w/b " << w;
    }
}

// --- The solver against the conformal maps ------------------------------------

TEST(BarCapacitance, SingleStripMatchesItsConformalMap)
{
    for (double w : {0.05, 0.1, 0.3, 1.0, 2.0, 3.0, WidestBar}) {
        const std::vector<double> c = BarCapacitance(Section(10.0, {w}, {}));
        ASSERT_EQ(c.size(), 1u);
        EXPECT_LT(Relative(c[0], SingleStrip(w)), ClosedFormTolerance) << "w/b " << w;
    }
}

struct TPairCase {
    double w, s;  // units of b
};

void PrintTo(const TPairCase& c, std::ostream* out) { *out << "w/b " << c.w << ", s/b " << c.s; }

class CoupledPairTable : public testing::TestWithParam<TPairCase> {};

TEST_P(CoupledPairTable, MaxwellMatrixMatchesCohnsConformalMaps)
{
    const TPairCase c = GetParam();
    const std::vector<double> C = BarCapacitance(Section(10.0, {c.w, c.w}, {c.s}));
    const TPair exact = CoupledPair(c.w, c.s);
    ASSERT_EQ(C.size(), 4u);
    EXPECT_LT(Relative(C[0], exact.C11), ClosedFormTolerance);
    EXPECT_LT(Relative(C[3], exact.C11), ClosedFormTolerance);
    EXPECT_LT(Relative(C[1], exact.C12), ClosedFormTolerance);
    EXPECT_EQ(C[1], C[2]);  // reciprocity, kept exactly
}

INSTANTIATE_TEST_SUITE_P(EdgeCoupledStripline, CoupledPairTable, [] {
    std::vector<TPairCase> cases;
    for (double w : {0.05, 0.3, 1.0, 3.0})
        for (double s : {0.01, 0.05, 0.2, 1.0, 2.0}) cases.push_back({w, s});
    // down to the synthesis' narrowest gap
    cases.push_back({0.5, 1e-3});
    cases.push_back({0.5, SmallestGap});
    return testing::ValuesIn(cases);
}());

TEST(BarCapacitance, SettlesGeometricallyAsTheModesGrow)
{
    // A pair 1 % of b apart: the error against the conformal map at 4, 8,
    // ... 64 modes per strip must fall every time, by more than tenfold from
    // 8 modes on (the Chebyshev coefficients decay geometrically), and end
    // at the resolution of double.
    const TPair exact = CoupledPair(1.0, 0.01);
    const TBarSection pair = Section(1.0, {1.0, 1.0}, {0.01});
    double previous = 1;
    for (int modes : {4, 8, 16, 32, 64}) {
        const TBarField field = SolveBarField(pair, modes);
        const double error = std::max(Relative(field.Capacitance[0], exact.C11), Relative(field.Capacitance[1], exact.C12));
        SCOPED_TRACE("modes " + std::to_string(modes) + ", error " + std::to_string(error));
        EXPECT_LT(error, previous);
        if (modes > 8) {
            EXPECT_LT(error, previous / 10);
        }
        previous = error;
    }
    EXPECT_LT(previous, 1e-12);
}

// --- The solver against the panel solver on arrays ----------------------------

struct TArrayCase {
    const char* name;
    std::vector<double> widths, gaps;  // units of b
    int panels;                        // per bar, Richardson of panels and 2 panels
};

void PrintTo(const TArrayCase& c, std::ostream* out) { *out << c.name; }

// 22 bars of widths 0.15 .. 1.5 b and gaps 0.01 .. 0.8 b in no order.
TArrayCase TwentyTwoBars()
{
    TArrayCase c{"TwentyTwoBars", {}, {}, 32};
    for (int k = 0; k < 22; ++k) c.widths.push_back(0.15 + 1.35 * std::fmod(0.618034 * (k + 1), 1.0));
    for (int k = 0; k < 21; ++k) c.gaps.push_back(0.01 + 0.79 * std::pow(std::fmod(0.414214 * (k + 3), 1.0), 2));
    return c;
}

std::vector<TArrayCase> ArrayCases()
{
    std::vector<TArrayCase> cases = {
        {"ThreeBars", {0.4, 1.1, 0.25}, {0.05, 0.2}, 32},
        {"SevenBars", {0.3, 0.8, 0.5, 1.2, 0.2, 0.9, 0.7}, {0.02, 0.3, 0.05, 0.5, 0.01, 0.15}, 32},
    };
#ifndef COMBLINE_SANITIZE_SAMPLE
    cases.push_back(TwentyTwoBars());  // about a second optimised; far longer unoptimised
#endif
    return cases;
}

class BarArrayTable : public testing::TestWithParam<TArrayCase> {};

TEST_P(BarArrayTable, MaxwellMatrixMatchesThePanelSolver)
{
    const TArrayCase& c = GetParam();
    const int m = static_cast<int>(c.widths.size());
    const std::vector<double> solved = BarCapacitance(Section(10.0, c.widths, c.gaps));
    const std::vector<double> panels = panelfield::Extrapolated(c.widths, c.gaps, c.panels);
    ASSERT_EQ(solved.size(), panels.size());
    // The panel solver's extrapolated 32/64 panels are within about 1e-5
    // (1e-7 on one strip against its conformal map, 1e-5 on these arrays as
    // 64/128 panels show); the required accuracy is 1e-3. Each entry is
    // compared on the scale of its row's and column's diagonals.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double scale = std::sqrt(panels[i * m + i] * panels[j * m + j]);
            EXPECT_NEAR(solved[i * m + j], panels[i * m + j], 1e-4 * scale) << "C[" << i << "][" << j << "]";
        }
}

INSTANTIATE_TEST_SUITE_P(MixedWidthsAndGaps, BarArrayTable, testing::ValuesIn(ArrayCases()),
                         [](const testing::TestParamInfo<TArrayCase>& info) { return info.param.name; });

TEST(PanelSolver, ConvergesOnTheSingleStripsConformalMap)
{
    // The oracle of the array tests checked on what is known exactly: N^-2
    // convergence (each doubling about fourfold), Richardson of 32 and 64
    // panels to 1e-5 (a few 1e-6 measured).
    for (double w : {0.1, 1.0, 3.0}) {
        const double exact = SingleStrip(w);
        const double e16 = Relative(panelfield::Capacitance({w}, {}, 16)[0], exact);
        const double e32 = Relative(panelfield::Capacitance({w}, {}, 32)[0], exact);
        EXPECT_NEAR(e16 / e32, 4, 0.3) << "w/b " << w;
        EXPECT_LT(Relative(panelfield::Extrapolated({w}, {}, 32)[0], exact), 1e-5) << "w/b " << w;
    }
}

// --- Shape derivative ------------------------------------------------------------

TEST(EdgeDerivative, MatchesFiniteDifferencesOfTheMaxwellMatrix)
{
    // Three bars in units of b, 60 modes each (converged to double for these
    // clearances, and fixed so the difference quotient sees no change of
    // discretisation). Central differences with a step of 2e-5 b err by
    // about (step / gap)^2 ~ 1e-7 of the largest entry; a wrong constant in
    // (pi / 2) K K would miss by its own factor.
    const std::vector<double> widths = {0.5, 0.8, 0.3}, gaps = {0.05, 0.2};
    const int m = 3, modes = 60;
    const double step = 2e-5;
    const TBarField field = SolveBarField(TBarSection{1.0, widths, gaps}, modes);
    for (int line = 0; line < m; ++line)
        for (bool right : {false, true}) {
            // Moving one edge outward alone: the bar widens, the gap beyond
            // that edge narrows (the array's other edges stay).
            const auto moved = [&](double by) {
                TBarSection bars{1.0, widths, gaps};
                bars.Width[line] += by;
                const int gap = right ? line : line - 1;
                if (gap >= 0 && gap < m - 1) bars.Gap[gap] -= by;
                return SolveBarField(bars, modes).Capacitance;
            };
            const std::vector<double> plus = moved(step), minus = moved(-step);
            const std::vector<double> formula = EdgeDerivative(field, line, right);
            double largest = 0;
            for (double v : formula) largest = std::max(largest, std::fabs(v));
            for (int k = 0; k < m * m; ++k) {
                const double difference = (plus[k] - minus[k]) / (2 * step);
                EXPECT_NEAR(formula[k], difference, 1e-5 * largest)
                    << "line " << line << (right ? " right" : " left") << " edge, C[" << k / m << "][" << k % m << "]";
            }
        }
}

// --- Refusals -------------------------------------------------------------------------

TEST(BarCapacitance, RefusesSectionsThatAreNoBars)
{
    const auto message = [](const TBarSection& bars) {
        try {
            BarCapacitance(bars);
        } catch (const BarSynthesisError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message({0.0, {1.0}, {}}), "The ground-plane spacing must be a positive number of mm, not 0");
    EXPECT_EQ(message({std::nan(""), {1.0}, {}}), "The ground-plane spacing must be a positive number of mm, not nan");
    EXPECT_EQ(message({10.0, {}, {}}), "A bar section needs at least one bar");
    EXPECT_EQ(message({10.0, {1.0, 1.0}, {}}), "A section of 2 bars needs 1 gaps, not 0");
    EXPECT_EQ(message({10.0, {1.0, -2.0}, {1.0}}), "Bar 1 has the width -2 mm; a bar needs a positive width");
    EXPECT_EQ(message({10.0, {1.0, 2.0}, {0.0}}), "Gap 0 is 0 mm; bars need a positive gap between them");
    EXPECT_EQ(message({10.0, {201.0}, {}}), "Bar 0 is 201 mm wide, more than 20 times the ground-plane spacing");
    // Below SmallestGap (1e-4 b, 0.001 mm here) the solution is not resolved.
    EXPECT_EQ(message({10.0, {1.0, 2.0}, {0.0009}}),
              "Gap 0 is 0.0009 mm, narrower than 0.01 % of the ground-plane spacing, below which the field "
              "solution of bars of no thickness is not resolved");
}

// The solver's cost is bounded. Twenty-two bars b wide with every gap at
// SmallestGap: each bar's charge needs about 6 / sqrt(2 g / h) = 300 modes
// (Bars.cpp, ModesOf), 6600 unknowns in all, which would take seconds and
// hundreds of MB; the section is refused at once with a plain reason.
TEST(BarCapacitance, RefusesASolutionBeyondItsCost)
{
    const TBarSection fine{1.0, std::vector<double>(22, 1.0), std::vector<double>(21, SmallestGap)};
    try {
        BarCapacitance(fine);
        ADD_FAILURE() << "solved";
    } catch (const BarSynthesisError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find("The field solution of these 22 bars would need "), 0u) << what;
        EXPECT_NE(what.find(" unknowns, more than the 3000 it solves in about a second"), std::string::npos) << what;
    }
    // The same bars at gaps of 1 % of b are well within it.
    const TBarSection practical{1.0, std::vector<double>(22, 1.0), std::vector<double>(21, 0.01)};
    const TBarField field = SolveBarField(practical);
    EXPECT_LE(field.Unknowns, 3000);
    EXPECT_FALSE(field.ResolutionCapped);
}

// Where a bar would need more modes than the solver gives one (600), the
// field solution says so: a bar 10 b wide across a gap of SmallestGap from
// another wants 6 / sqrt(2 x 1e-4 / 5) = 950. Bars b wide across the same
// gap want 300 and are resolved in full.
TEST(BarCapacitance, SaysWhenItsResolutionIsCapped)
{
    EXPECT_TRUE(SolveBarField({1.0, {1.0, 10.0}, {SmallestGap}}).ResolutionCapped);
    const TBarField resolved = SolveBarField({1.0, {1.0, 1.0}, {SmallestGap}});
    EXPECT_FALSE(resolved.ResolutionCapped);
    EXPECT_GT(resolved.Unknowns, 2 * 250);
}
