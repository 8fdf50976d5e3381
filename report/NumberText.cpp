// The number texts: our own code decides the syntax of a text, the refusals
// and the display's second rounding; glibc converts between decimal and the
// x87 extended format, exactly and in the C locale (see NumberText.h).
#include "NumberText.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <new>

#include "DesignError.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "long double must be the x87 80-bit extended format");

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowInteger(const std::string& text)
{
    throw EConvertError(QuotedText(text) + " is not a valid integer value");
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void ThrowReal(const std::string& text)
{
    throw EConvertError(QuotedText(text) + " is not a valid floating point value");
}

// The C locale as an object of its own, made once (a function-local static
// is initialised thread-safely): strtold_l and a uselocale() of it read and
// write a full stop whatever setlocale(LC_ALL, "") put in force.
locale_t CLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (cLocale == locale_t(nullptr))
        throw std::bad_alloc();  // newlocale of "C" fails only for want of memory
    return cLocale;
}

// The long double nearest to the decimal number "digits" * 10^exponent10
// (digits: decimal digits, no leading zero, not empty), rounded to nearest
// with ties to even; false when it rounds beyond the largest finite value.
// A denormal or zero result is an underflow (ERANGE), still a value.
bool DecimalToExtended(const std::string& digits, long long exponent10, long double& magnitude)
{
    const std::string canonical = digits + "e" + std::to_string(exponent10);
    const int callersErrno = errno;
    errno = 0;
    magnitude = strtold_l(canonical.c_str(), nullptr, CLocale());
    const bool overflow = errno == ERANGE && std::isinf(magnitude);
    errno = callersErrno;
    return !overflow;
}

// The magnitude of a finite non-zero value to 18 significant digits, rounded
// to nearest: digits in [10^17, 10^18) and the power of ten of the first one,
// so that |value| ~ digits * 10^(power - 17). glibc's printf rounds exactly;
// under uselocale of the C locale its decimal point is a full stop in this
// thread alone, and the thread's own locale comes back afterwards.
void EighteenDigits(long double value, std::uint64_t& digits, int& power)
{
    char text[48];  // "d.ddddddddddddddddde+dddd"
    const locale_t previous = uselocale(CLocale());
    const int length = std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
    uselocale(previous);
    const char* const end = text + length;
    digits = std::uint64_t(text[0] - '0');
    for (int i = 2; i < 19; ++i)
        digits = digits * 10 + std::uint64_t(text[i] - '0');
    // After "e": a sign, which from_chars takes only when it is a minus.
    const char* exponent = text + 20;
    if (*exponent == '+')
        ++exponent;
    std::from_chars(exponent, end, power);
}

}  // namespace

std::int32_t TextToInteger(const std::string& text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        ThrowInteger(text);

    std::size_t hexStart = 0;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;

    if (hexStart != 0) {
        if (hexStart == n)
            ThrowInteger(text);
        std::uint32_t value = 0;
        int significant = 0;
        for (std::size_t j = hexStart; j < n; ++j) {
            const int digit = HexValue(text[j]);
            if (digit < 0)
                ThrowInteger(text);
            if (significant > 0 || digit != 0) {
                if (++significant > 8)
                    ThrowInteger(text);
                value = (value << 4) | std::uint32_t(digit);
            }
        }
        // 80000000..FFFFFFFF: the negative two's-complement values.
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value) - (value >= 0x80000000u ? (std::int64_t(1) << 32) : 0));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        ThrowInteger(text);
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i]))
            ThrowInteger(text);
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            ThrowInteger(text);
    }
    if (!negative && magnitude > 2147483647LL)
        ThrowInteger(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

long double TextToReal(const std::string& text, char decimalSeparator)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    const std::size_t integerStart = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    const std::size_t integerEnd = i;

    std::size_t fractionStart = i;
    std::size_t fractionEnd = i;
    bool separator = false;
    if (i < n && text[i] == decimalSeparator) {
        separator = true;
        ++i;
        fractionStart = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        fractionEnd = i;
    }
    if (integerEnd == integerStart && !separator)
        ThrowReal(text);

    long long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(text[i]) && exponent < 500) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        ThrowReal(text);

    // The significant digits, without leading and trailing zeros, and the
    // power of ten of the last one: the C library gets one plain integer and
    // one exponent, whatever the text's run of zeros and its exponent digits.
    std::string digits;
    digits.reserve((integerEnd - integerStart) + (fractionEnd - fractionStart));
    digits.append(text, integerStart, integerEnd - integerStart);
    digits.append(text, fractionStart, fractionEnd - fractionStart);
    long long exponent10 = exponent - static_cast<long long>(fractionEnd - fractionStart);
    const std::size_t first = digits.find_first_not_of('0');
    long double magnitude = 0.0L;
    if (first != std::string::npos) {
        const std::size_t last = digits.find_last_not_of('0');
        exponent10 += static_cast<long long>(digits.size() - 1 - last);
        if (!DecimalToExtended(digits.substr(first, last + 1 - first), exponent10, magnitude))
            ThrowReal(text);
    }
    return negative ? -magnitude : magnitude;
}

std::string FormatReal(long double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    const std::string zero = std::string("0") + decimalSeparator + "00";
    if (value == 0)
        return zero;

    // Rule 1: 18 significant digits; d digits before the point.
    std::uint64_t digits18 = 0;
    int power = 0;
    EighteenDigits(value, digits18, power);
    const int d = power + 1;

    // Rule 2: k retained digits, rounded by the next digit alone.
    const int k = d + 2 < 8 ? d + 2 : 8;
    if (k < 0)
        return zero;
    std::uint64_t divisor = 1;  // 10^(18 - k)
    for (int j = 0; j < 18 - k; ++j)
        divisor *= 10;
    std::uint64_t retained = digits18 / divisor;             // first k digits (0 when k = 0)
    const std::uint64_t next = (digits18 / (divisor / 10)) % 10;
    if (next >= 5)
        ++retained;  // may carry into a new digit: 99.995 -> 100.00
    if (retained == 0)
        return zero;
    const int lastPower = d - k;  // rounded magnitude = retained * 10^lastPower, lastPower >= -2

    std::string text = value < 0 ? "-" : "";
    const std::string retainedText = std::to_string(retained);
    const int digitsBeforePoint = int(retainedText.size()) + lastPower;
    if (digitsBeforePoint <= 8) {
        // Rule 4: fixed form, in hundredths.
        std::uint64_t hundredths = retained;
        for (int j = 0; j < lastPower + 2; ++j)
            hundredths *= 10;
        text += std::to_string(hundredths / 100);
        text += decimalSeparator;
        text += char('0' + hundredths / 10 % 10);
        text += char('0' + hundredths % 10);
        return text;
    }
    // Rule 5: scientific form.
    text += retainedText[0];
    const std::size_t lastNonZero = retainedText.find_last_not_of('0');
    if (lastNonZero != std::string::npos && lastNonZero > 0) {
        text += decimalSeparator;
        text.append(retainedText, 1, lastNonZero);
    }
    text += 'E';
    text += std::to_string(std::uint64_t(digitsBeforePoint - 1));
    return text;
}

std::string FormatRealDecimals(long double value, int decimals, char decimalSeparator)
{
    if (decimals < 0 || decimals > 8)
        throw std::invalid_argument("FormatRealDecimals: decimals must be 0 to 8");
    // At most eight significant digits, as FormatReal keeps: 10^(8 - decimals)
    // and above is FormatReal's text.
    std::uint64_t scale = 1;  // 10^decimals
    for (int j = 0; j < decimals; ++j)
        scale *= 10;
    const std::uint64_t limit = 100000000;  // 10^8 units of 10^-decimals
    if (!std::isfinite(value) || std::fabs(value) * scale >= limit)
        return FormatReal(value, decimalSeparator);

    // 18 significant digits, the first of power 10^power, then the digits
    // down to 10^-decimals: keep = power + 1 + decimals (at most 8) of them.
    std::uint64_t units = 0;  // the magnitude in units of 10^-decimals
    if (value != 0) {
        std::uint64_t digits18 = 0;
        int power = 0;
        EighteenDigits(value, digits18, power);
        const int keep = power + 1 + decimals;
        if (keep >= 0) {
            std::uint64_t divisor = 1;  // 10^(18 - keep)
            for (int j = 0; j < 18 - keep; ++j)
                divisor *= 10;
            units = digits18 / divisor;
            if ((digits18 / (divisor / 10)) % 10 >= 5)
                ++units;
        }
    }
    if (units >= limit)  // rounded up to a ninth digit
        return FormatReal(value, decimalSeparator);

    std::string text = units != 0 && value < 0 ? "-" : "";
    text += std::to_string(units / scale);
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(std::to_string(units % scale + scale), 1, std::string::npos);  // past the leading "1"
    }
    return text;
}

// The tick labels, built on FormatReal's text alone so that they follow its
// rounding, its forms and its separator whatever its internals.
namespace {

// Whether step is a whole multiple of unit (at least one unit), to the
// rounding of a step computed in floating point.
bool IsWholeMultiple(long double step, long double unit)
{
    const long double ratio = std::fabs(step) / unit;
    return ratio >= 0.999999L && std::fabs(ratio - std::round(ratio)) <= 1e-6L * ratio;
}

}  // namespace

std::string FormatTick(long double value, long double step, char decimalSeparator)
{
    std::string text = FormatReal(value, decimalSeparator);
    // Only the fixed form ends in the separator and two decimals.
    if (text.size() < 4 || text[text.size() - 3] != decimalSeparator || text.find('E') != std::string::npos)
        return text;
    if (IsWholeMultiple(step, 1))
        text.erase(text.size() - 3);
    else if (IsWholeMultiple(step, 0.1L))
        text.erase(text.size() - 1);
    return text;
}

long double FormatResolution(long double value)
{
    // The digits before the point of the text FormatReal writes: counted in
    // the fixed form, one more than the exponent in the scientific form.
    const std::string text = FormatReal(std::fabs(value), '.');
    if (!std::isfinite(value))
        return HUGE_VALL;
    int digits = 0;
    const std::size_t exponent = text.find('E');
    if (exponent != std::string::npos)
        digits = std::stoi(text.substr(exponent + 1)) + 1;
    else
        digits = static_cast<int>(text.find('.'));
    return digits <= 6 ? 0.01L : std::pow(10.0L, digits - 8);
}

std::string WithSeparator(std::string message, char decimalSeparator)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 1; i + 1 < message.size(); ++i)
        if (message[i] == '.' && digit(message[i - 1]) && digit(message[i + 1]))
            message[i] = decimalSeparator;
    return message;
}
