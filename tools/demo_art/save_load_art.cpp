// The save/load screen's pictures for the demo game, drawn from plain shapes with integer
// arithmetic so that every run writes the same bytes.
#include "save_load_art.h"

#include "png_file.h"
#include "resource/png_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

// Straight (not premultiplied) 8-bit colour, with a running from 0 (transparent) to 255 (opaque).
struct Rgba {
    uint8_t r, g, b, a;
};

// An 8-bit RGBA picture in row-major order, four bytes per pixel. Every drawing call ends in set,
// which composites over what is there, and writePng hands px to the encoder unchanged.
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> px; // R, G, B, A

    // The buffer size is computed in size_t, so w * h * 4 is not first formed as an int.
    Canvas(int w, int h, Rgba fill) : width(w), height(h), px(static_cast<size_t>(w) * h * 4) {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = fill.r;
            px[i + 1] = fill.g;
            px[i + 2] = fill.b;
            px[i + 3] = fill.a;
        }
    }

    void set(int x, int y, Rgba c) {
        // Points off the canvas are dropped without error, which lets shapes overhang the edges
        // (the background's stripes start at x = -100).
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        uint8_t* p = px.data() + (static_cast<size_t>(y) * width + x) * 4;
        // Source over, straight alpha.
        const int a = c.a;
        // Integer source-over. Over an opaque pixel (p[3] = 255), outA = a + 255 * (255 - a) / 255
        // = 255, so the pixel stays opaque; a stripe with a = 10 then moves each channel 10/255 of
        // the way to its colour.
        const int outA = a + p[3] * (255 - a) / 255;
        // Both layers are fully transparent, so there is nothing to blend, and returning here
        // keeps blend from dividing by zero.
        if (outA == 0) {
            return;
        }
        auto blend = [&](uint8_t dst, uint8_t src) {
            return static_cast<uint8_t>((src * a + dst * p[3] * (255 - a) / 255) / outA);
        };
        p[0] = blend(p[0], c.r);
        p[1] = blend(p[1], c.g);
        p[2] = blend(p[2], c.b);
        p[3] = static_cast<uint8_t>(outA);
    }

    // Half-open bounds: x1 and y1 are not painted, and nothing is painted when x1 <= x0 or y1 <=
    // y0.
    void rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                set(x, y, c);
            }
        }
    }

    // A rectangle with rounded corners of radius r (hard edges).
    void roundRect(int x0, int y0, int x1, int y1, int r, Rgba c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Clamping finds the nearest point of the inner rectangle shrunk by r. For
                // roundRect(1, 1, 31, 31, 6), pixel (1, 1) clamps to (7, 7), and 36 + 36 > 36
                // leaves it out; pixel (3, 3) gives 16 + 16 <= 36 and is painted.
                const int cx = std::clamp(x, x0 + r, x1 - 1 - r);
                const int cy = std::clamp(y, y0 + r, y1 - 1 - r);
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    set(x, y, c);
                }
            }
        }
    }

    // The side strips span only between the top and bottom strips, so no corner pixel is blended
    // twice; with a translucent colour, a double pass would show as a darker corner.
    void outline(int x0, int y0, int x1, int y1, int w, Rgba c) {
        rect(x0, y0, x1, y0 + w, c);
        rect(x0, y1 - w, x1, y1, c);
        rect(x0, y0 + w, x0 + w, y1 - w, c);
        rect(x1 - w, y0 + w, x1, y1 - w, c);
    }

    // A thick line from (ax, ay) to (bx, by).
    void line(int ax, int ay, int bx, int by, int w, Rgba c) {
        // Stepping twice the longer axis keeps consecutive stamps under a pixel apart, so the line
        // has no gaps. For line(40, 16, 46, 23, 4), the longer axis is 7, steps is 15, and 16
        // squares of 4 x 4 are stamped. Overlapping stamps blend again each time.
        const int steps = std::max(std::abs(bx - ax), std::abs(by - ay)) * 2 + 1;
        for (int i = 0; i <= steps; ++i) {
            const int x = ax + (bx - ax) * i / steps;
            const int y = ay + (by - ay) * i / steps;
            // A w x w square centred on (x, y); for w = 4 it covers x - 2 to x + 1.
            rect(x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w, c);
        }
    }
};

bool writePng(const fs::path& path, const Canvas& canvas) {
    PngEncoder::Format format;
    format.width = canvas.width;
    format.height = canvas.height;
    format.colourType = PngEncoder::kRgba;
    // 9 is the highest zlib compression level.
    format.compressionLevel = 9;
    return ::demo_art::writePngFile(path, format, canvas.px.data());
}

// A vertical gradient background with a title band and soft stripes; the cells are drawn by
// the game over it.
Canvas makeBackground(Rgba top, Rgba bottom, Rgba band) {
    // Opaque black base; every row is then repainted by the gradient, so the base never shows.
    Canvas c(800, 600, {0, 0, 0, 255});
    for (int y = 0; y < 600; ++y) {
        const auto mixc = [y](uint8_t a, uint8_t b) {
            // Dividing by 599 makes row 599 exactly the bottom colour. With top.r = 70 and
            // bottom.r = 150 at y = 300: 70 + 80 * 300 / 599 = 70 + 40 = 110. The uint8_t values
            // promote to int, so a darkening (b < a) works too.
            return static_cast<uint8_t>(a + (b - a) * y / 599);
        };
        const Rgba row{mixc(top.r, bottom.r), mixc(top.g, bottom.g), mixc(top.b, bottom.b), 255};
        c.rect(0, y, 800, y + 1, row);
    }
    for (int i = 0; i < 12; ++i) {
        // Twelve diagonal stripes 90 pixels apart, each climbing 300 pixels to the right over the
        // full height, clipped by set at the canvas edges.
        c.line(-100 + i * 90, 600, 200 + i * 90, 0, 18, {255, 255, 255, 10});
    }
    c.rect(0, 40, 800, 110, band);
    // A light two-pixel line painted over the band's last two rows (108 and 109).
    c.rect(0, 108, 800, 110, {255, 255, 255, 160});
    return c;
}

// Blocky capital letters (5 x 7 cells) for the screen titles.
void drawWord(Canvas& c, const char* word, int x, int y, int cell, Rgba colour) {
    struct Glyph {
        char ch;
        const char* rows[7];
    };
    // Only the letters of SAVE and LOAD are present; any other character draws nothing but still
    // advances the pen.
    static const Glyph kGlyphs[] = {
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    };
    // Each letter advances 6 cells: 5 for the glyph and 1 for the gap. With cell 6 at x = 60, the
    // letters start at 60, 96, 132 and 168, and the word spans y 54 to 96, inside the band from 40
    // to 110.
    for (const char* p = word; *p; ++p, x += 6 * cell) {
        for (const Glyph& g : kGlyphs) {
            if (g.ch != *p) {
                continue;
            }
            for (int r = 0; r < 7; ++r) {
                for (int k = 0; k < 5; ++k) {
                    if (g.rows[r][k] == '#') {
                        c.rect(x + k * cell, y + r * cell, x + (k + 1) * cell, y + (r + 1) * cell,
                               colour);
                    }
                }
            }
        }
    }
}

Canvas makeParts() {
    // Transparent sheet, so only the drawn parts are visible; each part is a dark rim shape with a
    // smaller face drawn over it.
    Canvas c(256, 256, {0, 0, 0, 0});
    const Rgba white{255, 255, 255, 255};
    const Rgba rim{60, 70, 100, 255};
    // Page button (tinted by the game): a white rounded square with a dark rim.
    c.roundRect(1, 1, 31, 31, 6, rim);
    // The face is inset 2 pixels with a radius 1 smaller, leaving an even rim around the rounded
    // corners.
    c.roundRect(3, 3, 29, 29, 5, white);
    // Overwrite switch on (a tick) and off (a cross).
    c.roundRect(33, 1, 63, 31, 5, rim);
    c.roundRect(35, 3, 61, 29, 4, {230, 240, 255, 255});
    c.line(40, 16, 46, 23, 4, {40, 150, 70, 255});
    c.line(46, 23, 56, 8, 4, {40, 150, 70, 255});
    c.roundRect(65, 1, 95, 31, 5, rim);
    c.roundRect(67, 3, 93, 29, 4, {230, 240, 255, 255});
    c.line(72, 9, 88, 24, 4, {190, 50, 50, 255});
    c.line(88, 9, 72, 24, 4, {190, 50, 50, 255});
    // Back button, normal and pointed: a round plate with a left arrow.
    const auto back = [&c](int x, Rgba plate) {
        for (int y = 0; y < 64; ++y) {
            for (int k = 0; k < 64; ++k) {
                const int dx = k - 32;
                const int dy = y - 32;
                // Pixels within radius 29 of the cell's centre form the plate, and the ring from
                // radius 26 to 29 is the dark rim. The plate sits at y 32 to 96, below the
                // 32-pixel row of small buttons.
                if (dx * dx + dy * dy <= 29 * 29) {
                    c.set(x + k, 32 + y,
                          dx * dx + dy * dy >= 26 * 26 ? Rgba{40, 50, 80, 255} : plate);
                }
            }
        }
        // The arrow's tip is at the plate's centre row (64 = 32 + 32), with two head strokes going
        // up and down from it.
        c.line(x + 18, 64, x + 46, 64, 6, {40, 50, 80, 255});
        c.line(x + 18, 64, x + 30, 52, 6, {40, 50, 80, 255});
        c.line(x + 18, 64, x + 30, 76, 6, {40, 50, 80, 255});
    };
    back(0, {220, 228, 245, 255});
    back(64, {255, 210, 120, 255});
    // Yes / no buttons, normal and pointed.
    const auto button = [&c](int x, int y, Rgba face, bool yes) {
        // A 128 x 32 cell: the dark rim, then the face inset by 2.
        c.roundRect(x + 1, y + 1, x + 127, y + 31, 8, {30, 36, 60, 255});
        c.roundRect(x + 3, y + 3, x + 125, y + 29, 7, face);
        if (yes) {
            c.line(x + 52, y + 16, x + 60, y + 24, 4, {30, 110, 60, 255});
            c.line(x + 60, y + 24, x + 76, y + 8, 4, {30, 110, 60, 255});
        } else {
            c.line(x + 54, y + 8, x + 72, y + 24, 4, {160, 40, 40, 255});
            c.line(x + 72, y + 8, x + 54, y + 24, 4, {160, 40, 40, 255});
        }
    };
    // Normal looks in the left column and pointed looks in the right; the yes row is at y 96 and
    // the no row at y 128.
    button(0, 96, {200, 210, 235, 255}, true);
    button(128, 96, {255, 220, 140, 255}, true);
    button(0, 128, {200, 210, 235, 255}, false);
    button(128, 128, {255, 220, 140, 255}, false);
    return c;
}

} // namespace

bool writeSaveLoadArt(const fs::path& outDir) {
    const fs::path config = outDir / "system" / "CONFIG";
    Canvas save = makeBackground({70, 28, 40, 255}, {150, 70, 80, 255}, {30, 10, 20, 160});
    drawWord(save, "SAVE", 60, 54, 6, {255, 230, 230, 255});
    Canvas load = makeBackground({20, 36, 80, 255}, {70, 110, 170, 255}, {10, 16, 40, 160});
    drawWord(load, "LOAD", 60, 54, 6, {225, 235, 255, 255});
    // The && chain stops at the first failed write, so later files are not written, and makeParts
    // only runs when both backgrounds were written.
    return writePng(config / "save.png", save) && writePng(config / "load.png", load) &&
           writePng(config / "saveload_parts.png", makeParts());
}

} // namespace kagami
