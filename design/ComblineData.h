// The design record: the one structure through which the input window, the
// design run and the results window talk. The input window writes the nine
// inputs, the stages of the run read them and write every intermediate and
// result back, the results window reads the results out.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "DesignError.h"

// Every real of the design run is the x87 extended format with a 64-bit
// mantissa; the run's results are defined to that precision, and its
// overflow bounds (e^x beyond x = 11356.5, the saturation of tanh) to that
// format's exponent range, which a 64-bit mantissa alone does not pin down.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit mantissa)");
static_assert(std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "long double must be the 80-bit extended format (15-bit exponent)");

inline constexpr int MaxElements = 20;
inline constexpr int ArraySize = MaxElements + 2;  // lines 0..n+1

// Line numbering: line 0 is the input line, lines 1..n the resonators,
// line n+1 the output line; gap k lies between line k and line k+1.
// A value-initialised record (TComblineData{}) is all zeros and empty texts.
struct TComblineData {
    std::int32_t NumElements;       // n, resonators, 1..20
    std::string ResponseType;       // "Tchebyscheff" selects equal ripple
    long double Ripple;             // dB
    long double Bandwidth;          // MHz
    long double UnloadedQ;          // whole number
    long double CentreFreq;         // f0, MHz
    long double UpperFreq;          // MHz
    long double LowerFreq;          // MHz
    long double LineLength;         // theta0: degrees on entry, radians after the run
    long double LineLengthMm;       // mm
    long double GPSpacing;          // b, mm
    long double EndCap;             // pF
    long double Dielectric;         // relative permittivity
    std::string Material;
    long double InsertionLoss;      // dB
    long double MaterialFactor;
    long double Beta;
    long double Gamma;
    long double FracBandwidth;      // w
    long double SlopeParam[ArraySize];
    long double SelfCap[ArraySize];   // C_k / eps
    long double MutualCap[ArraySize]; // C_k,k+1 / eps
    long double G[ArraySize];         // g_0 .. g_n+1
    long double Inverter[ArraySize];  // [0] and [n] squared end terms
    long double Spacing[ArraySize];   // s/b, then mm
    long double Width[ArraySize];     // w/b, then mm
    long double Fringe[ArraySize];    // fringing terms (a_k scratch in the prototype step)
    long double ChebB[ArraySize];     // b_k scratch of the equal-ripple prototype
    long double Wavelength;           // lambda0, m
};

// n, once it is known to fit the 22-entry arrays (lines 0..n+1): a count
// outside 1..20 is refused with ElementCountError. Every stage, and every
// reader of a finished record, asks for it before it indexes an array.
inline int RequireElementCount(const TComblineData& data)
{
    if (data.NumElements < 1 || data.NumElements > MaxElements) throw ElementCountError();
    return data.NumElements;
}
