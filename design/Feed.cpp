// The feed pin (Feed.h).
#include "Feed.h"

#include <cmath>

#include "Constants.h"

double PinInductance(double lengthMm, double diameterMm)
{
    // Both arguments come in millimetres; the metres made here cancel inside the logarithm but
    // scale the result to henries.
    const double h = lengthMm * 1e-3;
    const double r = diameterMm * 0.5e-3;
    const double diagonal = std::sqrt(r * r + h * h);
    return VacuumPermeability / (2 * static_cast<double>(Pi)) * (h * std::log((h + diagonal) / r) + 1.5 * (r - diagonal));
}

double PlaneToPlanePostInductance(double bMm, double diameterMm, double axisMm, double innerLengthMm)
{
    const double pi = static_cast<double>(Pi);
    const double r = diameterMm / 2;
    // A pin that reaches the wall is shorted to it there: no field of its own.
    const double ratio = 2 * innerLengthMm / (pi * r) * std::sin(pi * axisMm / innerLengthMm);
    // Near a wall the ratio tends to 2 t / r, with t the axis distance: r = 1 and t = 0.5 give
    // about 1. Below that the logarithm would turn negative, so the result is held at 0.
    return ratio > 1 ? VacuumPermeability * bMm * 1e-3 / (2 * pi) * std::log(ratio) : 0.0;
}

double FeedPinInductance(double bMm, double diameterMm, double axisMm, double innerLengthMm)
{
    return PinInductance(bMm / 2, diameterMm) / 2 + PlaneToPlanePostInductance(bMm, diameterMm, axisMm, innerLengthMm) / 4;
}

double PinCompensatingCapacitance(double inductance, double omega0)
{
    const double yA = static_cast<double>(TerminalAdmittance);
    const double x = omega0 * inductance * yA;
    // At x = 0.36 the susceptance is 0.02 * 0.36 / 1.1296, about 0.0064 S; omega0 must not be
    // zero.
    return yA * x / (1 + x * x) / omega0;
}
