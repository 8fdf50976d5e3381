// Element values g_0 .. g_n+1 of the normalised low-pass prototype:
// maximally flat (Butterworth) or equal-ripple (Chebyshev), by the
// closed-form recurrences of Matthaei, Young and Jones.
#include "Design.h"

#include "Checked.h"

using namespace checked;

namespace {

// The hyperbolic functions in the form the prototype equations use: with
// t = e^x / 2, cosh x = t + 0.25 / t and sinh x = t - 0.25 / t.
template <bool C>
Real<C> HalfExp(Real<C> x)
{
    return Exp(x) / 2;
}

void EqualRipple(TComblineData& d, int n)
{
    d.Beta = Evaluate([&](auto real) {
        const auto x = real(d.Ripple) / 17.37L;  // 17.37 stands for 40 / ln 10
        const auto t = HalfExp(x);
        const auto coshX = t + 0.25L / t;
        const auto sinhX = t - 0.25L / t;
        return Ln(coshX / sinhX);  // ln coth x
    });
    d.Gamma = Evaluate([&](auto real) {
        const auto t = HalfExp(real(d.Beta) / (2 * n));
        return t - 0.25L / t;  // sinh(beta / 2n)
    });

    // The a_k and b_k terms live in the scratch arrays Fringe and ChebB.
    EvaluateEach(d.Fringe, 1, n, [&](auto real, int k) { return Sin((2 * k - 1) * real(Pi) / (2 * n)); });
    EvaluateEach(d.ChebB, 1, n - 1, [&](auto real, int k) {
        const auto s = Sin(k * real(Pi) / n);
        return s * s + real(d.Gamma) * real(d.Gamma);
    });

    d.G[0] = 1;
    d.G[1] = Evaluate([&](auto real) { return real(d.Fringe[1]) * 2 / real(d.Gamma); });
    EvaluateRecurrence(d.G, 2, n, [&](auto real, int k, auto previous) {
        return real(d.Fringe[k - 1]) * 4 * real(d.Fringe[k]) / real(d.ChebB[k - 1]) / previous;
    });
    d.G[n + 1] = 1;

    // For even n the load is coth^2(beta / 4).
    if (n % 2 == 0) {
        d.G[n + 1] = Evaluate([&](auto real) {
            const auto t = Tanh(real(d.Beta) / 4);
            return 1 / (t * t);
        });
    }
}

void MaximallyFlat(TComblineData& d, int n)
{
    d.G[0] = 1;
    EvaluateEach(d.G, 1, n, [&](auto real, int k) { return Sin((2 * k - 1) * real(Pi) / (2 * n)) * 2; });
    d.G[n + 1] = 1;
}

}  // namespace

void CalcGValues(TComblineData& d)
{
    const int n = RequireElementCount(d);
    if (IsEqualRipple(d.ResponseType))
        EqualRipple(d, n);
    else
        MaximallyFlat(d, n);
}
