// The cut list of a design: a CSV table (RFC 4180, UTF-8, CRLF line ends, a
// full stop as decimal separator whatever the locale) for the workshop and for
// spreadsheets. Qt-free.
//
// One header row, then one row per quantity, all with the same columns:
//
//   section,quantity,value,unit,width_mm,gap_to_next_mm,left_edge_mm,end_capacitance_pF,
//   field_solved_width_mm,field_solved_gap_to_next_mm,field_solved_left_edge_mm,loading_capacitance_pF,
//   capacitor_to_fit_pF,resonating_capacitance_pF,tap_height_mm,feed_pin_diameter_mm,tap_fraction
//
// Sections in order: "input" (the nine inputs), "band" (band edges and
// line length in mm), "prototype" (g_0 .. g_n+1), "line" (input line,
// resonators 1..n, output line), "bars" (the field-solved bars as a whole),
// "tapped" when the tapped bars are the realisation chosen, "housing"
// (InnerLength, InnerWidth, InnerHeight, EndClearance, SideClearance,
// BarLength, mm, around the bars of the realisation chosen: the tapped bars,
// or the field-solved ones), "feed" (PortIn and PortOut, each feed pin's
// axis above the short-circuit wall, and PinDiameter, mm), after a Monte
// Carlo of the builds (Tolerance.h) "tuning" (one row per resonator, "C1"
// with the capacitor's tuning range either way in pF, to 0.001 pF, and a
// "Basis" row that says of which builds), and "loss" (unloaded Q and
// insertion loss).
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
// the cut list is still written, without the housing and feed rows that
// need the bars. Readers go by the header names.
//
// The field-solved bars stand in their housing (Housing.h): each
// resonator's capacitor to fit is its resonating capacitance (the whole
// loading it needs, the loading_capacitance_pF beside it) less what its
// open end's fringe field already gives (OpenEnd.h), both to 0.001 pF; the
// input and output lines, fed by pins at their open ends, give the pin's
// axis height in tap_height_mm and its diameter in feed_pin_diameter_mm,
// and the capacitor at their open ends that takes up the pin's susceptance
// (FeedCompensationPf) as their resonating capacitance, with its capacitor
// to fit.
//
// A "tapped" row is one resonator of the tapped realisation (the Bars
// window's tapped table, TappedTable.h): its width, the gap to the next
// resonator and its left edge from resonator 1's outer edge in the
// field-solved columns, its own loading capacitance, and on resonators 1
// and n the tap: its height from the short-circuited end in mm
// (tap_height_mm) and as a fraction of the bar's length (tap_fraction).
// Then the tapped bars' total width and one "Limit" row per practical
// limit the bars and taps cross; or, for a design with no tapped
// realisation, one "Not buildable" row with the Bars window's reason.
//
// Numbers are FormatReal(value, '.'), the results and Bars windows' own
// digits; the loading capacitance and the tap fraction have three
// decimals.
#pragma once

#include <string>
#include <vector>

#include "ComblineData.h"
#include "Housing.h"
#include "Realisation.h"
#include "Tolerance.h"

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

// What the "tuning" section carries: each resonator's tuning range (pF,
// either way) and the builds it was found over, in words (TuningBasis, with
// a full stop; the drawing puts in the regional separator).
struct TCutListTuning {
    std::vector<double> RangePf;
    std::string Basis;
};

// The builds a tuning range was found over, in words (the "Basis" row, and
// the drawing's): the share of the completed builds it retunes, the
// realisation, every tolerance, the distribution and the seed; numbers as
// the shortest text that reads back as the same double, with a full stop.
std::string TuningBasis(const TMonteCarloSettings& settings, int completed, bool tapped);

// Resonator k's capacitor (1-based, to 0.001 pF) with its tuning range
// either way (FormatReal's digits): "C1 1.023 pF, tuning \u00b10.06 pF" in UTF-8.
std::string TuningText(std::size_t resonator, long double capacitorPf, double rangePf, char separator);

// The cut list of a design's build (its bars in the build's housing), for
// the realisation chosen (an index of Realisations(): the tapped one adds
// the "tapped" rows and gives the housing and feed of the tapped bars).
std::string CutListText(const TDesignBuild& build, std::size_t realisation = 0, const TCutListTuning& tuning = {});

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The header row. The first eight are the results window's printed values,
// the next four the field-solved bars', then what the bars need in their
// housing and the taps'.
inline constexpr const char* CutListColumns[] = {
    "section",         "quantity",
    "value",           "unit",
    "width_mm",        "gap_to_next_mm",
    "left_edge_mm",    "end_capacitance_pF",
    "field_solved_width_mm",     "field_solved_gap_to_next_mm",
    "field_solved_left_edge_mm", "loading_capacitance_pF",
    "capacitor_to_fit_pF",       "resonating_capacitance_pF",
    "tap_height_mm",             "feed_pin_diameter_mm",
    "tap_fraction"};
