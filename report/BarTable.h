// The bars a workshop cuts, as the Bars window and the workshop drawing
// show them: the field-solved cross-section of the line array (Bars.h),
// where each bar's edges lie, the loading capacitance each resonator needs,
// how far the closed-form bars of the record miss the network's
// capacitances, and the practical limits that the bars come close to.
// Free of Qt; every number text is FormatReal's (NumberText.h). Every
// table is read from a design's build (Realisation.h), which finds each
// fact once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Bars.h"
#include "ComblineData.h"
#include "Housing.h"
#include "NumberText.h"
#include "Realisation.h"
#include "Tapped.h"

// What the coupled-line bars and the tapped ones have in common: the bars
// from the first line drawn (line 0, the input line, or resonator 1 when
// the ends are tapped) to the last, where their edges lie, and the limits
// they cross.
struct TBarLayout {
    int NumElements = 0;
    TBarSection Bars;                  // field-solved, the lines drawn
    std::vector<double> LeftEdge;      // mm from the first line's outer edge
    double TotalWidth = 0;             // mm, the first line's outer edge to the last one's
    std::vector<bool> NarrowWidth;     // each line, beyond IsPracticalWidth (Bars.h)
    std::vector<bool> NarrowGap;       // each gap, beyond IsPracticalGap
    // One line per practical limit the bars cross.
    std::vector<std::string> Limits;
};

// The layout of `bars` of a design of n resonators whose first line is
// line `firstLine` (0 or 1): edges, total width, and the limits named in
// the separator given, gap k lying between lines k and k + 1.
TBarLayout LayOutBars(const TBarSection& bars, int numElements, int firstLine, char decimalSeparator);

struct TBarTable : TBarLayout {
    // Lines 0 .. n+1 of the layout.
    long double LoadingCapacitance = 0;  // pF, unrounded (Design.h)
    // The printed bars' (PrintedBars) field-solved capacitances against the
    // network's, in per cent: self capacitance of resonator k (index k, 1
    // .. n; entries 0 and n+1 unused) and mutual capacitance of the printed
    // gap k (1 .. n-1; entries 0 and n unused). Empty when the printed bars
    // cannot be field-solved.
    std::vector<double> PrintedSelfMiss;
    std::vector<double> PrintedMutualMiss;
    // Why the printed bars cannot be field-solved, when they cannot.
    std::string PrintedNote;
    // The bars in their housing: each resonator's capacitor to fit (lines
    // 0 .. n+1, entries 0 and n+1 unused), pF, and the housing's inner
    // size; empty, and why, when the housing cannot be built.
    THousing Housing{};
    std::vector<double> CapacitorToFitPf;
    THousingSize HousingSize{};
    std::string HousingNote;
};

// The table of a design's build: its field-solved bars and the printed
// bars' capacitances, as the build keeps them. Throws the DesignError of
// SynthesiseBars when no bars give the design's capacitances.
TBarTable MakeBarTable(const TDesignBuild& build, char decimalSeparator);

// The bars a workshop cuts from the results window (PrintedSection of
// Realisation.h, which the response window simulates): nothing, and the
// reason in `why` (when given) with the regional separator, if a printed
// width or gap is not positive.
std::optional<TBarSection> PrintedBars(const TComblineData& design, const TBarSection& fieldSolved,
                                       char decimalSeparator, std::string* why = nullptr);

// The left edges of the lines, from line 0's outer edge, and the total
// width: w_0 + g_0 + w_1 + ... + w_n+1.
std::vector<double> LeftEdges(const TBarSection& bars);
double TotalWidth(const TBarSection& bars);

// The name of line k of n resonators: "Input line", "Resonator k", "Output line".
std::string LineName(int k, int n);


// What the Bars window and the drawing say for a design whose bars cannot
// be built: the synthesis' reason and what builds the design instead
// (CoupledBarsInstead of Realisation.h), in the regional separator, and
// which line its numbers (0 .. n+1) name.
std::string BarsRefusal(const DesignError& refusal, int numElements, char decimalSeparator,
                        const std::string& instead);

// The warning for printed results that cannot be cut as printed (a
// negative width or a gap of zero or less), empty when every printed bar
// and gap is positive.
std::string PrintedBarsWarning(const TComblineData& design);

// Every warning of a finished design, in the words the results window and
// the exports give: its impossible inputs (ImpossibleInputs of Findings.h),
// then the printed bars' warning; empty when there is none. Numbers with a
// decimal point.
std::vector<std::string> DesignWarnings(const TComblineData& design);
// The same as one text, the warnings one after the other.
std::string DesignWarning(const TComblineData& design);
