#include "CutList.h"

#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "BarTable.h"
#include "Constants.h"
#include "NumberText.h"
#include "Realisation.h"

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
struct TFieldSolved {
    std::optional<TBarTable> table;
    std::string refusal;
};

TFieldSolved FieldSolved(const TComblineData& d)
{
    try {
        return {MakeBarTable(d, '.'), {}};
    } catch (const DesignError& refusal) {
        return {std::nullopt, BarsRefusal(refusal, d.NumElements, '.', CoupledBarsInstead(TDesignBuild(d), false))};
    }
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

TRow LineRow(std::vector<std::string> printed, const std::optional<TBarTable>& table, int k)
{
    for (std::string& cell : FieldSolvedCells(table, k))
        printed.push_back(std::move(cell));
    return {printed};
}

// Lines 0 .. n+1 across the housing. The printed dimensions: each line's
// width, the gap to the next line, and where its left edge lies from the
// input line's inner edge, the gaps and widths added up in extended
// precision as the results window adds its running total; beside them the
// field-solved ones.
std::vector<TRow> LineRows(const TComblineData& d, const std::optional<TBarTable>& table)
{
    const int n = d.NumElements;
    std::vector<TRow> rows;
    rows.push_back(LineRow({"line", LineName(0, n), "", "", "", Number(d.Spacing[0]), "", ""}, table, 0));
    long double left = d.Spacing[0];
    for (int k = 1; k <= n; ++k) {
        rows.push_back(LineRow({"line", LineName(k, n), "", "", Number(d.Width[k]), Number(d.Spacing[k]),
                                Number(left), Number(d.EndCap)},
                               table, k));
        left = (left + d.Width[k]) + d.Spacing[k];
    }
    rows.push_back(LineRow({"line", LineName(n + 1, n), "", "", "", "", Number(left), ""}, table, n + 1));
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
    return rows;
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

long double LineLengthDegrees(const TComblineData& design) { return design.LineLength * 180 / Pi; }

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

std::string CutListText(const TComblineData& d)
{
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
    const TFieldSolved solved = FieldSolved(d);
    for (const TRow& line : LineRows(d, solved.table))
        rows.push_back(line);
    for (const TRow& bars : BarsRows(solved))
        rows.push_back(bars);
    rows.push_back(QuantityRow("loss", {"UnloadedQ", Number(d.UnloadedQ), ""}));
    rows.push_back(QuantityRow("loss", {"InsertionLoss", Number(d.InsertionLoss), "dB"}));
    for (const std::string& warning : DesignWarnings(d))
        rows.push_back(QuantityRow("warning", {"Warning", warning, ""}));

    std::string text;
    for (const TRow& row : rows)
        text += RowText(row);
    return text;
}
