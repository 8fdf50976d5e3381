// The cut list of a design: a CSV table (RFC 4180, CRLF line ends, a full
// stop as decimal separator whatever the locale) for the workshop and for
// spreadsheets. Qt-free.
//
// One header row, then one row per quantity, all with the same columns:
//
//   section,quantity,value,unit,width_mm,gap_to_next_mm,left_edge_mm,end_capacitance_pF
//
// Sections in order: "input" (the nine inputs), "band" (band edges and
// line length in mm), "prototype" (g_0 ..
// g_n+1), "line" (input line, resonators 1..n, output line: width, gap to
// the next line, position of the left edge; end capacitance of each
// resonator), "loss" (unloaded Q and insertion loss). A value the design
// does not define is an empty cell: the widths of the input and output
// lines, the gap after the output line. The left edges are measured from
// the input line's inner edge (the one facing resonator 1), since the run
// does not size the input line itself. Further columns (field-solved
// dimensions) will follow the last one; readers go by the header names.
//
// Numbers are FormatReal(value, '.'), the results window's own digits.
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

inline constexpr const char* CutListColumns[] = {"section",        "quantity",     "value",
                                                 "unit",           "width_mm",     "gap_to_next_mm",
                                                 "left_edge_mm",   "end_capacitance_pF"};
