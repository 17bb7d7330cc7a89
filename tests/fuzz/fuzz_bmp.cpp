// The two BMP readers on arbitrary bytes: the special-glyph sheet of the message window (from
// memory, then drawn from) and the save thumbnails' canvas file (from a file).
#include "fuzz_support.h"

#include "render/glyph_cache.h"
#include "resource/cdib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    GlyphCache glyphs;
    if (glyphs.loadSpecialGlyphData(data, size)) {
        // Every special cell, drawn into a small target, in two colours.
        uint16_t target[64 * 48] = {};
        for (int code = 0; code < 16; ++code) {
            bool special = false;
            const char character[] = {static_cast<char>(0x87), static_cast<char>(0x40 + code), 0};
            glyphs.renderGlyph(target, 64, 48, 64, character, 0xFFFF, -8, -8, special);
            glyphs.renderGlyph(target, 64, 48, 64, character, 0x0F0F, 40, 30, special);
        }
    }
    const std::string path = fuzz::writeScratchFile("thumb.bmp", data, size);
    CDIB canvas;
    canvas.LoadBmp(path);
    fuzz::dropLog();
    return 0;
}
