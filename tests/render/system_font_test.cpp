// The system screens' fonts and the line object on the recording renderer: alignment in the
// rectangle, colour and alpha, and a picture of every font composed from the drawn quads.
#include "platform/font_rasterizer.h"
#include "platform/text_encoding.h"
#include "render/cdirect_line.h"
#include "render/quad_batch.h"
#include "render/system_fonts.h"
#include "resource/png_encoder.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace kagami {
namespace {

class SystemFontTest : public ::testing::Test {
protected:
    // create builds every system font on the shared batch and rasterizer. fonts is declared after
    // rasterizer, so it is destroyed first.
    void SetUp() override {
        rasterizer = createFontRasterizer();
        ASSERT_TRUE(fonts.create(&batch, *rasterizer));
    }

    // The horizontal extent of the quads drawn since the last call.
    struct Extent {
        // The extent starts inverted so the first quad sets each edge.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        int quads = 0;
        uint32_t diffuse = 0;
    };
    // drawn() flushes first so the last pending run is counted. It treats v[0] as a quad's
    // top-left and v[3] as its bottom-right, which holds only for axis-aligned quads. It keeps the
    // diffuse of the last quad and clears the record, so each call covers only what was drawn
    // since the previous one.
    Extent drawn() {
        batch.flush();
        Extent e;
        for (const auto& call : renderer.draws) {
            for (size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
                const QuadVertex* v = &call.vertices[i];
                e.left = std::min(e.left, v[0].x);
                e.right = std::max(e.right, v[3].x);
                e.top = std::min(e.top, v[0].y);
                e.bottom = std::max(e.bottom, v[3].y);
                e.diffuse = v[0].diffuse;
                ++e.quads;
            }
        }
        renderer.draws.clear();
        return e;
    }

    test::RecordingRenderer renderer;
    QuadBatch batch{&renderer};
    std::unique_ptr<FontRasterizer> rasterizer;
    SystemFonts fonts;
};

TEST_F(SystemFontTest, AlignsInTheRectangle) {
    SystemFont& font = fonts[SystemFonts::kGothic16];
    ASSERT_TRUE(font.ready());
    const std::string text = sjis("セーブ");
    const int width = font.measure(text);
    EXPECT_GT(width, 30);
    EXPECT_LT(width, 60);
    // The rectangle is given as left, top, right and bottom. Its horizontal centre is (100 + 300)
    // / 2 = 200 and its vertical centre is 230.
    const TextRect rect{100, 200, 300, 260};
    struct Case {
        uint32_t format;
        float expectLeft; // where the text's box starts, within 3 pixels
        float expectTop;
    };
    // With a 16-pixel line, bottom alignment puts the top at 260 - 16 and vertical centring puts
    // it at 230 - 8.
    const Case cases[] = {
        {TextFormat::kLeft | TextFormat::kTop, 100, 200},
        {TextFormat::kRight | TextFormat::kBottom, 300.0f - width, 260 - 16},
        {TextFormat::kCenter | TextFormat::kVCenter, 200.0f - width / 2.0f, 230 - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // drawText returns the height used, 16 for one line. It draws one quad for each of the
        // three characters and passes the colour, alpha included, through unchanged.
        EXPECT_EQ(font.drawText(text, rect, c.format, 0x80FF0000), 16);
        const Extent e = drawn();
        EXPECT_EQ(e.quads, 3);
        EXPECT_NEAR(e.left, c.expectLeft, 3);
        EXPECT_GE(e.top, c.expectTop - 2);
        EXPECT_LE(e.bottom, c.expectTop + 16 + 2);
        EXPECT_EQ(e.diffuse, 0x80FF0000u);
    }
}

TEST_F(SystemFontTest, LinesAndClipping) {
    SystemFont& font = fonts[SystemFonts::kSans12];
    ASSERT_TRUE(font.ready());
    // At 12 pixels per line, "ab\ncd" takes 24 pixels over two lines. With kSingleLine it takes
    // one line, so the return value is 12.
    EXPECT_EQ(font.drawText("ab\ncd", TextRect{0, 0, 200, 100}, 0, 0xFFFFFFFF), 24);
    EXPECT_EQ(drawn().quads, 4);
    EXPECT_EQ(
        font.drawText("ab\ncd", TextRect{0, 0, 200, 100}, TextFormat::kSingleLine, 0xFFFFFFFF), 12);
    drawn();
    // A rectangle too narrow for the second letter cuts it, unless told not to.
    font.drawText("WW", TextRect{0, 0, 14, 20}, 0, 0xFFFFFFFF);
    EXPECT_LE(drawn().right, 14);
    font.drawText("WW", TextRect{0, 0, 14, 20}, TextFormat::kNoClip, 0xFFFFFFFF);
    EXPECT_GT(drawn().right, 14);
}

TEST_F(SystemFontTest, LineSegmentsAreThreePixelsWide) {
    CDirectLine line;
    ASSERT_TRUE(line.Create(&batch));
    const QuadCorner points[] = {{10, 10}, {110, 10}, {110, 60}};
    // Three points make two segments, which is 8 vertices in one untextured call. The horizontal
    // segment is 3 pixels tall between v[0] and v[2]. The vertical segment is 3 pixels wide
    // between v[4] and v[6].
    EXPECT_TRUE(line.Draw(points, 3, 0xFF00FF00));
    batch.flush();
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(std::abs(v[0].y - v[2].y), 3.0f);
    EXPECT_FLOAT_EQ(std::abs(v[4].x - v[6].x), 3.0f);
    EXPECT_EQ(renderer.draws[0].texture, 0u);
    // A single point makes no segment, and Create refuses a null batch.
    EXPECT_FALSE(line.Draw(points, 1, 0xFF00FF00));
    CDirectLine unbound;
    EXPECT_FALSE(unbound.Create(nullptr));
}

// Composes the axis-aligned textured quads drawn into an 800 x 600 grey picture, sampling the
// recorded atlases, and writes it beside the test binary: a look at every system font.
TEST_F(SystemFontTest, PictureOfEveryFont) {
    // The loop runs up to kCount, so there must be one label per font index. Seven rows 40 pixels
    // apart, starting at y 20, end at y 300.
    const char* labels[] = {"ゴシック 12 セーブ／ロード", "ゴシック 14 コンフィグ",
                            "ゴシック 16 テキスト速度",   "Arial 12 Save / Load 0123",
                            "ゴシック 18 はい　いいえ",   "ゴシック 18 斜体 Italic",
                            "ゴシック 20 太字 Bold"};
    // Every channel of the picture starts at grey 60.
    std::vector<uint8_t> rgb(800 * 600 * 3, 60);
    int y = 20;
    for (int i = 0; i < SystemFonts::kCount; ++i) {
        SystemFont& font = fonts[static_cast<SystemFonts::Index>(i)];
        std::string text;
        ASSERT_TRUE(utf8ToSjis(labels[i], text));
        EXPECT_GT(font.drawText(text, TextRect{20, y, 780, y + 40}, 0, 0xFFFFFFFF), 0);
        y += 40;
    }
    batch.flush();
    int inked = 0;
    for (const auto& call : renderer.draws) {
        const auto& atlas = renderer.textures.at(call.texture);
        for (size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
            const QuadVertex* v = &call.vertices[i];
            // The sampling assumes each quad maps one texel to one pixel: width and height come
            // from the vertex span, and the texture offset is the first vertex's u, v scaled by
            // the atlas size.
            const int w = static_cast<int>(v[1].x - v[0].x);
            const int h = static_cast<int>(v[2].y - v[0].y);
            for (int dy = 0; dy < h; ++dy) {
                for (int dx = 0; dx < w; ++dx) {
                    const int tx = static_cast<int>(v[0].u * atlas.width) + dx;
                    const int ty = static_cast<int>(v[0].v * atlas.height) + dy;
                    // The atlas is RGBA, and only the alpha byte is read.
                    const uint8_t a =
                        atlas.pixels[(static_cast<size_t>(ty) * atlas.width + tx) * 4 + 3];
                    uint8_t* p = &rgb[((static_cast<size_t>(v[0].y) + dy) * 800 + v[0].x + dx) * 3];
                    for (int k = 0; k < 3; ++k) {
                        // Each pixel is blended toward white by the texel's alpha. With p 60 and a
                        // 128, the result is 60 + 195 * 128 / 255 = 157.
                        p[k] = static_cast<uint8_t>(p[k] + (255 - p[k]) * a / 255);
                    }
                    inked += a > 128;
                }
            }
        }
    }
    EXPECT_GT(inked, 2000);
    PngEncoder::Format format;
    format.width = 800;
    format.height = 600;
    std::vector<uint8_t> png;
    ASSERT_TRUE(PngEncoder::encode(format, rgb.data(), png));
    // The PNG goes into the build directory named by KAGAMI_BINARY_DIR, so it can be looked at
    // after the test run.
    std::ofstream out(std::string(KAGAMI_BINARY_DIR) + "/system_fonts.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

} // namespace
} // namespace kagami
