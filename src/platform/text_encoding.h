#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kagami {

// Conversions between the game's Shift-JIS (code page 932) text and UTF-8. The engine keeps
// every text in Shift-JIS; UTF-8 is only for showing text to the desktop and for authoring.

// Converts UTF-8 to Shift-JIS. Returns false (out untouched) when some character has no
// Shift-JIS form or the input is not valid UTF-8.
bool utf8ToSjis(std::string_view utf8, std::string& out);

// Converts Shift-JIS to UTF-8. Bytes that do not form a Shift-JIS character become '?'.
std::string sjisToUtf8(std::string_view sjis);

// The Shift-JIS form of a UTF-8 string literal written in the source, converted once and kept
// for the whole run. Use it for the engine's own fixed texts (log lines, messages).
const char* sjis(const char* utf8Literal);

// The Unicode code point of one Shift-JIS character code (a byte below 0x100, or lead byte x 256 +
// trail byte). 0 when the code has no Unicode form. Used to find a character in a font; the
// engine keeps the Shift-JIS bytes everywhere else. Results are cached for the run.
char32_t sjisCodeToUnicode(uint16_t code);

// True when byte b starts a double-byte Shift-JIS character.
inline bool isSjisLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace kagami
