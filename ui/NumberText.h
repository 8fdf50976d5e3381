// The program's number texts, free of Qt and of the C locale: reading the
// inputs typed into the design input window and formatting every value the
// results window shows. The decimal separator is a parameter, so the
// windows pass the one of the user's regional settings and the functions
// are tested as pure functions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A text that is not a number of the required form.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The count: leading blanks, an optional sign and decimal digits in the
// 32-bit range, or a hexadecimal prefix ("$", "0x", "0X", "x", "X") and at
// most eight significant hexadecimal digits. Nothing may follow the digits.
// Throws EConvertError "'%s' is not a valid integer value".
std::int32_t TextToInteger(const std::string& text);

// A real in the extended format, the long double nearest to the decimal
// number written. Throws EConvertError "'%s' is not a valid floating point value".
long double TextToReal(const std::string& text, char decimalSeparator);

// Two decimals, at most eight significant digits, scientific form from 1E8.
std::string FormatReal(long double value, char decimalSeparator);
