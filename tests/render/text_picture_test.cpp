// Runs the engine headless on small games with text pages and looks at its screenshots: where
// glyphs and the name land, the replacement text of an over-long line, the typing rate of each
// text speed, the decoration styles (against our own golden pictures) and the window's
// open and close animations.
#include "platform/text_encoding.h"
#include "resource/image_buffer.h"
#include "resource/png_encoder.h"
#include "save/system_data.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kagami {
namespace {

using test::GameFixture;
using test::runProgram;

// Size of the engine's screen. runScene checks that every screenshot decodes to exactly this many
// packed RGB pixels.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The face the pictures are made with, so that they do not depend on the font configuration.
constexpr const char* kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A screenshot as tightly packed RGB rows, three bytes per pixel and no row padding. at() does no
// bounds check, so callers must keep x and y inside the picture.
struct Picture {
    std::vector<uint8_t> rgb;
    int width = kWidth;
    int height = kHeight;

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // The plain mean of the three channels, truncated. For example, (40, 80, 200) gives 106.
    int brightness(int x, int y) const {
        const uint8_t* p = at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

// ImageBuffer decodes to BGRA, four bytes per pixel, so bytes 2, 1 and 0 of each pixel are copied
// and alpha is dropped. A missing file reads as zero bytes, which LoadPngData refuses like any bad
// data. A failed read then comes back with empty rgb, which is how callers detect it.
Picture readPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageBuffer image;
    Picture picture;
    if (image.LoadPngData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0) {
        picture.rgb.clear();
        return picture;
    }
    picture.width = image.Width();
    picture.height = image.Height();
    const uint8_t* bgra = image.Pixels();
    for (uint32_t i = 0; i < image.byteSize(); i += 4) {
        picture.rgb.insert(picture.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    }
    return picture;
}

// Returns false if encoding fails or if the stream is in a failed state after the write; an
// unopened path leaves it failed too. Only width and height are set on the format.
bool writePng(const std::filesystem::path& path, const Picture& picture) {
    PngEncoder::Format format;
    format.width = picture.width;
    format.height = picture.height;
    std::vector<uint8_t> png;
    if (!PngEncoder::encode(format, picture.rgb.data(), png)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// A 256 x 256 PNG of one opaque colour (the window images of the transition test).
std::string solidSheet(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 256 * 256; ++i) {
        samples.insert(samples.end(), {r, g, b});
    }
    PngEncoder::Format format;
    format.width = 256;
    format.height = 256;
    std::vector<uint8_t> png;
    PngEncoder::encode(format, samples.data(), png);
    return std::string(png.begin(), png.end());
}

// Scripts are stored as Shift-JIS text with CRLF line ends. A line that fails to convert is
// reported with its text, and the run goes on.
std::string scriptText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        std::string converted;
        EXPECT_TRUE(utf8ToSjis(line, converted)) << line;
        text += converted + "\r\n";
    }
    return text;
}

// Gives an empty string when n is zero or negative.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// The default speed of 7 shows a whole page at once, which the layout and style tests rely on.
// Style 0 is the one the style test expects to draw no dark pixels.
struct Settings {
    int textSpeed = 7;
    int textStyle = 0;
};

// Screenshots are keyed by frame number. log is the engine's standard output.
struct RunOutput {
    std::map<int, Picture> shots;
    std::string log;
};

// Runs SCP\scene.scp at 16 ms a frame with the settings in system.dat and returns the
// screenshots after the given frames.
RunOutput runScene(const std::vector<std::string>& script, const std::vector<int>& frames,
                   const Settings& settings, const GameFixture::Entries& extraSystem = {},
                   const GameFixture::Entries& backgrounds = {},
                   const std::string& inputTimeline = "") {
    GameFixture game("textpicture");
    GameFixture::Entries system = {{"SCP\\scene.scp", scriptText(script)}};
    system.insert(extraSystem.begin(), extraSystem.end());
    game.writeMinimalGame(system);
    // The background archive is written even when it has no entries.
    game.writeArchive("bg.pkd", backgrounds);
    // The settings reach the engine only through system.dat in the game directory, so it is saved
    // before launch.
    SystemData data;
    data.resetSystemData();
    data.setTextSpeed(settings.textSpeed);
    data.setTextStyle(settings.textStyle);
    EXPECT_TRUE(data.save((game.dir() / "system.dat").string()));

    // The engine runs only as many frames as the latest requested screenshot needs.
    std::vector<std::string> args = {
        KAGAMI_ENGINE_PATH,  "--game",
        game.dir().string(), "--headless",
        "--start",           "scene",
        "--frame-ms",        "16",
        "--frames",          std::to_string(*std::max_element(frames.begin(), frames.end())),
        "--log-stdout"};
    // The input file is written and passed only when a timeline is given. Its lines, as the tests
    // use them, read "frame key name".
    if (!inputTimeline.empty()) {
        std::ofstream(game.dir() / "input.txt") << inputTimeline;
        args.push_back("--input");
        args.push_back((game.dir() / "input.txt").string());
    }
    for (int frame : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" +
                       (game.dir() / ("shot" + std::to_string(frame) + ".png")).string());
    }
    // KAGAMI_FONT points the engine at kFontFile.
    const auto run = runProgram(args, {{"KAGAMI_FONT", kFontFile}});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    RunOutput output;
    output.log = run.out;
    // A missing or undecodable screenshot is reported along with the log but still stored, empty,
    // so tests ASSERT on rgb.empty() before reading pixels.
    for (int frame : frames) {
        Picture shot = readPng(game.dir() / ("shot" + std::to_string(frame) + ".png"));
        EXPECT_EQ(shot.rgb.size(), static_cast<size_t>(kWidth) * kHeight * 3)
            << "no screenshot of frame " << frame << "\n"
            << run.out;
        output.shots.emplace(frame, std::move(shot));
    }
    return output;
}

// Cell i of line L: its top-left corner on screen.
int cellX(int i) {
    return 28 + 24 * i;
}
int cellY(int line) {
    return 456 + 32 * line;
}

// True when a cell of the window has ink (a pixel brighter than the black background).
bool cellInked(const Picture& p, int x0, int y0) {
    for (int y = y0; y < y0 + 24; ++y) {
        for (int x = x0; x < x0 + 24; ++x) {
            if (p.brightness(x, y) > 100) {
                return true;
            }
        }
    }
    return false;
}

// The number of inked cells among a line's 30, which the typing tests read as the count of
// characters shown so far.
int inkedCells(const Picture& p, int line) {
    int count = 0;
    for (int i = 0; i < 30; ++i) {
        count += cellInked(p, cellX(i), cellY(line));
    }
    return count;
}

// A filled square, so the centre of its cell is lit whenever it is drawn.
const std::string kBox = "■";

// Three lines of 30 boxes fill the window. The def_text block gives speaker 1 a one-box name for
// @text,1.
TEST(TextPicture, GlyphsAndNameLandInTheirCells) {
    const auto run = runScene({"@def_text", "{", "1 ■ FFF on", "}", "@text,1", "{",
                               repeat(kBox, 30), repeat(kBox, 30), repeat(kBox, 30), "}"},
                              {10}, Settings{});
    const Picture& p = run.shots.at(10);
    ASSERT_FALSE(p.rgb.empty());
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        for (int i = 0; i < 30; ++i) {
            // The box's centre is lit; the row between two lines is not.
            EXPECT_GT(p.brightness(cellX(i) + 12, cellY(line) + 12), 200) << i;
            // Row y + 29 lies in the 8-px gap between this line's cell and the next line.
            EXPECT_LT(p.brightness(cellX(i) + 12, cellY(line) + 29), 40) << i;
        }
        // x = 26 and x = 750 (just right of where a 31st cell would begin) bound the line, so
        // nothing spills outside the 30 cells.
        EXPECT_LT(p.brightness(cellX(0) - 2, cellY(line) + 12), 40);
        EXPECT_LT(p.brightness(cellX(30) + 2, cellY(line) + 12), 40);
    }
    // A one-character name starts at x = 88, y = 407.
    EXPECT_GT(p.brightness(88 + 12, 407 + 12), 200);
    // Dark at x = 84 and x = 118 on either side of the lit centre, so the name is a single glyph
    // starting at 88.
    EXPECT_LT(p.brightness(88 - 4, 407 + 12), 40);
    EXPECT_LT(p.brightness(88 + 30, 407 + 12), 40);
}

TEST(TextPicture, OverLongLineShowsTheReplacementText) {
    // 31 boxes is one more than a line holds.
    const auto run = runScene({"@text,0", "{", repeat(kBox, 31), "}"}, {10}, Settings{});
    const Picture& p = run.shots.at(10);
    ASSERT_FALSE(p.rgb.empty());
    // "◆文字数制限オーバー◆": 11 characters.
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(cellInked(p, cellX(i), cellY(0))) << i;
    }
    // Cells 11 to 30 stay dark, so none of the boxes is drawn alongside the replacement text.
    for (int i = 11; i < 31; ++i) {
        EXPECT_FALSE(cellInked(p, cellX(i), cellY(0))) << i;
    }
    // The engine also writes this message to standard output.
    EXPECT_NE(run.log.find("テキストが長すぎます"), std::string::npos);
}

TEST(TextPicture, TypingFollowsTheTextSpeed) {
    struct Case {
        int speed;
        int framesPerChar; // the delay's whole frames of 16 ms, plus the one that passes it
    };
    // Worked example: speed 1 types one character per 11 frames, so the 15 frames from 10 to 25
    // should add 15 / 11 ≈ 1.4 characters, within ±1. Speeds 5 and 6 expect 15 characters, and
    // speed 0 expects about 0.9.
    const Case cases[] = {{0, 16}, {1, 11}, {2, 7}, {3, 5}, {4, 3}, {5, 1}, {6, 1}};
    const std::vector<int> frames = {10, 11, 12, 13, 14, 15, 25};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Settings settings;
        settings.textSpeed = c.speed;
        const auto run = runScene({"@text,0", "{", repeat(kBox, 30), "}"}, frames, settings);
        std::map<int, int> typed;
        for (int f : frames) {
            typed[f] = inkedCells(run.shots.at(f), 0);
        }
        // Frames 10 to 15 are taken back to back so that each step can be checked for monotonic
        // growth and at most one new character per frame.
        for (int f = 11; f <= 15; ++f) {
            EXPECT_GE(typed[f] - typed[f - 1], 0);
            EXPECT_LE(typed[f] - typed[f - 1], 1) << "frame " << f; // one a frame at most
        }
        const double expected = 15.0 / c.framesPerChar;
        EXPECT_NEAR(typed[25] - typed[10], expected, 1.0);
    }
}

// Uses the default speed of 7. The first frame that shows any ink must already show all 30 boxes.
TEST(TextPicture, SpeedSevenShowsThePageInItsFirstFrame) {
    std::vector<int> frames;
    for (int f = 1; f <= 6; ++f) {
        frames.push_back(f);
    }
    // Screenshots of frames 1 to 6.
    const auto run = runScene({"@text,0", "{", repeat(kBox, 30), "}"}, frames, Settings{});
    int first = 0;
    for (int f : frames) {
        const int typed = inkedCells(run.shots.at(f), 0);
        if (typed > 0 && first == 0) {
            first = f;
            EXPECT_EQ(typed, 30);
        }
    }
    EXPECT_GT(first, 0);
}

// The page of the golden pictures: kana, kanji, punctuation and full-width Latin letters over a
// mid-grey background, with a speaker.
RunOutput stylePage(int style) {
    Settings settings;
    settings.textStyle = style;
    return runScene({"@bg_load grey.png", "@bg_change 0", "@def_text", "{", "1 茜 0FFF on", "}",
                     "@text,1", "{", "鏡の館へようこそ。ＡＢＣ", "「二行目」の文字、です！",
                     "三行目：おしまい。", "}"},
                    {20}, settings, {}, {{"BG\\grey.png", test::solidPng(128, 128, 128)}});
}

TEST(TextPicture, DecorationStylesMatchTheirGoldenPictures) {
    // Rows 390 to 579 cover the name and the window; this 190-row band is what the goldens store.
    constexpr int kTop = 390;
    constexpr int kBottom = 580;
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        const auto run = stylePage(style);
        const Picture& shot = run.shots.at(20);
        ASSERT_FALSE(shot.rgb.empty());
        Picture crop;
        crop.width = kWidth;
        crop.height = kBottom - kTop;
        // Whole rows can be copied at once because the picture rows are packed, 800 * 3 bytes
        // each.
        crop.rgb.assign(shot.rgb.begin() + static_cast<ptrdiff_t>(kTop) * kWidth * 3,
                        shot.rgb.begin() + static_cast<ptrdiff_t>(kBottom) * kWidth * 3);

        // Dark pixels (below the grey) appear only with a shadow or an outline.
        int dark = 0;
        for (int y = 0; y < crop.height; ++y) {
            for (int x = 0; x < crop.width; ++x) {
                // Pixels under the button bar are skipped here and in the golden comparison. The
                // threshold of 100 lies below the grey background.
                dark += !test::underButtonBar(x, y + kTop) && crop.brightness(x, y) < 100;
            }
        }
        if (style == 0) {
            EXPECT_EQ(dark, 0);
        } else {
            EXPECT_GT(dark, 1000);
        }

        const std::filesystem::path golden = std::filesystem::path(KAGAMI_TEST_DATA_DIR) /
                                             ("text_style" + std::to_string(style) + ".png");
        // When KAGAMI_UPDATE_GOLDENS is set, the crops are written as the new goldens and nothing
        // is compared.
        if (std::getenv("KAGAMI_UPDATE_GOLDENS")) {
            ASSERT_TRUE(writePng(golden, crop));
            continue;
        }
        const Picture expected = readPng(golden);
        ASSERT_EQ(expected.rgb.size(), crop.rgb.size()) << golden;
        // Small differences of the rasteriser's version are tolerated: a pixel counts as
        // different beyond 24 levels, and at most 0.5 % of the pixels may differ.
        int different = 0;
        for (size_t i = 0; i < crop.rgb.size(); i += 3) {
            const int pixel = static_cast<int>(i / 3);
            if (test::underButtonBar(pixel % crop.width, pixel / crop.width + kTop)) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                if (std::abs(crop.rgb[i + k] - expected.rgb[i + k]) > 24) {
                    ++different;
                    break;
                }
            }
        }
        // With 800 x 190 = 152000 pixels, at most 760 may differ.
        EXPECT_LE(different, crop.width * crop.height / 200);
    }
}

// Both window images are one solid colour, so anywhere in the window body reads about 106 against
// the black background's near zero. The open cases first hide the window with @textwindow_fast, so
// the animated open starts from a hidden window.
TEST(TextPicture, WindowTransitionsStartAndEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        bool visibleAtStart;
        bool visibleAtEnd;
    };
    const Case cases[] = {
        {"fx1 close", {"@textwindow_fx1 hide", "@load marker"}, true, false},
        {"fx2 close", {"@textwindow_fx2 hide", "@load marker"}, true, false},
        {"fx1 open",
         {"@textwindow_fast hide", "@textwindow_fx1 show", "@load marker"},
         false,
         true},
        {"fx2 open",
         {"@textwindow_fast hide", "@textwindow_fx2 show", "@load marker"},
         false,
         true},
    };
    const GameFixture::Entries images = {{"textbox\\textbox_bg1.png", solidSheet(40, 80, 200)},
                                         {"textbox\\textbox_bg2.png", solidSheet(40, 80, 200)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frame 4 falls early in the animation; by frame 60 it has finished.
        const auto run = runScene(c.script, {4, 60}, Settings{}, images);
        // The window's body lies over the black background at y 444..571.
        const bool atStart = run.shots.at(4).brightness(400, 540) > 20;
        const bool atEnd = run.shots.at(60).brightness(400, 540) > 20;
        EXPECT_EQ(atStart, c.visibleAtStart);
        EXPECT_EQ(atEnd, c.visibleAtEnd);
        // The script went on after the animation.
        EXPECT_NE(run.log.find("Load fail [marker.scp]"), std::string::npos) << run.log;
    }
}

TEST(TextPicture, PagesWaitForTheAdvanceInput) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        std::string input;
        bool wentOn;
    };
    // A ▽ inside a page is a stop marker, and ",nowait" after the closing brace lets the page go
    // on without input.
    const std::vector<std::string> page = {"@text,0", "{", "ああ", "}", "@load marker"};
    const std::vector<std::string> stop = {"@text,0", "{", "ああ▽いい", "}", "@load marker"};
    const std::vector<std::string> nowait = {"@text,0", "{", "ああ", "},nowait", "@load marker"};
    const Case cases[] = {
        {"a page waits", page, "", false},
        {"a click at its end lets the script run on", page, "20 key Space\n", true},
        {"a stop marker takes a click of its own", stop, "20 key Space\n", false},
        {"two clicks pass the stop marker and the end", stop, "20 key Space\n30 key Space\n", true},
        {"a nowait page goes on alone", nowait, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Space presses are given at frames 20 and 30, and the log is read after frame 40. As
        // above, the marker.scp load failure shows that the script got past the page.
        const auto run = runScene(c.script, {40}, Settings{}, {}, {}, c.input);
        EXPECT_EQ(run.log.find("Load fail [marker.scp]") != std::string::npos, c.wentOn) << run.log;
    }
}

} // namespace
} // namespace kagami
