// The physics, and the guard of the end couplings: designs run by
// CalcFilter, simulated as coupled TEM lines, must give the pass band that
// was asked for. The bounds are those of the design method's narrow-band
// approximation and of the 0.1 pF rounding of EndCap; end lines coupled
// without the 1 / cos(theta0) factor miss them by decibels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "Design.h"
#include "Response.h"

namespace {

enum class TKind { Ripple01, Ripple05, Flat };

struct TCase {
    int n;
    TKind kind;
    double degrees;
    double percent;  // bandwidth, % of f0
    double f0;       // MHz
    double dielectric;
};

TComblineData RunDesign(const TCase& c)
{
    TComblineData d{};
    d.NumElements = c.n;
    d.ResponseType = c.kind == TKind::Flat ? "Maximally Flat" : "Tchebyscheff";
    d.Ripple = c.kind == TKind::Ripple05 ? 0.5L : 0.1L;
    d.CentreFreq = c.f0;
    d.Bandwidth = static_cast<long double>(c.f0) * static_cast<long double>(c.percent) / 100;
    d.LineLength = c.degrees;
    d.GPSpacing = 10;
    d.Dielectric = c.dielectric;
    d.Material = "Copper";
    CalcFilter(d);
    return d;
}

std::string Name(const TCase& c)
{
    const char* kind = c.kind == TKind::Flat ? "Flat" : c.kind == TKind::Ripple01 ? "Ripple01" : "Ripple05";
    return "n" + std::to_string(c.n) + "_" + kind + "_" + std::to_string(static_cast<int>(c.degrees)) + "deg_" +
           std::to_string(static_cast<int>(c.percent)) + "pc_" + std::to_string(static_cast<int>(c.f0)) + "MHz_er" +
           (c.dielectric == 1.0 ? "1" : "2p2");
}

// A case prints as its name (gtest would dump its bytes in every listing).
void PrintTo(const TCase& c, std::ostream* out) { *out << Name(c); }

class ResponseDesignTable : public testing::TestWithParam<TCase> {};

TEST_P(ResponseDesignTable, MeetsTheRequestedBand)
{
    const TCase c = GetParam();
    const TComblineData design = RunDesign(c);
    const TResponseFigures figures = MeasureResponse(design);
    const double bandwidth = c.f0 * c.percent / 100;
    RecordProperty("centre", std::to_string(figures.Centre));
    RecordProperty("width", std::to_string(figures.Width));
    RecordProperty("worst_loss", std::to_string(figures.WorstLoss));
    RecordProperty("centre_loss", std::to_string(figures.CentreLoss));
    ASSERT_TRUE(figures.Found) << "no pass band at " << figures.Level << " dB inside f0 +- 1.5 BW; loss at f0 "
                               << figures.CentreLoss << " dB";
    EXPECT_NEAR(figures.Centre, c.f0, 0.01 * c.f0) << "centre " << figures.Centre << " MHz";
    EXPECT_NEAR(figures.Width, bandwidth, 0.15 * bandwidth) << "width " << figures.Width << " MHz";
    if (c.kind == TKind::Flat) {
        EXPECT_LT(figures.CentreLoss, 0.1) << "loss at f0";
    } else {
        const double ripple = c.kind == TKind::Ripple05 ? 0.5 : 0.1;
        EXPECT_NEAR(figures.WorstLoss, ripple, 0.25) << "worst in-band loss";
        // Worst in-band loss counts the edges, which lie on the level; the
        // interior ripple peaks must not sink far below it either.
        if (figures.HasRipplePeak) {
            EXPECT_NEAR(figures.RipplePeak, ripple, 0.25) << "largest interior ripple peak";
        }
    }
}

std::vector<TCase> Table()
{
    std::vector<TCase> cases;
    for (int n : {2, 3, 5, 8, 12, 20})
        for (TKind kind : {TKind::Ripple01, TKind::Ripple05, TKind::Flat})
            for (double degrees : {30.0, 45.0, 60.0})
                for (double percent : {5.0, 10.0})
                    for (double f0 : {100.0, 1000.0})
                        for (double dielectric : {1.0, 2.2})
                            cases.push_back({n, kind, degrees, percent, f0, dielectric});
#ifdef COMBLINE_SANITIZE_SAMPLE
    // Unoptimised under the sanitizers, many times slower: every seventh
    // design (7 is prime to the table's inner counts, so the sample covers
    // every n, kind, angle, bandwidth, frequency and dielectric).
    std::vector<TCase> sample;
    for (std::size_t i = 0; i < cases.size(); i += 7)
        sample.push_back(cases[i]);
    return sample;
#else
    return cases;
#endif
}

INSTANTIATE_TEST_SUITE_P(Designs, ResponseDesignTable, testing::ValuesIn(Table()),
                         [](const testing::TestParamInfo<TCase>& info) { return Name(info.param); });

// One resonator between its two end lines, retuned against both, passes f0
// with no loss (retuned as if its end terms were inner inverters it loses
// about 8 dB there). Its band is held to no tighter bound than lying about
// f0: a single resonator strays furthest from the narrow-band approximation.
TEST(ResponseDesignOneResonator, LosesNothingAtCentre)
{
    for (double degrees : {30.0, 45.0, 60.0}) {
        for (double percent : {5.0, 10.0}) {
            for (TKind kind : {TKind::Flat, TKind::Ripple05}) {
                SCOPED_TRACE(testing::Message() << degrees << " degrees, " << percent << " %");
                const TResponseFigures figures = MeasureResponse(RunDesign({1, kind, degrees, percent, 100.0, 1.0}));
                EXPECT_LT(figures.CentreLoss, 0.1);
                ASSERT_TRUE(figures.Found);
                EXPECT_LT(figures.LowerEdge, 100.0);
                EXPECT_GT(figures.UpperEdge, 100.0);
            }
        }
    }
}

}  // namespace
