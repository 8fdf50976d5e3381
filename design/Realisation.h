// What a design becomes when it is built, as the response simulates it.
//
// A realisation turns a finished design into the TLineArray of Response.h:
// "As designed" is the network the design run wrote into the record
// (DesignedArray); "Printed bars" the bars the results window prints;
// "Field-solved bars" the bars SynthesiseBars finds; "Tapped bars" the n
// resonator bars of the tapped realisation (TapDesign), fed at their taps
// with no input and output lines. The field-solved and tapped bars stand in
// their housing (Housing.h): each tip's fringe field and the tip-to-tip
// capacitances (OpenEnd.h) load the open ends beside the capacitor fitted
// there, and the ports reach the bars through the feed pins (Feed.h), at
// the taps or, for the coupled form, at the input and output lines' open
// ends. The bars are simulated with their full field-solved Maxwell matrix
// (BarCapacitance), the couplings of lines that are not neighbours
// included. Each realisation is one row of Realisations(), a name and a
// function; the response window lists the rows in order and simulates the
// one chosen. A TDesignBuild carries the design to them and keeps what
// several rows share and is costly to find, computed on first use and kept
// while the design stays.
//
// Losses are the design's: the record's UnloadedQ is the Q of a resonator,
// which WithUnloadedQ turns into the Q of its lines (LineQualityFactor).
//
// Qt-free.
#pragma once

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Bars.h"
#include "ComblineData.h"
#include "DesignError.h"
#include "Response.h"
#include "Tapped.h"

// A fact of one design, found once on first use by whichever thread asks
// first (the others wait for it), and kept while the design stays; or the
// DesignError that refused it, kept and thrown again on every call. Any
// other exception (no answer about the design) leaves it to be found again.
// A mutex, not std::call_once: an exception leaving call_once deadlocks
// the next call under some thread libraries and ThreadSanitizer.
template <class T>
class TFoundOnce {
public:
    template <class Find>
    const T& Get(Find find) const
    {
        if (!found_.load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!found_.load(std::memory_order_relaxed)) {
                try {
                    value_.emplace(find());
                } catch (const DesignError&) {
                    failure_ = std::current_exception();
                }
                found_.store(true, std::memory_order_release);
            }
        }
        if (failure_)
            std::rethrow_exception(failure_);
        return *value_;
    }
    // Found or refused already: Get returns at once.
    bool Found() const { return found_.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    mutable std::exception_ptr failure_;
    mutable std::atomic<bool> found_{false};
};

// How many realisations Realisations() lists.
inline constexpr std::size_t RealisationCount = 4;

// What the field-solved coupled bars ask of the builder in their housing.
// Lines 0 .. n+1: the resonators 1 .. n, and the input and output lines,
// whose capacitor takes up their feed pin's susceptance at f0
// (FeedCompensationPf; fit where the fringe leaves it positive).
struct TFittedCapacitors {
    std::vector<double> TipPf;             // each line's own tip capacitance (the matrix's diagonal), pF
    std::vector<double> ResonatingPf;      // the whole loading each resonator needs, pF
    std::vector<double> CapacitorToFitPf;  // ResonatingPf less TipPf, behind its path (CapacitorToFitPf)
};

// The build of one finished design: the record and every fact derived from
// it that is costly to find, each found at most once, when first needed,
// and safe to ask for from any thread. The results window makes one per
// Calculate and hands it, shared and read-only (TSharedBuild), to every
// window it opens and to every export; a fact that takes long is asked for
// first on a worker thread, so the window that shows it only reads it.
// A further fact of the design belongs here, as one more TFoundOnce.
class TDesignBuild {
public:
    // In the design's default housing (DefaultHousing), or in `housing`.
    explicit TDesignBuild(const TComblineData& design);
    TDesignBuild(const TComblineData& design, const THousing& housing) : design_(design), housing_(housing) {}
    TDesignBuild(const TDesignBuild&) = delete;
    TDesignBuild& operator=(const TDesignBuild&) = delete;

    const TComblineData& Design() const { return design_; }
    const THousing& Housing() const { return housing_; }
    // SynthesiseBars of the design (or its BarSynthesisError).
    const TBarSection& FieldSolvedBars() const;
    // TapDesign of the design (or its TappedDesignError).
    const TTappedDesign& TappedDesign() const;
    // Whether TappedDesign has been searched for already.
    bool TappedDesignKnown() const { return tapped_.Found(); }
    // The Maxwell matrix (BarCapacitance) of the printed bars in the
    // field-solved section (PrintedSection), which the printed realisation
    // simulates and the bar table compares with the network (or the
    // refusal of either).
    const std::vector<double>& PrintedCapacitance() const;
    // FittedCapacitors of FieldSolvedBars in the build's housing (or why
    // they cannot be built, as FieldSolvedBars throws it).
    const TFittedCapacitors& FieldSolvedCapacitors() const;
    // The lossless array of realisation `index` of Realisations() (or why
    // it cannot be built).
    const TLineArray& Array(std::size_t index) const;
    // Whether Array(index) is found or refused already, so that asking for
    // it takes no time.
    bool HasArray(std::size_t index) const;

private:
    TComblineData design_;
    THousing housing_;
    TFoundOnce<TBarSection> bars_;
    TFoundOnce<TTappedDesign> tapped_;
    TFoundOnce<std::vector<double>> printedCapacitance_;
    TFoundOnce<TFittedCapacitors> fittedCapacitors_;
    std::array<TFoundOnce<TLineArray>, RealisationCount> arrays_;
};

// The build as the windows and exports share it.
using TSharedBuild = std::shared_ptr<const TDesignBuild>;

struct TRealisation {
    std::string_view Name;
    std::string_view Key;          // the command line's word for it (--realisation)
    std::string_view Description;  // one sentence: what is simulated
    // The lossless array; throws DesignError (SimulationError or a
    // synthesis's error) with a plain sentence when it cannot be built,
    // and then what builds the design instead (CoupledBarsInstead and its
    // kin, which may find the other realisation).
    TLineArray (*Build)(const TDesignBuild& build);
    // Built at once, with no field solution: a window builds it on its own
    // thread; every other is found on a worker thread first.
    bool Quick = false;
};

// Every realisation, in the order the response window lists them.
const std::vector<TRealisation>& Realisations();
// The index in Realisations() of the one with this Key, or nothing.
std::optional<std::size_t> RealisationOfKey(std::string_view key);
// The realisation the tapped bars build (TappedBars), and the field-solved
// one (FieldSolvedBars): the Bars window's two choices.
inline constexpr std::size_t TappedRealisation = 3;
inline constexpr std::size_t FieldSolvedRealisation = 2;

// The realisations themselves: their refusals give the reason alone.

// The network as designed: DesignedArray of the record.
TLineArray AsDesigned(const TDesignBuild& build);
// The bars as the results window prints them: its resonator widths
// (Width[1..n], mm) and the gaps between resonators (Spacing[1..n-1]),
// with the field-solved input and output lines and their gaps (which it
// does not print), every resonator loaded by the printed end capacitance
// (EndCap, rounded to 0.1 pF).
TLineArray PrintedBars(const TDesignBuild& build);
// The field-solved bars in their housing: every resonator's whole loading
// the exact resonating capacitance (ExactEndCapPf), the open ends'
// capacitance matrix, the feed pins on the input and output lines at their
// open ends (OpenEndPinHeightMm).
TLineArray FieldSolvedBars(const TDesignBuild& build);
// The tapped realisation: n field-solved bars, each with its own loading
// capacitance, the ports at the taps on resonators 1 and n (TappedArray).
TLineArray TappedBars(const TDesignBuild& build);
// The section PrintedBars simulates.
TBarSection PrintedSection(const TDesignBuild& build);
// The printed bars in a field-solved section of the design: the record's
// resonator widths (Width[1..n], mm) and the gaps between resonators
// (Spacing[1..n-1]) in place of the solved ones; the input and output
// lines and their gaps, which the results window does not print, stay the
// field solution's. Throws a SimulationError that names the resonator or
// the gap when a printed width or gap is not a positive number (the
// numbers in it with a decimal point).
TBarSection PrintedSection(const TComblineData& design, const TBarSection& fieldSolved);

// Bars as a workshop builds them: the cross-section, the length of the
// lines, each resonator's loading capacitor and, for the tapped bars, the
// two taps. Every realisation of bars, and every build of the tolerance
// runs (Tolerance.h), becomes its array through BuiltBarsArray, so that
// whatever the array of a realisation gains, its builds gain too.
struct TBuiltBars {
    TBarSection Bars;               // n + 2 lines, or n resonators when Tapped
    double LineLengthMm = 0;        // the bars' length; the design's LineLengthMm as designed
    std::vector<double> EndCapPf;   // resonators 1 .. n
    bool Tapped = false;            // ports at the taps on resonators 1 and n, no end lines
    double TapInMm = 0;             // from the short-circuited end
    double TapOutMm = 0;
    // The housing they stand in (open ends, feed pins); none: bare TEM bars.
    std::optional<THousing> Housing;
    // Tapped: the design's open ends' matrix (TTappedDesign::Tips) and its
    // capacitors' paths' (TTappedDesign::Paths), which the workshop's
    // tolerances move by far less than they move the lines.
    std::vector<double> Tips;
    std::vector<double> Paths;
};

// The lossless array of built bars: their field-solved Maxwell matrix, the
// electrical length theta0 LineLengthMm / (the design's LineLengthMm) at
// f0, each resonator's capacitor, the ports. Throws a BarSynthesisError
// (which gap or width, why) for bars the field solver refuses and a
// SimulationError for what the simulation cannot represent.
TLineArray BuiltBarsArray(const TComblineData& design, const TBuiltBars& built);
// The same with the bars' Maxwell matrix given, C / eps (BarCapacitance of
// built.Bars, or one stepped along its shape derivative): the open ends'
// capacitances follow it as the admittances do.
TLineArray BuiltBarsArray(const TComblineData& design, const TBuiltBars& built, const std::vector<double>& maxwell);

// The built bars of the field-solved and the tapped realisations, as
// FieldSolvedBars and TappedBars simulate them.
TBuiltBars FieldSolvedBuild(const TDesignBuild& build);
TBuiltBars TappedBuild(const TDesignBuild& build);
// What builds a design that one realisation cannot build, where the
// program can tell, as one sentence for the refusal to end with: the
// coupled-line bars (FieldSolvedBars), the tapped bars (TappedDesign), or,
// where neither builds it, a narrower bandwidth or a shorter line, which
// ease every coupling the network asks for (the couplings grow with the
// fractional bandwidth through the inverters J, the inner ones as tan
// theta0 J). Each finds what it needs in the build, once.
// When the coupled-line bars cannot be built. With `search` false the
// tapped design is not searched for (half a second for twenty resonators)
// unless the build has it already: the sentence then points to the Bar
// Dimensions window's "tapped" choice.
std::string CoupledBarsInstead(const TDesignBuild& build, bool search = true);
// When the tapped bars cannot be built (the coupled bars are searched for
// always: their synthesis is a tenth of the tapped design's time):
std::string TappedBarsInstead(const TDesignBuild& build, bool search = true);
// When the printed bars cannot be built:
std::string PrintedBarsInstead(const TDesignBuild& build, bool search = true);

// What keeps the printed bars from being cut as printed: each resonator
// whose printed width (Width[1..n], mm) and each gap between resonators
// whose printed gap (Spacing[1..n-1], mm) is not a positive finite number,
// widths first, in order. The results window's warning and the refusal of
// PrintedSection are both made from this list.
struct TPrintedBarFault {
    bool IsGap;           // false: resonator Index's width; true: the gap between resonators Index and Index + 1
    int Index;
    long double Printed;  // mm, as printed
};
std::vector<TPrintedBarFault> PrintedBarFaults(const TComblineData& design);

// What is simulated of a design: one of Realisations() (by its index) and
// whether its lines lose. The response window's choice; the Touchstone
// file writes the same network.
struct TSimulationChoice {
    std::size_t Realisation = 0;  // "As designed"
    bool Lossless = false;
};

// The array of the choice: the realisation's, with the conductor loss of
// the design's unloaded Q unless Lossless or the Q cannot be applied
// (HasUnloadedQ). Throws as the realisation's Build does.
// The realisation's array is the build's own (Array), found once.
TLineArray SimulatedArray(const TDesignBuild& build, const TSimulationChoice& choice);

// Whether the design's unloaded Q is a loss the simulation can apply: a
// positive finite number. The design run allows a Q of zero or below
// (from a negative ground-plane spacing or material factor).
bool HasUnloadedQ(const TComblineData& design);

// The array with the conductor loss of resonators of the design's unloaded
// Q; unchanged (lossless) where HasUnloadedQ is false.
TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design);

// FittedCapacitors for the coupled bars `bars` (lines 0 .. n+1) of a
// finished design in `housing`.
TFittedCapacitors FittedCapacitors(const TComblineData& design, const TBarSection& bars, const THousing& housing);

// The capacitor that takes up a feed pin's susceptance at the open end of
// an input or output line, pF (PinCompensatingCapacitance): the whole
// loading that line needs.
double FeedCompensationPf(const TComblineData& design, const THousing& housing);

// Where the feed pins stand: each pin's axis above the short-circuit wall,
// mm, on the line it feeds (the input and output lines at their open ends,
// or resonators 1 and n at their taps), and the pins' diameter.
struct TFeedPins {
    double PortInMm;
    double PortOutMm;
    double DiameterMm;
};
TFeedPins CoupledFeedPins(const TDesignBuild& build);
// Throws the tapped design's TappedDesignError.
TFeedPins TappedFeedPins(const TDesignBuild& build);

// The housing's inner dimensions around the field-solved coupled bars (the
// input line's outer edge to the output line's) or around the tapped bars
// (resonator 1's outer edge to resonator n's). Throw as the bars do.
THousingSize CoupledHousingSize(const TDesignBuild& build);
THousingSize TappedHousingSize(const TDesignBuild& build);
