// The feed pin (Feed.h).
#include "Feed.h"

#include <cmath>

#include "Constants.h"

double PinInductance(double lengthMm, double diameterMm)
{
    const double h = lengthMm * 1e-3;
    const double r = diameterMm * 0.5e-3;
    const double diagonal = std::sqrt(r * r + h * h);
    return VacuumPermeability / (2 * static_cast<double>(Pi)) * (h * std::log((h + diagonal) / r) + 1.5 * (r - diagonal));
}

double FeedPinInductance(double bMm, double diameterMm) { return PinInductance(bMm / 2, diameterMm); }

double PinCompensatingCapacitance(double inductance, double omega0)
{
    const double yA = static_cast<double>(TerminalAdmittance);
    const double x = omega0 * inductance * yA;
    return yA * x / (1 + x * x) / omega0;
}
