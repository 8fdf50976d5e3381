#include "CutList.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "BarTable.h"
#include "TappedTable.h"
#include "Constants.h"
#include "NumberText.h"
#include "Realisation.h"
#include "Resonator.h"

namespace {

std::string Number(long double value) { return FormatReal(value, '.'); }

// One row of the table; cells beyond those given are empty.
struct TRow {
    std::vector<std::string> cells;
};

TRow QuantityRow(const char* section, const TQuantity& quantity)
{
    return {{section, quantity.name, quantity.value, quantity.unit}};
}

std::string RowText(const TRow& row)
{
    constexpr std::size_t columns = std::size(CutListColumns);
    std::string text;
    for (std::size_t i = 0; i < columns; ++i) {
        if (i > 0)
            text += ',';
        if (i < row.cells.size())
            text += CsvField(row.cells[i]);
    }
    return text + "\r\n";
}

// The Bars window's table of the design, or, when no bars can give its
// capacitances, the Bars window's words for why.
// With the table, the bars in their housing: the capacitors to fit, the
// feed pins and the housing's size.
struct TInHousing {
    TFittedCapacitors capacitors;
    TFeedPins pins;
    THousingSize size;
};

struct TFieldSolved {
    std::optional<TBarTable> table;
    std::string refusal;
    std::optional<TInHousing> housed;
    std::string housingRefusal;
};

TFieldSolved FieldSolved(const TDesignBuild& build)
{
    TFieldSolved solved;
    try {
        solved.table = MakeBarTable(build, '.');
    } catch (const DesignError& refusal) {
        solved.refusal = BarsRefusal(refusal, build.Design().NumElements, '.', CoupledBarsInstead(build));
        return solved;
    }
    try {
        solved.housed = TInHousing{build.FieldSolvedCapacitors(), CoupledFeedPins(build), CoupledHousingSize(build)};
    } catch (const DesignError& refusal) {
        solved.housingRefusal = refusal.what();
    }
    return solved;
}

std::string Fine(double picofarads) { return FormatRealDecimals(picofarads, 3, '.'); }

// The four cells of line k in its housing: its capacitor to fit and the
// whole loading it needs (a resonator's resonating capacitance; on the
// input and output lines the capacitor that takes up the feed pin's
// susceptance), and on the input and output lines the feed pin's height
// and diameter.
std::vector<std::string> HousedCells(const std::optional<TInHousing>& housed, int k, int n)
{
    if (!housed)
        return {"", "", "", ""};
    const std::string fit = Fine(housed->capacitors.CapacitorToFitPf[std::size_t(k)]);
    const std::string whole = Fine(housed->capacitors.ResonatingPf[std::size_t(k)]);
    if (k >= 1 && k <= n)
        return {fit, whole, "", ""};
    return {fit, whole, Number(k == 0 ? housed->pins.PortInMm : housed->pins.PortOutMm),
            Number(housed->pins.DiameterMm)};
}

// The four field-solved cells of line k: width, gap to the next line, left
// edge from line 0's outer edge, loading capacitance of a resonator; all
// empty without bars.
std::vector<std::string> FieldSolvedCells(const std::optional<TBarTable>& table, int k)
{
    if (!table)
        return {"", "", "", ""};
    const int n = table->NumElements;
    const std::size_t i = std::size_t(k);
    const bool resonator = k >= 1 && k <= n;
    return {Number(table->Bars.Width[i]), k <= n ? Number(table->Bars.Gap[i]) : "", Number(table->LeftEdge[i]),
            resonator ? FormatRealDecimals(table->LoadingCapacitance, 3, '.') : ""};
}

TRow LineRow(std::vector<std::string> printed, const TFieldSolved& solved, int k)
{
    for (std::string& cell : FieldSolvedCells(solved.table, k))
        printed.push_back(std::move(cell));
    for (std::string& cell : HousedCells(solved.housed, k, solved.table ? solved.table->NumElements : 0))
        printed.push_back(std::move(cell));
    return {printed};
}

// Lines 0 .. n+1 across the housing. The printed dimensions: each line's
// width, the gap to the next line, and where its left edge lies from the
// input line's inner edge, the gaps and widths added up in extended
// precision as the results window adds its running total; beside them the
// field-solved ones.
std::vector<TRow> LineRows(const TComblineData& d, const TFieldSolved& solved)
{
    const int n = d.NumElements;
    std::vector<TRow> rows;
    rows.push_back(LineRow({"line", LineName(0, n), "", "", "", Number(d.Spacing[0]), "", ""}, solved, 0));
    long double left = d.Spacing[0];
    for (int k = 1; k <= n; ++k) {
        rows.push_back(LineRow({"line", LineName(k, n), "", "", Number(d.Width[k]), Number(d.Spacing[k]),
                                Number(left), Number(d.EndCap)},
                               solved, k));
        left = (left + d.Width[k]) + d.Spacing[k];
    }
    rows.push_back(LineRow({"line", LineName(n + 1, n), "", "", "", "", Number(left), ""}, solved, n + 1));
    return rows;
}

// The field-solved bars as a whole: their total width and the practical
// limits they cross, or why there are none.
std::vector<TRow> BarsRows(const TFieldSolved& solved)
{
    if (!solved.table)
        return {QuantityRow("bars", {"Not buildable", solved.refusal, ""})};
    std::vector<TRow> rows = {QuantityRow("bars", {"TotalWidth", Number(solved.table->TotalWidth), "mm"})};
    for (const std::string& limit : solved.table->Limits)
        rows.push_back(QuantityRow("bars", {"Limit", limit, ""}));
    if (!solved.housed && !solved.housingRefusal.empty())
        rows.push_back(QuantityRow("bars", {"Not housed", solved.housingRefusal, ""}));
    return rows;
}

// The housing around the bars and the feed pins, when the bars stand in it.
std::vector<TRow> HousingRows(const THousingSize& size, const TFeedPins& pins, const THousing& housing)
{
    const auto mm = [](const char* section, const char* name, double value) {
        return QuantityRow(section, {name, Number(value), "mm"});
    };
    return {mm("housing", "InnerLength", size.InnerLengthMm),   mm("housing", "InnerWidth", size.InnerWidthMm),
            mm("housing", "InnerHeight", size.InnerHeightMm),   mm("housing", "EndClearance", housing.EndClearanceMm),
            mm("housing", "SideClearance", housing.SideClearanceMm), mm("housing", "BarLength", size.BarLengthMm),
            mm("feed", "PortIn", pins.PortInMm),                 mm("feed", "PortOut", pins.PortOutMm),
            mm("feed", "PinDiameter", pins.DiameterMm)};
}

// Resonators 1 .. n of the tapped realisation, then its total width and
// limits; or why there is none.
std::vector<TRow> TappedRows(const TDesignBuild& build)
{
    std::optional<TTappedTable> table;
    try {
        table = MakeTappedTable(build, '.');
    } catch (const DesignError& refusal) {
        return {QuantityRow("tapped", {"Not buildable", TappedRefusal(refusal, '.', TappedBarsInstead(build)), ""})};
    }
    const TTappedTable& t = *table;
    const int n = t.NumElements;
    std::vector<TRow> rows;
    for (int k = 1; k <= n; ++k) {
        const std::size_t i = std::size_t(k - 1);
        const bool input = k == 1;
        const bool output = k == n;
        const bool tapped = input || output;
        const double tapMm = input ? t.Tapped.TapInMm : t.Tapped.TapOutMm;
        const double fraction = input ? t.TapInFraction : t.TapOutFraction;
        rows.push_back({{"tapped", LineName(k, n), "", "", "", "", "", "", Number(t.Bars.Width[i]),
                         k < n ? Number(t.Bars.Gap[i]) : "", Number(t.LeftEdge[i]), Fine(t.Tapped.EndCapPf[i]),
                         t.CapacitorToFitPf.empty() ? "" : Fine(t.CapacitorToFitPf[i]), Fine(t.Tapped.EndCapPf[i]),
                         tapped ? Number(tapMm) : "", tapped && t.Tapped.Housing ? Number(t.Tapped.Housing->PinDiameterMm) : "",
                         tapped ? Fine(fraction) : ""}});
    }
    rows.push_back(QuantityRow("tapped", {"TotalWidth", Number(t.TotalWidth), "mm"}));
    for (const std::string& limit : t.Limits)
        rows.push_back(QuantityRow("tapped", {"Limit", limit, ""}));
    return rows;
}

// The housing and the feed pins of the realisation chosen: the tapped
// bars' when they are chosen (none when they cannot be built, which their
// own rows say), the field-solved bars' otherwise.
std::vector<TRow> HousingRows(const TDesignBuild& build, const TFieldSolved& solved, bool tapped)
{
    if (tapped) {
        try {
            return HousingRows(TappedHousingSize(build), TappedFeedPins(build), build.Housing());
        } catch (const DesignError&) {
            return {};
        }
    }
    if (!solved.housed)
        return {};
    return HousingRows(solved.housed->size, solved.housed->pins, build.Housing());
}

}  // namespace

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

long double LineLengthDegrees(const TComblineData& design) { return Degrees(design.LineLength); }

std::vector<TQuantity> InputQuantities(const TComblineData& d)
{
    return {
        {"NumElements", Number(static_cast<long double>(d.NumElements)), ""},
        {"ResponseType", d.ResponseType, ""},
        {"Ripple", Number(d.Ripple), "dB"},
        {"CentreFreq", Number(d.CentreFreq), "MHz"},
        {"Bandwidth", Number(d.Bandwidth), "MHz"},
        {"LineLength", Number(LineLengthDegrees(d)), "degrees"},
        {"GPSpacing", Number(d.GPSpacing), "mm"},
        {"Dielectric", Number(d.Dielectric), ""},
        {"Material", d.Material, ""},
    };
}

namespace {

// The shortest text that reads back as the same double.
std::string Shortest(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace

std::string TuningBasis(const TMonteCarloSettings& settings, int completed, bool tapped)
{
    const TTolerances& t = settings.Tolerances;
    const auto number = [](double value) { return Shortest(value); };
    return number(100 * TunedShare) + " % of " + std::to_string(completed) + " builds of the " +
           (tapped ? "tapped" : "field-solved") + " bars, widths and gaps " + number(t.WidthGapMm) +
           " mm, line length " + number(t.LineLengthMm) + " mm, taps " + number(t.TapMm) + " mm, capacitors " +
           number(t.CapacitorPercent) + " %, ground plane " + number(t.GroundPlaneMm) + " mm, " +
           (t.Distribution == TDistribution::Normal ? "normal (3 sigma)" : "uniform") + ", seed " +
           std::to_string(settings.Seed);
}

std::string TuningText(std::size_t resonator, long double capacitorPf, double rangePf, char separator)
{
    return "C" + std::to_string(resonator) + " " + FormatRealDecimals(capacitorPf, 3, separator) +
           " pF, tuning \u00b1" + FormatReal(rangePf, separator) + " pF";
}

std::string CutListText(const TDesignBuild& build, std::size_t realisation, const TCutListTuning& tuning)
{
    const TComblineData& d = build.Design();
    if (d.NumElements < 1 || d.NumElements > MaxElements)
        throw std::invalid_argument("Number of Elements must be between 1 and 20");
    std::vector<TRow> rows;
    rows.push_back({std::vector<std::string>(std::begin(CutListColumns), std::end(CutListColumns))});
    for (const TQuantity& input : InputQuantities(d))
        rows.push_back(QuantityRow("input", input));
    for (const TQuantity& band : std::vector<TQuantity>{{"LowerFreq", Number(d.LowerFreq), "MHz"},
                                                         {"UpperFreq", Number(d.UpperFreq), "MHz"},
                                                         {"LineLengthMm", Number(d.LineLengthMm), "mm"}})
        rows.push_back(QuantityRow("band", band));
    for (int k = 0; k <= d.NumElements + 1; ++k)
        rows.push_back(QuantityRow("prototype", {"G" + std::to_string(k), Number(d.G[k]), ""}));
    const TFieldSolved solved = FieldSolved(build);
    for (const TRow& line : LineRows(d, solved))
        rows.push_back(line);
    for (const TRow& bars : BarsRows(solved))
        rows.push_back(bars);
    const bool tapped = realisation == TappedRealisation;
    if (tapped)
        for (const TRow& row : TappedRows(build))
            rows.push_back(row);
    for (const TRow& row : HousingRows(build, solved, tapped))
        rows.push_back(row);
    for (std::size_t k = 0; k < tuning.RangePf.size(); ++k)
        rows.push_back(QuantityRow("tuning", {"C" + std::to_string(k + 1), Fine(tuning.RangePf[k]), "pF"}));
    if (!tuning.RangePf.empty())
        rows.push_back(QuantityRow("tuning", {"Basis", tuning.Basis, ""}));
    rows.push_back(QuantityRow("loss", {"UnloadedQ", Number(d.UnloadedQ), ""}));
    rows.push_back(QuantityRow("loss", {"InsertionLoss", Number(d.InsertionLoss), "dB"}));
    for (const std::string& warning : DesignWarnings(d))
        rows.push_back(QuantityRow("warning", {"Warning", warning, ""}));

    std::string text;
    for (const TRow& row : rows)
        text += RowText(row);
    return text;
}
