#pragma once

#include <cstdint>
#include <string_view>

namespace kagami {

// Reading decimal numbers from script and configuration text. Scripts are written by hand and
// read from files anyone can edit, so a number with too many digits must never wrap around into
// another value: every reader here saturates at the limits of a 32-bit integer instead. Used by
// the variable statements, the if expressions and the arguments of every command.

// A number made of decimal digits only, as variable indexes, assigned values and if literals are
// written. Empty text is 0; anything above INT32_MAX reads as INT32_MAX, so an over-long index is
// always out of range and an over-long value is the largest one. False, with value untouched,
// when a byte is not a digit.
bool parseDigitsSaturated(std::string_view text, int32_t& value);

// The lenient reading of a command argument, the way atoi reads it: leading white space, an
// optional sign, then digits up to the first other byte; text with no digits is 0. A value
// beyond the 32-bit range reads as INT32_MAX or INT32_MIN.
int32_t parseSaturated(std::string_view text);

} // namespace kagami
