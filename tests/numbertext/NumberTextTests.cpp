#include <gtest/gtest.h>

#include "NumberText.h"

TEST(TextToInteger, RefusesEmptyText)
{
    EXPECT_THROW(TextToInteger(""), EConvertError);
}
