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

    // Every gap's fast value first, the exponentials of all the tanh and
    // then all the logarithms each in one run of calls, which the library
    // serves markedly faster than alternating calls.
    long double gap[ArraySize];
    for (int k = 0; k <= n; ++k) gap[k] = coupling(Reader<false>{}, k).value();
    for (int k = 0; k <= n; ++k) gap[k] = gapOf(FastReal(gap[k])).value();

    for (int k = 0; k <= n; ++k) {
        d.Spacing[k] = Commit(gap[k], [&](auto real) { return gapOf(coupling(real, k)); });
        d.Fringe[k] = Evaluate([&](auto real) {
            const auto s = real(d.Spacing[k]);
            return 0.43L - 1 / (76 * (s * (s * s)) - 40 * (s * s) + 15 * s + 1.9L);
        });
    }

    for (int k = 1; k <= n; ++k) {
        d.Width[k] = Evaluate([&](auto real) {
            // The parallel-plate part of the self capacitance, to both planes.
            auto x = (real(d.SelfCap[k]) / 2 - real(d.Fringe[k - 1]) - real(d.Fringe[k])) / 2;
            if (x < 0.35L) x = (x + 0.07L) / 1.2L;  // narrow-bar correction
            return x;
        });
    }

    const auto millimetres = [&d](auto real, long double fraction) {
        return Int(real(fraction) * real(d.GPSpacing) * 100 + 0.5L) / 100;
    };
    for (int k = 0; k <= n; ++k)
        d.Spacing[k] = Evaluate([&](auto real) { return millimetres(real, d.Spacing[k]); });
    for (int k = 1; k <= n; ++k)
        d.Width[k] = Evaluate([&](auto real) { return millimetres(real, d.Width[k]); });
}
