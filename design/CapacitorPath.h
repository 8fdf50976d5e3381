// The loading capacitors' current path: the inductance in series with each
// capacitor fitted at a bar's tip, and between neighbouring capacitors,
// which the TEM model of the lines and its lumped capacitors leave out.
//
// The capacitor is built across the gap at the tip, from the bar to both
// ground planes: a sheet as wide as the bar less CapacitorInsetOfB b at
// each edge (a quarter of a narrow bar's width), CapacitorDepthOfB b deep
// along the bar, its current shared equally by its width (a capacitor of
// uniform plates at one voltage) and by the two planes. The bar's current
// at the tip, I, runs straight into it and turns: I / 2 up to one plane,
// I / 2 down to the other.
//
// The field is quasi-static (b is a small part of a wavelength), the
// planes perfect conductors, so each current has its images in them:
// the bar's current (horizontal) at z = n b with sign (-1)^n, the
// capacitor's (vertical) a current I / 2 reversing at every image of the
// bar. Energy is then Neumann's sum of the currents against all the
// images, and perpendicular currents do not couple: the horizontal and
// the vertical parts add. With the current uniform across a span, lengths
// in units of b, a the distance across the bars between two filaments:
// - the capacitor's vertical current, against its images and its
//   neighbours', (mu0 b / 4 pi) F_v(a), with
//     F_v(a) = sum over odd m of 4 / (m pi)^2 K0(m pi a)
//   (the reversing current's Fourier series in z, 4 / (m pi) sin(m pi z),
//   each harmonic's two-dimensional potential 2 K0(m pi a) and its
//   integral 2 / (m pi) over the real gap);
// - the bar's current stopping at the tip: Neumann's formula for two
//   parallel filaments ending together, l asinh(l / d) - sqrt(l^2 + d^2)
//   + d, is the line's own inductance l L' and an end term d / 2 for each
//   end, so the tip takes (mu0 b / 4 pi) sum over n of (-1)^n d_n, d_n =
//   sqrt(a^2 + n^2) the distance to image n. Its Abel sum (by Poisson's
//   formula, the transform of sqrt(a^2 + t^2) being -2 a K1(a w) / |w|) is
//   -F_h(a), with
//     F_h(a) = sum over odd m of 4 a / (m pi) K1(m pi a)
//   (F_h(0) = 1/2: the sum 1 - 2 + 2 - ... of |n|). The end takes some of
//   the line's inductance away, the turning current adds its own.
// The path's inductance matrix is (mu0 b / 4 pi) times the mean of
//   K(a) = F_v(a) - F_h(a)
// over the spans of the two capacitors. Below a = 1/2 both come from
// their series in a: F_h(a) = 1/2 - a + 2 sum over k >= 1 of
// binom(1/2, k) eta(2k - 1) a^2k (the images' distances expanded, eta the
// alternating zeta function, eta(1) = ln 2), and F_v from
// dF_v / da = -F_h(a) / a, integrated from a = 1/2.
//
// The trial currents. In its own path, the current the construction makes:
// the capacitor's uniform current, and the bar's current carried straight
// into it; and the currents the bar's line induces on its neighbours,
// which stop at their tips (InducedStopKernel). Between neighbouring paths, the bars' currents as they turn
// from the line's distribution, crowded at the edges, into the
// capacitors' spans: the sheet currents of least energy on the pair
// (TurningCurrent.h, NeighbourPathKernel). Farther pairs, which face each
// other across a bar, take the lines' crowded currents stopping straight
// at the tip (the weight 1 / sqrt((x - x1)(x2 - x)) across each bar, x1
// and x2 its edges; MutualPathKernel).
// Against openEMS (arrays of three and four bars rung without ports,
// their capacitors scaled by 1/2, 1 and 2: the paths' share of the
// loading does not change with C, the tips' goes as 1/C, which tells them
// apart), the self inductances are 1.06 to 1.09 of the uniform current's at
// 30 and 45 degrees (1.39 at 60 degrees in a 6 mm housing), and the mutual
// ones 1.9 to 2.1 of it. The crowded currents stopping straight give the
// mutual 1.56 to 1.65 of it, the turning ones 1.87 to 2.01 (for the
// designs of 30 to 60 degrees in 10 and 20 mm housings), which put the
// tapped filters' -3 dB bands in 3-D within 2 % of the program's, where
// the straight stop left them up to 5.6 % narrow. For a path's own
// inductance the straight stop of the crowded current would give 1.40 to
// 1.46 of the uniform one's, and the turning sheet about 1.8, which the
// rung modes' mean and the filters' centres refute (1.4 times would put
// the modes 0.4 to 0.6 % above the design's; the filters centre within
// 0.1 % of the program's with the uniform current's): the own inductance
// keeps the construction's uniform current, and what sets it apart from
// the sheet's least energy is not found. What openEMS does find is less
// simple: a bar alone, its capacitor scaled by 1/2 to 4, has 1.02 times
// the uniform current's on the fine mesh (edge cell b/80) but 1.14 and
// 1.16 times on meshes of b/160 and b/320; and on the fine mesh the own
// inductance rises with the neighbours, 1.04 and 1.13 times beside one
// 0.57 b and 0.23 b away, 1.18 between two 0.23 b away, of which the
// neighbours' induced currents stopping at their tips give 1.012, 1.075
// and 1.146. The
// capacitors fitted for their paths (CapacitorToFitPf) ring within 0.13 %
// of the design's modes at 45 degrees in a 10 mm housing, where they rang
// 0.8 % low without; at 30 degrees in a 20 mm housing their mean is 0.24 %
// low (1.9 % without). The paths raise each resonator's susceptance slope
// and couple neighbours through their mutual inductance, which the tapped
// design keeps its couplings against (TappedNetwork with the bars) and its
// simulation follows (TLineArray::CapacitorPath).
//
// Qt-free.
#pragma once

#include <vector>

#include "Bars.h"

// The capacitor's construction across the tip of a bar w wide: set in
// from each edge by the smaller of CapacitorInsetOfB b and w / 4
// (CapacitorInsetMm), and CapacitorDepthOfB b deep along the bar (the
// path's inductance takes the sheet as thin).
inline constexpr double CapacitorInsetOfB = 0.1;
inline constexpr double CapacitorDepthOfB = 1.0 / 40;
double CapacitorInsetMm(double widthMm, double bMm);

// K(a) of the header, a > 0 in units of b; and F_h(a), a >= 0.
double CapacitorPathKernel(double aOverB);
double StoppedCurrentKernel(double aOverB);
// F_h from its table: within 1e-10 of StoppedCurrentKernel, for the
// quadratures that take it thousands of times.
double TabulatedStoppedKernel(double aOverB);

// The mean of K(|x - x'|) over x in [lo1, hi1] and x' in [lo2, hi2], in
// units of b (lo < hi; the spans the same, or apart).
double MeanPathKernel(double lo1, double hi1, double lo2, double hi2);

// A current across the bars as nodes (in units of b) and each node's share.
struct TCurrentNodes {
    std::vector<double> At, Weight;
};
// The lines' TEM current of a field solution (SolveBarField of bars in
// units of b) whose lines stand at potentials `potentials` (over eps b per
// unit current: C^-1 of a unit current), as Gauss-Chebyshev nodes across
// each line (the charge's 1 / sqrt(1 - u^2) the rule's weight), each
// line's left edge `left` in units of b; only line `onlyLine`, or every
// line for -1.
TCurrentNodes LineCurrentNodes(const TBarField& field, const std::vector<double>& left,
                               const std::vector<double>& potentials, int onlyLine = -1);
// F_h over two currents: sum of their shares' products times
// F_h(|x - x'|).
double MeanStopped(const TCurrentNodes& one, const TCurrentNodes& other);

// The line's current on bar k induces on its neighbours currents of no
// net value, against it at their facing edges and with it at their far
// ones (the lines' TEM distribution with bar k alone carrying current).
// They stop at the neighbours' tips as bar k's stops at its, and their
// stop takes less from the path's energy than the bar's alone: F_h(J_k,
// J_k) - F_h(J, J), J the whole distribution and J_k its part on bar k,
// over the bars within two of k. It adds to bar k's own kernel; 0 for a
// bar alone.
double InducedStopKernel(const TBarSection& bars, std::size_t k);

// Where each line's capacitor stands across the bars, mm from the first
// line's outer edge.
struct TCapacitorSpan {
    double LeftMm;
    double RightMm;
};
std::vector<TCapacitorSpan> CapacitorSpans(const TBarSection& bars);

// The mutual kernel of two capacitors' paths over mu0 b / 4 pi: the mean
// of F_v over their spans less the mean of F_h over their bars' crowded
// currents, each bar from lo to hi, mm, b mm: the straight stop, which
// the paths' matrix takes for lines that are not neighbours.
double MutualPathKernel(const TCapacitorSpan& one, double oneLo, double oneHi, const TCapacitorSpan& other,
                        double otherLo, double otherHi, double b);

// The mutual kernel of neighbouring lines k and k + 1 of `bars` over
// mu0 b / 4 pi: the mean of F_v over their spans and the end term of their
// currents turning into the capacitors (TurningCurrent.h).
double NeighbourPathKernel(const TBarSection& bars, std::size_t k);

// The current paths' inductance matrix, henries, m x m row-major for the m
// lines of `bars`: the diagonal in series with each line's capacitor, the
// rest between them. Spans more than PathReachOfB b apart couple by less
// than 1e-10 of a capacitor's own and are left at 0.
inline constexpr double PathReachOfB = 8.0;
std::vector<double> CapacitorPathInductance(const TBarSection& bars);
// Its diagonal entry k alone, henries: what a capacitor fitted at line k
// is fitted for (the neighbours' turning currents are the costly part).
double CapacitorPathOwnInductance(const TBarSection& bars, std::size_t k);

// The capacitor that presents C_n (farads) at omega0 (rad/s) behind its
// path's self inductance L (henries): C / (1 - omega0^2 L C) = C_n, so
// C = C_n / (1 + omega0^2 L C_n).
inline double CapacitorBehindPath(double presentedFarads, double pathHenries, double omega0)
{
    return presentedFarads / (1 + omega0 * omega0 * pathHenries * presentedFarads);
}
