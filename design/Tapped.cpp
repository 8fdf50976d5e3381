// The tapped realisation of a comb-line design (Tapped.h).
#include "Tapped.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include <Eigen/Dense>

#include "CapacitorPath.h"
#include "CapacitorTips.h"
#include "Constants.h"
#include "Design.h"
#include "Housing.h"
#include "OpenEnd.h"
#include "Resonator.h"
#include "Wording.h"

namespace {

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
    double b;       // mm
};

TFrame FrameOf(const TComblineData& design)
{
    TFrame frame{RequireElementCount(design), Finite(design.LineLength, "line length"),
                 Finite(design.CentreFreq, "centre frequency"), Finite(design.Dielectric, "dielectric constant"),
                 Finite(design.LineLengthMm, "line length"), Finite(design.GPSpacing, "ground-plane spacing")};
    if (!(frame.theta0 > 0 && frame.theta0 < PiDouble / 2))
        throw TappedDesignError("A tapped design needs resonators shorter than a quarter wave at the centre frequency.");
    if (!(frame.f0 > 0) || !(frame.er > 0) || !(frame.lengthMm > 0))
        throw TappedDesignError("This design has no centre frequency, dielectric or line length to tap.");
    return frame;
}

// The feed pins of a design's housing, at whatever tap a search tries: none
// for bare TEM bars.
struct TFeedPins {
    std::optional<THousing> Housing;
    double b;
    double lengthMm;

    double At(double tapFraction) const { return Housing ? FeedAt(tapFraction, b, lengthMm, *Housing) : 0.0; }
};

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
// theta0 long, to resonance at f0, in pF.
double ResonatingCapPf(double y, double theta0, double f0) { return ResonatingMicrofarads(y, theta0, f0) * 1e6; }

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

// What the capacitors' current paths (CapacitorPath.h) do to the couplings
// at f0. Behind its self inductance L, a capacitor that presents C_n at f0
// (B = omega C / (1 - omega^2 L C)) has the susceptance slope
// (omega0 / 2) dB/domega = omega0 C_n / 2 + omega0^3 L C_n^2, so its
// resonator's slope parameter b gains the last term; and the mutual
// inductance M of neighbouring paths couples their tips by the susceptance
// omega0^3 C_n,k C_n,k+1 M (M < 0: as the tips' own capacitance does).
struct TPathCouplings {
    std::vector<double> SlopeGain;  // each resonator's b with its path over b as at f0
    std::vector<double> Mutual;     // siemens, each gap's omega0^3 C_n,k C_n,k+1 M
};

TPathCouplings PathCouplings(const TFrame& frame, const std::vector<double>& maxwell, const std::vector<double>& tips,
                             const std::vector<double>& path)
{
    const int n = frame.n;
    const std::vector<double> y = AdmittanceOfCapacitance(maxwell, frame.er);
    const double omega0 = AngularFrequency(frame.f0);
    const double cubed = omega0 * omega0 * omega0;
    std::vector<double> presented(n);
    TPathCouplings couplings{std::vector<double>(n, 1.0), std::vector<double>(n > 1 ? n - 1 : 0, 0.0)};
    for (int k = 0; k < n; ++k) {
        const double yk = y[k * n + k];
        presented[k] = std::max(0.0, ResonatingCapPf(yk, frame.theta0, frame.f0) * 1e-12 - tips[k * n + k]);
        const double slope = SlopeParameter(yk, frame.theta0, std::tan(frame.theta0));
        couplings.SlopeGain[k] = 1 + cubed * path[k * n + k] * presented[k] * presented[k] / slope;
    }
    for (int k = 0; k + 1 < n; ++k)
        couplings.Mutual[k] = cubed * presented[k] * presented[k + 1] * path[k * n + k + 1];
    return couplings;
}

// The open ends' capacitance matrix of bars whose every tip carries its
// capacitor, farads, n x n: between neighbours their tips' mutual
// capacitance with the capacitors in place (CapacitorTips.h), a fifth to
// two fifths of the open ends' model's; each tip's own its bar's alone in
// the housing, the model's end extension of that one strip (OpenEnd.h),
// since the capacitors screen the neighbours' share of the fringe. The
// model's extension of the array's Maxwell diagonal counted that share,
// and put the tapped filters' centres 0.39 and 0.46 % above f0 at 60
// degrees in openEMS (the fine mesh), where the bar alone's puts them 0.12
// % above; at 30 and 45 degrees the centres move by 0.01 to 0.13 %.
std::vector<double> FittedTipsF(const TFrame& frame, const TBarSection& bars, const THousing& housing)
{
    const std::vector<double> screened = CapacitorTipsMutuals(bars, housing.EndClearanceMm / frame.b);
    const double perEpsB = VacuumPermittivity * frame.er * frame.b * 1e-3;
    const std::size_t n = bars.Width.size();
    std::vector<double> tips(n * n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        tips[k * n + k] = OpenEndCapacitance(BarCapacitance({bars.GPSpacing, {bars.Width[k]}, {}}), frame.er, frame.b,
                                             housing.EndClearanceMm)[0];
        if (k + 1 < n)
            tips[k * n + k + 1] = tips[(k + 1) * n + k] = -screened[k] * perEpsB;
    }
    return tips;
}

// The tip-to-tip capacitance C_t of neighbouring resonators in their
// housing is an admittance inverter of its own at the open ends, in
// parallel with the lines': the open ends' nodal matrix couples the two
// tips by j (Y_m cot theta - omega C_t + B_p), Y_m the lines' mutual
// admittance, B_p the paths' (TPathCouplings, 0 without them). The pair
// keeps the prototype's coupling coefficient at f0, Y_m0 cot theta0 over
// the slope parameters as designed, when
//   Y_m cot theta0 - omega0 C_t + B_p = Y_m0 cot theta0 sqrt(g_k g_k+1),
// g the resonators' slope gains. Without bars, C_t is the open ends' model,
// dl C_m (OpenEnd.h, C_m the lines' mutual capacitance per length: omega0
// C_t = Y_m theta0 dl / l, omega0 / v = theta0 / l), and without paths the
// lines' mutual admittance is then Y_m0 / (1 - theta0 tan theta0 dl / l);
// with bars, C_t is their tips' with the capacitors in place
// (CapacitorTips.h, `tipsF` their open ends' matrix, farads), a fifth to
// two fifths of the model's. Each resonator's self capacitance gives up
// what its mutuals gain, so that its whole admittance stays Y_a.
TTappedNetwork WithTipCoupling(TTappedNetwork network, const TFrame& frame, const THousing& housing,
                               const std::optional<TPathCouplings>& paths, const std::vector<double>& tipsF = {})
{
    const double dl = EndExtension(housing.EndClearanceMm, frame.b) * frame.b;
    const double cot = 1 / std::tan(frame.theta0);
    const double kept = cot - frame.theta0 * dl / frame.lengthMm;
    if (!(kept > 0) || !std::isfinite(kept))
        throw TappedDesignError("The open ends' fringe field is too strong against these short bars for the "
                                "couplings to be kept.");
    // C / eps of an admittance: eta0 / sqrt(er) times it; omega0 C_t in
    // those units is theta0 (b / l) C_t / (eps b).
    const double perSiemens = FreeSpaceImpedance / std::sqrt(frame.er);
    const double perTipFarad = frame.theta0 / frame.lengthMm / (VacuumPermittivity * frame.er * 1e-3);
    const std::size_t n = network.SelfCap.size();
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double gain = paths ? std::sqrt(paths->SlopeGain[k] * paths->SlopeGain[k + 1]) : 1.0;
        const double path = paths ? perSiemens * paths->Mutual[k] : 0.0;
        const double lines = network.MutualCap[k] * cot * gain - path;
        const double mutual = tipsF.empty() ? lines / kept : (lines - perTipFarad * tipsF[k * n + k + 1]) / cot;
        if (!(mutual > 0) || !std::isfinite(mutual))
            throw TappedDesignError("The open ends' fringe field is too strong against these short bars for the "
                                    "couplings to be kept.");
        const double added = mutual - network.MutualCap[k];
        network.MutualCap[k] = mutual;
        network.SelfCap[k] -= added;
        network.SelfCap[k + 1] -= added;
    }
    return network;
}

TBarSection SynthesiseTappedBars(const TComblineData& design, const TTappedNetwork& network,
                                 const std::optional<TBarSection>& guess = std::nullopt)
{
    try {
        return SynthesiseBars(Finite(design.GPSpacing, "ground-plane spacing"), network.SelfCap, network.MutualCap,
                              guess ? *guess : FirstGuess(design, network));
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

TLineArray SinglyLoaded(const TLineArray& filter, int line, double tapFraction, const TFeedPins& feeds)
{
    TLineArray array = filter;
    const double omega0 = AngularFrequency(filter.CentreFreq);
    const int m = array.Lines();
    for (int k = 0; k < m; ++k)
        if (k != line) {
            array.EndCap[k] = ShortingSusceptance / (PortImpedance * omega0);
            // A shorted tip has no capacitor, and so no path.
            for (int j = 0; j < m && !array.CapacitorPath.empty(); ++j)
                array.CapacitorPath[k * m + j] = array.CapacitorPath[j * m + k] = 0;
        }
    array.InputLine = line;
    array.InputTap = tapFraction;
    array.InputFeed = feeds.At(tapFraction);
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
    bool PeakFound;    // the three samples bend down: the peak lies near them
};

// The three samples of the delay stand f0 / (Spread Qe) apart, well inside
// its peak (whose half width is f0 / 4Qe): the parabola through them puts
// the peak within a few parts in 1e4 of that spacing.
constexpr double Spread = 40;

TEndResonance MeasureEnd(const TLineArray& filter, int line, double tapFraction, double qe, const TFeedPins& feeds)
{
    const TResponseNetwork network(SinglyLoaded(filter, line, tapFraction, feeds));
    const double f0 = filter.CentreFreq;
    const double h = f0 / (Spread * qe);
    const double below = network.PointAt(f0 - h).ReflectionDelayNs;
    const double at = network.PointAt(f0).ReflectionDelayNs;
    const double above = network.PointAt(f0 + h).ReflectionDelayNs;
    const double curvature = below - 2 * at + above;
    const bool found = curvature < 0;
    const double shift = found ? h * (below - above) / (2 * curvature) / f0 : 0;
    return {AngularFrequency(f0) * at * 1e-9 / 4, shift, found};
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
    TEndSettling Settling;
};

// The port as the tap's node sees it through the feed pin (inductance L in
// series with Y_A): y = Y_A / (1 + j x), x = omega0 L Y_A, a conductance
// Y_A / (1 + x^2) and an inductive susceptance -Y_A x / (1 + x^2). The
// first guess of the tap gives the prototype's Qe with that conductance,
// and the end resonator's loading takes up the susceptance where the
// standing wave puts it, by sin^2 theta_t / sin^2 theta0 (the energy it
// stores against the open end's); the simulated tuning then finishes what
// this first order leaves.
struct TFedPort {
    double Conductance;  // S
    double Susceptance;  // S
};

TFedPort FedPort(double inductance, double omega0)
{
    const double yA = static_cast<double>(TerminalAdmittance);
    const double x = omega0 * inductance * yA;
    return {yA / (1 + x * x), -yA * x / (1 + x * x)};
}

TEndTuning TuneEnd(const TFrame& frame, TLineArray filter, int line, double qe, const TFeedPins& feeds,
                   const char* port)
{
    const double omega0 = AngularFrequency(frame.f0);
    const double slope = SlopeParameter(filter.Admittance[line * frame.n + line], frame.theta0, std::tan(frame.theta0));
    // The pin's inductance depends on where it stands: the tap of the ideal
    // node first, then twice the tap of the pin where the last guess put it.
    const auto tapFor = [&](double inductance) {
        const TFedPort fed = FedPort(inductance, omega0);
        return std::pair{TapAngle(slope, frame.theta0, qe * fed.Conductance / static_cast<double>(TerminalAdmittance), port),
                         fed};
    };
    auto [theta, fed] = tapFor(0);
    for (int guess = 0; guess < 2; ++guess)
        std::tie(theta, fed) = tapFor(feeds.At(theta / frame.theta0));
    const double share = std::sin(theta) * std::sin(theta) / (std::sin(frame.theta0) * std::sin(frame.theta0));
    filter.EndCap[line] -= fed.Susceptance * share / omega0;
    TEndSettling settling;
    // EndCorrections corrections at most, each measured after it is made.
    for (int step = 0;; ++step) {
        const TEndResonance end = MeasureEnd(filter, line, theta / frame.theta0, qe, feeds);
        if (!(end.ExternalQ > 0) || !std::isfinite(end.ExternalQ) || !std::isfinite(end.PeakShift))
            throw TappedDesignError(std::string("The ") + port + " resonator's external Q cannot be simulated.");
        settling.ExternalQError = {end.ExternalQ / qe - 1, std::fabs(end.ExternalQ / qe - 1) <= QSettled};
        settling.PeakShift = end.PeakFound ? TMiss{end.PeakShift, std::fabs(end.PeakShift) <= TuneSettled} : TMiss{};
        // Without a peak there is nothing to tune the capacitance by (the
        // shift is taken as 0): the tap alone is tuned, and the end says
        // that its peak did not settle.
        if ((settling.ExternalQError.Settled && (settling.PeakShift.Settled || !end.PeakFound)) ||
            step == EndCorrections)
            break;
        filter.EndCap[line] += 2 * slope * end.PeakShift / omega0;
        const double s = std::sin(theta) * std::sqrt(end.ExternalQ / qe);
        if (!(s < std::sin(frame.theta0))) RefuseTap(port);
        theta = std::asin(s);
    }
    if (!(filter.EndCap[line] > 0))
        throw TappedDesignError(std::string("The ") + port + " resonator cannot be tuned to the centre frequency "
                                "with its tap: it would need a negative loading capacitance.");
    return {theta / frame.theta0, filter.EndCap[line], settling};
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

TTappedNetwork TappedNetwork(const TComblineData& design, const std::optional<THousing>& housing)
{
    const TTappedNetwork network = TappedNetwork(design);
    return housing ? WithTipCoupling(network, FrameOf(design), *housing, std::nullopt) : network;
}

namespace {

// The paths' matrix a design keeps for its bars, or solved for them.
std::vector<double> KeptOrSolvedPaths(const TBarSection& bars, const std::vector<double>& paths)
{
    return paths.empty() ? CapacitorPathInductance(bars) : paths;
}

// The targets of bars in `housing` whose Maxwell matrix is `maxwell`, and
// whose tips and paths are `tipsF` and `paths` (empty: solved here).
TTappedNetwork TargetsOfBars(const TComblineData& design, const THousing& housing, const TBarSection& bars,
                             const std::vector<double>& maxwell, const std::vector<double>& tipsF,
                             const std::vector<double>& paths)
{
    const TFrame frame = FrameOf(design);
    const std::vector<double> tips = tipsF.empty() ? FittedTipsF(frame, bars, housing) : tipsF;
    const TPathCouplings couplings =
        PathCouplings(frame, maxwell, tips, KeptOrSolvedPaths(bars, paths));
    return WithTipCoupling(TappedNetwork(design), frame, housing, couplings, tips);
}

}  // namespace

TTappedNetwork TappedNetwork(const TComblineData& design, const std::optional<THousing>& housing,
                             const TBarSection& bars, const std::vector<double>& tipsF)
{
    if (!housing)
        return TappedNetwork(design);
    const std::size_t n = bars.Width.size();
    if (static_cast<int>(n) != FrameOf(design).n)
        throw TappedDesignError("The bars do not match the design's number of resonators.");
    if (!tipsF.empty() && tipsF.size() != n * n)
        throw TappedDesignError("The tips' capacitances do not match the design's number of resonators.");
    return TargetsOfBars(design, *housing, bars, BarCapacitance(bars), tipsF, {});
}

double PrototypeExternalQ(const TComblineData& design, bool input)
{
    const int n = RequireElementCount(design);
    const long double g = input ? design.G[0] * design.G[1] : design.G[n] * design.G[n + 1];
    return Finite(g / design.FracBandwidth, "prototype values");
}

namespace {

// The simulated network of n bars: their field-solved admittance matrix,
// the loading capacitances, the ports at the taps (fractions of the line),
// in the housing when there is one.
TLineArray BarArray(const TFrame& frame, const TBarSection& bars, const std::vector<double>& maxwell,
                    const std::vector<double>& endCapPf, double tapIn, double tapOut,
                    const std::optional<THousing>& housing, const std::vector<double>& tipsF,
                    const std::vector<double>& paths)
{
    TLineArray array;
    array.CentreFreq = frame.f0;
    array.LineLength = frame.theta0;
    array.Admittance = AdmittanceOfCapacitance(maxwell, frame.er);
    for (double pf : endCapPf) array.EndCap.push_back(pf * 1e-12);
    array.InputLine = 0;
    array.OutputLine = frame.n - 1;
    array.InputTap = tapIn;
    array.OutputTap = tapOut;
    if (!housing)
        return array;
    return InHousing(array, tipsF.empty() ? FittedTipsF(frame, bars, *housing) : tipsF,
                     KeptOrSolvedPaths(bars, paths), frame.b, frame.lengthMm, *housing);
}

// The passes of the paths' targets (MatchedTapDesign): the first moves
// the mutual capacitances by the paths' share of the couplings (2 to 14 %),
// and each next one by 7 to 13 % of the last move, the neighbours' turning
// currents following the gaps (suite: 2.1 %, 0.22 %, 1.6e-4, 1.2e-5; 30
// degrees in a 20 mm housing: 14 %, 1.9 %, 2.4e-3, 3.1e-4), so six passes
// settle them within PathsSettled, far inside the synthesis' own
// acceptance of 5e-4.
constexpr int PathPasses = 6;
constexpr double PathsSettled = 1e-5;

// The largest relative change of a mutual capacitance from one set of
// targets to the next.
double MutualsMoved(const TTappedNetwork& from, const TTappedNetwork& to)
{
    double moved = 0;
    for (std::size_t k = 0; k < from.MutualCap.size(); ++k)
        moved = std::max(moved, std::fabs(to.MutualCap[k] / from.MutualCap[k] - 1));
    return moved;
}

}  // namespace

TTappedDesign MatchedTapDesign(const TComblineData& design)
{
    return MatchedTapDesign(design, DefaultHousing(Finite(design.GPSpacing, "ground-plane spacing")));
}

TTappedDesign MatchedTapDesign(const TComblineData& design, const std::optional<THousing>& housing)
{
    const TFrame frame = FrameOf(design);
    if (frame.n == 1)
        throw TappedDesignError("A single resonator has no tapped design here: both ports would tap the one bar.");
    TTappedDesign tapped;
    TTappedNetwork targets = TappedNetwork(design, housing);
    tapped.Bars = SynthesiseTappedBars(design, targets);
    tapped.Housing = housing;
    // The capacitors' paths and the tips' mutual capacitances depend on the
    // bars they keep the couplings of: each pass takes the paths of the last
    // bars, until the targets move by less than PathsSettled. The tips are
    // solved for the first bars and again for the first pass's, which
    // carry the tips' own move (the later passes move the bars' mutual
    // capacitances by 0.3 % and less, the tips' by less again).
    // Each set of bars is field-solved once (`maxwell`).
    std::vector<double> maxwell = BarCapacitance(tapped.Bars);
    if (housing) {
        tapped.Tips = FittedTipsF(frame, tapped.Bars, *housing);
        tapped.Paths = CapacitorPathInductance(tapped.Bars);
    }
    for (int pass = 0; housing && pass < PathPasses; ++pass) {
        const TTappedNetwork next = TargetsOfBars(design, *housing, tapped.Bars, maxwell, tapped.Tips, tapped.Paths);
        const double moved = MutualsMoved(targets, next);
        targets = next;
        tapped.Bars = SynthesiseTappedBars(design, targets, tapped.Bars);
        maxwell = BarCapacitance(tapped.Bars);
        tapped.Paths = CapacitorPathInductance(tapped.Bars);
        if (pass == 0)
            tapped.Tips = FittedTipsF(frame, tapped.Bars, *housing);
        if (moved < PathsSettled)
            break;
    }

    // Every resonator tuned to f0 with its own field-solved admittance, the
    // others short-circuited: the comb-line's synchronous tuning. The end
    // ones are then retuned with their taps.
    TLineArray filter = BarArray(frame, tapped.Bars, maxwell, std::vector<double>(frame.n, 0.0), 1, 1, housing,
                                 tapped.Tips, tapped.Paths);
    for (int k = 0; k < frame.n; ++k) {
        const double y = filter.Admittance[k * frame.n + k];
        tapped.EndCapPf.push_back(ResonatingCapPf(y, frame.theta0, frame.f0));
        filter.EndCap[k] = tapped.EndCapPf.back() * 1e-12;
    }
    const int last = frame.n - 1;
    const TFeedPins feeds{housing, frame.b, frame.lengthMm};
    const TEndTuning in = TuneEnd(frame, filter, 0, PrototypeExternalQ(design, true), feeds, "input");
    const TEndTuning out = TuneEnd(frame, filter, last, PrototypeExternalQ(design, false), feeds, "output");
    tapped.TapInMm = frame.lengthMm * in.TapFraction;
    tapped.TapOutMm = frame.lengthMm * out.TapFraction;
    tapped.EndCapPf[0] = in.EndCap * 1e12;
    tapped.EndCapPf[last] = out.EndCap * 1e12;
    tapped.Settling.Input = in.Settling;
    tapped.Settling.Output = out.Settling;
    return tapped;
}

namespace {

// The refinement against the whole filter. Its unknowns are relative
// changes of the end resonators' loading capacitances, of both taps and of
// the inner resonators' loading capacitances (the last retunes the whole
// filter: the taps' frequency dependence, which the match at f0 cannot
// see, pulls the band of a wide design a per cent low). Its misses are the
// prototype's band: the centre's and the width's over the bandwidth, and
// the loss's in dB, the worst in-band loss over the ripple (equal ripple)
// or the loss at f0 (maximally flat).
//
// It runs twice. First onto Tapped.h's targets (TappedCentreTarget,
// TappedWidthTarget, TappedLossTarget), which say whether it settled; then
// on towards the band asked, for a band within the targets may still be a
// fiftieth of its width off, which takes the return loss at the band's
// edge from the ripple's 16.4 dB to 13 (three resonators, 0.1 dB), and a
// builder reads the return loss over the band asked. There the ripple's
// miss is signed, the highest interior peak of the loss over the ripple,
// so that the misses stay smooth where the peaks fall below it (the worst
// loss is never below the ripple, since the band's edges lie on it), and
// no step leaves the targets. It stops when every miss is within RefineAim
// of the bandwidth (or dB), or when a step gains too little.
constexpr double RefineAim = 1e-3;
constexpr int RefineSteps = 6;
constexpr int RefineHalvings = 4;
// A step that takes less than this fraction off the misses ends the
// refinement: what is left is beyond the ends' reach.
constexpr double WorthAnotherStep = 0.2;
constexpr double RefineDerivativeStep = 1e-4;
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
    Eigen::Vector3d Residual;  // against the targets
    Eigen::Vector3d Aimed;     // against the band asked: the ripple's miss signed
    TResponseFigures Figures;
};

// Which misses a run of the refinement reduces.
using TMisses = Eigen::Vector3d TBandMiss::*;

// The trials of the refinement against one design. A trial changes only
// loading capacitances and taps, never the bars: every trial's network is
// the first design's (its bars field-solved once) with the trial's
// capacitances added to the loading and its ports moved to its taps.
class TRefinement {
public:
    TRefinement(const TComblineData& design, const TTappedDesign& first)
        : design_(design), first_(first), array_(TappedArray(design, first)),
          lengthMm_(static_cast<double>(design.LineLengthMm)),
          feeds_{first.Housing, FrameOf(design).b, lengthMm_}
    {
    }

    TBandMiss MissOf(const Eigen::VectorXd& change) const
    {
        const TTappedDesign trial = Changed(first_, change);
        TLineArray array = array_;
        for (std::size_t k = 0; k < trial.EndCapPf.size(); ++k)
            array.EndCap[k] += (trial.EndCapPf[k] - first_.EndCapPf[k]) * 1e-12;
        array.InputTap = trial.TapInMm / lengthMm_;
        array.OutputTap = trial.TapOutMm / lengthMm_;
        array.InputFeed = feeds_.At(array.InputTap);
        array.OutputFeed = feeds_.At(array.OutputTap);
        TBandMiss miss;
        try {
            miss.Figures = MeasureResponse(design_, TResponseNetwork(array));
        } catch (const DesignError&) {
            return miss;  // a trial the simulation cannot represent: no band
        }
        if (!miss.Figures.Found) return miss;
        const TResponseFigures& band = miss.Figures;
        const double f0 = static_cast<double>(design_.CentreFreq);
        const double bandwidth = static_cast<double>(design_.Bandwidth);
        miss.Found = true;
        const double centre = (band.Centre - f0) / bandwidth, width = (band.Width - bandwidth) / bandwidth;
        const bool ripple = IsEqualRipple(design_.ResponseType);
        miss.Residual << centre, width, ripple ? band.WorstLoss - band.Level : band.CentreLoss;
        miss.Aimed << centre, width,
            ripple ? (band.HasRipplePeak ? band.RipplePeak : band.WorstLoss) - band.Level : band.CentreLoss;
        return miss;
    }

    // The band's misses against the targets, as TTappedSettling keeps them.
    void Settle(const TBandMiss& miss, TTappedSettling& settling) const
    {
        settling.BandFound = miss.Found;
        if (!miss.Found) return;
        const double f0 = static_cast<double>(design_.CentreFreq);
        const double centre = (miss.Figures.Centre - f0) / f0;
        settling.Centre = {centre, std::fabs(centre) <= TappedCentreTarget};
        settling.Width = {miss.Residual(1), std::fabs(miss.Residual(1)) <= TappedWidthTarget};
        settling.Loss = {miss.Residual(2), miss.Residual(2) <= TappedLossTarget};
    }

    bool OnTarget(const TBandMiss& miss) const
    {
        TTappedSettling settling;
        Settle(miss, settling);
        return settling.Centre.Settled && settling.Width.Settled && settling.Loss.Settled;
    }

    // The misses' derivatives with respect to each change, from `at`.
    std::optional<Eigen::MatrixXd> Jacobian(const Eigen::VectorXd& at, const TBandMiss& miss, TMisses misses) const
    {
        Eigen::MatrixXd jacobian(3, at.size());
        for (int j = 0; j < at.size(); ++j) {
            Eigen::VectorXd trial = at;
            trial(j) += RefineDerivativeStep;
            const TBandMiss moved = MissOf(trial);
            if (!moved.Found)
                return std::nullopt;
            jacobian.col(j) = (moved.*misses - miss.*misses) / RefineDerivativeStep;
        }
        return jacobian;
    }

private:
    const TComblineData& design_;
    const TTappedDesign& first_;
    TLineArray array_;
    double lengthMm_;
    TFeedPins feeds_;
};

// Gauss-Newton on one kind of misses, the Jacobian taken afresh at each
// step (the misses are nearly linear in changes of a few per cent, but the
// ripple's highest peak moves from one resonance to another), each step
// halved until it improves (and, when `keepTargets`, until it stays on the
// targets it was on), until `done`; `change` and `miss` end at the best
// design found.
template <typename Done>
void GaussNewton(const TRefinement& refinement, TMisses misses, bool keepTargets, Done done, Eigen::VectorXd& change,
                 TBandMiss& miss)
{
    for (int step = 0; miss.Found && step < RefineSteps && !done(miss); ++step) {
        const std::optional<Eigen::MatrixXd> jacobian = refinement.Jacobian(change, miss, misses);
        if (!jacobian)
            return;
        Eigen::VectorXd delta = Eigen::ColPivHouseholderQR<Eigen::MatrixXd>(*jacobian).solve(-(miss.*misses));
        const double largest = delta.cwiseAbs().maxCoeff();
        if (!(largest > 0) || !std::isfinite(largest)) return;
        if (largest > LargestChange) delta *= LargestChange / largest;
        const bool onTarget = keepTargets && refinement.OnTarget(miss);
        bool improved = false;
        double gain = 0;
        for (int halving = 0; halving < RefineHalvings && !improved; ++halving, delta /= 2) {
            const TBandMiss next = refinement.MissOf(change + delta);
            if (next.Found && (next.*misses).norm() < (miss.*misses).norm() && (!onTarget || refinement.OnTarget(next))) {
                gain = 1 - (next.*misses).norm() / (miss.*misses).norm();
                change += delta;
                miss = next;
                improved = true;
            }
        }
        if (!improved || gain < WorthAnotherStep) return;
    }
}

// The refinement's two runs from the first design; the best design found
// stands, with its misses. Some misses of long wide designs (the ripple of
// 12 and more resonators at 60 degrees and 10 %) are beyond what the ends
// can mend: the steps then stop where they improve no more, and the design
// says whether it settled.
TTappedDesign Refined(const TComblineData& design, const TTappedDesign& first)
{
    const TRefinement refinement(design, first);
    Eigen::VectorXd change = Eigen::VectorXd::Zero(first.EndCapPf.size() > 2 ? 3 : 2);
    TBandMiss miss = refinement.MissOf(change);
    GaussNewton(refinement, &TBandMiss::Residual, false,
                [&](const TBandMiss& at) { return refinement.OnTarget(at); }, change, miss);
    GaussNewton(refinement, &TBandMiss::Aimed, true,
                [](const TBandMiss& at) { return at.Aimed.cwiseAbs().maxCoeff() <= RefineAim; }, change, miss);
    TTappedDesign tapped = Changed(first, change);
    refinement.Settle(miss, tapped.Settling);
    return tapped;
}

}  // namespace

TTappedDesign TapDesign(const TComblineData& design)
{
    return TapDesign(design, DefaultHousing(Finite(design.GPSpacing, "ground-plane spacing")));
}

TTappedDesign TapDesign(const TComblineData& design, const std::optional<THousing>& housing)
{
    TTappedDesign tapped;
    try {
        tapped = Refined(design, MatchedTapDesign(design, housing));
    } catch (const TappedDesignError&) {
        throw;
    } catch (const DesignError& e) {
        throw TappedDesignError(std::string("No tapped design could be found for this design: ") + e.what());
    }
    const double length = static_cast<double>(design.LineLengthMm);
    if (!(tapped.TapInMm < length) || !(tapped.TapOutMm < length))
        throw TappedDesignError("The tapped design would need a tap above the open end of the bar.");
    // A feed pin is the inductance Feed.h gives it while its side stands
    // clear of the short-circuit wall by at least its diameter: its current's
    // image in the wall is then three radii off or more, where the thin
    // pin's field holds (ln(2t / r) against a round pin's exact
    // acosh(t / r): within 2 %). Against openEMS, three resonators 2 % wide
    // at 6 GHz in a 4 mm housing: a pin 0.5 mm across, 1.3 diameters clear,
    // has the closed form's inductance in place; one 0.8 mm across, 0.57
    // clear, 10 % less, and no inductance then fits its port's reflection.
    // Nearer still, the pin cuts into the wall.
    if (housing) {
        const double diameter = housing->PinDiameterMm;
        const double lower = std::min(tapped.TapInMm, tapped.TapOutMm);
        if (!(lower - diameter / 2 >= diameter)) {
            const std::string where = lower > diameter / 2
                                          ? "leaves " + Fixed(lower - diameter / 2, 2) +
                                                " mm between its side and the wall, less than its diameter, where "
                                                "the pin is no longer the feed the design models"
                                          : "would cut into the wall";
            throw TappedDesignError("The feed pins would stand too near the short-circuit wall: a tap stands " +
                                    Fixed(lower, 2) + " mm from it, and a pin " + Fixed(diameter, 2) +
                                    " mm across there " + where +
                                    ". A thinner pin (the housing's pin diameter), at most two thirds of that "
                                    "tap's height, " + Fixed(std::floor(200 * lower / 3) / 100, 2) + " mm, may build it.");
        }
    }
    return tapped;
}

double SimulatedExternalQ(const TComblineData& design, const TTappedDesign& tapped, bool input)
{
    const TLineArray filter = TappedArray(design, tapped);
    const double qe = PrototypeExternalQ(design, input);
    const TFrame frame = FrameOf(design);
    const TFeedPins feeds{tapped.Housing, frame.b, frame.lengthMm};
    return input ? MeasureEnd(filter, filter.InputLine, filter.InputTap, qe, feeds).ExternalQ
                 : MeasureEnd(filter, filter.OutputLine, filter.OutputTap, qe, feeds).ExternalQ;
}

TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped)
{
    return TappedArray(design, tapped, BarCapacitance(tapped.Bars));
}

TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped, const std::vector<double>& maxwell)
{
    const TFrame frame = FrameOf(design);
    if (static_cast<int>(tapped.Bars.Width.size()) != frame.n || static_cast<int>(tapped.EndCapPf.size()) != frame.n)
        throw SimulationError("The tapped design does not match the design's number of resonators.");
    return BarArray(frame, tapped.Bars, maxwell, tapped.EndCapPf, tapped.TapInMm / frame.lengthMm,
                    tapped.TapOutMm / frame.lengthMm, tapped.Housing, tapped.Tips, tapped.Paths);
}

std::vector<double> TappedTipCapacitance(const TComblineData& design, const TTappedDesign& tapped)
{
    if (!tapped.Housing)
        return {};
    const TFrame frame = FrameOf(design);
    return tapped.Tips.empty() ? FittedTipsF(frame, tapped.Bars, *tapped.Housing)
                               : tapped.Tips;
}

std::vector<double> TappedCapacitorsToFitPf(const TComblineData& design, const TTappedDesign& tapped)
{
    return TappedCapacitorsToFitPf(design, tapped, TappedTipCapacitance(design, tapped));
}

std::vector<double> TappedCapacitorsToFitPf(const TComblineData& design, const TTappedDesign& tapped,
                                            const std::vector<double>& tips)
{
    std::vector<double> fit = tapped.EndCapPf;
    const std::size_t n = fit.size();
    if (tips.size() == n * n) {
        const std::vector<double> path = KeptOrSolvedPaths(tapped.Bars, tapped.Paths);
        for (std::size_t k = 0; k < n; ++k)
            fit[k] = CapacitorToFitPf(tapped.EndCapPf[k], tips[k * n + k], path[k * n + k], FrameOf(design).f0);
    }
    return fit;
}
