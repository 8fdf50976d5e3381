// The design run and its band quantities.
#include "Design.h"

#include "Checked.h"

using namespace checked;

void CalcFilter(TComblineData& d)
{
    RequireElementCount(d);

    const Real f0 = d.CentreFreq;
    const Real bandwidth = d.Bandwidth;
    d.FracBandwidth = (bandwidth / f0).value();
    d.LowerFreq = (f0 - bandwidth / 2).value();
    d.UpperFreq = (bandwidth / 2 + f0).value();
    // Free-space wavelength in metres: 299.8 m*MHz is the speed of light.
    d.Wavelength = (299.8L / f0).value();
    // Degrees to radians, in place: the record keeps radians after the run.
    d.LineLength = (Real(d.LineLength) * Pi / 180).value();

    const Real theta0 = d.LineLength;
    const Real lambda0 = d.Wavelength;
    // theta0 / 2pi of the wavelength in the insulator, in mm to two decimals.
    d.LineLengthMm = (Int(theta0 * lambda0 / 2 / Pi / Sqrt(d.Dielectric) * 100000 + 0.5L) / 100).value();

    CalcGValues(d);

    // Loading capacitance Y_a / (2 pi f0 tan theta0) in pF (f0 in MHz), to one decimal.
    d.EndCap = (Int(ResonatorAdmittance / Tan(theta0) / 2 / Pi / f0 * 10000000 + 0.5L) / 10).value();

    CalcNetwork(d);
    CalcGeometry(d);
    CalcLoss(d);
}
