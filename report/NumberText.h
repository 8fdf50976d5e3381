// The program's number texts, free of Qt: reading the inputs typed into the
// design input window and formatting every value the results window shows.
// The decimal separator is a parameter, so the windows pass the one of the
// user's regional settings and the functions are tested as pure functions.
//
// The syntax of a text, its refusals and the display's second rounding are
// this program's own rules and live here. The conversions between decimal
// and the x87 extended format are glibc's, which rounds both ways exactly:
// a checked text is rewritten as its significant digits and a power of ten
// ("-0012,3450E2" becomes "12345e-1", the sign applied afterwards) and read
// by strtold_l in a C locale object, denormals and ties decided thousands of
// digits in included; a number beyond the largest finite long double comes
// back as HUGE_VALL with ERANGE and is refused. The 18 digits the
// display starts from come from snprintf("%.17Le") under uselocale() of that
// object, which changes the calling thread's locale alone and restores it.
// So the user's locale (Qt calls setlocale(LC_ALL, "")) cannot change a
// result. libstdc++ 12 cannot do this: its std::from_chars for long double
// refuses every denormal result (result_out_of_range).
//
// All three functions are reentrant and keep no state of their own beyond
// the C locale object, made once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A text that is not a number of the required form. what() is exactly the
// message the user sees, with the text unchanged inside the apostrophes.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The count, a whole number. Leading blanks (the space character
// only) are skipped; then, running to the very end of the text, either
//   - decimal: an optional "+" or "-" and one or more decimal digits, the
//     value within -2147483648 .. 2147483647 (leading zeros allowed); or
//   - hexadecimal: one of the prefixes "$", "0x", "0X", "x", "X" (no sign
//     before it), then one or more hexadecimal digits of either case, at
//     most eight counting from the first non-zero one; 80000000..FFFFFFFF
//     are the negative 32-bit two's-complement values.
// Anything after the digits, a trailing blank included, is refused.
// Throws EConvertError "'%s' is not a valid integer value".
std::int32_t TextToInteger(const std::string& text);

// One of the six real inputs. Leading blanks; an optional sign; digits;
// optionally decimalSeparator and digits (at least one digit or the
// separator present: a separator alone is 0); optionally "E" or "e", an
// optional sign and digits taken only while the exponent read so far is
// below 500 (an empty exponent is 0, a digit left over is refused);
// trailing blanks; the end of the text. The separator is the regional one,
// never a digit, a sign, "E", "e" or the blank.
// The result is the long double nearest to the decimal number written (ties
// to even). A number that rounds beyond the largest finite long double (at
// or above LDBL_MAX plus half its unit in the last place) is refused; one too
// small becomes a denormal or zero, keeping its sign ("-0" is -0.0).
// Throws EConvertError "'%s' is not a valid floating point value".
long double TextToReal(const std::string& text, char decimalSeparator);

// The results' number format: the magnitude rounded to 18 significant
// digits (to nearest; a tie there cannot change the outcome), then to
// k = min(d + 2, 8) digits by the next digit alone (ties away from zero);
// "0.00" without a sign for anything that rounds to zero; fixed form
// ("-22.70", "12345679.00") below 10^8 after rounding; from there scientific
// form ("1E8", "2.5E10", "-1.2345679E4932"). Every finite value is accepted.
// Not finite values, which the design run never hands over, give "NAN",
// "INF" and "-INF".
std::string FormatReal(long double value, char decimalSeparator);

// The same number format with `decimals` digits after the separator (0 to
// 8) instead of two, for the few values whose unit needs finer steps (a
// loading capacitance to 0.001 pF): the magnitude rounded to 18 significant
// digits, then to `decimals` decimals by the next digit alone (ties away
// from zero); zero without a sign for anything that rounds to zero; at most
// eight significant digits, so from 10^(8 - decimals) on (after rounding)
// the text is FormatReal's. decimals = 2 gives FormatReal's text for every
// value. Throws std::invalid_argument for decimals outside 0 to 8.
std::string FormatRealDecimals(long double value, int decimals, char decimalSeparator);

// The label of an axis tick at `value` on an axis whose ticks stand `step`
// apart: FormatReal's text with only as many of its two decimals as the
// step needs -- none for a whole step ("950", "-10", "0"), one for a step
// of tenths ("0.5"), both otherwise ("0.25"); the scientific form, and the
// texts of values that are not finite, unchanged. The value should lie on
// the step's grid; the digits dropped are then zeros.
std::string FormatTick(long double value, long double step, char decimalSeparator);

// The smallest difference FormatReal shows between values near `value`:
// a hundredth while it writes at most six digits before the point, then a
// unit in the eighth significant digit (0.1 from 10^6, 1 from 10^7, 10^(d -
// 8) for d digits). Ticks closer than this would print equal labels.
long double FormatResolution(long double value);

// A message of the design core, whose numbers are written with a decimal
// point whatever the locale, with the regional separator instead: every
// point that stands between two digits.
std::string WithSeparator(std::string message, char decimalSeparator);
