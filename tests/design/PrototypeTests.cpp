// Low-pass prototype element values g_0 .. g_n+1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DesignInputs.h"
#include "Roundings.h"

namespace {

TComblineData Prototype(const DesignInputs& in)
{
    TComblineData d = in.Record();
    CalcGValues(d);
    return d;
}

}  // namespace

// Butterworth: g_k = 2 sin((2k - 1) pi / 2n), worked out by hand: sqrt 2,
// and (sqrt 5 -+ 1) / 2 for sin 18 and sin 54 degrees.
constexpr long double Sqrt2 = 1.41421356237309504880168872420969808L;
// The run's angle (2k - 1) pi / 2n carries three roundings (the extended
// pi, the product, the quotient), which sin magnifies by |x cot x|: up to
// 8.7 at 9 pi / 10 (n = 5, k = 5), so 26; sinl adds 2 (glibc's 1 ulp), the
// expected literal 2 (golden - 1 keeps the absolute error of golden): 30.
constexpr long double PrototypeRoundings = 30;

TEST(MaximallyFlat, ElementValues)
{
    const long double golden = 1.61803398874989484820458683436563812L, goldenLess1 = golden - 1;
    const struct {
        int n;
        std::vector<long double> g;  // g_0 .. g_n+1
    } cases[] = {
        {1, {1, 2, 1}},
        {2, {1, Sqrt2, Sqrt2, 1}},
        {3, {1, 1, 2, 1, 1}},
        {5, {1, goldenLess1, golden, 2, golden, goldenLess1, 1}},
    };
    for (const auto& c : cases) {
        const TComblineData d = Prototype(MaximallyFlat(c.n));
        for (int k = 0; k <= c.n + 1; ++k)
            EXPECT_TRUE(WithinRoundings(d.G[k], c.g[k], PrototypeRoundings)) << "n = " << c.n << ", g" << k;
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
        // g_k and g_n+1-k come through different chains: the sines a_k
        // (magnified up to 8.7 times near pi, as in MaximallyFlat) and k
        // steps of the recurrence, four roundings a step; n <= 7 here: 40.
        for (int k = 1; k <= n; ++k) EXPECT_TRUE(WithinRoundings(d.G[k], d.G[n + 1 - k], 40)) << "g" << k;
    } else {
        // The run: beta / 4 (1), Tanh (7, as in the checked arithmetic's
        // test) doubled by the square, the square and the reciprocal: 17;
        // here tanhl (2) doubled, the reciprocal and the square: 6. 24 in all.
        const long double coth = 1 / std::tanh(d.Beta / 4);
        EXPECT_TRUE(WithinRoundings(d.G[n + 1], coth * coth, 24));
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
    // g_1 = 2 / gamma rounded once, and the product once more.
    EXPECT_TRUE(WithinRoundings(d.G[1] * d.Gamma, 2, 2));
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
        EXPECT_TRUE(WithinRoundings(d.G[1], Sqrt2, PrototypeRoundings)) << '"' << response << '"';
        EXPECT_EQ(d.Beta, 0.0L);
    }
}
