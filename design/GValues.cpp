// Element values g_0 .. g_n+1 of the normalised low-pass prototype:
// maximally flat (Butterworth) or equal-ripple (Chebyshev), by the
// closed-form recurrences of Matthaei, Young and Jones.
#include "Design.h"

#include "Checked.h"

using namespace checked;

namespace {

// e^x / 2, from which cosh x = t + 0.25 / t and sinh x = t - 0.25 / t.
Real HalfExp(Real x) { return Exp(x) / 2; }

void EqualRipple(TComblineData& d, int n)
{
    // 17.37 stands for 40 / ln 10.
    const Real x = Real(d.Ripple) / 17.37L;
    {
        const Real t = HalfExp(x);
        const Real coshX = t + 0.25L / t;
        const Real sinhX = t - 0.25L / t;
        d.Beta = Ln(coshX / sinhX).value();  // ln coth x
    }
    const Real beta = d.Beta;
    {
        const Real t = HalfExp(beta / (2 * n));
        d.Gamma = (t - 0.25L / t).value();  // sinh(beta / 2n)
    }
    const Real gamma = d.Gamma;

    // The a_k and b_k terms live in the scratch arrays Fringe and ChebB.
    for (int k = 1; k <= n; ++k) d.Fringe[k] = Sin((2 * k - 1) * Pi / (2 * n)).value();
    for (int k = 1; k <= n - 1; ++k) {
        const Real s = Sin(k * Pi / n);
        d.ChebB[k] = (s * s + gamma * gamma).value();
    }
    const auto a = [&d](int k) { return Real(d.Fringe[k]); };
    const auto b = [&d](int k) { return Real(d.ChebB[k]); };
    const auto g = [&d](int k) { return Real(d.G[k]); };

    d.G[0] = 1;
    d.G[1] = (a(1) * 2 / gamma).value();
    for (int k = 2; k <= n; ++k) d.G[k] = (a(k - 1) * 4 * a(k) / b(k - 1) / g(k - 1)).value();
    d.G[n + 1] = 1;

    // For even n the load is coth^2(beta / 4); n / 2 is a real quotient.
    const Real parity = Real(n) / 2 - Int(Real(n) / 2);
    if (!(Real(0.1L) < parity)) {
        const Real t = Tanh(beta / 4);
        d.G[n + 1] = (1 / (t * t)).value();
    }
}

void MaximallyFlat(TComblineData& d, int n)
{
    d.G[0] = 1;
    for (int k = 1; k <= n; ++k) d.G[k] = (Sin((2 * k - 1) * Pi / (2 * n)) * 2).value();
    d.G[n + 1] = 1;
}

}  // namespace

void CalcGValues(TComblineData& d)
{
    const int n = RequireElementCount(d);
    if (d.ResponseType == "Tchebyscheff")
        EqualRipple(d, n);
    else
        MaximallyFlat(d, n);
}
