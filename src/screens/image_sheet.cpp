/*
 * Loads an archive PNG into a fixed-size texture and hands out pieces of it as textured quads.
 * load keeps the texture across calls of the same size and sets ready_ only after a successful
 * upload. cut turns a pixel rectangle into texture coordinates against the sheet's recorded size.
 */
#include "screens/image_sheet.h"

#include "core/engine_log.h"
#include "platform/renderer.h"
#include "platform/text_encoding.h"
#include "resource/image_buffer.h"

#include <algorithm>

namespace kagami {

bool ImageSheet::load(Renderer* renderer, const PkdArchive& archive, const std::string& name,
                      int width, int height) {
    // Cleared first, so any early return below leaves the sheet marked as not drawable.
    ready_ = false;
    if (!renderer) {
        return false;
    }
    // The texture is rebuilt only when none exists or the size changes; a reload at the same size
    // reuses it.
    if (!texture_.created() || width != width_ || height != height_) {
        if (!texture_.Create(renderer, width, height, TextureFormat::A8R8G8B8)) {
            return false;
        }
        width_ = width;
        height_ = height;
    }
    ImageBuffer image;
    ImageBuffer sheet;
    if (image.LoadPng(name, archive) != 0) {
        logLine(formatText(sjis("画像ファイル %s の読み込みに失敗しました"), name.c_str()));
        return false;
    }
    if (!sheet.Create(width, height)) {
        return false;
    }
    // The copy is clipped to the sheet: a 300 x 200 picture on a 256 x 256 sheet copies 256 x 200
    // pixels.
    sheet.Blit(image, 0, 0, std::min(image.Width(), width), std::min(image.Height(), height), 0, 0);
    ready_ = texture_.Upload(sheet.Pixels()) == 0;
    return ready_;
}

void ImageSheet::release() {
    texture_.Release();
    ready_ = false;
    width_ = height_ = 0;
}

void ImageSheet::cut(SpriteQuad& quad, QuadBatch* batch, int x, int y, int w, int h) {
    // At least 1, so a cut before any load does not divide by zero.
    const float sw = static_cast<float>(std::max(width_, 1));
    const float sh = static_cast<float>(std::max(height_, 1));
    // Coordinates are fractions of the sheet: x = 64, w = 64 on a 256-wide sheet spans 0.25 to
    // 0.5.
    quad.initTextured(0, 0, static_cast<float>(w), static_cast<float>(h),
                      static_cast<float>(x) / sw, static_cast<float>(y) / sh,
                      static_cast<float>(x + w) / sw, static_cast<float>(y + h) / sh, &texture_);
    quad.setDevice(batch);
}

} // namespace kagami
