// Unloaded Q of the resonators from the skin depth of their metal, and the
// mid-band insertion loss it causes (Cohn's dissipation-loss estimate).
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcLoss(TComblineData& d)
{
    const int n = RequireElementCount(d);

    bool known = false;
    for (std::size_t i = 0; i < MaterialNames.size(); ++i) {
        if (MaterialNames[i] == d.Material) {
            d.MaterialFactor = MaterialFactors[i];
            known = true;
        }
    }
    if (!known) throw UnknownMaterialError(d.Material);

    // Q grows with sqrt(f0) and with the ground-plane spacing, and falls as
    // the skin depth grows; Copper, whose factor is 6.95, is the reference.
    const Real f0 = d.CentreFreq;
    const Real b = d.GPSpacing;
    d.UnloadedQ = Int(Sqrt(f0) * (4.61L * b) * 0.7L * 6.95L / Real(d.MaterialFactor) + 0.5L).value();

    // 4.343 stands for 10 / ln 10; the sum is accumulated in the field itself.
    const Real q = d.UnloadedQ;
    const Real w = d.FracBandwidth;
    d.InsertionLoss = 0;
    for (int k = 1; k <= n; ++k) d.InsertionLoss = (4.343L * Real(d.G[k]) / q / w + Real(d.InsertionLoss)).value();
    d.InsertionLoss = (Int(Real(d.InsertionLoss) * 100 + 0.5L) / 100).value();
}
