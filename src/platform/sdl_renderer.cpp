#include "platform/sdl_renderer.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstring>

namespace kagami {
namespace {

uint32_t sdlFormatOf(TextureFormat format) {
    switch (format) {
    case TextureFormat::A8R8G8B8:
        return SDL_PIXELFORMAT_ARGB8888;
    case TextureFormat::X8R8G8B8:
        return SDL_PIXELFORMAT_RGB888;
    case TextureFormat::R5G6B5:
        return SDL_PIXELFORMAT_RGB565;
    case TextureFormat::A1R5G5B5:
        return SDL_PIXELFORMAT_ARGB1555;
    case TextureFormat::A4R4G4B4:
        return SDL_PIXELFORMAT_ARGB4444;
    default:
        return SDL_PIXELFORMAT_UNKNOWN; // the palette formats have no GPU form here
    }
}

int bytesPerPixelOf(TextureFormat format) {
    switch (format) {
    case TextureFormat::A8R8G8B8:
    case TextureFormat::X8R8G8B8:
        return 4;
    case TextureFormat::R5G6B5:
    case TextureFormat::A1R5G5B5:
    case TextureFormat::A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

} // namespace

SdlRenderer::~SdlRenderer() {
    destroy();
}

bool SdlRenderer::create(SDL_Window* window, bool vsync) {
    window_ = window;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) {
        flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window, -1, flags);
    if (!renderer_) {
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return createTarget();
}

bool SdlRenderer::createTarget() {
    if (target_) {
        SDL_DestroyTexture(target_);
    }
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kScreenWidth, kScreenHeight);
    if (!target_) {
        return false;
    }
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    return SDL_SetRenderTarget(renderer_, target_) == 0;
}

void SdlRenderer::destroy() {
    for (auto& [handle, t] : textures_) {
        if (t.sdl) {
            SDL_DestroyTexture(t.sdl);
        }
    }
    textures_.clear();
    if (target_) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
}

bool SdlRenderer::createSdlTexture(Texture& t) {
    t.sdl = SDL_CreateTexture(renderer_, sdlFormatOf(t.format), SDL_TEXTUREACCESS_STATIC, t.width,
                              t.height);
    if (!t.sdl) {
        return false;
    }
    SDL_SetTextureScaleMode(t.sdl, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t.sdl, SDL_BLENDMODE_BLEND);
    if (!t.shadow.empty()) {
        SDL_UpdateTexture(t.sdl, nullptr, t.shadow.data(), t.width * t.bytesPerPixel);
    }
    return true;
}

TextureHandle SdlRenderer::createTexture(int width, int height, TextureFormat format) {
    if (!renderer_ || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        sdlFormatOf(format) == SDL_PIXELFORMAT_UNKNOWN) {
        return 0;
    }
    Texture t;
    t.width = width;
    t.height = height;
    t.format = format;
    t.bytesPerPixel = bytesPerPixelOf(format);
    t.shadow.assign(static_cast<size_t>(width) * height * t.bytesPerPixel, 0);
    if (!createSdlTexture(t)) {
        return 0;
    }
    TextureHandle handle = nextHandle_++;
    textures_.emplace(handle, std::move(t));
    return handle;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) {
        return;
    }
    if (it->second.sdl) {
        SDL_DestroyTexture(it->second.sdl);
    }
    textures_.erase(it);
}

bool SdlRenderer::updateTexture(TextureHandle texture, int x, int y, int width, int rows,
                                const void* pixels, int pitch) {
    auto it = textures_.find(texture);
    if (it == textures_.end() || !pixels) {
        return false;
    }
    Texture& t = it->second;
    if (x < 0 || y < 0 || width <= 0 || rows <= 0 || x + width > t.width || y + rows > t.height) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * t.bytesPerPixel;
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int r = 0; r < rows; ++r) {
        std::memcpy(&t.shadow[(static_cast<size_t>(y + r) * t.width + x) * t.bytesPerPixel],
                    src + static_cast<size_t>(r) * pitch, rowBytes);
    }
    SDL_Rect rect{x, y, width, rows};
    return SDL_UpdateTexture(t.sdl, &rect, pixels, pitch) == 0;
}

bool SdlRenderer::clear(uint32_t argb) {
    if (!renderer_) {
        return false;
    }
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                           (argb >> 24) & 0xFF);
    return SDL_RenderClear(renderer_) == 0;
}

bool SdlRenderer::drawQuads(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                            int quadCount) {
    if (!renderer_ || quadCount <= 0) {
        return quadCount == 0;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) {
            return false;
        }
        sdlTexture = it->second.sdl;
    }
    SDL_BlendMode mode = blend == RenderBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    const size_t count = static_cast<size_t>(quadCount) * 4;
    xy_.resize(count * 2);
    colors_.resize(count);
    uv_.resize(count * 2);
    indices_.resize(static_cast<size_t>(quadCount) * 6);
    for (size_t i = 0; i < count; ++i) {
        const QuadVertex& v = vertices[i];
        xy_[i * 2] = v.x;
        xy_[i * 2 + 1] = v.y;
        uint32_t argb = v.diffuse;
        // Darkening keeps only the alpha: a black source blended normally gives dst * (1 - a).
        if (blend == RenderBlend::Darken) {
            argb &= 0xFF000000u;
        }
        // SDL_Color is laid out R, G, B, A in memory.
        uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                           static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
        std::memcpy(&colors_[i], rgba, 4);
        uv_[i * 2] = v.u;
        uv_[i * 2 + 1] = v.v;
    }
    for (int q = 0; q < quadCount; ++q) {
        const int base = q * 4;
        int* idx = &indices_[static_cast<size_t>(q) * 6];
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base + 1;
        idx[4] = base + 3;
        idx[5] = base + 2;
    }
    ++drawCalls_;
    return SDL_RenderGeometryRaw(renderer_, sdlTexture, xy_.data(), sizeof(float) * 2,
                                 reinterpret_cast<const SDL_Color*>(colors_.data()), sizeof(int),
                                 sdlTexture ? uv_.data() : nullptr, sizeof(float) * 2,
                                 static_cast<int>(count), indices_.data(),
                                 static_cast<int>(indices_.size()), sizeof(int)) == 0;
}

bool SdlRenderer::readBackBuffer(std::vector<uint8_t>& bgra) {
    if (!renderer_) {
        return false;
    }
    bgra.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
    SDL_SetRenderTarget(renderer_, target_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bgra.data(),
                             kScreenWidth * 4) != 0) {
        return false;
    }
    // The back buffer has no alpha channel of its own.
    for (size_t i = 3; i < bgra.size(); i += 4) {
        bgra[i] = 0xFF;
    }
    return true;
}

void SdlRenderer::letterbox(int& x, int& y, int& w, int& h) const {
    int ww = kScreenWidth;
    int wh = kScreenHeight;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    // Largest 4:3 rectangle that fits, centred.
    if (static_cast<int64_t>(ww) * kScreenHeight > static_cast<int64_t>(wh) * kScreenWidth) {
        h = wh;
        w = wh * kScreenWidth / kScreenHeight;
    } else {
        w = ww;
        h = ww * kScreenHeight / kScreenWidth;
    }
    x = (ww - w) / 2;
    y = (wh - h) / 2;
}

void SdlRenderer::pixelsPerPoint(double& sx, double& sy) const {
    // Window events are in points; the output may have more pixels (high DPI).
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    sx = winW > 0 && outW > 0 ? static_cast<double>(outW) / winW : 1.0;
    sy = winH > 0 && outH > 0 ? static_cast<double>(outH) / winH : 1.0;
}

void SdlRenderer::windowToLogical(int wx, int wy, int& lx, int& ly) const {
    if (!renderer_) {
        lx = wx;
        ly = wy;
        return;
    }
    double sx, sy;
    pixelsPerPoint(sx, sy);
    int x, y, w, h;
    letterbox(x, y, w, h);
    lx = w > 0 ? static_cast<int>((wx * sx - x) * kScreenWidth / w) : wx;
    ly = h > 0 ? static_cast<int>((wy * sy - y) * kScreenHeight / h) : wy;
}

void SdlRenderer::logicalToWindow(int lx, int ly, int& wx, int& wy) const {
    if (!renderer_) {
        wx = lx;
        wy = ly;
        return;
    }
    double sx, sy;
    pixelsPerPoint(sx, sy);
    int x, y, w, h;
    letterbox(x, y, w, h);
    wx = static_cast<int>((x + static_cast<double>(lx) * w / kScreenWidth) / sx);
    wy = static_cast<int>((y + static_cast<double>(ly) * h / kScreenHeight) / sy);
}

void SdlRenderer::present() {
    if (!renderer_) {
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int x, y, w, h;
    letterbox(x, y, w, h);
    SDL_Rect dst{x, y, w, h};
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
}

void SdlRenderer::flush() {
    if (renderer_) {
        SDL_RenderFlush(renderer_);
    }
}

bool SdlRenderer::restore() {
    bool ok = createTarget();
    for (auto& [handle, t] : textures_) {
        if (t.sdl) {
            SDL_DestroyTexture(t.sdl);
            t.sdl = nullptr;
        }
        ok = createSdlTexture(t) && ok;
    }
    return ok;
}

} // namespace kagami
