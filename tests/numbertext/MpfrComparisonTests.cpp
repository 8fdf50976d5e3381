// The number texts against GNU MPFR (MpfrOracle.h): random texts over the
// whole range of the x87 format, and texts within a rounding of the
// midpoints where the nearest value changes, read as MPFR reads them; and the
// digits of the scientific form against MPFR's correctly rounded 18 digits.
// The fixed seeds make every run check the same values.
//
// Like numbertext_tests, the binary runs in C and in de_DE.UTF-8 with the
// environment's locale in force.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "MpfrOracle.h"
#include "NumberText.h"

namespace {

std::string Hex(long double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    return std::string(buffer, result.ptr);
}

// A text in the program's syntax and the same number in MPFR's.
struct TTextPair {
    std::string text;
    std::string plain;
};

// TextToReal gives MPFR's nearest value, the sign of a zero included, or
// refuses exactly when MPFR's value is beyond the largest finite one.
void ExpectAsMpfrReads(const TTextPair& pair, char separator)
{
    SCOPED_TRACE("text '" + pair.text + "', MPFR reads '" + pair.plain + "'");
    long double expected = 0;
    const bool finite = MpfrNearestExtended(pair.plain, expected);
    try {
        const long double value = TextToReal(pair.text, separator);
        EXPECT_TRUE(finite) << "accepted as " << Hex(value);
        EXPECT_TRUE(value == expected && std::signbit(value) == std::signbit(expected))
            << "read as " << Hex(value) << ", MPFR gives " << Hex(expected);
    } catch (const EConvertError& error) {
        EXPECT_FALSE(finite) << "refused (" << error.what() << "), MPFR gives " << Hex(expected);
    }
}

// Up to 40 random digits with the separator somewhere among them, a sign,
// and an exponent that puts the number anywhere from below half the smallest
// denormal (about 1.8E-4951) to beyond the largest value (about 1.19E4932).
TTextPair RandomText(std::mt19937_64& random, char separator)
{
    std::uniform_int_distribution<int> count(1, 40), digit(0, 9), exponentOf(-4990, 4960), coin(0, 1);
    const int n = count(random);
    std::string digits;
    for (int i = 0; i < n; ++i)
        digits += char('0' + digit(random));
    const int point = std::uniform_int_distribution<int>(0, n)(random);
    const int exponent = exponentOf(random);
    const std::string sign = coin(random) ? "-" : "";
    const std::string text =
        sign + digits.substr(0, point) + separator + digits.substr(point) + "e" + std::to_string(exponent);
    return {text, sign + digits + "e" + std::to_string(exponent - (n - point))};
}

// A value's decimal digits in MPFR's syntax, to `digits` significant digits
// rounded in the given direction, at a precision that holds midpoints.
std::string MpfrText(const mpfr_t x, int digits, mpfr_rnd_t direction)
{
    std::vector<char> buffer(static_cast<std::size_t>(digits) + 8);
    mpfr_exp_t power = 0;
    mpfr_get_str(buffer.data(), &power, 10, static_cast<std::size_t>(digits), x, direction);
    std::string text(buffer.data());
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    // 0.ddd * 10^power is ddd * 10^(power - digits).
    return (negative ? "-" : "") + text + "e" + std::to_string(static_cast<long>(power) - digits);
}

// Values whose neighbouring midpoints are delicate: the top of the range (the
// overflow threshold), the bottom of the normals, the denormals (the lowest
// midpoint is the tie between zero and the smallest denormal), and powers of
// two, where the spacing halves below.
std::vector<long double> DelicateValues()
{
    return {LDBL_MAX,  LDBL_MIN, LDBL_TRUE_MIN,        2 * LDBL_TRUE_MIN, 3 * LDBL_TRUE_MIN, LDBL_MIN - LDBL_TRUE_MIN,
            1.0L,      0.1L,     std::ldexp(1.0L, 64), std::ldexp(1.0L, -1000), std::ldexp(1.0L, 16000)};
}

}  // namespace

TEST(TextToRealAgainstMpfr, RandomTextsOverTheWholeRange)
{
    std::mt19937_64 random(20261230);
    for (char separator : {'.', ','})
        for (int i = 0; i < 200; ++i)
            ExpectAsMpfrReads(RandomText(random, separator), separator);
}

TEST(TextToRealAgainstMpfr, TextsJustBelowAndAboveMidpoints)
{
    for (long double value : DelicateValues()) {
        // The midpoints between value and its neighbours, exact at 66 bits;
        // above the largest value the neighbour would be 2^16384.
        mpfr_t x, neighbour, midpoint;
        mpfr_inits2(66, x, neighbour, midpoint, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_ld(x, value, MPFR_RNDN);
        for (long double towards : {0.0L, HUGE_VALL}) {
            const long double next = std::nextafter(value, towards);
            if (std::isinf(next))
                mpfr_set_ui_2exp(neighbour, 1, 16384, MPFR_RNDN);
            else
                mpfr_set_ld(neighbour, next, MPFR_RNDN);
            mpfr_add(midpoint, x, neighbour, MPFR_RNDN);  // exact at 66 bits
            mpfr_div_2ui(midpoint, midpoint, 1, MPFR_RNDN);
            // 25 to 40 digits, truncated towards zero and away from it: just
            // below and just above the midpoint.
            for (int digits : {25, 32, 40})
                for (mpfr_rnd_t direction : {MPFR_RNDZ, MPFR_RNDA}) {
                    const std::string plain = MpfrText(midpoint, digits, direction);
                    ExpectAsMpfrReads({plain, plain}, '.');
                }
        }
        mpfr_clears(x, neighbour, midpoint, static_cast<mpfr_ptr>(nullptr));
    }
}

// From 10^8 on FormatReal writes the scientific form: the first 8 of MPFR's
// 18 digits, rounded by the ninth alone, trailing zeros dropped.
TEST(FormatRealAgainstMpfr, ScientificDigitsOfRandomValues)
{
    std::mt19937_64 random(4932);
    std::uniform_int_distribution<int> power(27, 16383);  // 2^27 > 10^8
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t mantissa = random() | (std::uint64_t(1) << 63);
        const long double value = std::ldexp(static_cast<long double>(mantissa), power(random) - 63) * (i % 2 ? -1 : 1);
        const TMpfrDigits eighteen = MpfrEighteenDigits(value);
        std::string kept = eighteen.digits.substr(0, 8);
        long exponent = eighteen.power - 1;
        if (eighteen.digits[8] >= '5') {
            std::size_t j = kept.size();
            while (j > 0 && kept[j - 1] == '9')
                kept[--j] = '0';
            if (j == 0) {
                kept = "1" + kept.substr(0, 7);
                ++exponent;
            } else
                ++kept[j - 1];
        }
        kept.erase(kept.find_last_not_of('0') + 1);
        const std::string expected = (value < 0 ? "-" : "") + kept.substr(0, 1) +
                                     (kept.size() > 1 ? "," + kept.substr(1) : "") + "E" + std::to_string(exponent);
        EXPECT_EQ(expected, FormatReal(value, ',')) << "value " << Hex(value) << ", MPFR digits " << eighteen.digits;
    }
}

int main(int argc, char** argv)
{
    // As the program does (Qt): the user's locale in force.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
