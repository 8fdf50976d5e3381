// The openEMS model of a filter in its box (BoxModel.h): a self-contained
// Python script for Debian's python3-openems (openEMS 0.0.35) that builds
// the housing, the bars, the capacitors to fit and the feed pins, meshes
// them, runs the 3-D FDTD simulation and writes beside itself the
// Touchstone file of the result (.s2p) and the measured pass band (.json),
// measured as the response window measures it, with the program's own
// prediction of the same realisation beside it.
//
// The housing is the simulated volume, its six walls PEC; the bars are
// PEC sheets of zero thickness in the mid-plane, each capacitor the last
// cell of its bar's tip filled by two lumped halves, one to each ground
// plane (a capacitor to one plane alone adds the inductance of the other
// plane's return current round the walls), each feed a round
// PEC pin from a 50 ohm lumped port in a gap of b / 10 at the lower
// ground plane up to its bar. The mesh puts every strip edge a third of a
// cell inside the metal (the third rule), grades away from the edges,
// pins and mid-plane, and comes coarse (edge cell b / 40) or fine (b / 80).
//
// Qt-free; numbers are written with a full stop and 17 significant digits.
#pragma once

#include <string>
#include <vector>

#include "BoxModel.h"
#include "Realisation.h"

// What the program predicts of a realisation, lossless, measured as the
// script measures the 3-D result: the pass band at 3.01 dB and at the
// design's pass-band level (PassBandLevel), and the worst return loss in
// the band asked, f0 +- bandwidth / 2.
struct TBandMeasure {
    bool Found = false;
    double LowerMHz = 0;
    double UpperMHz = 0;
    double CentreMHz = 0;
    double WidthMHz = 0;
    double WorstReturnLossDb = 0;  // between the edges
};
struct TBoxPrediction {
    double PassBandLevelDb = 0;
    TBandMeasure At3dB;
    TBandMeasure AtLevel;
    double WorstReturnLossAskedDb = 0;
};

// The prediction of the array a realisation simulates, lossless.
TBoxPrediction PredictBox(const TComblineData& design, const TLineArray& array);
// The realisation's own array: FieldSolvedBars or TappedBars.
TBoxPrediction PredictBox(const TDesignBuild& build, TBoxRealisation realisation);

// The script; `comments` lead its header and its Touchstone file (the
// design's inputs, the program's version).
std::string OpenEmsScriptText(const TBoxModel& box, const TBoxPrediction& predicted,
                              const std::vector<std::string>& comments);
