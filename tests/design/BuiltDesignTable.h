// The table of designs that what will be built is held against: n 1, 2, 3,
// 5, 8, 12 and 20 resonators, equal-ripple (0.1 dB) and maximally flat, 30,
// 45 and 60 degree lines, 5 and 10 % bandwidth at 1000 MHz between ground
// planes 10 mm apart; and the bounds the ideal network meets, which a
// realisation must meet too: centre within 1 % of f0, width within 15 %,
// equal-ripple worst in-band loss within 0.25 dB of the ripple, maximally
// flat loss at f0 below 0.1 dB (the narrow-band approximation of the design
// method).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "DesignInputs.h"
#include "Response.h"

struct TBuiltCase {
    int n;
    bool equalRipple;
    double degrees;
    double percent;  // bandwidth, % of f0
};

inline std::string Name(const TBuiltCase& c)
{
    return "n" + std::to_string(c.n) + (c.equalRipple ? "_Ripple01_" : "_Flat_") +
           std::to_string(static_cast<int>(c.degrees)) + "deg_" + std::to_string(static_cast<int>(c.percent)) + "pc";
}

inline void PrintTo(const TBuiltCase& c, std::ostream* out) { *out << Name(c); }

inline TComblineData RunDesign(const TBuiltCase& c)
{
    DesignInputs in = c.equalRipple ? EqualRipple(c.n, 0.1L) : MaximallyFlat(c.n);
    in.f0 = 1000;
    in.bandwidth = 10 * static_cast<long double>(c.percent);
    in.degrees = static_cast<long double>(c.degrees);
    in.b = 10;
    return in.Run();
}

// Every design of the table; unoptimised under the sanitizers, every fifth.
inline std::vector<TBuiltCase> BuiltDesignTable()
{
    std::vector<TBuiltCase> cases;
    for (int n : {1, 2, 3, 5, 8, 12, 20})
        for (bool equalRipple : {true, false})
            for (double degrees : {30.0, 45.0, 60.0})
                for (double percent : {5.0, 10.0})
                    cases.push_back({n, equalRipple, degrees, percent});
#ifdef COMBLINE_SANITIZE_SAMPLE
    std::vector<TBuiltCase> sample;
    for (std::size_t i = 0; i < cases.size(); i += 5)
        sample.push_back(cases[i]);
    return sample;
#else
    return cases;
#endif
}

// What a realisation makes of a row: built within the practical limits
// (Within; a tapped design also Settled or not, Within and Unsettled),
// built beyond them (Beyond), or refused with a message (Refused).
enum class TBuiltClass { Within, Unsettled, Beyond, Refused };

// The pinned class of each row, so that a change that refuses more designs
// or builds them beyond the limits fails instead of turning rows into
// skips. `rows` holds one text per n and response type in the table's
// order (n 1 equal-ripple, n 1 maximally flat, n 2 ...), six letters each
// for 30 degrees at 5 and 10 %, 45 degrees, 60 degrees: W within, U within
// and unsettled, B beyond, R refused.
inline TBuiltClass PinnedClass(const TBuiltCase& c, const std::vector<std::string>& rows)
{
    const std::vector<int> counts = {1, 2, 3, 5, 8, 12, 20};
    int index = 0;
    while (counts[index] != c.n) ++index;
    const std::string& row = rows.at(2 * index + (c.equalRipple ? 0 : 1));
    const int column = (c.degrees == 30.0 ? 0 : c.degrees == 45.0 ? 2 : 4) + (c.percent == 10.0 ? 1 : 0);
    switch (row.at(column)) {
    case 'W': return TBuiltClass::Within;
    case 'U': return TBuiltClass::Unsettled;
    case 'B': return TBuiltClass::Beyond;
    default: return TBuiltClass::Refused;
    }
}

inline std::string CaseName(const testing::TestParamInfo<TBuiltCase>& info) { return Name(info.param); }

// The bounds above, on the measured response of a realisation of `c`.
inline void ExpectRequestedBand(const TBuiltCase& c, const TResponseFigures& figures)
{
    const double bandwidth = 10 * c.percent;
    ASSERT_TRUE(figures.Found) << "no pass band; loss at f0 " << figures.CentreLoss << " dB";
    EXPECT_NEAR(figures.Centre, 1000.0, 10.0);
    EXPECT_NEAR(figures.Width, bandwidth, 0.15 * bandwidth);
    if (c.equalRipple) {
        EXPECT_NEAR(figures.WorstLoss, 0.1, 0.25);
        if (figures.HasRipplePeak) {
            EXPECT_NEAR(figures.RipplePeak, 0.1, 0.25);
        }
    } else {
        EXPECT_LT(figures.CentreLoss, 0.1);
    }
}
