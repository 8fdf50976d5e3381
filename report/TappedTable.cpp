/*
 * Gathers the figures of a tapped design into one table and puts its shortcomings into sentences.
 * MakeTappedTable fills the bar layout first, derives the tap fractions from the line length, and
 * then words the limits from those fractions. SettleNote builds one sentence out of clauses, with
 * AddEndMisses supplying those for the two end resonators. TappedRefusal stands apart: it words
 * the case where there is no tapped design to tabulate.
 */
#include "TappedTable.h"

#include <cmath>
#include <vector>

#include "Constants.h"
#include "NumberText.h"
#include "Wording.h"

namespace {

// The note for a tap too near an end of its bar. Qe = b sin^2 theta0 /
// (G sin^2 theta_t) and the prototype's Qe goes as 1 / w: sin^2 theta_t
// grows with the fractional bandwidth, so a wider band moves a tap up from
// the short and a narrower one down from the open end.
std::string TapLimit(const char* port, int resonator, double tapMm, double fraction, char separator)
{
    // The nearer end picks the wording, so the caller must already have found the tap impractical:
    // a fraction of 0.04 gets the short-circuited end and the advice to widen the band, 0.96 the
    // open end and the advice to narrow it.
    const bool nearShort = fraction < 0.5;
    return std::string("The ") + port + " tap on resonator " + std::to_string(resonator) + " would be " +
           FormatRealDecimals(tapMm, 3, separator) + " mm from the short-circuited end, " +
           FormatRealDecimals(fraction, 3, separator) + " of the bar's length: within " +
           WithSeparator(Percent(PracticalTapMargin), separator) + " of its " +
           (nearShort ? "short-circuited end, too near the wall to solder and set; a wider bandwidth moves it up the bar."
                      : "open end, too near the capacitor to solder and set; a narrower bandwidth moves it down the bar.");
}

// Takes a fraction, not a percentage: 0.012 is scaled to 1.2 before it is formatted.
std::string Percent(double fraction, char separator) { return FormatRealDecimals(100 * fraction, 3, separator) + " %"; }

// Appends one clause per unsettled search of this end, so none, one or two, and leaves earlier
// entries alone. The clauses start in lower case because SettleNote joins them into a sentence.
void AddEndMisses(std::vector<std::string>& misses, const char* port, const TEndSettling& end, char separator)
{
    if (!end.ExternalQError.Settled)
        misses.push_back(std::string("the ") + port + " resonator's external Q misses the prototype's by " +
                         Percent(end.ExternalQError.Value, separator));
    // An unsettled shift of exactly zero counts as no peak found, just as NaN or infinity does;
    // other values are printed as a percentage.
    if (!end.PeakShift.Settled)
        misses.push_back(std::string("the ") + port + " resonator's reflected delay " +
                         (std::isfinite(end.PeakShift.Value) && end.PeakShift.Value != 0
                              ? "peaks " + Percent(end.PeakShift.Value, separator) + " off the centre frequency"
                              : "shows no peak near the centre frequency"));
}

// Which searches of the tapped design did not settle, and by how much each
// missed its aim; empty when all did.
std::string SettleNote(const TComblineData& design, const TTappedSettling& settling, char separator)
{
    if (settling.Settled())
        return {};
    std::vector<std::string> misses;
    AddEndMisses(misses, "input", settling.Input, separator);
    AddEndMisses(misses, "output", settling.Output, separator);
    // Centre, width and loss describe a band, so they are read only when one was found; otherwise
    // a single clause stands for all three.
    if (!settling.BandFound) {
        misses.push_back("the whole filter shows no pass band around the centre frequency");
    } else {
        if (!settling.Centre.Settled)
            misses.push_back("its band is centred " + Percent(settling.Centre.Value, separator) + " off (aim " +
                             Percent(TappedCentreTarget, separator) + ")");
        if (!settling.Width.Settled)
            misses.push_back("its width misses the bandwidth by " + Percent(settling.Width.Value, separator) +
                             " (aim " + Percent(TappedWidthTarget, separator) + ")");
        // The same value reads in two ways: as the excess over the ripple for an equal-ripple
        // response, and as the loss itself for the others.
        if (!settling.Loss.Settled)
            misses.push_back(std::string(IsEqualRipple(design.ResponseType) ? "its in-band loss exceeds the ripple by "
                                                                            : "its loss at the centre frequency is ") +
                             FormatRealDecimals(settling.Loss.Value, 3, separator) + " dB (aim " +
                             FormatRealDecimals(TappedLossTarget, 3, separator) + " dB)");
    }
    std::string note = "This tapped design did not settle: ";
    for (std::size_t k = 0; k < misses.size(); ++k)
        note += (k ? "; " : "") + misses[k];
    return note + ".";
}

}  // namespace

TTappedTable MakeTappedTable(const TComblineData& design, const TTappedDesign& tapped, char separator)
{
    TTappedTable table;
    const int n = design.NumElements;
    // The cast assigns the base part alone. It has to come before the limits are added below,
    // since it replaces the inherited Limits, and before the housing size, which reads TotalWidth.
    static_cast<TBarLayout&>(table) = LayOutBars(tapped.Bars, n, 1, separator);
    table.Tapped = tapped;
    table.LineLengthMm = static_cast<double>(design.LineLengthMm);
    table.TapInFraction = tapped.TapInMm / table.LineLengthMm;
    table.TapOutFraction = tapped.TapOutMm / table.LineLengthMm;
    table.TapInImpractical = !IsPracticalTap(table.TapInFraction);
    table.TapOutImpractical = !IsPracticalTap(table.TapOutFraction);
    if (table.TapInImpractical)
        table.Limits.push_back(TapLimit("input", 1, tapped.TapInMm, table.TapInFraction, separator));
    if (table.TapOutImpractical)
        table.Limits.push_back(TapLimit("output", n, tapped.TapOutMm, table.TapOutFraction, separator));
    table.CapacitorToFitPf = TappedCapacitorsToFitPf(design, tapped);
    // Without a housing there is nothing to dereference, and HousingSize keeps its
    // value-initialised state.
    if (tapped.Housing)
        table.HousingSize =
            HousingSize(*tapped.Housing, static_cast<double>(design.GPSpacing), table.LineLengthMm, table.TotalWidth);
    table.SettleNote = SettleNote(design, tapped.Settling, separator);
    return table;
}

TTappedTable MakeTappedTable(const TDesignBuild& build, char separator)
{
    return MakeTappedTable(build.Design(), build.TappedDesign(), separator);
}

std::string TappedRefusal(const DesignError& refusal, char separator, const std::string& instead)
{
    // The full stop is added after the separator has been applied, and only where the reason lacks
    // one. An empty reason gets none, so no stray stop appears.
    std::string reason = WithSeparator(refusal.what(), separator);
    if (!reason.empty() && reason.back() != '.')
        reason += '.';
    return "This design has no tapped realisation.\n\n" + reason + " " + WithSeparator(instead, separator);
}
