// Unloaded Q of the resonators from the skin depth of their metal, and the
// mid-band insertion loss it causes (Cohn's dissipation-loss estimate).
#include "Design.h"

#include "Checked.h"
#include "Resonator.h"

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
    // the skin depth grows; Copper is the reference.
    d.UnloadedQ = Evaluate([&](auto real) {
        return Int(Sqrt(real(d.CentreFreq)) * (4.61L * real(d.GPSpacing)) * 0.7L * CopperFactor /
                       real(d.MaterialFactor) +
                   0.5L);
    });

    // 4.343 stands for 10 / ln 10; the sum is accumulated in the field itself.
    d.InsertionLoss = 0;
    AccumulateSum(d.InsertionLoss, 1, n, [&](auto real, int k) {
        return 4.343L * real(d.G[k]) / real(d.UnloadedQ) / real(d.FracBandwidth);
    });
    d.InsertionLoss = Evaluate([&](auto real) { return Int(real(d.InsertionLoss) * 100 + 0.5L) / 100; });
}
