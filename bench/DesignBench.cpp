// The cost of one design run beside its floor: the C library's long double
// functions that the 20-resonator equal-ripple run calls, called as often
// and with the run's own arguments. The ratio of the two is what the checked
// arithmetic and the bookkeeping of the stages add to the unavoidable work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BenchInputs.h"
#include "Design.h"

namespace {

void DesignRun(benchmark::State& state, const char* response)
{
    TComblineData d = BenchInputs(static_cast<int>(state.range(0)), response);
    for (auto _ : state) {
        d.LineLength = 45.0L;  // the run leaves radians in the record
        CalcFilter(d);
        benchmark::DoNotOptimize(d);
    }
}

void EqualRipple(benchmark::State& state) { DesignRun(state, "Tchebyscheff"); }
void MaximallyFlat(benchmark::State& state) { DesignRun(state, "Maximally Flat"); }

// The arguments of every library call of the n = 20 equal-ripple run, by
// function, recovered from one finished run (in plain long double: only
// their magnitudes matter for the cost of a call).
struct FloorArguments {
    std::vector<long double> sin, cos, tan, exp, log, sqrt;
};

FloorArguments ArgumentsOfEqualRippleRun()
{
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    TComblineData d = BenchInputs(20, "Tchebyscheff");
    CalcFilter(d);
    const int n = d.NumElements;
    const long double theta0 = d.LineLength;
    const long double x = d.Ripple / 17.37L;
    FloorArguments a;

    a.sqrt.push_back(d.Dielectric);  // line length in the insulator
    a.tan.push_back(theta0);         // loading capacitance
    // Prototype: e^x, ln coth x, e^(beta / 2n), the a_k and b_k sines, tanh(beta / 4).
    a.exp.push_back(x);
    a.log.push_back(std::cosh(x) / std::sinh(x));
    a.exp.push_back(d.Beta / (2 * n));
    for (int k = 1; k <= n; ++k) a.sin.push_back((2 * k - 1) * pi / (2 * n));
    for (int k = 1; k <= n - 1; ++k) a.sin.push_back(k * pi / n);
    a.exp.push_back(d.Beta / 4);
    // Network: tan and sin of theta0, the inner inverters, the end terms, cos theta0.
    a.tan.push_back(theta0);
    a.sin.push_back(theta0);
    for (int k = 1; k <= n - 1; ++k) a.sqrt.push_back(d.Inverter[k] * d.Inverter[k]);
    a.cos.push_back(theta0);
    a.sqrt.push_back(d.Dielectric);
    a.sqrt.push_back(d.Inverter[0]);
    a.sqrt.push_back(d.Inverter[n]);
    // Geometry: tanh and ln for every gap.
    for (int k = 0; k <= n; ++k) {
        a.exp.push_back(0.7856L * d.MutualCap[k]);
        a.log.push_back(std::tanh(0.7856L * d.MutualCap[k]));
    }
    // Loss: sqrt f0.
    a.sqrt.push_back(d.CentreFreq);
    return a;
}

long double FloorCalls(const FloorArguments& a)
{
    long double sum = 0;
    for (long double v : a.sin) sum += sinl(v);
    for (long double v : a.cos) sum += cosl(v);
    for (long double v : a.tan) sum += tanl(v);
    for (long double v : a.exp) sum += expl(v);
    for (long double v : a.log) sum += logl(v);
    for (long double v : a.sqrt) sum += sqrtl(v);
    return sum;
}

std::size_t CallCount(const FloorArguments& a)
{
    return a.sin.size() + a.cos.size() + a.tan.size() + a.exp.size() + a.log.size() + a.sqrt.size();
}

void Floor(benchmark::State& state)
{
    const FloorArguments a = ArgumentsOfEqualRippleRun();
    for (auto _ : state) benchmark::DoNotOptimize(FloorCalls(a));
    state.counters["calls"] = static_cast<double>(CallCount(a));
}

// The ratio itself, robust against a busy machine: short batches of runs
// and of floors alternate, and the fastest batch of each counts.
void RunOverFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int batch = 64;
    const FloorArguments a = ArgumentsOfEqualRippleRun();
    TComblineData d = BenchInputs(20, "Tchebyscheff");
    double bestRun = 1e300, bestFloor = 1e300;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            d.LineLength = 45.0L;
            CalcFilter(d);
            benchmark::DoNotOptimize(d);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(FloorCalls(a));
        const auto t2 = Clock::now();
        bestRun = std::min(bestRun, std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
        bestFloor = std::min(bestFloor, std::chrono::duration<double, std::nano>(t2 - t1).count() / batch);
    }
    state.counters["run_ns"] = bestRun;
    state.counters["floor_ns"] = bestFloor;
    state.counters["ratio"] = bestRun / bestFloor;
}

}  // namespace

BENCHMARK(EqualRipple)->Arg(5)->Arg(20);
BENCHMARK(MaximallyFlat)->Arg(5)->Arg(20);
BENCHMARK(Floor);
BENCHMARK(RunOverFloor)->Iterations(2000);
