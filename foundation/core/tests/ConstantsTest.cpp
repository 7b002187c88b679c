// The unit factors and matrices: stored values and the derived factors' consistency.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/core/TKXConstants.h"
#include "foundation/core/TKXMatrixConstants.h"

// Pins the unit factors to literal doubles by exact equality, so a factor off by even one bit
// fails here, then checks that the two rotation-speed factors undo each other and that the
// matrices hold zeros and an identity.
TEST(Constants, FactorsHoldTheirValues)
{
    struct Case {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"kInvPi", kInvPi, 0.3183098861837907},
        {"kInchesPerCm", kInchesPerCm, 0.39370078740157477},
        {"kYardsPerMeter", kYardsPerMeter, 1.0936132983377078},
        {"kFeetPerMeter", kFeetPerMeter, 3.280839895013123},
        {"kRadiansPerDegree", kRadiansPerDegree, 0.017453292519943295},
        {"kDegreesPerRadian", kDegreesPerRadian, 57.29577951308232},
        {"kTwoPi", kTwoPi, 6.283185307179586},
        {"kInvTwoPi", kInvTwoPi, 0.15915494309189535},
        {"kMinutesPerSecond", kMinutesPerSecond, 0.016666666666666666},
        {"kHoursPerSecond", kHoursPerSecond, 0.0002777777777777778},
        {"kDaysPerSecond", kDaysPerSecond, 1.1574074074074073e-05},
        {"kMetersPerMile", kMetersPerMile, 1609.344},
        {"kMpsPerMph", kMpsPerMph, 0.44704},
        {"kMphPerMps", kMphPerMps, 2.236936292054402},
        {"kRpmPerRadPerSec", kRpmPerRadPerSec, 9.549296585513721},
        {"kRadPerSecPerRpm", kRadPerSecPerRpm, 0.10471975511965977},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(Constants, ReciprocalSpeedFactorsMultiplyToOne)
{
    // nextafter(1.0, 2.0) - 1.0 is the gap between 1 and the next double, so the product of the
    // two rounded factors may miss 1 by at most that one step.
    EXPECT_LE(std::fabs(kRpmPerRadPerSec * kRadPerSecPerRpm - 1.0), std::nextafter(1.0, 2.0) - 1.0);
    static_assert(kMpsPerMph == 0.44704);
}

TEST(Constants, MatricesAreZeroAndIdentity)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(kZeroMatrix[i], 0.0f) << i;
        // In a flat 4x4 array the diagonal sits at indices 0, 5, 10 and 15, so i = 5 expects 1 and
        // i = 6 expects 0.
        EXPECT_EQ(kIdentityMatrix[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }
}
