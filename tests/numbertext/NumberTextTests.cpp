// The number texts: the two conversions of the input texts with their
// messages, and the number format of every value the results window shows.
//
// Every expected value was worked out from the rules by hand or with
// nearest.py beside this file (exact rational arithmetic in Python), never by
// running the code under test. Real values are written as mantissa * 2^power
// (std::ldexp of an integer, exact) so that no decimal reading of ours or of
// the library takes part in building them.
//
// The binary runs twice under CTest: with LC_ALL=C and with
// LC_ALL=de_DE.UTF-8, where main() puts the environment's locale in force as
// Qt does; the Locale test checks that the German locale really took.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NumberText.h"

namespace {

#include "ExactTexts.inc"

long double Ld(std::uint64_t mantissa, int power) { return std::ldexp(static_cast<long double>(mantissa), power); }

std::string Hex(long double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    return std::string(buffer, result.ptr);
}

// The same value, the sign of a zero included.
::testing::AssertionResult Same(long double expected, long double actual)
{
    if (expected == actual && std::signbit(expected) == std::signbit(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Hex(expected) << ", got " << Hex(actual);
}

std::string IntegerMessage(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
std::string RealMessage(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }

// The message a refused text gives, or "accepted".
std::string IntegerRefusal(const std::string& text)
{
    try {
        TextToInteger(text);
    } catch (const EConvertError& error) {
        return error.what();
    }
    return "accepted";
}

std::string RealRefusal(const std::string& text, char separator)
{
    try {
        TextToReal(text, separator);
    } catch (const EConvertError& error) {
        return error.what();
    }
    return "accepted";
}

struct IntegerCase {
    const char* text;
    std::int32_t value;
};

void ExpectIntegers(const std::initializer_list<IntegerCase>& cases)
{
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        try {
            EXPECT_EQ(c.value, TextToInteger(c.text));
        } catch (const EConvertError& error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
}

void ExpectIntegerRefused(const std::initializer_list<std::string>& texts)
{
    for (const std::string& text : texts)
        EXPECT_EQ(IntegerMessage(text), IntegerRefusal(text));
}

struct RealCase {
    std::string text;
    long double value;
};

void ExpectReals(const std::initializer_list<RealCase>& cases, char separator)
{
    for (const RealCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "', separator '" + separator + "'");
        try {
            EXPECT_TRUE(Same(c.value, TextToReal(c.text, separator)));
        } catch (const EConvertError& error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
}

void ExpectRealRefused(const std::initializer_list<std::string>& texts, char separator)
{
    for (const std::string& text : texts)
        EXPECT_EQ(RealMessage(text), RealRefusal(text, separator)) << "separator '" << separator << "'";
}

struct FormatCase {
    long double value;
    const char* text;
};

void ExpectFormats(const std::initializer_list<FormatCase>& cases, char separator = '.')
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.text, FormatReal(c.value, separator)) << "value " << Hex(c.value);
}

const long double kMax = Ld(0xFFFFFFFFFFFFFFFFull, 16320);  // LDBL_MAX
const long double kMinNormal = Ld(1, -16382);
const long double kMinDenormal = Ld(1, -16445);

}  // namespace

// The same binary runs in C and in de_DE.UTF-8: the second run proves nothing
// unless the German locale really is in force.
TEST(Locale, TookEffect)
{
    const char* lcAll = std::getenv("LC_ALL");
    if (lcAll == nullptr)
        GTEST_SKIP() << "LC_ALL is not set: not run by CTest";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.5);
    if (std::strncmp(lcAll, "de_DE", 5) == 0)
        EXPECT_STREQ("1,50", buffer) << "the locale " << lcAll << " did not take: is it generated (scripts/install-deps)?";
    else if (std::strcmp(lcAll, "C") == 0)
        EXPECT_STREQ("1.50", buffer);
    else
        GTEST_SKIP() << "no expectation for LC_ALL=" << lcAll;
}

TEST(TextToInteger, AcceptsDecimalDigitsWithOptionalSign)
{
    ExpectIntegers({
        {"0", 0}, {"7", 7}, {"42", 42}, {"+42", 42}, {"-42", -42}, {"-0", 0}, {"+0", 0},
        {"007", 7}, {"-007", -7}, {"1234567890", 1234567890},
    });
}

TEST(TextToInteger, SkipsLeadingBlanks)
{
    ExpectIntegers({{" 5", 5}, {"     5", 5}, {"  -5", -5}, {"  +5", 5}, {" $14", 20}, {"   0x14", 20}});
}

TEST(TextToInteger, DecimalLimitsAreThe32BitRange)
{
    ExpectIntegers({
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483647", -2147483647},
        {"0000000000000000002147483647", 2147483647},
        {"-0000000000000000002147483648", INT32_MIN},
    });
    ExpectIntegerRefused({"2147483648", "+2147483648", "-2147483649", "4294967296", "99999999999999999999",
                          "-99999999999999999999999999999999999999", "10000000000"});
}

TEST(TextToInteger, AcceptsEveryHexadecimalPrefix)
{
    ExpectIntegers({{"$14", 20}, {"0x14", 20}, {"0X14", 20}, {"x14", 20}, {"X14", 20}});
}

TEST(TextToInteger, HexadecimalDigitsOfEitherCase)
{
    ExpectIntegers({
        {"$0", 0}, {"$9", 9}, {"$a", 10}, {"$A", 10}, {"$f", 15}, {"$F", 15}, {"$ff", 255}, {"$FF", 255},
        {"0xaBcD", 43981}, {"X10", 16}, {"$12345678", 0x12345678},
    });
}

TEST(TextToInteger, HexadecimalLimitsAndTwosComplement)
{
    ExpectIntegers({
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$80000001", -2147483647},
        {"$FFFFFFFE", -2},
        {"$FFFFFFFF", -1},
        {"0xffffffff", -1},
        // At most eight digits counting from the first non-zero one.
        {"$000000001", 1},
        {"0x00000000FFFFFFFF", -1},
        {"$00000000000", 0},
    });
    ExpectIntegerRefused({"$100000000", "$1FFFFFFFF", "0x123456789", "$000000100000000"});
}

TEST(TextToInteger, RefusesEmptyTextAndBlanksAlone)
{
    ExpectIntegerRefused({"", " ", "     "});
}

TEST(TextToInteger, RefusesAnythingAfterTheDigits)
{
    // A trailing blank included: the message shows it inside the apostrophes.
    EXPECT_EQ("'5 ' is not a valid integer value", IntegerRefusal("5 "));
    EXPECT_EQ("' 5 ' is not a valid integer value", IntegerRefusal(" 5 "));
    EXPECT_EQ("'$14 ' is not a valid integer value", IntegerRefusal("$14 "));
    ExpectIntegerRefused({"5x", "1.0", "1,0", "1e3", "12 3", "5\t", "0x14g", "$1G", "7-", "5."});
    EXPECT_THROW(TextToInteger(std::string("5\0", 2)), EConvertError);
}

TEST(TextToInteger, RefusesASignOrAPrefixWithoutDigits)
{
    ExpectIntegerRefused({"+", "-", " -", "$", "0x", "0X", "x", "X", " $", "+ 5", "- 5", "--5", "+-5", "-+5"});
}

TEST(TextToInteger, RefusesASignBeforeTheHexadecimalPrefix)
{
    ExpectIntegerRefused({"-$14", "+$14", "-0x14", "+0X14", "-x14", "$-14", "0x+14", "$ 14", "0 x14"});
}

TEST(TextToInteger, RefusesOtherCharacters)
{
    // Only the space counts as a blank; no other digits or marks.
    ExpectIntegerRefused({"\t5", "\n5", "a", "0b101", "#14", "&H14", "1_000", "\xD9\xA3", "\xC2\xA0" "5", "0x\xC2\xA0"});
}

TEST(TextToInteger, MessageQuotesTheTextUnchanged)
{
    EXPECT_EQ("'' is not a valid integer value", IntegerRefusal(""));
    EXPECT_EQ("'  twelve  ' is not a valid integer value", IntegerRefusal("  twelve  "));
    EXPECT_EQ("'-$14' is not a valid integer value", IntegerRefusal("-$14"));
    try {
        TextToInteger("x");
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& error) {  // derived from std::exception
        EXPECT_STREQ("'x' is not a valid integer value", error.what());
    }
}

TEST(TextToReal, AcceptsDigitsSeparatorAndSign)
{
    ExpectReals({
        {"0", 0.0L}, {"1", 1.0L}, {"1.5", 1.5L}, {"+1.5", 1.5L}, {"-1.5", -1.5L}, {"12.25", 12.25L},
        {".5", 0.5L}, {"-.5", -0.5L}, {"5.", 5.0L}, {"-5.", -5.0L}, {"0.125", 0.125L}, {"000.500", 0.5L},
        {"45", 45.0L}, {"1000000", 1000000.0L},
    }, '.');
}

TEST(TextToReal, ASeparatorAloneIsZero)
{
    ExpectReals({{".", 0.0L}, {"+.", 0.0L}, {"-.", -0.0L}, {" . ", 0.0L}, {".e5", 0.0L}, {".E", 0.0L}}, '.');
    ExpectReals({{",", 0.0L}, {"-,", -0.0L}}, ',');
}

TEST(TextToReal, BlanksBeforeAndAfter)
{
    ExpectReals({{" 1.5", 1.5L}, {"1.5 ", 1.5L}, {"   1.5   ", 1.5L}, {"  -2  ", -2.0L}, {"5e ", 5.0L}, {"5e2  ", 500.0L}},
                '.');
}

TEST(TextToReal, ExponentForms)
{
    ExpectReals({
        {"1e3", 1000.0L}, {"1E3", 1000.0L}, {"1e+3", 1000.0L}, {"1E-3", Ld(0x83126E978D4FDF3Bull, -73)},
        {"2.5e-1", 0.25L}, {"125e-3", 0.125L}, {"0.0125e1", 0.125L}, {"10e-1", 1.0L},
        {"1e0", 1.0L}, {"1e-0", 1.0L}, {"1e00000000000000000003", 1000.0L},
    }, '.');
}

TEST(TextToReal, AnEmptyExponentCountsAsZero)
{
    ExpectReals({{"5e", 5.0L}, {"5E", 5.0L}, {"5e+", 5.0L}, {"5e-", 5.0L}, {"-5e", -5.0L}, {"5.e", 5.0L}, {".5e", 0.5L}},
                '.');
}

TEST(TextToReal, ExponentDigitsStopAt500)
{
    // Digits are taken while the exponent read so far is below 500.
    ExpectReals({
        {"1e499", Ld(0xC7C265EA160544ACull, 1594)},   // 10^499 (nearest.py)
        {"1e500", Ld(0xF9B2FF649B8695D7ull, 1597)},   // 10^500
        {"1e0500", Ld(0xF9B2FF649B8695D7ull, 1597)},
        {"0e4999", 0.0L},                             // 4, 49, 499, 4999
        {"1e-4999", 0.0L},                            // far below the smallest denormal
        {"-1e-4999", -0.0L},
        {"0.0001e4936", Ld(0xD72CB2A95C7EF6CDull, 16320)},  // 10^4932
    }, '.');
    // The digit left over after 500 (or 5000): invalid, whatever the value.
    ExpectRealRefused({"1e5000", "1e-5000", "0e5000", "1e50000", "1e5009", "1e49999", "0e-50000"}, '.');
}

TEST(TextToReal, NearestExtendedValue)
{
    // The design run's decimal constants (Overview), from nearest.py.
    ExpectReals({
        {"0.1", Ld(0xCCCCCCCCCCCCCCCDull, -67)},
        {"0.3", Ld(0x999999999999999Aull, -65)},
        {"299.8", Ld(0x95E6666666666666ull, -55)},
        {"376.7", Ld(0xBC5999999999999Aull, -55)},
        {"0.7856", Ld(0xC91D14E3BCD35A86ull, -64)},
        {"17.37", Ld(0x8AF5C28F5C28F5C3ull, -59)},
        {"4.343", Ld(0x8AF9DB22D0E56042ull, -61)},
        {"0.0143", Ld(0xEA4A8C154C985F07ull, -70)},
        {"2.675", Ld(0xAB33333333333333ull, -62)},
        {"12345.678e-2", Ld(0xF6E9DF1172EF0AE5ull, -57)},
        {"-0.1", -Ld(0xCCCCCCCCCCCCCCCDull, -67)},
    }, '.');
    // The same constants agree with the compiler's own reading of the literals.
    EXPECT_TRUE(Same(0.1L, TextToReal("0.1", '.')));
    EXPECT_TRUE(Same(299.8L, TextToReal("299.8", '.')));
    EXPECT_TRUE(Same(0.0143L, TextToReal("0.0143", '.')));
}

TEST(TextToReal, TiesRoundToEven)
{
    // Above 2^64 the unit in the last place is 2.
    ExpectReals({
        {"18446744073709551616", Ld(1, 64)},
        {"18446744073709551617", Ld(1, 64)},                         // tie: even mantissa 2^63
        {"18446744073709551619", Ld(0x8000000000000002ull, 1)},      // tie: 2^64 + 4
        {"18446744073709551617.000000000000000000001", Ld(0x8000000000000001ull, 1)},
        {"18446744073709551616.99999999999999999999", Ld(1, 64)},
        {"1.8446744073709551617e19", Ld(1, 64)},
        {"184467440737095516170000e-4", Ld(1, 64)},
    }, '.');
}

TEST(TextToReal, VeryLongDigitRuns)
{
    // A tie decided by a digit far beyond any midpoint's length (12000+).
    const std::string tie = "18446744073709551617";
    const std::string zeros(13000, '0');
    ExpectReals({
        {tie + "." + zeros, Ld(1, 64)},
        {tie + "." + zeros + "1", Ld(0x8000000000000001ull, 1)},
        {"0." + zeros + "1e4999", 0.0L},                                     // 10^-8002
        {"0." + std::string(4000, '0') + "1e4999", Ld(0x9BDFCE108D981C2Cull, 3252)},  // 10^998
        {std::string(1000, '1') + "." + std::string(14000, '1'), Ld(0xD87DF388C4A898E8ull, 3255)},  // 1.11..1E999
        {"-" + std::string(20000, '0') + "1." + zeros, -1.0L},
    }, '.');
}

TEST(TextToReal, LargestExtendedValue)
{
    ExpectReals({
        {"1.18973149535723176502e4932", kMax},
        {"-1.18973149535723176502e4932", -kMax},
        {"1.18973149535723176505e4932", kMax},  // just below LDBL_MAX + half an ulp
    }, '.');
    // At or beyond LDBL_MAX + half an ulp the value rounds out of the format.
    ExpectRealRefused({"1.18973149535723176506e4932", "-1.18973149535723176506e4932", "1.2e4932", "1e4933", "1e4999",
                       "-1e4999", "10000e4930", "0.00001e4938"},
                      '.');
    // Exactly LDBL_MAX + half an ulp: a tie, to the even 2^16384, out of range.
    EXPECT_EQ(RealMessage(kOverflowThreshold), RealRefusal(kOverflowThreshold, '.'));
    ExpectReals({{std::string(kOverflowThreshold) + "e-1", Ld(0xCCCCCCCCCCCCCCCCull, 16317)}}, '.');
}

TEST(TextToReal, SmallestValuesBecomeDenormalsOrZero)
{
    ExpectReals({
        {"3.6451995318824746025e-4951", kMinDenormal},
        {"-3.6451995318824746025e-4951", -kMinDenormal},
        {"3.36210314311209350626e-4932", kMinNormal},
        {"1e-4950", Ld(3, -16445)},
        {"5e-4950", Ld(14, -16445)},
        {"1.8225997659412373013e-4951", kMinDenormal},  // just above half the smallest denormal
        {"1.8225997659412373012e-4951", 0.0L},          // just below
        {"-1.8225997659412373012e-4951", -0.0L},
        {kHalfMinDenormal, 0.0L},                       // the exact tie: to the even zero
        {std::string(kHalfMinDenormal) + "1", kMinDenormal},
        {"0.000000001e-4943", 0.0L},   // 1E-4952
        {"0.000000001e-4940", Ld(27, -16445)},  // 1E-4949 (nearest.py)
    }, '.');
}

TEST(TextToReal, SeparatorIsTheOneGiven)
{
    ExpectReals({{"1,5", 1.5L}, {",5", 0.5L}, {"-2,25e1", -22.5L}, {" 3, ", 3.0L}}, ',');
    ExpectRealRefused({"1,5", ",5", "1,"}, '.');
    ExpectRealRefused({"1.5", ".5", "1.", "."}, ',');
    ExpectRealRefused({"1.000,5", "1,000.5", "1,5,"}, ',');
}

TEST(TextToReal, RefusesEmptyAndIncompleteTexts)
{
    ExpectRealRefused({"", " ", "   ", "+", "-", " - ", "e", "e5", "E5", "+e5", "-E", "e+5"}, '.');
}

TEST(TextToReal, RefusesOtherForms)
{
    ExpectRealRefused({"1.5.", "1..5", "1 .5", "1. 5", "- 1", "1 5", "1e5e", "1e5.", "1e 5", "1e+-5", "1e--5",
                       "1ee5", "0x10", "$10", "inf", "INF", "nan", "NaN", "infinity", "\t1", "1\t", "1\n", "1_000",
                       "1.5f", "1e500 0", "++1", "+-1", "1+", "1-", "1e5 .", "\xC2\xA0" "1"},
                      '.');
    EXPECT_THROW(TextToReal(std::string("1\0", 2), '.'), EConvertError);
}

TEST(TextToReal, MessageQuotesTheTextUnchanged)
{
    EXPECT_EQ("'' is not a valid floating point value", RealRefusal("", '.'));
    EXPECT_EQ("'  1,5x ' is not a valid floating point value", RealRefusal("  1,5x ", ','));
    EXPECT_EQ("'1,5' is not a valid floating point value", RealRefusal("1,5", '.'));
}

// what() ends at a NUL: the message shows it as \0 and goes on, so no text
// is cut short ("'1" would hide what follows).
TEST(TextToNumber, MessageShowsANulAndTheRestOfTheText)
{
    EXPECT_EQ("'1\\0x' is not a valid floating point value", RealRefusal(std::string("1\0x", 3), '.'));
    EXPECT_EQ("'\\0\\0' is not a valid floating point value", RealRefusal(std::string("\0\0", 2), '.'));
    EXPECT_EQ("'5\\0' is not a valid integer value", IntegerRefusal(std::string("5\0", 2)));
}

TEST(FormatReal, ZeroWithoutSign)
{
    ExpectFormats({{0.0L, "0.00"}, {-0.0L, "0.00"}});
    ExpectFormats({{0.0L, "0,00"}, {-0.0L, "0,00"}}, ',');
}

TEST(FormatReal, FixedFormTwoDecimals)
{
    ExpectFormats({
        {1.0L, "1.00"}, {5.0L, "5.00"}, {45.0L, "45.00"}, {1.5L, "1.50"}, {0.5L, "0.50"}, {0.25L, "0.25"},
        {12.25L, "12.25"}, {1000.0L, "1000.00"}, {123456.0L, "123456.00"},
        {-1.0L, "-1.00"}, {-0.5L, "-0.50"}, {-22.7L, "-22.70"}, {-12345.0L, "-12345.00"},
    });
}

TEST(FormatReal, TiesRoundAwayFromZero)
{
    // Exact binary fractions: the 18 digits end in zeros, the next digit is 5.
    ExpectFormats({
        {0.125L, "0.13"}, {-0.125L, "-0.13"}, {0.375L, "0.38"}, {0.625L, "0.63"}, {2.125L, "2.13"},
        {-2.125L, "-2.13"}, {0.0625L, "0.06"}, {0.1875L, "0.19"}, {1023.875L, "1023.88"},
    });
    // Decimal ties: the nearest long double to 2.675 lies below it, yet its
    // 18 digits are 2.67500000000000000, so the second rounding goes up.
    ExpectFormats({{2.675L, "2.68"}, {1.005L, "1.01"}, {-1.005L, "-1.01"}, {12.345L, "12.35"}, {0.045L, "0.05"}});
}

TEST(FormatReal, EighteenDigitsFirstThenTheNextDigitAlone)
{
    // 1/8 - 2^-67 = 0.124999999999999999993...: 18 digits give 0.125 -> 0.13.
    // 1/8 - 2^-60 = 0.124999999999999999133...: 18 digits keep the nines -> 0.12.
    ExpectFormats({
        {Ld(0xFFFFFFFFFFFFFFFFull, -67), "0.13"},
        {Ld((1ull << 57) - 1, -60), "0.12"},
        {-Ld(0xFFFFFFFFFFFFFFFFull, -67), "-0.13"},
        // The nearest long double to 0.005 lies below it (nearest.py):
        // 0.00499999999999999999989..., whose 18 digits are 5.000.. -> 0.01.
        {Ld(0xA3D70A3D70A3D70Aull, -71), "0.01"},
        {-Ld(0xA3D70A3D70A3D70Aull, -71), "-0.01"},
        // The boundary of the first rounding, 11 and 12 units below:
        // 0.004999999999999999995239... -> 18 digits 5.000.. -> 0.01;
        // 0.004999999999999999994816... -> 18 digits 4.999..9 -> 0.00.
        {Ld(0xA3D70A3D70A3D6FFull, -71), "0.01"},
        {Ld(0xA3D70A3D70A3D6FEull, -71), "0.00"},
        {-Ld(0xA3D70A3D70A3D6FEull, -71), "0.00"},
    });
}

TEST(FormatReal, CarriesIntoANewDigit)
{
    ExpectFormats({
        {9.995L, "10.00"}, {-9.995L, "-10.00"}, {99.995L, "100.00"}, {0.995L, "1.00"}, {0.999L, "1.00"},
        {9.999L, "10.00"}, {999999.995L, "1000000.00"}, {9999999.95L, "10000000.00"},
        {Ld(0x9FFFFFFFFFFFFFFFull, -60), "10.00"},  // 10 - 2^-60, just below 10
        {0.0099L, "0.01"}, {0.00999L, "0.01"},
    });
}

TEST(FormatReal, BelowOneHundredth)
{
    // d = -1 (0.0x): one digit retained; d = -2 (0.00x): the first digit
    // alone decides between 0.01 and zero; d < -2: zero.
    ExpectFormats({
        {0.05L, "0.05"}, {0.055L, "0.06"}, {0.0549L, "0.05"}, {0.0149L, "0.01"}, {0.015L, "0.02"},
        {0.005L, "0.01"}, {0.0051L, "0.01"}, {0.009L, "0.01"}, {0.0049L, "0.00"}, {0.001L, "0.00"},
        {0.0009L, "0.00"}, {0.0005L, "0.00"}, {0.000999L, "0.00"}, {1e-10L, "0.00"}, {1e-300L, "0.00"},
        {kMinNormal, "0.00"}, {kMinDenormal, "0.00"},
    });
}

TEST(FormatReal, NegativeValuesRoundingToZeroHaveNoSign)
{
    ExpectFormats({
        {-0.0049L, "0.00"}, {-0.004999L, "0.00"}, {-0.001L, "0.00"}, {-0.0009L, "0.00"}, {-1e-100L, "0.00"},
        {-kMinDenormal, "0.00"},
        {-0.005L, "-0.01"}, {-0.0051L, "-0.01"}, {-0.009L, "-0.01"}, {-0.0149L, "-0.01"},
    });
}

TEST(FormatReal, EightSignificantDigitsFromAMillion)
{
    ExpectFormats({
        {123456.785L, "123456.79"}, {999999.994L, "999999.99"}, {999999.996L, "1000000.00"},
        {1000000.0L, "1000000.00"}, {1000000.004L, "1000000.00"}, {1000000.06L, "1000000.10"},
        {1000000.04L, "1000000.00"}, {1234567.891L, "1234567.90"}, {1234567.85L, "1234567.90"},
        {1234567.84L, "1234567.80"}, {-1234567.891L, "-1234567.90"},
        // From 10^7 on both decimals are 0.
        {12345678.9L, "12345679.00"}, {12345678.4L, "12345678.00"}, {12345678.5L, "12345679.00"},
        {99999999.4L, "99999999.00"}, {10000000.0L, "10000000.00"}, {-99999999.0L, "-99999999.00"},
    });
}

TEST(FormatReal, ScientificFormFromTenToTheEighth)
{
    ExpectFormats({
        {1e8L, "1E8"}, {-1e8L, "-1E8"}, {99999999.5L, "1E8"}, {99999999.9L, "1E8"}, {2.5e10L, "2.5E10"},
        {123456789.0L, "1.2345679E8"}, {100000004.0L, "1E8"}, {100000005.0L, "1.0000001E8"},
        {100000050.0L, "1.0000005E8"}, {120000000.0L, "1.2E8"}, {999999990.0L, "9.9999999E8"},
        {999999995.0L, "1E9"}, {-3e9L, "-3E9"}, {1.5e20L, "1.5E20"}, {1e100L, "1E100"},
        {1.23e4000L, "1.23E4000"}, {Ld(1, 64), "1.8446744E19"}, {-Ld(1, 64), "-1.8446744E19"},
        {kMax, "1.1897315E4932"}, {-kMax, "-1.1897315E4932"},
    });
}

TEST(FormatReal, BothSeparators)
{
    ExpectFormats({
        {1.5L, "1,50"}, {-22.7L, "-22,70"}, {0.125L, "0,13"}, {-0.005L, "-0,01"}, {-0.001L, "0,00"},
        {1234567.891L, "1234567,90"}, {2.5e10L, "2,5E10"}, {1e8L, "1E8"}, {123456789.0L, "1,2345679E8"},
        {kMax, "1,1897315E4932"},
    }, ',');
}

TEST(FormatReal, NotFiniteValues)
{
    ExpectFormats({{INFINITY, "INF"}, {-INFINITY, "-INF"}, {NAN, "NAN"}});
}

// The format with a chosen number of decimals: the same two roundings (18
// significant digits, then the next digit alone, ties away from zero),
// worked out by hand from the values' decimal expansions.
TEST(FormatRealDecimals, ThreeDecimalsOfAPicofarad)
{
    const struct {
        long double value;
        int decimals;
        const char* text;
    } cases[] = {
        // Loading capacitances: 14300 / (200 pi) and 14.3 / (2 pi tan 1 degree).
        {22.759156862141033015L, 3, "22.759"}, {130.38712233804948467L, 3, "130.387"},
        {-22.7L, 3, "-22.700"}, {0.125L, 3, "0.125"}, {1.0L, 3, "1.000"},
        // Ties: 0.0625 is exact; 0.0005 is a decimal tie whose 18 digits are 5000...
        {0.0625L, 3, "0.063"}, {-0.0625L, 3, "-0.063"}, {0.0005L, 3, "0.001"}, {-0.0005L, 3, "-0.001"},
        {0.00049L, 3, "0.000"}, {-0.00049L, 3, "0.000"}, {0.0L, 3, "0.000"}, {-0.0L, 3, "0.000"},
        {1e-300L, 3, "0.000"}, {9.9995L, 3, "10.000"}, {99999.9994L, 3, "99999.999"},
        // Eight significant digits at most: from 10^5 on, three decimals are FormatReal's two.
        {99999.9996L, 3, "100000.00"}, {123456.7891L, 3, "123456.79"}, {1e8L, 3, "1E8"},
        {2.5L, 0, "3"}, {-2.5L, 0, "-3"}, {0.4L, 0, "0"}, {99999999.4L, 0, "99999999"},
        {0.123456789L, 8, "0.12345679"}, {1.5L, 8, "1.50"},
        {INFINITY, 3, "INF"}, {NAN, 3, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatRealDecimals(c.value, c.decimals, '.')) << c.text;
    EXPECT_EQ("22,759", FormatRealDecimals(22.759156862141033015L, 3, ','));
    EXPECT_EQ("-0,001", FormatRealDecimals(-0.0005L, 3, ','));
    EXPECT_THROW(FormatRealDecimals(1.0L, -1, '.'), std::invalid_argument);
    EXPECT_THROW(FormatRealDecimals(1.0L, 9, '.'), std::invalid_argument);
}

// Two decimals are the results' format itself, across all its regimes.
TEST(FormatRealDecimals, TwoDecimalsAreFormatReal)
{
    for (const long double value :
         {0.0L, -0.0L, 0.125L, -0.005L, 0.0049L, 2.675L, -1.005L, 9.995L, 999999.996L, 1234567.891L, 12345678.5L,
          99999999.5L, 1e8L, 2.5e10L, kMax, -kMax, kMinDenormal, Ld(0xA3D70A3D70A3D6FEull, -71)})
        for (const char separator : {'.', ','})
            EXPECT_EQ(FormatReal(value, separator), FormatRealDecimals(value, 2, separator)) << Hex(value);
}

int main(int argc, char** argv)
{
    // As the program does (Qt): the user's locale in force.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
