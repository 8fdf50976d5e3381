// Sensitivities, the Monte Carlo of the builds, the yield and the tuning
// range (Tolerance.h).
#include "Tolerance.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include "Constants.h"

namespace {

// Measures how errors in the dimensions of built bars move the filter's pass band. PlanTolerances
// comes first: it measures the bars as designed and fills the plan that the other studies read. A
// build is then a flat list of values in the order of DimensionsOf, which WithValues turns back
// into bars, ArrayOf into a line array and Measured into band figures. Sensitivities steps one
// dimension at a time both ways from nominal, while RunMonteCarlo draws whole builds on several
// threads, a random stream per build index, and Summarise reduces them to yield, histograms and
// tuning range. A build that SimulateBuild or RunBuild cannot solve comes back as figures with a
// reason, so one bad draw does not end a run.
constexpr double PiD = static_cast<double>(Pi);
constexpr double Infinity = std::numeric_limits<double>::infinity();

std::string Count(int k) { return std::to_string(k); }

bool IsBars(const TSimulationChoice& choice, std::size_t realisation) { return choice.Realisation == realisation; }

TBuildFigures Refused(const std::string& why)
{
    // Only the reason is filled in, so callers test Solved before they read any band figure.
    TBuildFigures figures;
    figures.Refusal = why;
    return figures;
}

// The band of a lossless array, with the design's loss unless the plan is
// lossless, measured as the response window measures it.
TBuildFigures Measured(const TTolerancePlan& plan, const TLineArray& lossless)
{
    // Only DesignError becomes a refusal. Any other exception passes through, and in a Monte Carlo
    // run reaches the catch-all of the worker.
    try {
        const TResponseNetwork network(plan.Lossless ? lossless : WithUnloadedQ(lossless, plan.Design));
        const TResponseFigures measured = MeasureResponse(plan.Design, network);
        if (!measured.Found)
            return Refused("The build has no pass band inside the response window.");
        TBuildFigures figures;
        figures.Solved = true;
        figures.LowerEdge = measured.LowerEdge;
        figures.UpperEdge = measured.UpperEdge;
        figures.Centre = measured.Centre;
        figures.Width = measured.Width;
        figures.WorstReturnLoss = measured.WorstReturnLoss;
        return figures;
    } catch (const DesignError& refusal) {
        return Refused(refusal.what());
    }
}

// The array of built bars, or the field solver's or simulation's refusal.
bool ArrayOf(const TTolerancePlan& plan, const TBuiltBars& built, TLineArray& array, std::string& refusal)
{
    // The array is meaningful only on true, and the refusal is written only on false.
    try {
        array = BuiltBarsArray(plan.Design, built);
        return true;
    } catch (const DesignError& failure) {
        refusal = failure.what();
        return false;
    }
}

// The line of the array that is resonator k (0 .. n-1).
int ResonatorLine(const TBuiltBars& built, int k) { return built.Tapped ? k : k + 1; }

std::vector<double> TuningBetween(const TTolerancePlan& plan, const TLineArray& nominal, const TBuiltBars& built,
                                  const TLineArray& array)
{
    const int lines = array.Lines();
    const double omega0 = 2 * PiD * nominal.CentreFreq * 1e6;
    std::vector<double> tuning;
    // The nominal capacitors are read with the same index, so the build must have as many as the
    // plan's nominal one. WithValues on plan.Nominal keeps that count.
    for (std::size_t k = 0; k < built.EndCapPf.size(); ++k) {
        const int line = ResonatorLine(built, static_cast<int>(k));
        const double designed = nominal.Admittance[line * lines + line] / std::tan(nominal.LineLength);
        const double cut = array.Admittance[line * lines + line] / std::tan(array.LineLength);
        const double loading = plan.Nominal.EndCapPf[k] + (cut - designed) / omega0 * 1e12 - built.EndCapPf[k];
        // The loading becomes a change of the fitted capacitor through the plan's slope; a
        // resonator without a slope reports the loading itself.
        tuning.push_back(k < plan.CapacitorPerLoading.size() ? loading * plan.CapacitorPerLoading[k] : loading);
    }
    return tuning;
}

// ---------------------------------------------------------------------------
// Reproducible draws.

// SplitMix64 (Steele, Lea & Flood, "Fast splittable pseudorandom number
// generators", 2014): the seed of build `index`'s stream.
std::uint64_t StreamSeed(std::uint64_t seed, std::uint64_t index)
{
    // The unsigned arithmetic wraps modulo 2^64, which the mixing relies on. The result depends on
    // seed and index alone, so a build draws the same numbers whichever thread runs it.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uniform in (0, 1): the top 53 bits, offset by half a step.
double Uniform(std::mt19937_64& stream) { return (static_cast<double>(stream() >> 11) + 0.5) * 0x1p-53; }

// ln x for a positive finite x in IEEE arithmetic alone, so that every
// machine rounds it alike: x = m 2^e with m in [sqrt 1/2, sqrt 2), and
// ln m = 2 atanh s, s = (m - 1) / (m + 1), |s| < 0.172, whose series
// s + s^3/3 + ... has converged past a double's resolution after 14 terms
// (0.172^28 < 1e-21).
double NaturalLog(double x)
{
    constexpr double Ln2 = 0.6931471805599453;
    constexpr double RootHalf = 0.7071067811865476;
    int exponent = 0;
    // frexp returns m in [1/2, 1), and doubling the lower part centres m on 1, which keeps s
    // small. For x = 0.6, m becomes 1.2 with exponent -1, s = 0.0909, and 0.1823 - 0.6931 =
    // -0.5108.
    double m = std::frexp(x, &exponent);
    if (m < RootHalf) {
        m *= 2;
        --exponent;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double power = s;
    double sum = 0;
    for (int k = 0; k < 14; ++k, power *= s2) sum += power / (2 * k + 1);
    return 2 * sum + exponent * Ln2;
}

// A standard normal number by Marsaglia's polar method; the loop accepts
// with probability pi / 4, so 200 tries fail with probability below 1e-130.
double Normal(std::mt19937_64& stream)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const double u = 2 * Uniform(stream) - 1;
        const double v = 2 * Uniform(stream) - 1;
        const double s = u * u + v * v;
        // Points outside the unit circle would favour the diagonals, and s = 0 would divide by
        // zero. The pair's second normal number is dropped, so no state is left over between
        // calls.
        if (s > 0 && s < 1)
            return u * std::sqrt(-2 * NaturalLog(s) / s);
    }
    return 0;
}

// A deviation of at most 1 either way (uniform), or of sigma 1/3 (normal).
double Deviation(std::mt19937_64& stream, TDistribution distribution)
{
    // The normal deviation is not clipped: about 0.3 % of draws fall beyond the tolerance, at more
    // than three sigma.
    return distribution == TDistribution::Uniform ? 2 * Uniform(stream) - 1 : Normal(stream) / 3;
}

// ---------------------------------------------------------------------------
// Shape derivatives of the capacitance matrix.

// dC / eps per mm of each width and gap of the section, from the edge
// coefficients: line j moved right by x changes C by x (R_j - L_j), its
// right edge moved out by x by x R_j; widths and gaps are independent, so a
// wider line k or gap k moves every line beyond it.
struct TShapeDerivatives {
    // One flattened m x m matrix for each line, indexed as the section's widths are.
    std::vector<std::vector<double>> Width;
    // One matrix for each gap, m - 1 of them; gap k lies between lines k and k + 1.
    std::vector<std::vector<double>> Gap;
};

void AddScaled(std::vector<double>& sum, const std::vector<double>& term, double factor)
{
    // The term must be at least as long as the sum, whose size sets the loop.
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += factor * term[i];
}

// The modes per bar of the field solution the derivatives take: at 80 the
// edge coefficients of a gap of 0.4 % of b have converged to 1e-7, where
// the modes that settle the capacitances leave them 0.1 % off; beside such
// a gap a resonator's own capacitance changes by 15 per mm, so that 0.1 %
// is a visible share of the centre's sensitivity.
constexpr int DerivativeModes = 80;

// Solves the field once and builds the derivative for each width and gap by adding up edge
// derivatives, so no further field solution is needed per dimension.
TShapeDerivatives ShapeDerivatives(const TBarSection& bars)
{
    const TBarField field = SolveBarField(bars, DerivativeModes);
    const int m = field.Lines;
    const double perMm = 1 / bars.GPSpacing;  // the edge derivatives are per unit of b
    std::vector<std::vector<double>> right(m), translation(m);
    for (int j = 0; j < m; ++j) {
        right[j] = EdgeDerivative(field, j, true);
        // Right edge out minus left edge out is a shift of the whole line to the right at constant
        // width.
        translation[j] = right[j];
        AddScaled(translation[j], EdgeDerivative(field, j, false), -1);
    }
    // beyond[k]: every line after k moved right together.
    std::vector<std::vector<double>> beyond(m, std::vector<double>(m * m, 0.0));
    for (int k = m - 2; k >= 0; --k) {
        beyond[k] = beyond[k + 1];
        AddScaled(beyond[k], translation[k + 1], 1);
    }
    TShapeDerivatives d;
    for (int k = 0; k < m; ++k) {
        // The left edge of line k stays put: its right edge moves out and the lines after it shift
        // by the same amount, which leaves their gaps unchanged.
        std::vector<double> width = right[k];
        AddScaled(width, beyond[k], 1);
        for (double& x : width) x *= perMm;
        d.Width.push_back(width);
    }
    // Opening gap k changes no width, so it is purely the shift of the lines after it. The last
    // line has no gap after it, hence one entry fewer than the widths.
    for (int k = 0; k + 1 < m; ++k) {
        std::vector<double> gap = beyond[k];
        for (double& x : gap) x *= perMm;
        d.Gap.push_back(gap);
    }
    return d;
}

// The sensitivity is the tangent: a central difference over a tenth of the
// reported step (a narrow end gap curves the band visibly over 0.01 mm),
// scaled to the step.
constexpr double DerivativeStep = SensitivityStep / 10;

TSensitivity Difference(int dimension, const TBuildFigures& up, const TBuildFigures& down)
{
    // The two builds lie a fifth of the reported step apart, so the factor is 5: centres 0.02 MHz
    // apart give a sensitivity of 0.1 MHz.
    constexpr double scale = SensitivityStep / (2 * DerivativeStep);
    return {dimension, (up.Centre - down.Centre) * scale, (up.Width - down.Width) * scale,
            (up.WorstReturnLoss - down.WorstReturnLoss) * scale};
}

[[noreturn]] void RefuseSensitivity(const TDimension& dimension, const TBuildFigures& figures)
{
    throw SimulationError("The sensitivity to " + dimension.Name + " cannot be measured: " + figures.Refusal);
}

}  // namespace

// The largest deviation either way, in the dimension's own unit. Capacitors have a relative
// tolerance, so 5 % of 2 pF gives 0.1 pF; the magnitude of the nominal value keeps the limit from
// turning negative with it.
double ToleranceOf(const TDimension& dimension, const TTolerances& tolerances)
{
    switch (dimension.Kind) {
    case TDimensionKind::Width:
    case TDimensionKind::Gap: return tolerances.WidthGapMm;
    case TDimensionKind::LineLength: return tolerances.LineLengthMm;
    case TDimensionKind::Tap: return tolerances.TapMm;
    case TDimensionKind::Capacitor: return std::fabs(dimension.Nominal) * tolerances.CapacitorPercent / 100;
    case TDimensionKind::GroundPlane: return tolerances.GroundPlaneMm;
    }
    return 0;
}

// Must agree with how Deviation draws: a uniform spread over plus or minus a has sigma a / sqrt 3,
// the normal one a / 3. A tolerance of 0.03 mm gives 0.0173 mm or 0.01 mm.
double StandardDeviationOf(const TDimension& dimension, const TTolerances& tolerances)
{
    const double limit = ToleranceOf(dimension, tolerances);
    return tolerances.Distribution == TDistribution::Uniform ? limit / std::sqrt(3.0) : limit / 3;
}

bool HasBuilds(const TSimulationChoice& choice)
{
    return IsBars(choice, FieldSolvedRealisation) || IsBars(choice, TappedRealisation);
}

// The order here is a contract: ValuesOf, WithValues, DrawBuild and the index in each sensitivity
// count by it. An untapped section of three lines with one end capacitor has widths at 0 to 2,
// gaps at 3 and 4, the line length at 5, the capacitor at 6 and the ground-plane spacing at 7.
std::vector<TDimension> DimensionsOf(const TBuiltBars& built)
{
    std::vector<TDimension> dimensions;
    const int first = built.Tapped ? 1 : 0;  // the Bars window's line numbers
    const TBarSection& bars = built.Bars;
    for (std::size_t k = 0; k < bars.Width.size(); ++k)
        dimensions.push_back({TDimensionKind::Width, static_cast<int>(k),
                              "Width of line " + Count(first + static_cast<int>(k)), bars.Width[k]});
    for (std::size_t k = 0; k < bars.Gap.size(); ++k)
        dimensions.push_back({TDimensionKind::Gap, static_cast<int>(k),
                              "Gap " + Count(first + static_cast<int>(k)) + "-" + Count(first + static_cast<int>(k) + 1),
                              bars.Gap[k]});
    dimensions.push_back({TDimensionKind::LineLength, 0, "Line length", built.LineLengthMm});
    if (built.Tapped) {
        dimensions.push_back({TDimensionKind::Tap, 0, "Input tap", built.TapInMm});
        dimensions.push_back({TDimensionKind::Tap, 1, "Output tap", built.TapOutMm});
    }
    for (std::size_t k = 0; k < built.EndCapPf.size(); ++k)
        dimensions.push_back({TDimensionKind::Capacitor, static_cast<int>(k), "C" + Count(static_cast<int>(k) + 1),
                              built.EndCapPf[k]});
    dimensions.push_back({TDimensionKind::GroundPlane, 0, "Ground-plane spacing", bars.GPSpacing});
    return dimensions;
}

std::vector<double> ValuesOf(const TBuiltBars& built)
{
    std::vector<double> values;
    for (const TDimension& dimension : DimensionsOf(built)) values.push_back(dimension.Nominal);
    return values;
}

// Works on its own copy of the bars, so the caller's build, often the plan's nominal one, stays as
// it was.
TBuiltBars WithValues(TBuiltBars built, const std::vector<double>& values)
{
    const std::vector<TDimension> dimensions = DimensionsOf(built);
    // A list shorter than the dimensions leaves the rest at their present values, and surplus
    // values are ignored.
    for (std::size_t i = 0; i < dimensions.size() && i < values.size(); ++i) {
        const TDimension& d = dimensions[i];
        switch (d.Kind) {
        case TDimensionKind::Width: built.Bars.Width[d.Index] = values[i]; break;
        case TDimensionKind::Gap: built.Bars.Gap[d.Index] = values[i]; break;
        case TDimensionKind::LineLength: built.LineLengthMm = values[i]; break;
        case TDimensionKind::Tap: (d.Index == 0 ? built.TapInMm : built.TapOutMm) = values[i]; break;
        case TDimensionKind::Capacitor: built.EndCapPf[d.Index] = values[i]; break;
        case TDimensionKind::GroundPlane: built.Bars.GPSpacing = values[i]; break;
        }
    }
    return built;
}

namespace {

// The plan's capacitors to fit and their change per change of loading
// (TTolerancePlan), from the tips' own capacitance and the fitted values.
void FitCapacitors(TTolerancePlan& plan, const TDesignBuild& build, bool tapped)
{
    // The capacitance each resonator still lacks once its own tip's share is taken off, in pF,
    // beside the capacitor actually to be fitted.
    std::vector<double> needed;
    if (tapped) {
        const TTappedDesign& design = build.TappedDesign();
        const std::vector<double> tips = TappedTipCapacitance(plan.Design, design);
        plan.CapacitorToFitPf = TappedCapacitorsToFitPf(plan.Design, design, tips);
        // The tips' matrix is n x n row-major in farads, and its diagonal is each tip's own share.
        // If it has another size, needed equals the fitted value and the slope below comes out as
        // 1.
        const std::size_t n = plan.CapacitorToFitPf.size();
        for (std::size_t k = 0; k < n; ++k)
            needed.push_back(tips.size() == n * n ? design.EndCapPf[k] - tips[k * n + k] * 1e12
                                                  : plan.CapacitorToFitPf[k]);
    } else {
        const TFittedCapacitors& fitted = build.FieldSolvedCapacitors();
        // The first and last entries belong to the end lines, which are no resonators, so both
        // lists start at resonator 0 as EndCapPf does.
        for (std::size_t k = 1; k + 1 < fitted.CapacitorToFitPf.size(); ++k) {
            plan.CapacitorToFitPf.push_back(fitted.CapacitorToFitPf[k]);
            needed.push_back(fitted.ResonatingPf[k] - fitted.TipPf[k]);
        }
    }
    for (std::size_t k = 0; k < needed.size(); ++k) {
        // The squared ratio is the slope dC/dN that holds when 1/C and 1/N differ by a constant,
        // as they do for a fixed series reactance at one frequency. With 2.0 pF needed and 1.8 pF
        // fitted, the slope is 0.81. Where nothing positive is needed or the ratio is not finite,
        // the slope falls back to 1.
        const double ratio = plan.CapacitorToFitPf[k] / needed[k];
        plan.CapacitorPerLoading.push_back(needed[k] > 0 && std::isfinite(ratio) ? ratio * ratio : 1.0);
    }
}

}  // namespace

// Throws for a realisation without bars, and when the bars as designed have no measured band,
// because Misfit compares each build with the nominal figures.
TTolerancePlan PlanTolerances(const TDesignBuild& build, const TSimulationChoice& choice)
{
    if (!HasBuilds(choice))
        throw SimulationError("Tolerances are studied on bars: choose the field-solved or the tapped bars.");
    TTolerancePlan plan;
    plan.Design = build.Design();
    plan.Nominal = IsBars(choice, TappedRealisation) ? TappedBuild(build) : FieldSolvedBuild(build);
    plan.Dimensions = DimensionsOf(plan.Nominal);
    plan.Lossless = choice.Lossless;
    plan.Window = ResponseWindowRange(plan.Design);
    FitCapacitors(plan, build, IsBars(choice, TappedRealisation));
    // SimulateBuild reads Design and Lossless from the plan, so this comes after both are set.
    plan.NominalFigures = SimulateBuild(plan, plan.Nominal);
    if (!plan.NominalFigures.Solved)
        throw SimulationError("The tolerances cannot be studied: the bars as designed have no measured band. " +
                              plan.NominalFigures.Refusal);
    return plan;
}

// Either stage can refuse, the array or the band measurement, and the reason ends up in the
// figures' Refusal.
TBuildFigures SimulateBuild(const TTolerancePlan& plan, const TBuiltBars& built)
{
    TLineArray array;
    std::string refusal;
    if (!ArrayOf(plan, built, array, refusal))
        return Refused(refusal);
    return Measured(plan, array);
}

// Returns one entry per dimension in plan order, or an empty list when cancelled, never a partial
// one. Throws if a step either way leaves no measurable band, since a difference needs both sides.
std::vector<TSensitivity> Sensitivities(const TTolerancePlan& plan, const std::atomic<bool>* cancel)
{
    const std::vector<double> nominalMaxwell = BarCapacitance(plan.Nominal.Bars);
    const TShapeDerivatives shape = ShapeDerivatives(plan.Nominal.Bars);
    const std::vector<double> values = ValuesOf(plan.Nominal);
    std::vector<TSensitivity> sensitivities;
    for (std::size_t i = 0; i < plan.Dimensions.size(); ++i) {
        if (cancel && cancel->load())
            return {};
        const TDimension& dimension = plan.Dimensions[i];
        // The ground-plane spacing moves the open ends' extension and the
        // pins as well: it is found by whole solutions.
        const std::vector<double>* dC = dimension.Kind == TDimensionKind::Width ? &shape.Width[dimension.Index]
                                        : dimension.Kind == TDimensionKind::Gap ? &shape.Gap[dimension.Index]
                                                                                : nullptr;
        TBuildFigures up, down;
        if (dC) {
            // The stepped bars' Maxwell matrix from the exact derivative;
            // the array follows it (admittances and open ends alike).
            const auto stepped = [&](double step) {
                // Each step starts from a fresh copy of the nominal matrix, so the upward step
                // does not leak into the downward one.
                std::vector<double> maxwell = nominalMaxwell;
                for (std::size_t j = 0; j < maxwell.size(); ++j) maxwell[j] += step * (*dC)[j];
                // The array is built before Measured is entered, so a refusal by BuiltBarsArray
                // leaves as an exception rather than as unsolved figures.
                return Measured(plan, BuiltBarsArray(plan.Design, plan.Nominal, maxwell));
            };
            up = stepped(DerivativeStep);
            down = stepped(-DerivativeStep);
        } else {
            // Line length, taps and capacitors take this path too. Both steps are set from the
            // nominal value, so the second does not add to the first.
            std::vector<double> steppedValues = values;
            steppedValues[i] = values[i] + DerivativeStep;
            up = SimulateBuild(plan, WithValues(plan.Nominal, steppedValues));
            steppedValues[i] = values[i] - DerivativeStep;
            down = SimulateBuild(plan, WithValues(plan.Nominal, steppedValues));
        }
        if (!up.Solved) RefuseSensitivity(dimension, up);
        if (!down.Solved) RefuseSensitivity(dimension, down);
        sensitivities.push_back(Difference(static_cast<int>(i), up, down));
    }
    return sensitivities;
}

std::vector<TSensitivity> RankedByEffect(std::vector<TSensitivity> sensitivities)
{
    // A dimension ranks by the larger of its two shifts in MHz, signs dropped: a centre shift of
    // -3 with a width change of 1 comes before 2 and 2.5. The return loss only breaks ties, and
    // full ties keep the incoming order.
    const auto effect = [](const TSensitivity& s) { return std::max(std::fabs(s.CentreMHz), std::fabs(s.BandwidthMHz)); };
    std::stable_sort(sensitivities.begin(), sensitivities.end(), [&effect](const TSensitivity& a, const TSensitivity& b) {
        if (effect(a) != effect(b)) return effect(a) > effect(b);
        return std::fabs(a.ReturnLossDb) > std::fabs(b.ReturnLossDb);
    });
    return sensitivities;
}

std::vector<double> DrawBuild(const TTolerancePlan& plan, const TTolerances& tolerances, std::uint64_t seed,
                              std::uint64_t index)
{
    // One number is drawn for each dimension in plan order, even where its tolerance is zero.
    // Changing one tolerance therefore leaves the relative deviations of the other dimensions as
    // they were for the same seed and index.
    std::mt19937_64 stream(StreamSeed(seed, index));
    std::vector<double> values;
    for (const TDimension& dimension : plan.Dimensions)
        values.push_back(dimension.Nominal + ToleranceOf(dimension, tolerances) * Deviation(stream, tolerances.Distribution));
    return values;
}

namespace {

// How far `miss` lies beyond `allowed`, as a share of it (1: at the limit).
double Share(double miss, double allowed)
{
    // With nothing allowed, a positive miss is infinitely far out and any other miss counts as
    // zero, which avoids dividing by zero. A negative miss, such as a return loss better than
    // nominal, gives no positive share.
    if (allowed > 0) return miss / allowed;
    return miss > 0 ? Infinity : 0;
}

}  // namespace

// The worst of three shares decides, each scaled to its own limit. With a bandwidth of 100 and an
// edge fraction of 0.02, edges may move by 2; an upper edge off by 3 gives at least 1.5. An
// unsolved build is infinitely far out.
double Misfit(const TTolerancePlan& plan, const TYieldCriterion& criterion, const TBuildFigures& figures)
{
    if (!figures.Solved)
        return Infinity;
    const TBuildFigures& nominal = plan.NominalFigures;
    const double edgeAllowed = criterion.EdgeFraction * static_cast<double>(plan.Design.Bandwidth);
    return std::max({Share(std::fabs(figures.LowerEdge - nominal.LowerEdge), edgeAllowed),
                     Share(std::fabs(figures.UpperEdge - nominal.UpperEdge), edgeAllowed),
                     Share(nominal.WorstReturnLoss - figures.WorstReturnLoss, criterion.ReturnLossMarginDb)});
}

bool Passes(const TTolerancePlan& plan, const TYieldCriterion& criterion, const TBuildFigures& figures)
{
    // The limit itself still passes.
    return figures.Solved && Misfit(plan, criterion, figures) <= 1;
}

// Solves the nominal array anew on each call, and returns an empty list if either array is
// refused. RunBuild calls TuningBetween directly with a nominal array solved once for the whole
// run.
std::vector<double> TuningOf(const TTolerancePlan& plan, const TBuiltBars& built)
{
    TLineArray nominal, array;
    std::string refusal;
    if (!ArrayOf(plan, plan.Nominal, nominal, refusal) || !ArrayOf(plan, built, array, refusal))
        return {};
    return TuningBetween(plan, nominal, built, array);
}

THistogram HistogramOf(const std::vector<double>& values, int count)
{
    THistogram histogram;
    if (values.empty() || count < 1)
        return histogram;
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    histogram.First = *least;
    histogram.BinWidth = (*most - *least) / count;
    // Equal values leave no width to divide, so they share a single bin of width zero.
    histogram.Counts.assign(histogram.BinWidth > 0 ? count : 1, 0);
    for (double v : values) {
        const int bin = histogram.BinWidth > 0 ? static_cast<int>((v - histogram.First) / histogram.BinWidth) : 0;
        // The largest value lands one past the end and is clamped into the last bin: from 0 to 10
        // in 5 bins, 10 / 2 = 5 becomes bin 4.
        ++histogram.Counts[std::clamp(bin, 0, static_cast<int>(histogram.Counts.size()) - 1)];
    }
    return histogram;
}

namespace {

// The least and most of |S21| and |S11| in dB at each frequency, over the
// builds one worker ran.
struct TEnvelopeSum {
    // The least start at plus infinity and the most at minus infinity, so the first build added
    // replaces both.
    std::vector<double> s21Least, s21Most, s11Least, s11Most;
    // Tells whether a response was added at all; without it the infinities would pass for an
    // envelope.
    bool any = false;

    explicit TEnvelopeSum(int points)
        : s21Least(points, Infinity), s21Most(points, -Infinity), s11Least(points, Infinity), s11Most(points, -Infinity)
    {
    }
    void Add(int i, const TSParameters& s)
    {
        const double s21 = MagnitudeDb(s.S21), s11 = MagnitudeDb(s.S11);
        s21Least[i] = std::min(s21Least[i], s21);
        s21Most[i] = std::max(s21Most[i], s21);
        s11Least[i] = std::min(s11Least[i], s11);
        s11Most[i] = std::max(s11Most[i], s11);
    }
    // Both sums must cover the same frequencies, as the arrays are matched by index.
    void Merge(const TEnvelopeSum& other)
    {
        for (std::size_t i = 0; i < s21Least.size(); ++i) {
            s21Least[i] = std::min(s21Least[i], other.s21Least[i]);
            s21Most[i] = std::max(s21Most[i], other.s21Most[i]);
            s11Least[i] = std::min(s11Least[i], other.s11Least[i]);
            s11Most[i] = std::max(s11Most[i], other.s11Most[i]);
        }
        any = any || other.any;
    }
};

std::vector<double> EnvelopeFrequencies(const TTolerancePlan& plan, int points)
{
    std::vector<double> f;
    // A single point sits at the window's start, since points - 1 would divide by zero. Five
    // points from 900 to 1100 step by 50 and include both ends; zero points give an empty list,
    // which turns the envelope off.
    for (int i = 0; i < points; ++i)
        f.push_back(points == 1 ? plan.Window.First
                                : plan.Window.First + (plan.Window.Last - plan.Window.First) * i / (points - 1));
    return f;
}

// One build: drawn, solved, measured, its tuning found and its response
// added to the worker's envelope.
TBuildResult RunBuild(const TTolerancePlan& plan, const TMonteCarloSettings& settings, const TLineArray& nominal,
                      const std::vector<double>& frequencies, std::uint64_t index, TEnvelopeSum& envelope)
{
    TBuildResult result;
    // The drawn values are kept before anything can be refused, so a failed build can still be
    // looked up.
    result.Values = DrawBuild(plan, settings.Tolerances, settings.Seed, index);
    const TBuiltBars built = WithValues(plan.Nominal, result.Values);
    TLineArray array;
    std::string refusal;
    if (!ArrayOf(plan, built, array, refusal)) {
        result.Figures = Refused(refusal);
        return result;
    }
    result.Figures = Measured(plan, array);
    result.Pass = Passes(plan, settings.Criterion, result.Figures);
    // Tuning and envelope cover only builds with a measured band, including those that miss the
    // criterion.
    if (!result.Figures.Solved)
        return result;
    result.TuningPf = TuningBetween(plan, nominal, built, array);
    if (!frequencies.empty()) {
        const TResponseNetwork network(plan.Lossless ? array : WithUnloadedQ(array, plan.Design));
        for (std::size_t i = 0; i < frequencies.size(); ++i) envelope.Add(static_cast<int>(i), network.ForwardAt(frequencies[i]));
        envelope.any = true;
    }
    return result;
}

double ShareQuantile(std::vector<double> magnitudes, double share)
{
    if (magnitudes.empty())
        return 0;
    std::sort(magnitudes.begin(), magnitudes.end());
    // Nearest rank: the smallest magnitude that at least this share of the values does not exceed.
    // For a share of 0.95 over 10 values, 9.5 rounds up to the 10th. The clamp keeps the rank from
    // 1 to the count.
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(magnitudes.size())));
    return magnitudes[std::clamp<std::size_t>(index, 1, magnitudes.size()) - 1];
}

void Summarise(const TTolerancePlan& plan, const TMonteCarloSettings& settings, const std::vector<char>& ran,
               TMonteCarloResult& result)
{
    std::vector<double> centres, returnLosses;
    const std::size_t resonators = plan.Nominal.EndCapPf.size();
    std::vector<std::vector<double>> tuning(resonators);
    double worst = -Infinity;
    for (std::size_t i = 0; i < result.Builds.size(); ++i) {
        if (!ran[i])
            continue;
        const TBuildResult& build = result.Builds[i];
        // A refused build counts as completed but not as passed, so it lowers the yield while
        // staying out of the histograms and the tuning. With 100 completed, 10 of them refused and
        // 81 passed, the yield is 0.81.
        ++result.Completed;
        result.Passed += build.Pass ? 1 : 0;
        if (!build.Figures.Solved)
            continue;
        centres.push_back(build.Figures.Centre);
        returnLosses.push_back(build.Figures.WorstReturnLoss);
        for (std::size_t k = 0; k < resonators && k < build.TuningPf.size(); ++k)
            tuning[k].push_back(std::fabs(build.TuningPf[k]));
        const double misfit = Misfit(plan, settings.Criterion, build.Figures);
        // Only solved builds compete for the worst, and a tie keeps the lowest index, so the
        // choice does not depend on the threads.
        if (misfit > worst) {
            worst = misfit;
            result.Worst = static_cast<int>(i);
        }
    }
    result.Yield = result.Completed > 0 ? static_cast<double>(result.Passed) / result.Completed : 0;
    result.Centre = HistogramOf(centres, HistogramBins);
    result.ReturnLoss = HistogramOf(returnLosses, HistogramBins);
    for (const std::vector<double>& magnitudes : tuning) result.TuningRangePf.push_back(ShareQuantile(magnitudes, TunedShare));
}

}  // namespace

TMonteCarloResult RunMonteCarlo(const TTolerancePlan& plan, const TMonteCarloSettings& settings,
                                const TProgress& progress, const std::atomic<bool>* cancel)
{
    const int builds = std::max(0, settings.Builds);
    // Solved once before the threads start and only read by them. A refusal here goes straight to
    // the caller.
    const TLineArray nominal = BuiltBarsArray(plan.Design, plan.Nominal);
    const std::vector<double> frequencies = EnvelopeFrequencies(plan, std::max(0, settings.EnvelopePoints));
    // hardware_concurrency may return 0 when the count is unknown.
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(settings.Threads > 0 ? settings.Threads : hardware, 1, std::max(1, builds));

    TMonteCarloResult result;
    result.Builds.resize(builds);
    // One char per build rather than vector<bool>, whose packed bits would let two threads write
    // to the same byte.
    std::vector<char> ran(builds, 0);
    // Each worker has its own envelope, so adding responses needs no lock.
    std::vector<TEnvelopeSum> envelopes(threads, TEnvelopeSum(static_cast<int>(frequencies.size())));
    std::atomic<int> next{0};
    // Guards the count of finished builds, the progress callback and the stored exception.
    std::mutex reporting;
    int done = 0;
    std::exception_ptr fault;

    const auto work = [&](int worker) {
        try {
            // The atomic increment hands each index to one worker only, so each writes its own
            // elements of Builds and ran without a lock.
            for (int i = next++; i < builds; i = next++) {
                if (cancel && cancel->load())
                    return;
                result.Builds[i] = RunBuild(plan, settings, nominal, frequencies, static_cast<std::uint64_t>(i),
                                            envelopes[worker]);
                ran[i] = 1;
                // The lock covers the callback as well: calls never overlap and the count rises by
                // one each time, but a slow callback holds up the other workers. It may run on any
                // of the threads.
                const std::lock_guard<std::mutex> lock(reporting);
                ++done;
                if (progress)
                    progress(done, builds);
            }
        } catch (...) {
            // An exception that left a thread would terminate the program. The first is kept for
            // the caller; the worker that threw stops, while the others go on to the end of the
            // builds.
            const std::lock_guard<std::mutex> lock(reporting);
            if (!fault)
                fault = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    // The calling thread is worker 0, so the pool holds one thread fewer than the count and a
    // single-threaded run starts none.
    work(0);
    // Joining comes before the rethrow and before any result is read: the workers refer to locals
    // of this function, and their writes are visible only after it.
    for (std::thread& worker : pool) worker.join();
    if (fault)
        std::rethrow_exception(fault);

    // Judged by builds left undone, not by the flag, so a cancel that arrives after the last build
    // was taken does not mark the result.
    result.Cancelled = std::find(ran.begin(), ran.end(), 0) != ran.end();
    Summarise(plan, settings, ran, result);
    // Least and most do not depend on the order of merging, so the envelope is the same for any
    // number of threads.
    for (std::size_t t = 1; t < envelopes.size(); ++t) envelopes[0].Merge(envelopes[t]);
    if (envelopes[0].any) {
        result.Envelope = {frequencies, envelopes[0].s21Least, envelopes[0].s21Most, envelopes[0].s11Least,
                           envelopes[0].s11Most};
    }
    return result;
}
