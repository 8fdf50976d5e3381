// The design run and its band quantities.
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcFilter(TComblineData& d)
{
    RequireElementCount(d);

    d.FracBandwidth = Evaluate([&](auto real) { return real(d.Bandwidth) / real(d.CentreFreq); });
    d.LowerFreq = Evaluate([&](auto real) { return real(d.CentreFreq) - real(d.Bandwidth) / 2; });
    d.UpperFreq = Evaluate([&](auto real) { return real(d.Bandwidth) / 2 + real(d.CentreFreq); });
    // Free-space wavelength in metres, with the speed of light in m*MHz.
    d.Wavelength = Evaluate([&](auto real) { return real(DesignSpeedOfLight) / real(d.CentreFreq); });
    // Degrees to radians, in place: the record keeps radians after the run.
    d.LineLength = Evaluate([&](auto real) { return real(d.LineLength) * Pi / 180; });
    // theta0 / 2pi of the wavelength in the insulator, in mm to two decimals.
    d.LineLengthMm = Evaluate([&](auto real) {
        return Int(real(d.LineLength) * real(d.Wavelength) / 2 / Pi / Sqrt(real(d.Dielectric)) * 100000 + 0.5L) / 100;
    });

    CalcGValues(d);

    // Loading capacitance Y_a / (2 pi f0 tan theta0) in pF (f0 in MHz), to one decimal.
    d.EndCap = Evaluate([&](auto real) {
        return Int(real(ResonatorAdmittance) / Tan(real(d.LineLength)) / 2 / Pi / real(d.CentreFreq) * 10000000 + 0.5L) / 10;
    });

    CalcNetwork(d);
    CalcGeometry(d);
    CalcLoss(d);
}
