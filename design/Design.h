// The design run of a comb-line band-pass filter (Matthaei's comb-line
// design equations with Getsinger's coupled-bar capacitances).
//
// CalcFilter fills a record whose inputs are set: band quantities and line
// length, then the stages in order -- CalcGValues (low-pass prototype),
// CalcNetwork (self and mutual capacitances of the line array),
// CalcGeometry (bar widths and gaps), CalcLoss (unloaded Q and loss).
// Each stage reads and writes named fields of the record and returns
// nothing. A floating-point fault stops the run at the faulting operation
// with an exception derived from std::exception whose what() is the
// message (DesignError.h); fields written before keep their new values.
//
// Pieces: ComblineData.h the record; Constants.h every constant, the
// response types and the materials; Checked.h the checked extended
// arithmetic in which every stage is written, the one place where faults
// are detected; Resonator.h the closed forms of a resonator (loading
// capacitance, slope parameter, angular frequency, degrees) and Getsinger.h
// the closed-form bars, each written once for the run's checked reals and
// the simulation's doubles; Design.cpp the run and its band quantities;
// GValues.cpp, Network.cpp, Geometry.cpp and Loss.cpp one stage each.
// Outside the run:
// Response.h simulates a finished design's response; Bars.h solves the
// field of the bar cross-section and synthesises bars whose field-solved
// capacitances are the network's, from the closed-form bars of the run;
// Tapped.h builds the same prototype as n bars fed at taps on the end
// resonators; InputRanges.h names the real input a fault of the run
// follows from.
// resonators; Realisation.h turns a finished design into what is built;
// Findings.h names the inputs no filter can have and simulates the design
// as the results window prints it; Wording.h writes the numbers of the
// core's messages, every limit's figure from its constant.
#pragma once

#include "ComblineData.h"
#include "Constants.h"
#include "DesignError.h"

// Each refuses a NumElements outside 1..20 with ElementCountError before it
// writes anything.
void CalcFilter(TComblineData& data);
void CalcGValues(TComblineData& data);
void CalcNetwork(TComblineData& data);
void CalcGeometry(TComblineData& data);
void CalcLoss(TComblineData& data);

// The loading capacitance each resonator needs, in pF, unrounded:
// Y_a / (2 pi f0 tan theta0) of a record after the run (f0 in MHz, theta0
// in radians). EndCap is this to 0.1 pF. A fault throws as in the run.
long double LoadingCapacitance(const TComblineData& data);
