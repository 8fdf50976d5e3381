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
// Pieces: ComblineData.h the record; Checked.h the checked extended
// arithmetic in which every stage is written, the one place where faults
// are detected; Design.cpp the run and its band quantities; GValues.cpp,
// Network.cpp, Geometry.cpp and Loss.cpp one stage each. Outside the run:
// Response.h simulates a finished design's response; Bars.h solves the
// field of the bar cross-section and synthesises bars whose field-solved
// capacitances are the network's, from the closed-form bars of the run.
#pragma once

#include <array>
#include <string_view>

#include "ComblineData.h"
#include "DesignError.h"

inline constexpr long double TerminalAdmittance = 0.02L;   // Y_A, 50 ohm source and load
inline constexpr long double ResonatorAdmittance = 0.0143L; // Y_a, about 70 ohm resonator lines

// The resonator materials, in the order the input window lists them, and
// their factors: the skin depths relative to one another (square roots of
// the resistivities), so the unloaded Q falls as the factor grows.
inline constexpr std::array<std::string_view, 4> MaterialNames = {"Aluminium", "Brass", "Copper", "Silver"};
inline constexpr std::array<long double, 4> MaterialFactors = {8.7L, 13.4L, 6.95L, 6.76L};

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
