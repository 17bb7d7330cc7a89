// CPU cost of the message window: typing a full page of 90 different characters (font
// rasterisation and the 32 x 32 cell uploads) and drawing a full page in the outline style
// (five passes a glyph) each frame, measured against a renderer that draws nothing.

#include "platform/font_rasterizer.h"
#include "platform/renderer.h"
#include "platform/text_encoding.h"
#include "render/ctextbox.h"
#include "render/font_choice.h"
#include "render/glyph_cache.h"
#include "render/quad_batch.h"
#include "resource/pkd_archive.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace kagami {
namespace {

class NullRenderer : public Renderer {
public:
    TextureHandle createTexture(int, int, TextureFormat) override { return ++lastHandle_; }
    void destroyTexture(TextureHandle) override {}
    bool updateTexture(TextureHandle, int, int, int, int, const void* pixels, int) override {
        benchmark::DoNotOptimize(pixels);
        ++uploads_;
        return true;
    }
    bool clear(uint32_t) override { return true; }
    bool drawQuads(TextureHandle, RenderBlend, const QuadVertex* vertices, int) override {
        benchmark::DoNotOptimize(vertices);
        ++calls_;
        return true;
    }
    bool readBackBuffer(std::vector<uint8_t>&) override { return false; }
    uint64_t drawCallCount() const override { return calls_; }
    void resetDrawCallCount() override { calls_ = 0; }
    uint64_t uploads() const { return uploads_; }

private:
    TextureHandle lastHandle_ = 0;
    uint64_t calls_ = 0;
    uint64_t uploads_ = 0;
};

// Three lines of 30 characters, 90 different ones: the hiragana and the first katakana.
const std::string& pageLine(int line) {
    static const auto lines = [] {
        std::array<std::string, 3> out;
        uint16_t code = 0x829F;
        for (int i = 0; i < 90; ++i, ++code) {
            if (code == 0x82F2) {
                code = 0x8340;
            }
            out[i / 30] += static_cast<char>(code >> 8);
            out[i / 30] += static_cast<char>(code & 0xFF);
        }
        return out;
    }();
    return lines[line];
}

struct Window {
    Window() {
        fonts = createFontRasterizer();
        face = openMessageFace(*fonts, "/nonexistent", 24);
        glyphs.setFace(face.get());
        box.create(&batch, archive, &glyphs);
        box.setPosition(0, 444);
    }
    void typePage() {
        box.advance(CTEXTBOX::kResetPage);
        for (int i = 0; i < 3; ++i) {
            box.setLine(i, pageLine(i));
        }
        box.advance(CTEXTBOX::kShowAll);
    }

    NullRenderer renderer;
    QuadBatch batch{&renderer};
    PkdArchive archive;
    std::unique_ptr<FontRasterizer> fonts;
    std::unique_ptr<FontFace> face;
    GlyphCache glyphs;
    CTEXTBOX box;
};

// A page of 90 characters never seen before: every glyph is rasterised and uploaded.
void BM_TypeNewPage(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        state.PauseTiming();
        window.glyphs.setFace(window.face.get()); // forgets every cell
        state.ResumeTiming();
        window.typePage();
    }
    state.counters["glyphs"] = window.box.glyphCount();
}
BENCHMARK(BM_TypeNewPage)->Unit(benchmark::kMillisecond);

// The same page again: the cells come from the cache, only the uploads remain.
void BM_TypeCachedPage(benchmark::State& state) {
    Window window;
    window.typePage();
    for (auto _ : state) {
        window.typePage();
    }
}
BENCHMARK(BM_TypeCachedPage)->Unit(benchmark::kMicrosecond);

// One frame of a full page with the name plate in the outline style.
void BM_DrawOutlinedPage(benchmark::State& state) {
    Window window;
    window.box.setStyle(2);
    window.box.setName(sjis("茜"));
    window.box.setNameVisible(true);
    window.typePage();
    window.renderer.resetDrawCallCount();
    for (auto _ : state) {
        window.box.draw(16);
        window.batch.flush();
    }
    state.counters["drawCalls/frame"] = benchmark::Counter(
        static_cast<double>(window.renderer.drawCallCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawOutlinedPage)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kagami

BENCHMARK_MAIN();
