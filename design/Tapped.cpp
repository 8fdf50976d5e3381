// The tapped realisation of a comb-line design (Tapped.h).
#include "Tapped.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <Eigen/Dense>

#include "Constants.h"
#include "Design.h"

namespace {

constexpr double PiD = static_cast<double>(Pi);

double Finite(long double value, const char* what)
{
    const double v = static_cast<double>(value);
    if (!std::isfinite(v))
        throw TappedDesignError(std::string("A tapped design cannot use this design's ") + what +
                                ", which no double can hold.");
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

[[noreturn]] void RefuseTap(const char* port)
{
    throw TappedDesignError(std::string("The ") + port + " resonator cannot be tapped: the external Q the prototype "
                            "asks for is below what the port gives even at the open end of the bar.");
}

// The electrical tap angle at which a resonator of slope parameter `slope`
// (siemens) presents the external Q `qe` to the port conductance Y_A:
// sin^2 theta_t = slope sin^2 theta0 / (Y_A Qe).
double TapAngle(double slope, double theta0, double qe, const char* port)
{
    const double s = std::sin(theta0) * std::sqrt(slope / (static_cast<double>(TerminalAdmittance) * qe));
    if (!(s < std::sin(theta0))) RefuseTap(port);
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
        // The synthesis counts lines from 0: line k is resonator k + 1.
        throw TappedDesignError(std::string("No tapped bars exist for this design (line k below is resonator k + 1): ") +
                                e.what());
    }
}

// The singly loaded end resonator as it stands in the array: the other
// resonators detuned far off by shorting their open ends (a loading whose
// susceptance is ShortingSusceptance times Y_A), the port at the tap. The
// shorted lines keep their field-solved couplings to the tapped one: the
// port's current, entering the line at the tap, sets up its share of
// voltage on them there, and what the port puts on the resonator's open end
// is G sin^2 theta_t / sin^2 theta0 / (1 + j x), x = G Z11 sin theta_t
// sin(theta0 - theta_t) / sin theta0, Z11 the first entry of the inverse of
// the array's admittance matrix, whatever the other resonators do. Its
// reactive part detunes the end resonator in the filter by about x / 2Qe,
// which is a tenth of a 5 % band at Qe = 20 and x = 0.2.
constexpr double ShortingSusceptance = 1e9;

TLineArray SinglyLoaded(const TLineArray& filter, int line, double tapFraction)
{
    TLineArray array = filter;
    const double omega0 = 2 * PiD * filter.CentreFreq * 1e6;
    for (int k = 0; k < array.Lines(); ++k)
        if (k != line) array.EndCap[k] = ShortingSusceptance / (PortImpedance * omega0);
    array.InputLine = line;
    array.InputTap = tapFraction;
    array.OutputLine = line == 0 ? 1 : 0;  // on a shorted open end: S11 does not see it
    array.OutputTap = 1;
    array.Q = Lossless;
    return array;
}

// The group delay of S11 of the singly loaded resonator near f0. The
// resonance is where the delay peaks (not where S11 is real: the tap is a
// transformer with a series reactance, which moves the zero of the phase
// off the peak by about x / 2Qe), and Qe = omega0 tau / 4 there: at
// resonance S11 turns through -2 arctan(2 Qe delta), delta = df / f0.
struct TEndResonance {
    double ExternalQ;  // omega0 tau(f0) / 4
    double PeakShift;  // the delay's peak above f0, relative to f0
};

// The three samples of the delay stand f0 / (Spread Qe) apart, well inside
// its peak (whose half width is f0 / 4Qe): the parabola through them puts
// the peak within a few parts in 1e4 of that spacing.
constexpr double Spread = 40;

TEndResonance MeasureEnd(const TLineArray& filter, int line, double tapFraction, double qe)
{
    const TResponseNetwork network(SinglyLoaded(filter, line, tapFraction));
    const double f0 = filter.CentreFreq;
    const double h = f0 / (Spread * qe);
    const double below = network.PointAt(f0 - h).ReflectionDelayNs;
    const double at = network.PointAt(f0).ReflectionDelayNs;
    const double above = network.PointAt(f0 + h).ReflectionDelayNs;
    const double curvature = below - 2 * at + above;
    const double shift = curvature < 0 ? h * (below - above) / (2 * curvature) / f0 : 0;
    return {PiD * f0 * 1e6 * at * 1e-9 / 2, shift};
}

// Tuning of an end resonator in the singly loaded array: its loading
// capacitance brings the delay's peak to f0 (the resonator's susceptance
// slope at its open end is 2b / omega0, so a peak delta f0 high asks for
// 2b delta / omega0 more capacitance), its tap moves until the external Q
// is the prototype's (Qe goes about as 1 / sin^2 theta_t). The two barely
// interact: a few steps settle both to parts in 1e6; the bound only guards
// against a network that never does.
constexpr int EndCorrections = 30;
constexpr double TuneSettled = 1e-7;   // peak shift, relative to f0
constexpr double QSettled = 1e-6;      // relative

struct TEndTuning {
    double TapFraction;
    double EndCap;  // F
};

TEndTuning TuneEnd(const TFrame& frame, TLineArray filter, int line, double qe, const char* port)
{
    const double omega0 = 2 * PiD * frame.f0 * 1e6;
    const double slope = SlopeParameter(filter.Admittance[line * frame.n + line], frame.theta0);
    double theta = TapAngle(slope, frame.theta0, qe, port);
    for (int step = 0; step < EndCorrections; ++step) {
        const TEndResonance end = MeasureEnd(filter, line, theta / frame.theta0, qe);
        if (!(end.ExternalQ > 0) || !std::isfinite(end.ExternalQ) || !std::isfinite(end.PeakShift))
            throw TappedDesignError(std::string("The ") + port + " resonator's external Q cannot be simulated.");
        if (std::fabs(end.PeakShift) <= TuneSettled && std::fabs(end.ExternalQ / qe - 1) <= QSettled) break;
        filter.EndCap[line] += 2 * slope * end.PeakShift / omega0;
        const double s = std::sin(theta) * std::sqrt(end.ExternalQ / qe);
        if (!(s < std::sin(frame.theta0))) RefuseTap(port);
        theta = std::asin(s);
    }
    if (!(filter.EndCap[line] > 0))
        throw TappedDesignError(std::string("The ") + port + " resonator cannot be tuned to the centre frequency "
                                "with its tap: it would need a negative loading capacitance.");
    return {theta / frame.theta0, filter.EndCap[line]};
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

namespace {

// The simulated network of n bars: their field-solved admittance matrix,
// the loading capacitances, the ports at the taps (fractions of the line).
TLineArray BarArray(const TFrame& frame, const TBarSection& bars, const std::vector<double>& endCapPf, double tapIn,
                    double tapOut)
{
    TLineArray array;
    array.CentreFreq = frame.f0;
    array.LineLength = frame.theta0;
    array.Admittance = AdmittanceOfCapacitance(BarCapacitance(bars), frame.er);
    for (double pf : endCapPf) array.EndCap.push_back(pf * 1e-12);
    array.InputLine = 0;
    array.OutputLine = frame.n - 1;
    array.InputTap = tapIn;
    array.OutputTap = tapOut;
    return array;
}

}  // namespace

TTappedDesign MatchedTapDesign(const TComblineData& design)
{
    const TFrame frame = FrameOf(design);
    if (frame.n == 1)
        throw TappedDesignError("A single resonator has no tapped design here: both ports would tap the one bar.");
    const TTappedNetwork network = TappedNetwork(design);
    TTappedDesign tapped;
    tapped.Bars = SynthesiseTappedBars(design, network);

    // Every resonator tuned to f0 with its own field-solved admittance, the
    // others short-circuited: the comb-line's synchronous tuning. The end
    // ones are then retuned with their taps.
    TLineArray filter = BarArray(frame, tapped.Bars, std::vector<double>(frame.n, 0.0), 1, 1);
    for (int k = 0; k < frame.n; ++k) {
        const double y = filter.Admittance[k * frame.n + k];
        tapped.EndCapPf.push_back(ResonatingCapPf(y, frame.theta0, frame.f0));
        filter.EndCap[k] = tapped.EndCapPf.back() * 1e-12;
    }
    const int last = frame.n - 1;
    const TEndTuning in = TuneEnd(frame, filter, 0, PrototypeExternalQ(design, true), "input");
    const TEndTuning out = TuneEnd(frame, filter, last, PrototypeExternalQ(design, false), "output");
    tapped.TapInMm = frame.lengthMm * in.TapFraction;
    tapped.TapOutMm = frame.lengthMm * out.TapFraction;
    tapped.EndCapPf[0] = in.EndCap * 1e12;
    tapped.EndCapPf[last] = out.EndCap * 1e12;
    return tapped;
}

namespace {

// The refinement against the whole filter. Its unknowns are relative
// changes of the end resonators' loading capacitances, of both taps and of
// the inner resonators' loading capacitances (the last retunes the whole
// filter: the taps' frequency dependence, which the match at f0 cannot
// see, pulls the band of a wide design a per cent low). Its residuals are
// the prototype's band: the centre's and the width's misses over the
// bandwidth, and the worst in-band loss over the ripple (equal ripple) or
// the loss at f0 (maximally flat), in dB.
constexpr int RefineSteps = 6;
constexpr int RefineHalvings = 4;
// A step that takes less than this fraction off the misses ends the
// refinement: what is left is beyond the ends' reach.
constexpr double WorthAnotherStep = 0.2;
constexpr double RefineDerivativeStep = 1e-4;
// A first design already this close to the prototype's band is kept as it
// is: centre within 0.2 % of f0, width within 2 %, loss within 0.02 dB.
constexpr double CentreOnTarget = 0.002;   // of f0
constexpr double WidthOnTarget = 0.02;     // of the bandwidth
constexpr double LossOnTarget = 0.02;      // dB beyond the ripple, or at f0 when maximally flat
// No step moves a capacitance or a tap by more than this fraction.
constexpr double LargestChange = 0.1;

TTappedDesign Changed(const TTappedDesign& first, const Eigen::VectorXd& change)
{
    TTappedDesign tapped = first;
    const int last = static_cast<int>(tapped.EndCapPf.size()) - 1;
    tapped.EndCapPf[0] *= 1 + change(0);
    tapped.EndCapPf[last] *= 1 + change(0);
    tapped.TapInMm *= 1 + change(1);
    tapped.TapOutMm *= 1 + change(1);
    if (change.size() > 2)
        for (int k = 1; k < last; ++k) tapped.EndCapPf[k] *= 1 + change(2);
    return tapped;
}

struct TBandMiss {
    bool Found = false;
    Eigen::Vector3d Residual;
};

TBandMiss MissOf(const TComblineData& design, const TTappedDesign& tapped)
{
    TBandMiss miss;
    TResponseFigures figures;
    try {
        figures = MeasureResponse(design, TResponseNetwork(TappedArray(design, tapped)));
    } catch (const DesignError&) {
        return miss;  // a trial the simulation cannot represent: no band
    }
    if (!figures.Found) return miss;
    const double f0 = static_cast<double>(design.CentreFreq);
    const double bandwidth = static_cast<double>(design.Bandwidth);
    const bool equalRipple = IsEqualRipple(design.ResponseType);
    miss.Found = true;
    miss.Residual << (figures.Centre - f0) / bandwidth, (figures.Width - bandwidth) / bandwidth,
        equalRipple ? figures.WorstLoss - figures.Level : figures.CentreLoss;
    return miss;
}

bool OnTarget(const TComblineData& design, const TBandMiss& miss)
{
    const double fractional = static_cast<double>(design.FracBandwidth);
    return miss.Found && std::fabs(miss.Residual(0)) * fractional <= CentreOnTarget &&
           std::fabs(miss.Residual(1)) <= WidthOnTarget && miss.Residual(2) <= LossOnTarget;
}

// Gauss-Newton on the band's misses with the Jacobian of the first design
// (the misses are nearly linear in changes of a few per cent), each step
// halved until it improves, until the band is on target; the best design
// found stands. Some misses of long wide designs (the ripple of 12 and more
// resonators at 60 degrees and 10 %) are beyond what the ends can mend:
// the steps then stop where they improve no more.
TTappedDesign Refined(const TComblineData& design, const TTappedDesign& first)
{
    TBandMiss miss = MissOf(design, first);
    if (!miss.Found || OnTarget(design, miss)) return first;
    const int unknowns = first.EndCapPf.size() > 2 ? 3 : 2;
    Eigen::VectorXd change = Eigen::VectorXd::Zero(unknowns);
    Eigen::MatrixXd jacobian(3, unknowns);
    for (int j = 0; j < unknowns; ++j) {
        Eigen::VectorXd trial = change;
        trial(j) = RefineDerivativeStep;
        const TBandMiss moved = MissOf(design, Changed(first, trial));
        if (!moved.Found) return first;
        jacobian.col(j) = (moved.Residual - miss.Residual) / RefineDerivativeStep;
    }
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> factors(jacobian);
    for (int step = 0; step < RefineSteps && !OnTarget(design, miss); ++step) {
        Eigen::VectorXd delta = factors.solve(-miss.Residual);
        const double largest = delta.cwiseAbs().maxCoeff();
        if (!(largest > 0) || !std::isfinite(largest)) break;
        if (largest > LargestChange) delta *= LargestChange / largest;
        bool improved = false;
        double gain = 0;
        for (int halving = 0; halving < RefineHalvings && !improved; ++halving, delta /= 2) {
            const TBandMiss next = MissOf(design, Changed(first, change + delta));
            if (next.Found && next.Residual.norm() < miss.Residual.norm()) {
                gain = 1 - next.Residual.norm() / miss.Residual.norm();
                change += delta;
                miss = next;
                improved = true;
            }
        }
        if (!improved || gain < WorthAnotherStep) break;
    }
    return Changed(first, change);
}

}  // namespace

TTappedDesign TapDesign(const TComblineData& design)
{
    TTappedDesign tapped;
    try {
        tapped = Refined(design, MatchedTapDesign(design));
    } catch (const TappedDesignError&) {
        throw;
    } catch (const DesignError& e) {
        throw TappedDesignError(std::string("No tapped design could be found for this design: ") + e.what());
    }
    const double length = static_cast<double>(design.LineLengthMm);
    if (!(tapped.TapInMm < length) || !(tapped.TapOutMm < length))
        throw TappedDesignError("The tapped design would need a tap above the open end of the bar.");
    return tapped;
}

double SimulatedExternalQ(const TComblineData& design, const TTappedDesign& tapped, bool input)
{
    const TLineArray filter = TappedArray(design, tapped);
    const double qe = PrototypeExternalQ(design, input);
    return input ? MeasureEnd(filter, filter.InputLine, filter.InputTap, qe).ExternalQ
                 : MeasureEnd(filter, filter.OutputLine, filter.OutputTap, qe).ExternalQ;
}

TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped)
{
    const TFrame frame = FrameOf(design);
    if (static_cast<int>(tapped.Bars.Width.size()) != frame.n || static_cast<int>(tapped.EndCapPf.size()) != frame.n)
        throw SimulationError("The tapped design does not match the design's number of resonators.");
    return BarArray(frame, tapped.Bars, tapped.EndCapPf, tapped.TapInMm / frame.lengthMm,
                    tapped.TapOutMm / frame.lengthMm);
}
