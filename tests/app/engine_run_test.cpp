// Runs the engine binary on small game directories built in the test and looks at what a
// player or an author sees: exit status, messages, log lines, screenshots.
#include "support/game_fixture.h"

#include "app/log_file_writer.h"
#include "app/screenshot_writer.h"
#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "resource/byte_scramble.h"
#include "resource/image_buffer.h"
#include "save/system_data.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>

namespace kagami {
namespace {

using test::GameFixture;
using test::runProgram;

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isPng(const std::filesystem::path& path) {
    return slurp(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// The colour of one pixel of a screenshot, 0xRRGGBB.
uint32_t pixelAt(const std::filesystem::path& png, int x, int y) {
    const std::string bytes = slurp(png);
    ImageBuffer image;
    if (image.LoadPngData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0) {
        return 0xFFFFFFFF;
    }
    const uint8_t* p = image.Pixels() + (static_cast<size_t>(y) * image.Width() + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

std::vector<std::string> headlessArgs(const GameFixture& game, int frames) {
    return {KAGAMI_ENGINE_PATH,     "--game",      game.dir().string(), "--headless", "--frames",
            std::to_string(frames), "--log-stdout"};
}

TEST(EngineRun, StartsLogsInOrderAndWritesScreenshot) {
    GameFixture game("start");
    game.writeMinimalGame();
    auto args = headlessArgs(game, 120);
    const std::string shot = (game.dir() / "a.png").string();
    args.insert(args.end(), {"--screenshot", "60:" + shot});
    auto run = runProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> expected = {
        "[ : 0] " + game.title() + " Version 1.00 BUILD 1 (2007/12/06)を起動しました。\n",
        "[ : 0] フルインストール\n",
        "[InitInstance : 0] DirectSound Create\n",
        "[ : 0] Calling gDirectX9.Initialize()\n",
        "[ : 0] Enter mainloop\n",
    };
    size_t at = 0;
    for (const std::string& line : expected) {
        size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << run.out;
        at = found + line.size();
    }
    EXPECT_TRUE(isPng(shot));
    // The quit at the last frame saves the read-text flags; system data was written at start.
    EXPECT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
    EXPECT_EQ(std::filesystem::file_size(game.dir() / "system.dat"), 252u);
}

TEST(EngineRun, FatalStartFailuresShowTheirMessageAndExit255) {
    struct Case {
        const char* name;
        const char* removed; // archive to delete, or null
        bool noAppData;      // system archive without CONFIG\APPDATA.TXT
        std::string message; // UTF-8 as shown
    };
    const Case cases[] = {
        {"no system archive", "system.pkd", false, "system.pkd not found. Initialize failed."},
        {"no thumb archive", "thumb.pkd", false, "thumb.pkd not found. Initialize failed."},
        {"no bg archive", "bg.pkd", false, "bg.pkd not found. Initialize failed."},
        {"no chr archive", "chr.pkd", false, "chr.pkd not found. Initialize failed."},
        {"no application data", nullptr, true, "アプリケーション初期化情報の取得に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game("fail");
        game.writeMinimalGame();
        if (c.removed) {
            std::filesystem::remove(game.dir() / c.removed);
        }
        if (c.noAppData) {
            game.writeArchive("system.pkd", {{"SCP\\startup.scp", "@wait 1\r\n"}});
        }
        auto run = runProgram(headlessArgs(game, 5));
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(EngineRun, SameInputGivesSameLogAndPictures) {
    GameFixture game("repeat");
    game.writeMinimalGame();
    const std::string timeline = (game.dir() / "input.txt").string();
    std::ofstream(timeline) << "# a few inputs\n3 key Space\n5 click left 100 100\n8 wheel up\n";
    std::string outputs[2];
    std::string pictures[2];
    for (int i = 0; i < 2; ++i) {
        // Each run starts from the same files.
        for (const char* file : {"system.dat", "data.dat", "text.dat"}) {
            std::filesystem::remove(game.dir() / file);
        }
        auto args = headlessArgs(game, 30);
        const std::string shot = (game.dir() / ("s" + std::to_string(i) + ".png")).string();
        args.insert(args.end(), {"--input", timeline, "--screenshot", "20:" + shot});
        auto run = runProgram(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        outputs[i] = run.out;
        pictures[i] = slurp(shot);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(EngineRun, LogFileIsWrittenOnlyWhileTheChordIsHeld) {
    GameFixture game("chord");
    game.writeMinimalGame();
    const std::filesystem::path exeDir = std::filesystem::path(KAGAMI_ENGINE_PATH).parent_path();
    // The fixture's log prefix names the file; today's file may hold lines of earlier runs.
    const std::filesystem::path logFile = exeDir / LogFileWriter::fileNameForToday("fixture");
    std::filesystem::remove(logFile);

    auto plain = runProgram(headlessArgs(game, 5));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_FALSE(std::filesystem::exists(logFile));

    const std::string timeline = (game.dir() / "chord.txt").string();
    std::ofstream(timeline) << "2 keydown Left Ctrl\n2 keydown Left Shift\n";
    for (int run = 0; run < 2; ++run) {
        auto args = headlessArgs(game, 5);
        args.insert(args.end(), {"--input", timeline});
        auto held = runProgram(args);
        ASSERT_EQ(held.exitCode, 0) << held.err;
    }
    std::string bytes = slurp(logFile);
    std::filesystem::remove(logFile);
    ByteScramble::applyInPlace(bytes.data(), bytes.size());
    // Two runs append to the same day's file, each line as logged (Shift-JIS).
    const std::string start = std::string("[ : 0] ") + game.title() + " Version 1.00";
    EXPECT_EQ(bytes.find(start), 0u);
    EXPECT_NE(bytes.find(start, 1), std::string::npos);
    EXPECT_NE(bytes.find("[ : 0] Enter mainloop\n"), std::string::npos);
}

TEST(EngineRun, CloseButtonSavesTheReadMarksAndEnds) {
    GameFixture game("close");
    game.writeMinimalGame();
    const std::string timeline = (game.dir() / "close.txt").string();
    // The close button asks first; Left picks yes and Return says it.
    std::ofstream(timeline) << "5 close\n6 key Left\n8 key Return\n";
    auto args = headlessArgs(game, 100);
    const std::string shot = (game.dir() / "late.png").string();
    args.insert(args.end(), {"--input", timeline, "--screenshot", "50:" + shot});
    auto run = runProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
    EXPECT_FALSE(std::filesystem::exists(shot)) << "the game ended at frame 8";
}

TEST(EngineRun, BadHarnessArgumentsAreRefusedWithTheUsage) {
    GameFixture game("args");
    game.writeMinimalGame();
    const std::string badTimeline = (game.dir() / "bad.txt").string();
    std::ofstream(badTimeline) << "# fine\n2 key Space\n3 key NoSuchKey\n";
    struct Case {
        std::vector<std::string> extra;
        std::string message;
    };
    const Case cases[] = {
        {{"--audio-ot", "x.wav"}, "unknown option --audio-ot"},
        {{"--frames", "many"}, "--frames"},
        {{"--screenshot", "60"}, "--screenshot"},
        {{"--input", badTimeline}, "bad.txt:3: unknown key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra[0]);
        auto args = headlessArgs(game, 5);
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto run = runProgram(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: kagami"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing may start";
    }
    // The flag other parts of the harness use is known, and the README's key names parse.
    const std::string keys = (game.dir() / "keys.txt").string();
    std::ofstream(keys) << "2 key PageUp\n2 key PageDown\n3 key Left Ctrl\n3 key Keypad 9\n";
    auto args = headlessArgs(game, 5);
    args.insert(args.end(), {"--audio-out", (game.dir() / "a.wav").string(), "--input", keys});
    auto run = runProgram(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The failure exits, run with the sanitizers stopping at the first report when the engine was
// built with them: every path shuts down in the same order.
TEST(EngineRun, FailureExitsShutDownCleanly) {
    GameFixture game("exits");
    game.writeMinimalGame({{"SCP\\main.scp", "@wait 10\r\n"}});
    std::string asanOptions = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asanOptions += (asanOptions.empty() ? "" : ":") + std::string("abort_on_error=1");
    const std::map<std::string, std::string> env = {{"ASAN_OPTIONS", asanOptions}};
    struct Case {
        std::vector<std::string> extra;
        std::map<std::string, std::string> env;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--start", "nosuch"}, {}, 1, "cannot start at nosuch"},
        {{"--start", "main:nolabel"}, {}, 1, "cannot start at main:nolabel"},
        // A video driver without drawing: the headless surface cannot be made.
        {{}, {{"SDL_VIDEODRIVER", "dummy"}}, 255, "cannot create the headless drawing surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto args = headlessArgs(game, 5);
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::map<std::string, std::string> caseEnv = env;
        caseEnv.insert(c.env.begin(), c.env.end());
        auto run = runProgram(args, caseEnv);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    }
}

TEST(EngineRun, AScriptLoopWithoutWaitStillEndsTheRun) {
    GameFixture game("loop");
    game.writeMinimalGame({{"SCP\\loop.scp", "top:\r\n$[0]++\r\n@jump *top\r\n"}});
    auto args = headlessArgs(game, 3);
    args.insert(args.end(), {"--start", "loop"});
    auto run = runProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("待ちのないループと見なしてフレームを終えます。"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(game.dir() / "text.dat"));
}

// How many times a file named name was put in place in dir (each write of the engine's system
// files ends with a rename over the old file), read from an inotify watch.
class RenameCounter {
public:
    explicit RenameCounter(const std::filesystem::path& dir)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            // Both halves of each rename: the queue folds an event into an identical one just
            // before it, and the temporary names in between keep the renames apart.
            inotify_add_watch(fd_, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
        }
    }
    ~RenameCounter() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    int count(const std::string& name) {
        alignas(inotify_event) char buffer[64 * 1024];
        int found = 0;
        for (ssize_t n; (n = read(fd_, buffer, sizeof(buffer))) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) {
                    ++found;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return found;
    }

private:
    int fd_;
};

TEST(EngineRun, SystemDataIsWrittenAtMostOncePerFrame) {
    // Frame 1: 200 increments and an assignment (which ends the frame); frame 2: 100 more
    // increments, then a long wait. Start-up writes the defaults once more.
    std::string script;
    for (int i = 0; i < 200; ++i) {
        script += "$SYS[0]++\r\n";
    }
    script += "$SYS[1] = 5\r\n";
    for (int i = 0; i < 100; ++i) {
        script += "$SYS[2]++\r\n";
    }
    script += "@wait 100000\r\n";
    GameFixture game("sysdata");
    game.writeMinimalGame({{"SCP\\sys.scp", script}});
    RenameCounter renames(game.dir());
    ASSERT_TRUE(renames.ok());
    auto args = headlessArgs(game, 10);
    args.insert(args.end(), {"--start", "sys"});
    auto run = runProgram(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(renames.count("system.dat"), 1 + 2);
    SystemData onDisk;
    ASSERT_TRUE(onDisk.load((game.dir() / "system.dat").string()));
    EXPECT_EQ(onDisk.sysVar(0), 200);
    EXPECT_EQ(onDisk.sysVar(1), 5);
    EXPECT_EQ(onDisk.sysVar(2), 100);
}

TEST(EngineRun, HostileFilesInTheGameDirectory) {
    GameFixture game("hostile");
    game.writeMinimalGame();
    // A write cut short by a kill left its temporary file; ours are removed, others stay.
    const auto stale = game.dir() / "system.dat.tmp.999999999.0";
    const auto foreign = game.dir() / "system.dat.tmp.mine";
    std::ofstream(stale) << "half";
    std::ofstream(foreign) << "keep";
    // A damaged system.dat, twice: both copies are kept.
    std::ofstream(game.dir() / "system.dat") << "first damaged copy";
    ASSERT_EQ(runProgram(headlessArgs(game, 2)).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    std::ofstream(game.dir() / "system.dat", std::ios::trunc) << "second";
    ASSERT_EQ(runProgram(headlessArgs(game, 2)).exitCode, 0);
    EXPECT_EQ(slurp(game.dir() / "system.dat.bad"), "first damaged copy");
    EXPECT_EQ(slurp(game.dir() / "system.dat.bad.2"), "second");
    EXPECT_EQ(std::filesystem::file_size(game.dir() / "system.dat"), 252u);

    // Pointer positions at the ends of the integer range.
    const std::string timeline = (game.dir() / "far.txt").string();
    std::ofstream(timeline) << "2 move 2147483647 -2147483648\n3 move -2147483648 2147483647\n"
                               "4 click left 9223372036854775807 -9223372036854775807\n";
    auto args = headlessArgs(game, 6);
    args.insert(args.end(), {"--input", timeline});
    auto far = runProgram(args);
    EXPECT_EQ(far.exitCode, 0) << far.err;
    EXPECT_EQ(far.err.find("runtime error"), std::string::npos) << far.err;

    // A FIFO where an archive belongs is refused at once instead of blocking the start.
    std::filesystem::remove(game.dir() / "thumb.pkd");
    ASSERT_EQ(mkfifo((game.dir() / "thumb.pkd").c_str(), 0600), 0);
    auto fifo = runProgram(headlessArgs(game, 2));
    EXPECT_EQ(fifo.exitCode, 255);
    EXPECT_NE(fifo.err.find("thumb.pkd not found. Initialize failed."), std::string::npos);
}

// A real window under a virtual X server: it opens, draws and quits; a second copy started
// while the first runs brings the first to the front and leaves at once with 0.
class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
    }
};

TEST_F(WindowedRun, OpensAWindowAndDraws) {
    GameFixture game("window");
    game.writeMinimalGame({{"SCP\\show.scp", "@bg_load teal.png\r\n@bg_change 0\r\n"}});
    game.writeArchive("bg.pkd", {{"BG\\teal.png", test::solidPng(0, 128, 128)}});
    const std::string shot = (game.dir() / "w.png").string();
    auto run =
        runProgram({"/usr/bin/xvfb-run", "-a", KAGAMI_ENGINE_PATH, "--game", game.dir().string(),
                    "--start", "show", "--frames", "20", "--screenshot", "10:" + shot});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pixelAt(shot, 0, 0), 0x008080u);
    EXPECT_EQ(pixelAt(shot, 799, 599), 0x008080u);
}

TEST_F(WindowedRun, SecondCopyRaisesTheFirstAndExitsZero) {
    GameFixture game("twice");
    game.writeMinimalGame();
    const std::string runtimeDir = (game.dir() / "run").string();
    std::filesystem::create_directory(runtimeDir);
    std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtimeDir}};

    // The first copy runs for a few seconds in its own thread.
    test::RunResult first;
    std::thread firstThread([&] {
        first = runProgram({"/usr/bin/xvfb-run", "-a", KAGAMI_ENGINE_PATH, "--game",
                            game.dir().string(), "--frames", "400", "--log-stdout"},
                           env);
    });
    // Wait until it listens for a second copy.
    bool listening = false;
    for (int i = 0; i < 200 && !listening; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir)) {
            listening = listening || entry.path().extension() == ".sock";
        }
    }
    ASSERT_TRUE(listening);
    auto second = runProgram(
        {KAGAMI_ENGINE_PATH, "--game", game.dir().string(), "--frames", "5", "--log-stdout"}, env);
    firstThread.join();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "") << "the second copy must not start";
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("Enter mainloop"), std::string::npos);
}

} // namespace
} // namespace kagami
