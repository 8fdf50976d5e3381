// Comparing an extended real of the design run with the exact value of the
// same quantity, with a tolerance counted in roundings: each correctly
// rounded operation of the x87 extended format (64-bit mantissa, round to
// nearest) is off by at most 2^-64 of its result, so a value reached through
// r roundings, none of which an ill-conditioned step magnifies, lies within
// r * 2^-64 of the exact value relative to its size. Each caller states the
// count it allows and where the count comes from. The comparison is made in
// long double: a cast to double would round away everything below 2^-53.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

inline std::string ExtendedText(long double value)
{
    char text[64] = {};
    std::to_chars(text, text + sizeof text - 1, value);
    return text;
}

inline testing::AssertionResult WithinRoundings(long double actual, long double exact, long double roundings)
{
    const long double allowed = roundings * 0x1p-64L * std::fabs(exact);
    const long double off = std::fabs(actual - exact);
    if (off <= allowed)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ExtendedText(actual) << " is " << ExtendedText(off / (0x1p-64L * std::fabs(exact)))
                                       << " roundings from " << ExtendedText(exact) << ", more than " << ExtendedText(roundings);
}
