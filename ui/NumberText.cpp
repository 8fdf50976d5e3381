// The number texts: exact, locale-free conversions between decimal texts and
// the x87 extended format.
//
// Both directions reduce to one operation on non-negative rationals: the
// integer quotient of two big integers, with the remainder compared with
// half the divisor. Reading a text, the decimal number D * 10^E becomes a
// 64-bit mantissa and a power of two; formatting, the value m * 2^q becomes
// 18 decimal digits and a power of ten. Both are rounded to nearest, ties to
// even, exactly.
#include "NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "long double must be the x87 80-bit extended format");

namespace {

__extension__ typedef unsigned __int128 Uint128;

// A non-negative big integer, little-endian 32-bit limbs, no leading zeros.
class BigUint {
public:
    explicit BigUint(std::uint64_t value = 0)
    {
        while (value != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    bool IsZero() const { return limbs_.empty(); }

    // *this = *this * factor + addend.
    void MulAdd(std::uint64_t factor, std::uint64_t addend = 0)
    {
        Uint128 carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const Uint128 product = Uint128(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        for (; carry != 0; carry >>= 32)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        Trim();
    }

    // 10^n as 5^n, 27 factors of 5 at a time (5^27 < 2^64), and a shift.
    void MulPow10(std::int64_t n)
    {
        std::uint64_t factor = 1;
        for (std::int64_t i = 1; i <= n; ++i) {
            factor *= 5;
            if (i % 27 == 0 || i == n) {
                MulAdd(factor);
                factor = 1;
            }
        }
        ShiftLeft(n);
    }

    void ShiftLeft(std::int64_t bits)
    {
        if (IsZero() || bits <= 0)
            return;
        const std::size_t whole = static_cast<std::size_t>(bits / 32);
        const unsigned part = static_cast<unsigned>(bits % 32);
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = next;
            }
            if (carry != 0)
                limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), whole, 0u);
    }

    // floor(*this / 2^from) modulo 2^128.
    Uint128 Window(std::int64_t from) const
    {
        const std::size_t first = static_cast<std::size_t>(from / 32);
        const unsigned part = static_cast<unsigned>(from % 32);
        Uint128 low = 0;
        for (std::size_t j = 4; j-- > 0;)
            low = (low << 32) | Limb(first + j);
        const Uint128 high = Limb(first + 4);
        return part == 0 ? low : (low >> part) | (high << (128 - part));
    }

    // *this -= other; requires *this >= other.
    void Subtract(const BigUint& other)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t diff = std::int64_t(limbs_[i]) - borrow - (i < other.limbs_.size() ? std::int64_t(other.limbs_[i]) : 0);
            borrow = diff < 0 ? 1 : 0;
            if (diff < 0)
                diff += std::int64_t(1) << 32;
            limbs_[i] = static_cast<std::uint32_t>(diff);
        }
        Trim();
    }

    std::int64_t BitLength() const
    {
        if (IsZero())
            return 0;
        std::uint32_t top = limbs_.back();
        std::int64_t bits = std::int64_t(limbs_.size() - 1) * 32;
        while (top != 0) {
            ++bits;
            top >>= 1;
        }
        return bits;
    }

    friend int Compare(const BigUint& a, const BigUint& b)
    {
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

private:
    std::uint32_t Limb(std::size_t index) const { return index < limbs_.size() ? limbs_[index] : 0u; }

    void Trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;
};

// floor(num / den) rounded to nearest, ties to even, as a 64-bit quotient
// and a carry flag. Requires num < den * 2^64. The result is the rounded
// quotient; it may be 2^64, reported through carriedOut with quotient 0.
struct RoundedQuotient {
    std::uint64_t quotient;
    bool carriedOut;
};

RoundedQuotient DivideRounded(const BigUint& num, const BigUint& den)
{
    // The quotient of the leading bits, with the divisor cut to its top 64:
    // never below the true quotient and at most 2 above it (Knuth, TAOCP
    // vol. 2, 4.3.1, Theorem B), then corrected by multiplying back.
    const std::int64_t shift = den.BitLength() > 64 ? den.BitLength() - 64 : 0;
    const Uint128 estimate = num.Window(shift) / static_cast<std::uint64_t>(den.Window(shift));
    std::uint64_t quotient = estimate > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(estimate);
    BigUint product = den;
    product.MulAdd(quotient);
    while (Compare(product, num) > 0) {
        product.Subtract(den);
        --quotient;
    }
    BigUint twiceRemainder = num;
    twiceRemainder.Subtract(product);
    twiceRemainder.ShiftLeft(1);
    const int half = Compare(twiceRemainder, den);
    if (half > 0 || (half == 0 && (quotient & 1u) != 0)) {
        if (quotient == UINT64_MAX)
            return {0, true};
        ++quotient;
    }
    return {quotient, false};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowInteger(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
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

// The largest and smallest binary exponents: the largest finite value is
// (2^64 - 1) * 2^16320, the smallest denormal 2^-16445.
constexpr std::int64_t kMaxTopBit = 16383;    // floor(log2(LDBL_MAX))
constexpr std::int64_t kMinLastBit = -16445;  // log2 of the smallest denormal

// More significant digits than any midpoint between two neighbouring long
// doubles has (at most 20 + 16446 * log10(5), about 11516): beyond them only
// the fact that a non-zero digit follows matters.
constexpr std::int64_t kMaxSignificantDigits = 12000;

[[noreturn]] void ThrowReal(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

// The long double nearest to digits * 10^exponent10 (digits: decimal digits
// without leading or trailing zeros, not empty), or false when it rounds
// beyond the largest finite value.
bool DecimalToExtended(const std::string& digits, std::int64_t exponent10, long double& result)
{
    // Value in [10^lead, 10^(lead+1)).
    const std::int64_t lead = std::int64_t(digits.size()) - 1 + exponent10;
    if (lead >= 4933)  // >= 1E4933, beyond LDBL_MAX (about 1.19E4932)
        return false;
    if (lead <= -4952) {  // < 1E-4951, below half the smallest denormal
        result = 0.0L;
        return true;
    }

    BigUint num;
    std::size_t used = digits.size();
    if (std::int64_t(used) > kMaxSignificantDigits)
        used = static_cast<std::size_t>(kMaxSignificantDigits);
    // 19 digits at a time: 10^19 < 2^64.
    for (std::size_t i = 0; i < used; i += 19) {
        std::uint64_t chunk = 0;
        std::uint64_t scale = 1;
        for (std::size_t j = i; j < i + 19 && j < used; ++j) {
            chunk = chunk * 10 + std::uint64_t(digits[j] - '0');
            scale *= 10;
        }
        num.MulAdd(scale, chunk);
    }
    std::int64_t scale = exponent10 + std::int64_t(digits.size() - used);
    if (used < digits.size()) {
        // The dropped digits end in a non-zero one: a sticky digit 1 stands
        // for them, since no midpoint lies between the truncated number and
        // the one with the sticky digit.
        num.MulAdd(10, 1);
        scale -= 1;
    }

    BigUint den(1);
    if (scale >= 0)
        num.MulPow10(scale);
    else
        den.MulPow10(-scale);

    // topBit = floor(log2(num / den)).
    std::int64_t topBit = num.BitLength() - den.BitLength();
    {
        BigUint a = num;
        BigUint b = den;
        if (topBit >= 0)
            b.ShiftLeft(topBit);
        else
            a.ShiftLeft(-topBit);
        if (Compare(a, b) < 0)
            --topBit;
    }
    if (topBit > kMaxTopBit)
        return false;

    std::int64_t lastBit = topBit - 63;
    if (lastBit < kMinLastBit)
        lastBit = kMinLastBit;
    if (lastBit < 0)
        num.ShiftLeft(-lastBit);
    else
        den.ShiftLeft(lastBit);
    RoundedQuotient q = DivideRounded(num, den);
    if (q.carriedOut) {
        q.quotient = std::uint64_t(1) << 63;
        ++lastBit;
    }
    if (q.quotient != 0 && lastBit + 63 > kMaxTopBit)
        return false;
    // Exact: the quotient has at most 64 bits and the power lies in range.
    result = std::ldexp(static_cast<long double>(q.quotient), static_cast<int>(lastBit));
    return true;
}

std::string UnsignedText(std::uint64_t value)
{
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(p, end);
}

constexpr std::uint64_t kTen17 = 100000000000000000ull;
constexpr std::uint64_t kTen18 = 1000000000000000000ull;

// The magnitude of a finite non-zero value to 18 significant digits, rounded
// to nearest (ties to even): digits in [10^17, 10^18) and the power of ten of
// the first one, so that |value| ~ digits * 10^(power - 17).
void EighteenDigits(long double value, std::uint64_t& digits, int& power)
{
    int binaryExponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &binaryExponent);  // [0.5, 1)
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const std::int64_t lastBit = std::int64_t(binaryExponent) - 64;  // |value| = mantissa * 2^lastBit

    // The first digit's power is floor(log10 |value|), which is this estimate
    // or one more: |value| lies in [2^(e-1), 2^e).
    power = static_cast<int>(std::floor(static_cast<long double>(binaryExponent - 1) * 0.301029995663981195213738894724493027L));
    for (;;) {
        // digits = |value| * 10^(17 - power), rounded.
        BigUint num(mantissa);
        BigUint den(1);
        if (lastBit >= 0)
            num.ShiftLeft(lastBit);
        else
            den.ShiftLeft(-lastBit);
        const std::int64_t scale = 17 - std::int64_t(power);
        if (scale >= 0)
            num.MulPow10(scale);
        else
            den.MulPow10(-scale);
        const RoundedQuotient q = DivideRounded(num, den);  // below 10^19 < 2^64
        if (q.carriedOut || q.quotient >= kTen18)
            ++power;  // the estimate was one low, or the rounding carried into a 19th digit
        else if (q.quotient < kTen17)
            --power;  // never met: the estimate is not high
        else {
            digits = q.quotient;
            return;
        }
    }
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

    std::int64_t exponent = 0;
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

    // The significant digits and the power of ten of the last one.
    std::string digits;
    digits.reserve((integerEnd - integerStart) + (fractionEnd - fractionStart));
    digits.append(text, integerStart, integerEnd - integerStart);
    digits.append(text, fractionStart, fractionEnd - fractionStart);
    std::int64_t exponent10 = exponent - std::int64_t(fractionEnd - fractionStart);
    const std::size_t first = digits.find_first_not_of('0');
    long double magnitude = 0.0L;
    if (first != std::string::npos) {
        const std::size_t last = digits.find_last_not_of('0');
        exponent10 += std::int64_t(digits.size() - 1 - last);
        digits = digits.substr(first, last + 1 - first);
        if (!DecimalToExtended(digits, exponent10, magnitude))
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
    const std::string retainedText = UnsignedText(retained);
    const int digitsBeforePoint = int(retainedText.size()) + lastPower;
    if (digitsBeforePoint <= 8) {
        // Rule 4: fixed form, in hundredths.
        std::uint64_t hundredths = retained;
        for (int j = 0; j < lastPower + 2; ++j)
            hundredths *= 10;
        text += UnsignedText(hundredths / 100);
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
    text += UnsignedText(std::uint64_t(digitsBeforePoint - 1));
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
