// How the core writes numbers into its messages: with a decimal point
// whatever the locale (the windows put in their own separator with
// WithSeparator of NumberText.h), and every limit's figure formatted from
// the constant that sets it, never retyped.
//
// Qt-free.
#pragma once

#include <string>

// Four significant digits in the shortest form ("0.4401", "1e+300").
std::string Plain(double value);
// `decimals` digits after the point ("12.70").
std::string Fixed(double value, int decimals);
// A fraction as a percentage of the ground-plane spacing: 0.01 is "1 % of b".
std::string PercentOfB(double fraction);
// A fraction as a percentage: 0.03 is "3 %".
std::string Percent(double fraction);
