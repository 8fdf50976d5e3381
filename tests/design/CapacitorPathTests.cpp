// The loading capacitors' current path: its kernels against sums of their
// own, independent of the program's series, and its means against closed
// forms.
#include <gtest/gtest.h>

#include <cmath>

#include "CapacitorPath.h"

namespace {

const double Pi = std::acos(-1.0);

// F_h from the images directly: -sum over n of (-1)^n sqrt(a^2 + n^2) =
// 1/2 - a - 2 sum over n >= 1 of (-1)^n (sqrt(a^2 + n^2) - n), using the
// Abel sum of (-1)^n n, -1/4; the alternating tail's terms fall as
// a^2 / 2n, and the mean of two partial sums leaves an error of order
// a^2 / N^2; each term is taken as a^2 / (sqrt(a^2 + n^2) + n), free of
// the difference of two large numbers.
double StoppedFromImages(double a)
{
    const int terms = 200000;
    double sum = 0, previous = 0;
    for (int n = 1; n <= terms; ++n) {
        previous = sum;
        sum += (n % 2 ? -1.0 : 1.0) * a * a / (std::hypot(a, double(n)) + n);  // sqrt(a^2 + n^2) - n
    }
    return 0.5 - a - (sum + previous);
}

// F_v summed term by term: sum over odd m of 4 / (m pi)^2 K0(m pi a).
double VerticalFromModes(double a)
{
    double sum = 0;
    for (int m = 1; m * Pi * a < 50; m += 2)
        sum += 4 / (m * m * Pi * Pi) * std::cyl_bessel_k(0.0, m * Pi * a);
    return sum;
}

}  // namespace

// Both kernels, below and above the distance where the program turns from
// its series to the Bessel sums, against the images and the modes summed
// directly. The images' sum is good to about 1e-11 (a^2 / N^2 for N =
// 2e5, and the rounding of 2e5 terms of order 1); the modes' sum converges
// to 1e-16 by m pi a = 50: 1e-10 covers both.
TEST(CapacitorPath, KernelsAreTheImagesAndModesSummed)
{
    EXPECT_DOUBLE_EQ(StoppedCurrentKernel(0), 0.5);  // 1 - 2 + 2 - ... of |n|
    for (double a : {0.02, 0.1, 0.3, 0.49, 0.51, 0.8, 1.5, 3.0}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(StoppedCurrentKernel(a), StoppedFromImages(a), 1e-10);
        EXPECT_NEAR(CapacitorPathKernel(a), VerticalFromModes(a) - StoppedFromImages(a), 1e-10);
    }
}

// A capacitor as wide as a wide bar takes nothing up: in the longitudinal
// section the TEM field between the bar and each plane stops at the
// capacitor's sheet, at the very end of the bar. Of K's integral over the
// whole line, 2 sum 4 / (m pi)^2 (1 / 2m - 1 / 2m), nothing is left, and a
// span w wide has w <K> = -(2 / w) times the integral of u K(u) over u > 0,
// sum 4 / (m pi)^2 (1 / (m pi)^2 - 2 / (m pi)^2) = -1/24: 1 / (12 w), to
// terms of order exp(-pi w). Two such spans side by side share it: their
// mutual mean over the two widths is the double span's less their own.
TEST(CapacitorPath, WideCapacitorHasTheLongitudinalSectionsClosedForm)
{
    for (double w : {12.0, 20.0, 40.0}) {
        SCOPED_TRACE(w);
        EXPECT_NEAR(w * MeanPathKernel(0, w, 0, w), 1 / (12 * w), 1e-10);
        const double doubled = 4 * w * w * MeanPathKernel(0, 2 * w, 0, 2 * w);
        const double own = w * w * MeanPathKernel(0, w, 0, w);
        EXPECT_NEAR(w * w * MeanPathKernel(0, w, w, 2 * w), (doubled - 2 * own) / 2, 1e-9);
    }
}

// The means over spans of a bar's width, against Gauss' rule on a product
// grid (spans apart, where K is smooth) and, for a span with itself, on the
// one-dimensional form (2 / w^2) int (w - u) K(u) du with u = w t^4, which
// smooths the logarithm at u = 0 to t^3 ln t: both to about 1e-9 with
// 64 x 64 panels and 400.
TEST(CapacitorPath, MeansAreTheKernelIntegrated)
{
    // Gauss' 3-point rule on n equal panels.
    const auto gauss = [](double lo, double hi, int n, auto f) {
        const double x[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, wgt[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
        double sum = 0;
        const double h = (hi - lo) / n;
        for (int p = 0; p < n; ++p)
            for (int i = 0; i < 3; ++i)
                sum += wgt[i] * h / 2 * f(lo + h * (p + (x[i] + 1) / 2));
        return sum;
    };
    for (double w : {0.3, 0.9, 2.5}) {
        SCOPED_TRACE(w);
        const double self = 2 / (w * w) * gauss(0, 1, 400, [w](double t) {
                                const double u = w * t * t * t * t;
                                return (w - u) * CapacitorPathKernel(u) * 4 * w * t * t * t;
                            });
        EXPECT_NEAR(MeanPathKernel(1, 1 + w, 1, 1 + w), self, 1e-9);
        const double gap = 0.4;
        const double mutual = gauss(0, w, 64, [&](double x) {
                                  return gauss(w + gap, 2 * w + gap, 64,
                                               [x](double y) { return CapacitorPathKernel(y - x); });
                              }) / (w * w);
        EXPECT_NEAR(MeanPathKernel(0, w, w + gap, 2 * w + gap), mutual, 1e-9);
    }
}

// Each capacitor is set in by b / 10 from each edge of its bar, a narrow
// bar's by a quarter of its width; the path's matrix is symmetric, its
// own entries in series with a capacitor positive (the turning current's
// field outweighs what the stopped line loses: a capacitor narrower than a
// wide one, whose path is 1 / (12 w) of mu0 b / 4 pi), and it falls to 0
// beyond PathReachOfB.
TEST(CapacitorPath, SpansAndMatrixOfBars)
{
    const TBarSection bars{10, {9, 2, 9, 9}, {5, 5, 100}};
    const std::vector<TCapacitorSpan> spans = CapacitorSpans(bars);
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_DOUBLE_EQ(spans[0].LeftMm, 1);
    EXPECT_DOUBLE_EQ(spans[0].RightMm, 8);
    EXPECT_DOUBLE_EQ(spans[1].LeftMm, 14.5);
    EXPECT_DOUBLE_EQ(spans[1].RightMm, 15.5);
    const std::vector<double> path = CapacitorPathInductance(bars);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(path[i * 4 + i], 0) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(path[i * 4 + k], path[k * 4 + i]);
    }
    // mu0 b / 4 pi = 1 nH for b = 10 mm
    EXPECT_NEAR(path[0], 1e-9 * (MeanPathKernel(0.1, 0.8, 0.1, 0.8) + InducedStopKernel(bars, 0)), 1e-24);
    EXPECT_GT(path[1 * 4 + 1], path[0]);  // the narrower capacitor's path
    EXPECT_LT(path[0 * 4 + 1], 0);         // the stopped lines' mutual outweighs the sheets'
    EXPECT_EQ(path[2 * 4 + 3], 0);         // 100 mm apart
}

// A bar's line current induces on its neighbours currents of no net
// value, which stop at their tips too and add to the bar's own path. Alone
// a bar has none; beside a neighbour it grows as the gap closes (the
// induced share falls about as exp(-pi gap / b)), and three b away it is
// below 1e-3 of the own kernel; between two neighbours it is the two
// pairs' within 5 % (their cross term: measured 3.5 % below). Against
// openEMS (pairs rung without ports, their capacitors scaled by 1/2 to 4,
// the fine mesh): the own inductance 1.04 and 1.13 times the uniform
// current's beside a neighbour 0.57 b and 0.23 b away, and a bar alone
// 1.02 times; the induced stop gives 1.012 and 1.075.
TEST(CapacitorPath, NeighboursInducedCurrentsAddToTheOwnPath)
{
    EXPECT_EQ(InducedStopKernel({10, {9}, {}}, 0), 0.0);
    const double own = MeanPathKernel(0.1, 0.8, 0.1, 0.8);
    double nearer = 0;
    for (double gap : {30.0, 5.7, 2.3}) {
        const double induced = InducedStopKernel({10, {9, 9}, {gap}}, 0);
        EXPECT_GT(induced, nearer) << gap;
        nearer = induced;
        if (gap == 30.0) {
            EXPECT_LT(induced, 1e-3 * own);
        }
    }
    EXPECT_GT(nearer / own, 0.05);
    const TBarSection three{10, {8.64, 8.21, 8.64}, {2.31, 2.31}};
    const double pairs = 2 * InducedStopKernel({10, {8.64, 8.21}, {2.31}}, 1);
    EXPECT_NEAR(InducedStopKernel(three, 1) / pairs, 1, 0.05);
}

// Between neighbouring paths the bars' stopped currents are crowded at
// their edges. For bars far narrower than their distance the distribution
// cannot matter: two bars b / 200 wide, 3 b apart, have the uniform
// current's mutual kernel within 1e-4 (the currents' spreads differ by
// (w / 2)^2 / 2 - (w / 2)^2 / 12 = 3e-6 b^2 (the strip edge to edge, the
// capacitor's half of it), which the kernel's fall,
// about exp(-pi a), turns into 3e-5 of it). For the 30 degree design's bars in a
// 20 mm housing (0.896 and 0.885 b wide, 0.440 b apart, capacitors set in by
// b / 10), an independent quadrature (scipy's Bessel functions in the modal
// series, 400 points across each bar) gives the crowded current 1.626
// times the uniform one's mutual kernel, -0.02775 against -0.01707; the
// program's is held to it within 0.5 %.
TEST(CapacitorPath, NeighboursSeeTheLinesCrowdedCurrent)
{
    const TCapacitorSpan narrow{0.00125, 0.00375}, far{3.00125, 3.00375};
    EXPECT_NEAR(MutualPathKernel(narrow, 0, 0.005, far, 3.0, 3.005, 1.0) /
                    MeanPathKernel(0.00125, 0.00375, 3.00125, 3.00375),
                1, 1e-4);
    const double b = 20;
    const double w1 = 17.910019889761905, gap = 26.713899455420098 - w1, w2 = 17.703964019874558;
    const TCapacitorSpan one{2, w1 - 2}, other{w1 + gap + 2, w1 + gap + w2 - 2};
    const double crowded = MutualPathKernel(one, 0, w1, other, w1 + gap, w1 + gap + w2, b);
    EXPECT_NEAR(crowded / -0.02775, 1, 0.005);
    EXPECT_NEAR(crowded / MeanPathKernel(one.LeftMm / b, one.RightMm / b, other.LeftMm / b, other.RightMm / b), 1.626,
                0.01);
}
