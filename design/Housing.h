// The housing the bars stand in, as the design builds it: the two ground
// planes b apart (its inner height), the short-circuit wall every bar
// stands on, an end wall a clearance beyond the bars' open ends and side
// walls a clearance beyond the outer lines; and the feed pins, the
// connectors' centre pins, straight round pins from the lower ground plane
// to the bar they feed. The open ends' fringe field (OpenEnd.h) sees the
// end wall; the side walls, two ground-plane spacings out, hold almost none
// of the bars' field (the mid-plane potential of a line charge falls as
// exp(-pi d / b): 0.2 % of it reaches 2b) and are not simulated.
//
// Qt-free.
#pragma once

#include <vector>

#include "Response.h"

// What a user chooses of the housing, in mm.
struct THousing {
    double EndClearanceMm = 0;   // open ends to the end wall
    double SideClearanceMm = 0;  // outer edge of each outer line to its side wall
    double PinDiameterMm = 0;    // the feed pins
};

// The connector's centre pin a builder fits by default: 0.050 in, the
// centre conductor of the common 0.141 in semi-rigid cable and panel jacks.
inline constexpr double DefaultPinDiameterMm = 1.27;

// The housing of a design of ground-plane spacing b (mm) unless a user
// says otherwise: the end wall b beyond the open ends, the side walls 2b
// beyond the outer lines.
inline THousing DefaultHousing(double b) { return {b, 2 * b, DefaultPinDiameterMm}; }

// Whether a length of the housing is a positive finite number of mm.
inline bool IsHousingLength(double mm) { return mm > 0 && mm < 1e300; }

// Whether every clearance and the pin diameter is one.
inline bool IsBuildableHousing(const THousing& housing)
{
    return IsHousingLength(housing.EndClearanceMm) && IsHousingLength(housing.SideClearanceMm) &&
           IsHousingLength(housing.PinDiameterMm);
}

// The inner dimensions of the housing, mm: from the short-circuit wall to
// the end wall (the bars' length and the end clearance), from side wall to
// side wall (the bars' total width, outer edge to outer edge, and the two
// side clearances), and between the ground planes.
struct THousingSize {
    double BarLengthMm;
    double InnerLengthMm;
    double InnerWidthMm;
    double InnerHeightMm;
};

inline THousingSize HousingSize(const THousing& housing, double b, double barLengthMm, double barsWidthMm)
{
    return {barLengthMm, barLengthMm + housing.EndClearanceMm, barsWidthMm + 2 * housing.SideClearanceMm, b};
}

// The array of bars `bare` (its EndCap each tip's whole loading: the
// resonating capacitance where a capacitor is fitted, 0 where none is;
// its ports at their taps) standing in the housing: `tips` is the open
// ends' capacitance matrix, farads (OpenEndCapacitance), whose off-diagonal
// entries become the array's TipCoupling and whose diagonal loads each line
// without a capacitor (the input and output lines of the coupled form); the
// feed pins of diameter PinDiameterMm stand in series with both ports, each
// at its tap (FeedAt). A line with a capacitor keeps its EndCap: its
// capacitor to fit (CapacitorToFitPf) with its current path loads the tip
// with EndCap less the tip's own at f0. `paths` is the capacitors' path
// inductance matrix, henries (CapacitorPathInductance), whose loading the
// simulation follows across frequency (TLineArray::CapacitorPath); empty,
// each capacitor loads its tip as at f0 at every frequency.
TLineArray InHousing(TLineArray bare, const std::vector<double>& tips, const std::vector<double>& paths, double bMm,
                     double barLengthMm, const THousing& housing);

// The feed pin at a port tapped `tapFraction` of the way up bars
// barLengthMm long, between planes bMm apart (FeedPinInductance of Feed.h
// in the housing's inner length), henries.
double FeedAt(double tapFraction, double bMm, double barLengthMm, const THousing& housing);

// The capacitor to fit at a tip, pF: what the resonating capacitance (the
// whole loading the resonator needs, pF) leaves beyond the tip's fringe
// field (the diagonal entry of the open ends' matrix, farads), C_n, made
// good behind the capacitor's own path, pathHenries in series with it
// (CapacitorPath.h): C / (1 - omega0^2 L C) = C_n at f0 (MHz), so C = C_n
// / (1 + omega0^2 L C_n). Where the fringe leaves nothing to fit, C_n.
double CapacitorToFitPf(double resonatingPf, double tipFarads, double pathHenries, double f0MHz);

// The height of a feed pin's axis above the short-circuit wall where it
// feeds a line at its open end: the pin wholly under the bar, its axis a
// radius below the tip.
inline double OpenEndPinHeightMm(double barLengthMm, const THousing& housing)
{
    return barLengthMm - housing.PinDiameterMm / 2;
}
