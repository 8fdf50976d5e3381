// The feed: a connector's centre pin, a straight round pin of diameter d
// normal to the ground planes, from the lower plane (where the connector's
// outer conductor ends) to the bar it feeds, h = b / 2 long. Against the
// ideal tap of the TEM model, where the port's current enters the bar's
// node directly, the pin adds an inductance in series with the port.
//
// The pin feeds the bar from one plane only, while the bar's TEM field
// takes its current from both. Its current I is the sum of two halves of
// the housing's symmetry about the bars' mid-plane: I / 2 into the bar from
// each plane (two pins, one in each half, which feed the TEM field as the
// ideal tap does), and I / 2 from the lower plane to the upper one through
// the bar (a post the whole height b, which the bar, parallel to its
// field, does not stop), whose return runs round the housing's walls. The
// energies add: L = L_h / 2 + L_b / 4.
//
// L_h, a pin b / 2 long from a conductor to its ground plane, is the
// closed form Goldfarb and Pucel ("Modeling via hole grounds in
// microstrip", IEEE Microwave and Guided Wave Letters 1, 1991) hold against
// measurement for a round post of radius r,
//   L_h = (mu0 / 2 pi) [h ln((h + sqrt(r^2 + h^2)) / r) + 1.5 (r - sqrt(r^2 + h^2))],
// a round conductor's partial self-inductance after Rosa and Grover
// (Inductance Calculations, 1946) with the post's own return; for a pin
// far thinner than long it is (mu0 h / 2 pi)(ln(2h / r) - 3/2).
//
// L_b, the post from plane to plane, is that of a line current between the
// short-circuit wall and the end wall (a housing D long inside, the pin's
// axis t from the short-circuit wall): the magnetic field of a current
// normal to the planes is two-dimensional, and the walls, of which the
// nearest two bound it, carry its return; the strip's Green's function
// gives L_b = (mu0 b / 2 pi) ln((2 D / (pi r)) sin(pi t / D)), which is
// (mu0 b / 2 pi) ln(2 t / r) near one wall. The side walls, two clearances
// and more away, are left out.
//
// For the default pin in a 10 mm housing, tapped 3.3 mm from the short
// circuit, L_h / 2 = 0.72 nH and L_b / 4 = 1.16 nH: 1.88 nH, where openEMS
// finds 1.90 nH for the pin feeding one bar alone in its housing with its
// capacitor in place, its port in a gap of b / 10 (0.644 nH where this
// gives 0.654 for a 0.54 mm pin 0.9 mm up a bar in a 4 mm housing; with a
// gap of one cell, whose vacuum capacitance across the port the fit took
// as the pin's, 1.97 and 0.65 nH, and 5.34 nH where this gives 5.16 in a
// 20 mm housing); the half pin alone, 1.44 nH, would be a quarter short. Nearer the short-circuit wall than its own diameter a pin is no
// longer this feed (the tapped design refuses it there, Tapped.h). The pin's capacitance to the planes around
// it is left out: its own stored electric energy is a small part of the
// bar's at the tap.
//
// Qt-free.
#pragma once

// The pin's inductance in henries: lengthMm long, diameterMm across (both
// positive; mm).
double PinInductance(double lengthMm, double diameterMm);

// L_b of the header: a post the whole height bMm between planes, its axis
// axisMm from the short-circuit wall of a housing innerLengthMm long
// (0 < axis < inner length), henries; 0 for a pin within about its radius
// of a wall, which it then touches.
double PlaneToPlanePostInductance(double bMm, double diameterMm, double axisMm, double innerLengthMm);

// The feed pin of a design between planes bMm apart, its axis axisMm from
// the short-circuit wall of a housing innerLengthMm long: L_h / 2 + L_b / 4
// of the header, henries.
double FeedPinInductance(double bMm, double diameterMm, double axisMm, double innerLengthMm);

// Where the pin feeds a line at its open end (the coupled form's input and
// output lines), the node sees the port through it as y = Y_A / (1 + j x),
// x = omega0 L Y_A: a conductance Y_A / (1 + x^2), which is within 1 % of
// Y_A's match for x up to 0.2 and 0.5 dB of return loss at x = 0.36 the
// default pin's, and an inductive susceptance -Y_A x / (1 + x^2), which
// detunes the input line's coupling to resonator 1. A capacitor at that
// open end of Y_A x / (1 + x^2) / omega0 takes the susceptance up at f0;
// farads, for a pin of `inductance` henries at omega0 rad/s.
double PinCompensatingCapacitance(double inductance, double omega0);
