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
// ends. The bars are
// simulated with their full field-solved Maxwell matrix (BarCapacitance),
// the couplings of lines that are not neighbours included. Each realisation is one row of Realisations(), a name
// and a function; the response window lists the rows in order and
// simulates the one chosen. A TDesignBuild carries the design to them and
// keeps what several rows share and is costly to find, computed on first
// use and kept while the design stays.
//
// Losses are the design's: the record's UnloadedQ is the Q of a resonator,
// which WithUnloadedQ turns into the Q of its lines (LineQualityFactor).
//
// Qt-free.
#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "Bars.h"
#include "ComblineData.h"
#include "Response.h"
#include "Tapped.h"

// A finished design on its way to being built.
class TDesignBuild {
public:
    // In the design's default housing (DefaultHousing), or in `housing`.
    explicit TDesignBuild(const TComblineData& design);
    TDesignBuild(const TComblineData& design, const THousing& housing) : design_(design), housing_(housing) {}
    const TComblineData& Design() const { return design_; }
    const THousing& Housing() const { return housing_; }
    // SynthesiseBars of the design, solved on first use and kept (or its
    // BarSynthesisError, thrown again on every call).
    const TBarSection& FieldSolvedBars() const;
    // TapDesign of the design, likewise kept (or its TappedDesignError).
    const TTappedDesign& TappedDesign() const;

private:
    TComblineData design_;
    THousing housing_;
    mutable std::optional<TBarSection> bars_;
    mutable std::exception_ptr barsFailure_;
    mutable std::optional<TTappedDesign> tapped_;
    mutable std::exception_ptr tappedFailure_;
};

struct TRealisation {
    std::string_view Name;
    std::string_view Description;  // one sentence: what is simulated
    // The lossless array; throws DesignError (SimulationError or a
    // synthesis's error) with a plain sentence when it cannot be built.
    TLineArray (*Build)(const TDesignBuild& build);
};

// Every realisation, in the order the response window lists them.
const std::vector<TRealisation>& Realisations();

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
};

// The lossless array of built bars: their field-solved Maxwell matrix, the
// electrical length theta0 LineLengthMm / (the design's LineLengthMm) at
// f0, each resonator's capacitor, the ports. Throws a BarSynthesisError
// (which gap or width, why) for bars the field solver refuses and a
// SimulationError for what the simulation cannot represent.
TLineArray BuiltBarsArray(const TComblineData& design, const TBuiltBars& built);

// The built bars of the field-solved and the tapped realisations, as
// FieldSolvedBars and TappedBars simulate them.
TBuiltBars FieldSolvedBuild(const TDesignBuild& build);
TBuiltBars TappedBuild(const TDesignBuild& build);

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
TLineArray SimulatedArray(const TDesignBuild& build, const TSimulationChoice& choice);

// Whether the design's unloaded Q is a loss the simulation can apply: a
// positive finite number. The design run allows a Q of zero or below
// (from a negative ground-plane spacing or material factor).
bool HasUnloadedQ(const TComblineData& design);

// The array with the conductor loss of resonators of the design's unloaded
// Q; unchanged (lossless) where HasUnloadedQ is false.
TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design);

// What the field-solved coupled bars ask of the builder in their housing.
// Lines 0 .. n+1: the resonators 1 .. n, and the input and output lines,
// whose capacitor takes up their feed pin's susceptance at f0
// (FeedCompensationPf; fit where the fringe leaves it positive).
struct TFittedCapacitors {
    std::vector<double> TipPf;             // each line's own tip capacitance (the matrix's diagonal), pF
    std::vector<double> ResonatingPf;      // the whole loading each resonator needs, pF
    std::vector<double> CapacitorToFitPf;  // ResonatingPf less TipPf
};
// Throws as FieldSolvedBars does.
TFittedCapacitors FieldSolvedCapacitors(const TDesignBuild& build);
// The same for the coupled bars `bars` (lines 0 .. n+1) of a finished design.
TFittedCapacitors FittedCapacitors(const TComblineData& design, const TBarSection& bars, const THousing& housing);
// The open ends' capacitance matrix of the field-solved bars, farads,
// (n + 2) x (n + 2) row-major (OpenEndCapacitance).
std::vector<double> FieldSolvedTipCapacitance(const TDesignBuild& build);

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
