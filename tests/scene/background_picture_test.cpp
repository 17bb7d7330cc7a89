// Runs the engine headless on small games whose background pictures are made here and compares
// its screenshots with what the background transitions must put on the screen: pictures
// texel for pixel, the crossfade's mix, the scroll's boundary and the three-band wipe's bands.
#include "resource/image_buffer.h"
#include "resource/png_encoder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kagami {
namespace {

using test::GameFixture;
using test::runProgram;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTile = 16;
constexpr int kFrameMs = 100;
constexpr int kDurationMs = 1000;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// An 800 x 600 picture, 3 bytes (R, G, B) a pixel, rows top down.
struct Picture {
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture noisePicture(uint32_t seed) {
    std::mt19937 random(seed);
    Picture picture;
    picture.rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (uint8_t& byte : picture.rgb) {
        byte = static_cast<uint8_t>(random() >> 24);
    }
    return picture;
}

Picture solidPicture(Rgb colour) {
    Picture picture;
    picture.rgb.reserve(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        picture.rgb.insert(picture.rgb.end(),
                           {static_cast<uint8_t>(colour.r), static_cast<uint8_t>(colour.g),
                            static_cast<uint8_t>(colour.b)});
    }
    return picture;
}

// The picture as a PNG file: RGB, or RGBA with alpha 255 everywhere.
std::string encodePng(const Picture& picture, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(kWidth) * kHeight * channels);
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        samples.insert(samples.end(), picture.rgb.begin() + static_cast<ptrdiff_t>(i),
                       picture.rgb.begin() + static_cast<ptrdiff_t>(i + 3));
        if (withAlpha) {
            samples.push_back(0xFF);
        }
    }
    PngEncoder::Format format;
    format.width = kWidth;
    format.height = kHeight;
    format.colourType = withAlpha ? PngEncoder::kRgba : PngEncoder::kRgb;
    std::vector<uint8_t> out;
    EXPECT_TRUE(PngEncoder::encode(format, samples.data(), out))
        << "fixture PNG could not be written";
    return std::string(out.begin(), out.end());
}

// A screenshot as written by the engine; empty when it is missing or not an 800 x 600 PNG.
Picture readScreenshot(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageBuffer image;
    Picture picture;
    if (image.LoadPngData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0 ||
        image.Width() != kWidth || image.Height() != kHeight) {
        return picture;
    }
    const uint8_t* bgra = image.Pixels();
    picture.rgb.reserve(static_cast<size_t>(kWidth) * kHeight * 3);
    for (uint32_t i = 0; i < image.byteSize(); i += 4) {
        picture.rgb.insert(picture.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    }
    return picture;
}

// Script lines as the game stores them.
std::string scriptText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Runs SCP\scene.scp of a game whose bg.pkd holds the pictures (entry name to PNG bytes) with
// kFrameMs a frame and returns the screenshots taken after the given frames, by frame. Fewer
// come back when the run or a screenshot failed (the failure is reported).
std::map<int, Picture> runScene(const GameFixture::Entries& backgrounds,
                                const std::vector<std::string>& script,
                                const std::vector<int>& frames) {
    GameFixture game("bgpicture");
    game.writeMinimalGame({{"SCP\\scene.scp", scriptText(script)}});
    game.writeArchive("bg.pkd", backgrounds);
    std::vector<std::string> args = {
        KAGAMI_ENGINE_PATH,  "--game",
        game.dir().string(), "--headless",
        "--start",           "scene",
        "--frame-ms",        std::to_string(kFrameMs),
        "--frames",          std::to_string(*std::max_element(frames.begin(), frames.end())),
        "--log-stdout"};
    for (int frame : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" +
                       (game.dir() / ("shot" + std::to_string(frame) + ".png")).string());
    }
    const auto run = runProgram(args);
    std::map<int, Picture> shots;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (int frame : frames) {
        Picture shot = readScreenshot(game.dir() / ("shot" + std::to_string(frame) + ".png"));
        EXPECT_FALSE(shot.rgb.empty()) << "no screenshot of frame " << frame << "\n" << run.out;
        if (!shot.rgb.empty()) {
            shots.emplace(frame, std::move(shot));
        }
    }
    return shots;
}

// Every statement below ends the interpreter's frame, and frames count from 1. Each prelude
// leaves old.png on show and new.png in the hidden channel; the transition command then runs in
// the frame after the prelude, and that frame's drawing already moves the transition's clock.
struct Prelude {
    const char* name;
    std::vector<std::string> lines;
    int commandFrame;
};

const Prelude kPreludes[] = {
    // Channel 1 shows the old picture, the new one arrives in channel 0.
    {"new picture in channel 0", {"@bg_load old.png", "@bg_change 0", "@bg_load new.png"}, 4},
    // Channel 0 shows the old picture, the new one arrives in channel 1.
    {"new picture in channel 1",
     {"@bg_load old.png", "@bg_change 0", "@bg_load old.png", "@bg_change 0", "@bg_load new.png"},
     6},
};

std::vector<std::string> withCommand(const Prelude& prelude, const std::string& command) {
    std::vector<std::string> lines = prelude.lines;
    lines.push_back(command);
    return lines;
}

// How many pixels of the screenshot differ from the expected picture; the first is described.
int countMismatches(const Picture& shot, const Picture& expected, std::string& first) {
    int mismatches = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (test::underButtonBar(x, y)) {
                continue;
            }
            const Rgb s = shot.at(x, y);
            const Rgb e = expected.at(x, y);
            if (s.r != e.r || s.g != e.g || s.b != e.b) {
                if (mismatches++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    return mismatches;
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

bool near(Rgb actual, Rgb expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

// over drawn with alpha `cover` (0..1) on top of under.
Rgb mix(Rgb over, Rgb under, double cover) {
    auto channel = [cover](int o, int u) {
        return static_cast<int>(o * cover + u * (1 - cover) + 0.5);
    };
    return {channel(over.r, under.r), channel(over.g, under.g), channel(over.b, under.b)};
}

// Two colours that differ in every channel, so that each channel of the mix is checked.
constexpr Rgb kOldColour = {200, 40, 10};
constexpr Rgb kNewColour = {20, 100, 240};

GameFixture::Entries solidPair() {
    return {{"BG\\old.png", encodePng(solidPicture(kOldColour), /*withAlpha=*/false)},
            {"BG\\new.png", encodePng(solidPicture(kNewColour), /*withAlpha=*/false)}};
}

TEST(BackgroundPicture, ShowsThePictureTexelForPixelFromEitherChannel) {
    // An RGB picture reaches channel 1 and is cut in at frame 2; an RGBA one (opaque) follows
    // in channel 0 and is cut in at frame 4. Noise shows any seam, shift or filtering.
    const Picture rgb = noisePicture(/*seed=*/1);
    const Picture rgba = noisePicture(/*seed=*/2);
    auto shots = runScene(
        {{"BG\\noise.png", encodePng(rgb, /*withAlpha=*/false)},
         {"BG\\noise2.png", encodePng(rgba, /*withAlpha=*/true)}},
        {"@bg_load noise.png", "@bg_change 0", "@bg_load noise2.png", "@bg_change 0"}, {3, 5});
    ASSERT_EQ(shots.size(), 2u);
    struct Case {
        const char* name;
        int frame;
        const Picture* expected;
    };
    const Case cases[] = {{"RGB in channel 1", 3, &rgb}, {"RGBA in channel 0", 5, &rgba}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first;
        EXPECT_EQ(countMismatches(shots[c.frame], *c.expected, first), 0)
            << "first differing pixel " << first;
    }
}

TEST(BackgroundPicture, CrossfadeMixesByTheRemainingTime) {
    // remaining is the crossfade clock this frame's drawing sees: it starts at the duration in
    // the command's own frame and falls by the frame time after each drawing; at 0 the
    // crossfade ends and the new picture is shown alone. The old picture (in whichever channel)
    // covers remaining x 255 / duration of the new one.
    struct Step {
        int step; // frames after the command's frame
        int remaining;
    };
    const Step steps[] = {{0, 1000}, {1, 900}, {4, 600}, {7, 300}, {9, 100}, {10, 0}, {12, 0}};
    // Corners, the centre and a point in the last tile row.
    const int points[][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}, {123, 595}};

    for (const Prelude& prelude : kPreludes) {
        SCOPED_TRACE(prelude.name);
        std::vector<int> frames;
        for (const Step& s : steps) {
            frames.push_back(prelude.commandFrame + s.step);
        }
        auto shots = runScene(solidPair(), withCommand(prelude, "@bg_change 1000"), frames);
        ASSERT_EQ(shots.size(), frames.size());
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(s.step));
            const double alpha = static_cast<int>(s.remaining * 255.0 / kDurationMs) / 255.0;
            const Rgb expected = mix(kOldColour, kNewColour, alpha);
            const Picture& shot = shots[prelude.commandFrame + s.step];
            for (const auto& p : points) {
                const Rgb actual = shot.at(p[0], p[1]);
                EXPECT_TRUE(near(actual, expected, /*tolerance=*/2))
                    << "at (" << p[0] << ", " << p[1] << "): " << describe(actual) << ", expected "
                    << describe(expected);
            }
        }
    }
}

enum class Direction { Up, Down, Left, Right };

// What the screen shows when the old picture has moved q pixels in direction d and the new one
// follows a screen behind it.
Picture scrolled(const Picture& oldPicture, const Picture& newPicture, Direction d, int q) {
    Picture out;
    out.rgb.resize(oldPicture.rgb.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Picture* from = &oldPicture;
            int sx = x;
            int sy = y;
            switch (d) {
            case Direction::Left:
                sx = x + q;
                if (sx >= kWidth) {
                    from = &newPicture;
                    sx -= kWidth;
                }
                break;
            case Direction::Right:
                sx = x - q;
                if (sx < 0) {
                    from = &newPicture;
                    sx += kWidth;
                }
                break;
            case Direction::Up:
                sy = y + q;
                if (sy >= kHeight) {
                    from = &newPicture;
                    sy -= kHeight;
                }
                break;
            case Direction::Down:
                sy = y - q;
                if (sy < 0) {
                    from = &newPicture;
                    sy += kHeight;
                }
                break;
            }
            const uint8_t* src = &from->rgb[(static_cast<size_t>(sy) * kWidth + sx) * 3];
            std::copy(src, src + 3, &out.rgb[(static_cast<size_t>(y) * kWidth + x) * 3]);
        }
    }
    return out;
}

TEST(BackgroundPicture, ScrollMovesBothPicturesByTheElapsedDistance) {
    // The scroll's offset moves on before each drawing, so the command's own frame already
    // shows one frame's distance; the offset stops at the full distance and the next frame
    // ends the scroll with the new picture in place. Noise pictures make every pixel count:
    // the screen must be the two pictures shifted whole, at an offset within a pixel of
    // distance x elapsed / duration.
    struct Case {
        const char* command;
        Direction direction;
        int distance;
        const Prelude* prelude;
    };
    const Case cases[] = {
        {"@bg_scroll left,1000", Direction::Left, kWidth, &kPreludes[0]},
        {"@bg_scroll right,1000", Direction::Right, kWidth, &kPreludes[1]},
        {"@bg_scroll up,1000", Direction::Up, kHeight, &kPreludes[1]},
        {"@bg_scroll down,1000", Direction::Down, kHeight, &kPreludes[0]},
    };
    const int steps[] = {0, 3, 6, 9, 10, 11};
    const Picture oldPicture = noisePicture(/*seed=*/3);
    const Picture newPicture = noisePicture(/*seed=*/4);
    const GameFixture::Entries pictures = {
        {"BG\\old.png", encodePng(oldPicture, /*withAlpha=*/false)},
        {"BG\\new.png", encodePng(newPicture, /*withAlpha=*/false)}};

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + c.prelude->name);
        std::vector<int> frames;
        for (int step : steps) {
            frames.push_back(c.prelude->commandFrame + step);
        }
        auto shots = runScene(pictures, withCommand(*c.prelude, c.command), frames);
        ASSERT_EQ(shots.size(), frames.size());
        for (int step : steps) {
            const int elapsed = (step + 1) * kFrameMs;
            const int offset = std::min(c.distance, c.distance * elapsed / kDurationMs);
            SCOPED_TRACE("step " + std::to_string(step) + ", offset " + std::to_string(offset));
            const Picture& shot = shots[c.prelude->commandFrame + step];
            int found = -1;
            for (int q = std::max(0, offset - 1); q <= std::min(c.distance, offset + 1); ++q) {
                std::string first;
                if (countMismatches(shot, scrolled(oldPicture, newPicture, c.direction, q),
                                    first) == 0) {
                    found = q;
                    break;
                }
            }
            if (found < 0) {
                std::string first;
                const int bad = countMismatches(
                    shot, scrolled(oldPicture, newPicture, c.direction, offset), first);
                ADD_FAILURE() << "the screen is not the two pictures at offset " << offset
                              << " +-1: " << bad << " pixels differ at the expected offset, "
                              << "the first at " << first;
            }
        }
    }
}

TEST(BackgroundPicture, ThreeBandWipeUncoversTileByTile) {
    // Each tile of the old picture has the alpha of its level, a = clamp(level, 0, 255) / 255;
    // levels start at 255 + 10 x (49 - column) in the outer bands (tile rows 0-11 and 26-37)
    // and 255 + 10 x column in the middle band (rows 12-25), and every frame, the command's own
    // first, takes the whole part of frame time x 755 / duration (75) off each. The old picture
    // is drawn twice over the new one, so it covers 1 - (1 - a)^2 of it. After the duration the
    // wipe ends and the new picture stands alone.
    struct Step {
        int step; // frames after the command's frame
        int drop; // how far every level has fallen
    };
    const Step steps[] = {{0, 75}, {2, 225}, {4, 375}, {6, 525}, {8, 675}, {11, 900}};
    // First, middle and last pixel row of the tile rows at the band edges; the last tile row
    // holds only 8 rows of the picture.
    struct Row {
        int tileRow;
        bool middleBand;
    };
    const Row rows[] = {{0, false}, {11, false}, {12, true}, {25, true}, {26, false}, {37, false}};

    for (const Prelude& prelude : kPreludes) {
        SCOPED_TRACE(prelude.name);
        std::vector<int> frames;
        for (const Step& s : steps) {
            frames.push_back(prelude.commandFrame + s.step);
        }
        auto shots = runScene(solidPair(), withCommand(prelude, "@bg_wipe3 1000"), frames);
        ASSERT_EQ(shots.size(), frames.size());
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(s.step));
            const Picture& shot = shots[prelude.commandFrame + s.step];
            int failures = 0;
            for (const Row& row : rows) {
                for (int column = 0; column < 50; ++column) {
                    const int lead = row.middleBand ? column : 49 - column;
                    const int level = std::clamp(255 + 10 * lead - s.drop, 0, 255);
                    const double under = 1 - level / 255.0;
                    const Rgb expected = mix(kOldColour, kNewColour, 1 - under * under);
                    const int top = row.tileRow * kTile;
                    const int bottom = std::min(top + kTile, kHeight) - 1;
                    const int points[][2] = {{column * kTile, top},
                                             {column * kTile + kTile / 2, (top + bottom) / 2},
                                             {column * kTile + kTile - 1, bottom}};
                    for (const auto& p : points) {
                        if (test::underButtonBar(p[0], p[1])) {
                            continue;
                        }
                        const Rgb actual = shot.at(p[0], p[1]);
                        // The first few differing pixels are enough to read a fault.
                        if (!near(actual, expected, /*tolerance=*/3) && failures++ < 5) {
                            ADD_FAILURE()
                                << "tile (" << column << ", " << row.tileRow << ") level " << level
                                << " at (" << p[0] << ", " << p[1] << "): " << describe(actual)
                                << ", expected " << describe(expected);
                        }
                    }
                }
            }
            EXPECT_EQ(failures, 0);
        }
    }
}

} // namespace
} // namespace kagami
