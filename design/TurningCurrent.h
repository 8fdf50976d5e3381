// The bars' current turning into their capacitors, and the mutual
// inductance it gives neighbouring bars.
//
// Along the line each bar carries the line's current, crowded at its edges
// as its charge is (1 / pi sqrt((x - x1)(x2 - x)) across a strip). At the
// tip it leaves the bar through the capacitor, uniformly over the
// capacitor's span, which is set in from the bar's edges (CapacitorPath.h).
// In between it turns: over the last part of the line the bar's sheet
// current K has a part across the bar that carries the edges' current in to
// the span. The bar is a perfect conductor, so K is the sheet current of
// least magnetic energy that brings the line's current in and takes the
// capacitor's out (the quasi-static form of a vanishing tangential field on
// the sheet).
//
// The turning currents of neighbouring bars face each other at their
// facing edges, flowing the opposite ways across the two bars (each edge's
// current turns in towards its own span), and a bar that carries no
// current of its own turns eddies that shield it. This adds to the paths'
// mutual inductance a part that the line's current stopping straight at
// the tip (MutualPathKernel) does not have. In arrays of three and four
// bars rung in openEMS, the paths' mutual inductance is 1.9 to 2.1 times
// that of uniform currents; the straight stop of the line's current gives
// 1.56 to 1.65 times, and the turning currents 1.87 to 2.01 times.
//
// The field. Lengths in units of b, the bars in the mid-plane between the
// planes at +-1/2. A horizontal current element has its images at z = n
// with the sign (-1)^n, so two of them a distance rho apart in the plane
// couple through
//   G(rho) = sum over n of (-1)^n / sqrt(rho^2 + n^2) = 1 / rho + R(rho),
// R smooth: R(rho) = -2 sum over k of binom(-1/2, k) eta(2k + 1) rho^2k
// below rho = 0.6 (the images' distances expanded; eta the alternating
// zeta function, eta(1) = ln 2) and, by Poisson's formula, 4 sum over odd m
// of K0(m pi rho), less 1 / rho, above it. The inductance of unit currents
// is (mu0 b / 4 pi) times the integral of K . K' G over both sheets.
//
// The solution. On each of the two bars, over the last TurningWindowOfB b
// of the line, a stream function psi with K = (-d psi / dy, d psi / dx), y
// along the bar towards the tip. The line's current is the pair's own TEM
// distribution (SolveBarField): a unit current on one bar and none on the
// other, whose charge (and so current) is then plus on one side and minus
// on the other. psi is that distribution's integral across the bar (psi_J)
// where the window begins, 0 on each bar's left edge and its current on
// its right edge, and at the tip the capacitor's (psi_U, rising linearly
// across its span; 0 on the bar without current). Inside, psi is bilinear
// on a mesh graded to the bars' edges and to the tip, free, and set by the
// least energy; behind the window the line's current runs on unchanged for
// TurningLeadOfB b more (beyond it the coupling to the window is below
// exp(-3 pi), 1e-4 of it). Two cells couple by the integral of 1 / rho over
// both in closed form (its fourth integral at the differences of their
// corners) where they are near, by the product of their areas over their
// centres' distance where they are apart, and by R at their centres.
//
// The end term. The line's current stopping straight at the tip takes
// F_h(J, J) (CapacitorPath.h, over the two distributions) from the pair's
// mutual inductance; the turning changes that by the cross term of the
// least energy less the same with psi_J throughout the window. Their sum,
// -F_h(J, J) + that change, is the pair's end term (TurnedEndKernel), in
// place of MutualPathKernel's straight stop of single strips' crowded
// currents.
//
// Qt-free.
#pragma once

#include "Bars.h"

inline constexpr double TurningWindowOfB = 1.0;
inline constexpr double TurningLeadOfB = 3.0;

// The end term of two neighbouring bars' paths' mutual inductance over
// mu0 b / 4 pi, their currents turning into their capacitors: `pair` holds
// the two bars (two widths, one gap, mm, b its GPSpacing). The mesh is
// fixed, and so is the cost (about ten milliseconds).
double TurnedEndKernel(const TBarSection& pair);

// R(rho) of the header, rho >= 0 in units of b.
double TurningKernelRemainder(double rho);
