// TextToReal against an independent reading: the text's shape is checked
// here character by character, and GNU MPFR (correct rounding in the x87
// format's precision and range, denormals included) supplies the nearest
// value from a plain rewriting of the same number. The first byte picks the
// separator.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "MpfrOracle.h"
#include "NumberText.h"

namespace {

bool Decimal(char c) { return c >= '0' && c <= '9'; }

// The number rewritten as digits and a power of ten without a decimal point
// ("-001234500e-21" for "-0123.4500e-17"), or empty when the text is not a
// real of the accepted form.
std::string Rewritten(const std::string& text, char separator)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return "";
    std::string sign;
    if (text[i] == '+' || text[i] == '-')
        sign = text[i++] == '-' ? "-" : "";
    std::string whole, fraction;
    while (i < text.size() && Decimal(text[i]))
        whole += text[i++];
    bool point = false;
    if (i < text.size() && text[i] == separator) {
        point = true;
        ++i;
        while (i < text.size() && Decimal(text[i]))
            fraction += text[i++];
    }
    if (whole.empty() && !point)
        return "";
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        // Each digit is taken only while the exponent so far is below 500.
        while (i < text.size() && Decimal(text[i]) && exponent < 500)
            exponent = exponent * 10 + (text[i++] - '0');
        if (negative)
            exponent = -exponent;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return "";
    return sign + "0" + whole + fraction + "e" + std::to_string(exponent - static_cast<long>(fraction.size()));
}

std::string Hex(long double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%La", value);  // diagnostics only; the fuzzer runs in the C locale
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char separators[] = {'.', ',', '/', '\''};
    const char separator = separators[data[0] % sizeof separators];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string plain = Rewritten(text, separator);
    bool expectAccepted = !plain.empty();
    long double expected = 0;
    // Beyond the largest finite value: refused. (An underflow is still a value.)
    if (expectAccepted)
        expectAccepted = MpfrNearestExtended(plain, expected);

    try {
        const long double value = TextToReal(text, separator);
        FUZZ_CHECK(expectAccepted, text, "accepted as " + Hex(value) + ", should be refused; separator " + separator);
        FUZZ_CHECK(value == expected && std::signbit(value) == std::signbit(expected), text,
                   "read as " + Hex(value) + ", nearest is " + Hex(expected) + "; separator " + separator);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(!expectAccepted, text, "refused, nearest is " + Hex(expected) + "; separator " + separator);
        const std::string message = "'" + text + "' is not a valid floating point value";
        // what() is a C string: a text with a NUL in it shows only up to there.
        FUZZ_CHECK(text.find('\0') != std::string::npos || message == error.what(), text,
                   std::string("message: ") + error.what());
    }
    return 0;
}
