// Library start-up and shutdown: the log categories come and go, and shutdown can run twice.
#include <gtest/gtest.h>

#include "foundation/log/TKXLog.h"
#include "startup/TKXStartup.h"

TEST(LibStartup, InitRegistersTheLogAndTermFreesEverythingOnce)
{
    EXPECT_EQ(TKX_LibInit(), 0);
    EXPECT_NE(TKX_FindLogCategory(TKX_LOG_DEF), nullptr);
    EXPECT_NE(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
    TKX_LibTerm();
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_DEF), nullptr);
    TKX_LibTerm();  // nothing is left: nothing is freed twice
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
}
