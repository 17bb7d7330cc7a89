/*
 * Owns one renderer texture handle together with its size and bytes per pixel. Create checks the
 * format through bytesPerPixelOf before asking the renderer. Upload and UploadRect pass rows to
 * the renderer with a pitch derived from that byte count. Release destroys the handle and zeroes
 * every field, and the destructor calls it, so destroying the object also destroys its texture.
 */
#include "resource/managed_texture.h"

#include "platform/message_box.h"
#include "platform/text_encoding.h"

#include <cassert>

namespace kagami {

ManagedTexture::~ManagedTexture() {
    Release();
}

// 0 marks a refused format; Create relies on it to fail before touching the device.
int ManagedTexture::bytesPerPixelOf(TextureFormat format) {
    switch (format) {
    case TextureFormat::A8R8G8B8:
    case TextureFormat::X8R8G8B8:
        return 4;
    case TextureFormat::R5G6B5:
    case TextureFormat::A1R5G5B5:
    case TextureFormat::A4R4G4B4:
    case TextureFormat::A8P8:
        return 2;
    case TextureFormat::P8:
        return 1;
    case TextureFormat::Unsupported:
        break;
    }
    return 0;
}

bool ManagedTexture::Create(Renderer* renderer, int width, int height, TextureFormat format) {
    assert(renderer && width > 0 && height > 0 && "texture needs a renderer and a size");
    // Releasing first means a second Create frees the earlier texture even when the new one fails.
    Release();
    const int bytesPerPixel = bytesPerPixelOf(format);
    // The format is checked before the device is asked, so a refused format leaves no texture
    // behind and shows no box.
    if (!renderer || width <= 0 || height <= 0 || bytesPerPixel == 0) {
        return false;
    }
    const TextureHandle handle = renderer->createTexture(width, height, format);
    if (handle == 0) {
        // The renderer does not say why; running out of video memory is the one way a valid
        // request fails.
        showMessageBox("", sjis("ビデオメモリーが足りない"));
        return false;
    }
    renderer_ = renderer;
    handle_ = handle;
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    created_ = true;
    return true;
}

int ManagedTexture::Upload(const void* source) {
    if (!created_ || !source) {
        return -1;
    }
    // Example: a 256-wide A8R8G8B8 texture uploads 1024-byte rows. -1 also comes back for a null
    // source or when the renderer refuses the update.
    const int pitch = width_ * bytesPerPixel_;
    return renderer_->updateTexture(handle_, 0, 0, width_, height_, source, pitch) ? 0 : -1;
}

int ManagedTexture::UploadRect(const void* source, int x, int y, int width, int rows) {
    // Comparing x with width_ - width, rather than x + width with width_, avoids int overflow;
    // with width_ 256 and width 16, x may be at most 240.
    if (!created_ || !source || x < 0 || y < 0 || width < 0 || rows < 0 || x > width_ - width ||
        y > height_ - rows) {
        return -1;
    }
    if (width == 0 || rows == 0) {
        return 0;
    }
    const int pitch = width * bytesPerPixel_;
    return renderer_->updateTexture(handle_, x, y, width, rows, source, pitch) ? 0 : -1;
}

void ManagedTexture::Release() {
    if (renderer_ && handle_ != 0) {
        renderer_->destroyTexture(handle_);
    }
    renderer_ = nullptr;
    handle_ = 0;
    width_ = 0;
    height_ = 0;
    created_ = false;
    bytesPerPixel_ = 0;
}

} // namespace kagami
