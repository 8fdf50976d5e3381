// The simulated response of designs the design run completes: with
// conductor loss (the textbook estimate of a filter's dissipation loss,
// passivity, the band edges), its group delay against the phase, the
// modal solve of dense arrays against the dense one, the wide span's
// spurious pass band.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Design.h"
#include "DesignInputs.h"
#include "Realisation.h"
#include "Response.h"

namespace {

constexpr double PiD = 3.14159265358979323846;

TComblineData RunDesign(int n, bool equalRipple, double percent, double degrees)
{
    DesignInputs in = equalRipple ? EqualRipple(n, 0.1L) : MaximallyFlat(n);
    in.bandwidth = 10.0L * percent;
    in.degrees = degrees;
    return in.Run();
}

// The designed network with every resonator loaded by the exact
// capacitance, so that it is tuned to f0: the record's EndCap is rounded to
// 0.1 pF, which detunes a 1 % band by half its width.
TLineArray Tuned(const TComblineData& d)
{
    TLineArray array = DesignedArray(d);
    for (int k = 1; k <= d.NumElements; ++k)
        array.EndCap[k] = ExactEndCapPf(d) * 1e-12;
    return array;
}

// The low-pass prototype's elements g_1 .. g_n, from the textbook closed
// forms (Matthaei, Young & Jones 4.05): maximally flat g_k = 2 sin((2k-1)
// pi / 2n); equal ripple L_r dB from beta = ln coth(L_r / 17.37),
// gamma = sinh(beta / 2n), a_k = sin((2k-1) pi / 2n),
// b_k = gamma^2 + sin^2(k pi / n), g_1 = 2 a_1 / gamma,
// g_k = 4 a_(k-1) a_k / (b_(k-1) g_(k-1)).
double PrototypeSum(int n, bool equalRipple, double rippleDb)
{
    std::vector<double> a(n + 1), g(n + 1);
    for (int k = 1; k <= n; ++k)
        a[k] = std::sin((2 * k - 1) * PiD / (2 * n));
    if (!equalRipple) {
        double sum = 0;
        for (int k = 1; k <= n; ++k)
            sum += 2 * a[k];
        return sum;
    }
    const double beta = std::log(1 / std::tanh(rippleDb / 17.37));
    const double gamma = std::sinh(beta / (2 * n));
    g[1] = 2 * a[1] / gamma;
    double sum = g[1];
    for (int k = 2; k <= n; ++k) {
        const double s = std::sin((k - 1) * PiD / n);
        g[k] = 4 * a[k - 1] * a[k] / ((gamma * gamma + s * s) * g[k - 1]);
        sum += g[k];
    }
    return sum;
}

struct TLossCase {
    int n;
    bool equalRipple;
    double percent;
    double degrees;
};

std::string Name(const testing::TestParamInfo<TLossCase>& info)
{
    const TLossCase& c = info.param;
    return (c.equalRipple ? "EqualRipple" : "Flat") + std::to_string(c.n) + "_" +
           std::to_string(static_cast<int>(c.percent)) + "pc_" + std::to_string(static_cast<int>(c.degrees)) + "deg";
}

std::vector<TLossCase> LossCases()
{
    std::vector<TLossCase> cases;
    for (bool equalRipple : {true, false})
        for (int n : {3, 5, 8})
            for (double percent : {1.0, 2.0, 5.0})
                for (double degrees : {30.0, 45.0, 60.0})
                    cases.push_back({n, equalRipple, percent, degrees});
    return cases;
}

}  // namespace

class ResponseLossTable : public testing::TestWithParam<TLossCase> {};

// Cohn's estimate of the dissipation loss at the centre of a narrow band,
// 4.343 sum(g_k) / (Q w) dB (k = 1..n; Matthaei, Young & Jones 4.13-11),
// with Q the resonators' unloaded Q, the record's UnloadedQ: the lossy
// network loses that much more than the lossless one at f0, within 15 %
// (the estimate is first order in 1 / (Q w), and leaves out the loss in
// the input and output lines).
TEST_P(ResponseLossTable, CentreLossMatchesTheClassicEstimate)
{
    const TLossCase& c = GetParam();
    const TComblineData d = RunDesign(c.n, c.equalRipple, c.percent, c.degrees);
    ASSERT_TRUE(HasUnloadedQ(d));
    const TResponseNetwork lossless(Tuned(d));
    const TResponseNetwork lossy(WithUnloadedQ(Tuned(d), d));
    ASSERT_TRUE(lossy.IsLossy());
    ASSERT_FALSE(lossless.IsLossy());
    const double w = c.percent / 100;
    const double estimate = 4.343 * PrototypeSum(c.n, c.equalRipple, 0.1) / (static_cast<double>(d.UnloadedQ) * w);
    const double dissipation = InsertionLossDb(lossy.ForwardAt(1000)) - InsertionLossDb(lossless.ForwardAt(1000));
    EXPECT_NEAR(dissipation / estimate, 1.0, 0.15) << dissipation << " dB against " << estimate << " dB";
}

INSTANTIATE_TEST_SUITE_P(Designs, ResponseLossTable, testing::ValuesIn(LossCases()), Name);

// A network with loss absorbs power at every frequency: |S11|^2 + |S21|^2
// < 1 from either port, through the spurious band (0 to 6 f0 for 45
// degree lines); without loss it is 1 to rounding (1e-10: the solve's
// residual, a few thousand units of a double's last place).
TEST(ResponseLoss, LossyNetworkAbsorbsAtEveryFrequency)
{
    const TComblineData d = RunDesign(5, true, 10, 45);
    const TResponseNetwork lossy(WithUnloadedQ(DesignedArray(d), d));
    const TResponseNetwork lossless(DesignedArray(d));
    for (int i = 1; i <= 6000; ++i) {
        const double f = 1.0 * i;
        const TSParameters s = lossy.At(f);
        ASSERT_LT(std::norm(s.S11) + std::norm(s.S21), 1.0) << f << " MHz";
        ASSERT_LT(std::norm(s.S22) + std::norm(s.S12), 1.0) << f << " MHz";
        const TSParameters t = lossless.At(f);
        ASSERT_NEAR(std::norm(t.S11) + std::norm(t.S21), 1.0, 1e-10) << f << " MHz";
    }
}

// A resonator's Q is its line's times 1 + sin(2 theta0) / (2 theta0): a
// quarter-wave line's (theta0 = pi / 2) is the line's own, a short line's
// twice it.
TEST(ResponseLoss, LineQualityFactorOfAResonator)
{
    EXPECT_NEAR(LineQualityFactor(1000, PiD / 2), 1000, 1e-9);
    EXPECT_NEAR(LineQualityFactor(1000, 1e-6), 500, 1e-6);
    // 45 degrees: 1 + 1 / (pi / 2) = 1 + 2 / pi.
    EXPECT_NEAR(LineQualityFactor(1000, PiD / 4), 1000 / (1 + 2 / PiD), 1e-9);
}

// A design whose unloaded Q is not positive is simulated lossless.
TEST(ResponseLoss, NoUnloadedQNoLoss)
{
    TComblineData d = RunDesign(3, true, 10, 45);
    for (long double q : {0.0L, -5.0L}) {
        d.UnloadedQ = q;
        EXPECT_FALSE(HasUnloadedQ(d));
        EXPECT_FALSE(TResponseNetwork(WithUnloadedQ(DesignedArray(d), d)).IsLossy());
    }
}

// Dissipation lowers |S21| across the band but hardly moves the return
// loss: the lossy filter's measured edges lie where the lossless one's do,
// within 1 % of the bandwidth (the reflection changes by the order of
// 1 / (Q w), here 1 %), though its |S21| at the edges is several tenths of
// a dB below the level.
TEST(ResponseLoss, BandEdgesOfALossyFilterAreItsTuning)
{
    const TComblineData d = RunDesign(5, true, 10, 45);
    const TResponseNetwork lossy(WithUnloadedQ(DesignedArray(d), d));
    const TResponseFigures withLoss = MeasureResponse(d, lossy);
    const TResponseFigures without = MeasureResponse(d);
    ASSERT_TRUE(withLoss.Found && without.Found);
    EXPECT_NEAR(withLoss.LowerEdge, without.LowerEdge, 1.0);
    EXPECT_NEAR(withLoss.UpperEdge, without.UpperEdge, 1.0);
    EXPECT_GT(InsertionLossDb(lossy.ForwardAt(withLoss.LowerEdge)), 0.1 + 0.2);
    EXPECT_GT(withLoss.Reference, 0.0);
    EXPECT_EQ(without.Reference, 0.0);
}

// The analytic group delay against the phase of S21 differenced over
// 1e-5 of f0 (central: its error, of the order of step^2 times the third
// derivative of the phase, is below 1e-6 of the delay here), at the band
// edges of an equal-ripple design, where the delay peaks, and at f0.
TEST(ResponseDelay, DelayIsTheDerivativeOfThePhase)
{
    const TComblineData d = RunDesign(5, true, 10, 45);
    for (bool lossy : {false, true}) {
        const TResponseNetwork network(lossy ? WithUnloadedQ(DesignedArray(d), d) : DesignedArray(d));
        const TResponseFigures figures = MeasureResponse(d, network);
        ASSERT_TRUE(figures.Found);
        for (double f : {figures.LowerEdge, 1000.0, figures.UpperEdge}) {
            const double step = 1e-5 * 1000;  // MHz
            const std::complex<double> ratio = network.ForwardAt(f + step).S21 / network.ForwardAt(f - step).S21;
            const double difference = -std::arg(ratio) / (2 * PiD * 2 * step * 1e6) * 1e9;  // ns
            EXPECT_NEAR(network.PointAt(f).DelayNs / difference, 1.0, 1e-3) << f << " MHz, lossy " << lossy;
        }
        // The delay peaks near the edges: above its value at f0 there.
        EXPECT_GT(network.PointAt(figures.LowerEdge).DelayNs, network.PointAt(1000.0).DelayNs);
    }
}

// A dense array (the field-solved bars, every non-neighbour coupling
// present) is solved in the modes of its admittance matrix; the same array
// with one resonator's capacitor a unit in the last place larger (1e-16 of
// it, far below anything the response shows) goes through the dense LU.
// The two agree to 1e-9 at every frequency from 0 to 3 f0 and finely
// across the band, with and without loss, the delays of S21 and S11
// included (1e-7 of the delay; both solves round to about 1e-13 away from the modes' own
// resonances, and the modal one to about 1e-16 / 1e-5 nearest them); the
// lossless modal solve conserves power to 1e-10.
TEST(ResponseNetwork, ModalSolveAgreesWithTheDenseSolve)
{
    const TComblineData d = RunDesign(8, true, 10, 45);
    for (bool lossy : {false, true}) {
        TLineArray modal = FieldSolvedBars(TDesignBuild(d));
        if (lossy)
            modal = WithUnloadedQ(modal, d);
        TLineArray dense = modal;
        dense.EndCap[3] = std::nextafter(dense.EndCap[3], 1.0);
        const TResponseNetwork a(modal);
        const TResponseNetwork b(dense);
        // Under the sanitizers (an unoptimised build) every seventh frequency.
#ifdef COMBLINE_SANITIZE_SAMPLE
        const int stride = 7;
#else
        const int stride = 1;
#endif
        std::vector<double> frequencies;
        for (int i = 0; i <= 3000; i += stride)
            frequencies.push_back(1.0 * i);
        for (int i = 0; i <= 4000; i += stride)
            frequencies.push_back(900.0 + 0.05 * i);
        for (double f : frequencies) {
            const TSParameters s = a.At(f);
            const TSParameters t = b.At(f);
            ASSERT_LT(std::abs(s.S11 - t.S11), 1e-9) << f << " MHz, lossy " << lossy;
            ASSERT_LT(std::abs(s.S21 - t.S21), 1e-9) << f << " MHz, lossy " << lossy;
            ASSERT_LT(std::abs(s.S12 - t.S12), 1e-9) << f << " MHz, lossy " << lossy;
            ASSERT_LT(std::abs(s.S22 - t.S22), 1e-9) << f << " MHz, lossy " << lossy;
            if (!lossy) {
                ASSERT_NEAR(std::norm(s.S11) + std::norm(s.S21), 1.0, 1e-10) << f << " MHz";
            }
            if (f > 0 && std::abs(s.S21) > 1e-6) {
                const double delay = a.PointAt(f).DelayNs;
                ASSERT_NEAR(delay, b.PointAt(f).DelayNs, 1e-7 * std::fabs(delay) + 1e-12) << f << " MHz, lossy " << lossy;
            }
            if (f > 0 && std::abs(s.S11) > 1e-6) {
                // The delay is -Im(dS11 / S11): the solves' rounding of S11
                // and its derivative, some 1e-11 absolute, grows by 1 / |S11|
                // near a reflection zero.
                const double delay = a.PointAt(f).ReflectionDelayNs;
                const double relative = 1e-7 + 1e-10 / std::abs(s.S11);
                ASSERT_NEAR(delay, b.PointAt(f).ReflectionDelayNs, relative * std::fabs(delay) + 1e-12)
                    << f << " MHz, lossy " << lossy;
            }
        }
    }
}

// The wide span of a 45 degree design, lossless. A resonator tunes where
// its capacitor's susceptance cancels its line's, omega C = Y_a cot theta,
// that is where (f / f0) cot theta0 = cot(theta0 f / f0): at f0, and next
// where cot theta is positive again, just above the half-wave frequency
// f0 pi / theta0 (at f / f0 = x with x = cot(pi x / 4), between 4 and 4.5
// for 45 degrees). From 2 f0 (theta = pi / 2, where the couplings of comb
// lines vanish) to f0 pi / theta0 no resonator tunes: the response stays in
// its stop band there, more than 20 dB down; within one bandwidth of x f0
// it passes again, above -3 dB (its couplings there are not those of f0,
// so the band is not the design's shape). The wide span reaches past it,
// to 1.25 f0 pi / theta0.
TEST(ResponseWideSpan, SpuriousBandLiesJustAboveTheHalfWaveFrequency)
{
    const TComblineData d = RunDesign(5, true, 10, 45);
    const TResponseNetwork network(d);
    double low = 4.0, high = 4.5;  // x - cot(pi x / 4) rises from below 0 to above 0
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (mid - 1 / std::tan(PiD * mid / 4) < 0 ? low : high) = mid;
    }
    const double spurious = 1000.0 * low;
    const TFrequencyWindow wide = WideWindowRange(d);
    EXPECT_DOUBLE_EQ(wide.Last, 1.25 * 1000.0 * 4);
    EXPECT_GT(wide.Last, spurious);
    double passes = -1000.0;
    for (double f = spurious - 100.0; f <= spurious + 100.0; f += 0.5)
        passes = std::max(passes, network.PointAt(f).S21dB);
    EXPECT_GT(passes, -3.0) << spurious << " MHz";
    double stopBand = -1000.0;
    for (double f = 2000.0; f < 4000.0; f += 0.5)
        stopBand = std::max(stopBand, network.PointAt(f).S21dB);
    EXPECT_LT(stopBand, -20.0);
}
