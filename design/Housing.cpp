// The bars in their housing (Housing.h).
#include "Housing.h"

#include "Feed.h"
#include "Resonator.h"

double CapacitorToFitPf(double resonatingPf, double tipFarads, double pathHenries, double f0MHz)
{
    const double needed = resonatingPf - tipFarads * 1e12;
    if (!(needed > 0))
        return needed;
    const double omega = AngularFrequency(f0MHz);
    return needed / (1 + omega * omega * pathHenries * needed * 1e-12);
}

double FeedAt(double tapFraction, double bMm, double barLengthMm, const THousing& housing)
{
    return FeedPinInductance(bMm, housing.PinDiameterMm, tapFraction * barLengthMm,
                             barLengthMm + housing.EndClearanceMm);
}

TLineArray InHousing(TLineArray bare, const std::vector<double>& tips, double bMm, double barLengthMm,
                     const THousing& housing)
{
    const int m = bare.Lines();
    if (tips.size() != static_cast<std::size_t>(m) * m)
        throw SimulationError("The open ends' capacitances do not match the number of lines.");
    if (!IsBuildableHousing(housing))
        throw SimulationError("The housing cannot be built: its clearances and the feed pin's diameter must be "
                              "positive numbers.");
    bare.TipCoupling = tips;
    for (int k = 0; k < m; ++k) {
        if (bare.EndCap[k] == 0)
            bare.EndCap[k] = tips[k * m + k];
        bare.TipCoupling[k * m + k] = 0;
    }
    bare.InputFeed = FeedAt(bare.InputTap, bMm, barLengthMm, housing);
    bare.OutputFeed = FeedAt(bare.OutputTap, bMm, barLengthMm, housing);
    return bare;
}
