// Which file the message font comes from: the environment's KAGAMI_FONT, the game's own
// FONT\default.ttf, then the installed Japanese face; unreadable candidates are logged and
// passed over.
#include "core/engine_log.h"
#include "platform/font_rasterizer.h"
#include "render/font_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kagami {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kProportional = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

class FontChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kagami-font-" + std::to_string(getpid()));
        fs::create_directories(dir / "FONT");
        unsetenv("KAGAMI_FONT");
        EngineLog::instance().clear();
    }
    void TearDown() override {
        unsetenv("KAGAMI_FONT");
        fs::remove_all(dir);
    }
    bool logged(const std::string& part) const {
        for (const std::string& line : EngineLog::instance().lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path dir;
    std::unique_ptr<FontRasterizer> fonts = createFontRasterizer();
};

TEST_F(FontChoiceTest, CandidatesInOrder) {
    struct Case {
        const char* what;
        const char* env;        // KAGAMI_FONT, or null
        const char* gameFont;   // copied to FONT/default.ttf, "junk" for a broken file, or null
        std::string expected;   // the file chosen; empty: any installed Japanese face
        const char* loggedPart; // a part of a log line that must appear
    };
    const Case cases[] = {
        {"environment wins", kProportional, kGothic, kProportional, "uses"},
        {"game font", nullptr, kProportional, "FONT/default.ttf", "uses"},
        {"unreadable environment", "/nonexistent/font.ttf", nullptr, "", "KAGAMI_FONT"},
        {"broken game font", nullptr, "junk", "", "the game's font"},
        {"installed face", nullptr, nullptr, "", "uses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineLog::instance().clear();
        fs::remove(dir / "FONT" / "default.ttf");
        if (c.env) {
            setenv("KAGAMI_FONT", c.env, 1);
        } else {
            unsetenv("KAGAMI_FONT");
        }
        if (c.gameFont && std::string(c.gameFont) == "junk") {
            std::ofstream(dir / "FONT" / "default.ttf") << "not a font";
        } else if (c.gameFont) {
            fs::copy_file(c.gameFont, dir / "FONT" / "default.ttf");
        }
        auto face = openMessageFace(*fonts, dir.string(), 24);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->hasGlyph(U'漢'));
        if (!c.expected.empty()) {
            EXPECT_NE(face->fileName().find(c.expected), std::string::npos) << face->fileName();
        }
        EXPECT_TRUE(logged(c.loggedPart));
        EXPECT_TRUE(logged("Font: message text uses " + face->fileName()));
    }
}

TEST_F(FontChoiceTest, NoFaceFromAnUnreadableFile) {
    std::string error;
    FontStyle style;
    EXPECT_EQ(fonts->openFace("/nonexistent.ttf", style, error), nullptr);
    EXPECT_FALSE(error.empty());
    style.cellHeight = 0;
    EXPECT_EQ(fonts->openFace(kGothic, style, error), nullptr);
}

TEST_F(FontChoiceTest, CoverageIsChecked) {
    // A Latin face asked to cover kana is refused; without the demand it is found.
    EXPECT_EQ(fonts->matchFile("Liberation Sans", U"あ"), "");
    EXPECT_NE(fonts->matchFile("Liberation Sans", U""), "");
    EXPECT_NE(fonts->matchFile(":lang=ja:spacing=mono", U"あ漢"), "");
}

} // namespace
} // namespace kagami
