/*
 * Builds the system label fonts from one fixed table. Each entry opens a face from the rasterizer
 * at its pixel height and style, then hands the face to the SystemFont at the same index. A face
 * that fails to open is still passed on as null, so every slot gets created.
 */
#include "render/system_fonts.h"

#include "core/engine_log.h"
#include "render/font_choice.h"

namespace kagami {

bool SystemFonts::create(QuadBatch* batch, FontRasterizer& fonts) {
    struct Spec {
        SystemFaceKind kind;
        int height;
        bool italic;
        bool bold;
    };
    // Rows must stay in the order of the Index enum, because fonts_[i] is always built from
    // kSpecs[i].
    constexpr Spec kSpecs[kCount] = {
        {SystemFaceKind::ProportionalGothic, 12, false, false},
        {SystemFaceKind::ProportionalGothic, 14, false, false},
        {SystemFaceKind::ProportionalGothic, 16, false, false},
        {SystemFaceKind::Sans, 12, false, false},
        {SystemFaceKind::ProportionalGothic, 18, false, false},
        {SystemFaceKind::ProportionalGothic, 18, true, false},
        {SystemFaceKind::ProportionalGothic, 20, false, true},
    };
    bool ok = true;
    for (int i = 0; i < kCount; ++i) {
        FontStyle style;
        style.cellHeight = kSpecs[i].height;
        style.italic = kSpecs[i].italic;
        style.bold = kSpecs[i].bold;
        auto face = openSystemFace(fonts, kSpecs[i].kind, style);
        if (face && (i == kGothic12 || i == kSans12)) {
            logLine(formatText("Font: system %s labels use %s",
                               i == kGothic12 ? "Japanese" : "Latin", face->fileName().c_str()));
        }
        // ok is placed after && so a failed font never skips creating the fonts after it; the
        // result is true only when every create succeeded.
        ok = fonts_[i].create(batch, std::move(face), kSpecs[i].height) && ok;
    }
    return ok;
}

void SystemFonts::release() {
    for (SystemFont& font : fonts_) {
        font.release();
    }
}

} // namespace kagami
