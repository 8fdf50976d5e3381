// The bars' tips with their capacitors in place: the open ends' capacitance
// matrix of an array whose every tip carries its capacitor, from a
// finite-difference solution of the tip region.
//
// A capacitor built across the gap at a bar's tip (CapacitorPath.h: from
// the bar to both ground planes, as wide as the bar less an inset at each
// edge, b / 40 deep) holds the potential between the tip and the planes to
// its own, which falls evenly from the bar's to the planes'. That screens
// the tips from each other. The open ends' finite-width model (OpenEnd.h),
// every line extended by dl, gives neighbouring tips the lines' mutual
// capacitance over dl; with their capacitors in place they have a fifth to
// two fifths of it (this solution, extrapolated from 20 and 40 cells per
// b: 0.20 in a 10 mm housing at 45 degrees, 0.27 at 30 degrees in 20 mm,
// 0.39 at 60 degrees in 6 mm; the program's meshes give a tenth less). Each
// tip's own capacitance is then its bar's alone in the housing, to 0.3 %:
// the screened neighbours take nothing of it, where the model's extension
// of the array's Maxwell diagonal counts the fringe a bare tip has to its
// neighbours (it stands 4 % above at the gaps of 45 degree designs, 9 to
// 11 % above at the quarter-b gaps of 60 degree ones). Against openEMS
// (bars rung without ports, their capacitors scaled by 1/2 to 4, which
// tells the tips' capacitances, whose share of the loading goes as 1/C,
// from the capacitors' paths' inductances, whose share does not): a bar
// alone in a 10 mm housing 0.1037 pF at its tip, 0.99 of the model's end
// extension of the bar alone (0.1048 pF; the finer mesh, the fine one
// 0.1034), neighbouring pairs 0.98 to 0.99 of it, and arrays of three and
// four bars 0.98, 0.98 and 0.89 of the array's diagonal extension, in a
// fit whose mutual terms trade against each other; the modes' spread of
// the arrays whose couplings are kept against this solution and the paths'
// mutual inductance (CapacitorPath.h) within 3.4 % of the design's, where
// the model's tips leave them 4.3 % narrow to 14 % wide. The tapped design
// takes its tips' mutual capacitances from this solution and each tip's
// own from the model's end extension of its bar alone (Tapped.cpp), which
// the finite differences reach from below (3 to 4 % under it at 20 and 40
// cells).
//
// The solution, in units of b and eps: the upper half of the housing
// (the mid-plane a plane of symmetry) with a bar and its neighbours, zero-
// thickness strips on the mid-plane from 2 b behind the tips (where the
// excess charge of the tips has fallen to exp(-2 pi), 2e-6, and the field
// is the lines') to the tips, the end wall the clearance beyond them, side
// walls a ground-plane spacing beyond the outer edges; each capacitor held
// at the bar's potential times 1 - 2 |z| / b. Laplace's equation in the
// finite-volume form on a mesh through every edge of metal by the third
// rule (the last node of metal a third of a cell inside the edge, where a
// zero-thickness strip's charge is singular), cells no longer than h; one
// bar at unit potential, the others grounded; the conjugate-gradient
// solution. Each bar's charge, weighted on its capacitor by the
// capacitor's potential (the charges the capacitor's field carries to the
// bar's potential: the energy's share), less the uniform lines' charge
// over the same length, is its tip's. The tips' charges converge as h
// (own) and as sqrt(h) (mutual, set at the tips' corners): from meshes of
// 10 and 20 cells per b each is extrapolated, within 1 % (own) and 11 %
// (mutual) of the extrapolation from 20 and 40 (and that within 0.6 % of 40
// and 80's). The capacitors screen tips farther apart than neighbours; they
// are left uncoupled.
//
// Qt-free.
#pragma once

#include <vector>

#include "Bars.h"

// The mesh of one solution: cells per b, and whether the capacitors stand
// at the tips (false: bare tips, for checks against TipField.h).
struct TCapacitorTipsMesh {
    int CellsPerB = 20;
    bool Capacitors = true;
};

// The excess charges over eps b with bar k of `bars` at unit potential and
// its neighbours grounded, on one mesh: its own (Maxwell's diagonal) and
// each neighbour's tip-to-tip capacitance (the negative of its charge; 0
// where there is no neighbour). Throws SimulationError for a mesh beyond
// MaxTipCells cells or a solution that does not converge.
struct TTipCharges {
    double Own = 0;
    double Left = 0;
    double Right = 0;
};
TTipCharges CapacitorTipsOf(const TBarSection& bars, int k, double clearanceOverB, const TCapacitorTipsMesh& mesh);

// The tip-to-tip capacitance over eps b of each pair of neighbours k and
// k + 1 of `bars`, k = 0 .. m - 2, their tips the end wall clearanceOverB
// b beyond, every tip with its capacitor in place: the pair solved alone
// (a third bar beyond, grounded, moves it by 1e-4) on meshes of 10 and 20
// cells per b and extrapolated as sqrt(h).
std::vector<double> CapacitorTipsMutuals(const TBarSection& bars, double clearanceOverB);

inline constexpr int MaxTipCells = 4000000;
