#include <gtest/gtest.h>

#include <cmath>

#include "Design.h"

namespace {

// A complete set of inputs as the input window leaves them: degrees, MHz, mm.
TComblineData Inputs(int n, const char* response, long double ripple, long double f0, long double bandwidth,
                     long double degrees, long double b = 10.0L, long double er = 1.0L,
                     const char* material = "Copper")
{
    TComblineData d{};
    d.NumElements = n;
    d.ResponseType = response;
    d.Ripple = ripple;
    d.CentreFreq = f0;
    d.Bandwidth = bandwidth;
    d.LineLength = degrees;
    d.GPSpacing = b;
    d.Dielectric = er;
    d.Material = material;
    return d;
}

}  // namespace

TEST(Record, ValueInitialisedRecordIsZeroFilled)
{
    const TComblineData data{};
    EXPECT_EQ(data.NumElements, 0);
    EXPECT_TRUE(data.ResponseType.empty());
    EXPECT_EQ(data.MaterialFactor, 0.0L);
    EXPECT_EQ(data.G[21], 0.0L);
}

TEST(DesignRun, BandEdgesAtOneTenthBandwidth)
{
    TComblineData d = Inputs(3, "Maximally Flat", 0, 1000, 100, 45);
    CalcFilter(d);
    EXPECT_EQ(d.FracBandwidth, 0.1L);
    EXPECT_EQ(d.LowerFreq, 950.0L);
    EXPECT_EQ(d.UpperFreq, 1050.0L);
}

TEST(DesignRun, EndCapAndLineLengthAt100MHzAnd45Degrees)
{
    TComblineData d = Inputs(3, "Maximally Flat", 0, 100, 10, 45);
    CalcFilter(d);
    EXPECT_EQ(d.EndCap, 22.8L);
    EXPECT_EQ(d.LineLengthMm, 374.75L);  // one eighth of 2998 mm
}

TEST(DesignRun, MaximallyFlatElementValues)
{
    TComblineData d = Inputs(5, "Maximally Flat", 0, 1000, 100, 45);
    CalcFilter(d);
    EXPECT_EQ(d.G[0], 1.0L);
    EXPECT_NEAR(static_cast<double>(d.G[3]), 2.0, 1e-18);
    EXPECT_EQ(d.G[6], 1.0L);
}

TEST(DesignRun, UnloadedQOfCopper)
{
    TComblineData d = Inputs(3, "Maximally Flat", 0, 100, 10, 45);
    CalcFilter(d);
    EXPECT_EQ(d.UnloadedQ, 323.0L);
}

TEST(DesignRun, CountOutsideRangeIsRefused)
{
    TComblineData d = Inputs(21, "Maximally Flat", 0, 100, 10, 45);
    try {
        CalcFilter(d);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Number of Elements must be between 1 and 20");
    }
    EXPECT_EQ(d.LineLength, 45.0L);
}
