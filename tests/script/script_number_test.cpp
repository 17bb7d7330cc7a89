/*
 * Checks the two number readers. parseDigitsSaturated accepts only decimal digits, an empty string
 * giving 0, writes the value only on success and clamps at INT32_MAX whatever the leading zeros.
 * parseSaturated reads like atoi: it skips leading blanks, takes a sign and stops at the first
 * non-digit, but clamps to INT32_MIN or INT32_MAX instead of wrapping.
 */
#include "script/script_number.h"

#include <gtest/gtest.h>

#include <climits>

namespace kagami {
namespace {

TEST(ScriptNumber, DigitsSaturateInsteadOfWrapping) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"101", true, 101},
        {"2147483647", true, INT32_MAX},
        {"2147483648", true, INT32_MAX},
        {"4294967296", true, INT32_MAX},
        {"4294967297", true, INT32_MAX},
        {"99999999999999999999", true, INT32_MAX},
        {"0000000000000000000042", true, 42},
        {"-1", false, 0},
        {"1x", false, 0},
        {" 1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Preset to -7 so that a failed parse can be seen to leave the value untouched.
        int32_t value = -7;
        EXPECT_EQ(parseDigitsSaturated(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7);
    }
}

TEST(ScriptNumber, ArgumentsReadLikeAtoiButSaturate) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"500", 500},
        {"", 0},
        {"abc", 0},
        {"12ms", 12},
        {"  \t+7", 7},
        {"-25", -25},
        {"4294967296", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSaturated(c.text), c.value);
    }
}

} // namespace
} // namespace kagami
