// Static capacitances of the comb-line array (Matthaei's comb-line design
// equations): n resonator lines between the input line 0 and the output
// line n+1, all short-circuited at the same end. Capacitances are
// normalised to the permittivity of the medium (C / eps).
//
// Inverter[0] and Inverter[n] hold the squared end terms (J01 / Y_A)^2 and
// (J_n,n+1 / Y_A)^2, Inverter[1..n-1] the inner terms J_k,k+1 / Y_A.
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcNetwork(TComblineData& d)
{
    const int n = RequireElementCount(d);

    const Real w = d.FracBandwidth;
    const Real theta0 = d.LineLength;
    const Real t = Tan(theta0);
    const Real R = ResonatorAdmittance / Real(TerminalAdmittance);
    // 376.7 ohm, the wave impedance of free space.
    const Real P = 376.7L * Real(TerminalAdmittance);

    const auto slope = [&d](int k) { return Real(d.SlopeParam[k]); };
    const auto g = [&d](int k) { return Real(d.G[k]); };
    const auto J = [&d](int k) { return Real(d.Inverter[k]); };
    const auto C = [&d](int k) { return Real(d.SelfCap[k]); };

    {
        // Susceptance slope parameter of a shorted line of length theta0
        // loaded to resonance at f0, relative to Y_A: the same for every resonator.
        const Real s = Sin(theta0);
        const Real b = (theta0 / (s * s) + 1 / t) * R / 2;
        for (int k = 1; k <= n; ++k) d.SlopeParam[k] = b.value();
    }

    d.Inverter[0] = (w * slope(1) / g(0) / g(1)).value();
    for (int k = 1; k <= n - 1; ++k)
        d.Inverter[k] = (Sqrt(slope(k) * slope(k + 1) / g(k) / g(k + 1)) * w).value();
    d.Inverter[n] = (w * slope(n) / g(n) / g(n + 1)).value();

    // The end lines: line 0's mutual admittance Y_m to line 1 delivers the
    // conductance Y_A (Y_m / Y_A)^2 cos^2 theta0 to resonator 1, so
    // Y_m = Y_A sqrt(Inverter[0]) / cos theta0 gives the prototype's J01^2 / Y_A.
    // A bracket times E = P / sqrt(er) is (bracket * P) / sqrt(er).
    const Real cosTheta0 = Cos(theta0);
    const Real rootEr = Sqrt(d.Dielectric);
    const auto timesE = [&](Real bracket) { return bracket * P / rootEr; };

    d.SelfCap[0] = timesE(1 - Sqrt(J(0)) / cosTheta0).value();
    d.SelfCap[1] = (timesE(R - 1 + J(0) - t * J(1)) + C(0)).value();
    for (int k = 2; k <= n - 1; ++k) d.SelfCap[k] = timesE(R - t * J(k - 1) - t * J(k)).value();
    d.SelfCap[n + 1] = timesE(1 - Sqrt(J(n)) / cosTheta0).value();
    if (n == 1) {
        // One resonator between both end lines: both end terms are squared
        // terms, retuned like the first resonator of a longer array.
        d.SelfCap[1] = (timesE(R - 2 + J(0) + J(1)) + C(0) + C(2)).value();
    } else {
        d.SelfCap[n] = (timesE(R - 1 + J(n) - t * J(n - 1)) + C(n + 1)).value();
    }

    const Real E = P / rootEr;
    d.MutualCap[0] = (E - C(0)).value();
    for (int k = 1; k <= n - 1; ++k) d.MutualCap[k] = (t * (P * J(k)) / rootEr).value();
    d.MutualCap[n] = (E - C(n + 1)).value();
}
