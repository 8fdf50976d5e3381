// The cut list of a design: a CSV table (RFC 4180, UTF-8, CRLF line ends, a
// full stop as decimal separator whatever the locale) for the workshop and for
// spreadsheets. Qt-free.
//
// One header row, then one row per quantity, all with the same columns:
//
//   section,quantity,value,unit,width_mm,gap_to_next_mm,left_edge_mm,end_capacitance_pF,
//   field_solved_width_mm,field_solved_gap_to_next_mm,field_solved_left_edge_mm,loading_capacitance_pF
//
// Sections in order: "input" (the nine inputs), "band" (band edges and
// line length in mm), "prototype" (g_0 .. g_n+1), "line" (input line,
// resonators 1..n, output line), "bars" (the field-solved bars as a whole),
// "loss" (unloaded Q and insertion loss) and "warning" (one "Warning" row
// per warning of the results window, its text the value: the inputs no
// filter can have and the printed bars that cannot be cut; none when there
// is nothing to warn of).
//
// A "line" row carries two sets of dimensions. The printed ones are the
// results window's closed-form bars: width, gap to the next line, left
// edge measured from the input line's inner edge (the one facing resonator
// 1) and the end capacitance rounded as the window shows it; the run does
// not size the input and output lines, so their widths and the gap after
// the output line are empty cells. The field-solved ones are the Bars
// window's (BarTable.h): every line's width, every gap, the left edge
// measured from the input line's outer edge, and the loading capacitance
// each resonator needs, to 0.001 pF. The "bars" section holds their total
// width and one "Limit" row per practical limit the bars cross. A design
// that cannot be built as bars leaves every field-solved cell empty and
// says why in one "bars" row "Not buildable", in the Bars window's words;
// the cut list is still written. Readers go by the header names.
//
// Numbers are FormatReal(value, '.'), the results and Bars windows' own
// digits; the loading capacitance has three decimals.
#pragma once

#include <string>
#include <vector>

#include "ComblineData.h"

// A named value of the design as the results window shows it.
struct TQuantity {
    std::string name;
    std::string value;  // FormatReal(..., '.') for a number
    std::string unit;
};

// The line length in degrees, from a record whose run has ended (which
// keeps it in radians): the value the results window shows.
long double LineLengthDegrees(const TComblineData& design);

// The nine inputs of a record whose run has ended, in the window's order.
std::vector<TQuantity> InputQuantities(const TComblineData& design);

// The cut list of a record whose run has ended.
std::string CutListText(const TComblineData& design);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The header row. The first eight are the results window's printed values,
// the last four the field-solved bars'.
inline constexpr const char* CutListColumns[] = {
    "section",         "quantity",
    "value",           "unit",
    "width_mm",        "gap_to_next_mm",
    "left_edge_mm",    "end_capacitance_pF",
    "field_solved_width_mm",     "field_solved_gap_to_next_mm",
    "field_solved_left_edge_mm", "loading_capacitance_pF"};
