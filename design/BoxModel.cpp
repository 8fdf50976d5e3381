#include "BoxModel.h"

#include "CapacitorPath.h"

namespace {

// The housing the build stands in, lines still to be placed.
TBoxModel EmptyBox(const TComblineData& design, const THousing& housing)
{
    TBoxModel box{};
    box.CentreFreqMHz = static_cast<double>(design.CentreFreq);
    box.BandwidthMHz = static_cast<double>(design.Bandwidth);
    box.GPSpacingMm = static_cast<double>(design.GPSpacing);
    box.Dielectric = static_cast<double>(design.Dielectric);
    box.BarLengthMm = static_cast<double>(design.LineLengthMm);
    box.EndClearanceMm = housing.EndClearanceMm;
    box.SideClearanceMm = housing.SideClearanceMm;
    box.PinDiameterMm = housing.PinDiameterMm;
    return box;
}

// The bars left to right, each with its capacitor (capacitorPf[k], pF).
std::vector<TBoxLine> LinesOf(const TBarSection& bars, const std::vector<double>& capacitorPf)
{
    std::vector<TBoxLine> lines;
    double edge = 0;
    for (std::size_t k = 0; k < bars.Width.size(); ++k) {
        lines.push_back({edge, bars.Width[k], capacitorPf[k], CapacitorInsetMm(bars.Width[k], bars.GPSpacing)});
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

TBoxModel CoupledBoxModel(const TDesignBuild& build)
{
    const TComblineData& design = build.Design();
    TBoxModel box = EmptyBox(design, build.Housing());
    // Each line's capacitor to fit behind its current path: what the
    // resonators' resonating capacitance leaves beyond their tips' own, and
    // on the input and output lines the capacitor that takes up the feed
    // pin's reactance.
    box.Lines = LinesOf(build.FieldSolvedBars(), build.FieldSolvedCapacitors().CapacitorToFitPf);
    const TFeedPins pins = CoupledFeedPins(build);
    box.In = {0, pins.PortInMm};
    box.Out = {static_cast<int>(box.Lines.size()) - 1, pins.PortOutMm};
    return box;
}

TBoxModel TappedBoxModel(const TDesignBuild& build)
{
    const TComblineData& design = build.Design();
    const TTappedDesign& tapped = build.TappedDesign();
    TBoxModel box = EmptyBox(design, build.Housing());
    box.Lines = LinesOf(tapped.Bars, TappedCapacitorsToFitPf(design, tapped));
    box.In = {0, tapped.TapInMm};
    box.Out = {static_cast<int>(box.Lines.size()) - 1, tapped.TapOutMm};
    return box;
}

TBoxModel BoxModelOf(const TDesignBuild& build, TBoxRealisation realisation)
{
    return realisation == TBoxRealisation::Tapped ? TappedBoxModel(build) : CoupledBoxModel(build);
}

TBoxRealisation BoxRealisationOf(const TSimulationChoice& choice)
{
    const bool tapped = choice.Realisation == TappedRealisation;
    return tapped ? TBoxRealisation::Tapped : TBoxRealisation::CoupledLines;
}
