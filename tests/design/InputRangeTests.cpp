// Which input a fault of the run is traced to: a table of designs that are
// valid but for one input (or two), the input the ranges name, and whether
// the run faults on them, so a row whose range is wrong shows either as a
// run that completes where a fault was claimed or as the wrong name.
#include <gtest/gtest.h>

#include <string>

#include "DesignInputs.h"
#include "InputRanges.h"

namespace {

struct RangeCase {
    const char* name;
    void (*change)(DesignInputs&);
    const char* named;  // the member named, nullptr for none
    bool faults;        // the run faults on these inputs
};

bool RunFaults(const DesignInputs& in)
{
    TComblineData d = in.Record();
    try {
        CalcFilter(d);
    } catch (const FloatingPointError&) {
        return true;
    }
    return false;
}

const RangeCase Cases[] = {
    {"valid", [](DesignInputs&) {}, nullptr, false},
    {"f0_zero", [](DesignInputs& in) { in.f0 = 0; }, "CentreFreq", true},
    {"f0_negative", [](DesignInputs& in) { in.f0 = -1000; }, "CentreFreq", true},
    {"f0_negative_zero", [](DesignInputs& in) { in.f0 = -0.0L; }, "CentreFreq", true},
    {"bandwidth_zero", [](DesignInputs& in) { in.bandwidth = 0; }, "Bandwidth", true},
    {"bandwidth_negative", [](DesignInputs& in) { in.bandwidth = -100; }, "Bandwidth", true},
    {"length_zero", [](DesignInputs& in) { in.degrees = 0; }, "LineLength", true},
    {"length_negative", [](DesignInputs& in) { in.degrees = -45; }, "LineLength", true},
    {"length_quarter_wave", [](DesignInputs& in) { in.degrees = 90; }, "LineLength", true},
    {"length_beyond_a_quarter_wave", [](DesignInputs& in) { in.degrees = 135; }, "LineLength", true},
    // tan 405 degrees = tan 45 degrees: the run completes, but a line of
    // more than a wavelength is no comb-line resonator.
    {"length_beyond_a_wavelength", [](DesignInputs& in) { in.degrees = 405; }, "LineLength", false},
    {"length_just_short_of_a_quarter_wave", [](DesignInputs& in) { in.degrees = 89.9L; }, nullptr, false},
    {"dielectric_zero", [](DesignInputs& in) { in.er = 0; }, "Dielectric", true},
    {"dielectric_negative", [](DesignInputs& in) { in.er = -2.1L; }, "Dielectric", true},
    {"ripple_zero_equal_ripple", [](DesignInputs& in) { in.ripple = 0; }, "Ripple", true},
    {"ripple_negative_equal_ripple", [](DesignInputs& in) { in.ripple = -0.1L; }, "Ripple", true},
    // The maximally flat prototype never reads the ripple.
    {"ripple_zero_maximally_flat",
     [](DesignInputs& in) {
         in.response = "Maximally Flat";
         in.ripple = 0;
     },
     nullptr, false},
    {"spacing_zero", [](DesignInputs& in) { in.b = 0; }, "GPSpacing", true},
    // A negative spacing gives negative widths and no fault.
    {"spacing_negative", [](DesignInputs& in) { in.b = -10; }, "GPSpacing", false},
    // Two inputs out of range: the one the run uses first is named.
    {"f0_and_spacing_zero",
     [](DesignInputs& in) {
         in.f0 = 0;
         in.b = 0;
     },
     "CentreFreq", true},
    {"ripple_and_dielectric_zero",
     [](DesignInputs& in) {
         in.ripple = 0;
         in.er = 0;
     },
     "Dielectric", true},
    // Every input inside its range, the run overflowing all the same: no
    // range can be named for it.
    {"f0_beyond_any_filter", [](DesignInputs& in) { in.f0 = 1e30L; }, nullptr, true},
};

class InputRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(InputRangeTest, NamesTheInputOutOfRange)
{
    DesignInputs in;
    GetParam().change(in);
    const std::optional<TInputRange> range = InputOutOfRange(in.Record());
    if (GetParam().named) {
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(std::string(range->Member), GetParam().named);
    } else {
        EXPECT_FALSE(range.has_value()) << range->Member;
    }
    EXPECT_EQ(RunFaults(in), GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputRangeTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

}  // namespace
