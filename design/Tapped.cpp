// The tapped realisation of a comb-line design (Tapped.h).
#include "Tapped.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Constants.h"

namespace {

constexpr double PiD = static_cast<double>(Pi);

double Finite(long double value, const char* what)
{
    const double v = static_cast<double>(value);
    if (!std::isfinite(v))
        throw TappedDesignError(std::string("This design's ") + what + " lies beyond the range a tapped design can use.");
    return v;
}

// The quantities of a finished run the tapped design is made from.
struct TFrame {
    int n;
    double theta0;  // radians
    double f0;      // MHz
    double er;
    double lengthMm;
};

TFrame FrameOf(const TComblineData& design)
{
    TFrame frame{RequireElementCount(design), Finite(design.LineLength, "line length"),
                 Finite(design.CentreFreq, "centre frequency"), Finite(design.Dielectric, "dielectric constant"),
                 Finite(design.LineLengthMm, "line length")};
    if (!(frame.theta0 > 0 && frame.theta0 < PiD / 2))
        throw TappedDesignError("A tapped design needs resonators shorter than a quarter wave at the centre frequency.");
    if (!(frame.f0 > 0) || !(frame.er > 0) || !(frame.lengthMm > 0))
        throw TappedDesignError("This design has no centre frequency, dielectric or line length to tap.");
    return frame;
}

// Susceptance slope parameter of a shorted line of admittance y, theta0
// long, loaded to resonance at f0: (y / 2)(cot theta0 + theta0 csc^2 theta0).
double SlopeParameter(double y, double theta0)
{
    const double s = std::sin(theta0);
    return y / 2 * (1 / std::tan(theta0) + theta0 / (s * s));
}

// The electrical tap angle at which a resonator of slope parameter `slope`
// (siemens) presents the external Q `qe` to the port conductance Y_A:
// sin^2 theta_t = slope sin^2 theta0 / (Y_A Qe).
double TapAngle(double slope, double theta0, double qe, const char* port)
{
    const double s = std::sin(theta0) * std::sqrt(slope / (static_cast<double>(TerminalAdmittance) * qe));
    if (!(s < std::sin(theta0)))
        throw TappedDesignError(std::string("The ") + port + " resonator cannot be tapped: the external Q the prototype "
                                "asks for is below what the port gives even at the open end of the bar.");
    return std::asin(s);
}

// The loading capacitance that brings a shorted line of admittance y,
// theta0 long, to resonance at f0: y cot theta0 / omega0, in pF.
double ResonatingCapPf(double y, double theta0, double f0)
{
    return y / std::tan(theta0) / (2 * PiD * f0 * 1e6) * 1e12;
}

// The closed-form first guess of the n bars: Getsinger's bars of the
// record's formulas for the array flanked by end lines that couple to
// nothing (a zero mutual capacitance sets the bars apart), less those lines.
TBarSection FirstGuess(const TComblineData& design, const TTappedNetwork& network)
{
    const int n = static_cast<int>(network.SelfCap.size());
    TComblineData flanked{};
    flanked.NumElements = n;
    flanked.GPSpacing = design.GPSpacing;
    flanked.SelfCap[0] = flanked.SelfCap[n + 1] = 1;
    for (int k = 1; k <= n; ++k) flanked.SelfCap[k] = network.SelfCap[k - 1];
    for (int k = 1; k < n; ++k) flanked.MutualCap[k] = network.MutualCap[k - 1];
    const TBarSection guess = GetsingerBars(flanked);
    return {guess.GPSpacing, std::vector<double>(guess.Width.begin() + 1, guess.Width.end() - 1),
            std::vector<double>(guess.Gap.begin() + 1, guess.Gap.end() - 1)};
}

TBarSection SynthesiseTappedBars(const TComblineData& design, const TTappedNetwork& network)
{
    try {
        return SynthesiseBars(Finite(design.GPSpacing, "ground-plane spacing"), network.SelfCap, network.MutualCap,
                              FirstGuess(design, network));
    } catch (const BarSynthesisError& e) {
        throw TappedDesignError(std::string("No tapped bars exist for this design (line 0 here is resonator 1): ") +
                                e.what());
    }
}

// The singly loaded end resonator: its bar alone, loaded at its open end,
// the port at the tap; a second port on a bar of its own that couples to
// nothing, which the simulation asks for and S11 does not see.
TLineArray SinglyLoaded(const TFrame& frame, double y, double tapFraction, double endCapPf)
{
    TLineArray array;
    array.CentreFreq = frame.f0;
    array.LineLength = frame.theta0;
    array.Admittance = {y, 0, 0, static_cast<double>(TerminalAdmittance)};
    array.EndCap = {endCapPf * 1e-12, 0};
    array.InputLine = 0;
    array.OutputLine = 1;
    array.InputTap = tapFraction;
    return array;
}

double ExternalQ(const TFrame& frame, double y, double tapFraction, double endCapPf)
{
    const TResponseNetwork network(SinglyLoaded(frame, y, tapFraction, endCapPf));
    const double tau = network.PointAt(frame.f0).ReflectionDelayNs * 1e-9;
    return PiD * frame.f0 * 1e6 * tau / 2;  // omega0 tau / 4
}

// The field-solved admittance of each bar with the others grounded, S.
std::vector<double> BarAdmittances(const TFrame& frame, const TBarSection& bars)
{
    const std::vector<double> y = AdmittanceOfCapacitance(BarCapacitance(bars), frame.er);
    std::vector<double> diagonal(frame.n);
    for (int k = 0; k < frame.n; ++k) diagonal[k] = y[k * frame.n + k];
    return diagonal;
}

// The tap fraction of an end resonator of admittance y whose simulated
// external Q, singly loaded, meets the prototype's within a part in 1e4:
// from the closed form, then corrected by the simulation (Qe goes as
// 1 / sin^2 theta_t). Ten steps are far more than the exact closed form
// needs; the last one stands if they do not settle.
constexpr int TapCorrections = 10;
constexpr double TapSettled = 1e-4;

double TapFraction(const TFrame& frame, double y, double endCapPf, double qe, const char* port)
{
    double theta = TapAngle(SlopeParameter(y, frame.theta0), frame.theta0, qe, port);
    for (int step = 0; step < TapCorrections; ++step) {
        const double simulated = ExternalQ(frame, y, theta / frame.theta0, endCapPf);
        if (!(simulated > 0) || std::fabs(simulated / qe - 1) <= TapSettled) break;
        const double s = std::sin(theta) * std::sqrt(simulated / qe);
        if (!(s < std::sin(frame.theta0)))
            throw TappedDesignError(std::string("The ") + port + " resonator cannot be tapped: the external Q the "
                                    "prototype asks for is below what the port gives even at the open end of the bar.");
        theta = std::asin(s);
    }
    return theta / frame.theta0;
}

}  // namespace

TTappedNetwork TappedNetwork(const TComblineData& design)
{
    const TFrame frame = FrameOf(design);
    const int n = frame.n;
    // C / eps of an admittance: eta0 / sqrt(er) times it.
    const double perSiemens = FreeSpaceImpedance / std::sqrt(frame.er);
    const double yA = static_cast<double>(TerminalAdmittance);
    const double ya = static_cast<double>(ResonatorAdmittance);
    const double t = std::tan(frame.theta0);
    // The mutual admittance of resonators k and k + 1: Y_A J_k,k+1 tan theta0.
    const auto mutual = [&](int k) { return yA * Finite(design.Inverter[k], "inverters") * t; };
    TTappedNetwork network{std::vector<double>(n), std::vector<double>(n > 1 ? n - 1 : 0)};
    for (int k = 1; k <= n; ++k) {
        double self = ya;
        if (k > 1) self -= mutual(k - 1);
        if (k < n) self -= mutual(k);
        network.SelfCap[k - 1] = perSiemens * self;
    }
    for (int k = 1; k < n; ++k) network.MutualCap[k - 1] = perSiemens * mutual(k);
    return network;
}

double PrototypeExternalQ(const TComblineData& design, bool input)
{
    const int n = RequireElementCount(design);
    const long double g = input ? design.G[0] * design.G[1] : design.G[n] * design.G[n + 1];
    return Finite(g / design.FracBandwidth, "prototype values");
}

TTappedDesign TapDesign(const TComblineData& design)
{
    const TFrame frame = FrameOf(design);
    if (frame.n == 1)
        throw TappedDesignError("A single resonator has no tapped design here: both ports would tap the one bar.");
    const TTappedNetwork network = TappedNetwork(design);
    TTappedDesign tapped;
    tapped.Bars = SynthesiseTappedBars(design, network);

    // Every resonator tuned to f0 with its own field-solved admittance, the
    // others short-circuited: the comb-line's synchronous tuning.
    const std::vector<double> y = BarAdmittances(frame, tapped.Bars);
    for (int k = 0; k < frame.n; ++k) tapped.EndCapPf.push_back(ResonatingCapPf(y[k], frame.theta0, frame.f0));

    const int last = frame.n - 1;
    tapped.TapInMm = frame.lengthMm * TapFraction(frame, y[0], tapped.EndCapPf[0], PrototypeExternalQ(design, true), "input");
    tapped.TapOutMm =
        frame.lengthMm * TapFraction(frame, y[last], tapped.EndCapPf[last], PrototypeExternalQ(design, false), "output");
    return tapped;
}

double SimulatedExternalQ(const TComblineData& design, const TTappedDesign& tapped, bool input)
{
    const TFrame frame = FrameOf(design);
    const std::vector<double> y = BarAdmittances(frame, tapped.Bars);
    const int k = input ? 0 : frame.n - 1;
    const double tapMm = input ? tapped.TapInMm : tapped.TapOutMm;
    return ExternalQ(frame, y[k], tapMm / frame.lengthMm, tapped.EndCapPf.at(k));
}

TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped)
{
    const TFrame frame = FrameOf(design);
    if (static_cast<int>(tapped.Bars.Width.size()) != frame.n || static_cast<int>(tapped.EndCapPf.size()) != frame.n)
        throw SimulationError("The tapped design does not match the design's number of resonators.");
    TLineArray array;
    array.CentreFreq = frame.f0;
    array.LineLength = frame.theta0;
    array.Admittance = AdmittanceOfCapacitance(BarCapacitance(tapped.Bars), frame.er);
    for (double pf : tapped.EndCapPf) array.EndCap.push_back(pf * 1e-12);
    array.InputLine = 0;
    array.OutputLine = frame.n - 1;
    array.InputTap = tapped.TapInMm / frame.lengthMm;
    array.OutputTap = tapped.TapOutMm / frame.lengthMm;
    return array;
}
