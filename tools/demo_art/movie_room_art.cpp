// The movie room's sheet for the demo game, drawn from plain shapes with integer arithmetic so
// that every run writes the same bytes.
#include "movie_room_art.h"

#include "png_file.h"
#include "resource/png_encoder.h"

#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

namespace kagami::demo_art {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 512;
constexpr int kHeight = 256;
constexpr int kCardW = 224;
constexpr int kCardH = 120;

// An RGBA canvas that shapes are painted over opaquely, with a coverage test per pixel.
struct Sheet {
    std::vector<uint8_t> px = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4, 0);

    void set(int x, int y, uint32_t rgb, uint8_t alpha = 255) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            return;
        }
        uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
        p[3] = alpha;
    }
    void rect(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                set(x, y, rgb);
            }
        }
    }
    // A rectangle with corners cut round to radius r (hard edged).
    void roundRect(int x0, int y0, int x1, int y1, int r, uint32_t rgb) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const int cx = x < x0 + r ? x0 + r : x >= x1 - r ? x1 - r - 1 : x;
                const int cy = y < y0 + r ? y0 + r : y >= y1 - r ? y1 - r - 1 : y;
                const int dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy <= r * r) {
                    set(x, y, rgb);
                }
            }
        }
    }
    // A vertical gradient from top to bottom colour.
    void gradient(int x0, int y0, int x1, int y1, uint32_t top, uint32_t bottom) {
        const int span = y1 - y0 > 1 ? y1 - y0 - 1 : 1;
        for (int y = y0; y < y1; ++y) {
            uint32_t rgb = 0;
            for (int shift : {16, 8, 0}) {
                const int a = static_cast<int>((top >> shift) & 0xFF);
                const int b = static_cast<int>((bottom >> shift) & 0xFF);
                rgb |= static_cast<uint32_t>(a + (b - a) * (y - y0) / span) << shift;
            }
            rect(x0, y, x1, y + 1, rgb);
        }
    }
};

// The exit button: a round plate with a left arrow.
void exitButton(Sheet& s, int x, int y, uint32_t face) {
    s.roundRect(x + 2, y + 2, x + 62, y + 62, 30, 0xE0E8F8);
    s.roundRect(x + 5, y + 5, x + 59, y + 59, 27, face);
    s.rect(x + 22, y + 28, x + 46, y + 36, 0xFFFFFF);
    for (int k = 0; k < 12; ++k) {
        s.rect(x + 14 + k, y + 32 - 1 - k, x + 15 + k, y + 32 + 1 + k, 0xFFFFFF);
    }
}

// A card: a strip of film, its perforated edges top and bottom, and the picture frame between.
void filmCard(Sheet& s, int x, int y, uint32_t film, uint32_t hole, uint32_t top, uint32_t bottom) {
    s.roundRect(x, y, x + kCardW, y + kCardH, 6, film);
    for (int hx = x + 8; hx + 10 <= x + kCardW - 4; hx += 18) {
        s.roundRect(hx, y + 4, hx + 10, y + 12, 2, hole);
        s.roundRect(hx, y + kCardH - 12, hx + 10, y + kCardH - 4, 2, hole);
    }
    s.gradient(x + 6, y + 16, x + kCardW - 6, y + kCardH - 16, top, bottom);
}

void padlock(Sheet& s, int cx, int cy) {
    s.roundRect(cx - 14, cy - 24, cx + 14, cy + 4, 12, 0xB8C0D8);
    s.roundRect(cx - 8, cy - 18, cx + 8, cy + 4, 7, 0x2A2A30);
    s.roundRect(cx - 20, cy - 6, cx + 20, cy + 24, 4, 0xB8C0D8);
    s.roundRect(cx - 3, cy + 2, cx + 3, cy + 16, 2, 0x2A2A30);
}

bool writePng(const fs::path& path, const Sheet& sheet) {
    PngEncoder::Format format;
    format.width = kWidth;
    format.height = kHeight;
    format.colourType = PngEncoder::kRgba;
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, sheet.px.data());
}

} // namespace

bool writeMovieRoomArt(const fs::path& outDir) {
    Sheet sheet;
    exitButton(sheet, 0, 0, 0x3C4A7A);
    exitButton(sheet, 64, 0, 0x5C74C0);
    filmCard(sheet, 0, 64, 0x15151C, 0xE8E0C8, 0x34508C, 0x182440);
    filmCard(sheet, kCardW, 64, 0x202024, 0x58585C, 0x3A3A40, 0x26262A);
    padlock(sheet, kCardW + kCardW / 2, 64 + kCardH / 2);
    return writePng(outDir / "system" / "CONFIG" / "MOVIEMODE.png", sheet);
}

} // namespace kagami::demo_art
