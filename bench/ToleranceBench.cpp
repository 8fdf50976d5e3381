// The Monte Carlo of the builds (Tolerance.h) on the benchmark design of
// BenchInputs.h, field-solved bars with the conductor loss of the unloaded
// Q, the default tolerances: 1000 builds of n resonators on 2 worker
// threads (the cost is per build: one field solution of n + 2 bars, the
// response window's measurement of the band on 100 (n + 2) + 1001
// frequencies, the 401 points of the envelope), and the sensitivities.
// TappedBuilds: the same for the tapped bars in their housing, whose
// simulation follows the capacitors' paths across frequency.
#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "Tolerance.h"

namespace {

constexpr std::size_t FieldSolved = 2;  // Realisations()'s "Field-solved bars"
constexpr std::size_t TappedBars = 3;   // and its "Tapped bars"

TTolerancePlan BenchPlan(int n, std::size_t realisation = FieldSolved)
{
    const TDesignBuild build(FinishedBenchDesign(n));
    return PlanTolerances(build, {realisation, false});
}

void RunBuilds(benchmark::State& state, std::size_t realisation)
{
    const TTolerancePlan plan = BenchPlan(static_cast<int>(state.range(0)), realisation);
    TMonteCarloSettings settings;
    settings.Builds = static_cast<int>(state.range(1));
    settings.Threads = 2;
    for (auto _ : state) benchmark::DoNotOptimize(RunMonteCarlo(plan, settings));
}

void Builds(benchmark::State& state) { RunBuilds(state, FieldSolved); }
void TappedBuilds(benchmark::State& state) { RunBuilds(state, TappedBars); }

void SensitivityTable(benchmark::State& state)
{
    const TTolerancePlan plan = BenchPlan(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Sensitivities(plan));
}

}  // namespace

BENCHMARK(Builds)->Args({8, 1000})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Builds)->Args({3, 100})->Args({5, 100})->Args({8, 100})->Args({12, 100})->Args({20, 100})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TappedBuilds)->Args({5, 100})->Args({20, 100})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SensitivityTable)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
