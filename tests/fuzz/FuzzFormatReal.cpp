// FormatReal, three ways: the text has one of the two shapes; it equals the
// rules applied independently, as decimal-string work, to the 18 digits that
// GNU MPFR gives (correctly rounded); and TextToReal reads it back within
// half a unit of its last significant digit.
// Input: 8 bytes of mantissa, 2 of exponent, 1 of sign, separator and range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "MpfrOracle.h"
#include "NumberText.h"

namespace {

bool Decimal(char c) { return c >= '0' && c <= '9'; }

std::string Hex(long double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%La", value);  // diagnostics only; the fuzzer runs in the C locale
    return buffer;
}

// Adds one to a string of decimal digits, growing it on a carry out.
std::string Increment(std::string digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

std::string Independent(long double value, char separator)
{
    const std::string zero = std::string("0") + separator + "00";
    if (value == 0)
        return zero;
    const TMpfrDigits eighteen = MpfrEighteenDigits(value);  // |value| ~ 0.digits * 10^power
    const std::string& digits = eighteen.digits;
    const int d = static_cast<int>(eighteen.power);  // digits before the point

    const int k = d + 2 < 8 ? d + 2 : 8;
    if (k < 0)
        return zero;
    std::string kept = digits.substr(0, static_cast<std::size_t>(k));
    if (digits[static_cast<std::size_t>(k)] >= '5')
        kept = Increment(kept);
    if (kept.find_first_not_of('0') == std::string::npos)
        return zero;
    kept = kept.substr(kept.find_first_not_of('0'));
    const int lastPower = d - k;  // the kept digits' last place is 10^lastPower

    const std::string sign = value < 0 ? "-" : "";
    const int before = static_cast<int>(kept.size()) + lastPower;
    if (before <= 8) {
        std::string all = kept + std::string(static_cast<std::size_t>(lastPower + 2), '0');  // in hundredths
        if (all.size() < 3)
            all = std::string(3 - all.size(), '0') + all;
        return sign + all.substr(0, all.size() - 2) + separator + all.substr(all.size() - 2);
    }
    std::string tail = kept.substr(1);
    tail.erase(tail.find_last_not_of('0') + 1);
    return sign + kept[0] + (tail.empty() ? "" : separator + tail) + "E" + std::to_string(before - 1);
}

// Fixed "-?(0|[1-9]d{0,7})S dd" with no sign on zero, or scientific
// "-?[1-9](S d{0,6}[1-9])?E[1-9]d*" with a power of 8 or more.
bool WellFormed(const std::string& text, char separator)
{
    const std::size_t start = text[0] == '-' ? 1 : 0;
    const std::size_t e = text.find('E');
    if (e == std::string::npos) {
        const std::size_t point = text.find(separator);
        if (point == std::string::npos || point == start || text.size() != point + 3)
            return false;
        for (std::size_t i = start; i < text.size(); ++i)
            if (i != point && !Decimal(text[i]))
                return false;
        const bool leadingZero = text[start] == '0' && point > start + 1;
        const bool negativeZero = start == 1 && text.find_first_not_of("0", 1) == point && text.compare(point + 1, 2, "00") == 0;
        return point - start <= 8 && !leadingZero && !negativeZero;
    }
    if (e <= start || text[start] < '1' || text[start] > '9')
        return false;
    if (e > start + 1) {
        if (text[start + 1] != separator || e < start + 3 || e > start + 9 || text[e - 1] == '0')
            return false;
        for (std::size_t i = start + 2; i < e; ++i)
            if (!Decimal(text[i]))
                return false;
    }
    const std::string power = text.substr(e + 1);
    if (power.empty() || power[0] == '0' || power.size() > 4)
        return false;
    for (char c : power)
        if (!Decimal(c))
            return false;
    return std::stoi(power) >= 8;
}

// The unit of the text's last significant place: hundredths, but never
// finer than the eighth significant digit.
long double LastUnit(const std::string& text, char separator)
{
    const std::size_t e = text.find('E');
    if (e != std::string::npos)
        return std::pow(10.0L, std::stoi(text.substr(e + 1)) - 7);
    const std::size_t start = text[0] == '-' ? 1 : 0;
    const int before = text[start] == '0' ? 0 : static_cast<int>(text.find(separator) - start);
    return before > 6 ? std::pow(10.0L, before - 8) : 0.01L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 11)
        return 0;
    std::uint64_t mantissa = 0;
    std::uint16_t exponentBits = 0;
    std::memcpy(&mantissa, data, 8);
    std::memcpy(&exponentBits, data + 8, 2);
    // Half the inputs near the magnitudes a design shows (2^-100 .. 2^124),
    // the other half over the whole range, down to below the denormals.
    const int exponent = (data[10] & 4) ? static_cast<int>(exponentBits % 160) - 160
                                        : static_cast<int>(exponentBits % 32830) - 16509;
    long double value = std::ldexp(static_cast<long double>(mantissa), exponent);
    if (data[10] & 1)
        value = -value;
    static const char separators[] = {'.', ','};
    const char separator = separators[(data[10] >> 1) & 1];

    const std::string text = FormatReal(value, separator);
    const std::string detail = "value " + Hex(value);
    FUZZ_CHECK(WellFormed(text, separator), text, detail);
    const std::string expected = Independent(value, separator);
    FUZZ_CHECK(text == expected, text, detail + ", expected '" + expected + "'");

    long double readBack = 0;
    try {
        readBack = TextToReal(text, separator);
    } catch (const EConvertError&) {
        // Only the largest values show as a number beyond the format's range.
        FUZZ_CHECK(text == std::string(value < 0 ? "-" : "") + "1" + separator + "1897315E4932", text, detail + ", refused");
        return 0;
    }
    // Half a unit, widened by a billionth: room for the first rounding to 18
    // digits (at most 1E-10 of the unit) and the rounding of the read-back
    // value and of this arithmetic (about 1E-11 of the unit).
    const long double unit = LastUnit(text, separator);
    FUZZ_CHECK(std::fabs(readBack - value) <= unit / 2 * (1 + 1e-9L), text,
               detail + ", read back as " + Hex(readBack) + ", unit " + Hex(unit));
    return 0;
}
