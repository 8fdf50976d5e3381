// The closed forms of a comb-line resonator and the units they are written
// in, each once, for every part of the program that needs it: the design
// run in its checked extended reals (T = checked::Real, whose Sin and Tan
// are found by argument), the simulation and the tapped design in double,
// the reports in long double. Each is written in the design run's order of
// evaluation, on which its exact digits rest.
#pragma once

#include <cmath>
#include <string_view>

#include "Constants.h"

namespace resonator {

inline double Sin(double x) { return std::sin(x); }
inline long double Sin(long double x) { return std::sin(x); }
inline double Tan(double x) { return std::tan(x); }
inline long double Tan(long double x) { return std::tan(x); }

}  // namespace resonator

// pi in the simulation's double precision: Pi rounded once more.
inline constexpr double PiDouble = static_cast<double>(Pi);

// The angular frequency omega = 2 pi f, rad/s, of a frequency in MHz.
template <class T>
constexpr T AngularFrequency(T frequencyMHz)
{
    return 2 * static_cast<T>(Pi) * frequencyMHz * static_cast<T>(1e6L);
}

// An angle in degrees of one in radians, and back.
template <class T>
T Degrees(T radians)
{
    return radians * T(180) / T(Pi);
}
template <class T>
T Radians(T degrees)
{
    return degrees * T(Pi) / T(180);
}

// The loading capacitance that resonates a shorted line of admittance y
// (siemens), theta0 long (radians), at f0 (MHz): y / (2 pi f0 tan theta0),
// in microfarads (in pF times 1e6).
template <class T>
T ResonatingMicrofarads(T y, T theta0, T f0MHz)
{
    using resonator::Tan;
    return y / Tan(theta0) / T(2) / T(Pi) / f0MHz;
}

// The susceptance slope parameter (Matthaei, Young & Jones) of a shorted
// line of admittance y, theta0 long, loaded to resonance by a capacitor at
// its open end: b = (omega0 / 2) dB / d omega = (y / 2) (cot theta0 +
// theta0 csc^2 theta0), in the units of y; tanTheta0 is tan theta0.
template <class T>
T SlopeParameter(T y, T theta0, T tanTheta0)
{
    using resonator::Sin;
    const T s = Sin(theta0);
    return (theta0 / (s * s) + T(1) / tanTheta0) * y / T(2);
}

// The network's capacitances of a Maxwell matrix c (lines x lines,
// row-major, C / eps): the mutual capacitance of gap k, minus the
// off-diagonal entry, and the self capacitance of line k, C[k][k] less its
// neighbours' mutual capacitances (Matthaei's comb-line network, whose
// SelfCap and MutualCap they are).
template <class Matrix>
double MutualCapacitance(const Matrix& c, int lines, int k)
{
    return -c[static_cast<std::size_t>(k * lines + k + 1)];
}
template <class Matrix>
double SelfCapacitance(const Matrix& c, int lines, int k)
{
    double self = c[static_cast<std::size_t>(k * lines + k)];
    if (k > 0) self -= MutualCapacitance(c, lines, k - 1);
    if (k < lines - 1) self -= MutualCapacitance(c, lines, k);
    return self;
}

// A material's factor (MaterialFactors) by its name, 0 for none of them.
constexpr long double MaterialFactorOf(std::string_view name)
{
    for (std::size_t i = 0; i < MaterialNames.size(); ++i)
        if (MaterialNames[i] == name) return MaterialFactors[i];
    return 0;
}
// Copper's factor, the reference of the unloaded Q.
inline constexpr long double CopperFactor = MaterialFactorOf("Copper");
