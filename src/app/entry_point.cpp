#include "app/entry_point.h"

#include "app/app_config.h"
#include "app/cdirectx9.h"
#include "app/frame_pacer.h"
#include "app/launch_options.h"
#include "app/log_file_writer.h"
#include "app/screenshot_writer.h"
#include "app/wav_file_writer.h"
#include "core/archives.h"
#include "core/engine_log.h"
#include "core/input_devices.h"
#include "platform/input_timeline.h"
#include "platform/key_codes.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "platform/text_encoding.h"
#include "save/atomic_file.h"
#include "save/read_text_file.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace kagami {
namespace {

constexpr int kExitFailure = -1; // 255 as a process status
constexpr int kExitUsage = 2;
constexpr const char* kBuildString = "Version 1.00 BUILD 1 (2007/12/06)";

std::string executableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// Everything start-up makes, kept until the process ends.
struct Engine {
    LaunchOptions options;
    AppConfig config;
    Archives archives;
    SingleInstance instance;
    std::unique_ptr<Platform> platform;
    InputDevices input;
};

// The window and device part of start-up. Returns 1 on success, 0 when start-up must end
// quietly (exit 0), -1 after a fatal failure that was already reported (exit 255). A headless
// run has no one to see a quiet end: there, failing to make the window or the drawing surface
// is reported on stderr and fatal.
int InitInstance(Engine& e) {
    const int quietEnd = e.options.headless ? -1 : 0;
    if (!e.platform->createWindow(e.config.title)) {
        if (e.options.headless) {
            std::fprintf(stderr, "kagami: cannot create the headless drawing surface\n");
        }
        return quietEnd;
    }
    CADV& game = gDirectX9.game;
    game.fullInstall = true;
    logLine(sjis("フルインストール"));

    struct {
        PkdArchive* archive;
        const char* name;
    } const rest[] = {
        {&e.archives.thumb, "thumb.pkd"}, {&e.archives.bg, "bg.pkd"}, {&e.archives.chr, "chr.pkd"}};
    for (const auto& r : rest) {
        if (!r.archive->open(r.name)) {
            showMessageBox(e.config.title, std::string(r.name) + " not found. Initialize failed.");
            return -1;
        }
    }

    // A write cut short by a crash or a kill leaves its temporary file beside the real one.
    for (const char* file :
         {SystemData::kFileName, UnlockData::kFileName, ReadTextFile::kFileName}) {
        AtomicFile::removeStaleTemporaries(file);
    }
    game.saveSlots.removeStaleTemporaries();
    if (!game.systemData.load()) {
        game.systemData.resetSystemData();
        game.unlockData.clearForReset();
        game.systemData.save();
    }

    // The game's own options, anywhere in the command line.
    const std::string& commandLine = e.options.commandLine;
    bool windowed = true;
    bool anyOption = false;
    if (commandLine.find("-low_movie") != std::string::npos) {
        game.systemData.setMovieHighQuality(false);
        anyOption = true;
    }
    if (commandLine.find("-full") != std::string::npos) {
        windowed = false;
        game.systemData.setWindowModeByte(false);
        anyOption = true;
    }
    if (commandLine.find("-window") != std::string::npos) {
        windowed = true;
        game.systemData.setWindowModeByte(true);
        anyOption = true;
    }
    if (anyOption) {
        game.systemData.save();
    }
    game.cursorCheck = game.systemData.windowModeByte();

    e.instance.listen();
    e.input.Init(&e.platform->input());
    game.Attach(e.platform.get(), &e.input, &e.archives);

    logLine("DirectSound Create", "InitInstance", 0);
    // Without an output the channels stay detached: every sound operation then fails quietly
    // and the game runs silent.
    std::string audioError;
    if (AudioDevice* device = e.platform->openAudio(audioError)) {
        if (!e.options.audioOut.empty()) {
            device->startRecording();
        }
        game.sound.attach(device, &e.platform->clock(), &game.systemData);
    } else if (!e.options.headless) {
        std::fprintf(stderr, "kagami: %s\n", audioError.c_str());
    }
    game.sound.setVoiceLocation(game.fullInstall, "");
    InputDevices* input = &e.input;
    game.sound.skipKeyHeld = [input] {
        return input->KeyHeld(key::kLeftCtrl) || input->KeyHeld(key::kRightCtrl);
    };

    if (!gDirectX9.initialized && !gDirectX9.Create(e.platform.get(), &e.input, windowed)) {
        showMessageBox(
            e.config.title,
            sjis("DirectX9の作成に失敗しました。\n\nDirectX9.0C 2004 Aug.以降のランタイムが\n"
                 "インストールされているか確認してください。"),
            MessageIcon::Error);
        return quietEnd;
    }
    e.platform->renderer().setFullRedraw(e.options.fullRedraw);
    e.platform->showWindow();
    return 1;
}

void takeScreenshots(const Engine& e, uint32_t frame, Renderer& renderer) {
    for (const auto& [shotFrame, path] : e.options.screenshots) {
        if (shotFrame != frame) {
            continue;
        }
        std::vector<uint8_t> pixels;
        if (!renderer.readBackBuffer(pixels) ||
            !writeScreenshotPng(path, pixels, Renderer::kScreenWidth, Renderer::kScreenHeight)) {
            std::fprintf(stderr, "kagami: cannot write screenshot %s\n", path.c_str());
        }
    }
}

// --audio-out: the whole headless mix as a WAV file.
void writeAudioOut(Engine& e) {
    if (e.options.audioOut.empty()) {
        return;
    }
    std::string error;
    AudioDevice* device = e.platform->openAudio(error);
    const std::vector<int16_t> samples = device ? device->takeRecording() : std::vector<int16_t>();
    if (!writeWavFile(e.options.audioOut, samples, 2, AudioDevice::kOutputRate)) {
        std::fprintf(stderr, "kagami: cannot write %s\n", e.options.audioOut.c_str());
    }
}

// --coverage: what the run reached, written once the run has ended however it ended.
void writeCoverage(Engine& e) {
    const CoverageRecorder* coverage = gDirectX9.game.coverage.get();
    if (coverage == nullptr) {
        return;
    }
    const std::string json = coverage->json();
    if (!AtomicFile::write(e.options.coverageOut, json.data(), json.size())) {
        std::fprintf(stderr, "kagami: cannot write %s\n", e.options.coverageOut.c_str());
    }
}

// The frame loop: events first, then one tick, then a sleep until the next frame is due or
// input arrives. Returns the exit code.
int RunMainLoop(Engine& e) {
    CADV& game = gDirectX9.game;
    Clock& clock = e.platform->clock();
    FramePacer pacer;
    uint32_t frame = 0;
    bool running = true;
    std::vector<PlatformEvent> events;
    while (running) {
        if (e.options.frames >= 0 && frame >= e.options.frames) {
            // The end of a timed run quits as the quit confirmation does.
            game.QuitGame();
            gDirectX9.quitRequested = true;
            gDirectX9.Shutdown();
            break;
        }
        ++frame;
        e.platform->beginFrame(frame);
        events.clear();
        e.platform->pumpEvents(events);
        // One press of the close button may arrive as more than one request (the window's and
        // the application's); a batch asks once.
        bool closeAsked = false;
        for (PlatformEvent event : events) {
            switch (event) {
            case PlatformEvent::FocusGained:
                e.input.Reacquire();
                game.frame.active = true;
                break;
            case PlatformEvent::FocusLost:
                game.frame.active = false;
                break;
            case PlatformEvent::CloseRequested:
                // The game asks first; when it cannot (or the player asks again while the
                // question is open) the window closes: the read marks are kept, then
                // everything shuts down.
                if (closeAsked) {
                    break;
                }
                closeAsked = true;
                if (!game.AskToQuit()) {
                    game.SaveReadText();
                    gDirectX9.Shutdown();
                    running = false;
                }
                break;
            case PlatformEvent::DeviceLost:
                gDirectX9.deviceLost = true;
                break;
            case PlatformEvent::DeviceRestored:
                gDirectX9.deviceLost = false;
                gDirectX9.Reset();
                break;
            }
        }
        if (!running) {
            break;
        }
        if (e.instance.pollRaiseRequest()) {
            e.platform->raiseWindow();
        }
        gDirectX9.afterDraw = [&e, frame](Renderer& renderer) {
            takeScreenshots(e, frame, renderer);
        };
        // Headless, the sound is mixed up to this frame's time first, so that whatever the
        // frame's logic does to the sound is heard from this frame's time on.
        game.sound.advance();
        const uint32_t frameStart = clock.now();
        gDirectX9.FrameTick();
        if (gDirectX9.quitRequested) {
            running = false;
            break;
        }
        e.platform->waitForEvents(pacer.afterFrame(frameStart, clock.now(),
                                                   gDirectX9.framePresented,
                                                   e.platform->pacedByDisplay(), game.schedule));
    }
    if (e.options.frameStats) {
        std::fprintf(stderr, "frames %u presents %llu\n", frame,
                     static_cast<unsigned long long>(e.platform->presentCount()));
    }
    return 0;
}

// Everything start-up made goes away in one order, however the run ends: the system data changes
// still pending, the game's textures while their device still exists, the sound, then the
// device and the window, then the single-instance claim. Returns exitCode.
int ShutdownEngine(Engine& e, int exitCode) {
    gDirectX9.game.systemData.flushIfChanged();
    gDirectX9.game.sound.release();
    gDirectX9.Shutdown();
    gDirectX9.game.sound.release();
    if (e.platform) {
        e.platform->shutdown();
    }
    e.instance.release();
    return exitCode;
}

} // namespace

int EngineMain(int argc, const char* const* argv) {
    Engine e;
    std::string error;
    if (!e.options.parse(argc, argv, error)) {
        std::fprintf(stderr, "kagami: %s\n%s", error.c_str(), LaunchOptions::usage());
        return 2;
    }
    if (e.options.help) {
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    }
    if (!e.options.inputTimeline.empty()) {
        // The timeline is named relative to where the harness was started, not the game.
        e.options.inputTimeline = std::filesystem::absolute(e.options.inputTimeline).string();
        InputTimeline timeline;
        if (!timeline.load(e.options.inputTimeline, error)) {
            std::fprintf(stderr, "kagami: %s\n%s", error.c_str(), LaunchOptions::usage());
            return kExitUsage;
        }
    }
    if (!e.options.gameDirectory.empty() && chdir(e.options.gameDirectory.c_str()) != 0) {
        std::fprintf(stderr, "kagami: cannot enter the game directory %s\n",
                     e.options.gameDirectory.c_str());
        return kExitFailure & 0xFF;
    }
    EngineLog& log = EngineLog::instance();
    if (e.options.logStdout) {
        log.setEcho([](const std::string& line) {
            std::string utf8 = sjisToUtf8(line);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            std::fflush(stdout);
        });
    }

    if (!e.archives.system.open("system.pkd")) {
        showMessageBox("", "system.pkd not found. Initialize failed.");
        return kExitFailure & 0xFF;
    }
    if (!e.config.load(e.archives.system)) {
        logLine(sjis("コンフィグファイル CONFIG\\APPDATA.TXT の読み込みに失敗しました"));
        showMessageBox("", sjis("アプリケーション初期化情報の取得に失敗しました。"));
        return kExitFailure & 0xFF;
    }

    // Only a copy with a window takes part: headless runs (tests, tools) may run side by side.
    if (!e.options.headless &&
        e.instance.acquire(e.config.title) == SingleInstance::Result::OtherRaised) {
        return 0;
    }
    logLine(formatText(sjis("%s %sを起動しました。"), e.config.title.c_str(), kBuildString));

    PlatformOptions platformOptions;
    platformOptions.headless = e.options.headless;
    platformOptions.frameMs = e.options.frameMs;
    platformOptions.inputTimelinePath = e.options.inputTimeline;
    e.platform = createPlatform(platformOptions);
    if (!e.platform->init(error)) {
        std::fprintf(stderr, "kagami: %s\n", error.c_str());
        return ShutdownEngine(e, kExitFailure & 0xFF);
    }

    const int init = InitInstance(e);
    if (init <= 0) {
        return ShutdownEngine(e, init < 0 ? (kExitFailure & 0xFF) : 0);
    }

    if (!e.options.coverageOut.empty()) {
        gDirectX9.game.coverage = std::make_unique<CoverageRecorder>();
    }
    logLine("Calling gDirectX9.Initialize()");
    gDirectX9.Initialize();
    if (!e.options.startScript.empty()) {
        const std::string& start = e.options.startScript;
        const size_t colon = start.find(':');
        if (!gDirectX9.game.StartScript(start.substr(0, colon), colon == std::string::npos
                                                                    ? ""
                                                                    : start.substr(colon + 1))) {
            std::fprintf(stderr, "kagami: cannot start at %s (no such script or label)\n",
                         start.c_str());
            return ShutdownEngine(e, 1);
        }
    }
    // A system screen opened at once, for authors and tests, as the title would open it.
    CADV& game = gDirectX9.game;
    if (e.options.startScreen == "config") {
        game.EnterConfig(GameMode::kTitle);
    } else if (e.options.startScreen == "cg") {
        game.EnterCgGallery();
    } else if (e.options.startScreen == "memories") {
        game.EnterMemories();
    } else if (e.options.startScreen == "sound") {
        game.EnterSoundRoom();
    } else if (e.options.startScreen == "movies") {
        game.EnterMovieRoom();
    }
    logLine("Enter mainloop");
    const int exitCode = RunMainLoop(e);
    writeCoverage(e);

    // The log reaches its file only while the chord is held at this moment.
    if (e.input.KeyHeld(key::kLeftCtrl) && e.input.KeyHeld(key::kLeftShift)) {
        LogFileWriter::write(log, executableDirectory(), e.config.logPrefix);
    }
    writeAudioOut(e);
    if (gDirectX9.game.sound.decodedOnMainThread()) {
        std::fprintf(stderr, "kagami: sound was decoded on the main thread\n");
    }
    return ShutdownEngine(e, exitCode);
}

} // namespace kagami
