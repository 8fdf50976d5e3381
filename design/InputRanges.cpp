/*
 * Walks a table that pairs each range with a pointer to the record's field, and returns the range
 * of the first entry whose value falls outside it.
 */
#include "InputRanges.h"

#include <array>

#include "Constants.h"

namespace {

struct TCheckedInput {
    TInputRange Range;
    long double TComblineData::*Value;
};

// The order of the rows decides which input is reported when several are out of range.
const std::array<TCheckedInput, 6> CheckedInputs = {{
    {{"CentreFreq", 0, std::nullopt, "MHz", false}, &TComblineData::CentreFreq},
    {{"Bandwidth", 0, std::nullopt, "MHz", false}, &TComblineData::Bandwidth},
    {{"LineLength", 0, 90, "degrees", false}, &TComblineData::LineLength},
    {{"Dielectric", 0, std::nullopt, "", false}, &TComblineData::Dielectric},
    {{"Ripple", 0, std::nullopt, "dB", true}, &TComblineData::Ripple},
    {{"GPSpacing", 0, std::nullopt, "mm", false}, &TComblineData::GPSpacing},
}};

// Written so that a value that is no number lies outside every range.
bool Inside(long double value, const TInputRange& range)
{
    // Both limits are excluded: a line length of 0 or 90 fails, 89.9 passes.
    return value > range.Above && (!range.Below || value < *range.Below);
}

}  // namespace

std::optional<TInputRange> InputOutOfRange(const TComblineData& inputs)
{
    for (const TCheckedInput& input : CheckedInputs) {
        // A ripple of 0 dB is thus no finding for a maximally flat response.
        if (input.Range.EqualRippleOnly && !IsEqualRipple(inputs.ResponseType))
            continue;
        if (!Inside(inputs.*input.Value, input.Range))
            return input.Range;
    }
    return std::nullopt;
}
