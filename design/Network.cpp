// Static capacitances of the comb-line array (Matthaei's comb-line design
// equations): n resonator lines between the input line 0 and the output
// line n+1, all short-circuited at the same end. Capacitances are
// normalised to the permittivity of the medium (C / eps).
//
// Inverter[0] and Inverter[n] hold the squared end terms (J01 / Y_A)^2 and
// (J_n,n+1 / Y_A)^2, Inverter[1..n-1] the inner terms J_k,k+1 / Y_A.
#include "Design.h"

#include "Checked.h"
#include "Resonator.h"

using namespace checked;

void CalcNetwork(TComblineData& d)
{
    const int n = RequireElementCount(d);

    const long double t = Evaluate([&](auto real) { return Tan(real(d.LineLength)); });
    const long double R = Evaluate([&](auto real) { return real(ResonatorAdmittance) / TerminalAdmittance; });
    // P: the normalised capacitance of Y_A in air, with the wave impedance of free space.
    const long double P = Evaluate([&](auto real) { return real(DesignWaveImpedance) * TerminalAdmittance; });

    // Susceptance slope parameter of a shorted line of length theta0 loaded
    // to resonance at f0, relative to Y_A: the same for every resonator.
    const long double slope =
        Evaluate([&](auto real) { return SlopeParameter(real(R), real(d.LineLength), real(t)); });
    for (int k = 1; k <= n; ++k) d.SlopeParam[k] = slope;

    d.Inverter[0] = Evaluate([&](auto real) {
        return real(d.FracBandwidth) * real(d.SlopeParam[1]) / real(d.G[0]) / real(d.G[1]);
    });
    EvaluateEach(d.Inverter, 1, n - 1, [&](auto real, int k) {
        return Sqrt(real(d.SlopeParam[k]) * real(d.SlopeParam[k + 1]) / real(d.G[k]) / real(d.G[k + 1])) *
               real(d.FracBandwidth);
    });
    d.Inverter[n] = Evaluate([&](auto real) {
        return real(d.FracBandwidth) * real(d.SlopeParam[n]) / real(d.G[n]) / real(d.G[n + 1]);
    });

    // The end lines: line 0's mutual admittance Y_m to line 1 delivers the
    // conductance Y_A (Y_m / Y_A)^2 cos^2 theta0 to resonator 1, so
    // Y_m = Y_A sqrt(Inverter[0]) / cos theta0 gives the prototype's J01^2 / Y_A.
    // A bracket times E = P / sqrt(er) is (bracket * P) / sqrt(er).
    const long double cosTheta0 = Evaluate([&](auto real) { return Cos(real(d.LineLength)); });
    const long double rootEr = Evaluate([&](auto real) { return Sqrt(real(d.Dielectric)); });
    const auto timesE = [&](auto bracket) { return bracket * P / rootEr; };
    const auto J = [&d](auto real, int k) { return real(d.Inverter[k]); };
    const auto C = [&d](auto real, int k) { return real(d.SelfCap[k]); };

    d.SelfCap[0] = Evaluate([&](auto real) { return timesE(1 - Sqrt(J(real, 0)) / cosTheta0); });
    d.SelfCap[1] = Evaluate([&](auto real) {
        return timesE(real(R) - 1 + J(real, 0) - real(t) * J(real, 1)) + C(real, 0);
    });
    EvaluateEach(d.SelfCap, 2, n - 1, [&](auto real, int k) {
        return timesE(real(R) - real(t) * J(real, k - 1) - real(t) * J(real, k));
    });
    d.SelfCap[n + 1] = Evaluate([&](auto real) { return timesE(1 - Sqrt(J(real, n)) / cosTheta0); });
    if (n == 1) {
        // One resonator between both end lines: both end terms are squared
        // terms, retuned like the first resonator of a longer array.
        d.SelfCap[1] = Evaluate([&](auto real) {
            return timesE(real(R) - 2 + J(real, 0) + J(real, 1)) + C(real, 0) + C(real, 2);
        });
    } else {
        d.SelfCap[n] = Evaluate([&](auto real) {
            return timesE(real(R) - 1 + J(real, n) - real(t) * J(real, n - 1)) + C(real, n + 1);
        });
    }

    const long double E = Evaluate([&](auto real) { return real(P) / rootEr; });
    d.MutualCap[0] = Evaluate([&](auto real) { return real(E) - C(real, 0); });
    EvaluateEach(d.MutualCap, 1, n - 1, [&](auto real, int k) { return real(t) * (real(P) * J(real, k)) / rootEr; });
    d.MutualCap[n] = Evaluate([&](auto real) { return real(E) - C(real, n + 1); });
}
