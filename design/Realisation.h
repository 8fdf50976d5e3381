// What a design becomes when it is built, as the response simulates it.
//
// A realisation turns a finished design into the TLineArray of Response.h:
// "As designed" is the network the design run wrote into the record
// (DesignedArray); "Printed bars" the bars the results window prints;
// "Field-solved bars" the bars SynthesiseBars finds; "Tapped bars" the n
// resonator bars of the tapped realisation (TapDesign), fed at their taps
// with no input and output lines. The bars are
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
    explicit TDesignBuild(const TComblineData& design) : design_(design) {}
    const TComblineData& Design() const { return design_; }
    // SynthesiseBars of the design, solved on first use and kept (or its
    // BarSynthesisError, thrown again on every call).
    const TBarSection& FieldSolvedBars() const;
    // TapDesign of the design, likewise kept (or its TappedDesignError).
    const TTappedDesign& TappedDesign() const;
    // Whether TappedDesign has been searched for already.
    bool TappedDesignKnown() const { return tapped_ || tappedFailure_; }

private:
    TComblineData design_;
    mutable std::optional<TBarSection> bars_;
    mutable std::exception_ptr barsFailure_;
    mutable std::optional<TTappedDesign> tapped_;
    mutable std::exception_ptr tappedFailure_;
};

struct TRealisation {
    std::string_view Name;
    std::string_view Description;  // one sentence: what is simulated
    // The lossless array; throws DesignError (SimulationError or a
    // synthesis's error) with a plain sentence when it cannot be built,
    // and then what builds the design instead (CoupledBarsInstead and its
    // kin, which may find the other realisation).
    TLineArray (*Build)(const TDesignBuild& build);
};

// Every realisation, in the order the response window lists them.
const std::vector<TRealisation>& Realisations();

// The realisations themselves: their refusals give the reason alone.

// The network as designed: DesignedArray of the record.
TLineArray AsDesigned(const TDesignBuild& build);
// The bars as the results window prints them: its resonator widths
// (Width[1..n], mm) and the gaps between resonators (Spacing[1..n-1]),
// with the field-solved input and output lines and their gaps (which it
// does not print), every resonator loaded by the printed end capacitance
// (EndCap, rounded to 0.1 pF).
TLineArray PrintedBars(const TDesignBuild& build);
// The field-solved bars with the exact end capacitance (ExactEndCapPf).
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
TLineArray SimulatedArray(const TDesignBuild& build, const TSimulationChoice& choice);

// Whether the design's unloaded Q is a loss the simulation can apply: a
// positive finite number. The design run allows a Q of zero or below
// (from a negative ground-plane spacing or material factor).
bool HasUnloadedQ(const TComblineData& design);

// The array with the conductor loss of resonators of the design's unloaded
// Q; unchanged (lossless) where HasUnloadedQ is false.
TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design);
