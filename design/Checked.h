// Checked extended arithmetic: the one place where the design run detects
// its floating-point faults, so that each stage reads like its equations.
//
// A Real is a long double whose operations round exactly as the bare
// long double ones do (to nearest, 64-bit mantissa, one rounding per
// operation, evaluated in the order the expression is written) and then
// look at their operands and result:
//   - a NaN result is an invalid operation (0/0, inf - inf, 0 * inf);
//   - an infinite result from finite operands is an overflow, or, for a
//     quotient by zero, a division by zero;
//   - an infinity carried in from an operand passes, as in IEEE arithmetic.
// Underflow, denormals and inexact results pass; a negative zero is no
// fault. The checks cost one well-predicted branch per operation.
//
// Every decimal constant of the design equations must be the long double
// nearest to it, so a Real cannot be made from a double: a literal written
// without its L suffix (299.8 instead of 299.8L) does not compile.
// Whole numbers convert exactly from int.
//
// The mathematical functions carry capitalised names (Sqrt, Ln, Exp, Sin,
// Cos, Tan, Tanh, Int) so that none is mistaken for the unchecked C
// library function of the same name.
#pragma once

#include <cmath>

#include "ComblineData.h"
#include "DesignError.h"

#define COMBLINE_UNLIKELY(condition) __builtin_expect(!!(condition), 0)

namespace checked {

// The extended value nearest to pi, which lies just above pi.
inline constexpr long double PiValue = 3.141592653589793238462643383279502884L;

namespace detail {
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();
// Called only with a result that is not finite.
void CheckNonFinite(long double result, long double a, long double b);
void CheckNonFiniteQuotient(long double result, long double a, long double b);
}  // namespace detail

class Real {
public:
    constexpr Real(long double v) : v_(v) {}
    constexpr Real(int v) : v_(v) {}
    Real(double) = delete;  // write decimal constants with the L suffix

    constexpr long double value() const { return v_; }

private:
    long double v_;
};

inline constexpr Real Pi = PiValue;

inline bool IsFinite(long double x) { return std::isfinite(x); }

inline Real operator+(Real a, Real b)
{
    const long double r = a.value() + b.value();
    if (COMBLINE_UNLIKELY(!IsFinite(r))) detail::CheckNonFinite(r, a.value(), b.value());
    return r;
}

inline Real operator-(Real a, Real b)
{
    const long double r = a.value() - b.value();
    if (COMBLINE_UNLIKELY(!IsFinite(r))) detail::CheckNonFinite(r, a.value(), b.value());
    return r;
}

inline Real operator*(Real a, Real b)
{
    const long double r = a.value() * b.value();
    if (COMBLINE_UNLIKELY(!IsFinite(r))) detail::CheckNonFinite(r, a.value(), b.value());
    return r;
}

inline Real operator/(Real a, Real b)
{
    const long double r = a.value() / b.value();
    if (COMBLINE_UNLIKELY(!IsFinite(r))) detail::CheckNonFiniteQuotient(r, a.value(), b.value());
    return r;
}

// Negation is exact and never faults.
inline Real operator-(Real a) { return -a.value(); }

inline bool operator<(Real a, Real b) { return a.value() < b.value(); }
inline bool operator>(Real a, Real b) { return a.value() > b.value(); }

// The square root of a negative number is invalid; sqrt(-0) is -0.
inline Real Sqrt(Real x)
{
    if (COMBLINE_UNLIKELY(!(x.value() >= 0))) detail::RaiseInvalidOperation();
    return sqrtl(x.value());
}

// Natural logarithm: of zero a division by zero, of a negative number invalid.
inline Real Ln(Real x)
{
    if (COMBLINE_UNLIKELY(!(x > 0))) {
        if (x.value() == 0) detail::RaiseDivisionByZero();
        detail::RaiseInvalidOperation();
    }
    return logl(x.value());
}

// e^x: beyond the extended range an overflow; below it 0, no fault.
inline Real Exp(Real x)
{
    const long double r = expl(x.value());
    if (COMBLINE_UNLIKELY(!IsFinite(r))) detail::CheckNonFinite(r, x.value(), 0);
    return r;
}

inline Real Sin(Real x)
{
    const long double r = sinl(x.value());
    if (COMBLINE_UNLIKELY(std::isnan(r))) detail::RaiseInvalidOperation();
    return r;
}

inline Real Cos(Real x)
{
    const long double r = cosl(x.value());
    if (COMBLINE_UNLIKELY(std::isnan(r))) detail::RaiseInvalidOperation();
    return r;
}

// The tangent is undefined from |x| = 2^63 on (the x87 partial-remainder
// limit); glibc returns a number there, so the argument is checked.
inline Real Tan(Real x)
{
    if (COMBLINE_UNLIKELY(!(std::fabs(x.value()) < 0x1p63L))) detail::RaiseInvalidOperation();
    return tanl(x.value());
}

// Int: the integer part, truncation toward zero, as a real; never faults.
inline Real Int(Real x) { return truncl(x.value()); }

// tanh y = (v - 1) / (v + 1) with v = e^y * e^y, saturated to +-1 where v
// would leave the extended range.
inline Real Tanh(Real y)
{
    if (y > 5678.22249441322L) return 1;
    if (y < -5678.22249441322L) return -1;
    const Real e = Exp(y);
    const Real v = e * e;
    return (v - 1) / (v + 1);
}

}  // namespace checked

// n, once it is known to fit the 22-entry arrays (lines 0..n+1); every stage
// asks for it before it writes anything, whoever calls it.
inline int RequireElementCount(const TComblineData& data)
{
    if (data.NumElements < 1 || data.NumElements > MaxElements) throw ElementCountError();
    return data.NumElements;
}
