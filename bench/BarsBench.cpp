// The field solvers (the lines' and their open ends') and the synthesis of
// the bars beside the design run that feeds them (design_bench): the
// benchmark design of BenchInputs.h, equal-ripple, with n + 2 lines.
#include <benchmark/benchmark.h>

#include "Bars.h"
#include "BenchInputs.h"
#include "CapacitorPath.h"
#include "Findings.h"
#include "TipField.h"

namespace {

// One field solution of the design's synthesised bars.
void FieldSolution(benchmark::State& state)
{
    const TBarSection bars = SynthesiseBars(FinishedBenchDesign(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(BarCapacitance(bars));
}

// Newton from Getsinger's closed-form bars to the network's capacitances.
void Synthesis(benchmark::State& state)
{
    const TComblineData d = FinishedBenchDesign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SynthesiseBars(d));
}

// What the results window finds on each Calculate, off its thread: the
// printed and the field-solved bars, each simulated and its band measured,
// after the synthesis (a new build each time, as each Calculate makes).
void PrintedDesignPerformance(benchmark::State& state)
{
    const TComblineData d = FinishedBenchDesign(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PrintedPerformance(TDesignBuild(d)));
}

// The three-dimensional solution of the open ends of the same bars, the
// end wall b beyond the tips (SolveTips, not the kept copy).
void TipSolution(benchmark::State& state)
{
    const TBarSection bars = SynthesiseBars(FinishedBenchDesign(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(SolveTips(bars, 1.0));
}

// The inductance matrix of the same bars' capacitor paths, which each
// table, cut list and model of capacitors to fit asks for once.
void CapacitorPaths(benchmark::State& state)
{
    const TBarSection bars = SynthesiseBars(FinishedBenchDesign(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(CapacitorPathInductance(bars));
}

}  // namespace

BENCHMARK(CapacitorPaths)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedDesignPerformance)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(TipSolution)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(FieldSolution)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Synthesis)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
