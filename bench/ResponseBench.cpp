// What the response window costs when it opens or follows a new design:
// the plotted sweep of 1001 frequencies, and the measurement of the pass
// band (a finer grid, the edges and every ripple peak refined), for the
// largest array, 20 resonators (a 22 x 22 complex solve per frequency).
#include <benchmark/benchmark.h>

#include "Design.h"
#include "Response.h"

namespace {

TComblineData TwentyResonators()
{
    TComblineData d{};
    d.NumElements = 20;
    d.ResponseType = "Tchebyscheff";
    d.Ripple = 0.1L;
    d.CentreFreq = 1000.0L;
    d.Bandwidth = 100.0L;
    d.LineLength = 45.0L;
    d.GPSpacing = 10.0L;
    d.Dielectric = 1.0L;
    d.Material = "Copper";
    CalcFilter(d);
    return d;
}

void Sweep1001(benchmark::State& state)
{
    const TComblineData design = TwentyResonators();
    const TResponseNetwork network(design);
    const TFrequencyWindow window = ResponseWindowRange(design);
    for (auto _ : state)
        benchmark::DoNotOptimize(SweepResponse(network, window.First, window.Last, 1001));
}

void Measure(benchmark::State& state)
{
    const TComblineData design = TwentyResonators();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureResponse(design));
}

}  // namespace

BENCHMARK(Sweep1001)->Unit(benchmark::kMillisecond);
BENCHMARK(Measure)->Unit(benchmark::kMillisecond);
