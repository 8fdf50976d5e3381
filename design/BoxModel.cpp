#include "BoxModel.h"

namespace {

// Clearances in units of b and the pin of an SMA connector's centre
// conductor (0.050 in).
constexpr double EndClearanceInB = 1.0;
constexpr double SideClearanceInB = 2.0;
constexpr double DefaultPinDiameterMm = 1.27;

// The housing around bars of a design, lines still to be placed.
TBoxModel EmptyBox(const TComblineData& design)
{
    const double b = static_cast<double>(design.GPSpacing);
    TBoxModel box{};
    box.CentreFreqMHz = static_cast<double>(design.CentreFreq);
    box.BandwidthMHz = static_cast<double>(design.Bandwidth);
    box.GPSpacingMm = b;
    box.Dielectric = static_cast<double>(design.Dielectric);
    box.BarLengthMm = static_cast<double>(design.LineLengthMm);
    box.EndClearanceMm = EndClearanceInB * b;
    box.SideClearanceMm = SideClearanceInB * b;
    box.PinDiameterMm = DefaultPinDiameterMm;
    return box;
}

// The bars left to right, each with its capacitor (capacitorPf[k], pF).
std::vector<TBoxLine> LinesOf(const TBarSection& bars, const std::vector<double>& capacitorPf)
{
    std::vector<TBoxLine> lines;
    double edge = 0;
    for (std::size_t k = 0; k < bars.Width.size(); ++k) {
        lines.push_back({edge, bars.Width[k], capacitorPf[k]});
        edge += bars.Width[k] + (k < bars.Gap.size() ? bars.Gap[k] : 0.0);
    }
    return lines;
}

}  // namespace

double TBoxModel::InnerWidthMm() const
{
    const TBoxLine& last = Lines.back();
    return 2 * SideClearanceMm + last.LeftEdgeMm + last.WidthMm;
}

TBoxModel CoupledBoxModel(const TComblineData& design, const TBarSection& bars)
{
    TBoxModel box = EmptyBox(design);
    // The input and output lines carry no capacitor; every resonator the
    // exact loading capacitance.
    std::vector<double> capacitors(bars.Width.size(), ExactEndCapPf(design));
    capacitors.front() = capacitors.back() = 0;
    box.Lines = LinesOf(bars, capacitors);
    const int last = static_cast<int>(box.Lines.size()) - 1;
    box.In = {0, box.BarLengthMm};
    box.Out = {last, box.BarLengthMm};
    return box;
}

TBoxModel TappedBoxModel(const TComblineData& design, const TTappedDesign& tapped)
{
    TBoxModel box = EmptyBox(design);
    box.Lines = LinesOf(tapped.Bars, tapped.EndCapPf);
    box.In = {0, tapped.TapInMm};
    box.Out = {static_cast<int>(box.Lines.size()) - 1, tapped.TapOutMm};
    return box;
}

TBoxModel BoxModelOf(const TDesignBuild& build, TBoxRealisation realisation)
{
    if (realisation == TBoxRealisation::Tapped)
        return TappedBoxModel(build.Design(), build.TappedDesign());
    return CoupledBoxModel(build.Design(), build.FieldSolvedBars());
}

TBoxRealisation BoxRealisationOf(const TSimulationChoice& choice)
{
    const bool tapped = Realisations().at(choice.Realisation).Build == TappedBars;
    return tapped ? TBoxRealisation::Tapped : TBoxRealisation::CoupledLines;
}
