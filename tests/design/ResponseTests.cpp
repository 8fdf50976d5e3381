// The simulated response on hand-filled records: the small cases derived
// by hand, losslessness, the limits of the shorted lines, the measured
// figures of a known response.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>

#include <Eigen/Dense>

#include "Design.h"
#include "Response.h"
#include "DesignInputs.h"

namespace {

constexpr double PiD = 3.14159265358979323846;
const std::complex<double> J(0.0, 1.0);

// A record holding only what the response reads, filled by hand.
struct THandNetwork {
    TComblineData data{};
    long double e;  // E = eta0 Y_A / sqrt(er): the normalised capacitance of Y_A

    THandNetwork(int n, double degrees, double f0, double dielectric)
    {
        data.NumElements = n;
        data.CentreFreq = f0;
        data.Bandwidth = f0 / 10;
        data.LineLength = degrees * PiD / 180;
        data.Dielectric = dielectric;
        e = FreeSpaceImpedance * TerminalAdmittance / std::sqrt(static_cast<long double>(dielectric));
        // The resonator's loading capacitance, unrounded: Y_a cot(theta0) / (2 pi f0), pF.
        data.EndCap = ResonatorAdmittance / std::tan(data.LineLength) / (2 * PiD * f0 * 1e6) * 1e12;
    }
    long double theta0() const { return data.LineLength; }
};

// One resonator between the two end lines, each end line coupled through a
// mutual admittance Y_A sqrt(term) / cos theta0, so that it delivers the
// prototype's squared end inverter to the resonator: end terms a (input)
// and b (output), Y_A = 1.
THandNetwork OneResonator(double a, double b, double degrees, double dielectric = 1.0)
{
    THandNetwork h(1, degrees, 100.0, dielectric);
    TComblineData& d = h.data;
    const long double r = ResonatorAdmittance / TerminalAdmittance;
    const long double cs = std::cos(h.theta0());
    d.Inverter[0] = a;
    d.Inverter[1] = b;
    d.SelfCap[0] = (1 - std::sqrt(static_cast<long double>(a)) / cs) * h.e;
    d.SelfCap[2] = (1 - std::sqrt(static_cast<long double>(b)) / cs) * h.e;
    d.SelfCap[1] = (r - 2 + a + b) * h.e + d.SelfCap[0] + d.SelfCap[2];
    d.MutualCap[0] = h.e - d.SelfCap[0];
    d.MutualCap[1] = h.e - d.SelfCap[2];
    return h;
}

// Two resonators: end terms a, inner inverter jInner (normalised), both
// end lines coupled as above.
THandNetwork TwoResonators(double a, double jInner, double degrees)
{
    THandNetwork h(2, degrees, 100.0, 1.0);
    TComblineData& d = h.data;
    const long double r = ResonatorAdmittance / TerminalAdmittance;
    const long double cs = std::cos(h.theta0());
    const long double t = std::tan(h.theta0());
    d.SelfCap[0] = (1 - std::sqrt(static_cast<long double>(a)) / cs) * h.e;
    d.SelfCap[3] = d.SelfCap[0];
    d.SelfCap[1] = (r - 1 + a - t * jInner) * h.e + d.SelfCap[0];
    d.SelfCap[2] = d.SelfCap[1];
    d.MutualCap[0] = h.e - d.SelfCap[0];
    d.MutualCap[1] = t * h.e * jInner;
    d.MutualCap[2] = d.MutualCap[0];
    return h;
}

void ExpectNear(std::complex<double> actual, std::complex<double> expected, double tolerance)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance);
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance);
}

}  // namespace

// Hand derivation (Y_A = 1, c = cot theta0, m = sqrt(a) / cos theta0, the
// resonator tuned exactly, B = Y_a c): eliminating the input port node
// leaves the resonator the admittance a (1 + j c), which with the
// -j c (Y_a + a + b) + j Y_a c of its own node sums to the conductance
// a + b. Solving the three nodes gives
//   S21 = 2 sqrt(ab) / (a + b) * exp(-2 j theta0),
//   V0  = 2 (1 + j c) sin^2 theta0 (b - j a c) / (a + b),  S11 = V0 - 1.
TEST(ResponseHandCases, OneSymmetricResonatorAtCentreIsMatched)
{
    for (double degrees : {30.0, 45.0, 60.0, 75.0}) {
        for (double a : {0.01, 0.05, 0.2}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, a = " << a);
            const THandNetwork h = OneResonator(a, a, degrees);
            const TSParameters s = TResponseNetwork(h.data).At(100.0);
            const double theta0 = static_cast<double>(h.theta0());
            ExpectNear(s.S21, std::exp(-2.0 * J * theta0), 1e-12);
            ExpectNear(s.S11, 0.0, 1e-12);
        }
    }
}

TEST(ResponseHandCases, OneAsymmetricResonatorAtCentre)
{
    for (double degrees : {30.0, 45.0, 60.0}) {
        for (auto [a, b] : {std::pair{0.05, 0.1}, std::pair{0.2, 0.02}, std::pair{0.01, 0.09}}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, a = " << a << ", b = " << b);
            const THandNetwork h = OneResonator(a, b, degrees);
            const TSParameters s = TResponseNetwork(h.data).At(100.0);
            const double theta0 = static_cast<double>(h.theta0());
            const double c = 1.0 / std::tan(theta0);
            const double sn = std::sin(theta0);
            const std::complex<double> v0 = 2.0 * (1.0 + J * c) * sn * sn * (b - J * a * c) / (a + b);
            ExpectNear(s.S21, 2.0 * std::sqrt(a * b) / (a + b) * std::exp(-2.0 * J * theta0), 1e-12);
            ExpectNear(s.S11, v0 - 1.0, 1e-12);
            EXPECT_NEAR(std::abs(s.S11), std::abs(a - b) / (a + b), 1e-12);
        }
    }
}

// The same resonator with er = 2.2: the capacitances shrink by sqrt(er),
// the characteristic admittances and so the response do not change.
TEST(ResponseHandCases, DielectricLeavesTheResponseUnchanged)
{
    const THandNetwork air = OneResonator(0.04, 0.07, 45.0, 1.0);
    const THandNetwork filled = OneResonator(0.04, 0.07, 45.0, 2.2);
    const TResponseNetwork a(air.data);
    const TResponseNetwork b(filled.data);
    for (double f : {50.0, 90.0, 100.0, 104.0, 180.0}) {
        ExpectNear(a.At(f).S21, b.At(f).S21, 1e-13);
        ExpectNear(a.At(f).S11, b.At(f).S11, 1e-13);
    }
}

// The three nodes solved by hand at any frequency (Y_A = 1, c = cot theta,
// m_a and m_b the end mutual admittances, B = 2 pi f EndCap / Y_A):
//   Y1  = -j c (Y_a + a + b) + j B + c^2 (m_a^2 + m_b^2) / (1 - j c),
//   V1  = -2 j c m_a / ((1 - j c) Y1),   V2 = -j c m_b V1 / (1 - j c),
//   V0  = (2 - j c m_a V1) / (1 - j c);  S21 = V2, S11 = V0 - 1.
struct THandOneResonator {
    double a, b, theta0, endCapPf;  // end terms, theta0 in radians, loading in pF at f0 = 100 MHz

    TSParameters At(double f) const
    {
        const double ya = 0.0143 / 0.02;
        const double ma = std::sqrt(a) / std::cos(theta0);
        const double mb = std::sqrt(b) / std::cos(theta0);
        const double c = 1.0 / std::tan(theta0 * f / 100.0);
        const double bLoad = 2 * PiD * f * 1e6 * endCapPf * 1e-12 / 0.02;
        const std::complex<double> y1 = -J * c * (ya + a + b) + J * bLoad + c * c * (ma * ma + mb * mb) / (1.0 - J * c);
        const std::complex<double> v1 = -2.0 * J * c * ma / ((1.0 - J * c) * y1);
        const std::complex<double> v2 = -J * c * mb * v1 / (1.0 - J * c);
        const std::complex<double> v0 = (2.0 - J * c * ma * v1) / (1.0 - J * c);
        return {v0 - 1.0, v2, v2, 0.0};
    }
};

TEST(ResponseHandCases, OneResonatorAtEveryFrequency)
{
    for (double degrees : {30.0, 45.0, 60.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        THandNetwork h = OneResonator(0.06, 0.03, degrees);
        h.data.EndCap = 20.5;  // off tune: the formula holds for any loading
        const TResponseNetwork network(h.data);
        const THandOneResonator hand{0.06, 0.03, static_cast<double>(h.theta0()), 20.5};
        for (double f = 60.0; f <= 140.0; f += 0.37) {
            const TSParameters s = network.At(f);
            ExpectNear(s.S21, hand.At(f).S21, 1e-12);
            ExpectNear(s.S11, hand.At(f).S11, 1e-12);
        }
    }
}

// The group delay of one resonator, -d arg S21 / d omega, against the
// hand solution's phase differenced centrally over 1 kHz (its error, the
// step squared over 6 times the phase's third derivative, is below 1e-7 of
// the delay for a band some MHz wide), tuned and off tune. At f0 the tuned
// resonator's delay is near 2 Q_L / omega0 of its loaded Q: within 10 %,
// the end lines adding their own small delay.
TEST(ResponseHandCases, OneResonatorDelay)
{
    for (double endCap : {-1.0, 20.5}) {
        THandNetwork h = OneResonator(0.05, 0.05, 45.0);
        if (endCap > 0)
            h.data.EndCap = endCap;
        const TResponseNetwork network(h.data);
        const THandOneResonator hand{0.05, 0.05, static_cast<double>(h.theta0()), static_cast<double>(h.data.EndCap)};
        for (double f = 80.0; f <= 120.0; f += 1.3) {
            const double step = 1e-3;  // MHz
            const double phase = std::arg(hand.At(f + step).S21 / hand.At(f - step).S21);
            const double delay = -phase / (2 * PiD * 2 * step * 1e6) * 1e9;  // ns
            EXPECT_NEAR(network.PointAt(f).DelayNs / delay, 1.0, 1e-6) << f << " MHz, end cap " << endCap;
        }
    }
    // Loaded Q of the tuned resonator: slope b = (Y_a / 2)(cot theta0 +
    // theta0 csc^2 theta0) over the load a + b = 0.1 (Y_A = 1).
    const double theta0 = PiD / 4;
    const double slope = 0.5 * (0.0143 / 0.02) * (1 / std::tan(theta0) + theta0 / std::pow(std::sin(theta0), 2));
    const double loadedQ = slope / 0.1;
    const double expected = 2 * loadedQ / (2 * PiD * 100e6) * 1e9;  // ns
    const TResponseNetwork tuned(OneResonator(0.05, 0.05, 45.0).data);
    EXPECT_NEAR(tuned.PointAt(100.0).DelayNs / expected, 1.0, 0.1);
}

// Two resonators at f0: each end line leaves its resonator the conductance
// a (tuned out exactly, as for one resonator) and the inner coupling
// -j cot(theta0) * (-tan(theta0) j12) = j j12 is an ideal inverter, so
//   |S21| = 2 a j12 / (a^2 + j12^2), |S11| = |a^2 - j12^2| / (a^2 + j12^2).
TEST(ResponseHandCases, TwoResonatorsAtCentre)
{
    for (double degrees : {30.0, 45.0, 60.0}) {
        for (auto [a, j12] : {std::pair{0.05, 0.05}, std::pair{0.05, 0.08}, std::pair{0.1, 0.03}}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, a = " << a << ", j12 = " << j12);
            const TSParameters s = TResponseNetwork(TwoResonators(a, j12, degrees).data).At(100.0);
            EXPECT_NEAR(std::abs(s.S21), 2 * a * j12 / (a * a + j12 * j12), 1e-12);
            EXPECT_NEAR(std::abs(s.S11), std::abs(a * a - j12 * j12) / (a * a + j12 * j12), 1e-12);
        }
    }
}

// At theta = pi / 2 the shorted lines are open at their open ends: only the
// loading capacitors remain, the ports see an open circuit.
TEST(ResponseHandCases, QuarterWaveLinesOpenThePorts)
{
    const THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    const TSParameters s = TResponseNetwork(h.data).At(200.0);  // theta = 90 degrees
    ExpectNear(s.S11, 1.0, 1e-12);
    ExpectNear(s.S21, 0.0, 1e-12);
}

// At f = 0 (and theta = pi) the shorted lines short the ports.
TEST(ResponseHandCases, ShortedLinesShortThePorts)
{
    const THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    const TResponseNetwork network(h.data);
    const TSParameters dc = network.At(0.0);
    EXPECT_EQ(dc.S11, std::complex<double>(-1.0, 0.0));
    EXPECT_EQ(dc.S21, std::complex<double>(0.0, 0.0));
    const TSParameters halfWave = network.At(400.0);  // theta = 180 degrees, up to rounding
    ExpectNear(halfWave.S11, -1.0, 1e-9);
    ExpectNear(halfWave.S21, 0.0, 1e-9);
    EXPECT_EQ(MagnitudeDb(dc.S21), MinimumDb);
    EXPECT_EQ(InsertionLossDb(dc), -MinimumDb);
    EXPECT_DOUBLE_EQ(ReturnLossDb(dc), 0.0);
}

// The characteristic admittance matrix is the Maxwell matrix of the
// normalised capacitances times sqrt(er) / eta0, eta0 = mu0 c.
TEST(ResponseNetwork, CharacteristicAdmittanceIsTheMaxwellMatrix)
{
    THandNetwork h(3, 45.0, 100.0, 2.25);
    const double self[5] = {1.0, 2.0, 3.0, 4.0, 5.0};
    const double mutual[4] = {0.5, 0.25, 0.125, 0.75};
    for (int k = 0; k < 5; ++k)
        h.data.SelfCap[k] = self[k];
    for (int k = 0; k < 4; ++k)
        h.data.MutualCap[k] = mutual[k];
    h.data.MutualCap[4] = 99;  // beyond gap n: not read
    const std::vector<double> y = TResponseNetwork(h.data).CharacteristicAdmittance();
    ASSERT_EQ(y.size(), 25u);
    const double scale = 1.5 / FreeSpaceImpedance;
    EXPECT_NEAR(y[0], scale * (1.0 + 0.5), 1e-15);
    EXPECT_NEAR(y[6], scale * (2.0 + 0.5 + 0.25), 1e-15);
    EXPECT_NEAR(y[12], scale * (3.0 + 0.25 + 0.125), 1e-15);
    EXPECT_NEAR(y[18], scale * (4.0 + 0.125 + 0.75), 1e-15);
    EXPECT_NEAR(y[24], scale * (5.0 + 0.75), 1e-15);
    EXPECT_NEAR(y[1], -scale * 0.5, 1e-15);
    EXPECT_NEAR(y[5], -scale * 0.5, 1e-15);
    EXPECT_NEAR(y[23], -scale * 0.75, 1e-15);
    EXPECT_EQ(y[2], 0.0);
    EXPECT_EQ(y[20], 0.0);
}

// A lossless network: |S11|^2 + |S21|^2 = 1 at every frequency, for an
// arbitrary array too, not only a designed one.
TEST(ResponseNetwork, LosslessAtEveryFrequency)
{
    THandNetwork h(5, 40.0, 500.0, 1.0);
    const double self[7] = {3.0, 6.5, 9.0, 8.0, 7.5, 5.0, 2.0};
    const double mutual[6] = {4.0, 0.6, 0.4, 0.45, 0.7, 5.0};
    for (int k = 0; k < 7; ++k)
        h.data.SelfCap[k] = self[k];
    for (int k = 0; k < 6; ++k)
        h.data.MutualCap[k] = mutual[k];
    const TResponseNetwork network(h.data);
    for (int i = 0; i <= 4000; ++i) {
        const double f = 0.75 * i;  // 0 .. 3000 MHz, through theta = pi
        const TSParameters s = network.At(f);
        ASSERT_NEAR(std::norm(s.S11) + std::norm(s.S21), 1.0, 1e-10) << "at " << f << " MHz";
    }
}

TEST(ResponseNetwork, RefusesARecordWithoutANetwork)
{
    THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    h.data.NumElements = 0;
    EXPECT_THROW(TResponseNetwork{h.data}, DesignError);
    h.data.NumElements = 21;
    EXPECT_THROW(TResponseNetwork{h.data}, DesignError);
    h.data.NumElements = 1;
    h.data.CentreFreq = 0;
    EXPECT_THROW(TResponseNetwork{h.data}, DesignError);
    h.data.CentreFreq = 100;
    h.data.SelfCap[1] = std::numeric_limits<long double>::infinity();
    EXPECT_THROW(TResponseNetwork{h.data}, DesignError);
}

// What the simulation cannot represent is named in a sentence whose verb
// does not depend on it: plural capacitances and a singular frequency alike.
TEST(ResponseNetwork, NamesTheValueItCannotRepresentInAGrammaticalSentence)
{
    const auto message = [](const TComblineData& d) {
        try {
            TResponseNetwork{d};
        } catch (const SimulationError& e) {
            return std::string(e.what());
        }
        return std::string("(no refusal)");
    };
    THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    h.data.SelfCap[1] = 1e4000L;
    EXPECT_EQ(message(h.data), "The simulation cannot represent this design's line capacitances.");
    h = OneResonator(0.05, 0.05, 45.0);
    h.data.CentreFreq = 1e4000L;
    EXPECT_EQ(message(h.data), "The simulation cannot represent this design's centre frequency.");
}

TEST(ResponseNetwork, SweepCoversTheRangeEvenly)
{
    const THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    const TResponseNetwork network(h.data);
    const std::vector<TResponsePoint> points = SweepResponse(network, 85.0, 115.0, 1001);
    ASSERT_EQ(points.size(), 1001u);
    EXPECT_DOUBLE_EQ(points.front().Frequency, 85.0);
    EXPECT_DOUBLE_EQ(points[500].Frequency, 100.0);
    EXPECT_DOUBLE_EQ(points.back().Frequency, 115.0);
    EXPECT_NEAR(points[500].S21dB, 0.0, 1e-10);
    EXPECT_LT(points[500].S11dB, -200.0);
    EXPECT_EQ(points[500].S21dB, MagnitudeDb(points[500].S.S21));
    EXPECT_TRUE(SweepResponse(network, 1.0, 2.0, 0).empty());
    EXPECT_EQ(SweepResponse(network, 7.0, 9.0, 1).at(0).Frequency, 7.0);
}

// One tuned resonator is a single-pole band-pass: matched at f0, the loss
// rising on both sides, no interior peak, the worst in-band loss at the
// edges, where the loss is the level.
TEST(ResponseFigures, OneResonatorBand)
{
    THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    h.data.ResponseType = "Maximally Flat";
    h.data.Bandwidth = 10;
    const TResponseFigures figures = MeasureResponse(h.data);
    EXPECT_DOUBLE_EQ(figures.Level, 3.01);
    ASSERT_TRUE(figures.Found);
    EXPECT_NEAR(figures.CentreLoss, 0.0, 1e-10);
    EXPECT_LT(figures.LowerEdge, 100.0);
    EXPECT_GT(figures.UpperEdge, 100.0);
    EXPECT_NEAR(figures.Centre, 100.0, 0.5);
    EXPECT_DOUBLE_EQ(figures.Width, figures.UpperEdge - figures.LowerEdge);
    EXPECT_DOUBLE_EQ(figures.Centre, (figures.UpperEdge + figures.LowerEdge) / 2);
    EXPECT_FALSE(figures.HasRipplePeak);
    EXPECT_NEAR(figures.WorstLoss, 3.01, 1e-9);
    // Lossless: |S11|^2 = 1 - |S21|^2 at the worst point.
    EXPECT_NEAR(figures.WorstReturnLoss, -10 * std::log10(1 - std::pow(10.0, -0.301)), 1e-8);
    const TResponseNetwork network(h.data);
    EXPECT_NEAR(InsertionLossDb(network.At(figures.LowerEdge)), 3.01, 1e-9);
    EXPECT_NEAR(InsertionLossDb(network.At(figures.UpperEdge)), 3.01, 1e-9);

}

// A two-resonator network with a = j12 is maximally flat: the loss rises
// from 0 dB at f0 with no interior peak. With j12 > a it is
// over-coupled: two transmission peaks and an interior loss peak at f0,
// the hand result's 20 log10((a^2 + j12^2) / (2 a j12)).
TEST(ResponseFigures, TwoResonatorsPeakAtCentre)
{
    THandNetwork h = TwoResonators(0.05, 0.08, 45.0);
    h.data.ResponseType = "Tchebyscheff";
    h.data.Ripple = 0.5;
    h.data.Bandwidth = 10;
    const TResponseFigures figures = MeasureResponse(h.data);
    ASSERT_TRUE(figures.Found);
    const double peak = 20 * std::log10((0.05 * 0.05 + 0.08 * 0.08) / (2 * 0.05 * 0.08));
    EXPECT_NEAR(figures.CentreLoss, peak, 1e-10);
    ASSERT_TRUE(figures.HasRipplePeak);
    EXPECT_NEAR(figures.RipplePeak, peak, 1e-3);  // the peak sits at f0 to first order
    EXPECT_GE(figures.RipplePeak, peak - 1e-10);
    EXPECT_DOUBLE_EQ(figures.WorstLoss, std::max(figures.RipplePeak, 0.5));

    THandNetwork flat = TwoResonators(0.05, 0.05, 45.0);
    flat.data.ResponseType = "Maximally Flat";
    flat.data.Bandwidth = 10;
    const TResponseFigures flatFigures = MeasureResponse(flat.data);
    ASSERT_TRUE(flatFigures.Found);
    EXPECT_NEAR(flatFigures.CentreLoss, 0.0, 1e-10);
    EXPECT_LT(flatFigures.CentreLoss, 1e-9);
}

TEST(ResponseFigures, LevelAndWindow)
{
    TComblineData d{};
    d.ResponseType = "Tchebyscheff";
    d.Ripple = 0.1L;
    EXPECT_DOUBLE_EQ(PassBandLevel(d), 0.1);
    d.ResponseType = "tchebyscheff";
    EXPECT_DOUBLE_EQ(PassBandLevel(d), 3.01);
    d.CentreFreq = 100;
    d.Bandwidth = 10;
    EXPECT_DOUBLE_EQ(ResponseWindowRange(d).First, 85.0);
    EXPECT_DOUBLE_EQ(ResponseWindowRange(d).Last, 115.0);
    d.Bandwidth = 80;
    EXPECT_DOUBLE_EQ(ResponseWindowRange(d).First, 0.0);
    EXPECT_DOUBLE_EQ(ResponseWindowRange(d).Last, 220.0);
}

// A band wider than the window has no edges in it.
TEST(ResponseFigures, BandBeyondTheWindowIsNotFound)
{
    THandNetwork h = OneResonator(0.05, 0.05, 45.0);
    h.data.ResponseType = "Maximally Flat";
    h.data.Bandwidth = 1;  // window 98.5 .. 101.5 MHz, inside the 3 dB band
    const TResponseFigures figures = MeasureResponse(h.data);
    EXPECT_FALSE(figures.Found);
    EXPECT_NEAR(figures.CentreLoss, 0.0, 1e-10);
    h.data.Bandwidth = -1;
    EXPECT_FALSE(MeasureResponse(h.data).Found);
}

// The simulation's impedance of free space is mu0 c with mu0 = 4 pi 1e-7 H/m
// and c = 299 792 458 m/s exactly: 119.9169832 pi ohms, worked out by hand
// to 376.730313461770655; a double holds it to one part in 1e16. The design
// run keeps its own rounded figures.
TEST(PhysicalConstants, FreeSpaceImpedanceIsMu0TimesC)
{
    EXPECT_NEAR(FreeSpaceImpedance, 376.730313461770655, 376.73 * 4e-16);
    EXPECT_EQ(SpeedOfLight, 299792458.0);
    EXPECT_EQ(DesignWaveImpedance, 376.7L);
    EXPECT_EQ(DesignSpeedOfLight, 299.8L);
}

namespace {

// Two uncoupled lines of admittance y0 (S), theta0 at 100 MHz; line 0
// loaded by cap farads at its open end, port 1 tapped on it at `tap`.
TLineArray TappedStub(double y0, double degrees, double tap, double cap, double q = Lossless)
{
    TLineArray array;
    array.CentreFreq = 100.0;
    array.LineLength = degrees * PiD / 180.0;
    array.Admittance = {y0, 0.0, 0.0, y0};
    array.EndCap = {cap, 0.0};
    array.InputLine = 0;
    array.OutputLine = 1;
    array.InputTap = tap;
    array.Q = q;
    return array;
}

}  // namespace

// A tapped stub against the textbook input admittances (Pozar 2.3): below
// the tap a shorted line, -j Y0 cot(beta l1); above it a line of length l2
// ending in the capacitor's j omega C,
//   Y0 (Yc + j Y0 tan(beta l2)) / (Y0 + j Yc tan(beta l2)),
// in parallel at the port, S11 = (Y_A - Y) / (Y_A + Y). With loss every
// beta l becomes beta l (1 - j / 2Q). Uncoupled lines: S21 = 0 exactly.
TEST(ResponseTapped, StubMatchesTheTransmissionLineFormula)
{
    for (double q : {Lossless, 150.0}) {
        for (double tap : {0.1, 0.35, 0.8}) {
            for (double f : {20.0, 77.0, 100.0, 130.0, 240.0}) {
                SCOPED_TRACE(testing::Message() << "Q " << q << ", tap " << tap << ", " << f << " MHz");
                const double y0 = 0.0143, cap = 12e-12, degrees = 45.0;
                const TResponseNetwork network(TappedStub(y0, degrees, tap, cap, q));
                const std::complex<double> kappa = std::isfinite(q) ? std::complex<double>(1.0, -0.5 / q) : 1.0;
                const std::complex<double> theta = degrees * PiD / 180.0 * f / 100.0 * kappa;
                const std::complex<double> yc = J * (2 * PiD * f * 1e6 * cap);
                const std::complex<double> t2 = std::tan(theta * (1.0 - tap));
                const std::complex<double> below = -J * y0 / std::tan(theta * tap);
                const std::complex<double> above = y0 * (yc + J * y0 * t2) / (y0 + J * yc * t2);
                const std::complex<double> y = below + above;
                const TSParameters s = network.At(f);
                ExpectNear(s.S11, (0.02 - y) / (0.02 + y), 1e-12);
                EXPECT_EQ(s.S21, std::complex<double>(0.0, 0.0));
                const std::complex<double> y2 = -J * y0 / std::tan(theta);  // line 1: shorted, unloaded
                ExpectNear(s.S22, (0.02 - y2) / (0.02 + y2), 1e-12);
            }
        }
    }
}

namespace {

// An arbitrary five-line array with couplings beyond the neighbours (as
// field-solved bars have), loaded resonators, ports as given.
TLineArray CoupledArray(double inputTap, double outputTap, double q, bool boxed = false)
{
    const double c[25] = {6.0,  -3.0, -0.4, -0.1,  -0.02, -3.0, 9.0,  -1.1, -0.3, -0.1, -0.4, -1.1, 8.5,
                          -1.1, -0.4, -0.1, -0.3, -1.1, 9.0,  -3.0, -0.02, -0.1, -0.4, -3.0, 6.0};
    TLineArray array;
    array.CentreFreq = 1000.0;
    array.LineLength = 50.0 * PiD / 180.0;
    array.Admittance = AdmittanceOfCapacitance(std::vector<double>(c, c + 25), 1.0);
    array.EndCap = {0.0, 2.1e-12, 2.3e-12, 2.1e-12, 0.0};
    array.InputLine = inputTap < 1 ? 1 : 0;
    array.OutputLine = outputTap < 1 ? 3 : 4;
    array.InputTap = inputTap;
    array.OutputTap = outputTap;
    array.Q = q;
    if (boxed) {
        // Bars in a housing: tip-to-tip capacitances beyond the neighbours
        // (a few per cent of the loading, as an open end's fringe is) and
        // feed pins of a nanohenry and a half (about 19 ohms at 2 GHz).
        array.TipCoupling.assign(25, 0.0);
        const double tip[4] = {-0.09e-12, -0.008e-12, -0.0005e-12, -0.0001e-12};
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k)
                if (i != k)
                    array.TipCoupling[i * 5 + k] = tip[std::abs(i - k) - 1];
        array.EndCap = {0.15e-12, 2.2e-12, 2.4e-12, 2.2e-12, 0.15e-12};
        array.InputFeed = 1.5e-9;
        array.OutputFeed = 1.4e-9;
    }
    return array;
}

}  // namespace

// Any passive reciprocal network: S12 = S21 always; without loss
// |S11|^2 + |S21|^2 = 1 and |S22|^2 + |S12|^2 = 1, with loss both below 1.
// Taps at the open ends and part-way up, dense couplings.
TEST(ResponseNetwork, ReciprocalAndPassiveWithAnyPorts)
{
    for (auto [inputTap, outputTap] : {std::pair{1.0, 1.0}, std::pair{0.3, 0.3}, std::pair{0.25, 0.6}}) {
        for (double q : {Lossless, 300.0})
        for (bool boxed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "taps " << inputTap << ", " << outputTap << ", Q " << q
                                            << (boxed ? ", tips and feeds" : ""));
            const TResponseNetwork network(CoupledArray(inputTap, outputTap, q, boxed));
            for (int i = 1; i <= 400; ++i) {
                const double f = 6.0 * i;  // to 2400 MHz, past theta = pi
                const TSParameters s = network.At(f);
                ExpectNear(s.S12, s.S21, 1e-12);
                const double out1 = std::norm(s.S11) + std::norm(s.S21);
                const double out2 = std::norm(s.S22) + std::norm(s.S12);
                if (std::isfinite(q)) {
                    ASSERT_LT(out1, 1.0) << f;
                    ASSERT_LT(out2, 1.0) << f;
                } else {
                    ASSERT_NEAR(out1, 1.0, 1e-10) << f;
                    ASSERT_NEAR(out2, 1.0, 1e-10) << f;
                }
            }
        }
    }
}

// The analytic group delays of S21 and S11 against a central difference of
// the phase, -d arg S / d omega, with a step of 1e-6 f0: the difference's own
// error, of order (step / resonance width)^2 with widths of a few per cent
// of f0 here, is below 1e-6 of the delay, so 1e-5 relative bounds both.
TEST(ResponseNetwork, GroupDelayIsTheDerivativeOfThePhase)
{
    for (auto [inputTap, outputTap] :
         {std::pair{1.0, 1.0}, std::pair{0.3, 0.6}, std::pair{0.3, 0.3}, std::pair{0.3, 1.0}}) {
        for (double q : {Lossless, 300.0})
        for (bool boxed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "taps " << inputTap << ", " << outputTap << ", Q " << q
                                            << (boxed ? ", tips and feeds" : ""));
            const TResponseNetwork network(CoupledArray(inputTap, outputTap, q, boxed));
            for (double f : {700.0, 950.0, 1000.0, 1040.0, 1300.0}) {
                const double h = 1e-6 * 1000.0;
                const double phase = std::arg(network.ForwardAt(f + h).S21 / network.ForwardAt(f - h).S21);
                const double expected = -phase / (2 * PiD * 2 * h * 1e6) * 1e9;
                const double delay = network.PointAt(f).DelayNs;
                EXPECT_NEAR(delay, expected, 1e-5 * std::fabs(expected) + 1e-9) << f;
                const double reflected = std::arg(network.ForwardAt(f + h).S11 / network.ForwardAt(f - h).S11);
                const double expectedReflection = -reflected / (2 * PiD * 2 * h * 1e6) * 1e9;
                EXPECT_NEAR(network.PointAt(f).ReflectionDelayNs, expectedReflection,
                            1e-5 * std::fabs(expectedReflection) + 1e-9)
                    << f;
            }
        }
    }
}

// Ports at one cut are solved by eliminating the tap nodes in closed form,
// ports at two by the cascade of sections: moving one tap by 4e-6 of the
// line sends the same network down the cascade. The move itself changes S
// by at most about 4e-6 times dS/dtap, a few units near the resonances of
// this array: 1e-4 bounds it with room, and either method's own error is
// orders below.
TEST(ResponseNetwork, PortsAtOneCutAgreeWithTheCascade)
{
    for (double q : {Lossless, 300.0})
    for (bool boxed : {false, true}) {
        const TResponseNetwork oneCut(CoupledArray(0.3, 0.3, q, boxed));
        const TResponseNetwork cascade(CoupledArray(0.3, 0.3 + 4e-6, q, boxed));
        for (int i = 1; i <= 100; ++i) {
            const double f = 24.0 * i;
            SCOPED_TRACE(testing::Message() << "Q " << q << ", " << f << " MHz" << (boxed ? ", tips and feeds" : ""));
            const TSParameters a = oneCut.At(f);
            const TSParameters b = cascade.At(f);
            ExpectNear(a.S11, b.S11, 1e-4);
            ExpectNear(a.S21, b.S21, 1e-4);
            ExpectNear(a.S22, b.S22, 1e-4);
        }
    }
}

// Ports at one cut of an array whose every line carries a capacitor (a
// tapped filter) are solved in the modes of its loaded open ends; the same
// array beside a sixth line that couples to nothing and carries none sends
// the same ports down the dense solve. Both are exact up to rounding: 1e-12
// of S, 1e-9 of the delay (a difference of terms up to a thousand times the
// delay near the modes' resonances) bound them.
TEST(ResponseNetwork, LoadedModesAndDenseSolveAgree)
{
    for (double q : {Lossless, 300.0}) {
        TLineArray loaded = CoupledArray(0.3, 0.3, q);
        loaded.EndCap = {2.4e-12, 2.1e-12, 2.3e-12, 2.1e-12, 2.4e-12};
        loaded.InputLine = 0;
        loaded.OutputLine = 4;
        TLineArray widened = loaded;
        widened.EndCap.push_back(0.0);
        widened.Admittance.assign(36, 0.0);
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k)
                widened.Admittance[i * 6 + k] = loaded.Admittance[i * 5 + k];
        widened.Admittance[35] = loaded.Admittance[0];
        const TResponseNetwork modes(loaded);
        const TResponseNetwork dense(widened);
        for (int i = 1; i <= 100; ++i) {
            const double f = 24.0 * i;
            SCOPED_TRACE(testing::Message() << "Q " << q << ", " << f << " MHz");
            const TSParameters a = modes.At(f);
            const TSParameters b = dense.At(f);
            ExpectNear(a.S11, b.S11, 1e-12);
            ExpectNear(a.S21, b.S21, 1e-12);
            ExpectNear(a.S22, b.S22, 1e-12);
            const double delay = dense.PointAt(f).DelayNs;
            EXPECT_NEAR(modes.PointAt(f).DelayNs, delay, 1e-9 * std::fabs(delay) + 1e-12);
        }
    }
}

namespace {

// The boxed array with its resonators' capacitors behind current paths: a
// nanohenry each (omega0^2 L C about 0.08, far beyond the 0.5 % to 4 % of
// built bars, so that the paths show), neighbours coupled by -0.05 nH and
// the next by -0.005 nH. The outer lines carry no capacitor (EndCap is
// their tips' own), so their paths are not read.
TLineArray WithPaths(TLineArray array)
{
    array.TipOwn = {0.15e-12, 0.1e-12, 0.1e-12, 0.1e-12, 0.15e-12};
    array.CapacitorPath.assign(25, 0.0);
    const double mutual[5] = {1e-9, -0.05e-9, -0.005e-9, 0.0, 0.0};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k) array.CapacitorPath[i * 5 + k] = mutual[std::abs(i - k)];
    return array;
}

// The same array at one frequency with its loading frozen as the paths
// make it there: a capacitor C behind an inductance L draws
// 1 / (j omega L + 1 / (j omega C)) = j omega C / (1 - omega^2 L C), and the
// capacitors behind coupled paths the capacitance matrix C (I - omega^2 L
// C)^-1; each C presents EndCap - TipOwn at f0 behind its own path,
// C = C_n / (1 + omega0^2 L C_n).
TLineArray FrozenAt(const TLineArray& paths, double f)
{
    const double omega = 2 * PiD * f * 1e6, omega0 = 2 * PiD * paths.CentreFreq * 1e6;
    Eigen::Matrix3d c = Eigen::Matrix3d::Zero(), l;
    for (int i = 0; i < 3; ++i) {
        const double presented = paths.EndCap[i + 1] - paths.TipOwn[i + 1];
        const double self = paths.CapacitorPath[(i + 1) * 6];
        c(i, i) = presented / (1 + omega0 * omega0 * self * presented);
        for (int k = 0; k < 3; ++k) l(i, k) = paths.CapacitorPath[(i + 1) * 5 + k + 1];
    }
    const Eigen::Matrix3d loading = c * (Eigen::Matrix3d::Identity() - omega * omega * l * c).inverse();
    TLineArray frozen = paths;
    frozen.CapacitorPath.clear();
    frozen.TipOwn.clear();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            if (i == k)
                frozen.EndCap[i + 1] = paths.TipOwn[i + 1] + loading(i, i);
            else
                frozen.TipCoupling[(i + 1) * 5 + k + 1] += loading(i, k);
        }
    return frozen;
}

}  // namespace

// Each capacitor behind its current path (TLineArray::CapacitorPath): at
// every frequency the network is the one whose loading is frozen as the
// paths make it there (FrozenAt), whichever solve answers it (ports at one
// cut, in the real factorisation of a lossless array or the complex one of
// a lossy array; at two cuts, the cascade; at the open ends). The frozen
// arrays go down other solves (the loaded modes, at one cut), so 1e-11 of
// S bounds the two methods' rounding near the resonances. The delays, the
// derivative of the paths' loading among them, against the phase's central
// difference, as GroupDelayIsTheDerivativeOfThePhase holds them.
TEST(ResponseNetwork, CapacitorPathsLoadTheTipsAsSeriesBranches)
{
    for (auto [inputTap, outputTap] : {std::pair{0.3, 0.3}, std::pair{0.25, 0.6}, std::pair{1.0, 1.0}})
    for (double q : {Lossless, 300.0}) {
        const TLineArray paths = WithPaths(CoupledArray(inputTap, outputTap, q, true));
        const TResponseNetwork network(paths);
        bool moved = false;
        for (double f : {300.0, 700.0, 950.0, 1000.0, 1040.0, 1300.0, 2100.0}) {
            SCOPED_TRACE(testing::Message() << "taps " << inputTap << ", " << outputTap << ", Q " << q << ", " << f
                                            << " MHz");
            const TSParameters s = network.At(f);
            const TSParameters frozen = TResponseNetwork(FrozenAt(paths, f)).At(f);
            ExpectNear(s.S11, frozen.S11, 1e-11);
            ExpectNear(s.S21, frozen.S21, 1e-11);
            ExpectNear(s.S22, frozen.S22, 1e-11);
            const TSParameters atF0 = TResponseNetwork(FrozenAt(paths, 1000.0)).At(f);
            moved = moved || std::abs(s.S21 - atF0.S21) > 1e-3;
            const double h = 1e-6 * 1000.0;
            const double phase = std::arg(network.ForwardAt(f + h).S21 / network.ForwardAt(f - h).S21);
            const double expected = -phase / (2 * PiD * 2 * h * 1e6) * 1e9;
            EXPECT_NEAR(network.PointAt(f).DelayNs, expected, 1e-5 * std::fabs(expected) + 1e-9);
            const double reflected = std::arg(network.ForwardAt(f + h).S11 / network.ForwardAt(f - h).S11);
            const double expectedReflection = -reflected / (2 * PiD * 2 * h * 1e6) * 1e9;
            EXPECT_NEAR(network.PointAt(f).ReflectionDelayNs, expectedReflection,
                        1e-5 * std::fabs(expectedReflection) + 1e-9);
        }
        EXPECT_TRUE(moved) << "the paths should move the response away from the loading at f0";
    }
}

// At and beyond a capacitor's series resonance with its path the branch
// shorts its tip and then turns inductive: a point there is unsolved, never
// a number (the capacitors of WithPaths resonate with their nanohenry near
// 1 / (2 pi sqrt(L C)) = 3.6 GHz).
TEST(ResponseNetwork, BeyondAPathsSeriesResonanceIsUnsolved)
{
    const TResponseNetwork network(WithPaths(CoupledArray(0.3, 0.3, Lossless, true)));
    EXPECT_TRUE(IsSolved(network.At(3000.0)));
    EXPECT_FALSE(IsSolved(network.At(4000.0)));
}

// A solve that fails: lines of 1e307 siemens (a Maxwell matrix of the
// right shape, finite, so the network accepts it) overflow the nodal
// equations scaled to the ports' 50 ohms, and neither the recurrence nor
// either pivoting can solve them. (With 50 ohm ports on a passive array an
// exactly singular system cannot reach the ports: a solve fails this way,
// by the range of the numbers.) Each point is unsolved (NaN, never a deep
// notch or a loss that counts as out of band), and the band measurement
// refuses; a true zero is still floored.
TEST(ResponseNetwork, AnUnsolvablePointIsNoNumber)
{
    TLineArray array;
    array.CentreFreq = 1000.0;
    array.LineLength = 45.0 * PiD / 180.0;
    array.Admittance = {2e307, -1e307, 0.0, -1e307, 2e307, -1e307, 0.0, -1e307, 2e307};
    array.EndCap = {1e-12, 1e-12, 1e-12};
    array.InputLine = 0;
    array.OutputLine = 2;
    const TResponseNetwork network(array);
    for (double f : {900.0, 1000.0, 1100.0}) {
        SCOPED_TRACE(f);
        const TSParameters s = network.At(f);
        EXPECT_FALSE(IsSolved(s));
        EXPECT_TRUE(std::isnan(InsertionLossDb(s)));
        EXPECT_TRUE(std::isnan(ReturnLossDb(s)));
        EXPECT_TRUE(std::isnan(MismatchLossDb(s)));
        const TResponsePoint point = network.PointAt(f);
        EXPECT_TRUE(std::isnan(point.S21dB) && std::isnan(point.S11dB));
    }
    EXPECT_THROW(MeasureResponse(EqualRipple(5, 0.1L).Run(), network), SimulationError);
    EXPECT_EQ(MagnitudeDb(0.0), MinimumDb);
    EXPECT_TRUE(std::isnan(MagnitudeDb(std::complex<double>(std::nan(""), 0.0))));
}

// The tridiagonal recurrence and the pivoting dense solve agree: the same
// neighbour-only matrix, once with a vanishing far coupling that sends it
// down the dense path.
TEST(ResponseNetwork, TridiagonalAndDenseSolvesAgree)
{
    const DesignInputs inputs = EqualRipple(5, 0.1L);
    const TComblineData design = inputs.Run();
    const TLineArray designed = DesignedArray(design);
    TLineArray dense = designed;
    dense.Admittance[0 * 7 + 6] = dense.Admittance[6 * 7 + 0] = 1e-300;
    const TResponseNetwork a(designed);
    const TResponseNetwork b(dense);
    for (double f = 800.0; f <= 1200.0; f += 7.3) {
        const TSParameters sa = a.At(f);
        const TSParameters sb = b.At(f);
        ExpectNear(sa.S11, sb.S11, 1e-12);
        ExpectNear(sa.S21, sb.S21, 1e-12);
        ExpectNear(sa.S22, sb.S22, 1e-12);
        EXPECT_NEAR(a.PointAt(f).DelayNs, b.PointAt(f).DelayNs, 1e-9 * std::fabs(a.PointAt(f).DelayNs));
    }
}

// A feed pin in series with each port is the port's impedance plus
// j omega L, by network theory alone: from the S of the array without the
// pins, Z = 50 (I + S)(I - S)^-1, Z' = Z + j omega diag(L_in, L_out),
// S' = (Z' - 50)(Z' + 50)^-1. Every solve of the array (open ends, one cut,
// the cascade), with tip-to-tip capacitances in place; 1e-9 covers the
// conversions' rounding near the resonances' sharp phases.
TEST(ResponseNetwork, FeedPinsAddTheirReactanceToThePorts)
{
    for (auto [inputTap, outputTap] : {std::pair{1.0, 1.0}, std::pair{0.3, 0.3}, std::pair{0.25, 0.6}}) {
        TLineArray bare = CoupledArray(inputTap, outputTap, Lossless, true);
        bare.InputFeed = bare.OutputFeed = 0;
        const TLineArray fed = CoupledArray(inputTap, outputTap, Lossless, true);
        const TResponseNetwork a(bare), b(fed);
        for (double f : {400.0, 800.0, 990.0, 1010.0, 1500.0}) {
            SCOPED_TRACE(testing::Message() << "taps " << inputTap << ", " << outputTap << ", " << f << " MHz");
            const TSParameters s = a.At(f);
            using M = std::complex<double>[2][2];
            const std::complex<double> one(1.0);
            // (I - S)^-1
            const std::complex<double> d = (one - s.S11) * (one - s.S22) - s.S12 * s.S21;
            const M inv = {{(one - s.S22) / d, s.S12 / d}, {s.S21 / d, (one - s.S11) / d}};
            const M ips = {{one + s.S11, s.S12}, {s.S21, one + s.S22}};
            M z{};
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 2; ++k)
                    z[i][k] = 50.0 * (ips[i][0] * inv[0][k] + ips[i][1] * inv[1][k]);
            const double omega = 2 * PiD * f * 1e6;
            z[0][0] += J * omega * fed.InputFeed;
            z[1][1] += J * omega * fed.OutputFeed;
            // S' = (Z - 50)(Z + 50)^-1
            const std::complex<double> p = (z[0][0] + 50.0) * (z[1][1] + 50.0) - z[0][1] * z[1][0];
            const std::complex<double> s11 = ((z[0][0] - 50.0) * (z[1][1] + 50.0) - z[0][1] * z[1][0]) / p;
            const std::complex<double> s21 = 100.0 * z[1][0] / p;
            const TSParameters expected = b.At(f);
            ExpectNear(expected.S11, s11, 1e-9);
            ExpectNear(expected.S21, s21, 1e-9);
        }
    }
}

// The tip-to-tip capacitances enter the nodal matrix as they stand, on
// every path: an array coupled only to its neighbours, tips included, gives
// the tridiagonal recurrence's answer; a vanishing far tip coupling sends
// the same array down the dense solve.
TEST(ResponseNetwork, TipCouplingOnTheTridiagonalAndDensePaths)
{
    const TComblineData design = EqualRipple(5, 0.1L).Run();
    TLineArray neighbours = DesignedArray(design);
    const int m = neighbours.Lines();
    neighbours.TipCoupling.assign(std::size_t(m) * m, 0.0);
    for (int k = 0; k + 1 < m; ++k)
        neighbours.TipCoupling[k * m + k + 1] = neighbours.TipCoupling[(k + 1) * m + k] = -0.02e-12;
    TLineArray dense = neighbours;
    dense.TipCoupling[0 * m + m - 1] = dense.TipCoupling[(m - 1) * m + 0] = 1e-300;
    const TResponseNetwork a(neighbours), b(dense), bare(DesignedArray(design));
    bool moved = false;
    for (double f = 800.0; f <= 1200.0; f += 7.3) {
        const TSParameters sa = a.At(f), sb = b.At(f);
        ExpectNear(sa.S11, sb.S11, 1e-12);
        ExpectNear(sa.S21, sb.S21, 1e-12);
        EXPECT_NEAR(a.PointAt(f).DelayNs, b.PointAt(f).DelayNs, 1e-9 * std::fabs(a.PointAt(f).DelayNs));
        moved = moved || std::abs(sa.S21 - bare.At(f).S21) > 1e-3;
    }
    EXPECT_TRUE(moved) << "the tip couplings should change the response";
}
