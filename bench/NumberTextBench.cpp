// The cost of the number texts: reading what a user types into the input
// window and formatting what the results window shows, for typical values
// and for the longest conversions the formats allow (a tie decided after
// thousands of digits, the largest and smallest magnitudes).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <string>
#include <vector>

#include "NumberText.h"

namespace {

#include "ExactTexts.inc"

// Texts as the design input window gets them.
const std::vector<std::string> kTypicalTexts = {"5", "0.1", "1000", "100", "45", "10", "2,08", "0.0143", "2.4E9"};

// Values as the results window shows them: element values, band edges in
// MHz, lengths in mm, capacitances in pF, an unloaded Q.
const std::vector<long double> kTypicalValues = {1.0315L, 1.1474L, 950.0L, 1050.0L, 74.948L, 0.89124L,
                                                 12.566L, 2.0544L,  -0.037L, 4123.5L, 1.5e9L};

void ReadTypical(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& text : kTypicalTexts)
            benchmark::DoNotOptimize(TextToReal(text, text.find(',') != std::string::npos ? ',' : '.'));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kTypicalTexts.size()));
}

void ReadText(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToReal(text, '.'));
}

void ReadHalfMinDenormalTie(benchmark::State& state) { ReadText(state, kHalfMinDenormal); }
void ReadLargest(benchmark::State& state) { ReadText(state, "1.18973149535723176502e4932"); }
void ReadSmallest(benchmark::State& state) { ReadText(state, "3.6451995318824746025e-4951"); }
void ReadLeadingZerosAndExponent(benchmark::State& state) { ReadText(state, "0." + std::string(4000, '0') + "1e4999"); }

void ReadRefusedOverflow(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            TextToReal(kOverflowThreshold, '.');
        } catch (const EConvertError& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}

void FormatTypical(benchmark::State& state)
{
    for (auto _ : state)
        for (long double value : kTypicalValues)
            benchmark::DoNotOptimize(FormatReal(value, '.'));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(kTypicalValues.size()));
}

void FormatValue(benchmark::State& state, long double value)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatReal(value, '.'));
}

void FormatLargest(benchmark::State& state) { FormatValue(state, LDBL_MAX); }
void FormatSmallestDenormal(benchmark::State& state) { FormatValue(state, LDBL_TRUE_MIN); }

}  // namespace

BENCHMARK(ReadTypical);
BENCHMARK(ReadHalfMinDenormalTie);
BENCHMARK(ReadLargest);
BENCHMARK(ReadSmallest);
BENCHMARK(ReadLeadingZerosAndExponent);
BENCHMARK(ReadRefusedOverflow);
BENCHMARK(FormatTypical);
BENCHMARK(FormatLargest);
BENCHMARK(FormatSmallestDenormal);
