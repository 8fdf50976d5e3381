// Bar geometry: thin rectangular bars centred between two ground planes a
// distance b apart (Getsinger's coupled-bar capacitance charts, in closed
// form). Gaps and widths are found as fractions of b, then scaled to mm.
#include "Design.h"

#include "Checked.h"
#include "Getsinger.h"

using namespace checked;

void CalcGeometry(TComblineData& d)
{
    const int n = RequireElementCount(d);

    // Gap k from the mutual capacitance of lines k and k+1, then its
    // fringing capacitance (Getsinger.h).
    const auto coupling = [&d](auto real, int k) { return getsinger::CouplingTanh(real(d.MutualCap[k])); };
    const auto gapOf = [](auto tanh) { return getsinger::GapOfTanh(tanh); };
    const auto fringeOf = [](auto s) { return getsinger::FringeOfGap(s); };

    EvaluateEachStaged(d.Spacing, d.Fringe, 0, n, coupling, gapOf, fringeOf);

    EvaluateEach(d.Width, 1, n, [&](auto real, int k) {
        return getsinger::WidthOfBar(real(d.SelfCap[k]), real(d.Fringe[k - 1]), real(d.Fringe[k]));
    });

    // Each entry read in as a fraction of b and written back in mm.
    const auto millimetres = [&d](long double* fractions) {
        return [&d, fractions](auto real, int k) { return Int(real(fractions[k]) * real(d.GPSpacing) * 100 + 0.5L) / 100; };
    };
    EvaluateEach(d.Spacing, 0, n, millimetres(d.Spacing));
    EvaluateEach(d.Width, 1, n, millimetres(d.Width));
}
