#include "Checked.h"

namespace checked::detail {

void RaiseDivisionByZero() { throw DivisionByZeroError(); }
void RaiseInvalidOperation() { throw InvalidOperationError(); }
void RaiseOverflow() { throw OverflowError(); }

void CheckNonFinite(long double result, long double a, long double b)
{
    if (std::isnan(result)) RaiseInvalidOperation();
    if (IsFinite(a) && IsFinite(b)) RaiseOverflow();
}

void CheckNonFiniteQuotient(long double result, long double a, long double b)
{
    if (std::isnan(result)) RaiseInvalidOperation();
    if (IsFinite(a) && b == 0) RaiseDivisionByZero();
    if (IsFinite(a) && IsFinite(b)) RaiseOverflow();
}

}  // namespace checked::detail
