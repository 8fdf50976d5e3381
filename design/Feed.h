// The feed: a connector's centre pin, a straight round pin of diameter d
// normal to the ground planes, from the lower plane (where the connector's
// outer conductor ends) to the bar it feeds, h = b / 2 long. Against the
// ideal tap of the TEM model, where the port's current enters the bar's
// node directly, the pin adds the inductance of its own length in series
// with the port: 12 degrees of line at 2 GHz for b = 10 mm, short enough to
// be the inductance it is. Its inductance is the closed form Goldfarb and
// Pucel ("Modeling via hole grounds in microstrip", IEEE Microwave and
// Guided Wave Letters 1, 1991) hold against measurement for a round post of
// radius r from a conductor to its ground plane,
//   L = (mu0 / 2 pi) [h ln((h + sqrt(r^2 + h^2)) / r) + 1.5 (r - sqrt(r^2 + h^2))],
// a round conductor's partial self-inductance after Rosa and Grover
// (Inductance Calculations, 1946) with the post's own return; for a pin far
// thinner than long it is (mu0 h / 2 pi)(ln(2h / r) - 3/2). The default
// pin in a 10 mm housing, 1.44 nH, is 18 ohms at 2 GHz: it raises the
// external Q of an ideal tap by (1 + (X / 50)^2), 13 %, as a full-wave model
// of a tapped filter shows against its TEM design. The pin's capacitance
// to the planes around it is left out: its own stored electric energy is a
// small part of the bar's at the tap.
//
// Qt-free.
#pragma once

// The pin's inductance in henries: lengthMm long, diameterMm across (both
// positive; mm).
double PinInductance(double lengthMm, double diameterMm);

// The pin of a design between planes bMm apart: b / 2 long.
double FeedPinInductance(double bMm, double diameterMm);

// Where the pin feeds a line at its open end (the coupled form's input and
// output lines), the node sees the port through it as y = Y_A / (1 + j x),
// x = omega0 L Y_A: a conductance Y_A / (1 + x^2), which is within 1 % of
// Y_A's match for x up to 0.2 and 0.5 dB of return loss at x = 0.36 the
// default pin's, and an inductive susceptance -Y_A x / (1 + x^2), which
// detunes the input line's coupling to resonator 1. A capacitor at that
// open end of Y_A x / (1 + x^2) / omega0 takes the susceptance up at f0;
// farads, for a pin of `inductance` henries at omega0 rad/s.
double PinCompensatingCapacitance(double inductance, double omega0);
