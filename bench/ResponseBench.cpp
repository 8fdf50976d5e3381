// What the response window costs when it opens or follows a new design:
// the plotted sweep of 1001 frequencies, and the measurement of the pass
// band (a finer grid, the edges and every ripple peak refined), for the
// largest array, 20 resonators: the network as designed (tridiagonal),
// with and without the conductor loss of its unloaded Q, and the
// field-solved bars (a dense 22 x 22 Maxwell matrix).
#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "Design.h"
#include "Realisation.h"
#include "Response.h"

namespace {

TComblineData TwentyResonators()
{
    TComblineData d = BenchInputs(20, "Tchebyscheff");
    CalcFilter(d);
    return d;
}

// The arrays the window simulates: 0 as designed, 1 with its losses,
// 2 the field-solved bars with their losses.
TLineArray ArrayOf(const TComblineData& design, int which)
{
    switch (which) {
    case 1:
        return WithUnloadedQ(DesignedArray(design), design);
    case 2:
        return WithUnloadedQ(FieldSolvedBars(TDesignBuild(design)), design);
    default:
        return DesignedArray(design);
    }
}

void Sweep1001(benchmark::State& state)
{
    const TComblineData design = TwentyResonators();
    const TResponseNetwork network(ArrayOf(design, static_cast<int>(state.range(0))));
    const TFrequencyWindow window = ResponseWindowRange(design);
    for (auto _ : state)
        benchmark::DoNotOptimize(SweepResponse(network, window.First, window.Last, 1001));
}

void Measure(benchmark::State& state)
{
    const TComblineData design = TwentyResonators();
    const TResponseNetwork network(ArrayOf(design, static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureResponse(design, network));
}

}  // namespace

BENCHMARK(Sweep1001)->ArgName("array")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Measure)->ArgName("array")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
