/*
 * Reads decimal text into 32-bit integers that clamp at the limits instead of wrapping. Digits are
 * summed in 64 bits and capped after each step, so no count of digits can overflow.
 * parseDigitsSaturated accepts digits only, and parseSaturated reads the way atoi does.
 */
#include "script/script_number.h"

#include <cstdint>
#include <limits>

namespace kagami {
namespace {

constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool parseDigitsSaturated(std::string_view text, int32_t& value) {
    int64_t accumulated = 0;
    for (char c : text) {
        if (!isDigit(c)) {
            return false;
        }
        // Once past the limit the value stays there, however many digits follow.
        accumulated = accumulated * 10 + (c - '0');
        // Capping at kMax + 1 keeps the next step, at most (kMax + 1) * 10 + 9, well inside int64.
        if (accumulated > kMax) {
            accumulated = kMax + 1;
        }
    }
    value = static_cast<int32_t>(accumulated > kMax ? kMax : accumulated);
    return true;
}

int32_t parseSaturated(std::string_view text) {
    size_t i = 0;
    // Blank, plus tab through carriage return (tab, LF, VT, FF, CR), the isspace set of the C
    // locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One past INT32_MAX is exactly -INT32_MIN, so the negative limit needs no special case.
    int64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kMax + 1) {
            magnitude = kMax + 1;
        }
    }
    // "-2147483648" gives magnitude kMax + 1, which negates to exactly kMin. "+2147483648" gives
    // kMax + 1 and is clamped to kMax.
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > kMax) {
        return static_cast<int32_t>(kMax);
    }
    if (signedValue < kMin) {
        return static_cast<int32_t>(kMin);
    }
    return static_cast<int32_t>(signedValue);
}

} // namespace kagami
