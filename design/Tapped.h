// The tapped realisation of a comb-line design: the same low-pass
// prototype, centre frequency, bandwidth, line length, ground-plane spacing
// and permittivity, built without the input and output lines. Resonators 1
// and n are fed directly by the 50 ohm ports at a tap part-way up the bar
// from its short-circuited end, where the resonator presents the external Q
// g0 g1 / w (and gn gn+1 / w) that the prototype asks for; the couplings
// between resonators come from the same admittance inverters as the
// coupled-line design. Builders use it where the end gaps of the coupled
// lines would be too fine to machine.
//
// The tap (a shorted line of admittance Y, electrical length theta0, loaded
// to resonance at f0 by a capacitor at its open end, fed by a conductance G
// at theta_t from the short): the standing wave of the resonance is
// V(x) = V_open sin(theta) / sin(theta0), so G dissipates as
// G sin^2(theta_t) / sin^2(theta0) would at the open end, and
//   Qe = b sin^2(theta0) / (G sin^2(theta_t)),
//   b = (Y / 2) (cot theta0 + theta0 csc^2 theta0),
// the susceptance slope parameter. For one lossless resonator this is exact
// at f0 (its stored energy and its tap voltage are those of the undisturbed
// standing wave). The simulation measures Qe as a builder does, by the group
// delay of S11 of the singly loaded resonator where it peaks:
// tau = 4 Qe / omega0 (S11 = (G - jB) / (G + jB) turns through
// -2 arctan(B / G), so tau = 2 B' / G, and B' = 2 b / omega0; a doubly
// loaded resonator's S21 delay is 2 Q_loaded / omega0).
//
// In the array the tap is no ideal transformer: the port's current shares
// itself among the coupled lines at the tap, which detunes the end
// resonator by about x / 2Qe (x = G Z11 sin theta_t sin(theta0 - theta_t)
// / sin theta0, Z11 of the inverse admittance matrix). Each end resonator's
// loading capacitance and tap are therefore set in the array, singly
// loaded, so that the delay peaks at f0 with the prototype's Qe; where the
// whole filter still misses the prototype's band (the taps' frequency
// dependence pulls wide designs low), its end and inner loading
// capacitances and its taps are refined against the simulated band.
//
// In their housing the bars keep the prototype's couplings at f0 against
// the open ends' tip-to-tip capacitance and against the capacitors'
// current paths (CapacitorPath.h), which raise each resonator's
// susceptance slope and couple neighbouring tips through their mutual
// inductance: the couplings' targets take the paths of the bars they give,
// found in a few passes of the synthesis (TappedNetwork with the bars).
//
// Capacitances C / eps are made from admittances with the physical
// eta0 = mu0 c (FreeSpaceImpedance), as the simulation turns them back:
// the bars then have the admittances the design asks for, rather than ones
// 0.008 % off through the design run's rounded 376.7 ohms.
//
// Qt-free.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "Bars.h"
#include "ComblineData.h"
#include "DesignError.h"
#include "Housing.h"
#include "Response.h"

// How far one of the tapped design's searches ended from its aim, and
// whether that lies within the aim's tolerance. Value is NaN where the
// search found nothing to measure.
struct TMiss {
    double Value = std::numeric_limits<double>::quiet_NaN();
    bool Settled = false;
};

// The tuning of one end resonator, singly loaded in the array
// (MatchedTapDesign): the simulated external Q against the prototype's,
// settled within a part in 1e6, and the reflected delay's peak, settled
// when it was found and lies within 1e-7 of f0.
struct TEndSettling {
    TMiss ExternalQError;  // simulated Qe / prototype Qe - 1
    TMiss PeakShift;       // (peak - f0) / f0
};

// The refinement's targets for the whole filter's band (TapDesign).
inline constexpr double TappedCentreTarget = 0.002;  // |centre - f0| / f0
inline constexpr double TappedWidthTarget = 0.02;    // |width - bandwidth| / bandwidth
inline constexpr double TappedLossTarget = 0.02;     // dB beyond the ripple, or at f0 when maximally flat

// Whether the tapped design's searches settled: the tuning of both end
// resonators, and the simulated band of the whole filter against the
// refinement's targets (centre, width and loss).
struct TTappedSettling {
    TEndSettling Input;
    TEndSettling Output;
    bool BandFound = false;  // the simulated filter has a pass band inside the response window
    TMiss Centre;            // (centre - f0) / f0
    TMiss Width;             // (width - bandwidth) / bandwidth
    TMiss Loss;              // dB: worst in-band loss less the ripple (equal ripple), loss at f0 (maximally flat)
    bool EndsSettled() const
    {
        return Input.ExternalQError.Settled && Input.PeakShift.Settled && Output.ExternalQError.Settled &&
               Output.PeakShift.Settled;
    }
    bool BandSettled() const { return BandFound && Centre.Settled && Width.Settled && Loss.Settled; }
    bool Settled() const { return EndsSettled() && BandSettled(); }
};

struct TTappedDesign {
    TBarSection Bars;              // lines 1 .. n: n widths and n - 1 gaps, mm
    double TapInMm;                // tap on resonator 1, mm from its short-circuited end
    double TapOutMm;               // tap on resonator n, likewise
    std::vector<double> EndCapPf;  // resonating capacitance of each resonator 1 .. n, pF: its whole loading
    // The housing the bars are designed in: their open ends' fringe field
    // and the feed pins are part of the array (InHousing), and each
    // resonator's capacitor to fit is EndCapPf less its tip's own
    // (TappedCapacitorsToFitPf). None: the bare TEM bars, ideal taps.
    std::optional<THousing> Housing;
    TTappedSettling Settling;      // MatchedTapDesign: the ends' only; TapDesign: the band's too
    // In the housing: the open ends' capacitance matrix with every
    // capacitor in place (CapacitorTips.h), farads, n x n, solved once for
    // the design's bars; builds of it keep it. Empty: solved for the bars
    // wherever the array is made.
    std::vector<double> Tips;
    // In the housing: the capacitors' paths' inductance matrix
    // (CapacitorPath.h), henries, n x n, likewise solved once for the
    // design's bars and kept by its builds. Empty: solved where needed.
    std::vector<double> Paths;
};

// A design that has no tapped realisation; what() says why in plain words.
class TappedDesignError : public DesignError {
public:
    using DesignError::DesignError;
};

// The tapped design of a finished design run (LineLength in radians):
// MatchedTapDesign, refined against the whole filter's simulated band onto
// the targets above and on towards the band asked (its edges and its
// ripple); Settling says how far each search ended from its targets.
// Bars.Width[k] is resonator k + 1, Bars.Gap[k] lies between resonators
// k + 1 and k + 2. The taps can come out beyond the practical
// limits: IsPracticalTap says so. Throws a TappedDesignError, and nothing
// else of the design's errors, when no tapped bars exist: one resonator
// (n = 1), an external Q that no tap on the bar can give, bars the field
// solver cannot synthesise, a feed pin nearer the short-circuit wall than
// its own diameter (where it is no longer the feed Feed.h models; what()
// names the thinner pin that may build it); what() names the resonator or
// gap and why. The bars stand in the design's default housing
// (DefaultHousing), or in `housing`.
TTappedDesign TapDesign(const TComblineData& design);
TTappedDesign TapDesign(const TComblineData& design, const std::optional<THousing>& housing);

// The first tapped design: bars by the field solver, every resonator tuned
// to f0, the end resonators' taps and loading capacitances set so that the
// simulated external Q of each, singly loaded (SimulatedExternalQ), is the
// prototype's and its reflected delay peaks at f0. TapDesign refines it
// against the whole filter's response; this is the one to check the taps by.
TTappedDesign MatchedTapDesign(const TComblineData& design);
TTappedDesign MatchedTapDesign(const TComblineData& design, const std::optional<THousing>& housing);

// The network of n bars a tapped design builds, for the simulation: the
// field-solved Maxwell matrix of the bars, each resonator's loading
// capacitance, port 1 tapped on resonator 1 and port 2 on resonator n at
// TapInMm / LineLengthMm and TapOutMm / LineLengthMm of the line, lossless
// (set Q for losses); in the tapped design's housing, when it has one, the
// open ends' capacitance matrix and the feed pins in place (InHousing).
// Throws SimulationError for a design it cannot represent and a
// BarSynthesisError for bars it cannot solve.
TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped);
// The same with the bars' Maxwell matrix given (BarCapacitance of
// tapped.Bars, or one stepped along its shape derivative).
TLineArray TappedArray(const TComblineData& design, const TTappedDesign& tapped, const std::vector<double>& maxwell);

// The open ends' capacitance matrix of the tapped bars in their housing,
// their capacitors in place, farads, n x n (Tips, or CapacitorTips.h
// solved for the bars); empty without a housing.
std::vector<double> TappedTipCapacitance(const TComblineData& design, const TTappedDesign& tapped);
// Each resonator's capacitor to fit, pF: what EndCapPf leaves beyond its
// tip's own, behind the capacitor's current path
// (CapacitorToFitPf); EndCapPf itself without a housing.
std::vector<double> TappedCapacitorsToFitPf(const TComblineData& design, const TTappedDesign& tapped);
// The same with the tips' matrix (TappedTipCapacitance) found already.
std::vector<double> TappedCapacitorsToFitPf(const TComblineData& design, const TTappedDesign& tapped,
                                            const std::vector<double>& tips);

// The capacitance targets of the n-line array, C / eps: the self
// capacitances of resonators 1 .. n (inner ones as in the coupled-line
// network, the end ones without the end lines' terms, so that every
// resonator's total admittance is Y_a) and the mutual capacitances of the
// n - 1 gaps between them. Needs a finished run.
struct TTappedNetwork {
    std::vector<double> SelfCap;    // resonators 1 .. n
    std::vector<double> MutualCap;  // gaps between resonators k and k + 1, k = 1 .. n - 1
};
TTappedNetwork TappedNetwork(const TComblineData& design);
// The first targets of bars that stand in `housing`, before the bars are
// known: the neighbours' mutual capacitances raised by 1 / (1 - theta0
// tan theta0 dl / l) (dl the open ends' extension, OpenEnd.h; l the bars'
// length), each resonator's self
// capacitance lowered by what its mutuals gain, so that the lines and the
// tip-to-tip capacitance between them together keep the prototype's
// coupling at f0 and every resonator's whole admittance stays Y_a. The
// network itself without a housing.
TTappedNetwork TappedNetwork(const TComblineData& design, const std::optional<THousing>& housing);
// The targets that keep the couplings at f0 against the capacitors' current
// paths of `bars` and their tips (CapacitorPath.h, CapacitorTips.h): each
// capacitor's path raises its resonator's susceptance slope, neighbouring
// paths couple through their mutual inductance and neighbouring tips
// through their mutual capacitance with the capacitors in place (`tipsF`,
// farads for each gap; empty: solved for `bars`), so the lines' mutual
// capacitances are set to keep each coupling coefficient, their
// susceptance over the slope parameters, the prototype's. The tapped
// design's bars meet these targets for their own paths and tips
// (MatchedTapDesign passes until they do).
TTappedNetwork TappedNetwork(const TComblineData& design, const std::optional<THousing>& housing,
                             const TBarSection& bars, const std::vector<double>& tipsF = {});

// The external Q the prototype asks of the input (g0 g1 / w) and of the
// output (gn gn+1 / w).
double PrototypeExternalQ(const TComblineData& design, bool input);

// The simulated external Q of an end resonator of a tapped design, singly
// loaded: the whole field-solved array with the other resonators detuned
// far off (their open ends shorted), its own loading capacitance and the
// port at its tap; omega0 tau / 4 from the group delay of S11 at f0.
double SimulatedExternalQ(const TComblineData& design, const TTappedDesign& tapped, bool input);

// Where a workshop can place a tap: the bars' own limits are Bars.h's
// (PracticalGap, PracticalWidth); a tap no nearer either end of the bar
// than 3 % of its length.
inline constexpr double PracticalTapMargin = 0.03;
inline bool IsPracticalTap(double fractionOfLength)
{
    return fractionOfLength >= PracticalTapMargin && fractionOfLength <= 1 - PracticalTapMargin;
}
