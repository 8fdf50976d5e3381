// The tapped realisation of the benchmark design of BenchInputs.h
// (equal-ripple, 10 %, 45 degrees): the whole of TapDesign (n-line bars,
// the singly loaded ends, the refinement against the filter's band), its
// first, matched design alone, and the response of its network.
#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "Response.h"
#include "Tapped.h"

namespace {

void TappedDesign(benchmark::State& state)
{
    const TComblineData d = FinishedBenchDesign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TapDesign(d));
}

void MatchedDesign(benchmark::State& state)
{
    const TComblineData d = FinishedBenchDesign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MatchedTapDesign(d));
}

// One measurement of the tapped filter's band (a refinement step's unit).
void TappedBand(benchmark::State& state)
{
    const TComblineData d = FinishedBenchDesign(static_cast<int>(state.range(0)));
    const TResponseNetwork network(TappedArray(d, MatchedTapDesign(d)));
    for (auto _ : state) benchmark::DoNotOptimize(MeasureResponse(d, network));
}

}  // namespace

BENCHMARK(TappedDesign)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchedDesign)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(TappedBand)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
