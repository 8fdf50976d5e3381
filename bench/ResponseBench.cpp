// What the response window costs when it opens or follows a new design:
// the plotted sweep of 1001 frequencies, and the measurement of the pass
// band (a finer grid, the edges and every ripple peak refined), for the
// largest array, 20 resonators (a 22 x 22 complex solve per frequency).
#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "Design.h"
#include "Response.h"

namespace {

TComblineData TwentyResonators()
{
    TComblineData d = BenchInputs(20, "Tchebyscheff");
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
