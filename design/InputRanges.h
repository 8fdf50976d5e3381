// The ranges the design run needs its real inputs in, so that a window can
// say which input a fault of the run follows from, and what it must be.
//
// Outside its range an input either faults the run, whatever the other
// inputs are, or describes no filter: the fractional bandwidth BW / f0,
// the wavelength c / f0 and the prototype's square roots of the fractional
// bandwidth need both above zero; the loading capacitance divides by
// tan theta0, zero at 0 degrees, and a shorted line of 90 degrees or more
// is no longer capacitive at its open end; the line's length in mm divides
// by the square root of the dielectric constant; the equal-ripple
// prototype divides by ln coth(ripple / 17.37), infinite at 0 dB; the bar
// geometry divides by the ground-plane spacing, and a negative one gives
// negative widths. Inside every range the run faults only at extreme
// magnitudes (a centre frequency of 1e30 MHz), which no range names.
#pragma once

#include <optional>

#include "ComblineData.h"

struct TInputRange {
    const char* Member;          // the record's field, and the design file's member ("CentreFreq")
    long double Above;           // the input must be greater than this
    std::optional<long double> Below;  // and less than this, where given
    const char* Unit;            // "MHz", "degrees", "mm", "dB"; empty for a ratio
    bool EqualRippleOnly;        // checked for the equal-ripple response alone
};

// The first of the inputs, in the order the run first uses them (centre
// frequency, bandwidth, line length, dielectric constant, ripple, spacing),
// that lies outside its range; none when all lie inside. The record holds
// the inputs as the input window stores them (the line length in degrees).
std::optional<TInputRange> InputOutOfRange(const TComblineData& inputs);
