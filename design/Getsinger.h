// Getsinger's closed-form coupled bars (the design run's bar formulas),
// written once for both arithmetics that use them: the design run's checked
// extended reals (CalcGeometry, T = checked::Real) and the first guess of
// the field synthesis in double (GetsingerBars, T = double). Every step is
// in the design run's order of evaluation, which its exact digits rest on.
// Tanh and Ln are checked's for checked reals (found by argument) and the
// overloads below for double. Lengths are fractions of the ground-plane
// spacing b; capacitances C / eps.
#pragma once

#include <cmath>

#include "Constants.h"

namespace getsinger {

inline double Tanh(double x) { return std::tanh(x); }
inline double Ln(double x) { return std::log(x); }

// tanh(0.7856 C_m) of a gap's mutual capacitance C_m (0.7856 is slightly
// above pi / 4) ...
template <class T>
T CouplingTanh(T mutualCap)
{
    return Tanh(T(0.7856L) * mutualCap);
}

// ... and the gap s / b it gives: -ln(tanh) / pi.
template <class T>
T GapOfTanh(T tanh)
{
    return -Ln(tanh) / T(Pi);
}

// The fringing capacitance of each edge facing a gap s / b.
template <class T>
T FringeOfGap(T s)
{
    return T(0.43L) - T(1) / (T(76) * (s * (s * s)) - T(40) * (s * s) + T(15) * s + T(1.9L));
}

// The fringing capacitance of an edge facing no bar: the limit of
// FringeOfGap far apart.
inline constexpr long double OuterFringe = 0.43L;

// A bar's width w / b from its self capacitance and the fringes of its two
// edges: the parallel-plate part of the self capacitance, to both planes,
// with the narrow-bar correction below 0.35.
template <class T>
T WidthOfBar(T selfCap, T leftFringe, T rightFringe)
{
    T x = (selfCap / T(2) - leftFringe - rightFringe) / T(2);
    if (x < T(0.35L)) x = (x + T(0.07L)) / T(1.2L);
    return x;
}

}  // namespace getsinger
