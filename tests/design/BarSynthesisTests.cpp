// The synthesis of bars (design/Bars.h) on a table of finished designs:
// bars it returns must give the network's capacitances when the field is
// solved again; designs that no bars can realise must be refused with a
// message that names the line or gap and why.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "Bars.h"
#include "DesignInputs.h"

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

// Every target met to 0.05 %, the accuracy the synthesis promises.
constexpr double TargetTolerance = 5e-4;

struct TDesignCase {
    int n;
    bool equalRipple;  // 0.1 dB, else maximally flat
    int degrees;
    int percent;  // bandwidth, % of f0
};

std::string Name(const TDesignCase& c)
{
    return "n" + std::to_string(c.n) + (c.equalRipple ? "_Ripple01_" : "_Flat_") + std::to_string(c.degrees) + "deg_" +
           std::to_string(c.percent) + "pc";
}

void PrintTo(const TDesignCase& c, std::ostream* out) { *out << Name(c); }

// f0 1000 MHz, b 10 mm, air, copper (DesignInputs' defaults).
TComblineData RunDesign(const TDesignCase& c)
{
    DesignInputs in = c.equalRipple ? EqualRipple(c.n, 0.1L) : MaximallyFlat(c.n);
    in.degrees = c.degrees;
    in.bandwidth = in.f0 * c.percent / 100;
    return in.Run();
}

// The network's capacitances of a Maxwell matrix: self C[k][k] + C[k][k-1]
// + C[k][k+1], mutual -C[k][k+1].
double SelfOf(const std::vector<double>& C, int m, int k)
{
    double self = C[k * m + k];
    if (k > 0) self += C[k * m + k - 1];
    if (k + 1 < m) self += C[k * m + k + 1];
    return self;
}

// What the record alone says about a design, before any field is solved:
// the first line asking for a self capacitance of zero or less, the first
// gap asking for more coupling than a gap of SmallestGap gives even between
// bars of unlimited width ((2 / pi) ln coth(pi s / 2b), the wide limit of
// Cohn's edge-coupled maps), and whether Getsinger's closed-form gaps are
// all at least 0.2 % of b -- couplings moderate enough that the synthesis
// has no excuse to fail.
struct TForecast {
    int negativeLine = -1;
    int unreachableGap = -1;
    bool moderate = true;
};

TForecast Forecast(const TComblineData& d)
{
    TForecast f;
    const int n = d.NumElements;
    for (int k = 0; k <= n + 1 && f.negativeLine < 0; ++k)
        if (d.SelfCap[k] <= 0) f.negativeLine = k;
    const double strongest = 2 / pi * std::log(1 / std::tanh(pi * SmallestGap / 2));
    for (int k = 0; k <= n && f.unreachableGap < 0; ++k)
        if (static_cast<double>(d.MutualCap[k]) > strongest) f.unreachableGap = k;
    for (int k = 0; k <= n; ++k) {
        const double s = -std::log(std::tanh(0.7856 * static_cast<double>(d.MutualCap[k]))) / pi;
        if (!(s >= 2e-3)) f.moderate = false;
    }
    return f;
}

std::vector<TDesignCase> DesignTable()
{
    std::vector<TDesignCase> cases;
#ifdef COMBLINE_SANITIZE_SAMPLE
    // A sample: a converging, a refused and a long array.
    cases = {{3, true, 45, 10}, {1, true, 45, 10}, {8, false, 45, 5}, {20, true, 45, 10}};
#else
    for (int n : {1, 2, 3, 5, 8, 12, 20})
        for (bool equalRipple : {true, false})
            for (int degrees : {30, 45, 60})
                for (int percent : {5, 10}) cases.push_back({n, equalRipple, degrees, percent});
#endif
    return cases;
}

}  // namespace

class BarSynthesisTable : public testing::TestWithParam<TDesignCase> {};

TEST_P(BarSynthesisTable, BarsMeetTheNetworkOrTheRefusalSaysWhy)
{
    const TComblineData d = RunDesign(GetParam());
    const int n = d.NumElements, m = n + 2;
    const TForecast forecast = Forecast(d);
    try {
        const TBarSection bars = SynthesiseBars(d);
        EXPECT_LT(forecast.negativeLine, 0) << "bars for a negative self capacitance";
        EXPECT_LT(forecast.unreachableGap, 0) << "bars for a coupling beyond the narrowest gap";
        ASSERT_EQ(bars.Width.size(), static_cast<std::size_t>(m));
        ASSERT_EQ(bars.Gap.size(), static_cast<std::size_t>(m - 1));
        EXPECT_EQ(bars.GPSpacing, 10.0);
        const std::vector<double> C = BarCapacitance(bars);
        double narrowest = 1e300, closest = 1e300;
        for (int k = 0; k < m; ++k) {
            const double target = static_cast<double>(d.SelfCap[k]);
            EXPECT_NEAR(SelfOf(C, m, k) / target, 1, TargetTolerance) << "self capacitance of line " << k;
            narrowest = std::fmin(narrowest, bars.Width[k] / bars.GPSpacing);
        }
        for (int k = 0; k + 1 < m; ++k) {
            const double target = static_cast<double>(d.MutualCap[k]);
            EXPECT_NEAR(-C[k * m + k + 1] / target, 1, TargetTolerance) << "coupling of gap " << k;
            closest = std::fmin(closest, bars.Gap[k] / bars.GPSpacing);
            EXPECT_GE(bars.Gap[k] / bars.GPSpacing, SmallestGap) << "gap " << k;
        }
        RecordProperty("narrowest_width_over_b", std::to_string(narrowest));
        RecordProperty("closest_gap_over_b", std::to_string(closest));
    } catch (const BarSynthesisError& e) {
        const std::string message = e.what();
        RecordProperty("refused", message);
        if (forecast.negativeLine >= 0) {
            EXPECT_EQ(message.rfind("Line " + std::to_string(forecast.negativeLine) + " asks for a self capacitance of -", 0), 0u)
                << message;
            EXPECT_NE(message.find(", which no bar can have"), std::string::npos) << message;
        } else if (forecast.unreachableGap >= 0) {
            EXPECT_EQ(message.rfind("Gap " + std::to_string(forecast.unreachableGap) + " cannot give the mutual capacitance of ", 0), 0u)
                << message;
        } else {
            EXPECT_FALSE(forecast.moderate) << "a design of moderate couplings refused: " << message;
            EXPECT_TRUE(std::regex_search(message, std::regex("^(Line|Gap) [0-9]+ cannot ")))
                << "the refusal names no line or gap: " << message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, BarSynthesisTable, testing::ValuesIn(DesignTable()),
                         [](const testing::TestParamInfo<TDesignCase>& info) { return Name(info.param); });

TEST(BarSynthesis, StartsFromGetsingersClosedFormBars)
{
    // The first guess is the design run's own closed form, unrounded: its
    // inner widths and gaps agree with the record's millimetres to their
    // rounding of 0.01 mm (half of it, and the design run's fractions).
    const TComblineData d = EqualRipple(5, 0.1L).Run();
    const TBarSection guess = GetsingerBars(d);
    ASSERT_EQ(guess.Width.size(), 7u);
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(guess.Width[k], static_cast<double>(d.Width[k]), 0.005 + 1e-9) << k;
    for (int k = 0; k <= 5; ++k) EXPECT_NEAR(guess.Gap[k], static_cast<double>(d.Spacing[k]), 0.005 + 1e-9) << k;
}

TEST(BarSynthesis, RefusesARecordWithoutAValidCountOrSpacing)
{
    TComblineData d = EqualRipple(3, 0.1L).Run();
    d.NumElements = 0;
    EXPECT_THROW(SynthesiseBars(d), ElementCountError);
    d.NumElements = 21;
    EXPECT_THROW(SynthesiseBars(d), ElementCountError);
    d.NumElements = 3;
    for (long double b : {0.0L, -10.0L, std::numeric_limits<long double>::infinity()}) {
        d.GPSpacing = b;
        EXPECT_THROW(SynthesiseBars(d), BarSynthesisError) << static_cast<double>(b);
    }
}

TEST(BarSynthesis, ExplicitTargetsOfAnyLineCount)
{
    // Two lines and one coupling, the Cohn pair's own capacitances for
    // w = 0.6 b, s = 0.1 b as targets: the synthesis must find that pair
    // again (one solution by symmetry), from a first guess far from it.
    const double b = 10;
    const std::vector<double> C = BarCapacitance({b, {6.0, 6.0}, {1.0}});
    const std::vector<double> self = {C[0] + C[1], C[3] + C[2]}, mutual = {-C[1]};
    const TBarSection bars = SynthesiseBars(b, self, mutual, {b, {3.0, 9.0}, {3.0}});
    EXPECT_NEAR(bars.Width[0], 6.0, 1e-4);
    EXPECT_NEAR(bars.Width[1], 6.0, 1e-4);
    EXPECT_NEAR(bars.Gap[0], 1.0, 1e-4);

    // One line alone: the single strip of that self capacitance.
    const double single = BarCapacitance({b, {4.0}, {}})[0];
    EXPECT_NEAR(SynthesiseBars(b, {single}, {}, {b, {1.0}, {}}).Width[0], 4.0, 1e-4);
}

TEST(BarSynthesis, RefusalsNameTheLineOrGapInPlainWords)
{
    const double b = 10;
    const TBarSection three{b, {5.0, 5.0, 5.0}, {1.0, 1.0}};
    const auto message = [&](std::vector<double> self, std::vector<double> mutual, const TBarSection& guess) {
        try {
            SynthesiseBars(b, self, mutual, guess);
        } catch (const BarSynthesisError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message({3, -0.12, 3}, {1, 1}, three), "Line 1 asks for a self capacitance of -0.12 \u03b5, which no bar can have");
    EXPECT_EQ(message({3, 3, 3}, {1, 0}, three),
              "Gap 1 cannot give the mutual capacitance of 0 \u03b5 that the network asks for: a coupling of zero or "
              "less would need the "
              "bars infinitely far apart");
    EXPECT_EQ(message({3, 3, 3}, {9, 1}, three),
              "Gap 0 cannot give the mutual capacitance of 9 \u03b5 that the network asks for: even bars of unlimited "
              "width would need a "
              "gap narrower than 0.01 % of the ground-plane spacing");
    EXPECT_EQ(message({3, 3, 3}, {1}, three), "3 lines have 2 couplings between neighbours, not 1");
    EXPECT_EQ(message({}, {}, three), "An array of bars has 1 to 22 lines, not 0");
    EXPECT_EQ(message({3, 3}, {1}, three), "The first guess has 3 bars for 2 lines");
}

// The workshop's limits, relative to b = 10 mm: a gap of 0.1 mm (1 %) and
// a width of 0.2 mm (2 %) are still cut; a hair less is not.
TEST(PracticalLimits, GapsFromOnePerCentAndWidthsFromTwoPerCentOfB)
{
    struct TCase {
        double width, gap;
        bool practical;
    };
    for (const TCase c : {TCase{0.2, 0.1, true}, TCase{5.0, 2.0, true}, TCase{0.199, 2.0, false},
                          TCase{5.0, 0.0999, false}}) {
        const TBarSection bars{10, {5.0, c.width, 5.0}, {2.0, c.gap}};
        EXPECT_EQ(WithinPracticalLimits(bars), c.practical) << "width " << c.width << ", gap " << c.gap;
    }
}
