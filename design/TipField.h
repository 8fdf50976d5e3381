// The three-dimensional field of the bars' open ends: a quasi-static
// boundary-element solution of the tip region of an array of bars.
//
// The bars are strips of zero thickness on the mid-plane between grounded
// planes b apart, all ending at the same open-end plane x = 0, the grounded
// end wall at x = s beyond it. Everything is in units of b and eps.
//
// The Green's function: the potential in the mid-plane of a unit point
// charge on the mid-plane, times eps. Its image series (the charge's
// alternating images in the two planes, at z = n b with sign (-1)^n) is
//   G(rho) = (1 / 4 pi) sum over all n of (-1)^n / sqrt(rho^2 + n^2),
// and its modal form (the eigenfunctions cos(m pi z), m odd, of the space
// between the planes, each with the two-dimensional Green's function
// K0(m pi rho) / 2 pi of its decay and the normalisation 2 / b of cos^2) is
//   G(rho) = (1 / pi) sum over odd m > 0 of K0(m pi rho),
// which falls as exp(-pi rho). Near rho = 0, G = 1 / (4 pi rho) + R(rho),
// R the images' smooth sum, whose Taylor series in rho^2 has the
// alternating zeta values eta(2k + 1) of the images' distances:
//   R(rho) = -(1 / 2 pi) sum over k of binom(-1/2, k) eta(2k + 1) rho^2k
// (radius of convergence 1, the nearest images' distance).
//
// The solution: the charge on each bar is the uniform line's charge
// sigma_inf(y) (the transverse solution on the same panels across the
// bars, with the planes' two-dimensional Green's function
// ln coth(pi |d| / 2) / 2 pi, which is G integrated along the line) plus
// an excess tau(x, y) that the tip and the end wall leave, and that decays
// into the lines as exp(-pi |x|), over the last 3 b of each bar. The
// panels are equal steps of t in the cosine maps y = y0 + w (1 - cos pi t)
// / 2 across each bar and x = -3 b (1 - cos(pi t / 2)) along it, and the
// charge per dt is constant on each: the basis has the edge's 1 / sqrt
// singularity at the strip edges and the tip (across a strip, the
// isolated strip's own Chebyshev weight). tau is solved by collocation at
// the panels' middles, the wall by the charge's odd image in x = s. Near a
// point each panel's charge is split into 4 x 4 rectangles of constant
// density, whose 1 / (4 pi r) is integrated in closed form and their
// smooth remainder R by Gauss' rule; farther Gauss' rule in t. The tips' capacitance matrix, over
// eps b, is the excess charge on each line with one line at unit
// potential and the others grounded.
//
// Against the open ends' finite-width model (OpenEnd.h, every line
// extended by the wide strip's dl): the wide strip agrees, but the corners
// add about 40 % of what dl times the strip's edge fringe would, so that
// the tip of a bar about b wide is 15 to 20 % below the model's (a
// finite-difference solution of a strip b wide agrees with this one to
// 0.1 %: 1.034 eps b against the model's 1.275).
//
// Qt-free.
#pragma once

#include <vector>

#include "Bars.h"

// G(rho) of the header, rho in units of b, rho > 0: the program's
// evaluation (R from its Taylor series below rho = 1/2, the modal form
// above, each tabulated once and interpolated).
double MidPlanePointPotential(double rhoOverB);

// The modal form summed directly (std::cyl_bessel_k), for rho > 0.
double MidPlanePointPotentialModes(double rhoOverB);

// The mesh of the tip solution: `refinement` multiplies the panels across
// and along each bar (1: the program's own); `window` neighbours on each
// side of a tip are solved with it (a negative window: all lines). Each
// line couples strongly only to its neighbours, and the grounded lines
// beyond them shield the rest.
struct TTipMesh {
    int Refinement = 1;
    int Window = 1;
};

// The tips' capacitance over eps b, m x m row-major, column k the excess
// charges with line k at unit potential, not symmetrised (collocation is
// reciprocal only to its discretisation error); `panels` the largest
// number of panels one solve used. Throws SimulationError when a solve
// would need more than MaxTipPanels panels.
struct TTipSolution {
    std::vector<double> Capacitance;
    int Panels = 0;
};
TTipSolution SolveTips(const TBarSection& bars, double clearanceOverB, const TTipMesh& mesh = {});

inline constexpr int MaxTipPanels = 4000;
