// The design run and its band quantities.
#include "Design.h"

#include "Checked.h"
#include "Resonator.h"

using namespace checked;

namespace {

// The capacitance that resonates a resonator line (Y_a, theta0) at f0, in
// microfarads (times 10^6 it is in pF).
template <class Reader>
auto LoadingCapacitanceUnits(Reader real, const TComblineData& d)
{
    return ResonatingMicrofarads(real(ResonatorAdmittance), real(d.LineLength), real(d.CentreFreq));
}

}  // namespace

void CalcFilter(TComblineData& d)
{
    RequireElementCount(d);
    // Before any field is written: a misspelt name would otherwise run a
    // maximally flat design under the ripple the user asked for.
    if (!IsKnownResponseType(d.ResponseType))
        throw UnknownResponseTypeError(d.ResponseType);

    d.FracBandwidth = Evaluate([&](auto real) { return real(d.Bandwidth) / real(d.CentreFreq); });
    d.LowerFreq = Evaluate([&](auto real) { return real(d.CentreFreq) - real(d.Bandwidth) / 2; });
    d.UpperFreq = Evaluate([&](auto real) { return real(d.Bandwidth) / 2 + real(d.CentreFreq); });
    // Free-space wavelength in metres, with the speed of light in m*MHz.
    d.Wavelength = Evaluate([&](auto real) { return real(DesignSpeedOfLight) / real(d.CentreFreq); });
    // Degrees to radians, in place: the record keeps radians after the run.
    d.LineLength = Evaluate([&](auto real) { return Radians(real(d.LineLength)); });
    // theta0 / 2pi of the wavelength in the insulator, in mm to two decimals.
    d.LineLengthMm = Evaluate([&](auto real) {
        return Int(real(d.LineLength) * real(d.Wavelength) / 2 / Pi / Sqrt(real(d.Dielectric)) * 100000 + 0.5L) / 100;
    });

    CalcGValues(d);

    // The loading capacitance to one decimal of a picofarad.
    d.EndCap = Evaluate([&](auto real) { return Int(LoadingCapacitanceUnits(real, d) * 10000000 + 0.5L) / 10; });

    CalcNetwork(d);
    CalcGeometry(d);
    CalcLoss(d);
}

long double LoadingCapacitance(const TComblineData& d)
{
    return Evaluate([&](auto real) { return LoadingCapacitanceUnits(real, d) * 1000000; });
}
