/*
 * Turns solved bar cross-sections into tables and sentences ready to show. MakeBarTable lays out
 * the bars first, which gives edges, total width and limits, then compares the printed bars with
 * the network, then adds the housing, whose size needs that total width. A DesignError from the
 * comparison or the housing ends as a note in the table, while one from solving the bars
 * themselves goes on to the caller, which can word it with BarsRefusal. The design warnings are
 * built separately, from the record alone, and keep the decimal point.
 */
#include "BarTable.h"

#include <cctype>
#include <optional>

#include "Design.h"
#include "Findings.h"
#include "NumberText.h"
#include "Realisation.h"
#include "Resonator.h"
#include "Wording.h"

namespace {

std::string Fine(double value, char separator) { return FormatRealDecimals(value, 3, separator); }


// Signed: positive when the bars give more capacitance than the network wants. Solved 1.02 against
// wanted 1.00 gives +2, solved 0.95 gives -5. `wanted` must not be zero, since it divides.
double MissPercent(double solved, long double wanted) { return (solved / static_cast<double>(wanted) - 1) * 100; }

// How far the bars the results window prints miss the network's
// capacitances, with the field-solved lines and end gaps it does not print.
void CompareWithPrinted(const TDesignBuild& build, TBarTable& table, char separator)
{
    const TComblineData& d = build.Design();
    const int n = d.NumElements;
    std::vector<double> c;
    // Both refusals return before the miss vectors are sized, so empty vectors together with a
    // filled PrintedNote mean that there was no comparison.
    try {
        c = build.PrintedCapacitance();
    } catch (const SimulationError& refusal) {
        // A printed width or gap that is not a positive number.
        table.PrintedNote = WithSeparator(refusal.what(), separator);
        return;
    } catch (const DesignError& refusal) {
        table.PrintedNote = "The printed bars cannot be field-solved: " + WithSeparator(refusal.what(), separator);
        return;
    }
    const int lines = n + 2;
    table.PrintedSelfMiss.assign(std::size_t(lines), 0.0);
    table.PrintedMutualMiss.assign(std::size_t(n + 1), 0.0);
    for (int k = 1; k <= n; ++k)
        table.PrintedSelfMiss[std::size_t(k)] = MissPercent(SelfCapacitance(c, lines, k), d.SelfCap[k]);
    // Stops at n - 1 because gaps 0 and n border the input and output lines, which the printed
    // results do not size.
    for (int k = 1; k < n; ++k)
        table.PrintedMutualMiss[std::size_t(k)] = MissPercent(MutualCapacitance(c, lines, k), d.MutualCap[k]);
}

// What relaxes each limit: every coupling the network asks for grows with
// the fractional bandwidth (through the inverters J) and with the line
// length (the inner ones go as tan theta0 J), and the self capacitances of
// the bars shrink as their couplings grow.
void FindLimits(TBarLayout& layout, int firstLine, char separator)
{
    const int n = layout.NumElements;
    const TBarSection& bars = layout.Bars;
    const double b = bars.GPSpacing;
    const std::string relax = "; a narrower bandwidth or a shorter line length relaxes it.";
    for (std::size_t i = 0; i < bars.Gap.size(); ++i) {
        // `i` counts the bars drawn, `k` the lines of the design. With firstLine 1 the first gap
        // is gap 1, between resonators 1 and 2, so the input line's wording is never chosen.
        const int k = firstLine + int(i);
        const double gap = bars.Gap[i];
        // Pushed before the `continue`, so NarrowGap keeps one flag per gap, at the same index as
        // Bars.Gap, while Limits grows only for the gaps that fail.
        layout.NarrowGap.push_back(!IsPracticalGap(gap, b));
        if (!layout.NarrowGap.back())
            continue;
        std::string what;
        if (k == 0)
            what = "the input line cannot couple this strongly to resonator 1";
        else if (k == n)
            what = "the output line cannot couple this strongly to resonator " + std::to_string(n);
        else
            what = "resonators " + std::to_string(k) + " and " + std::to_string(k + 1) +
                   " cannot couple this strongly";
        layout.Limits.push_back("Gap " + std::to_string(k) + " would be " + Fine(gap, separator) + " mm, under " +
                                WithSeparator(PercentOfB(PracticalGap), separator) + ": " + what + relax);
    }
    for (std::size_t i = 0; i < bars.Width.size(); ++i) {
        const double width = bars.Width[i];
        layout.NarrowWidth.push_back(!IsPracticalWidth(width, b));
        if (layout.NarrowWidth.back())
            layout.Limits.push_back(LineName(firstLine + int(i), n) + " would be " + Fine(width, separator) +
                                    " mm wide, under " + WithSeparator(PercentOfB(PracticalWidth), separator) +
                                    ": too narrow a bar to cut and hold" + relax);
    }
}

}  // namespace

// Only a SimulationError becomes an empty result; other exceptions pass through to the caller.
// `why` is written only on refusal, so on success it keeps what it held before.
std::optional<TBarSection> PrintedBars(const TComblineData& d, const TBarSection& fieldSolved, char separator,
                                       std::string* why)
{
    try {
        return PrintedSection(d, fieldSolved);
    } catch (const SimulationError& refusal) {
        if (why)
            *why = WithSeparator(refusal.what(), separator);
        return std::nullopt;
    }
}

// Widths 5, 4, 5 with gaps 1, 2 give edges 0, 6, 12. The last bar has no gap after it, hence the
// size check before a gap is added.
std::vector<double> LeftEdges(const TBarSection& bars)
{
    std::vector<double> edges;
    double x = 0;
    for (std::size_t k = 0; k < bars.Width.size(); ++k) {
        edges.push_back(x);
        x += bars.Width[k];
        if (k < bars.Gap.size())
            x += bars.Gap[k];
    }
    return edges;
}

double TotalWidth(const TBarSection& bars)
{
    const std::vector<double> edges = LeftEdges(bars);
    // The last left edge plus the last width: 12 + 5 = 17 for the bars above. Without bars the
    // result is 0, as back() must not be called on an empty vector.
    return edges.empty() ? 0.0 : edges.back() + bars.Width.back();
}

std::string LineName(int k, int n)
{
    if (k == 0)
        return "Input line";
    if (k == n + 1)
        return "Output line";
    return "Resonator " + std::to_string(k);
}

TBarLayout LayOutBars(const TBarSection& bars, int numElements, int firstLine, char decimalSeparator)
{
    TBarLayout layout;
    layout.NumElements = numElements;
    layout.Bars = bars;
    layout.LeftEdge = LeftEdges(bars);
    layout.TotalWidth = TotalWidth(bars);
    // Must come after Bars and NumElements are set, because FindLimits reads both from the layout
    // and appends its flags and messages to it.
    FindLimits(layout, firstLine, decimalSeparator);
    return layout;
}

TBarTable MakeBarTable(const TDesignBuild& build, char decimalSeparator)
{
    const TComblineData& design = build.Design();
    TBarTable table;
    // Assigns only the inherited layout part, leaving the table's own members at their defaults.
    // It stands outside the try below, so a DesignError from the solved bars leaves this function
    // instead of becoming a note.
    static_cast<TBarLayout&>(table) =
        LayOutBars(build.FieldSolvedBars(), design.NumElements, 0, decimalSeparator);
    table.LoadingCapacitance = LoadingCapacitance(design);
    CompareWithPrinted(build, table, decimalSeparator);
    const THousing& housing = build.Housing();
    table.Housing = housing;
    // A refusal here is kept as HousingNote, so the bars and limits already found are still
    // returned. The housing size takes table.TotalWidth, which the layout above has set.
    try {
        table.CapacitorToFitPf = build.FieldSolvedCapacitors().CapacitorToFitPf;
        table.HousingSize = HousingSize(housing, static_cast<double>(design.GPSpacing),
                                        static_cast<double>(design.LineLengthMm), table.TotalWidth);
    } catch (const DesignError& refusal) {
        table.HousingNote = WithSeparator(refusal.what(), decimalSeparator);
    }
    return table;
}

std::string BarsRefusal(const DesignError& refusal, int n, char decimalSeparator, const std::string& instead)
{
    return "These bars cannot be built: " + WithSeparator(refusal.what(), decimalSeparator) + ". " +
           WithSeparator(instead, decimalSeparator) + "\n\nLine 0 is the input line, lines 1 to " + std::to_string(n) + " the resonators and line " +
           std::to_string(n + 1) + " the output line; gap k lies between lines k and k + 1.";
}

namespace {

// "1", "1 and 2", "1, 2 and 3".
std::string Enumerated(const std::vector<int>& numbers)
{
    std::string text;
    // The test for the first number comes before the test for the last, so a single number gets no
    // " and ". For 1, 2, 3 the pieces are "1", ", 2" and " and 3".
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return text;
}

// "Resonator 1 would have a negative width", "Resonators 1 and 2 would
// have negative widths": `one` and `several` are what one resonator or
// several would have.
std::string WidthPart(const std::vector<int>& resonators, const char* one, const char* several)
{
    // Expects at least one number: an empty list would take the plural branch and name no
    // resonator, so callers check first.
    return resonators.size() == 1 ? "Resonator " + Enumerated(resonators) + " would have " + one
                                  : "Resonators " + Enumerated(resonators) + " would have " + several;
}

}  // namespace

std::string PrintedBarsWarning(const TComblineData& design)
{
    std::vector<int> negative, zero, infinite;
    std::vector<std::string> parts;
    std::vector<int> touching;
    for (const TPrintedBarFault& fault : PrintedBarFaults(design)) {
        // Width faults are sorted by value. The last branch takes what is neither below nor equal
        // to zero, which includes NaN, as both comparisons are false for it.
        if (fault.IsGap)
            touching.push_back(fault.Index);
        else if (fault.Printed < 0)
            negative.push_back(fault.Index);
        else if (fault.Printed == 0)
            zero.push_back(fault.Index);
        else
            infinite.push_back(fault.Index);
    }
    if (!negative.empty())
        parts.push_back(WidthPart(negative, "a negative width", "negative widths"));
    if (!zero.empty())
        parts.push_back(WidthPart(zero, "no width", "no width"));
    if (!infinite.empty())
        parts.push_back(WidthPart(infinite, "no finite width", "no finite width"));
    // A gap of zero or less, or none that is a number: the bars would meet.
    for (int k : touching)
        parts.push_back("Resonators " + std::to_string(k) + " and " + std::to_string(k + 1) + " would touch");
    // The empty string means no warning; DesignWarnings relies on this to leave the entry out.
    if (parts.empty())
        return {};
    // Parts after the first lose their capital, as they continue one sentence: "Resonator 1 would
    // have a negative width; resonators 2 and 3 would touch: not buildable as printed; see Bars."
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    std::string text;
    for (const std::string& part : parts) {
        std::string shown = part;
        if (!text.empty())
            shown.front() = char(std::tolower(static_cast<unsigned char>(shown.front())));
        text += (text.empty() ? "" : "; ") + shown;
    }
    return text + ": not buildable as printed; see Bars.";
}

std::vector<std::string> DesignWarnings(const TComblineData& design)
{
    std::vector<std::string> warnings = ImpossibleInputs(design);
    const std::string printed = PrintedBarsWarning(design);
    if (!printed.empty())
        warnings.push_back(printed);
    return warnings;
}

std::string DesignWarning(const TComblineData& design)
{
    std::string text;
    for (const std::string& warning : DesignWarnings(design))
        text += (text.empty() ? "" : " ") + warning;
    return text;
}
