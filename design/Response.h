// The frequency response of a comb-line filter, simulated as what will be
// built: a homogeneous TEM array of coupled lines between two ground
// planes, every line short-circuited at the same end, loaded by capacitors
// at its open end, with two 50 ohm ports.
//
// A filter reaches the simulation as a TLineArray: the characteristic
// admittance matrix of the lines (sqrt(er) / eta0 times the Maxwell matrix
// of their normalised capacitances C / eps, with the physical eta0 = mu0 c of
// Constants.h, never the design run's rounded 376.7), their electrical
// length at f0, the loading capacitors, the two ports (on a line's open end,
// or tapped part-way up it) and the lines' unloaded Q. DesignedArray gives
// the network the design run wrote into the record; a field-solved
// capacitance matrix gives the bars that will be cut (ArrayOfCapacitance).
//
// At the electrical length theta = theta0 f / f0 each section of the array
// between two nodes is the multiconductor line's two-port
//   I1 = Y0 (-j cot phi V1 + j csc phi V2), likewise I2 with 1 and 2 swapped,
// and a line of quality factor Q propagates with phi (1 - j / 2Q), the
// textbook TEM line whose attenuation is alpha = beta / 2Q (Pozar, Microwave
// Engineering, ch. 6, the Q = beta / 2 alpha of a line resonator). The
// nodal equations are solved in double precision: by the tridiagonal
// (Thomas) recurrence where only neighbours couple, by a dense LU
// otherwise; the group delay of S21 is the analytic derivative of
// the solved network, dV/domega = -A^-1 (dA/domega) V, one more solve with
// the same factors. A port fed through an inductance L (its feed pin) is the
// source behind Y_A + j omega L: it loads its node with y_p = 1 / (1 + j omega
// L / Z_A) (normalised) and drives it with 2 y_p, and the port's wave is read
// through the pin, S11 = 1 - (2 - V) y_p, S21 = V y_p. Tip-to-tip
// capacitances make the loading at the open ends a matrix; they enter the
// nodal matrix as it stands, as do the capacitors' paths, whose loading
// changes with frequency (its derivative by omega in closed form, below). A dense array whose lines other than the ports
// all carry the same capacitor, with no tip coupled to another and the ports
// at their nodes, is solved in the modes of Y0 instead (found once):
// then A is diagonal in the modes but for the two port lines, and the
// ports' 2 x 2 block of A^-1 follows from the modes in O(lines) per
// frequency; near a mode's own resonance the dense LU takes over. A
// tapped array whose every line carries a capacitor, frozen as at f0, is
// solved likewise in the modes of its loaded open ends, for ports at one
// cut; with the capacitors' paths in place, whose loading changes with
// frequency, in the modes of the paths instead: there the lines' and the
// tips' matrices are taken once, and each frequency adds a diagonal to
// them before one factorisation (real for a lossless array). A point no solve can answer (a singular system, or numbers beyond
// the double range) is unsolved: NaN, never a number (IsSolved).
//
// Qt-free. Frequencies are in MHz, losses in dB, delays in ns.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "ComblineData.h"
#include "DesignError.h"

// A design or network the simulation cannot represent (a span too narrow to
// sample, values beyond the double range, a negative line length). what()
// is a plain sentence the response window shows in place of the plot.
class SimulationError : public DesignError {
public:
    using DesignError::DesignError;
};

struct TSParameters {
    std::complex<double> S11;
    std::complex<double> S21;
    std::complex<double> S12;
    std::complex<double> S22;
};

// Whether every parameter is a number: a point the simulation could not
// solve (a singular network) carries NaN, never a number that looks right.
bool IsSolved(const TSParameters& s);

// 20 log10 |s|, floored at MinimumDb so that a true zero stays finite; NaN
// for NaN (an unsolved point is shown as none, never as a deep notch).
inline constexpr double MinimumDb = -300.0;
double MagnitudeDb(std::complex<double> s);

// Insertion loss -20 log10 |S21| and return loss -20 log10 |S11|, in dB.
double InsertionLossDb(const TSParameters& s);
double ReturnLossDb(const TSParameters& s);
// The loss of the power port 1 reflects, -10 log10(1 - |S11|^2), in dB:
// the insertion loss of a lossless network, and for a lossy one the part
// of its loss that its tuning causes, which dissipation hardly moves.
// -MinimumDb where all is reflected, NaN for an unsolved point.
double MismatchLossDb(const TSParameters& s);

inline constexpr double Lossless = std::numeric_limits<double>::infinity();

// A built filter as the simulation sees it: Lines() coupled lines, each
// short-circuited at position 0 and open at position 1.
struct TLineArray {
    double CentreFreq = 0;           // f0, MHz
    double LineLength = 0;           // theta0, the electrical length at f0, radians
    std::vector<double> Admittance;  // Y0, siemens, Lines() x Lines(), row-major, symmetric
    std::vector<double> EndCap;      // farads at the open end of each line, 0 where none
    int InputLine = 0;               // port 1
    int OutputLine = 0;              // port 2
    double InputTap = 1;             // port 1's place on its line: fraction of the length from the short
    double OutputTap = 1;            // likewise port 2
    double Q = Lossless;             // unloaded Q of every line; not positive and finite: lossless
    // The loading at the open ends is a capacitance matrix in Maxwell's
    // form: EndCap is its diagonal (each tip's whole capacitance with every
    // other tip grounded: its capacitor and its own fringe field), and
    // TipCoupling its off-diagonal entries, farads, Lines() x Lines(),
    // row-major, symmetric (minus the tip-to-tip capacitances; the diagonal
    // is not read). Empty: no tip couples to another.
    std::vector<double> TipCoupling;
    // Inductance in series between each port and its node (the feed pin
    // from the connector to the bar), henries; 0: the port at the node.
    double InputFeed = 0;
    double OutputFeed = 0;
    // Each capacitor behind its current path to the ground planes
    // (CapacitorPath.h): the paths' inductance matrix, henries, Lines() x
    // Lines(), row-major, symmetric, and each tip's own fringe capacitance,
    // farads, the part of EndCap no capacitor gives (empty: none). A line
    // whose EndCap exceeds its TipOwn carries the capacitor C_n = EndCap -
    // TipOwn as it loads the tip at f0: a capacitor C behind its path's self
    // inductance L, C / (1 - omega0^2 L C) = C_n. At omega the capacitors
    // together load the tips with the susceptance omega C (I - omega^2 L C)^-1,
    // the paths' mutual inductances included, in place of omega C_n.
    // Empty: every capacitor loads its tip at every frequency as at f0.
    std::vector<double> CapacitorPath;
    std::vector<double> TipOwn;

    int Lines() const { return static_cast<int>(EndCap.size()); }
};

// The characteristic admittance matrix (siemens) of lines whose Maxwell
// matrix of normalised capacitances C / eps is `maxwell`, in a medium of
// relative permittivity er: sqrt(er) / eta0 * maxwell.
std::vector<double> AdmittanceOfCapacitance(const std::vector<double>& maxwell, double er);

// The network the design run wrote into the record: the tridiagonal Maxwell
// matrix of SelfCap and MutualCap (each line coupled to its neighbours
// only), the record's EndCap on every resonator, ports on the open ends of
// lines 0 and n + 1, lossless. Throws ElementCountError for a count outside
// 1..20 and SimulationError for a record it cannot represent.
TLineArray DesignedArray(const TComblineData& design);

// The same design built as lines of another Maxwell matrix (n + 2 lines,
// C / eps, row-major), every resonator loaded by endCapPf picofarads.
TLineArray ArrayOfCapacitance(const TComblineData& design, const std::vector<double>& maxwell, double endCapPf);

// The loading capacitance the design asks of every resonator, unrounded:
// Y_a / (2 pi f0 tan theta0), in pF (the record's EndCap is this rounded to
// 0.1 pF). Needs a finished run (LineLength in radians).
double ExactEndCapPf(const TComblineData& design);

// The unloaded Q a line must have (TLineArray::Q) for a resonator made of
// it to have the unloaded Q `resonatorQ`: a line theta0 long, shorted at one
// end and tuned to f0 by a lossless capacitor at the other. Its susceptance
// B = omega C - Y0 cot theta has the slope parameter (Matthaei, Young &
// Jones' susceptance slope)
//   b = (omega0 / 2) dB/domega = (Y0 / 2) (cot theta0 + theta0 csc^2 theta0),
// and the line's loss, theta (1 - j / 2Q), adds the conductance
// G = Y0 theta0 csc^2 theta0 / 2Q, so the resonator's Q = b / G is
//   Q_line (1 + sin 2 theta0 / (2 theta0)).
// The capacitor stores energy but loses none, so the resonator's Q exceeds
// its line's: twice it for a short line, equal to it for a quarter wave.
double LineQualityFactor(double resonatorQ, double theta0);

struct TResponsePoint {
    double Frequency;   // MHz
    TSParameters S;
    double S21dB;       // MagnitudeDb(S21)
    double S11dB;       // MagnitudeDb(S11)
    double DelayNs;     // group delay of S21, -d arg S21 / d omega, ns
    double ReflectionDelayNs;  // group delay of S11, -d arg S11 / d omega, ns
};

class TResponseNetwork {
public:
    // Throws SimulationError when the array cannot be simulated: no line or
    // more than ArraySize, a port off the array, a centre frequency or line
    // length that is not positive and finite, a matrix of the wrong size or
    // with non-finite entries.
    explicit TResponseNetwork(const TLineArray& array);
    // The network as designed, lossless: TResponseNetwork(DesignedArray(design)).
    explicit TResponseNetwork(const TComblineData& design);

    // The scattering parameters at one frequency (MHz), each computed from
    // the network (two excitations). Where every line is a short at its
    // ports (f = 0, or theta a multiple of pi with ports at the open ends)
    // S11 = S22 = -1 and S21 = S12 = 0.
    TSParameters At(double frequencyMHz) const;
    // S11 and S21 alone (port 1 driven), half the work of At.
    TSParameters ForwardAt(double frequencyMHz) const;
    // Everything a plot shows at one frequency, the group delay included.
    TResponsePoint PointAt(double frequencyMHz) const;

    int Lines() const { return lines_; }
    double CentreFreq() const { return array_.CentreFreq; }
    bool IsLossy() const { return lossy_; }
    const TLineArray& Array() const { return array_; }
    // The characteristic admittance matrix (siemens), row-major.
    const std::vector<double>& CharacteristicAdmittance() const { return array_.Admittance; }

private:
    struct TSolution;
    struct TPhase {
        std::complex<double> DPhi, Sin, Cos;  // d phi / d omega (s), sin phi, cos phi
    };
    TPhase Phase(double omega) const;
    struct TPortLoad {
        std::complex<double> Y = 1.0, DY = 0.0;  // y_p, d y_p / d omega
    };
    static TPortLoad FeedLoad(double inductance, double omega);
    static TSolution PortWaves(const TPortLoad* feeds, std::complex<double> v11, std::complex<double> v21,
                               std::complex<double> v12, std::complex<double> v22, std::complex<double> dv11,
                               std::complex<double> dv21, bool bothPorts, bool delay);
    static TSolution Unsolved();
    TSolution Solve(double frequencyMHz, bool bothPorts, bool delay) const;
    TSolution SolveAtOpenEnds(double frequencyMHz, bool bothPorts, bool delay) const;
    TSolution SolveTapped(double frequencyMHz, bool bothPorts, bool delay) const;
    bool SolveModal(double frequencyMHz, bool bothPorts, bool delay, TSolution& out) const;
    void PrepareModes();
    bool SolveOneCut(double frequencyMHz, double cut, bool delay, TSolution& out) const;
    using T2x2 = std::array<std::complex<double>, 4>;  // row-major
    void PrepareLoadedModes();
    bool PortBlockOfLoadedModes(double omega, std::complex<double> cotTheta, std::complex<double> dCot, T2x2& x,
                                T2x2& dx) const;
    bool PortBlockOfLu(double omega, std::complex<double> cotTheta, std::complex<double> dCot, bool delay, T2x2& x,
                       T2x2& dx) const;
    void PreparePaths();
    void PreparePathBasis();
    bool PortBlockInPathModes(double omega, std::complex<double> cotTheta, std::complex<double> dCot, bool delay,
                              T2x2& x, T2x2& dx) const;
    template <class Scalar>
    bool PathModesBlock(double omega, Scalar cotTheta, Scalar dCot, bool delay, T2x2& x, T2x2& dx) const;
    struct TPathLoad;
    bool PathLoad(double omega, bool derivative, TPathLoad& load) const;

    TLineArray array_;
    std::vector<double> normalised_;  // Y0 / Y_A, row-major
    int lines_ = 0;
    bool tridiagonal_ = false;  // only neighbouring lines couple
    bool tapped_ = false;       // a port sits part-way up its line
    bool tipCoupled_ = false;   // TipCoupling has an entry off its diagonal
    // The tip-to-tip entry of the loading at the open ends, farads (0 on
    // the diagonal and without TipCoupling).
    double TipCap(int i, int k) const
    {
        return tipCoupled_ && i != k ? array_.TipCoupling[static_cast<std::size_t>(i) * lines_ + k] : 0.0;
    }
    std::vector<double> inverse_;  // (Y0 / Y_A)^-1, row-major, for ports at one cut; empty if singular
    bool lossy_ = false;
    // A dense array whose lines other than the two ports all carry the
    // same capacitor (every built comb-line) is solved in the modes of its
    // admittance matrix: Y0 / Y_A = sum of lambda_i u_i u_i^T, and the
    // ports' rows of the eigenvectors u_i.
    bool modal_ = false;
    std::vector<double> modes_;       // lambda_i
    std::vector<double> portShapes_;  // u_i at port 1, u_i at port 2, for each i
    double commonCap_ = 0;            // farads, on every line but the ports
    // A tapped array whose every line carries a capacitor: the modes of its
    // loaded open ends (PrepareLoadedModes), lambda_i and the ports' rows
    // of U = D^(-1/2) W, empty where there are none.
    std::vector<double> loadedModes_;
    std::vector<double> loadedShapes_;
    // The lines that carry a capacitor behind its path (PreparePaths) and
    // the C_n each presents at f0.
    std::vector<int> pathLines_;
    std::vector<double> pathAtF0_;
    std::vector<double> pathMu_;     // the modes of the pencil (L, C^-1) over those lines (PathLoad)
    std::vector<double> pathModes_;  // their vectors W, column-major
    // Y0 and the tips' static loading over Y_A in the paths' modes, column-
    // major, and the ports' columns of W^-1 (PreparePathBasis); empty where
    // the basis could not be found.
    std::vector<double> pathY_;
    std::vector<double> pathT_;
    std::vector<double> pathPorts_;
    bool HasPaths() const { return !pathLines_.empty(); }
};

// count frequencies evenly from first to last (both included; count >= 2,
// or a single point at first).
std::vector<TResponsePoint> SweepResponse(const TResponseNetwork& network, double first, double last, int count);

// The insertion-loss level at which the pass band is measured: the
// requested ripple for an equal-ripple design, 3.01 dB for a maximally flat
// one.
double PassBandLevel(const TComblineData& design);
// The return loss, in dB, of a lossless network whose insertion loss is
// `level` dB: -10 log10(1 - 10^(-level / 10)), |S11|^2 + |S21|^2 = 1.
inline double ReturnLossAtLevel(double level) { return -10.0 * std::log10(1.0 - std::pow(10.0, -level / 10.0)); }

// A span of frequencies, MHz.
struct TFrequencyWindow {
    double First;
    double Last;
};
// The span the response is measured over and first plotted: f0 +- 1.5 x the
// requested bandwidth, the lower end clipped at 0 MHz. Throws
// SimulationError with a plain notice when the design's span cannot be
// sampled in double precision (a bandwidth too narrow against f0, values
// beyond the double range, a bandwidth that is not positive).
TFrequencyWindow ResponseWindowRange(const TComblineData& design);
// The wide span, 0 to 1.25 f0 pi / theta0: past the frequency where the
// lines are half a wave long, below which the shorted, capacitively loaded
// lines have their first spurious pass band.
TFrequencyWindow WideWindowRange(const TComblineData& design);

// Measured figures of the simulated response. The pass band is the range
// between the outermost crossings of the level inside the window, taken
// on the mismatch loss (MismatchLossDb): the lower edge is where it,
// coming up from the window's lower end, first falls to the level, the
// upper edge likewise from the upper end. For a lossless network that is
// the insertion loss; a lossy one is measured as a filter with dissipation
// is on the bench, by its return loss, since dissipation lowers and rounds
// |S21| across the band (by more than a 0.1 dB ripple at a Q of 1000) but
// leaves the edges where the tuning puts them. In-band means between the
// edges, both included; the in-band losses are insertion losses.
struct TResponseFigures {
    double Level = 0;          // dB, PassBandLevel
    bool Found = false;        // both edges lie inside the window
    double LowerEdge = 0;      // MHz
    double UpperEdge = 0;      // MHz
    double Centre = 0;         // MHz, (LowerEdge + UpperEdge) / 2
    double Width = 0;          // MHz, UpperEdge - LowerEdge
    double WorstLoss = 0;      // dB, largest in-band insertion loss (at least Level)
    double WorstReturnLoss = 0;// dB, smallest in-band return loss
    double RipplePeak = 0;     // dB, largest insertion loss at a peak strictly inside the band
    bool HasRipplePeak = false;// false when the loss has no interior peak (maximally flat)
    double CentreLoss = 0;     // dB, insertion loss at f0 (valid even when !Found)
    double Reference = 0;      // dB, the least insertion loss in the window for a lossy network, else 0
    double LowerAttenuation = 0;// dB, insertion loss at f0 - bandwidth
    double UpperAttenuation = 0;// dB, insertion loss at f0 + bandwidth
};

// The figures of the network as designed (lossless), or of any network
// simulated for the design. A design whose span ResponseWindowRange refuses
// has no window: Found stays false. Throws SimulationError where a point
// the measurement needs cannot be solved (IsSolved): an unsolved point is
// neither in nor out of the band.
TResponseFigures MeasureResponse(const TComblineData& design);
TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network);
// The same with the pass band measured at another level (dB), the -3 dB
// band of an equal-ripple design, say.
TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network, double level);
