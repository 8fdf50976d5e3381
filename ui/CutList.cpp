#include "CutList.h"

#include <iterator>
#include <stdexcept>

#include "Constants.h"
#include "NumberText.h"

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

// Lines 0 .. n+1 across the housing: each line's width, the gap to the next
// line, and where its left edge lies, the gaps and widths added up in
// extended precision as the results window adds its running total.
std::vector<TRow> LineRows(const TComblineData& d)
{
    const int n = d.NumElements;
    std::vector<TRow> rows;
    rows.push_back({{"line", "Input line", "", "", "", Number(d.Spacing[0]), "", ""}});
    long double left = d.Spacing[0];
    for (int k = 1; k <= n; ++k) {
        rows.push_back({{"line", "Resonator " + std::to_string(k), "", "", Number(d.Width[k]), Number(d.Spacing[k]),
                         Number(left), Number(d.EndCap)}});
        left = (left + d.Width[k]) + d.Spacing[k];
    }
    rows.push_back({{"line", "Output line", "", "", "", "", Number(left), ""}});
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
    for (const TRow& line : LineRows(d))
        rows.push_back(line);
    rows.push_back(QuantityRow("loss", {"UnloadedQ", Number(d.UnloadedQ), ""}));
    rows.push_back(QuantityRow("loss", {"InsertionLoss", Number(d.InsertionLoss), "dB"}));

    std::string text;
    for (const TRow& row : rows)
        text += RowText(row);
    return text;
}
