// Placeholder until the design run lands.
#include "Design.h"
#include <stdexcept>

void CalcFilter(TComblineData&) { throw std::runtime_error("not implemented"); }
void CalcGValues(TComblineData&) { throw std::runtime_error("not implemented"); }
void CalcNetwork(TComblineData&) { throw std::runtime_error("not implemented"); }
void CalcGeometry(TComblineData&) { throw std::runtime_error("not implemented"); }
void CalcLoss(TComblineData&) { throw std::runtime_error("not implemented"); }
