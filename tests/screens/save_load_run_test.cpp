// The save/load screen end to end: a small game run headless with scripted input saves through
// the screen, goes on, loads the slot back and finds the same page; the slot file's bytes, its
// thumbnail, the overwrite question, and slot files the game must refuse.
#include "audio/sound_fixtures.h"
#include "support/game_fixture.h"
#include "support/screen_picture.h"

#include "save/save_record.h"
#include "save/save_thumbnail.h"
#include "script/script_reader.h"

#include <fstream>
#include <gtest/gtest.h>

namespace kagami {
namespace {

using test::GameFixture;
namespace fs = std::filesystem;

// Three pages: red background with a character, music and a looping effect; then blue after
// the music stops. Each page is followed by a marker statement whose log line shows it passed.
const std::string kScript = "@SET_COMMENT First\\Chapter\r\n"
                            "$FAV[2] = 5\r\n"
                            "$[7] = 70\r\n"
                            "@bgm_play song.ogg\r\n"
                            "@se_load 2,ding.wav\r\n"
                            "@se_loop 2\r\n"
                            "@bg_load red.png\r\n"
                            "@bg_change 0\r\n"
                            "@chr_load A,girl.png\r\n"
                            "@chr_setpos A,2\r\n"
                            "@chr_show A\r\n"
                            "@text,0 {\r\nPage one\r\n}\r\n"
                            "$[1]++\r\n"
                            "@text,0 {\r\nPage two\r\n}\r\n"
                            "$[2]++\r\n"
                            "@bgm_stop\r\n"
                            "@bg_load blue.png\r\n"
                            "@bg_change 0\r\n"
                            "@text,0 {\r\nPage three\r\n}\r\n"
                            "$[3]++\r\n"
                            "@text,0 {\r\nThe end\r\n}\r\n";

// The middle of slot cell k on the first page.
std::string cellPoint(int cell) {
    const int x = 53 + 354 * (cell % 2) + 150;
    const int y = 144 + 135 * (cell / 2) + 60;
    return std::to_string(x) + " " + std::to_string(y);
}

std::string silentWav() {
    std::string wav = "RIFF____WAVEfmt ";
    auto le = [&wav](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    le(16, 4);
    le(1, 2);     // PCM
    le(2, 2);     // stereo
    le(44100, 4); // rate
    le(44100 * 4, 4);
    le(4, 2);
    le(16, 2);
    wav += "data";
    le(4410 * 4, 4);
    wav.append(4410 * 4, '\0');
    const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) {
        wav[4 + i] = static_cast<char>(riff >> (8 * i));
    }
    return wav;
}

std::vector<uint8_t> slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool readRecord(const fs::path& path, SaveRecord& record) {
    const std::vector<uint8_t> bytes = slurp(path);
    if (bytes.size() != SaveRecord::kSize) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
    return true;
}

// The stream index of the n-th text statement (0-based) of the script.
int textToken(int n) {
    ScriptReader reader;
    reader.LoadFromText("SCP\\main.scp", kScript);
    const TokenStream& tokens = reader.Tokens();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).rfind("@text", 0) == 0 && n-- == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class SaveLoadRun : public ::testing::Test {
protected:
    void SetUp() override {
        game_.writeMinimalGame({{"SCP\\main.scp", kScript}});
        game_.writeArchive("bg.pkd", {{"BG\\red.png", test::solidPng(200, 30, 30)},
                                      {"BG\\blue.png", test::solidPng(30, 30, 200)}});
        game_.writeArchive(
            "chr.pkd",
            {{"CHR\\girl.png", test::rgbaPng(200, 400, [](int, int) { return 0xFF20C020u; })}});
        fs::create_directories(game_.dir() / "SOUND" / "SE");
        fs::create_directories(game_.dir() / "SOUND" / "BGM");
        ASSERT_TRUE(test::writeOgg((game_.dir() / "SOUND" / "BGM" / "song.ogg").string(),
                                   test::sinePcm(0.5, 440, 0.2), 2));
        std::ofstream(game_.dir() / "SOUND" / "SE" / "ding.wav", std::ios::binary) << silentWav();
    }

    test::RunResult run(const std::string& timeline, int frames,
                        const std::vector<std::string>& extra = {}) {
        const fs::path input = game_.dir() / "input.txt";
        std::ofstream(input) << timeline;
        std::vector<std::string> args = {
            KAGAMI_ENGINE_PATH, "--game",       game_.dir().string(), "--headless",
            "--start",          "main",         "--frames",           std::to_string(frames),
            "--input",          input.string(), "--log-stdout"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto result = test::runProgram(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    fs::path path(const std::string& name) const { return game_.dir() / name; }

    GameFixture game_{"saveload"};
};

// Page one is shown whole by frame 30; the decide there brings page two, whole by frame 60.
const std::string kToPageTwo = "30 key Space\n";

TEST_F(SaveLoadRun, SavedSlotHoldsTheGameAtItsText) {
    const auto result =
        run(kToPageTwo + "70 key 1\n75 click left " + cellPoint(3) + "\n80 key Escape\n", 90,
            {"--screenshot", "68:" + path("before.png").string()});
    SaveRecord record;
    ASSERT_TRUE(readRecord(path("SAVE/3.dat"), record)) << result.out;
    EXPECT_EQ(record.version(), 1000);
    EXPECT_EQ(record.scriptName(), "SCP\\main.scp");
    EXPECT_EQ(record.tokenPosition(), textToken(1));
    EXPECT_EQ(record.backgroundName(record.backgroundShownChannel()), "red.png");
    EXPECT_EQ(record.characterName(0, 1), "girl.png");
    EXPECT_EQ(record.characterPosition(0), 2);
    EXPECT_TRUE(record.characterVisible(0));
    EXPECT_FALSE(record.characterVisible(1));
    EXPECT_EQ(record.text(SaveRecord::kBgmNameOffset, 64), "song.ogg");
    EXPECT_TRUE(record.flag(SaveRecord::kBgmPlayingOffset));
    EXPECT_TRUE(record.flag(SaveRecord::kBgmLoopOffset));
    EXPECT_EQ(record.text(SaveRecord::kSePathOffset + 2 * 64, 64), "SOUND\\SE\\ding.wav");
    EXPECT_TRUE(record.flag(SaveRecord::kSePlayingOffset + 2));
    EXPECT_TRUE(record.flag(SaveRecord::kSeLoopOffset + 2));
    EXPECT_FALSE(record.flag(SaveRecord::kSePlayingOffset + 1));
    EXPECT_EQ(record.favVar(2), 5);
    EXPECT_EQ(record.localVar(7), 70);
    EXPECT_EQ(record.localVar(1), 1);
    EXPECT_EQ(record.localVar(2), 0);
    EXPECT_EQ(record.comment(), "First\nChapter");

    // The thumbnail is every fifth pixel of the game screen (not of the save screen); the
    // message window's blinking cursor aside, so only the scene above the window is compared.
    SaveThumbnail thumbnail;
    ASSERT_TRUE(thumbnail.read(path("SAVE/3.bmp").string()));
    EXPECT_EQ(fs::file_size(path("SAVE/3.bmp")), 76857u);
    const test::ScreenPicture before = test::readScreenshot(path("before.png"));
    ASSERT_FALSE(before.empty());
    int mismatches = 0;
    for (int y = 0; y < 88; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint8_t* p = thumbnail.pixels().data() + (static_cast<size_t>(y) * 160 + x) * 4;
            const test::Rgb s = before.at(5 * x, 5 * y);
            mismatches += p[2] != s.r || p[1] != s.g || p[0] != s.b;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SaveLoadRun, LoadingTheSlotReturnsToThePage) {
    // Save on page two into slot 3, go on to page three (blue, music stopped), load slot 3, and
    // save the loaded game into slot 4: the two records are the same game.
    const std::string timeline = kToPageTwo + "70 key 1\n75 click left " + cellPoint(3) +
                                 "\n80 key Escape\n"
                                 "100 key Space\n"
                                 "150 key 2\n155 click left " +
                                 cellPoint(3) +
                                 "\n"
                                 "210 key 1\n215 click left " +
                                 cellPoint(4) + "\n220 key Escape\n240 key Space\n";
    const auto result = run(timeline, 260,
                            {"--screenshot", "68:" + path("before.png").string(), "--screenshot",
                             "140:" + path("later.png").string(), "--screenshot",
                             "200:" + path("after.png").string()});
    // $[2] went from 0 to 1 twice: the load put the variables back.
    EXPECT_EQ(count(result.out, "$[2] (0) -> (1)"), 2u) << result.out;
    EXPECT_EQ(count(result.out, "$[1] (0) -> (1)"), 1u) << result.out;
    const test::ScreenPicture before = test::readScreenshot(path("before.png"));
    const test::ScreenPicture later = test::readScreenshot(path("later.png"));
    const test::ScreenPicture after = test::readScreenshot(path("after.png"));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(describe(later.at(10, 10)), describe(test::Rgb{30, 30, 200}));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {400, 200}, {300, 300}}) {
        EXPECT_EQ(describe(after.at(x, y)), describe(before.at(x, y))) << x << "," << y;
    }
    SaveRecord saved;
    SaveRecord again;
    ASSERT_TRUE(readRecord(path("SAVE/3.dat"), saved));
    ASSERT_TRUE(readRecord(path("SAVE/4.dat"), again)) << result.out;
    EXPECT_TRUE(std::equal(saved.bytes().begin(), saved.bytes().end(), again.bytes().begin()));
}

TEST_F(SaveLoadRun, LoadingASlotEndsAutoMode) {
    // Save on page two, switch auto mode on (the page advances after the 4 s delay of the
    // default speed), then load the slot: page two waits for the player again.
    const std::string timeline = kToPageTwo + "70 key 1\n75 click left " + cellPoint(3) +
                                 "\n80 key Escape\n85 key 4\n400 key 2\n405 click left " +
                                 cellPoint(3) + "\n";
    const auto result = run(timeline, 750);
    EXPECT_EQ(count(result.out, "$[2] (0) -> (1)"), 1u) << result.out;
}

TEST_F(SaveLoadRun, ALoadedGameIsNoLongerInTheEnding) {
    // Saved on page one; page two comes after "@ending_start". Loaded back, the cancel input
    // hides the window as on any page: it does not break off an ending (a black fade to the
    // title).
    game_.writeMinimalGame({{"SCP\\main.scp", "@bg_load red.png\r\n@bg_change 0\r\n"
                                              "@text,0 {\r\nPage one\r\n}\r\n"
                                              "@ending_start\r\n"
                                              "@text,0 {\r\nPage two\r\n}\r\n"
                                              "@text,0 {\r\nPage three\r\n}\r\n"}});
    game_.writeArchive("bg.pkd", {{"BG\\red.png", test::solidPng(200, 30, 30)}});
    const std::string timeline = "30 key 1\n35 click left " + cellPoint(3) +
                                 "\n40 key Escape\n50 key Space\n80 key 2\n85 click left " +
                                 cellPoint(3) + "\n120 key Escape\n";
    const auto result = run(timeline, 160, {"--screenshot", "155:" + path("after.png").string()});
    const test::ScreenPicture after = test::readScreenshot(path("after.png"));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(describe(after.at(10, 10)), describe(test::Rgb{200, 30, 30})) << result.out;
}

TEST_F(SaveLoadRun, OverwriteAsksFirstAndNoKeepsTheSlot) {
    // Slot 0 saved on page one; on page two the same slot asks: Escape answers no, then yes.
    const std::string noYes = "20 key 1\n25 click left " + cellPoint(0) +
                              "\n30 key Escape\n"
                              "50 key Space\n"
                              "90 key 1\n95 click left " +
                              cellPoint(0) + "\n100 key Escape\n105 click left " + cellPoint(0) +
                              "\n110 click left 320 348\n115 key Escape\n";
    const auto result = run(noYes, 125,
                            {"--screenshot", "97:" + path("question.png").string(), "--screenshot",
                             "102:" + path("answered.png").string()});
    SaveRecord record;
    ASSERT_TRUE(readRecord(path("SAVE/0.dat"), record)) << result.out;
    EXPECT_EQ(record.tokenPosition(), textToken(1));
    // The dark box of the question is up while it is asked and gone after the answer.
    const test::ScreenPicture question = test::readScreenshot(path("question.png"));
    const test::ScreenPicture answered = test::readScreenshot(path("answered.png"));
    ASSERT_FALSE(question.empty());
    EXPECT_LT(question.at(250, 250).r, 40);
    EXPECT_NE(describe(answered.at(250, 250)), describe(question.at(250, 250)));

    // With no question, a save into a used slot happens at once: the switch is turned off.
    const std::string off =
        "20 key 1\n25 click left 69 576\n30 click left " + cellPoint(0) + "\n35 key Escape\n";
    run(off, 45);
    ASSERT_TRUE(readRecord(path("SAVE/0.dat"), record));
    EXPECT_EQ(record.tokenPosition(), textToken(0));
}

TEST_F(SaveLoadRun, AFailedSaveSaysSoAndTheScreenStays) {
    // "SAVE" is taken by a plain file: no slot can be written.
    std::ofstream(path("SAVE")) << "not a folder";
    const auto result = run("20 key 1\n25 click left " + cellPoint(3) + "\n", 40,
                            {"--screenshot", "30:" + path("failed.png").string()});
    EXPECT_NE(result.out.find("[CADV::SaveLoad_Flip : 0] セーブデーターの保存に失敗しました。"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(fs::is_regular_file(path("SAVE")));
    // Still the save screen (its cells over the background), with the message in red below.
    const test::ScreenPicture failed = test::readScreenshot(path("failed.png"));
    ASSERT_FALSE(failed.empty());
    bool red = false;
    for (int x = 240; x < 560 && !red; ++x) {
        for (int y = 520; y < 544 && !red; ++y) {
            const test::Rgb c = failed.at(x, y);
            red = c.r > 200 && c.g < 120 && c.b < 120;
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(SaveLoadRun, RefusedSlotsLeaveTheGameAsItWas) {
    // Slot 3 holds a good save of page one; each case spoils it, and a load attempt on page two
    // changes nothing: the second page's marker is passed once, after the load attempt.
    run("20 key 1\n25 click left " + cellPoint(3) + "\n30 key Escape\n", 40);
    const std::vector<uint8_t> good = slurp(path("SAVE/3.dat"));
    ASSERT_EQ(good.size(), SaveRecord::kSize);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* logged;
    };
    auto put = [](std::vector<uint8_t>& b, size_t at, const std::string& text) {
        std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 64, 0);
        std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
    };
    const Case cases[] = {
        // Shown as empty slots: a click on them loads nothing.
        {"truncated", [](auto& b) { b.resize(100); }, nullptr},
        {"wrong version", [](auto& b) { b[0] = 0xE9; }, nullptr},
        {"hostile background", [&](auto& b) { put(b, 509, "../../x.png"); }, "refused"},
        {"token past the script",
         [](auto& b) {
             b[68] = 0xFF;
             b[69] = 0xFF;
             b[70] = 0;
         },
         "past the end"},
        {"missing script", [&](auto& b) { put(b, 4, "SCP\\nothing.scp"); }, "Load fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        {
            std::ofstream out(path("SAVE/3.dat"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        const auto result = run(kToPageTwo + "70 key 2\n75 click left " + cellPoint(3) +
                                    "\n80 key Escape\n100 key Space\n",
                                120);
        if (c.logged) {
            EXPECT_NE(result.out.find(c.logged), std::string::npos) << result.out;
        }
        EXPECT_EQ(count(result.out, "$[1] (0) -> (1)"), 1u);
        EXPECT_EQ(count(result.out, "$[2] (0) -> (1)"), 1u) << result.out;
        EXPECT_EQ(slurp(path("SAVE/3.dat")), bytes) << "the slot file is kept";
    }
}

} // namespace
} // namespace kagami
