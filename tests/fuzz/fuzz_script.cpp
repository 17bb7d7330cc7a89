// A generated script run as the scenario for 40 frames of 80 ms: tokenized, then interpreted on the
// game object over a platform with no window (a renderer that checks every call but keeps no
// pixels, a virtual clock, a mouse that clicks every other frame so that click waits move on). The
// archives hold a second script, a gallery list and a small background so that @load, #if and @bg_*
// have something to find.
#include "fuzz_support.h"

#include "app/cadv.h"
#include "core/game_mode.h"
#include "resource/pkd_writer.h"
#include "resource/png_encoder.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace kagami {
namespace {

constexpr int kFrames = 40;
constexpr int kFrameMs = 80;
// A loop with no wait logs at every turn; past this many lines the run has shown what it can.
constexpr size_t kMaxLogLines = 20000;

// Checks what the game asks of the device (known textures, uploads inside them, whole quads)
// and aborts on a bad call, but stores nothing: a scenario of a few hundred frames stays cheap.
class CheckingRenderer : public Renderer {
public:
    TextureHandle createTexture(int width, int height, TextureFormat format) override {
        if (width <= 0 || height <= 0 || format == TextureFormat::Unsupported) {
            return 0;
        }
        sizes_[++last_] = {width, height};
        return last_;
    }
    void destroyTexture(TextureHandle texture) override { sizes_.erase(texture); }
    bool updateTexture(TextureHandle texture, int x, int y, int width, int rows, const void* pixels,
                       int pitch) override {
        auto it = sizes_.find(texture);
        if (it == sizes_.end() || !pixels || pitch <= 0) {
            return false;
        }
        if (x < 0 || y < 0 || width < 0 || rows < 0 || x + width > it->second.first ||
            y + rows > it->second.second) {
            std::abort(); // an upload outside its texture is an engine bug
        }
        return true;
    }
    bool clear(uint32_t) override { return true; }
    bool drawQuads(TextureHandle texture, RenderBlend, const QuadVertex* vertices,
                   int quadCount) override {
        if (quadCount < 0 || (quadCount > 0 && !vertices) ||
            (texture != 0 && !sizes_.count(texture))) {
            std::abort();
        }
        draws_ += static_cast<uint64_t>(quadCount > 0);
        return true;
    }
    bool readBackBuffer(std::vector<uint8_t>& bgra) override {
        bgra.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
        return true;
    }
    uint64_t drawCallCount() const override { return draws_; }
    void resetDrawCallCount() override { draws_ = 0; }

private:
    std::map<TextureHandle, std::pair<int, int>> sizes_;
    TextureHandle last_ = 0;
    uint64_t draws_ = 0;
};

class FuzzPlatform : public Platform, public InputSource {
public:
    bool init(std::string&) override { return true; }
    bool createWindow(const std::string&) override { return true; }
    bool createRenderer(bool) override { return true; }
    void showWindow() override {}
    void raiseWindow() override {}
    bool setWindowed(bool) override { return true; }
    bool headless() const override { return true; }
    Clock& clock() override { return clock_; }
    Renderer& renderer() override { return renderer_; }
    InputSource& input() override { return *this; }
    void beginFrame(uint32_t frameNumber) override {
        frame_ = frameNumber;
        clock_.advance(kFrameMs);
    }
    void pumpEvents(std::vector<PlatformEvent>&) override {}
    // No sound device: the game runs silent, as it does on a machine without one.
    AudioDevice* openAudio(std::string& error) override {
        error = "no audio in the fuzz platform";
        return nullptr;
    }
    bool present() override {
        renderer_.resetDrawCallCount();
        ++presents_;
        return true;
    }
    uint64_t presentCount() const override { return presents_; }
    bool pacedByDisplay() const override { return false; }
    void waitForEvents(uint32_t) override {}
    void shutdown() override {}

    bool readKeyboard(uint8_t state[256]) override {
        std::memset(state, 0, 256);
        return true;
    }
    bool readMouse(MouseState& state) override {
        state = MouseState{};
        state.buttons[0] = frame_ % 2 ? 0x80 : 0;
        return true;
    }
    void cursorPosition(int& x, int& y) const override {
        x = 400;
        y = 300;
    }
    void warpCursor(int, int) override {}

private:
    VirtualClock clock_;
    CheckingRenderer renderer_;
    uint32_t frame_ = 0;
    uint64_t presents_ = 0;
};

std::vector<uint8_t> smallPng() {
    std::vector<uint8_t> samples(16 * 16 * 3, 0x80);
    PngEncoder::Format format;
    format.width = 16;
    format.height = 16;
    std::vector<uint8_t> png;
    PngEncoder::encode(format, samples.data(), png);
    return png;
}

void writeArchive(const char* name, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& binary = {}) {
    PkdWriter writer;
    std::string error;
    for (const auto& [entry, text] : files) {
        writer.add(entry, std::vector<uint8_t>(text.begin(), text.end()), error);
    }
    for (const auto& [entry, bytes] : binary) {
        writer.add(entry, bytes, error);
    }
    const std::vector<uint8_t> bytes = writer.build();
    fuzz::writeScratchFile(name, bytes.data(), bytes.size());
}

Archives& archives() {
    static Archives* made = [] {
        fuzz::scratchDirectory();
        writeArchive("system.pkd", {{"SCP\\next.scp", "$[1]++\r\n@wait 10\r\nback:\r\n"},
                                    {"CONFIG\\CGMODE.TXT", "cg_a,cg_b\r\ncg_c\r\n"}});
        writeArchive("bg.pkd", {}, {{"BG\\cg_a.png", smallPng()}, {"BG\\b.png", smallPng()}});
        writeArchive("thumb.pkd", {});
        writeArchive("chr.pkd", {});
        auto* a = new Archives;
        a->system.open("system.pkd");
        a->bg.open("bg.pkd");
        a->thumb.open("thumb.pkd");
        a->chr.open("chr.pkd");
        return a;
    }();
    return *made;
}

} // namespace
} // namespace kagami

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kagami;
    Archives& shared = archives();
    {
        FuzzPlatform platform;
        InputDevices input;
        input.Init(&platform.input());
        auto game = std::make_unique<CADV>();
        game->Attach(&platform, &input, &shared);
        game->Initialize();
        game->script.LoadFromText("SCP\\fuzz.scp",
                                  std::string(reinterpret_cast<const char*>(data), size));
        game->mode = GameMode::kScenario;
        for (int frame = 1; frame <= kFrames; ++frame) {
            platform.beginFrame(static_cast<uint32_t>(frame));
            input.PollKeyboard();
            input.PollMouse();
            game->FrameProcedure(kFrameMs, /*windowed=*/true);
            game->FlushDrawing();
            platform.present();
            if (EngineLog::instance().lines().size() > kMaxLogLines) {
                break;
            }
        }
        game->ReleaseTextures();
    }
    for (const char* file : {"system.dat", "data.dat", "text.dat"}) {
        std::remove(file);
    }
    fuzz::dropLog();
    return 0;
}
