// What a finished design says of itself beyond the values of its run: the
// inputs no filter can have, which the run lets through and the results
// window and the exports name beside its values (ImpossibleInputs); and
// how the design as the results window prints it performs when simulated,
// against what was asked, with what builds it instead (PrintedPerformance).
//
// The texts write numbers with a decimal point whatever the locale; the
// windows put in their own separator (WithSeparator of NumberText.h).
//
// Qt-free.
#pragma once

#include <string>
#include <vector>

#include "ComblineData.h"
#include "Realisation.h"
#include "Response.h"

// One sentence per input of a finished run (LineLength in radians) that
// no filter can have, in the input window's order of the inputs; empty
// when there is none. The run's values stay as they are: these name what
// makes them unreal.
//   - a bandwidth of twice the centre frequency or more, whose lower band
//     edge is at or below 0 MHz;
//   - a negative ground-plane spacing (which gives a negative Q and loss);
//   - a ground-plane spacing of half a wavelength in the insulator at the
//     upper band edge or more: between the planes the parallel-plate TE1
//     and TM1 modes then propagate, and the design's lines are not TEM;
//   - a dielectric constant below 1, the vacuum's (no insulator has less).
// The other impossible inputs (a line length that would need a negative
// loading capacitance, a negative frequency or bandwidth, a dielectric of
// zero or less) stop the run with a fault.
std::vector<std::string> ImpossibleInputs(const TComblineData& design);

// The lossless simulation of one realisation, measured over the response
// window's span (MeasureResponse), or why it cannot be simulated.
struct TSimulatedBand {
    bool Simulated = false;
    std::string Refusal;        // when not Simulated: the realisation's reason
    TResponseFigures Figures;   // when Simulated
};

struct TPrintedPerformance {
    double AskedCentre = 0;      // MHz, the design's f0
    double AskedWidth = 0;       // MHz, the design's bandwidth
    double AskedReturnLoss = 0;  // dB, ReturnLossAtLevel(PassBandLevel)
    TSimulatedBand Printed;      // PrintedBars: the printed widths, gaps and end capacitance
    TSimulatedBand FieldSolved;  // FieldSolvedBars: the Bar Dimensions window's bars, exact capacitance
};

// Both simulations of a finished design: a sweep and a band measurement
// each, on the build's field-solved bars (solved on first use, kept).
TPrintedPerformance PrintedPerformance(const TDesignBuild& build);

// The results window's line: "Simulated as printed: centred on 2427.31 MHz
// (2400.00 MHz asked), 118.20 MHz wide (120.00 MHz asked), worst in-band
// return loss 6.70 dB (16.43 dB asked). The Bar Dimensions window gives
// bars and a capacitance that land on 2400.00 MHz." Frequencies and losses
// to the hundredth. Where a realisation cannot be simulated its refusal
// stands in its place, with what builds the design instead.
// PrintedPerformance simulates the realisations themselves (PrintedBars,
// FieldSolvedBars), whose refusals give the reason alone: where no coupled
// bars build the design, the line points to the tapped bars rather than
// search for them on every Calculate. (A maximally flat band is measured between its 3.01 dB
// points, so its worst in-band return loss is the asked 3.01 dB: its width
// tells how it misses.)
std::string PerformanceText(const TPrintedPerformance& performance);
