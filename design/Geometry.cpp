// Bar geometry: thin rectangular bars centred between two ground planes a
// distance b apart (Getsinger's coupled-bar capacitance charts, in closed
// form). Gaps and widths are found as fractions of b, then scaled to mm.
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcGeometry(TComblineData& d)
{
    const int n = RequireElementCount(d);

    for (int k = 0; k <= n; ++k) {
        // Gap k from the mutual capacitance of lines k and k+1 (0.7856 is
        // slightly above pi/4), then its fringing capacitance.
        const Real s = -Ln(Tanh(0.7856L * Real(d.MutualCap[k]))) / Pi;
        d.Spacing[k] = s.value();
        d.Fringe[k] = (0.43L - 1 / (76 * (s * (s * s)) - 40 * (s * s) + 15 * s + 1.9L)).value();
    }

    const auto fringe = [&d](int k) { return Real(d.Fringe[k]); };
    for (int k = 1; k <= n; ++k) {
        // The parallel-plate part of the self capacitance, to both planes.
        Real x = (Real(d.SelfCap[k]) / 2 - fringe(k - 1) - fringe(k)) / 2;
        if (x < 0.35L) x = (x + 0.07L) / 1.2L;  // narrow-bar correction
        d.Width[k] = x.value();
    }

    const Real b = d.GPSpacing;
    for (int k = 0; k <= n; ++k) d.Spacing[k] = (Int(Real(d.Spacing[k]) * b * 100 + 0.5L) / 100).value();
    for (int k = 1; k <= n; ++k) d.Width[k] = (Int(Real(d.Width[k]) * b * 100 + 0.5L) / 100).value();
}
