// The tapped bars as the Bars window and the workshop drawing show them:
// the n resonator bars of the tapped realisation (Tapped.h), where each
// bar's edges lie, each resonator's loading capacitance, the taps on
// resonators 1 and n in mm from the short-circuited end and as a fraction
// of the bar's length, and the practical limits the bars and taps cross.
// Free of Qt; every number text is FormatReal's (NumberText.h).
#pragma once

#include <string>

#include "BarTable.h"
#include "ComblineData.h"
#include "Realisation.h"
#include "Tapped.h"

struct TTappedTable : TBarLayout {
    // Resonators 1 .. n of the layout (its first line is resonator 1).
    TTappedDesign Tapped;
    double LineLengthMm = 0;     // the bars' length, short-circuited end to open end
    double TapInFraction = 0;    // TapInMm / LineLengthMm
    double TapOutFraction = 0;   // TapOutMm / LineLengthMm
    bool TapInImpractical = false;   // too near either end (IsPracticalTap, Tapped.h)
    bool TapOutImpractical = false;
    // Each resonator's capacitor to fit in the tapped design's housing, pF
    // (TappedCapacitorsToFitPf), and the housing's inner size.
    std::vector<double> CapacitorToFitPf;
    THousingSize HousingSize{};
    // Empty when every search of the tapped design settled; else one
    // sentence that says which did not and by how much each missed.
    std::string SettleNote;
};

// The table of a tapped design of a design that ran to its end, the taps'
// limits after the bars' in Limits. Nothing is computed here but the
// layout: TapDesign gives `tapped`.
TTappedTable MakeTappedTable(const TComblineData& design, const TTappedDesign& tapped, char decimalSeparator);

// The same for the tapped design of a build (TapDesign's, a tenth of a
// second for twenty resonators, found once); throws its TappedDesignError
// when there is none.
TTappedTable MakeTappedTable(const TDesignBuild& build, char decimalSeparator);

// What the Bars window and the drawing say for a design with no tapped
// realisation: TapDesign's reason and what builds the design instead
// (TappedBarsInstead of Realisation.h), in the regional separator.
std::string TappedRefusal(const DesignError& refusal, char decimalSeparator, const std::string& instead);
