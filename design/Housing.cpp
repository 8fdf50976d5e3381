// The bars in their housing (Housing.h).
#include "Housing.h"

#include "CapacitorPath.h"
#include "Feed.h"
#include "Resonator.h"

double CapacitorToFitPf(double resonatingPf, double tipFarads, double pathHenries, double f0MHz)
{
    // With 1.0 pF to resonate and a tip of 2e-13 F, 0.8 pF is left to fit.
    const double needed = resonatingPf - tipFarads * 1e12;
    // Negated so that a NaN also returns here; only a positive remainder goes through the path
    // correction.
    if (!(needed > 0))
        return needed;
    return CapacitorBehindPath(needed * 1e-12, pathHenries, AngularFrequency(f0MHz)) * 1e12;
}

double FeedAt(double tapFraction, double bMm, double barLengthMm, const THousing& housing)
{
    return FeedPinInductance(bMm, housing.PinDiameterMm, tapFraction * barLengthMm,
                             barLengthMm + housing.EndClearanceMm);
}

TLineArray InHousing(TLineArray bare, const std::vector<double>& tips, const std::vector<double>& paths, double bMm,
                     double barLengthMm, const THousing& housing)
{
    const int m = bare.Lines();
    // The matrix is m by m in one run of entries; this check keeps the diagonal index k * m + k
    // inside it.
    if (tips.size() != static_cast<std::size_t>(m) * m)
        throw SimulationError("The open ends' capacitances do not match the number of lines.");
    if (!IsBuildableHousing(housing))
        throw SimulationError("The housing cannot be built: its clearances and the feed pin's diameter must be "
                              "positive numbers.");
    bare.TipCoupling = tips;
    bare.CapacitorPath = paths;
    bare.TipOwn.resize(m);
    for (int k = 0; k < m; ++k) {
        bare.TipOwn[k] = tips[k * m + k];
        if (bare.EndCap[k] == 0)
            bare.EndCap[k] = tips[k * m + k];
        // TipOwn now holds the diagonal, so the coupling matrix keeps only the terms between
        // different lines.
        bare.TipCoupling[k * m + k] = 0;
    }
    bare.InputFeed = FeedAt(bare.InputTap, bMm, barLengthMm, housing);
    bare.OutputFeed = FeedAt(bare.OutputTap, bMm, barLengthMm, housing);
    return bare;
}
