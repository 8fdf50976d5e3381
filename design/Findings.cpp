/*
 * Turns a design record into sentences for the user: which inputs rule a filter out, and how the
 * design performs when simulated. ImpossibleInputs tests the record alone, without simulating.
 * PrintedPerformance runs the printed and the field-solved bars through the same simulation and
 * keeps figures or a refusal text for each. PerformanceText words that stored result and simulates
 * nothing itself.
 */
#include "Findings.h"

#include <cmath>

#include "Constants.h"
#include "Wording.h"

namespace {

std::string Mhz(double value) { return Fixed(value, 2) + " MHz"; }
std::string Db(double value) { return Fixed(value, 2) + " dB"; }

// Half a wavelength, in mm, at `mhz` in an insulator of relative
// permittivity er: c / (2 f sqrt(er)).
long double HalfWavelengthMm(long double mhz, long double er)
{
    // This is 299792.458 mm * MHz, so 1000 MHz gives about 149.9 mm at er = 1 and half that at er
    // = 4.
    const long double c = SpeedOfLight * 1e3L / 1e6L;  // mm * MHz
    return c / (2 * mhz * std::sqrt(er));
}

}  // namespace

std::vector<std::string> ImpossibleInputs(const TComblineData& d)
{
    std::vector<std::string> found;
    const double er = static_cast<double>(d.Dielectric);
    const double b = static_cast<double>(d.GPSpacing);
    // The run sets LowerFreq to the centre less half the bandwidth, so it must have filled the
    // record first. A 200 MHz bandwidth at 100 MHz gives exactly 0, which is reported too.
    if (d.LowerFreq <= 0)
        found.push_back("The bandwidth " + Plain(static_cast<double>(d.Bandwidth)) +
                        " MHz is at least twice the centre frequency " + Plain(static_cast<double>(d.CentreFreq)) +
                        " MHz: the lower band edge, " + Plain(static_cast<double>(d.LowerFreq)) +
                        " MHz, is no frequency a band-pass filter can pass.");
    if (d.GPSpacing < 0)
        found.push_back("The ground-plane spacing " + Plain(b) +
                        " mm is negative: no line fits between the planes, and the unloaded Q and insertion loss "
                        "made from it are negative too.");
    // Positive permittivity and frequency keep the square root and the division in
    // HalfWavelengthMm defined. The comparison stays in extended precision; the doubles are for
    // the text.
    if (d.GPSpacing > 0 && d.Dielectric > 0 && d.UpperFreq > 0) {
        const long double half = HalfWavelengthMm(d.UpperFreq, d.Dielectric);
        if (d.GPSpacing >= half)
            found.push_back("The ground-plane spacing " + Plain(b) +
                            " mm is half a wavelength in the insulator at the upper band edge (" +
                            Plain(static_cast<double>(half)) +
                            " mm) or more: waveguide modes propagate between the planes, and the lines are "
                            "not the TEM lines the design assumes.");
    }
    if (d.Dielectric < 1)
        found.push_back("The dielectric constant " + Plain(er) +
                        " is below 1, the vacuum's: no insulator has a lower one.");
    // The tests are independent, so one record can collect several messages in this order; an
    // empty list means none applied.
    return found;
}

namespace {

// The bars are built through the function pointer inside the try, so a DesignError from building,
// from the network or from measuring ends up as Refusal. Other exceptions pass through to the
// caller.
TSimulatedBand Simulate(const TDesignBuild& build, TLineArray (*realisation)(const TDesignBuild&))
{
    TSimulatedBand band;
    try {
        const TResponseNetwork network(realisation(build));
        band.Figures = MeasureResponse(build.Design(), network);
        // Set after the measurement has returned, so a throw at an earlier step never marks the
        // band as simulated.
        band.Simulated = true;
    } catch (const DesignError& refusal) {
        band.Refusal = refusal.what();
    }
    return band;
}

}  // namespace

TPrintedPerformance PrintedPerformance(const TDesignBuild& build)
{
    TPrintedPerformance performance;
    performance.AskedCentre = static_cast<double>(build.Design().CentreFreq);
    performance.AskedWidth = static_cast<double>(build.Design().Bandwidth);
    performance.AskedReturnLoss = ReturnLossAtLevel(PassBandLevel(build.Design()));
    performance.Printed = Simulate(build, PrintedBars);
    // A refusal of the printed bars does not stop this second simulation, since Simulate has
    // already turned it into text.
    performance.FieldSolved = Simulate(build, FieldSolvedBars);
    return performance;
}

namespace {

// How the printed design performs, when it can be simulated.
std::string PrintedBandText(const TPrintedPerformance& p)
{
    // Without a pass band the centre, width and return loss are not quoted.
    const TResponseFigures& f = p.Printed.Figures;
    if (!f.Found)
        return "Simulated as printed, the design has no pass band within 1.5 bandwidths of the " +
               Mhz(p.AskedCentre) + " asked.";
    return "Simulated as printed: centred on " + Mhz(f.Centre) + " (" + Mhz(p.AskedCentre) + " asked), " +
           Mhz(f.Width) + " wide (" + Mhz(p.AskedWidth) + " asked), worst in-band return loss " +
           Db(f.WorstReturnLoss) + " (" + Db(p.AskedReturnLoss) + " asked).";
}

// Where the field-solved bars land, named `named`.
std::string LandingText(const TSimulatedBand& solved, const std::string& named)
{
    if (!solved.Figures.Found)
        return named + " have no pass band within 1.5 bandwidths either.";
    return named + " land on " + Mhz(solved.Figures.Centre) + ".";
}

}  // namespace

std::string PerformanceText(const TPrintedPerformance& p)
{
    const TSimulatedBand& solved = p.FieldSolved;
    if (p.Printed.Simulated)
        return PrintedBandText(p) + " " + LandingText(solved, "The Bar Dimensions window gives bars and a capacitance that");
    // Reached when the printed bars were refused, so their Refusal holds the reason quoted here.
    if (solved.Simulated)
        return "As printed the design cannot be simulated. " + p.Printed.Refusal + " " +
               LandingText(solved, "The Bar Dimensions window's field-solved bars");
    // The printed bars need the field-solved input and output lines, and
    // the printed warning names what cannot be cut: the coupled bars' reason
    // says the rest. Whether tapped bars build the design takes a search as
    // long again as the rest (TapDesign), left to the Bar Dimensions window.
    return "Neither the printed nor any coupled bars can be simulated. " + solved.Refusal +
           " The Bar Dimensions window's \"tapped\" choice shows whether tapped bars build it.";
}
