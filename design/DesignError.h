// The failures the design run reports. Each is an exception derived from
// std::exception whose what() is exactly the message the user is shown;
// the run never catches them itself.
#pragma once

#include <stdexcept>
#include <string>

// A text as a message quotes it: whole, in apostrophes. A NUL in it is
// written \0, so that what(), which ends at the first NUL, carries it all.
inline std::string QuotedText(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\0' ? std::string("\\0") : std::string(1, c);
    return quoted + "'";
}

class DesignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The three floating-point faults of the extended-precision arithmetic.
class FloatingPointError : public DesignError {
public:
    using DesignError::DesignError;
};

// A finite non-zero number divided by zero, or the logarithm of zero.
class DivisionByZeroError : public FloatingPointError {
public:
    DivisionByZeroError() : FloatingPointError("Floating point division by zero") {}
};

// Zero divided by zero, the square root or logarithm of a negative number,
// the tangent of an argument of magnitude 2^63 or more, any other NaN.
class InvalidOperationError : public FloatingPointError {
public:
    InvalidOperationError() : FloatingPointError("Invalid floating point operation") {}
};

// A finite computation whose result lies beyond the largest extended value.
class OverflowError : public FloatingPointError {
public:
    OverflowError() : FloatingPointError("Floating point overflow") {}
};

// A count of resonators the 22-entry arrays cannot hold (lines 0..n+1).
class ElementCountError : public DesignError {
public:
    ElementCountError() : DesignError("Number of Elements must be between 1 and 20") {}
};

// A resonator material that is none of the four in the material table.
class UnknownMaterialError : public DesignError {
public:
    explicit UnknownMaterialError(const std::string& material)
        : DesignError(QuotedText(material) + " is not a known resonator material") {}
};

// A response type that is neither of the two the prototype knows
// (ResponseTypeNames of Constants.h).
class UnknownResponseTypeError : public DesignError {
public:
    explicit UnknownResponseTypeError(const std::string& responseType)
        : DesignError("'" + responseType + "' is not a known response type") {}
};
