// The open ends of the bars: the fringe field beyond each bar's tip, which
// the TEM model of the lines (Response.h) leaves out, as a capacitance
// matrix at the open ends.
//
// The end region is solved in its longitudinal section: a semi-infinite
// strip of zero thickness on the mid-plane between ground planes b apart,
// its open end a clearance s from the grounded end wall. By the method of
// moments on the strip, with the Green's function of the two planes
// (MidPlanePotential of Bars.h, the charge's alternating images) and the
// wall's image (the charge mirrored in x = s, of opposite sign), the
// strip's charge beyond what the uniform line would carry is the end
// capacitance per unit width, C_e / eps; it is the charge of a line
// extended by dl = C_e b / (4 eps) (the uniform line carries 4 eps / b per
// unit width, eps / (b / 2) on each face). Far from any wall the exact
// conformal map of the half-plane midway between two planes (Maxwell's
// parallel-plate edge) gives dl = (b / pi) ln 2 = 0.2206 b, which the
// solution reaches to 1e-7; the wall adds what it catches of the fringe
// field, which falls as exp(-pi x / b) beyond the tip: 0.3 % at s = b,
// 6 % at s = b / 2, three times the extension at s = b / 20.
//
// The finite width: each mode of the array of bars sees the end as the
// wide strip does (Altschuler and Oliner, "Discontinuities in the center
// conductor of symmetric strip transmission line", IRE Trans. MTT-8, 1960:
// the open end of a strip line is its line lengthened by the parallel-plate
// dl, to within a few per cent for strips wider than about half b). An
// extension dl of every line of Maxwell matrix C per unit length is the
// shunt capacitance matrix C dl at the open ends (the quasi-static limit of
// a short multiconductor section): its diagonal is each tip's own fringe
// to ground and to its neighbours, its off-diagonal entries the
// tip-to-tip capacitances, the input and output lines included. The
// bars' corners (the three-dimensional fringe at the tip's side edges) are
// left out; they add a few per cent of the end capacitance of a bar about
// b wide.
//
// Qt-free.
#pragma once

#include <vector>

// The longitudinal field solution for a clearance s (in units of b, s > 0;
// an infinite s: no end wall) with `panels` panels on the strip (0: the
// program's own choice): the end capacitance per unit width, C_e / eps,
// dimensionless, and the end extension dl / b = C_e / (4 eps).
struct TOpenEndSolution {
    double EndCapacitance = 0;  // C_e / eps per unit width
    double Extension = 0;       // dl / b
};
TOpenEndSolution SolveOpenEnd(double clearanceOverB, int panels = 0);

// The smallest clearance the solution takes, in units of b: a wall nearer
// the tip than this is not a clearance a housing is built with, and its
// field would need a finer mesh of the strip than the program's own.
inline constexpr double SmallestClearance = 0.05;

// dl / b for the end wall at clearanceMm beyond the open ends of bars
// between planes bMm apart: SolveOpenEnd at the program's mesh, kept for
// the last clearances asked (a tapped design asks for the same one many
// times). Throws SimulationError when the clearance is not a positive
// finite number at least SmallestClearance of b.
double EndExtension(double clearanceMm, double bMm);

// The open ends' capacitance matrix, farads, m x m row-major, of m bars
// whose Maxwell matrix per unit length over eps is `maxwell` (BarCapacitance),
// in a medium of relative permittivity er, between planes bMm apart, the
// end wall clearanceMm beyond the tips: eps0 er dl maxwell.
std::vector<double> OpenEndCapacitance(const std::vector<double>& maxwell, double er, double bMm, double clearanceMm);
