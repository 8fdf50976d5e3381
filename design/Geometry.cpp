// Bar geometry: thin rectangular bars centred between two ground planes a
// distance b apart (Getsinger's coupled-bar capacitance charts, in closed
// form). Gaps and widths are found as fractions of b, then scaled to mm.
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcGeometry(TComblineData& d)
{
    const int n = RequireElementCount(d);

    // Gap k from the mutual capacitance of lines k and k+1 (0.7856 is
    // slightly above pi/4), then its fringing capacitance.
    const auto coupling = [&d](auto real, int k) { return Tanh(0.7856L * real(d.MutualCap[k])); };
    const auto gapOf = [](auto tanh) { return -Ln(tanh) / Pi; };
    const auto fringeOf = [](auto s) { return 0.43L - 1 / (76 * (s * (s * s)) - 40 * (s * s) + 15 * s + 1.9L); };

    EvaluateEachStaged(d.Spacing, d.Fringe, 0, n, coupling, gapOf, fringeOf);

    EvaluateEach(d.Width, 1, n, [&](auto real, int k) {
        // The parallel-plate part of the self capacitance, to both planes.
        auto x = (real(d.SelfCap[k]) / 2 - real(d.Fringe[k - 1]) - real(d.Fringe[k])) / 2;
        if (x < 0.35L) x = (x + 0.07L) / 1.2L;  // narrow-bar correction
        return x;
    });

    // Each entry read in as a fraction of b and written back in mm.
    const auto millimetres = [&d](long double* fractions) {
        return [&d, fractions](auto real, int k) { return Int(real(fractions[k]) * real(d.GPSpacing) * 100 + 0.5L) / 100; };
    };
    EvaluateEach(d.Spacing, 0, n, millimetres(d.Spacing));
    EvaluateEach(d.Width, 1, n, millimetres(d.Width));
}
