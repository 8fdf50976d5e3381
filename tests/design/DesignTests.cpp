#include <gtest/gtest.h>

#include "Design.h"

TEST(Record, ValueInitialisedRecordIsZeroFilled)
{
    const TComblineData data{};
    EXPECT_EQ(data.NumElements, 0);
    EXPECT_TRUE(data.ResponseType.empty());
    EXPECT_EQ(data.MaterialFactor, 0.0L);
    EXPECT_EQ(data.G[21], 0.0L);
}
