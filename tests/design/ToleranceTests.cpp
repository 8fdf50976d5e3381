// The tolerances of what will be built: the sensitivities against full
// re-solutions, the Monte Carlo's spread against the sensitivities, a single
// resonator whose capacitor alone is drawn against its resonance condition
// in closed form, the tuning range, the reproducible draws, and the builds
// the field solver refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "CapacitorPath.h"
#include "DesignInputs.h"
#include "Feed.h"
#include "Realisation.h"
#include "Tolerance.h"

namespace {

constexpr double PiD = 3.14159265358979323846;
constexpr std::size_t FieldSolvedChoice = 2;  // Realisations(): "Field-solved bars"
constexpr std::size_t TappedChoice = 3;       // "Tapped bars"

#ifdef COMBLINE_SANITIZE_SAMPLE
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TTolerancePlan PlanOf(const DesignInputs& inputs, std::size_t realisation, bool lossless = true)
{
    return PlanTolerances(TDesignBuild(inputs.Run()), {realisation, lossless});
}

// Three resonators at 1000 MHz, 50 MHz wide, 0.1 dB ripple, 45 degrees,
// b = 10 mm: bars a workshop can cut (gaps of 2 % of b and more).
DesignInputs ThreeResonatorInputs()
{
    DesignInputs inputs;
    inputs.bandwidth = 50;
    return inputs;
}

const TTolerancePlan& ThreeResonators()
{
    static const TTolerancePlan plan = PlanOf(ThreeResonatorInputs(), FieldSolvedChoice);
    return plan;
}

TTolerances NoTolerances()
{
    TTolerances t;
    t.WidthGapMm = t.LineLengthMm = t.TapMm = t.CapacitorPercent = t.GroundPlaneMm = 0;
    return t;
}

double SampleDeviation(const std::vector<double>& x)
{
    double mean = 0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    double sum = 0;
    for (double v : x) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(x.size() - 1));
}

// --- Sensitivities --------------------------------------------------------------

// The exact shape derivative of the capacitance matrix against the
// difference of two full field solutions 0.002 mm apart: the two differ by
// the curvature of the band over the step ((step / gap)^2, below 1e-3 for
// gaps of 0.2 mm and more) and by the field solver's resolution of the
// edges; 2 % of the sensitivity and 1 kHz cover both and catch a wrong
// sign, a wrong line moved, or a derivative per b taken as per mm (a
// factor of 10 here). The default design's end gaps of 0.04 mm (0.4 % of
// b) are held as well: there the modes that settle the capacitances leave
// the edge coefficients 0.1 % off, and the centre's sensitivity 6 %.
TEST(Sensitivities, ShapeDerivativesAgreeWithFullFieldSolutions)
{
  for (const DesignInputs& inputs : {ThreeResonatorInputs(), DesignInputs{}}) {
    SCOPED_TRACE(static_cast<double>(inputs.bandwidth));
    const TTolerancePlan plan = PlanOf(inputs, FieldSolvedChoice);
    const std::vector<TSensitivity> sensitivities = Sensitivities(plan);
    constexpr double h = SensitivityStep / 10;
    ASSERT_EQ(sensitivities.size(), plan.Dimensions.size());
    const std::vector<double> nominal = ValuesOf(plan.Nominal);
    int checked = 0;
    for (std::size_t i = 0; i < plan.Dimensions.size(); ++i) {
        const TDimensionKind kind = plan.Dimensions[i].Kind;
        if (kind != TDimensionKind::Width && kind != TDimensionKind::Gap && kind != TDimensionKind::GroundPlane)
            continue;
        std::vector<double> up = nominal, down = nominal;
        up[i] += h;
        down[i] -= h;
        const TBuildFigures a = SimulateBuild(plan, WithValues(plan.Nominal, up));
        const TBuildFigures b = SimulateBuild(plan, WithValues(plan.Nominal, down));
        ASSERT_TRUE(a.Solved && b.Solved) << plan.Dimensions[i].Name;
        const double centre = (a.Centre - b.Centre) / (2 * h) * SensitivityStep;
        const double width = (a.Width - b.Width) / (2 * h) * SensitivityStep;
        EXPECT_NEAR(sensitivities[i].CentreMHz, centre, 0.02 * std::fabs(centre) + 1e-3) << plan.Dimensions[i].Name;
        EXPECT_NEAR(sensitivities[i].BandwidthMHz, width, 0.02 * std::fabs(width) + 1e-3) << plan.Dimensions[i].Name;
        ++checked;
    }
    EXPECT_EQ(checked, 5 + 4 + 1);  // n + 2 widths, n + 1 gaps, the ground-plane spacing
  }
}

// A capacitor of a shorted line resonator theta0 long: omega C = Y cot theta
// moves the resonance by df/f0 = -(dC/C) cot theta0 / (cot theta0 + theta0
// csc^2 theta0), -0.389 dC/C at 45 degrees. The filter's centre follows its
// resonators: with all three moved together by the same dC the band moves
// so; one capacitor alone moves it by about a third of that. The bound of
// 5 % is the band's own asymmetry across 10 % bandwidth.
TEST(Sensitivities, CapacitorsMoveTheCentreAsTheResonanceCondition)
{
    const TTolerancePlan& plan = ThreeResonators();
    const std::vector<TSensitivity> sensitivities = Sensitivities(plan);
    const double theta0 = PiD / 4;
    const double cot = 1 / std::tan(theta0);
    const double pull = cot / (cot + theta0 / (std::sin(theta0) * std::sin(theta0)));
    double together = 0;
    double capacitance = 0;
    for (std::size_t i = 0; i < plan.Dimensions.size(); ++i)
        if (plan.Dimensions[i].Kind == TDimensionKind::Capacitor) {
            together += sensitivities[i].CentreMHz;
            capacitance = plan.Dimensions[i].Nominal;
        }
    const double expected = -pull * SensitivityStep / capacitance * plan.NominalFigures.Centre;
    EXPECT_NEAR(together, expected, 0.05 * std::fabs(expected));
    const std::vector<TSensitivity> ranked = RankedByEffect(sensitivities);
    for (std::size_t i = 1; i < ranked.size(); ++i)
        EXPECT_GE(std::max(std::fabs(ranked[i - 1].CentreMHz), std::fabs(ranked[i - 1].BandwidthMHz)),
                  std::max(std::fabs(ranked[i].CentreMHz), std::fabs(ranked[i].BandwidthMHz)));
}

// --- The Monte Carlo against the sensitivities ------------------------------------

// Small normal tolerances keep the centre linear in the dimensions, so its
// standard deviation is the root sum of squares of sensitivity x sigma.
// The sample standard deviation of N near-normal values errs by
// 1 / sqrt(2 (N - 1)) of itself (one standard error); four of them bound it
// (14 % at N = 400, 37 % for the sanitizers' 60 builds).
TEST(MonteCarlo, SpreadOfTheCentreMatchesTheSensitivities)
{
    const TTolerancePlan& plan = ThreeResonators();
    TMonteCarloSettings settings;
    settings.Tolerances.WidthGapMm = 0.005;
    settings.Tolerances.LineLengthMm = 0.01;
    settings.Tolerances.CapacitorPercent = 0.5;
    settings.Tolerances.GroundPlaneMm = 0.005;
    settings.Tolerances.Distribution = TDistribution::Normal;
    settings.Builds = Sanitized ? 60 : 400;
    settings.EnvelopePoints = 0;
    settings.Seed = 20261230;
    const TMonteCarloResult result = RunMonteCarlo(plan, settings);
    std::vector<double> centres;
    for (const TBuildResult& build : result.Builds) {
        ASSERT_TRUE(build.Figures.Solved) << build.Figures.Refusal;
        centres.push_back(build.Figures.Centre);
    }
    double variance = 0;
    const std::vector<TSensitivity> sensitivities = Sensitivities(plan);
    for (const TSensitivity& s : sensitivities) {
        const double sigma = StandardDeviationOf(plan.Dimensions[s.Dimension], settings.Tolerances);
        variance += std::pow(s.CentreMHz / SensitivityStep * sigma, 2);
    }
    const double predicted = std::sqrt(variance);
    const double bound = 4 / std::sqrt(2.0 * (settings.Builds - 1));
    EXPECT_NEAR(SampleDeviation(centres) / predicted, 1.0, bound) << "predicted " << predicted << " MHz";
}

// --- One resonator, its capacitor alone drawn -------------------------------------

// A single resonator 1 % wide: its band follows the resonance condition
// omega C = K cot(theta0 f / f0), K found from the nominal build's centre;
// the couplings to the end lines change the resonator's slope by about the
// fractional bandwidth (1 %), so each build's centre shift is that of the
// closed form to 3 % of itself. The capacitor drawn uniformly within
// +-0.1 % moves the band by up to about 0.39 MHz against an allowed 0.1 MHz
// per edge; the return loss at the edges is the level's whatever the
// tuning, so only the edges decide.
struct TSingleResonator {
    TTolerancePlan plan;
    double c0 = 0;   // pF
    double k = 0;    // siemens
    double f0 = 0;   // MHz
    double theta0 = 0;
    double centre = 0;

    TSingleResonator()
    {
        DesignInputs inputs = MaximallyFlat(1);
        inputs.bandwidth = 10;
        plan = PlanOf(inputs, FieldSolvedChoice);
        c0 = plan.Nominal.EndCapPf[0];
        f0 = static_cast<double>(plan.Design.CentreFreq);
        theta0 = static_cast<double>(plan.Design.LineLength);
        centre = plan.NominalFigures.Centre;
        k = 2 * PiD * centre * 1e6 * c0 * 1e-12 * std::tan(theta0 * centre / f0);
    }
    // The resonance of the capacitor c (pF), by bisection over +-5 % of f0.
    double Resonance(double c) const
    {
        const auto b = [&](double f) { return 2 * PiD * f * 1e6 * c * 1e-12 - k / std::tan(theta0 * f / f0); };
        double low = 0.95 * f0, high = 1.05 * f0;
        for (int i = 0; i < 200; ++i) {
            const double mid = (low + high) / 2;
            (b(mid) < 0 ? low : high) = mid;
        }
        return (low + high) / 2;
    }
    // The capacitor whose resonance is f, by bisection.
    double CapacitorFor(double f) const
    {
        double low = 0.9 * c0, high = 1.1 * c0;
        for (int i = 0; i < 200; ++i) {
            const double mid = (low + high) / 2;
            (Resonance(mid) > f ? low : high) = mid;
        }
        return (low + high) / 2;
    }
};

TEST(MonteCarlo, SingleResonatorFollowsItsResonanceCondition)
{
    const TSingleResonator r;
    const double p = 0.001;
    TMonteCarloSettings settings;
    settings.Tolerances = NoTolerances();
    settings.Tolerances.CapacitorPercent = 100 * p;
    settings.Builds = Sanitized ? 40 : 400;
    settings.EnvelopePoints = 0;
    const TMonteCarloResult result = RunMonteCarlo(r.plan, settings);
    const double n = settings.Builds;
    ASSERT_EQ(result.Completed, settings.Builds);

    // Each build: its centre, and a tuning that undoes its loading: the
    // change of the capacitor to fit behind its path that gives it back,
    // (C / C_n)^2 of it (TTolerancePlan).
    const double perLoading = r.plan.CapacitorPerLoading.at(0);
    std::vector<double> capacitors;
    for (const TBuildResult& build : result.Builds) {
        ASSERT_TRUE(build.Figures.Solved) << build.Figures.Refusal;
        const double c = build.Values[r.plan.Dimensions.size() - 2];  // C1, before the ground-plane spacing
        capacitors.push_back(c);
        const double shift = r.Resonance(c) - r.centre;
        EXPECT_NEAR(build.Figures.Centre - r.centre, shift, 0.03 * std::fabs(shift) + 1e-6 * r.f0) << "C1 " << c;
        ASSERT_EQ(build.TuningPf.size(), 1u);
        EXPECT_NEAR(build.TuningPf[0], (r.c0 - c) * perLoading, 1e-12 * r.c0);
    }
    // The capacitor to fit, changed by a tuning, gives back the loading
    // behind its path, C / (1 - omega0^2 L C): to within the second order
    // of the change, omega0^2 L dC / (1 - omega0^2 L C) of it (3e-5 here).
    {
        const double omega0 = 2 * PiD * r.f0 * 1e6;
        const double path = CapacitorPathInductance(r.plan.Nominal.Bars).at(1 * 3 + 1);  // lines 0 .. 2
        const auto loading = [&](double pf) { return pf / (1 - omega0 * omega0 * path * pf * 1e-12); };
        const double fit = r.plan.CapacitorToFitPf.at(0), change = 0.001 * r.c0;
        EXPECT_NEAR(loading(fit + change * perLoading) - loading(fit), change, 1e-3 * change);
    }

    // The yield: the share of capacitors whose band moves no more than 1 %
    // of the bandwidth, (c_low - c_high) / (2 p c0) of a uniform draw; four
    // binomial standard errors, and the closed form's 3 % of the window.
    const double allowed = 0.01 * static_cast<double>(r.plan.Design.Bandwidth);
    const double window = r.CapacitorFor(r.centre - allowed) - r.CapacitorFor(r.centre + allowed);
    const double yield = window / (2 * p * r.c0);
    EXPECT_NEAR(result.Yield, yield, 4 * std::sqrt(yield * (1 - yield) / n) + 0.03 * yield);

    // Each bin of the centre's histogram holds the builds whose capacitor
    // maps into it; four binomial standard errors, and the closed form's
    // uncertainty at the bin's ends (3 % of the shift there).
    ASSERT_EQ(result.Centre.Counts.size(), static_cast<std::size_t>(HistogramBins));
    for (int bin = 0; bin < HistogramBins; ++bin) {
        const double from = result.Centre.First + bin * result.Centre.BinWidth;
        const double to = from + result.Centre.BinWidth;
        const auto capacitorAt = [&](double f) { return std::clamp(r.CapacitorFor(f), r.c0 * (1 - p), r.c0 * (1 + p)); };
        const double q = (capacitorAt(from) - capacitorAt(to)) / (2 * p * r.c0);
        const double blur = 0.03 * (std::fabs(from - r.centre) + std::fabs(to - r.centre)) /
                            (std::fabs(r.Resonance(r.c0 * (1 - p)) - r.Resonance(r.c0 * (1 + p))));
        EXPECT_NEAR(result.Centre.Counts[bin], n * q, 4 * std::sqrt(n * q * (1 - q)) + n * blur + 1) << "bin " << bin;
    }

    // The tuning range: 99 % of the builds need no more than 0.99 p c0 of
    // loading back (the uniform draw's quantile), to a binomial step of the
    // quantile.
    ASSERT_EQ(result.TuningRangePf.size(), 1u);
    EXPECT_NEAR(result.TuningRangePf[0], 0.99 * p * r.c0 * perLoading,
                4 * std::sqrt(0.01 * 0.99 / n) * p * r.c0 * perLoading);
    // The worst in-band return loss is at the edges, where the mismatch
    // loss is the level L: -10 log10(1 - 10^(-L/10)) whatever the tuning.
    const double level = PassBandLevel(r.plan.Design);
    const double edgeReturnLoss = -10 * std::log10(1 - std::pow(10.0, -level / 10));
    for (const TBuildResult& build : result.Builds)
        EXPECT_NEAR(build.Figures.WorstReturnLoss, edgeReturnLoss, 1e-6);
}

// --- The tuning range ------------------------------------------------------------

// The worst of the builds (widths, gaps, line length, capacitors and ground
// plane all drawn) misses the band; its capacitors retuned by its own
// tuning bring the centre back within the criterion's 1 % of the
// bandwidth of the nominal build's (what is left is the band's asymmetry
// from its changed couplings, a few tenths of that). The tuning is a
// change of each capacitor to fit, behind its current path: the loading
// it gives moves by (C_n / C)^2 as much, 2 to 3 % more here (omega0^2 L C
// about 0.01 at 1 GHz in a 10 mm housing).
TEST(TuningRange, RetunesTheWorstBuildOntoTheCentre)
{
    const TTolerancePlan& plan = ThreeResonators();
    TMonteCarloSettings settings;
    settings.Builds = Sanitized ? 8 : 60;
    settings.EnvelopePoints = 0;
    const TMonteCarloResult result = RunMonteCarlo(plan, settings);
    ASSERT_GE(result.Worst, 0);
    const TBuildResult& worst = result.Builds[result.Worst];
    EXPECT_FALSE(worst.Pass);
    const double allowed = 0.01 * static_cast<double>(plan.Design.Bandwidth);
    EXPECT_GT(std::fabs(worst.Figures.Centre - plan.NominalFigures.Centre), allowed);

    TBuiltBars retuned = WithValues(plan.Nominal, worst.Values);
    ASSERT_EQ(plan.CapacitorPerLoading.size(), retuned.EndCapPf.size());
    for (std::size_t k = 0; k < retuned.EndCapPf.size(); ++k) {
        EXPECT_GT(plan.CapacitorPerLoading[k], 0.9) << k;
        EXPECT_LT(plan.CapacitorPerLoading[k], 1) << k;
        retuned.EndCapPf[k] += worst.TuningPf[k] / plan.CapacitorPerLoading[k];
    }
    const TBuildFigures figures = SimulateBuild(plan, retuned);
    ASSERT_TRUE(figures.Solved);
    EXPECT_NEAR(figures.Centre, plan.NominalFigures.Centre, allowed);
    ASSERT_EQ(result.TuningRangePf.size(), 3u);
    for (double range : result.TuningRangePf) EXPECT_GT(range, 0);
}

// --- Reproducible draws --------------------------------------------------------

// The same seed gives bit-identical builds whatever the number of threads:
// each build draws from its own stream.
TEST(MonteCarlo, BitIdenticalWhateverTheThreads)
{
    const TTolerancePlan& plan = ThreeResonators();
    TMonteCarloSettings settings;
    settings.Builds = Sanitized ? 6 : 24;
    settings.EnvelopePoints = 21;
    settings.Seed = 7;
    settings.Threads = 1;
    const TMonteCarloResult one = RunMonteCarlo(plan, settings);
    settings.Threads = 3;
    const TMonteCarloResult three = RunMonteCarlo(plan, settings);
    const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    ASSERT_EQ(one.Builds.size(), three.Builds.size());
    for (std::size_t i = 0; i < one.Builds.size(); ++i) {
        const TBuildResult& a = one.Builds[i];
        const TBuildResult& b = three.Builds[i];
        EXPECT_TRUE(same(a.Values, b.Values)) << i;
        EXPECT_TRUE(same(a.TuningPf, b.TuningPf)) << i;
        EXPECT_TRUE(same({a.Figures.LowerEdge, a.Figures.UpperEdge, a.Figures.WorstReturnLoss},
                         {b.Figures.LowerEdge, b.Figures.UpperEdge, b.Figures.WorstReturnLoss}))
            << i;
        EXPECT_EQ(a.Pass, b.Pass);
        EXPECT_TRUE(same(a.Values, DrawBuild(plan, settings.Tolerances, settings.Seed, i))) << i;
    }
    EXPECT_TRUE(same(one.Envelope.S21Least, three.Envelope.S21Least));
    EXPECT_TRUE(same(one.Envelope.S11Most, three.Envelope.S11Most));
    EXPECT_EQ(one.Passed, three.Passed);
    EXPECT_EQ(one.Worst, three.Worst);
    EXPECT_FALSE(same(DrawBuild(plan, settings.Tolerances, 7, 0), DrawBuild(plan, settings.Tolerances, 8, 0)));
    EXPECT_FALSE(same(DrawBuild(plan, settings.Tolerances, 7, 0), DrawBuild(plan, settings.Tolerances, 7, 1)));
}

// Uniform draws stay within their limits and fill them; normal ones have
// sigma = limit / 3 (the sample deviation of 4000 draws within four
// standard errors, 4 / sqrt(2 x 3999) = 4.5 %) and a mean within four
// standard errors of the nominal.
TEST(MonteCarlo, DrawsFollowTheirDistribution)
{
    const TTolerancePlan& plan = ThreeResonators();
    TTolerances tolerances;
    const std::size_t gap = plan.Nominal.Bars.Width.size();  // the first gap
    ASSERT_EQ(plan.Dimensions[gap].Kind, TDimensionKind::Gap);
    const double nominal = plan.Dimensions[gap].Nominal;
    const int draws = 4000;
    std::vector<double> uniform, normal;
    tolerances.Distribution = TDistribution::Uniform;
    for (int i = 0; i < draws; ++i) uniform.push_back(DrawBuild(plan, tolerances, 3, i)[gap] - nominal);
    tolerances.Distribution = TDistribution::Normal;
    for (int i = 0; i < draws; ++i) normal.push_back(DrawBuild(plan, tolerances, 3, i)[gap] - nominal);
    const double limit = tolerances.WidthGapMm;
    EXPECT_LE(*std::max_element(uniform.begin(), uniform.end()), limit);
    EXPECT_GE(*std::min_element(uniform.begin(), uniform.end()), -limit);
    EXPECT_GT(*std::max_element(uniform.begin(), uniform.end()), 0.99 * limit);
    EXPECT_NEAR(SampleDeviation(uniform), limit / std::sqrt(3.0), 4 / std::sqrt(2.0 * (draws - 1)) * limit / std::sqrt(3.0));
    EXPECT_NEAR(SampleDeviation(normal), limit / 3, 4 / std::sqrt(2.0 * (draws - 1)) * limit / 3);
    double mean = 0;
    for (double v : normal) mean += v / draws;
    EXPECT_NEAR(mean, 0, 4 * limit / 3 / std::sqrt(double(draws)));
}

// --- Refusals and cancelling ------------------------------------------------------

// Gaps drawn within +-3 mm of bars whose gaps are 0.2 to 4 mm or so: many a
// build has a gap at or below zero, which the field solver refuses; such a
// build fails with the solver's reason and the run goes on.
TEST(MonteCarlo, RefusedBuildsFailWithTheirReason)
{
    const TTolerancePlan& plan = ThreeResonators();
    TMonteCarloSettings settings;
    settings.Tolerances = NoTolerances();
    settings.Tolerances.WidthGapMm = 3;
    // Most are refused, at no cost; of the few with every gap positive one
    // in a dozen keeps a pass band in the response window (seed 1: one of
    // sixty builds), which the worst build must be.
    settings.Builds = 60;
    settings.EnvelopePoints = 11;
    const TMonteCarloResult result = RunMonteCarlo(plan, settings);
    EXPECT_EQ(result.Completed, settings.Builds);
    int refused = 0;
    for (const TBuildResult& build : result.Builds) {
        const bool nonPositiveGap = std::any_of(build.Values.begin() + static_cast<long>(plan.Nominal.Bars.Width.size()),
                                                build.Values.begin() + static_cast<long>(plan.Dimensions.size() - 5),
                                                [](double g) { return g <= 0; });
        if (!nonPositiveGap)
            continue;
        ++refused;
        EXPECT_FALSE(build.Figures.Solved);
        EXPECT_FALSE(build.Pass);
        EXPECT_NE(build.Figures.Refusal.find("bars need a positive gap"), std::string::npos) << build.Figures.Refusal;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(result.Passed, result.Completed - refused);
    ASSERT_NE(result.Worst, -1);
    EXPECT_TRUE(result.Builds[result.Worst].Figures.Solved);
}

// A cancel raised from the progress report stops the run after the builds
// under way; those run are summarised, the rest left empty.
TEST(MonteCarlo, CancelStopsTheRun)
{
    const TTolerancePlan& plan = ThreeResonators();
    TMonteCarloSettings settings;
    settings.Builds = 200;
    settings.Threads = 2;
    settings.EnvelopePoints = 0;
    std::atomic<bool> cancel{false};
    int reports = 0;
    const TMonteCarloResult result = RunMonteCarlo(
        plan, settings,
        [&](int done, int total) {
            ++reports;
            EXPECT_EQ(total, 200);
            if (done >= 3) cancel = true;
        },
        &cancel);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_GE(result.Completed, 3);
    EXPECT_LE(result.Completed, 3 + settings.Threads);
    EXPECT_EQ(reports, result.Completed);
}

// --- The tapped bars ---------------------------------------------------------------

// The tapped realisation's dimensions: its n widths and n - 1 gaps, the
// line length, both taps, n capacitors, the ground plane; the builds move
// their taps.
TEST(Tapped, TapsAreDimensionsOfTheBuild)
{
    const TTolerancePlan plan = PlanOf(ThreeResonatorInputs(), TappedChoice);
    ASSERT_EQ(plan.Dimensions.size(), 3u + 2 + 1 + 2 + 3 + 1);
    EXPECT_EQ(plan.Dimensions[6].Name, "Input tap");
    EXPECT_EQ(plan.Dimensions[0].Name, "Width of line 1");
    TMonteCarloSettings settings;
    settings.Builds = 4;
    settings.EnvelopePoints = 0;
    const TMonteCarloResult result = RunMonteCarlo(plan, settings);
    for (const TBuildResult& build : result.Builds) {
        EXPECT_TRUE(build.Figures.Solved) << build.Figures.Refusal;
        EXPECT_NE(build.Values[6], plan.Dimensions[6].Nominal);
        EXPECT_EQ(build.TuningPf.size(), 3u);
    }
}

// A build whose ground planes stand farther apart than designed has longer
// feed pins, b / 2 each, in both realisations: the feed's closed form
// (Feed.h) at the built spacing, not the design's.
TEST(Plan, BuiltGroundPlaneSpacingSetsTheFeedPins)
{
    for (std::size_t realisation : {FieldSolvedChoice, TappedChoice}) {
        const TTolerancePlan plan = PlanOf(ThreeResonatorInputs(), realisation);
        TBuiltBars built = plan.Nominal;
        built.Bars.GPSpacing += 0.5;
        const double b = built.Bars.GPSpacing, d = built.Housing->PinDiameterMm;
        const double length = built.LineLengthMm, inner = length + built.Housing->EndClearanceMm;
        const TLineArray array = BuiltBarsArray(plan.Design, built);
        EXPECT_DOUBLE_EQ(array.InputFeed, FeedPinInductance(b, d, array.InputTap * length, inner)) << realisation;
        EXPECT_DOUBLE_EQ(array.OutputFeed, FeedPinInductance(b, d, array.OutputTap * length, inner)) << realisation;
        EXPECT_GT(array.InputFeed, BuiltBarsArray(plan.Design, plan.Nominal).InputFeed) << realisation;
    }
}

TEST(Plan, RefusesRealisationsWithoutBars)
{
    EXPECT_THROW(PlanTolerances(TDesignBuild(DesignInputs{}.Run()), {0, false}), DesignError);
    EXPECT_FALSE(HasBuilds({1, false}));
    EXPECT_TRUE(HasBuilds({FieldSolvedChoice, false}));
    EXPECT_TRUE(HasBuilds({TappedChoice, true}));
}

}  // namespace
