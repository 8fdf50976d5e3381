// Bars from capacitances, confirmed by a field solution.
//
// The comb-line cross-section: bars of zero thickness (strips) side by side
// on the mid-plane between two grounded planes a distance b apart, no side
// walls. BarCapacitance solves the electrostatic field of such an array by
// the method of moments (Galerkin) and returns its Maxwell capacitance
// matrix; SynthesiseBars finds, by Newton's method on that field solution,
// the widths and gaps whose self and neighbour mutual capacitances are the
// ones the design run's network asks for (TComblineData::SelfCap and
// MutualCap), starting from Getsinger's closed-form bars.
//
// Every capacitance here is per unit length and divided by the permittivity
// of the medium (C / eps), like the record's. The solver works in units of
// b internally: C / eps depends on the widths and gaps over b only.
#pragma once

#include <vector>

#include "ComblineData.h"
#include "DesignError.h"

struct TBarSection {
    double GPSpacing;              // b, mm
    std::vector<double> Width;     // mm, lines 0 .. n+1
    std::vector<double> Gap;       // mm, gap k between line k and line k+1, k = 0 .. n
};

// Bars that cannot be solved or synthesised: the message says which line or
// gap and why, in plain words.
class BarSynthesisError : public DesignError {
public:
    using DesignError::DesignError;
};

// Maxwell capacitance matrix per unit length over eps, m x m for m bars,
// row-major: C[k][k] is line k's capacitance with every other line grounded,
// C[j][k] (j != k) minus the mutual capacitance. Any m >= 1 with
// Gap.size() = m - 1; widths, gaps and b must be finite and positive, no
// width more than WidestBar times b, no gap narrower than SmallestGap times
// b, and the field solution no larger than it solves in about a second
// (a BarSynthesisError says which limit a section crosses).
std::vector<double> BarCapacitance(const TBarSection& bars);

// Bars whose field-solved self capacitances (C[k][k] less the neighbour
// mutuals) and neighbour mutual capacitances equal the record's
// SelfCap[0..n+1] and MutualCap[0..n]; throws a BarSynthesisError with a
// plain message when no bars can give them.
TBarSection SynthesiseBars(const TComblineData& design);

// The same for any array of m = selfCap.size() lines (1 .. 22), with
// mutualCap.size() = m - 1 targets between neighbours, from the bars
// `firstGuess` (its GPSpacing is b, mm). A realisation other than the
// comb-line's end-coupled one (a tapped array of n lines) reuses it.
TBarSection SynthesiseBars(double b, const std::vector<double>& selfCap, const std::vector<double>& mutualCap,
                           const TBarSection& firstGuess);

// Getsinger's closed-form bars for the record's capacitances (the design
// run's own formulas, in double, from SelfCap and MutualCap rather than the
// rounded millimetres), with an outer fringe of 0.43 at the outer edges of
// lines 0 and n+1; the first guess of the synthesis.
TBarSection GetsingerBars(const TComblineData& design);

// The field solution behind BarCapacitance, for the shape derivatives.
// Edge coefficients: near an edge the charge density of line k is
// sigma / eps = K / sqrt(distance to the edge); LeftEdge[i * m + k] and
// RightEdge[i * m + k] are K at line k's edges (in units of b^(-1/2)) for
// unit potential on line i, all others grounded.
struct TBarField {
    int Lines = 0;
    std::vector<double> Capacitance;  // as BarCapacitance
    std::vector<double> LeftEdge;
    std::vector<double> RightEdge;
    int Unknowns = 0;  // of the Galerkin system: the modes of every bar's charge
    // The charge density itself: on line k, with unit potential on line i,
    // sigma / eps = sum over m of a_m T_m(u) / sqrt(1 - u^2), u running
    // from -1 at its left edge to 1 at its right; Modes[i * m + k] holds the
    // a_m, and HalfWidth[k] the line's half width in units of b.
    std::vector<std::vector<double>> Modes;
    std::vector<double> HalfWidth;
    // A bar wanted more modes than the solver gives one (a bar several b
    // wide beside a gap near SmallestGap) or more quadrature nodes: its
    // capacitances are then good to about 1e-6 rather than 1e-8.
    bool ResolutionCapped = false;
};
// modesPerBar > 0 fixes the number of Chebyshev modes of every bar's
// charge (to show the convergence); 0 chooses them for each bar's width and
// clearances.
TBarField SolveBarField(const TBarSection& bars, int modesPerBar = 0);

// The charge over eps on line `line`, with unit potential on line
// `driven`, between its left edge and the point `fraction` of its width
// from it (0 .. 1), in units of b: h (a_0 (pi - t) - sum over m >= 1 of
// a_m sin(m t) / m), u = cos t.
double ChargeAcross(const TBarField& field, int driven, int line, double fraction);

// dC / eps per unit outward displacement (in units of b) of one edge of
// line `line`, m x m row-major: (pi / 2) K^(i) K^(j) from the energy
// released as the edge advances (the electrostatic analogue of a
// mode-III crack), of the sign that makes an outward move a gain.
std::vector<double> EdgeDerivative(const TBarField& field, int line, bool rightEdge);

// The potential on the mid-plane at a distance d from a line charge q on it,
// per q / eps, both planes grounded: ln coth(pi |d| / 2b) / 2 pi, the sum of
// the charge's alternating images at y = +-b, +-2b, ...
double MidPlanePotential(double distance, double b);
// Its smooth part in units of b, for quadratures that integrate the
// logarithm in closed form: S(d) = ln(|d| coth(pi |d| / 2)), so that
// 2 pi MidPlanePotential(d, 1) = S(d) - ln |d|; S(0) = ln(2 / pi).
double SmoothMidPlaneKernel(double distanceOverB);

// The narrowest gap, relative to b, that the synthesis will use: below it
// the field solution of strips of zero thickness is not resolved to the
// synthesis' accuracy (and no real bar, having a thickness, behaves so).
inline constexpr double SmallestGap = 1e-4;

// Where a workshop can cut the bars, relative to b: gaps of 1 % of b and
// more, widths of 2 % of b and more. Finer ones the synthesis still gives,
// and the windows name them. A gap or bar finer than these is hard to hold
// to its dimension: the tolerance of the cut is a large part of it, and the
// field of a narrow gap changes fastest with it. Messages write the figures
// from these constants (PercentOfB, Wording.h).
inline constexpr double PracticalGap = 0.01;
inline constexpr double PracticalWidth = 0.02;
// Whether a gap, or a bar's width, in mm, is within its limit for a
// ground-plane spacing of b mm.
bool IsPracticalGap(double gapMm, double b);
bool IsPracticalWidth(double widthMm, double b);
// Whether every gap and width of the section is within those limits.
bool WithinPracticalLimits(const TBarSection& bars);

// The widest bar, relative to b, that the field solution takes (its
// quadratures grow with the width; a comb line's bars are about b wide).
inline constexpr double WidestBar = 20;
