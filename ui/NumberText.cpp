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
    void MulAdd(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        Trim();
    }

    void MulPow10(std::int64_t n)
    {
        for (; n >= 9; n -= 9)
            MulAdd(1000000000u, 0);
        static const std::uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (n > 0)
            MulAdd(small[n], 0);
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

    void ShiftRightOne()
    {
        std::uint32_t carry = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const std::uint32_t limb = limbs_[i];
            limbs_[i] = (limb >> 1) | (carry << 31);
            carry = limb & 1u;
        }
        Trim();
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

RoundedQuotient DivideRounded(BigUint num, BigUint den)
{
    std::uint64_t quotient = 0;
    den.ShiftLeft(63);
    for (int bit = 63;; --bit) {
        if (Compare(num, den) >= 0) {
            num.Subtract(den);
            quotient |= std::uint64_t(1) << bit;
        }
        if (bit == 0)
            break;
        den.ShiftRightOne();
    }
    // num is the remainder, den the divisor again.
    num.ShiftLeft(1);
    const int half = Compare(num, den);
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
    std::size_t i = 0;
    for (; i + 9 <= used; i += 9) {
        std::uint32_t chunk = 0;
        for (std::size_t j = i; j < i + 9; ++j)
            chunk = chunk * 10 + std::uint32_t(digits[j] - '0');
        num.MulAdd(1000000000u, chunk);
    }
    for (; i < used; ++i)
        num.MulAdd(10, std::uint32_t(digits[i] - '0'));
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
