/*
 * Turns a finished design into the line array the response simulates, once for each way of
 * building it, and derives the capacitors, pin positions and housing sizes of the same bars.
 * TDesignBuild keeps the costly results, and the builders draw on it. The field-solved and tapped
 * bars are first gathered into a TBuiltBars, which BuiltBarsArray makes into an array; the printed
 * bars go straight from their Maxwell matrix to one. A refusal travels up as a DesignError: the
 * lower step gives the reason, and the wrapper in the table adds what builds the design instead.
 * Loss comes last, on a copy of the kept lossless array.
 */
#include "Realisation.h"

#include "CapacitorPath.h"
#include "Constants.h"
#include "Feed.h"
#include "OpenEnd.h"

#include <cmath>
#include <string>

#include "Wording.h"

namespace {

// A number of mm as a sentence shows it, to the hundredth.
std::string Millimetres(long double value) { return Fixed(static_cast<double>(value), 2) + " mm"; }

// The design's field-solved bars, or a BarSynthesisError that says what
// could not be built, `what` leading: the synthesis names the line.
const TBarSection& SolvedBars(const TDesignBuild& build, const std::string& what)
{
    try {
        return build.FieldSolvedBars();
    } catch (const BarSynthesisError& failure) {
        // Thrown again as the same type, so that WithInstead and TFoundOnce still recognise it.
        // The full stop is put on here, and Sentence then leaves the text as it is.
        throw BarSynthesisError(what + failure.what() + ".");
    }
}

// A refusal as a sentence, to which another can follow.
std::string Sentence(std::string text)
{
    // An empty text stays empty, and one that already ends with a full stop gets no second.
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// The realisation Build, whose refusal ends with what builds the design
// instead (Instead), of the refusal's own type.
template <TLineArray (*Build)(const TDesignBuild&), std::string (*Instead)(const TDesignBuild&, bool)>
TLineArray WithInstead(const TDesignBuild& build)
{
    // One handler for each type, because a single handler for the base DesignError would lose
    // which kind of refusal it was. Any exception of another kind passes through without advice.
    try {
        return Build(build);
    } catch (const SimulationError& refusal) {
        // The search is allowed here (true), so a refusal may cost the synthesis of the other
        // form. The build keeps that result, and later questions about it are answered at once.
        throw SimulationError(Sentence(refusal.what()) + " " + Instead(build, true));
    } catch (const BarSynthesisError& refusal) {
        throw BarSynthesisError(Sentence(refusal.what()) + " " + Instead(build, true));
    } catch (const TappedDesignError& refusal) {
        throw TappedDesignError(Sentence(refusal.what()) + " " + Instead(build, true));
    }
}

// Turns "does it throw?" into a yes or no. Only a DesignError counts as no; running out of memory,
// for instance, says nothing about the design and goes on to the caller.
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

// The default housing follows from the ground-plane spacing alone. It is taken from the parameter,
// not from design_, so the order of the members does not matter here.
TDesignBuild::TDesignBuild(const TComblineData& design)
    : design_(design), housing_(DefaultHousing(static_cast<double>(design.GPSpacing)))
{
}

// The synthesis's refusal comes out bare, without a leading phrase; a caller that shows it as a
// sentence goes through SolvedBars.
const TBarSection& TDesignBuild::FieldSolvedBars() const
{
    return bars_.Get([this] { return SynthesiseBars(design_); });
}

// Unlike the coupled bars' synthesis, this one takes the housing as well, so another housing needs
// another TDesignBuild.
const TTappedDesign& TDesignBuild::TappedDesign() const
{
    return tapped_.Get([this] { return TapDesign(design_, housing_); });
}

const std::vector<double>& TDesignBuild::PrintedCapacitance() const
{
    // PrintedSection asks this same build for the field-solved bars while this fact's mutex is
    // held. That works because each fact has a mutex of its own.
    return printedCapacitance_.Get([this] { return BarCapacitance(PrintedSection(*this)); });
}

const TFittedCapacitors& TDesignBuild::FieldSolvedCapacitors() const
{
    // A refusal is kept with its leading phrase already in place, so each later call throws the
    // same full sentence.
    return fittedCapacitors_.Get([this] {
        return FittedCapacitors(design_, SolvedBars(*this, "This design cannot be built as bars: "), housing_);
    });
}

const TLineArray& TDesignBuild::Array(std::size_t index) const
{
    // An index beyond the table throws std::out_of_range, which is not a DesignError. The table
    // and arrays_ must have the same length: a row added without raising RealisationCount would
    // fail at arrays_.at.
    const TRealisation& realisation = Realisations().at(index);
    // The row's mutex is held while Build runs. A Build may therefore ask for the build's other
    // facts but never for its own Array, which would lock the same mutex again.
    return arrays_.at(index).Get([this, &realisation] { return realisation.Build(*this); });
}

// An index out of range is answered with false, where Array would throw.
bool TDesignBuild::HasArray(std::size_t index) const { return index < arrays_.size() && arrays_[index].Found(); }

std::string CoupledBarsInstead(const TDesignBuild& build, bool search)
{
    // Only a search that is both unwanted and not yet made is avoided; a tapped design already
    // found or refused is reported below at no cost.
    if (!search && !build.TappedDesignKnown())
        return "Tapped bars need no input and output lines: choose \"tapped\" for the input and output in the Bar "
               "Dimensions window to see whether they build it.";
    if (Builds([&] { build.TappedDesign(); }))
        return "Tapped bars build this design: choose \"tapped\" for the input and output in the Bar Dimensions "
               "window.";
    return std::string("Tapped bars do not build it either. ") + Relaxed;
}

// The unnamed flag changes nothing; it is there because WithInstead takes a function of this
// signature.
std::string TappedBarsInstead(const TDesignBuild& build, bool)
{
    if (Builds([&] { build.FieldSolvedBars(); }))
        return "Coupled lines build this design: choose \"coupled lines\" for the input and output in the Bar "
               "Dimensions window.";
    return std::string("Coupled lines do not build it either. ") + Relaxed;
}

std::string PrintedBarsInstead(const TDesignBuild& build, bool search)
{
    // When the printed bars were refused for want of field-solved ones, this meets the kept
    // refusal at once and goes on to the tapped bars.
    if (Builds([&] { build.FieldSolvedBars(); }))
        return "The Bar Dimensions window's field-solved bars build this design.";
    return "No coupled bars build it. " + CoupledBarsInstead(build, search);
}

const std::vector<TRealisation>& Realisations()
{
    // Built once, on the first call, and never changed, so references to its rows stay valid. The
    // order of the rows is fixed by FieldSolvedRealisation (2), TappedRealisation (3) and the
    // default choice 0; moving a row means changing those too.
    static const std::vector<TRealisation> table = {
        {"As designed", "designed", "The network the design run computed, each line coupled to its neighbours only.",
         AsDesigned, true},
        {"Printed bars", "printed",
         "The resonator widths and gaps the results window prints, with field-solved input and output lines "
         "and the printed end capacitance; every coupling of the bars included.",
         WithInstead<PrintedBars, PrintedBarsInstead>},
        {"Field-solved bars", "field",
         "Bars whose field-solved capacitances are the network's, in their housing: the exact resonating "
         "capacitance, the open ends' fringe and tip-to-tip capacitances and the feed pins on the input and "
         "output lines included, with every coupling of the bars; each capacitor, with its current path to the "
         "ground planes, loading its bar's tip as at f0.",
         WithInstead<FieldSolvedBars, CoupledBarsInstead>},
        {"Tapped bars", "tapped",
         "The resonator bars alone in their housing, fed through pins at taps on the first and last resonator, "
         "each with its own resonating capacitance; the open ends' fringe and tip-to-tip capacitances and every "
         "coupling of the bars included; each capacitor behind its current path to the ground planes, the "
         "paths' mutual inductances included.",
         WithInstead<TappedBars, TappedBarsInstead>},
    };
    return table;
}

std::optional<std::size_t> RealisationOfKey(std::string_view key)
{
    // The match is exact, case included: "tapped" gives 3, "Tapped" gives nothing.
    const std::vector<TRealisation>& table = Realisations();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Key == key)
            return i;
    return std::nullopt;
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

// NaN fails the comparison and infinity the second test, so both count as faults beside zero and
// negative values.
bool Cuttable(long double mm) { return mm > 0 && std::isfinite(mm); }

}  // namespace

std::vector<TPrintedBarFault> PrintedBarFaults(const TComblineData& design)
{
    // The count is checked before it bounds the loops. Elements are numbered from 1: five
    // resonators have widths 1 to 5 and gaps 1 to 4, and a single one has no gap to test.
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
    // Read directly, since PrintedBarFaults has just put the count through RequireElementCount.
    const int n = design.NumElements;
    // Starts from the whole solved section and overwrites only what is printed. With n = 5, widths
    // 1 to 5 and gaps 1 to 4 are replaced, while widths 0 and 6 and gaps 0 and 5 stay as solved.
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
    // The called overload checks the printed values again, because it can also be called on its
    // own; the check costs next to nothing.
    return PrintedSection(build.Design(), SolvedBars(build, "The printed bars need the field-solved input and "
                                                             "output lines, and there are none: "));
}

TLineArray PrintedBars(const TDesignBuild& build)
{
    // No housing enters here: the array gets neither feed pins nor the open ends' matrix, only the
    // printed capacitance.
    return ArrayOfCapacitance(build.Design(), build.PrintedCapacitance(), static_cast<double>(build.Design().EndCap));
}

namespace {

double GroundPlaneSpacing(const TComblineData& design) { return static_cast<double>(design.GPSpacing); }

}  // namespace

double FeedCompensationPf(const TComblineData& design, const THousing& housing)
{
    // CentreFreq is in MHz: 1000 MHz gives about 6.283e9 rad/s.
    const double omega0 = 2 * static_cast<double>(Pi) * static_cast<double>(design.CentreFreq) * 1e6;
    const double length = static_cast<double>(design.LineLengthMm);
    // FeedAt takes the pin's height as a fraction of the line's length, hence the division.
    const double pin = FeedAt(OpenEndPinHeightMm(length, housing) / length, GroundPlaneSpacing(design), length, housing);
    return PinCompensatingCapacitance(pin, omega0) * 1e12;
}

// The bare array of coupled bars in their housing: the input and output
// lines carry the capacitor that takes up their pin's reactance, the open
// ends the fringe field's capacitance matrix, and the ports stand on the
// pins under the open ends of the input and output lines.
TLineArray CoupledInHousing(const TComblineData& design, const std::vector<double>& maxwell, TLineArray bare,
                            const THousing& housing)
{
    const double b = GroundPlaneSpacing(design);
    if (!IsBuildableHousing(housing))
        throw SimulationError("The housing cannot be built: its clearances and the feed pin's diameter must be "
                              "positive numbers.");
    // Assigned, not added: the first and last lines carry this capacitor alone, while the
    // resonators' entries between them stay as the caller set them. EndCap is in farads.
    bare.EndCap.front() = bare.EndCap.back() = FeedCompensationPf(design, housing) * 1e-12;
    const double length = static_cast<double>(design.LineLengthMm);
    const double pin = OpenEndPinHeightMm(length, housing) / length;
    // Written with negations so that NaN is refused too. A pin axis 48 mm up a 50 mm line gives
    // 0.96, which passes.
    if (!(pin > 0) || !(pin <= 1))
        throw SimulationError("The feed pins are wider than the bars are long: no pin can stand under an open end.");
    bare.InputTap = bare.OutputTap = pin;
    return InHousing(bare, OpenEndCapacitance(maxwell, static_cast<double>(design.Dielectric), b, housing.EndClearanceMm),
                     {}, b, length, housing);
}

TFittedCapacitors FittedCapacitors(const TComblineData& design, const TBarSection& bars, const THousing& housing)
{
    const int n = RequireElementCount(design);
    const int m = n + 2;
    // The matrix below is indexed as m x m, so a section without the input and output lines, such
    // as the tapped one, must be refused first.
    if (bars.Width.size() != static_cast<std::size_t>(m))
        throw SimulationError("The bars do not match the design's number of lines.");
    const std::vector<double> tips = OpenEndCapacitance(BarCapacitance(bars), static_cast<double>(design.Dielectric),
                                                        GroundPlaneSpacing(design), housing.EndClearanceMm);
    const double resonating = ExactEndCapPf(design);
    TFittedCapacitors fitted{std::vector<double>(m), std::vector<double>(m, 0.0), std::vector<double>(m, 0.0)};
    const double feed = FeedCompensationPf(design, housing);
    for (int k = 0; k < m; ++k) {
        fitted.TipPf[k] = tips[k * m + k] * 1e12;
        fitted.ResonatingPf[k] = k >= 1 && k <= n ? resonating : feed;
        // The units differ on purpose: the whole loading goes in as pF, the tip's capacitance as
        // farads.
        fitted.CapacitorToFitPf[k] =
            CapacitorToFitPf(fitted.ResonatingPf[k], tips[k * m + k], CapacitorPathOwnInductance(bars, std::size_t(k)),
                             static_cast<double>(design.CentreFreq));
    }
    return fitted;
}

TFeedPins CoupledFeedPins(const TDesignBuild& build)
{
    // Both pins stand at the same height, which follows from the line length and the housing
    // alone, so no bars need to be solved.
    const double height = OpenEndPinHeightMm(static_cast<double>(build.Design().LineLengthMm), build.Housing());
    return {height, height, build.Housing().PinDiameterMm};
}

TFeedPins TappedFeedPins(const TDesignBuild& build)
{
    const TTappedDesign& tapped = build.TappedDesign();
    return {tapped.TapInMm, tapped.TapOutMm, build.Housing().PinDiameterMm};
}

namespace {

// Outer edge to outer edge, with or without input and output lines: widths 10, 8 and 10 with gaps
// 2 and 2 make 32 mm.
double BarsWidth(const TBarSection& bars)
{
    double width = 0;
    for (double w : bars.Width)
        width += w;
    for (double g : bars.Gap)
        width += g;
    return width;
}

}  // namespace

THousingSize CoupledHousingSize(const TDesignBuild& build)
{
    const TBarSection& bars = SolvedBars(build, "This design cannot be built as bars: ");
    return HousingSize(build.Housing(), GroundPlaneSpacing(build.Design()),
                       static_cast<double>(build.Design().LineLengthMm), BarsWidth(bars));
}

THousingSize TappedHousingSize(const TDesignBuild& build)
{
    return HousingSize(build.Housing(), GroundPlaneSpacing(build.Design()),
                       static_cast<double>(build.Design().LineLengthMm), BarsWidth(build.TappedDesign().Bars));
}

TBuiltBars FieldSolvedBuild(const TDesignBuild& build)
{
    const TComblineData& design = build.Design();
    TBuiltBars built;
    built.Bars = SolvedBars(build, "This design cannot be built as bars: ");
    built.LineLengthMm = static_cast<double>(design.LineLengthMm);
    // The whole loading of each resonator, the same for all; the smaller value a builder fits is
    // CapacitorToFitPf in FittedCapacitors.
    built.EndCapPf.assign(RequireElementCount(design), ExactEndCapPf(design));
    built.Housing = build.Housing();
    return built;
}

// TapDesign's refusals are whole sentences that name the resonator or gap.
TBuiltBars TappedBuild(const TDesignBuild& build)
{
    const TTappedDesign& tapped = build.TappedDesign();
    TBuiltBars built;
    built.Bars = tapped.Bars;
    built.LineLengthMm = static_cast<double>(build.Design().LineLengthMm);
    built.EndCapPf = tapped.EndCapPf;
    built.Tapped = true;
    built.TapInMm = tapped.TapInMm;
    built.TapOutMm = tapped.TapOutMm;
    // The housing, tips and paths are taken together from the tapped design, so that they belong
    // to the same solution.
    built.Housing = tapped.Housing;
    built.Tips = tapped.Tips;
    built.Paths = tapped.Paths;
    return built;
}

TLineArray BuiltBarsArray(const TComblineData& design, const TBuiltBars& built)
{
    return BuiltBarsArray(design, built, BarCapacitance(built.Bars));
}

TLineArray BuiltBarsArray(const TComblineData& design, const TBuiltBars& built, const std::vector<double>& maxwell)
{
    // A line cut longer or shorter is electrically longer or shorter in
    // proportion at f0; the taps stay where they are measured, from the short.
    // The housing built with the bars' ground-plane spacing sets the open
    // ends' fringe and the feed pins' length (b / 2) as well as the lines.
    TComblineData cut = design;
    cut.GPSpacing = built.Bars.GPSpacing;
    const long double designedMm = design.LineLengthMm;
    // Compared as doubles because the built length was stored as one; against the long double,
    // rounding alone could make an uncut line look cut. Equal lengths leave the electrical length
    // untouched to the last bit.
    if (built.LineLengthMm != static_cast<double>(designedMm)) {
        // A line designed 50 mm long and cut to 51 mm has its electrical length multiplied by
        // 1.02. The ratio uses the design's own length, not that of the copy being changed.
        cut.LineLength = design.LineLength * (built.LineLengthMm / designedMm);
        cut.LineLengthMm = built.LineLengthMm;
    }
    if (built.Tapped)
        return TappedArray(cut, {built.Bars, built.TapInMm, built.TapOutMm, built.EndCapPf, built.Housing, {}, built.Tips,
                                 built.Paths},
                           maxwell);
    // Checked before the loop below writes to EndCap by these indices.
    if (static_cast<int>(built.EndCapPf.size()) != RequireElementCount(design))
        throw SimulationError("The built bars do not match the design's number of resonators.");
    // Each resonator's own capacitor, added to whatever the bars' array
    // already carries at the open end.
    TLineArray array = ArrayOfCapacitance(cut, maxwell, 0.0);
    for (std::size_t k = 0; k < built.EndCapPf.size(); ++k) {
        if (!std::isfinite(built.EndCapPf[k]))
            throw SimulationError("A loading capacitance lies beyond the range the simulation can represent.");
        array.EndCap[k + 1] += built.EndCapPf[k] * 1e-12;
    }
    return built.Housing ? CoupledInHousing(cut, maxwell, array, *built.Housing) : array;
}

TLineArray FieldSolvedBars(const TDesignBuild& build) { return BuiltBarsArray(build.Design(), FieldSolvedBuild(build)); }

TLineArray TappedBars(const TDesignBuild& build) { return BuiltBarsArray(build.Design(), TappedBuild(build)); }

TLineArray SimulatedArray(const TDesignBuild& build, const TSimulationChoice& choice)
{
    // A reference to the array the build keeps. WithUnloadedQ takes its argument by value, so the
    // loss is set on a copy and the kept array stays lossless for later choices.
    const TLineArray& array = build.Array(choice.Realisation);
    return choice.Lossless ? array : WithUnloadedQ(array, build.Design());
}

bool HasUnloadedQ(const TComblineData& design)
{
    const double q = static_cast<double>(design.UnloadedQ);
    // NaN fails the comparison, so it counts as no loss, like zero or a negative Q.
    return q > 0 && std::isfinite(q);
}

TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design)
{
    if (HasUnloadedQ(design))
        array.Q = LineQualityFactor(static_cast<double>(design.UnloadedQ), array.LineLength);
    return array;
}
