// The bars' current turning into their capacitors: the kernel against its
// images summed, and the neighbours' mutual path inductance against an
// independent solution of the same sheet currents.
#include <gtest/gtest.h>

#include <cmath>

#include "CapacitorPath.h"
#include "TurningCurrent.h"

namespace {

// R = G - 1 / rho from the images directly: 2 sum over n >= 1 of (-1)^n /
// sqrt(rho^2 + n^2), the mean of two successive partial sums of 2e5 terms
// (the alternating tail then leaves about 1 / N^2, 2.5e-11).
double RemainderFromImages(double rho)
{
    double sum = 0, previous = 0;
    for (int n = 1; n <= 200000; ++n) {
        previous = sum;
        sum += (n % 2 ? -2.0 : 2.0) / std::hypot(rho, double(n));
    }
    return (sum + previous) / 2;
}

}  // namespace

// Below and above the distance where the kernel turns from its series to
// its Bessel sum; at 0, -2 ln 2 (the sum 2 (-1 + 1/2 - 1/3 ...)).
TEST(TurningCurrent, RemainderIsTheImagesSummed)
{
    EXPECT_NEAR(TurningKernelRemainder(0), -2 * std::log(2.0), 1e-14);
    for (double rho : {0.05, 0.3, 0.59, 0.61, 1.0, 2.5, 6.0}) {
        SCOPED_TRACE(rho);
        EXPECT_NEAR(TurningKernelRemainder(rho), RemainderFromImages(rho), 1e-10);
    }
}

// The reference: the same least-energy sheet currents solved apart from
// the program (a script of its own, in numpy): each bar whole, from one
// tip to a mirrored one 5 b away, its stream function free over all of
// it; the line's current from a pulse solution of the pair's section (300
// pulses a bar); the cells' 1 / r by closed forms over one cell at Gauss'
// 4 x 4 points of the other. On 16 cells across each bar and 18 along
// each tip's b it moves by 0.4 to 1.2 % from 12 and 14, the most for the
// narrow gap; the program's own mesh (10 and 10, TurningCurrent.cpp)
// stands 0.5 to 0.9 % below its own of 16 and 16. Both meshes' errors lie
// the same way, and 1.5 % covers them.
TEST(TurningCurrent, NeighboursMutualPathIsTheSheetsLeastEnergy)
{
    struct TCase {
        double w1, w2, gap;  // mm, b = 10 mm
        double reference;    // mutual kernel over mu0 b / 4 pi
    };
    for (const TCase& c : {TCase{8.95, 8.95, 4.37, -0.03271}, TCase{6, 10, 3, -0.05281}, TCase{12, 12, 1, -0.07775}}) {
        SCOPED_TRACE(testing::Message() << c.w1 << " and " << c.w2 << " mm bars " << c.gap << " mm apart");
        const TBarSection pair{10, {c.w1, c.w2}, {c.gap}};
        const double turned = NeighbourPathKernel(pair, 0);
        EXPECT_NEAR(turned / c.reference, 1, 0.015);
        // the path matrix takes it for neighbours, in henries: mu0 b / 4 pi = 1 nH
        EXPECT_NEAR(CapacitorPathInductance(pair)[1], 1e-9 * turned, 1e-22);
    }
}

// A pair and its mirror image are the same pair: the mesh and the line's
// current are built bar by bar, so an index taken for the other bar shows.
// The path matrix of a symmetric array takes that for its mirrored pairs
// and bars; of an array a little off its symmetry it solves them afresh.
TEST(TurningCurrent, MirroredPairHasTheSameMutual)
{
    const double one = NeighbourPathKernel({10, {6, 10}, {3}}, 0);
    const double mirrored = NeighbourPathKernel({10, {10, 6}, {3}}, 0);
    EXPECT_NEAR(mirrored / one, 1, 1e-9);

    const TBarSection symmetric{10, {9, 6, 6, 9}, {3, 2, 3}};
    const std::vector<double> path = CapacitorPathInductance(symmetric);
    EXPECT_EQ(path[2 * 4 + 3], path[0 * 4 + 1]);
    EXPECT_NEAR(path[2 * 4 + 3] / (1e-9 * NeighbourPathKernel(symmetric, 2)), 1, 1e-9);  // mu0 b / 4 pi = 1 nH
    const TBarSection off{10, {9, 6, 6, 9.5}, {3, 2, 3}};
    EXPECT_NEAR(CapacitorPathInductance(off)[2 * 4 + 3] / (1e-9 * NeighbourPathKernel(off, 2)), 1, 1e-12);
    EXPECT_NE(CapacitorPathInductance(off)[2 * 4 + 3], path[2 * 4 + 3]);
    // so too each bar's own, its neighbours' induced currents mirrored
    for (int k = 2; k < 4; ++k) {
        EXPECT_EQ(path[k * 5], path[(3 - k) * 5]) << k;
        EXPECT_NEAR(path[k * 5] / CapacitorPathOwnInductance(symmetric, std::size_t(k)), 1, 1e-9) << k;
        EXPECT_NEAR(CapacitorPathInductance(off)[k * 5] / CapacitorPathOwnInductance(off, std::size_t(k)), 1, 1e-12)
            << k;
    }
    EXPECT_NE(CapacitorPathInductance(off)[2 * 5], path[2 * 5]);
}
