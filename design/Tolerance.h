// What the workshop must hold: the sensitivities of a realisation of bars
// to each of its dimensions, a Monte Carlo of its builds, their yield and
// the tuning range the loading capacitors need.
//
// A build is the realisation (field-solved coupled lines or tapped bars,
// Realisation.h) with every dimension a workshop cuts or fits drawn
// independently: each width and gap, the line length, each tap, each
// loading capacitor and the ground-plane spacing. It is re-solved in the
// field solver (a changed gap changes the whole capacitance matrix) and
// becomes its array through BuiltBarsArray, the function the realisations
// themselves use, with the conductor loss of the design's unloaded Q as the
// response window applies it; its band is measured as the response window
// measures it (MeasureResponse).
//
// Sensitivities are the tangents of the measured band, per step of the
// dimension (0.01 mm or 0.01 pF), by central differences over a tenth of
// the step. For widths, gaps and the
// ground-plane spacing the capacitance matrix of the stepped bars is the
// field solver's exact shape derivative (EdgeDerivative, Bars.h) applied to
// the nominal matrix, not a new field solution: a width or gap moves every
// edge beyond it, and C / eps depends on the widths and gaps over b only,
// so dC/db = -(1/b) sum x dC/dx over every width and gap x.
//
// The draws are reproducible on any machine and for any number of threads:
// build i draws from its own std::mt19937_64 (whose output the C++ standard
// fixes for every seed), seeded by the SplitMix64 mix of the run's seed and
// i; uniform numbers from its top 53 bits, normal ones by Marsaglia's polar
// method with a logarithm of our own (std::log is the library's, and its
// last bit may differ between libraries), so no std distribution is used.
//
// The tuning of a build's resonator is the change of its capacitor that
// brings its resonance with its neighbours short-circuited, omega C =
// Y_kk cot theta (the comb line's synchronous tuning, the way the design
// tunes its resonators), back to the nominal build's: Y_kk is the build's
// own diagonal admittance and theta its own line length at f0.
//
// Qt-free.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Realisation.h"

enum class TDimensionKind { Width, Gap, LineLength, Tap, Capacitor, GroundPlane };

// One dimension of a build: a width or gap of the bars (Index counts them
// as the section does), the line length, a tap (0 input, 1 output), a
// resonator's capacitor (0 .. n-1) or the ground-plane spacing.
struct TDimension {
    TDimensionKind Kind;
    int Index;
    std::string Name;  // "Width of line 3", "Gap 3-4", "C2", ...
    double Nominal;    // mm, or pF for a capacitor
    bool InPicofarads() const { return Kind == TDimensionKind::Capacitor; }
};

enum class TDistribution { Uniform, Normal };

// The workshop's tolerances, each the limit of its deviation: the half
// width of a uniform draw, 3 sigma of a normal one.
struct TTolerances {
    double WidthGapMm = 0.02;       // every width and gap
    double LineLengthMm = 0.05;
    double TapMm = 0.1;
    double CapacitorPercent = 2;
    double GroundPlaneMm = 0.02;
    TDistribution Distribution = TDistribution::Uniform;
};

// The limit of one dimension's deviation, in its own unit.
double ToleranceOf(const TDimension& dimension, const TTolerances& tolerances);
// Its standard deviation: limit / sqrt 3 uniform, limit / 3 normal.
double StandardDeviationOf(const TDimension& dimension, const TTolerances& tolerances);

// What a build passes by: its worst in-band return loss no more than
// ReturnLossMarginDb below the nominal build's, each band edge within
// EdgeFraction of the design's bandwidth of the nominal build's edge.
struct TYieldCriterion {
    double ReturnLossMarginDb = 3;
    double EdgeFraction = 0.01;
};

// The measured band of one build, or why it has none.
struct TBuildFigures {
    bool Solved = false;  // false: Refusal says why (a refused gap, no band in the window)
    std::string Refusal;
    double LowerEdge = 0;        // MHz
    double UpperEdge = 0;        // MHz
    double Centre = 0;           // MHz, the edges' midpoint
    double Width = 0;            // MHz
    double WorstReturnLoss = 0;  // dB, in band
};

// A realisation made ready for its builds.
struct TTolerancePlan {
    TComblineData Design;
    TBuiltBars Nominal;
    std::vector<TDimension> Dimensions;
    bool Lossless = false;
    TBuildFigures NominalFigures;
    TFrequencyWindow Window{};  // the response window's span, for the envelope
    // Each resonator's capacitor to fit as designed, pF (the resonating
    // capacitance where the bars have no housing), and how far it moves
    // for a change of the loading it gives at f0: behind its current path
    // (CapacitorToFitPf of Housing.h, C = C_n / (1 + omega0^2 L C_n)),
    // dC / dC_n = (C / C_n)^2; 1 without a housing. Empty: 1 for every one.
    std::vector<double> CapacitorToFitPf;
    std::vector<double> CapacitorPerLoading;
};

// Whether the choice is a realisation of bars the tolerances can be studied
// on (field-solved or tapped).
bool HasBuilds(const TSimulationChoice& choice);

// The plan of the chosen realisation; throws a DesignError with a plain
// sentence when it has no bars (the designed network, the printed bars),
// when it cannot be built, or when its nominal build has no pass band.
TTolerancePlan PlanTolerances(const TDesignBuild& build, const TSimulationChoice& choice);

// The dimensions of built bars, in the order widths, gaps, line length,
// taps, capacitors, ground-plane spacing; their values in that order, and
// the bars of other values.
std::vector<TDimension> DimensionsOf(const TBuiltBars& built);
std::vector<double> ValuesOf(const TBuiltBars& built);
TBuiltBars WithValues(TBuiltBars built, const std::vector<double>& values);

// The figures of one build, simulated as the plan says.
TBuildFigures SimulateBuild(const TTolerancePlan& plan, const TBuiltBars& built);

// The change of a dimension by one step: 0.01 mm or 0.01 pF.
inline constexpr double SensitivityStep = 0.01;

struct TSensitivity {
    int Dimension;           // index into the plan's Dimensions
    double CentreMHz;        // per step
    double BandwidthMHz;     // per step
    double ReturnLossDb;     // worst in-band return loss, per step
};

// Every dimension's sensitivity, in the plan's order; throws a DesignError
// when a stepped build cannot be measured. `cancel` (may be null) stops it:
// the result is then empty.
std::vector<TSensitivity> Sensitivities(const TTolerancePlan& plan, const std::atomic<bool>* cancel = nullptr);
// The same ranked by effect: the largest of |centre| and |bandwidth| per
// step first, the return loss breaking ties.
std::vector<TSensitivity> RankedByEffect(std::vector<TSensitivity> sensitivities);

// The values of build `index` of a run of seed `seed`, one draw per
// dimension in the plan's order from the build's own stream.
std::vector<double> DrawBuild(const TTolerancePlan& plan, const TTolerances& tolerances, std::uint64_t seed,
                              std::uint64_t index);

struct TMonteCarloSettings {
    TTolerances Tolerances;
    TYieldCriterion Criterion;
    int Builds = 1000;
    std::uint64_t Seed = 1;
    int Threads = 0;           // 0: the machine's hardware threads
    int EnvelopePoints = 401;  // over the plan's Window; 0: no envelope
};

struct TBuildResult {
    std::vector<double> Values;  // the plan's Dimensions
    TBuildFigures Figures;
    bool Pass = false;
    // each resonator's change of its capacitor to fit back onto the nominal
    // resonance, pF
    std::vector<double> TuningPf;
};

struct THistogram {
    double First = 0;      // lower end of the first bin
    double BinWidth = 0;
    std::vector<int> Counts;
};
// count bins from the least value to the greatest, the greatest in the
// last bin; a single value (or all equal) in one bin of width 0.
THistogram HistogramOf(const std::vector<double>& values, int count);

struct TEnvelope {
    std::vector<double> Frequency;  // MHz
    std::vector<double> S21Least, S21Most;  // dB over the solved builds
    std::vector<double> S11Least, S11Most;
};

struct TMonteCarloResult {
    std::vector<TBuildResult> Builds;  // all of them; those not run when cancelled stay empty
    int Completed = 0;
    bool Cancelled = false;
    int Passed = 0;
    double Yield = 0;  // Passed / builds run
    int Worst = -1;    // the solved build furthest outside the criterion, -1 if none solved
    THistogram Centre;       // MHz, solved builds
    THistogram ReturnLoss;   // dB, solved builds
    TEnvelope Envelope;
    // Each resonator's tuning range, pF: 99 % of the solved builds need a
    // change of their capacitor to fit no larger than this either way.
    std::vector<double> TuningRangePf;
};

inline constexpr int HistogramBins = 20;
inline constexpr double TunedShare = 0.99;

// Whether a build passes, and how far outside the criterion it lies (the
// larger of its edges' misses over the allowed one and its return loss's
// shortfall over the margin; at most 1 passes).
bool Passes(const TTolerancePlan& plan, const TYieldCriterion& criterion, const TBuildFigures& figures);
double Misfit(const TTolerancePlan& plan, const TYieldCriterion& criterion, const TBuildFigures& figures);

// The capacitor changes that retune each resonator of `built` onto the
// nominal build's resonance; empty if its array cannot be made.
std::vector<double> TuningOf(const TTolerancePlan& plan, const TBuiltBars& built);

// Called with the builds done and the total, from one thread at a time.
using TProgress = std::function<void(int done, int total)>;

// N builds in a pool of worker threads, cancellable through `cancel`
// (may be null). Bit-identical for a seed whatever Threads is.
TMonteCarloResult RunMonteCarlo(const TTolerancePlan& plan, const TMonteCarloSettings& settings,
                                const TProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);
