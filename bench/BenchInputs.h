// The design the benchmarks run: 1000 MHz, 100 MHz wide, 0.1 dB ripple where
// equal-ripple, 45 degree lines, 10 mm ground-plane spacing, air, copper.
#pragma once

#include "ComblineData.h"
#include "Design.h"

inline TComblineData BenchInputs(int n, const char* response)
{
    TComblineData d{};
    d.NumElements = n;
    d.ResponseType = response;
    d.Ripple = 0.1L;
    d.CentreFreq = 1000.0L;
    d.Bandwidth = 100.0L;
    d.LineLength = 45.0L;
    d.GPSpacing = 10.0L;
    d.Dielectric = 1.0L;
    d.Material = "Copper";
    return d;
}

// The benchmark design of n resonators, equal-ripple, run to the end.
inline TComblineData FinishedBenchDesign(int n)
{
    TComblineData d = BenchInputs(n, "Tchebyscheff");
    CalcFilter(d);
    return d;
}
