/*
 * Turns numbers into text through std::to_chars, so the decimal point stays a point whatever the
 * locale.
 */
#include "Wording.h"

#include <charconv>

// Four significant digits, trailing zeros dropped: 2.50 gives "2.5", while 123456 turns to
// exponent form, "1.235e+05".
std::string Plain(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

std::string Fixed(double value, int decimals)
{
    char text[400];  // the fixed form of the largest double has 309 digits
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string Percent(double fraction) { return Plain(100 * fraction) + " %"; }

std::string PercentOfB(double fraction) { return Percent(fraction) + " of b"; }
