// Checked extended arithmetic: the one place where the design run detects
// its floating-point faults, so that each step reads like its equation.
//
// A step writes its formula once, as a generic lambda that reads every
// record field through its argument:
//
//     d.FracBandwidth = Evaluate([&](auto real) { return real(d.Bandwidth) / real(d.CentreFreq); });
//
// Evaluate runs the formula twice at most. First in the fast arithmetic:
// the bare long double operations, whose result is finite exactly when no
// operation of the formula faulted, since a fault's infinity or NaN reaches
// the result (the few operations that could hide one -- a quotient by a
// divisor the formula computed, the exponential of minus infinity, a
// saturating tanh, the logarithm or tangent of a faulting argument -- turn
// it into a NaN). Only when that result is not finite does it run the
// formula again in the checked arithmetic, which classifies every operation
// and throws the first fault, so the field is never written. Both evaluate
// the same operations in the same order, to the same bits. A loop of
// fields (EvaluateEach, EvaluateRecurrence, AccumulateSum) runs all its
// fast values ahead and tests one sum of them; the fast arithmetic has no
// side effects, so the record ends as if each field had been evaluated in
// turn.
//
// The checked arithmetic classifies every operation:
//   - a NaN result is an invalid operation (0/0, inf - inf, 0 * inf);
//   - an infinite result from finite operands is an overflow, or, for a
//     quotient by zero, a division by zero;
//   - an infinity carried in from an operand passes, as in IEEE arithmetic.
// Underflow, denormals and inexact results pass; a negative zero is no fault.
// Each value carries the first fault of the operations it came from, in the
// order the formula is written (a left operand's before a right operand's,
// both before the operation itself), whatever order C++ evaluates operands
// in; the fault is raised when the formula's value is taken.
//
// Every decimal constant of the design equations must be the long double
// nearest to it, so neither Real can be made from a double: a literal
// written without its L suffix (299.8 instead of 299.8L) does not compile.
// Whole numbers convert exactly from int.
//
// The invariant that makes the two evaluations agree: a formula may branch
// on the value of a real (the narrow-bar correction compares a width), never
// on anything else a Real carries, since both arithmetics compute the same
// bits and so take the same branches; and it has no side effects.
//
// The functions carry capitalised names (Sqrt, Ln, Exp, Sin, Cos, Tan, Tanh,
// Int) so that none is mistaken for the unchecked C library function.
#pragma once

#include <cmath>
#include <limits>

#include "ComblineData.h"
#include "Constants.h"
#include "DesignError.h"

#define COMBLINE_LIKELY(condition) __builtin_expect(!!(condition), 1)
#define COMBLINE_UNLIKELY(condition) __builtin_expect(!!(condition), 0)

namespace checked {

enum class Fault : unsigned char { None, DivisionByZero, InvalidOperation, Overflow };

// Throws the exception of a fault; does nothing for Fault::None.
void Raise(Fault fault);

inline bool IsFinite(long double x) { return std::isfinite(x); }

namespace detail {

inline constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// The fault of an operation with operands a, b and result r.
inline Fault Classify(long double r, long double a, long double b, bool quotient)
{
    if (IsFinite(r)) return Fault::None;
    if (std::isnan(r)) return Fault::InvalidOperation;
    if (!IsFinite(a) || !IsFinite(b)) return Fault::None;  // an infinity carried in
    return quotient && b == 0 ? Fault::DivisionByZero : Fault::Overflow;
}

inline Fault First(Fault a, Fault b) { return a != Fault::None ? a : b; }

// What a value knows of its history: in the checked arithmetic the first
// fault, in the fast arithmetic whether it came out of an operation of the
// formula (so that a fault of the formula may have made it infinite) or
// was read in. Both vanish into constants once a formula is inlined.
template <bool Checked>
struct History {
    bool computed_ = false;
};
template <>
struct History<true> {
    Fault fault_ = Fault::None;
};

}  // namespace detail

// Checked = true classifies every operation; false is the fast arithmetic.
template <bool Checked>
class Real : private detail::History<Checked> {
public:
    constexpr Real(long double v) : v_(v) {}
    constexpr Real(int v) : v_(v) {}
    Real(double) = delete;  // write decimal constants with the L suffix

    constexpr long double value() const { return v_; }

    // The first fault of the operations this value came from.
    Fault fault() const
    {
        if constexpr (Checked)
            return this->fault_;
        else
            return Fault::None;
    }

    bool computed() const
    {
        if constexpr (Checked)
            return true;
        else
            return this->computed_;
    }

    // The value of an operation with operands a and b (b = a for one operand).
    static Real Result(long double r, Real a, Real b, Fault own)
    {
        Real out(r);
        if constexpr (Checked)
            out.fault_ = detail::First(detail::First(a.fault(), b.fault()), own);
        else
            out.computed_ = true;
        return out;
    }

    friend Real operator+(Real a, Real b) { return Binary(a.v_ + b.v_, a, b, false); }
    friend Real operator-(Real a, Real b) { return Binary(a.v_ - b.v_, a, b, false); }
    friend Real operator*(Real a, Real b) { return Binary(a.v_ * b.v_, a, b, false); }

    friend Real operator/(Real a, Real b)
    {
        const long double r = a.v_ / b.v_;
        if constexpr (Checked) {
            return Binary(r, a, b, true);
        } else {
            // A divisor that a fault of this formula made infinite must not
            // turn the quotient into 0: b - b is NaN then, and +0 for a
            // finite divisor, which leaves r as it is (a negative zero
            // included). A divisor read in (a constant, a field) is exact.
            return Result(b.computed() ? r - (b.v_ - b.v_) : r, a, b, Fault::None);
        }
    }

    // Negation is exact and never faults.
    friend Real operator-(Real a) { return Result(-a.v_, a, a, Fault::None); }

    friend bool operator<(Real a, Real b) { return a.v_ < b.v_; }
    friend bool operator>(Real a, Real b) { return a.v_ > b.v_; }

private:
    static Real Binary(long double r, Real a, Real b, bool quotient)
    {
        if constexpr (Checked)
            return Result(r, a, b, detail::Classify(r, a.v_, b.v_, quotient));
        else
            return Result(r, a, b, Fault::None);
    }

    long double v_;
};

using CheckedReal = Real<true>;
using FastReal = Real<false>;

// The value of a function of x whose own fault is `own` (in the fast
// arithmetic a faulting function returns NaN instead).
template <bool C>
Real<C> FunctionResult(long double r, Real<C> x, Fault own)
{
    return Real<C>::Result(C || own == Fault::None ? r : detail::NaN, x, x, own);
}

// The square root of a negative number is invalid; sqrt(-0) is -0.
template <bool C>
Real<C> Sqrt(Real<C> x)
{
    const long double r = sqrtl(x.value());
    return FunctionResult(r, x, x.value() >= 0 || !C ? Fault::None : Fault::InvalidOperation);
}

// Natural logarithm: of zero a division by zero, of a negative number invalid.
template <bool C>
Real<C> Ln(Real<C> x)
{
    if (COMBLINE_UNLIKELY(!(x.value() > 0)))
        return FunctionResult(detail::NaN, x, x.value() == 0 ? Fault::DivisionByZero : Fault::InvalidOperation);
    return FunctionResult(logl(x.value()), x, Fault::None);
}

// e^x: beyond the extended range an overflow; below it 0, no fault.
template <bool C>
Real<C> Exp(Real<C> x)
{
    const long double r = expl(x.value());
    if constexpr (C)
        return FunctionResult(r, x, detail::Classify(r, x.value(), 0, false));
    else  // e^-inf = 0 would hide an argument that a fault made infinite
        return FunctionResult(x.computed() ? r - (x.value() - x.value()) : r, x, Fault::None);
}

template <bool C>
Real<C> Sin(Real<C> x)
{
    const long double r = sinl(x.value());
    return FunctionResult(r, x, std::isnan(r) && C ? Fault::InvalidOperation : Fault::None);
}

template <bool C>
Real<C> Cos(Real<C> x)
{
    const long double r = cosl(x.value());
    return FunctionResult(r, x, std::isnan(r) && C ? Fault::InvalidOperation : Fault::None);
}

// The tangent is undefined from |x| = 2^63 on (the x87 partial-remainder
// limit); glibc returns a number there, so the argument is checked.
template <bool C>
Real<C> Tan(Real<C> x)
{
    if (COMBLINE_UNLIKELY(!(std::fabs(x.value()) < 0x1p63L)))
        return FunctionResult(detail::NaN, x, Fault::InvalidOperation);
    return FunctionResult(tanl(x.value()), x, Fault::None);
}

// Int: the integer part, truncation toward zero, as a real; never faults.
// Below 2^63 the sum with 2^63 rounds |x| to an integer (its spacing there
// is 1), one less if that rounded up; from 2^63 on every value is an
// integer. This keeps the x87 control word untouched, which truncl must
// switch twice, and avoids copysign, which reads the x87 status word.
template <bool C>
Real<C> Int(Real<C> x)
{
    const long double a = std::fabs(x.value());
    if (!(a < 0x1p63L)) return x;                                    // an integer already, an infinity or NaN
    if (a < 1) return FunctionResult(x.value() * 0, x, Fault::None);  // a zero of the sign of x
    long double t = (a + 0x1p63L) - 0x1p63L;
    if (t > a) t -= 1;
    return FunctionResult(x.value() < 0 ? -t : t, x, Fault::None);
}

// tanh y = (v - 1) / (v + 1) with v = e^y * e^y, saturated to +-1 where v
// would leave the extended range.
template <bool C>
Real<C> Tanh(Real<C> y)
{
    constexpr long double saturation = 5678.22249441322L;
    // In the fast arithmetic y - y keeps a y that a fault made infinite from
    // vanishing in the saturation.
    const long double poison = C || !y.computed() ? 0.0L : y.value() - y.value();
    if (y.value() > saturation) return FunctionResult(1 - poison, y, Fault::None);
    if (y.value() < -saturation) return FunctionResult(-1 - poison, y, Fault::None);
    const Real<C> e = Exp(y);
    const Real<C> v = e * e;
    return (v - 1) / (v + 1);
}

// A formula's argument converts each value it reads into the arithmetic it
// is being evaluated in.
template <bool C>
struct Reader {
    Real<C> operator()(long double v) const { return v; }
};

// Kept out of line, so that the fast evaluation keeps no intermediate
// alive for it.
template <class Formula>
[[gnu::noinline, gnu::cold]] long double EvaluateChecked(const Formula& formula)
{
    const CheckedReal result = formula(Reader<true>{});
    Raise(result.fault());
    return result.value();
}

// The value of a formula whose fast evaluation ran ahead and gave `fast`,
// or the exception of its first faulting operation.
template <class Formula>
long double Commit(long double fast, const Formula& formula)
{
    if (COMBLINE_LIKELY(IsFinite(fast))) return fast;
    return EvaluateChecked(formula);
}

// The value of a formula, or the exception of its first faulting operation.
template <class Formula>
long double Evaluate(const Formula& formula)
{
    return Commit(formula(Reader<false>{}).value(), formula);
}

// Fills fields[first..last] with the values of formula(real, k), as a loop
// of Evaluate would, for a formula that reads no field of the loop at
// another index. All fast values come first, and one sum of them tells
// whether all are finite (a sum that merely overflows sends them through
// the field-by-field commit, which finds nothing).
template <class Formula>
void EvaluateEach(long double* fields, int first, int last, const Formula& formula)
{
    long double fast[ArraySize];
    long double sum = 0;
    for (int k = first; k <= last; ++k) {
        fast[k] = formula(Reader<false>{}, k).value();
        sum += fast[k];
    }
    if (COMBLINE_LIKELY(IsFinite(sum))) {
        for (int k = first; k <= last; ++k) fields[k] = fast[k];
        return;
    }
    for (int k = first; k <= last; ++k) fields[k] = Commit(fast[k], [&](auto real) { return formula(real, k); });
}

// The loop "for k = first..last: a[k] = outer(inner(real, k)); b[k] =
// follow(real(a[k]))", both fields of one k before the next, as a loop of
// Evaluate would fill them. The fast values run stage by stage over every
// k (every inner first, then every outer and follow), since the library
// serves a run of one function markedly faster than alternating calls; one
// sum of them tells whether all are finite.
template <class Inner, class Outer, class Follow>
void EvaluateEachStaged(long double* a, long double* b, int first, int last, const Inner& inner, const Outer& outer,
                        const Follow& follow)
{
    long double fastA[ArraySize], fastB[ArraySize];
    long double sum = 0;
    for (int k = first; k <= last; ++k) fastA[k] = inner(Reader<false>{}, k).value();
    for (int k = first; k <= last; ++k) {
        fastA[k] = outer(FastReal(fastA[k])).value();
        fastB[k] = follow(FastReal(fastA[k])).value();
        sum += fastA[k] + fastB[k];
    }
    for (int k = first; k <= last; ++k) {
        if (COMBLINE_LIKELY(IsFinite(sum))) {
            a[k] = fastA[k];
            b[k] = fastB[k];
        } else {
            a[k] = Commit(fastA[k], [&](auto real) { return outer(inner(real, k)); });
            b[k] = Evaluate([&](auto real) { return follow(real(a[k])); });
        }
    }
}

// The recurrence fields[k] = formula(real, k, previous) for k = first..last
// in turn, previous being fields[k - 1]. The fast chain runs first and one
// sum of all its values tells whether every one is finite.
template <class Formula>
void EvaluateRecurrence(long double* fields, int first, int last, const Formula& formula)
{
    long double fast[ArraySize];
    long double previous = fields[first - 1];
    long double sum = 0;
    for (int k = first; k <= last; ++k) {
        previous = fast[k] = formula(Reader<false>{}, k, FastReal(previous)).value();
        sum += previous;
    }
    if (COMBLINE_LIKELY(IsFinite(sum))) {
        for (int k = first; k <= last; ++k) fields[k] = fast[k];
        return;
    }
    for (int k = first; k <= last; ++k)
        fields[k] = Evaluate([&](auto real) { return formula(real, k, real(fields[k - 1])); });
}

// The running sum field = term(real, k) + field for k = first..last in
// turn, accumulated in the field itself. A non-finite partial sum stays
// non-finite in every later one, so the last fast one tells for all.
template <class Term>
void AccumulateSum(long double& field, int first, int last, const Term& term)
{
    long double fast = field;
    for (int k = first; k <= last; ++k) fast = (term(Reader<false>{}, k) + FastReal(fast)).value();
    if (COMBLINE_LIKELY(IsFinite(fast))) {
        field = fast;
        return;
    }
    for (int k = first; k <= last; ++k) field = Evaluate([&](auto real) { return term(real, k) + real(field); });
}

}  // namespace checked
