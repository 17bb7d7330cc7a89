// Scripts that play music and effects, run by the engine headless with --audio-out: what a
// player would hear, measured on the recorded mix. The music sounds on the left channel only and
// the effects on the right only, so that each can be measured while the other plays, and an
// effect's first sample marks the time of the frame that started it.
#include "audio/sound_fixtures.h"
#include "save/system_data.h"
#include "support/game_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace kagami {
namespace {

constexpr double kRate = 44100.0;

// A stereo tone on one side only.
std::vector<int16_t> oneSided(double seconds, double hz, double amplitude, bool left) {
    std::vector<int16_t> pcm = test::sinePcm(seconds, hz, amplitude, 2);
    for (size_t i = left ? 1 : 0; i < pcm.size(); i += 2) {
        pcm[i] = 0;
    }
    return pcm;
}

// A marker click: a short burst on the right that starts at full height, so its first sample
// is not 0.
std::vector<int16_t> click() {
    std::vector<int16_t> pcm;
    for (int i = 0; i < 2205; ++i) {
        pcm.push_back(0);
        pcm.push_back(static_cast<int16_t>(20000 * std::cos(2 * M_PI * 1000 * i / kRate)));
    }
    return pcm;
}

class SoundScenario : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(game.dir() / "SOUND" / "BGM");
        std::filesystem::create_directories(game.dir() / "SOUND" / "SE");
        ASSERT_TRUE(test::writeOgg(file("SOUND/BGM/music.ogg"), oneSided(1.5, 440, 0.5, true), 2));
        test::writeBytes(file("SOUND/SE/tone.wav"),
                         test::wavBytes(oneSided(1.0, 660, 0.5, false), 2));
        test::writeBytes(file("SOUND/SE/click.wav"), test::wavBytes(click(), 2));
    }

    std::string file(const std::string& name) const { return (game.dir() / name).string(); }

    // Runs the script for frames frames of 16 ms; returns the log after start-up and leaves
    // the mix in mix.
    std::string run(const std::string& script, int frames) {
        game.writeMinimalGame({{"SCP\\main.scp", script}});
        const std::string out = file("mix.wav");
        std::vector<std::string> args = {KAGAMI_ENGINE_PATH,
                                         "--game",
                                         game.dir().string(),
                                         "--headless",
                                         "--start",
                                         "main",
                                         "--frames",
                                         std::to_string(frames),
                                         "--log-stdout",
                                         "--audio-out",
                                         out};
        if (!inputTimeline.empty()) {
            args.insert(args.end(), {"--input", inputTimeline});
        }
        auto result = test::runProgram(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::ifstream in(out, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.size(), 44 + static_cast<size_t>(frames) * 16 * 441 / 10 * 4);
        mix.assign(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0, 0);
        if (!mix.empty()) {
            std::memcpy(mix.data(), bytes.data() + 44, mix.size() * 2);
        }
        const size_t start = result.out.find("Enter mainloop\n");
        return start == std::string::npos ? result.out : result.out.substr(start + 15);
    }

    size_t frames() const { return mix.size() / 2; }
    static size_t at(double seconds) { return static_cast<size_t>(seconds * kRate); }
    // The first frame at or after from whose right channel is not silent.
    size_t firstRight(size_t from) const {
        for (size_t i = from; i < frames(); ++i) {
            if (mix[i * 2 + 1] != 0) {
                return i;
            }
        }
        return frames();
    }
    double leftRms(size_t from, size_t to) const { return test::rms(mix, from, to, 0); }

    test::GameFixture game{"sound-scenario"};
    std::string inputTimeline; // clicks for the next run, when set
    std::vector<int16_t> mix;
};

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST_F(SoundScenario, MusicLoopsAndEffectsPlayAtTheirSettingLevels) {
    const std::string log = run("@bgm_play music.ogg\r\n"
                                "@se_load 0,tone.wav\r\n"
                                "@se_loop 0\r\n"
                                "@se_load 1,missing.wav\r\n"
                                "@se_play 1\r\n"
                                "@se_play 9\r\n"
                                "@wait 5000\r\n",
                                250);
    EXPECT_EQ(log, "[SCP\\main.scp : 0] BGM loaded.. [music.ogg](DISK 0ms)\n"
                   "[SCP\\main.scp : 2] SE loaded.. [0,tone.wav](DISK 0ms)\n"
                   "[SCP\\main.scp : 3] @se_loop 0\n"
                   "[SCP\\main.scp : 4] @se_load failed. missing.wav\n"
                   "[SCP\\main.scp : 5] @se_play failed. 1\n"
                   "[SCP\\main.scp : 6] (SCP\\main.scp.SCP)6行目 : error : '@se_play 9' :　"
                   "コマンド引数に問題があります。\n");

    // The music sounds through to the end, past the 1.5 s of its file: it loops.
    for (double t = 0.1; t < 3.9; t += 0.2) {
        SCOPED_TRACE(t);
        EXPECT_GT(leftRms(at(t), at(t + 0.1)), 4000.0);
    }
    // Setting 8: the music at level 73 (-6.29 dB), the effect at level 99 (-0.20 dB), measured
    // against what the files hold.
    const std::vector<int16_t> music = test::decodeOgg(file("SOUND/BGM/music.ogg"));
    const std::vector<int16_t> tone = oneSided(1.0, 660, 0.5, false);
    EXPECT_NEAR(decibels(leftRms(at(0.5), at(1.0)) / test::rms(music, at(0.5), at(1.0), 0)), -6.29,
                0.02);
    EXPECT_NEAR(decibels(test::rms(mix, at(1.0), at(3.0), 1) / test::rms(tone, 0, at(1.0), 1)),
                -0.20, 0.02);
}

TEST_F(SoundScenario, MusicStopFadesOrCutsAtOnce) {
    struct Case {
        const char* stop;
        double silentAfterMin; // seconds from the stop's frame to silence
        double silentAfterMax;
    };
    const Case cases[] = {{"@bgm_stop 1", 0.7, 0.8}, {"@bgm_stop 0", 0.0, 0.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        run(std::string("@bgm_play music.ogg\r\n"
                        "@wait 1000\r\n"
                        "@se_load 0,click.wav\r\n"
                        "@se_play 0\r\n") +
                c.stop + "\r\n@wait 3000\r\n",
            200);
        const size_t stopAt = firstRight(0);
        ASSERT_LT(stopAt, frames());
        const double steady = leftRms(stopAt - at(0.2), stopAt);
        ASSERT_GT(steady, 4000.0);
        // Silence: the music 40 dB under its level, in 10 ms windows.
        size_t silent = stopAt;
        while (silent < frames() && leftRms(silent, silent + at(0.01)) > steady / 100) {
            silent += at(0.01);
        }
        const double seconds = static_cast<double>(silent - stopAt) / kRate;
        EXPECT_GE(seconds, c.silentAfterMin);
        EXPECT_LE(seconds, c.silentAfterMax);
        // And nothing at all once the channel has stopped.
        EXPECT_EQ(leftRms(stopAt + at(0.85), frames()), 0.0);
    }
}

TEST_F(SoundScenario, EffectPlayRestartsASoundingEffect) {
    run("@se_load 0,tone.wav\r\n"
        "@se_play 0\r\n"
        "@wait 300\r\n"
        "@se_play 0\r\n"
        "@wait 2000\r\n",
        120);
    const size_t first = firstRight(0);
    ASSERT_LT(first, frames());
    auto sameStart = [this, first](size_t j) {
        for (size_t k = 0; k < 2000; ++k) {
            if (mix[(j + k) * 2 + 1] != mix[(first + k) * 2 + 1]) {
                return false;
            }
        }
        return true;
    };
    size_t restart = 0;
    for (size_t j = first + at(0.29); j < first + at(0.4) && !restart; ++j) {
        restart = sameStart(j) ? j : 0;
    }
    ASSERT_NE(restart, 0u) << "the second @se_play starts the effect from its beginning";
    // One second of effect from the restart, then silence.
    EXPECT_GT(test::rms(mix, restart + at(0.9), restart + at(0.99), 1), 1000.0);
    EXPECT_EQ(test::rms(mix, restart + at(1.01), frames(), 1), 0.0);
}

// The title never goes on with the scenario's sounds: a looping effect stops with the music.
TEST_F(SoundScenario, ReturningToTheTitleStopsTheEffects) {
    run("@bgm_play music.ogg\r\n"
        "@se_load 0,tone.wav\r\n"
        "@se_loop 0\r\n"
        "@wait 500\r\n"
        "@QUIT_TO_OP\r\n",
        150);
    EXPECT_GT(test::rms(mix, at(0.1), at(0.4), 1), 4000.0);
    EXPECT_EQ(test::rms(mix, at(1.0), frames(), 1), 0.0);
    EXPECT_EQ(leftRms(at(1.0), frames()), 0.0);
}

TEST_F(SoundScenario, SoundsSwitchedOffInTheSettingsAreSilent) {
    SystemData settings;
    settings.resetSystemData();
    settings.setBgmOn(false);
    settings.setSeOn(false);
    ASSERT_TRUE(settings.save(file("system.dat")));
    run("@bgm_play music.ogg\r\n"
        "@se_load 0,tone.wav\r\n"
        "@se_loop 0\r\n"
        "@wait 3000\r\n",
        100);
    // Level 1 is -92.1 dB: below one step of 16-bit sound.
    int loudest = 0;
    for (int16_t s : mix) {
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    }
    EXPECT_LE(loudest, 1);
}

TEST_F(SoundScenario, EachTextsVoiceStartsWhileThePreviousFadesQuickly) {
    std::filesystem::create_directories(game.dir() / "SOUND" / "VOICE");
    ASSERT_TRUE(test::writeOgg(file("SOUND/VOICE/v1.ogg"), oneSided(3.0, 300, 0.5, true), 2));
    ASSERT_TRUE(test::writeOgg(file("SOUND/VOICE/v2.ogg"), oneSided(1.0, 500, 0.5, false), 2));
    std::string clicks;
    for (int frame = 30; frame < 200; frame += 30) {
        clicks += std::to_string(frame) + " click left\n";
    }
    test::writeBytes(file("clicks.txt"), clicks);
    inputTimeline = file("clicks.txt");
    const std::string log = run("@text,1,v1\r\n{\r\nA\r\n}\r\n"
                                "@text,1,v2\r\n{\r\nB\r\n}\r\n"
                                "@wait 3000\r\n",
                                200);
    const std::string voices = "[ : 0] voice play : " + game.dir().string() + "\\SOUND\\VOICE\\";
    ASSERT_NE(log.find(voices + "v1.ogg\n"), std::string::npos) << log;
    ASSERT_NE(log.find(voices + "v2.ogg\n"), std::string::npos) << log;

    // The second voice (right) starts while the first (left) still sounds; the first then
    // fades out over about 50 ms instead of stopping dead.
    const size_t second = firstRight(0);
    ASSERT_LT(second, frames());
    EXPECT_GT(leftRms(second - at(0.04), second), 4000.0);
    EXPECT_GT(leftRms(second, second + at(0.02)), 10.0);
    EXPECT_EQ(leftRms(second + at(0.08), frames()), 0.0);
}

// A real window under a virtual X server with SDL's disk audio driver: the desktop device plays
// in real time, its streams refilled by their own threads, and the file it writes holds the
// same music, sample for sample, as the headless mix.
TEST_F(SoundScenario, DesktopDeviceWritesTheSameMusicAsTheHeadlessMix) {
    if (system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const std::string script = "@bgm_play music.ogg\r\n@wait 10000\r\n";
    run(script, 200);
    const std::vector<int16_t> headless = mix;

    const std::string raw = file("disk.raw");
    auto windowed = test::runProgram({"/usr/bin/xvfb-run", "-a", KAGAMI_ENGINE_PATH, "--game",
                                      game.dir().string(), "--start", "main", "--frames", "200"},
                                     {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}});
    ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
    EXPECT_EQ(windowed.err.find("decoded on the main thread"), std::string::npos);
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> desktop(bytes.size() / 2);
    std::memcpy(desktop.data(), bytes.data(), desktop.size() * 2);

    auto onset = [](const std::vector<int16_t>& pcm) {
        size_t i = 0;
        while (i < pcm.size() && pcm[i] == 0) {
            ++i;
        }
        return i / 2 * 2;
    };
    const size_t a = onset(headless);
    const size_t b = onset(desktop);
    // Two seconds from the first sample: through the loop point at 1.5 s and two refills.
    const size_t span = at(2.0) * 2;
    ASSERT_LE(a + span, headless.size());
    ASSERT_LE(b + span, desktop.size()) << "the windowed run ended too soon";
    size_t differences = 0;
    for (size_t k = 0; k < span; ++k) {
        differences += headless[a + k] != desktop[b + k];
    }
    EXPECT_EQ(differences, 0u);
}

} // namespace
} // namespace kagami
