// The filter as it stands in its box, for a solver that builds it in three
// dimensions: the housing, the bars, the capacitors to fit and the feed
// pins, in millimetres and picofarads.
//
// Coordinates: the bars stand on the short-circuit wall, which is the
// origin of every height (the distance along a bar); the housing's inner
// height is the ground-plane spacing b, the bars strips of zero thickness
// in its mid-plane. Across the housing, the lines are listed left to
// right, each by the distance of its left edge from the first line's outer
// edge; the side walls stand SideClearance beyond the outer edges of the
// first and last line, the end wall EndClearance beyond the open ends.
// A port is a round feed pin from the lower ground plane to its line, its
// axis at the port's height, normal to the ground planes.
//
// Qt-free.
#pragma once

#include <vector>

#include "Realisation.h"

struct TBoxLine {
    double LeftEdgeMm;      // from the first line's outer edge
    double WidthMm;
    double CapacitorPf;     // to fit at the open end, to ground; 0 where none
    double CapacitorInsetMm;  // the capacitor set in from each edge of the bar (CapacitorInsetMm)
};

struct TBoxPort {
    int Line;               // index into TBoxModel::Lines
    double HeightMm;        // pin axis from the short-circuit wall
};

struct TBoxModel {
    double CentreFreqMHz;
    double BandwidthMHz;
    double GPSpacingMm;     // b, the housing's inner height
    double Dielectric;      // relative permittivity filling the housing
    double BarLengthMm;     // from the short-circuit wall to the open ends
    double EndClearanceMm;  // open ends to the end wall
    double SideClearanceMm; // outer lines' outer edges to the side walls
    double PinDiameterMm;
    std::vector<TBoxLine> Lines;
    TBoxPort In;
    TBoxPort Out;

    double InnerLengthMm() const { return BarLengthMm + EndClearanceMm; }
    double InnerWidthMm() const;
};

// The realisations a box can be built of: the field-solved bars with their
// coupled input and output lines, or the tapped resonator bars.
enum class TBoxRealisation { CoupledLines, Tapped };

// The box of a design's realisation in the build's housing (Housing.h): its
// bars and each one's capacitor to fit (what the resonator needs less what
// its tip's fringe field already gives), the end and side walls at their
// clearances, the feed pins of the housing's diameter; the coupled lines
// fed at the open ends of the input and output lines (the pins' axes one
// radius inside the tips), the tapped bars at their taps. Throws as the
// realisation's bars do (BarSynthesisError, TappedDesignError).
TBoxModel BoxModelOf(const TDesignBuild& build, TBoxRealisation realisation);

// The two realisations of BoxModelOf.
TBoxModel CoupledBoxModel(const TDesignBuild& build);
TBoxModel TappedBoxModel(const TDesignBuild& build);

// The realisation a box is built of for a simulated choice: the tapped bars
// for "Tapped bars", the field-solved coupled lines for every other.
TBoxRealisation BoxRealisationOf(const TSimulationChoice& choice);
