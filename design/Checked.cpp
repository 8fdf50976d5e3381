/*
 * Turns a formula's first fault into an exception before EvaluateChecked returns.
 */
#include "Checked.h"

namespace checked {

void Raise(Fault fault)
{
    // A Fault without a case here would return silently.
    switch (fault) {
    case Fault::None:
        return;
    case Fault::DivisionByZero:
        throw DivisionByZeroError();
    case Fault::InvalidOperation:
        throw InvalidOperationError();
    case Fault::Overflow:
        throw OverflowError();
    }
}

}  // namespace checked
