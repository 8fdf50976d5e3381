// Placeholder until the number texts land.
#include "NumberText.h"

std::int32_t TextToInteger(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

long double TextToReal(const std::string& text, char)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

std::string FormatReal(long double, char) { return "0.00"; }
