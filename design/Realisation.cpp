#include "Realisation.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A number of mm as a sentence shows it, to the hundredth, with a decimal
// point whatever the locale (the windows put in their own separator).
std::string Millimetres(long double value)
{
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
    return std::string(text, written.ptr) + " mm";
}

// The array of a bar section, loaded by endCapPf on every resonator.
TLineArray ArrayOfBars(const TComblineData& design, const TBarSection& bars, double endCapPf)
{
    return ArrayOfCapacitance(design, BarCapacitance(bars), endCapPf);
}

// The design's field-solved bars, or a BarSynthesisError that says what
// could not be built, `what` leading: the synthesis names the line.
const TBarSection& SolvedBars(const TDesignBuild& build, const std::string& what)
{
    try {
        return build.FieldSolvedBars();
    } catch (const BarSynthesisError& failure) {
        throw BarSynthesisError(what + failure.what() + ".");
    }
}

}  // namespace

const TBarSection& TDesignBuild::FieldSolvedBars() const
{
    return bars_.Get([this] { return SynthesiseBars(design_); });
}

const TTappedDesign& TDesignBuild::TappedDesign() const
{
    return tapped_.Get([this] { return TapDesign(design_); });
}

const std::vector<double>& TDesignBuild::PrintedCapacitance() const
{
    return printedCapacitance_.Get([this] { return BarCapacitance(PrintedSection(*this)); });
}

const TLineArray& TDesignBuild::Array(std::size_t index) const
{
    const TRealisation& realisation = Realisations().at(index);
    return arrays_.at(index).Get([this, &realisation] { return realisation.Build(*this); });
}

bool TDesignBuild::HasArray(std::size_t index) const { return index < arrays_.size() && arrays_[index].Found(); }

const std::vector<TRealisation>& Realisations()
{
    static const std::vector<TRealisation> table = {
        {"As designed", "designed", "The network the design run computed, each line coupled to its neighbours only.",
         AsDesigned, true},
        {"Printed bars", "printed",
         "The resonator widths and gaps the results window prints, with field-solved input and output lines "
         "and the printed end capacitance; every coupling of the bars included.",
         PrintedBars},
        {"Field-solved bars", "field",
         "Bars whose field-solved capacitances are the network's, with the exact end capacitance; every "
         "coupling of the bars included.",
         FieldSolvedBars},
        {"Tapped bars", "tapped",
         "The resonator bars alone, fed at taps on the first and last resonator, each with its own loading "
         "capacitance; every coupling of the bars included.",
         TappedBars},
    };
    return table;
}

std::optional<std::size_t> RealisationOfKey(std::string_view key)
{
    const std::vector<TRealisation>& table = Realisations();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Key == key)
            return i;
    return std::nullopt;
}

TLineArray AsDesigned(const TDesignBuild& build) { return DesignedArray(build.Design()); }

namespace {

// Printed widths and gaps are cut only where they are positive numbers.
void RequireCuttablePrintedBars(const TComblineData& design)
{
    const int n = RequireElementCount(design);
    const std::string refusal = "The printed bars cannot be built: ";
    for (int k = 1; k <= n; ++k)
        if (!(design.Width[k] > 0) || !std::isfinite(design.Width[k]))
            throw SimulationError(refusal + "resonator " + std::to_string(k) + " is printed " +
                                  Millimetres(design.Width[k]) + " wide, and a bar needs a width.");
    for (int k = 1; k < n; ++k)
        if (!(design.Spacing[k] > 0) || !std::isfinite(design.Spacing[k]))
            throw SimulationError(refusal + "the gap between resonators " + std::to_string(k) + " and " +
                                  std::to_string(k + 1) + " is printed " + Millimetres(design.Spacing[k]) +
                                  ", and bars need a gap between them.");
}

}  // namespace

TBarSection PrintedSection(const TComblineData& design, const TBarSection& fieldSolved)
{
    RequireCuttablePrintedBars(design);
    const int n = design.NumElements;
    TBarSection bars = fieldSolved;
    for (int k = 1; k <= n; ++k)
        bars.Width[k] = static_cast<double>(design.Width[k]);
    for (int k = 1; k < n; ++k)
        bars.Gap[k] = static_cast<double>(design.Spacing[k]);
    return bars;
}

TBarSection PrintedSection(const TDesignBuild& build)
{
    // The printed values first: they need no field solution to be refused.
    RequireCuttablePrintedBars(build.Design());
    return PrintedSection(build.Design(), SolvedBars(build, "The printed bars need the field-solved input and "
                                                             "output lines, and there are none: "));
}

TLineArray PrintedBars(const TDesignBuild& build)
{
    return ArrayOfCapacitance(build.Design(), build.PrintedCapacitance(), static_cast<double>(build.Design().EndCap));
}

TLineArray FieldSolvedBars(const TDesignBuild& build)
{
    const TBarSection& bars = SolvedBars(build, "This design cannot be built as bars: ");
    return ArrayOfBars(build.Design(), bars, ExactEndCapPf(build.Design()));
}

// TapDesign's refusals are whole sentences that name the resonator or gap.
TLineArray TappedBars(const TDesignBuild& build) { return TappedArray(build.Design(), build.TappedDesign()); }

TLineArray SimulatedArray(const TDesignBuild& build, const TSimulationChoice& choice)
{
    const TLineArray& array = build.Array(choice.Realisation);
    return choice.Lossless ? array : WithUnloadedQ(array, build.Design());
}

bool HasUnloadedQ(const TComblineData& design)
{
    const double q = static_cast<double>(design.UnloadedQ);
    return q > 0 && std::isfinite(q);
}

TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design)
{
    if (HasUnloadedQ(design))
        array.Q = LineQualityFactor(static_cast<double>(design.UnloadedQ), array.LineLength);
    return array;
}
