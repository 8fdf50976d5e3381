// Low-pass prototype element values g_0 .. g_n+1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DesignInputs.h"

namespace {

TComblineData Prototype(const DesignInputs& in)
{
    TComblineData d = in.Record();
    CalcGValues(d);
    return d;
}

}  // namespace

// Butterworth: g_k = 2 sin((2k - 1) pi / 2n), worked out by hand.
TEST(MaximallyFlat, ElementValues)
{
    const struct {
        int n;
        std::vector<double> g;  // g_0 .. g_n+1
    } cases[] = {
        {1, {1, 2, 1}},
        {2, {1, std::sqrt(2.0), std::sqrt(2.0), 1}},
        {3, {1, 1, 2, 1, 1}},
        {5, {1, 0.6180339887498949, 1.6180339887498949, 2, 1.6180339887498949, 0.6180339887498949, 1}},
    };
    for (const auto& c : cases) {
        const TComblineData d = Prototype(MaximallyFlat(c.n));
        for (int k = 0; k <= c.n + 1; ++k)
            EXPECT_NEAR(static_cast<double>(d.G[k]), c.g[k], 1e-15) << "n = " << c.n << ", g" << k;
    }
}

// Matthaei, Young and Jones, table of Chebyshev prototype element values
// (g_0 = 1, cut-off at the ripple level). The tables were computed with a
// constant a little off 40 / ln 10, which the run's 17.37 follows closely:
// they agree to within 2.5e-4 (the exact constant would be off by up to 6e-4).
struct ChebyshevRow {
    double ripple;  // dB
    std::vector<double> g;  // g_1 .. g_n+1
};

class ChebyshevTable : public testing::TestWithParam<ChebyshevRow> {};

TEST_P(ChebyshevTable, ElementValuesMatchThePublishedTable)
{
    const ChebyshevRow& row = GetParam();
    const int n = static_cast<int>(row.g.size()) - 1;
    const TComblineData d = Prototype(EqualRipple(n, row.ripple));
    EXPECT_EQ(d.G[0], 1.0L);
    for (int k = 1; k <= n + 1; ++k) EXPECT_NEAR(static_cast<double>(d.G[k]), row.g[k - 1], 2.5e-4) << "g" << k;
    // Odd n: symmetric with a unit load. Even n: a load of coth^2(beta / 4) > 1.
    if (n % 2 == 1) {
        EXPECT_EQ(d.G[n + 1], 1.0L);
        for (int k = 1; k <= n; ++k) EXPECT_NEAR(static_cast<double>(d.G[k] - d.G[n + 1 - k]), 0.0, 1e-17);
    } else {
        const long double coth = 1 / std::tanh(d.Beta / 4);
        EXPECT_NEAR(static_cast<double>(d.G[n + 1]), static_cast<double>(coth * coth), 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EqualRipple, ChebyshevTable,
    testing::Values(ChebyshevRow{0.01, {0.0960, 1.0}}, ChebyshevRow{0.01, {0.4488, 0.4077, 1.1007}},
                    ChebyshevRow{0.01, {0.6291, 0.9702, 0.6291, 1.0}},
                    ChebyshevRow{0.01, {0.7128, 1.2003, 1.3212, 0.6476, 1.1007}},
                    ChebyshevRow{0.01, {0.7563, 1.3049, 1.5773, 1.3049, 0.7563, 1.0}},
                    ChebyshevRow{0.1, {0.3052, 1.0}}, ChebyshevRow{0.1, {0.8430, 0.6220, 1.3554}},
                    ChebyshevRow{0.1, {1.0315, 1.1474, 1.0315, 1.0}},
                    ChebyshevRow{0.1, {1.1088, 1.3061, 1.7703, 0.8180, 1.3554}},
                    ChebyshevRow{0.1, {1.1468, 1.3712, 1.9750, 1.3712, 1.1468, 1.0}},
                    ChebyshevRow{0.1, {1.1681, 1.4039, 2.0562, 1.5170, 1.9029, 0.8618, 1.3554}},
                    ChebyshevRow{0.1, {1.1811, 1.4228, 2.0966, 1.5733, 2.0966, 1.4228, 1.1811, 1.0}},
                    ChebyshevRow{0.5, {0.6986, 1.0}}, ChebyshevRow{0.5, {1.4029, 0.7071, 1.9841}},
                    ChebyshevRow{0.5, {1.5963, 1.0967, 1.5963, 1.0}},
                    ChebyshevRow{0.5, {1.6703, 1.1926, 2.3661, 0.8419, 1.9841}},
                    ChebyshevRow{0.5, {1.7058, 1.2296, 2.5408, 1.2296, 1.7058, 1.0}},
                    ChebyshevRow{0.5, {1.7254, 1.2479, 2.6064, 1.3137, 2.4758, 0.8696, 1.9841}},
                    ChebyshevRow{1.0, {1.0177, 1.0}}, ChebyshevRow{1.0, {1.8219, 0.6850, 2.6599}},
                    ChebyshevRow{1.0, {2.0236, 0.9941, 2.0236, 1.0}},
                    ChebyshevRow{1.0, {2.0991, 1.0644, 2.8311, 0.7892, 2.6599}},
                    ChebyshevRow{1.0, {2.1349, 1.0911, 3.0009, 1.0911, 2.1349, 1.0}},
                    ChebyshevRow{1.0, {2.1546, 1.1041, 3.0634, 1.1518, 2.9367, 0.8101, 2.6599}},
                    ChebyshevRow{3.0, {1.9953, 1.0}}, ChebyshevRow{3.0, {3.1013, 0.5339, 5.8095}},
                    ChebyshevRow{3.0, {3.3487, 0.7117, 3.3487, 1.0}},
                    ChebyshevRow{3.0, {3.4389, 0.7483, 4.3471, 0.5920, 5.8095}}));

// n = 1: a_1 = 1, g_1 = 2 / gamma; no b_k exists.
TEST(EqualRipple, OneResonator)
{
    TComblineData d = EqualRipple(1, 0.1L).Record();
    d.ChebB[0] = d.ChebB[1] = -1;
    CalcGValues(d);
    EXPECT_EQ(d.Fringe[1], 1.0L);
    EXPECT_NEAR(static_cast<double>(d.G[1] * d.Gamma), 2.0, 1e-18);
    EXPECT_EQ(d.G[2], 1.0L);
    EXPECT_EQ(d.ChebB[0], -1.0L);
    EXPECT_EQ(d.ChebB[1], -1.0L);
}

// Only the exact text selects the equal-ripple prototype; then Ripple is not read.
TEST(ResponseType, AnyOtherSpellingIsMaximallyFlat)
{
    for (const char* response : {"tchebyscheff", "Tchebyscheff ", "Chebyshev", ""}) {
        DesignInputs in = EqualRipple(2, 0.0L);
        in.response = response;
        const TComblineData d = Prototype(in);
        EXPECT_NEAR(static_cast<double>(d.G[1]), std::sqrt(2.0), 1e-15) << '"' << response << '"';
        EXPECT_EQ(d.Beta, 0.0L);
    }
}
