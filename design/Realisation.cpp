#include "Realisation.h"

#include <cmath>
#include <string>

#include "Wording.h"

namespace {

// A number of mm as a sentence shows it, to the hundredth.
std::string Millimetres(long double value) { return Fixed(static_cast<double>(value), 2) + " mm"; }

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

// A refusal as a sentence, to which another can follow.
std::string Sentence(std::string text)
{
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// The realisation Build, whose refusal ends with what builds the design
// instead (Instead), of the refusal's own type.
template <TLineArray (*Build)(const TDesignBuild&), std::string (*Instead)(const TDesignBuild&, bool)>
TLineArray WithInstead(const TDesignBuild& build)
{
    try {
        return Build(build);
    } catch (const SimulationError& refusal) {
        throw SimulationError(Sentence(refusal.what()) + " " + Instead(build, true));
    } catch (const BarSynthesisError& refusal) {
        throw BarSynthesisError(Sentence(refusal.what()) + " " + Instead(build, true));
    } catch (const TappedDesignError& refusal) {
        throw TappedDesignError(Sentence(refusal.what()) + " " + Instead(build, true));
    }
}

template <class Find>
bool Builds(Find find)
{
    try {
        find();
        return true;
    } catch (const DesignError&) {
        return false;
    }
}

const char* const Relaxed =
    "A narrower bandwidth or a shorter line length eases every coupling the network asks for.";

}  // namespace

namespace {

// The result of `find`, found on the first call and kept in `kept`; or its
// refusal (an exception of type Refusal), kept in `failure` and thrown
// again on every call.
template <class Refusal, class T, class Find>
const T& KeptOrRethrown(std::optional<T>& kept, std::exception_ptr& failure, Find find)
{
    if (!kept && !failure) {
        try {
            kept = find();
        } catch (const Refusal&) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return *kept;
}

}  // namespace

const TBarSection& TDesignBuild::FieldSolvedBars() const
{
    return KeptOrRethrown<BarSynthesisError>(bars_, barsFailure_, [this] { return SynthesiseBars(design_); });
}

const TTappedDesign& TDesignBuild::TappedDesign() const
{
    return KeptOrRethrown<TappedDesignError>(tapped_, tappedFailure_, [this] { return TapDesign(design_); });
}

std::string CoupledBarsInstead(const TDesignBuild& build, bool search)
{
    if (!search && !build.TappedDesignKnown())
        return "Tapped bars need no input and output lines: choose \"tapped\" for the input and output in the Bar "
               "Dimensions window to see whether they build it.";
    if (Builds([&] { build.TappedDesign(); }))
        return "Tapped bars build this design: choose \"tapped\" for the input and output in the Bar Dimensions "
               "window.";
    return std::string("Tapped bars do not build it either. ") + Relaxed;
}

std::string TappedBarsInstead(const TDesignBuild& build, bool)
{
    if (Builds([&] { build.FieldSolvedBars(); }))
        return "Coupled lines build this design: choose \"coupled lines\" for the input and output in the Bar "
               "Dimensions window.";
    return std::string("Coupled lines do not build it either. ") + Relaxed;
}

std::string PrintedBarsInstead(const TDesignBuild& build, bool search)
{
    if (Builds([&] { build.FieldSolvedBars(); }))
        return "The Bar Dimensions window's field-solved bars build this design.";
    return "No coupled bars build it. " + CoupledBarsInstead(build, search);
}

const std::vector<TRealisation>& Realisations()
{
    static const std::vector<TRealisation> table = {
        {"As designed", "The network the design run computed, each line coupled to its neighbours only.",
         AsDesigned},
        {"Printed bars",
         "The resonator widths and gaps the results window prints, with field-solved input and output lines "
         "and the printed end capacitance; every coupling of the bars included.",
         WithInstead<PrintedBars, PrintedBarsInstead>},
        {"Field-solved bars",
         "Bars whose field-solved capacitances are the network's, with the exact end capacitance; every "
         "coupling of the bars included.",
         WithInstead<FieldSolvedBars, CoupledBarsInstead>},
        {"Tapped bars",
         "The resonator bars alone, fed at taps on the first and last resonator, each with its own loading "
         "capacitance; every coupling of the bars included.",
         WithInstead<TappedBars, TappedBarsInstead>},
    };
    return table;
}

TLineArray AsDesigned(const TDesignBuild& build) { return DesignedArray(build.Design()); }

namespace {

// Printed widths and gaps are cut only where they are positive numbers:
// the first fault refuses them.
void RequireCuttablePrintedBars(const TComblineData& design)
{
    const std::vector<TPrintedBarFault> faults = PrintedBarFaults(design);
    if (faults.empty())
        return;
    const TPrintedBarFault& fault = faults.front();
    const std::string refusal = "The printed bars cannot be built: ";
    if (!fault.IsGap)
        throw SimulationError(refusal + "resonator " + std::to_string(fault.Index) + " is printed " +
                              Millimetres(fault.Printed) + " wide, and a bar needs a width.");
    throw SimulationError(refusal + "the gap between resonators " + std::to_string(fault.Index) + " and " +
                          std::to_string(fault.Index + 1) + " is printed " + Millimetres(fault.Printed) +
                          ", and bars need a gap between them.");
}

bool Cuttable(long double mm) { return mm > 0 && std::isfinite(mm); }

}  // namespace

std::vector<TPrintedBarFault> PrintedBarFaults(const TComblineData& design)
{
    const int n = RequireElementCount(design);
    std::vector<TPrintedBarFault> faults;
    for (int k = 1; k <= n; ++k)
        if (!Cuttable(design.Width[k]))
            faults.push_back({false, k, design.Width[k]});
    for (int k = 1; k < n; ++k)
        if (!Cuttable(design.Spacing[k]))
            faults.push_back({true, k, design.Spacing[k]});
    return faults;
}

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
    const TBarSection bars = PrintedSection(build);
    return ArrayOfBars(build.Design(), bars, static_cast<double>(build.Design().EndCap));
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
    const TLineArray array = Realisations().at(choice.Realisation).Build(build);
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
