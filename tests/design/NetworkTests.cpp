// The coupled-line network and the bar geometry, checked against the
// physics of the array rather than against the equations that build it.
#include <gtest/gtest.h>

#include <cmath>

#include "DesignInputs.h"
#include "Roundings.h"

namespace {

// A long double difference relative to the size of the values: the
// network's values pass through a few dozen roundings, each 2^-64.
constexpr double ToRounding = 1e-16;

double Relative(long double a, long double b)
{
    return static_cast<double>(std::fabs(a - b) / std::fmax(std::fabs(a), std::fabs(b)));
}

// A length the run rounded to 0.01 mm as its whole number of hundredths.
long double Hundredths(long double mm) { return std::round(mm * 100); }

DesignInputs Design(const char* response, int n, long double degrees)
{
    DesignInputs in = EqualRipple(n, 0.1L);
    in.response = response;
    in.degrees = degrees;
    return in;
}

}  // namespace

struct NetworkCase {
    const char* response;
    int n;
    long double degrees;
};

class Network : public testing::TestWithParam<NetworkCase> {
protected:
    TComblineData Run() const
    {
        const NetworkCase& c = GetParam();
        return Design(c.response, c.n, c.degrees).Run();
    }
};

// Line 0 (self admittance Y_A: its capacitance to ground plus to line 1 is E,
// the 50 ohm line) and line 1, both shorted at the far end: resonator 1
// sees the conductance Y_A (Y_m / Y_A)^2 cos^2 theta0, which the prototype
// wants to be J01^2 / Y_A = Y_A Inverter[0]. Likewise at the output end.
TEST_P(Network, EndLinesDeliverThePrototypesCoupling)
{
    const TComblineData d = Run();
    const int n = d.NumElements;
    const long double cos0 = std::cos(d.LineLength);
    const auto delivered = [&](int line, int gap) {
        const long double ratio = d.MutualCap[gap] / (d.SelfCap[line] + d.MutualCap[gap]);  // Y_m / Y_A
        return ratio * ratio * cos0 * cos0;
    };
    EXPECT_LT(Relative(delivered(0, 0), d.Inverter[0]), 1e-15);
    EXPECT_LT(Relative(delivered(n + 1, n), d.Inverter[n]), 1e-15);
    EXPECT_GT(d.MutualCap[0], 0.0L);
    EXPECT_GT(d.MutualCap[n], 0.0L);
}

// Each resonator line's total capacitance (to ground and to both
// neighbours) is that of its own characteristic admittance, R E, plus, on
// the end resonators, the retuning by the squared end terms it faces.
TEST_P(Network, ResonatorsCarryTheirOwnAdmittancePlusEndRetuning)
{
    const TComblineData d = Run();
    const int n = d.NumElements;
    const long double E = 376.7L * TerminalAdmittance / std::sqrt(d.Dielectric);
    const long double R = ResonatorAdmittance / TerminalAdmittance;
    for (int k = 1; k <= n; ++k) {
        long double expected = R;
        if (k == 1) expected += d.Inverter[0];
        if (k == n) expected += d.Inverter[n];
        const long double total = d.SelfCap[k] + d.MutualCap[k - 1] + d.MutualCap[k];
        EXPECT_LT(Relative(total, expected * E), 1e-15) << "resonator " << k;
    }
}

// The network depends on the prototype only through g_k g_k+1, which is
// mirror-symmetric for every prototype, the even-n Chebyshev ones included.
TEST_P(Network, IsMirrorSymmetric)
{
    const TComblineData d = Run();
    const int n = d.NumElements;
    for (int k = 0; k <= n; ++k) {
        EXPECT_LT(Relative(d.Inverter[k], d.Inverter[n - k]), 4 * ToRounding) << k;
        EXPECT_LT(Relative(d.MutualCap[k], d.MutualCap[n - k]), 16 * ToRounding) << k;
        // Gaps and widths are rounded to 0.01 mm; a mirror pair may straddle a rounding step.
        EXPECT_LE(std::fabs(Hundredths(d.Spacing[k]) - Hundredths(d.Spacing[n - k])), 1) << k;
    }
    for (int k = 0; k <= n + 1; ++k) EXPECT_LT(Relative(d.SelfCap[k], d.SelfCap[n + 1 - k]), 16 * ToRounding) << k;
    for (int k = 1; k <= n; ++k)
        EXPECT_LE(std::fabs(Hundredths(d.Width[k]) - Hundredths(d.Width[n + 1 - k])), 1) << k;
}

// The capacitances are normalised to the permittivity: four times er halves
// every one of them exactly (sqrt 4 = 2), and touches nothing else.
TEST_P(Network, QuadruplingPermittivityHalvesEveryCapacitance)
{
    const NetworkCase& c = GetParam();
    DesignInputs in = Design(c.response, c.n, c.degrees);
    const TComblineData one = in.Run();
    in.er = 4;
    const TComblineData four = in.Run();
    for (int k = 0; k <= c.n + 1; ++k) EXPECT_EQ(four.SelfCap[k], one.SelfCap[k] / 2) << k;
    for (int k = 0; k <= c.n; ++k) {
        EXPECT_EQ(four.MutualCap[k], one.MutualCap[k] / 2) << k;
        EXPECT_EQ(four.Inverter[k], one.Inverter[k]) << k;
    }
    for (int k = 1; k <= c.n; ++k) EXPECT_EQ(four.SlopeParam[k], one.SlopeParam[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    DesignRun, Network,
    testing::Values(NetworkCase{"Tchebyscheff", 1, 45}, NetworkCase{"Tchebyscheff", 2, 30},
                    NetworkCase{"Tchebyscheff", 5, 45}, NetworkCase{"Tchebyscheff", 6, 60},
                    NetworkCase{"Tchebyscheff", 20, 75}, NetworkCase{"Maximally Flat", 1, 60},
                    NetworkCase{"Maximally Flat", 4, 45}, NetworkCase{"Maximally Flat", 7, 30},
                    NetworkCase{"Maximally Flat", 20, 45}));

// At 45 degrees theta0 / sin^2 theta0 is pi/2 and 1 / tan theta0 is 1.
TEST(Network, SlopeParameterAt45Degrees)
{
    const TComblineData d = Design("Maximally Flat", 4, 45).Run();
    // (pi/2 + 1) Y_a / Y_A / 2 = 0.3575 (pi/2 + 1). theta0 = 45 pi / 180 (3
    // roundings) moves tan theta0 by 1.6 times as much and theta0 / sin^2 by
    // less: 5; sinl and tanl (2 each), six operations and the three literals
    // (0.0143, 0.02, the expected value): 18.
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(WithinRoundings(d.SlopeParam[k], 0.9190596868291755413751975047612111406L, 18)) << k;
    EXPECT_EQ(d.SlopeParam[0], 0.0L);
}

// A bandwidth of 0 makes every inverter term 0 and the end lines uncoupled.
TEST(Network, ZeroBandwidthLeavesTheLinesUncoupled)
{
    DesignInputs in = Design("Maximally Flat", 3, 45);
    in.bandwidth = 0;
    TComblineData d = in.Record();
    EXPECT_THROW(CalcFilter(d), DivisionByZeroError);  // ln(tanh 0) at gap 0
    const long double E = 376.7L * TerminalAdmittance;
    for (int k = 0; k <= 3; ++k) {
        EXPECT_EQ(d.Inverter[k], 0.0L);
        EXPECT_EQ(d.MutualCap[k], 0.0L);
    }
    EXPECT_EQ(d.SelfCap[0], E);
    EXPECT_EQ(d.SelfCap[4], E);
}

// Bar geometry on a hand-made network of one resonator between two end
// lines so tightly coupled that tanh rounds to 1: both gaps are 0 and each
// fringing term is 0.43 - 1/1.9. The raw width (SelfCap[1] / 2 - both
// fringing terms) / 2 is then set by SelfCap[1]; with b = 100 mm the widths
// read as hundredths of b.
TEST(Geometry, NarrowBarCorrection)
{
    const long double fringe = 0.43L - 1 / 1.9L;
    const struct {
        long double raw;
        long double widthMm;  // (raw + 0.07) / 1.2 below 0.35, times b
    } cases[] = {{0.50L, 50}, {0.35L, 35}, {0.17L, 20}, {0.05L, 10}, {-0.07L, 0},
                 {-0.19L, -9.99L}};  // -0.1 b = -1000 hundredths; adding 0.5 and truncating moves it toward zero
    for (const auto& c : cases) {
        TComblineData d{};
        d.NumElements = 1;
        d.GPSpacing = 100;
        d.MutualCap[0] = d.MutualCap[1] = 100;
        d.SelfCap[1] = (c.raw * 2 + 2 * fringe) * 2;
        CalcGeometry(d);
        EXPECT_EQ(d.Spacing[0], 0.0L);
        EXPECT_EQ(d.Spacing[1], 0.0L);
        // 0.43 - 1/1.9 = -1.83/19. The cancellation magnifies the roundings
        // of 0.43 (one) and of 1/1.9 (two, with the literal 1.9) by their
        // size over the result's: (0.43 + 2 x 0.53) / 0.096 = 15.5, plus the
        // difference itself and the expected literal: 18.
        EXPECT_TRUE(WithinRoundings(d.Fringe[0], -1.83L / 19, 18));
        // The run rounds a width to hundredths: the extended value nearest
        // to a whole number of hundredths, as the literal is.
        EXPECT_EQ(d.Width[1], c.widthMm) << "raw " << static_cast<double>(c.raw);
    }
}

// The gap of two coupled thin bars from their mutual capacitance:
// s / b = -ln(tanh(0.7856 C_m / eps)) / pi, worked out in high precision:
// 0.134242 for C_m = 1 and 0.313252 for C_m = 0.5, here with b = 100 mm.
TEST(Geometry, GapFromMutualCapacitance)
{
    TComblineData d{};
    d.NumElements = 1;
    d.GPSpacing = 100;
    d.MutualCap[0] = 1;
    d.MutualCap[1] = 0.5L;
    d.SelfCap[1] = 3;
    CalcGeometry(d);
    EXPECT_EQ(d.Spacing[0], 13.42L);
    EXPECT_EQ(d.Spacing[1], 31.33L);
}
