// The OBJECTS value reader: the fields sscanf would take with "%f,%f,%d,%d,%d,%d,%d", in any
// locale, with huge numbers held to their type's range.
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "course/custom/EObjectValue.h"

namespace {

// Runs EObjectValue::Read over a table of texts and compares the field count, the two floats and
// the five integers with what sscanf would give. Further tests cover float rounding and a locale
// whose decimal sign is a comma. Reading ends at the first field that does not fit, and the fields
// after it keep their defaults.
constexpr int M = EObjectValue::kMissing;
const float kInf = std::numeric_limits<float>::infinity();

struct ValueCase {
    std::string text;
    int count;
    float first, second;
    int numbers[5];
};

TEST(EObjectValue, ReadsTheFieldsThatSscanfWouldRead)
{
    // Unread floats stay 0 and so does the first integer, while the other four integers stay M. An
    // unfinished exponent ends the reading even before a comma: "1e,2" yields one field. In
    // "1,2,1,-9999" the count is 4 although the last number equals M, so only the count tells it
    // from an unread field.
    const ValueCase cases[] = {
        {"10,4,1,30,0,-1,0", 7, 10, 4, {1, 30, 0, -1, 0}},
        {"5", 1, 5, 0, {0, M, M, M, M}},
        {"5,2", 2, 5, 2, {0, M, M, M, M}},
        {"", 0, 0, 0, {0, M, M, M, M}},
        {"abc", 0, 0, 0, {0, M, M, M, M}},
        {"1,2,3,4,5,6,7,8,9", 7, 1, 2, {3, 4, 5, 6, 7}},
        // White space is skipped before a number, never before a comma.
        {" \t 1.5,\t 2.25, 3 ,4", 3, 1.5f, 2.25f, {3, M, M, M, M}},
        {"1.5 ,2", 1, 1.5f, 0, {0, M, M, M, M}},
        // Float forms.
        {".5,5.", 2, 0.5f, 5, {0, M, M, M, M}},
        {"+2.5e1,-2E-2", 2, 25, -0.02f, {0, M, M, M, M}},
        {"1e,2", 1, 1, 0, {0, M, M, M, M}},
        {"1e+,2", 1, 1, 0, {0, M, M, M, M}},
        {".,2", 0, 0, 0, {0, M, M, M, M}},
        {"-,2", 0, 0, 0, {0, M, M, M, M}},
        {"0x10,2", 1, 0, 0, {0, M, M, M, M}},
        {"nan,inf", 0, 0, 0, {0, M, M, M, M}},
        {"inf,2", 0, 0, 0, {0, M, M, M, M}},
        // An integer field stops at what is not a digit.
        {"1,2,3.5,4", 3, 1, 2, {3, M, M, M, M}},
        {"1,2,+3,-4,x", 4, 1, 2, {3, -4, M, M, M}},
        {"1,2,1,-9999", 4, 1, 2, {1, M, M, M, M}},
        // Out of range.
        {"1,2,3,99999999999999999999,-99999999999999999999,2147483647,-2147483648", 7, 1, 2,
         {3, INT_MAX, INT_MIN, INT_MAX, INT_MIN}},
        {"2147483648,-2147483649", 2, 2147483648.0f, -2147483649.0f, {0, M, M, M, M}},
        {"1e39,-1e39", 2, kInf, -kInf, {0, M, M, M, M}},
        {"1e-50,-1e-50", 2, 0, -0.0f, {0, M, M, M, M}},
        {"1e99999999999999999999,1e-99999999999999999999", 2, kInf, 0, {0, M, M, M, M}},
        {"1" + std::string(400, '0') + ",0." + std::string(400, '0') + "1", 2, kInf, 0, {0, M, M, M, M}},
        {"0." + std::string(40, '0') + "1" + std::string(45, '0') + ",1", 2, 1e-41f, 1, {0, M, M, M, M}},
    };
    for (const ValueCase& c : cases) {
        // Cut to 80 characters because some texts hold hundreds of zeros.
        SCOPED_TRACE(c.text.substr(0, 80));
        EObjectValue v;
        EXPECT_EQ(v.Read(c.text.c_str()), c.count);
        EXPECT_EQ(v.m_fFirst, c.first);
        // Equality treats -0.0 and 0 as the same, so the sign is compared separately.
        EXPECT_EQ(std::signbit(v.m_fFirst), std::signbit(c.first));
        EXPECT_EQ(v.m_fSecond, c.second);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(v.m_nNumbers[i], c.numbers[i]) << "number " << i + 3;
    }
    EObjectValue none;
    EXPECT_EQ(none.Read(nullptr), 0);
}

// Neither number is exact in binary, so a result kept in double precision would differ from these
// float constants.
TEST(EObjectValue, FloatsAreRoundedAsFloats)
{
    EObjectValue v;
    ASSERT_EQ(v.Read("10.1,0.05"), 2);
    EXPECT_EQ(v.m_fFirst, 10.1f);
    EXPECT_EQ(static_cast<double>(v.m_fSecond), static_cast<double>(0.05f));
}

TEST(EObjectValue, ALocaleWithADecimalCommaChangesNothing)
{
    // Copied, because later setlocale calls may overwrite the returned string.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EObjectValue w;
    const int n = w.Read("2.5,3.75,1");
    // Restored before the checks, so that the changed locale does not reach them or later tests.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(n, 3);
    EXPECT_EQ(w.m_fFirst, 2.5f);
    EXPECT_EQ(w.m_fSecond, 3.75f);
}

}  // namespace
