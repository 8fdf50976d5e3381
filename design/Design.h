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
// message; fields written before keep their new values.
#pragma once

#include "ComblineData.h"

inline constexpr long double TerminalAdmittance = 0.02L;   // Y_A, 50 ohm source and load
inline constexpr long double ResonatorAdmittance = 0.0143L; // Y_a, about 70 ohm resonator lines

void CalcFilter(TComblineData& data);
void CalcGValues(TComblineData& data);
void CalcNetwork(TComblineData& data);
void CalcGeometry(TComblineData& data);
void CalcLoss(TComblineData& data);
