// The design run end to end: its worked examples, the state a record carries
// from one run to the next, and the bounds of the 22-entry arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "DesignInputs.h"
#include "Roundings.h"

TEST(Record, ValueInitialisedRecordIsZeroFilled)
{
    const TComblineData data{};
    EXPECT_EQ(data.NumElements, 0);
    EXPECT_TRUE(data.ResponseType.empty());
    EXPECT_TRUE(data.Material.empty());
    EXPECT_EQ(data.MaterialFactor, 0.0L);
    EXPECT_EQ(data.Wavelength, 0.0L);
    for (int k = 0; k < ArraySize; ++k) {
        EXPECT_EQ(data.G[k], 0.0L);
        EXPECT_EQ(data.ChebB[k], 0.0L);
    }
}

// The format's 64-bit mantissa is only worth as much as the precision
// control of the x87 unit, which some systems set to 53 bits at start-up.
TEST(Record, ArithmeticRoundsTo64Bits)
{
    volatile long double one = 1, half_ulp = 0x1p-64L;
    EXPECT_NE(one + 0x1p-63L, one);
    EXPECT_EQ(one + half_ulp, one);  // the tie rounds to even
}

// Worked examples. Every expected figure is rounded by the run (to 0.01 mm,
// 0.1 pF, a whole Q, 0.01 dB) and lies well away from a rounding boundary,
// so they hold exactly; the raw values were worked out in high precision.
struct WorkedExample {
    const char* name;
    DesignInputs inputs;
    long double TComblineData::*field;
    long double expected;
    // The run stops with a DesignError after it wrote the field; any other
    // row must run to its end.
    bool expectsFault = false;
};

// A case prints as its name (gtest would dump its bytes in every listing).
void PrintTo(const WorkedExample& example, std::ostream* out) { *out << example.name; }

class WorkedExamples : public testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, Hold)
{
    const WorkedExample& example = GetParam();
    TComblineData d = example.inputs.Record();
    if (example.expectsFault)
        EXPECT_THROW(CalcFilter(d), DesignError);
    else
        EXPECT_NO_THROW(CalcFilter(d));
    EXPECT_EQ(d.*example.field, example.expected);
}

DesignInputs At(long double f0, long double bandwidth, long double degrees, long double er = 1.0L,
                const char* material = "Copper", long double b = 10.0L)
{
    DesignInputs in = MaximallyFlat(2);
    in.f0 = f0;
    in.bandwidth = bandwidth;
    in.degrees = degrees;
    in.er = er;
    in.material = material;
    in.b = b;
    return in;
}

INSTANTIATE_TEST_SUITE_P(
    DesignRun, WorkedExamples,
    testing::Values(
        // A bandwidth of a tenth of f0: w = 0.1, band edges at 0.95 f0 and 1.05 f0.
        WorkedExample{"FracBandwidth", At(1000, 100, 45), &TComblineData::FracBandwidth, 0.1L},
        WorkedExample{"LowerFreq", At(1000, 100, 45), &TComblineData::LowerFreq, 950},
        WorkedExample{"UpperFreq", At(1000, 100, 45), &TComblineData::UpperFreq, 1050},
        WorkedExample{"LowerFreqBelowZero", At(100, 300, 45), &TComblineData::LowerFreq, -50},
        // Y_a / (2 pi f0 tan theta0) = 22.759 pF at 100 MHz and 45 degrees; -45 rounds toward zero.
        // A negative angle then stops the run in the network, after the loading capacitance.
        WorkedExample{"EndCap", At(100, 10, 45), &TComblineData::EndCap, 22.8L},
        WorkedExample{"EndCapNegativeAngle", At(100, 10, -45), &TComblineData::EndCap, -22.7L, true},
        // One eighth of the 2998 mm free-space wavelength.
        WorkedExample{"LineLengthMm", At(100, 10, 45), &TComblineData::LineLengthMm, 374.75L},
        // In the insulator the wavelength is sqrt(er) shorter: 37.475 mm / sqrt(2.2).
        WorkedExample{"LineLengthMmInDielectric", At(1000, 100, 45, 2.2L), &TComblineData::LineLengthMm, 25.27L},
        WorkedExample{"Wavelength", At(100, 10, 45), &TComblineData::Wavelength, 2.998L},
        // Q = sqrt(f0) 4.61 b 0.7 x 6.95 / factor: 322.7 for Copper at 100 MHz and 10 mm.
        WorkedExample{"QCopper", At(100, 10, 45, 1, "Copper"), &TComblineData::UnloadedQ, 323},
        WorkedExample{"QAluminium", At(100, 10, 45, 1, "Aluminium"), &TComblineData::UnloadedQ, 258},
        WorkedExample{"QBrass", At(100, 10, 45, 1, "Brass"), &TComblineData::UnloadedQ, 167},
        WorkedExample{"QSilver", At(100, 10, 45, 1, "Silver"), &TComblineData::UnloadedQ, 332},
        WorkedExample{"QAt1000MHz", At(1000, 100, 45), &TComblineData::UnloadedQ, 1020},
        // 4.343 (g1 + g2) / Q / w with g1 = g2 = sqrt 2, Q = 323, w = 0.1: 0.3803 dB.
        WorkedExample{"InsertionLoss", At(100, 10, 45), &TComblineData::InsertionLoss, 0.38L}),
    [](const testing::TestParamInfo<WorkedExample>& info) { return std::string(info.param.name); });

TEST(DesignRun, MaterialFactorIsTheMatchedMaterials)
{
    EXPECT_EQ(At(100, 10, 45, 1, "Brass").Run().MaterialFactor, 13.4L);
    EXPECT_EQ(At(100, 10, 45, 1, "Silver").Run().MaterialFactor, 6.76L);
}

// A quarter of 90 degrees is pi/4 to the last place: the conversion is
// degrees * pi / 180 in that order.
TEST(DesignRun, LeavesRadiansInLineLength)
{
    TComblineData d = At(100, 10, 45).Run();
    const long double pi = 3.141592653589793238462643383279502884L;
    EXPECT_EQ(d.LineLength, 45 * pi / 180);
    // A second run on the same record converts again: 45 degrees become
    // pi/4 * pi/180 radians, about 0.0137 degrees.
    CalcFilter(d);
    // pi^2 / 720 through the extended pi twice (one rounding each) and four
    // operations, one rounding each, plus the literal: 7.
    EXPECT_TRUE(WithinRoundings(d.LineLength, 0.01370778389040188697060345972205020991L, 7));
}

// 90 degrees is a radian value just above pi/2 (the extended pi lies above
// pi), whose tangent is a huge negative number: the loading capacitance
// rounds to 0 and does not fault.
TEST(DesignRun, NinetyDegreesGivesZeroEndCap)
{
    TComblineData d = At(100, 10, 90).Record();
    EXPECT_THROW(CalcFilter(d), InvalidOperationError);  // an obtuse comb line has no real gaps
    EXPECT_EQ(d.EndCap, 0.0L);
    EXPECT_EQ(d.LineLengthMm, 749.5L);  // a quarter of 2998 mm
}

// 180 degrees is the extended pi itself, above the true pi: tan is a tiny
// positive number (about 5e-20), so the loading capacitance is enormous and positive.
TEST(DesignRun, HundredEightyDegreesGivesHugeEndCap)
{
    TComblineData d = At(100, 10, 180).Record();
    EXPECT_THROW(CalcFilter(d), InvalidOperationError);
    EXPECT_GT(d.EndCap, 1e15L);
    EXPECT_TRUE(std::isfinite(d.EndCap));
}

// Whatever a run does not write keeps the value of the run before.
TEST(RecordState, MaximallyFlatRunKeepsTheEqualRippleScratch)
{
    TComblineData d = EqualRipple(5, 0.5L).Run();
    const long double beta = d.Beta, gamma = d.Gamma;
    long double chebB[ArraySize];
    for (int k = 0; k < ArraySize; ++k) chebB[k] = d.ChebB[k];
    EXPECT_NE(beta, 0.0L);

    MaximallyFlat(5).WriteTo(d);
    CalcFilter(d);
    EXPECT_EQ(d.Beta, beta);
    EXPECT_EQ(d.Gamma, gamma);
    for (int k = 0; k < ArraySize; ++k) EXPECT_EQ(d.ChebB[k], chebB[k]) << k;
    EXPECT_EQ(d.G[3], 2.0L);
}

TEST(RecordState, EntriesAboveTheSmallerRunKeepTheLargerRunsValues)
{
    TComblineData d = EqualRipple(8, 0.1L).Run();
    const long double g9 = d.G[9], selfCap9 = d.SelfCap[9], width8 = d.Width[8], spacing8 = d.Spacing[8];
    EqualRipple(3, 0.1L).WriteTo(d);
    CalcFilter(d);
    EXPECT_EQ(d.G[9], g9);
    EXPECT_EQ(d.SelfCap[9], selfCap9);
    EXPECT_EQ(d.Width[8], width8);
    EXPECT_EQ(d.Spacing[8], spacing8);
    EXPECT_EQ(d.G[4], 1.0L);  // the new load value of the odd 3-resonator prototype
}

// n = 20 touches index 21 and no further; n = 1 stays in lines 0..2. The
// arrays lie back to back in the record, so a stray index would not crash:
// every entry the run must not reach holds a marker.
TEST(ArrayBounds, RunsStayWithinLinesZeroToNPlusOne)
{
    constexpr long double marker = -777.25L;
    for (int n : {1, 20}) {
        TComblineData d = EqualRipple(n, 0.1L).Record();
        for (long double* array : {d.SlopeParam, d.SelfCap, d.MutualCap, d.G, d.Inverter, d.Spacing, d.Width,
                                   d.Fringe, d.ChebB})
            for (int k = 0; k < ArraySize; ++k) array[k] = marker;
        CalcFilter(d);

        const auto writtenExactly = [&](const long double* array, int first, int last) {
            for (int k = 0; k < ArraySize; ++k)
                EXPECT_EQ(array[k] != marker, k >= first && k <= last) << "n = " << n << ", index " << k;
        };
        writtenExactly(d.SlopeParam, 1, n);
        writtenExactly(d.SelfCap, 0, n + 1);
        writtenExactly(d.MutualCap, 0, n);
        writtenExactly(d.G, 0, n + 1);
        writtenExactly(d.Inverter, 0, n);
        writtenExactly(d.Spacing, 0, n);
        writtenExactly(d.Width, 1, n);
        writtenExactly(d.Fringe, 0, n);
        writtenExactly(d.ChebB, 1, n - 1);
    }
}
