#include "TappedTable.h"

#include "NumberText.h"
#include "Wording.h"

namespace {

// The note for a tap too near an end of its bar. Qe = b sin^2 theta0 /
// (G sin^2 theta_t) and the prototype's Qe goes as 1 / w: sin^2 theta_t
// grows with the fractional bandwidth, so a wider band moves a tap up from
// the short and a narrower one down from the open end.
std::string TapLimit(const char* port, int resonator, double tapMm, double fraction, char separator)
{
    const bool nearShort = fraction < 0.5;
    return std::string("The ") + port + " tap on resonator " + std::to_string(resonator) + " would be " +
           FormatRealDecimals(tapMm, 3, separator) + " mm from the short-circuited end, " +
           FormatRealDecimals(fraction, 3, separator) + " of the bar's length: within " +
           WithSeparator(Percent(PracticalTapMargin), separator) + " of its " +
           (nearShort ? "short-circuited end, too near the wall to solder and set; a wider bandwidth moves it up the bar."
                      : "open end, too near the capacitor to solder and set; a narrower bandwidth moves it down the bar.");
}

}  // namespace

TTappedTable MakeTappedTable(const TComblineData& design, const TTappedDesign& tapped, char separator)
{
    TTappedTable table;
    const int n = design.NumElements;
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
    return table;
}

TTappedTable MakeTappedTable(const TComblineData& design, char separator)
{
    return MakeTappedTable(design, TapDesign(design), separator);
}

std::string TappedRefusal(const DesignError& refusal, char separator, const std::string& instead)
{
    std::string reason = WithSeparator(refusal.what(), separator);
    if (!reason.empty() && reason.back() != '.')
        reason += '.';
    return "This design has no tapped realisation.\n\n" + reason + " " + WithSeparator(instead, separator);
}
