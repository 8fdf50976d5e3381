// The tick labels of the response window's axes: FormatReal's texts with
// only the decimals the tick step needs, and the resolution below which
// two ticks would print alike. Expected texts follow from FormatReal's
// rules (two decimals, at most eight significant digits) by hand.
#include <gtest/gtest.h>

#include <string>

#include "NumberText.h"

namespace {

struct TickCase {
    long double value;
    long double step;
    char separator;
    const char* text;
};

const TickCase TickCases[] = {
    // A whole step: no decimals, the sign kept, zero without one.
    {950.0L, 50.0L, '.', "950"},
    {-10.0L, 10.0L, '.', "-10"},
    {0.0L, 10.0L, '.', "0"},
    {-1e-15L, 10.0L, '.', "0"},  // a tick computed a rounding away from zero
    {1000.0L, 1.0L, ',', "1000"},
    {12345679.0L, 1.0L, '.', "12345679"},
    // A step of tenths keeps one decimal, through the separator given.
    {0.5L, 0.5L, '.', "0.5"},
    {-2.5L, 0.5L, ',', "-2,5"},
    {1000.2L, 0.2L, '.', "1000.2"},
    {1234567.8L, 0.1L, '.', "1234567.8"},
    // A step of hundredths keeps both.
    {0.25L, 0.05L, '.', "0.25"},
    {-0.02L, 0.02L, ',', "-0,02"},
    // A step computed as 0.1 * 3 is still whole tenths.
    {0.3L, 0.1L * 3, '.', "0.3"},
    // The scientific form and non-finite texts pass unchanged.
    {1e8L, 1e7L, '.', "1E8"},
    {2.5e10L, 5e8L, ',', "2,5E10"},
    {__builtin_nanl(""), 1.0L, '.', "NAN"},
    {-__builtin_infl(), 1.0L, '.', "-INF"},
};

TEST(FormatTick, KeepsOnlyTheDecimalsTheStepNeeds)
{
    for (const TickCase& c : TickCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatTick(c.value, c.step, c.separator), c.text);
    }
}

struct ResolutionCase {
    long double value;
    long double resolution;
};

// FormatReal keeps k = min(d + 2, 8) digits of a value with d digits before
// the point (a hundredth while d <= 6), then prints the fixed form up to
// eight digits and the scientific form beyond.
const ResolutionCase ResolutionCases[] = {
    {0.0L, 0.01L},       {0.004L, 0.01L},     {-950.0L, 0.01L},  {999999.99L, 0.01L},
    {1000000.0L, 0.1L},  {-9999999.9L, 0.1L}, {9999999.96L, 1.0L},  // rounds up to 10000000.0
    {12345678.0L, 1.0L}, {1e8L, 10.0L},       {1e20L, 1e13L},
};

TEST(FormatResolution, IsTheLastDigitFormatRealShows)
{
    for (const ResolutionCase& c : ResolutionCases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        EXPECT_EQ(FormatResolution(c.value), c.resolution);
    }
}

// Two values a resolution apart print differently, half a resolution
// apart (on either side of a rounding boundary) they may print alike.
TEST(FormatResolution, TicksOneResolutionApartPrintDistinctly)
{
    for (long double value : {950.0L, 1234567.0L, 98765432.0L, 3.0e12L}) {
        const long double r = FormatResolution(value);
        EXPECT_NE(FormatReal(value, '.'), FormatReal(value + r, '.')) << static_cast<double>(value);
        EXPECT_EQ(FormatReal(value, '.'), FormatReal(value + r / 4, '.')) << static_cast<double>(value);
    }
}

}  // namespace
