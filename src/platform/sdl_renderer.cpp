/*
 * Draws the engine's quads with SDL's OpenGL renderer in retained form. clear and drawQuads only
 * record a frame. resolve compares that frame with the last drawn one and with the texture regions
 * changed since, then redraws just the damaged areas into an offscreen target of logical screen
 * size. present shows the target letterboxed in the window; on X11 with GLX_MESA_copy_sub_buffer
 * at 1:1 scale it copies only the changed rectangles. present, finish and readBackBuffer each
 * resolve first, so any of them ends a recorded frame.
 */
#include "platform/sdl_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <algorithm>
#include <cstring>

namespace kagami {
namespace {

uint32_t sdlFormatOf(TextureFormat format) {
    // Maps each direct-colour format to its SDL equivalent. Every other format gives
    // SDL_PIXELFORMAT_UNKNOWN, which createTexture refuses.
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

} // namespace

SdlRenderer::~SdlRenderer() {
    destroy();
}

bool SdlRenderer::create(SDL_Window* window, bool vsync) {
    window_ = window;
    // Both hints must be set before SDL_CreateRenderer. Batching lets SDL merge consecutive
    // geometry calls.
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
    // vsync_ records what the driver granted, not what was asked, and the full present reports it
    // as having waited.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // This may be null, and finish then only flushes.
    glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    findPartialPresent();
    return createTarget();
}

bool SdlRenderer::createTarget() {
    if (target_) {
        SDL_DestroyTexture(target_);
    }
    // Every frame is drawn into this target, and its contents carry over between frames, which
    // partial redraws depend on.
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kScreenWidth, kScreenHeight);
    if (!target_) {
        return false;
    }
    // Without blending, copying the target to the window overwrites it. Linear scaling smooths the
    // letterbox stretch.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    // The new target holds nothing yet, so the next resolve must draw everything.
    invalidate();
    return SDL_SetRenderTarget(renderer_, target_) == 0;
}

void SdlRenderer::destroy() {
    // Every texture is freed and the map is emptied, so every old handle becomes unknown to the
    // other methods. The target and the renderer follow, the renderer last.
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
    // Nearest scaling keeps texels sharp. The per-batch blend mode is set later, in submit.
    SDL_SetTextureScaleMode(t.sdl, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t.sdl, SDL_BLENDMODE_BLEND);
    // Created with undefined contents: whatever showed it before must be drawn again.
    t.dirty = {0, 0, t.width, t.height};
    return true;
}

TextureHandle SdlRenderer::createTexture(int width, int height, TextureFormat format) {
    // Handle 0 means failure: no renderer, an unknown format, or a size outside 1 to 4096.
    if (!renderer_ || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        sdlFormatOf(format) == SDL_PIXELFORMAT_UNKNOWN) {
        return 0;
    }
    Texture t;
    t.width = width;
    t.height = height;
    t.format = format;
    if (!createSdlTexture(t)) {
        return 0;
    }
    // Handles come from a counter that only increases, so a destroyed handle is never handed out
    // again while this renderer lives.
    TextureHandle handle = nextHandle_++;
    textures_.emplace(handle, std::move(t));
    return handle;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
    // Quads already recorded with this handle are dropped when they reach submit.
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
    // The region must lie inside the texture; otherwise nothing is recorded or uploaded.
    if (x < 0 || y < 0 || width <= 0 || rows <= 0 || x + width > t.width || y + rows > t.height) {
        return false;
    }
    const PixelRect changed{x, y, x + width, y + rows};
    // The dirty rectangle grows to the union: (0,0)-(10,10) plus a 4 by 4 update at x 20, y 5
    // gives (0,0)-(24,10). The next resolve takes it even if the upload below fails.
    t.dirty = t.dirty.empty()
                  ? changed
                  : PixelRect{std::min(t.dirty.x, changed.x), std::min(t.dirty.y, changed.y),
                              std::max(t.dirty.right, changed.right),
                              std::max(t.dirty.bottom, changed.bottom)};
    SDL_Rect rect{x, y, width, rows};
    return SDL_UpdateTexture(t.sdl, &rect, pixels, pitch) == 0;
}

bool SdlRenderer::clear(uint32_t argb) {
    if (!renderer_) {
        return false;
    }
    // Starts a new recording; nothing is drawn until resolve.
    frame_.reset(argb);
    return true;
}

bool SdlRenderer::drawQuads(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                            int quadCount) {
    if (!renderer_ || quadCount <= 0) {
        // Zero quads succeeds even without a renderer; a negative count or a missing renderer
        // fails.
        return quadCount == 0;
    }
    // Texture 0 draws untextured; any other handle must exist when it is recorded.
    if (texture != 0 && textures_.find(texture) == textures_.end()) {
        return false;
    }
    ++drawCalls_;
    frame_.append(texture, blend, vertices, quadCount);
    return true;
}

void SdlRenderer::invalidate() {
    // Three separate effects: the next resolve draws everything, the next present shows even an
    // unchanged frame, and partial presents stay off until a full one refreshes the window.
    shownValid_ = false;
    unpresented_ = true;
    windowStale_ = true;
}

void SdlRenderer::findPartialPresent() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only X11 provides the display and window the copy needs. Elsewhere copySubBuffer_ stays null
    // and every present is full.
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // The entry point exists with any GL dispatch library; only the extension list says
    // whether the driver implements it.
    using QueryExtensions = const char* (*)(Display*, int);
    auto query =
        reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    Display* display = info.info.x11.display;
    const char* extensions = query ? query(display, DefaultScreen(display)) : nullptr;
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) {
        return;
    }
    copySubBuffer_ = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(
        SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    // Display and window are kept for every later copy.
    x11Display_ = display;
    x11Window_ = info.info.x11.window;
}

bool SdlRenderer::resolve() {
    if (!renderer_) {
        return false;
    }
    changes_.clear();
    // Each texture's dirty region reaches the damage computation once and is then cleared.
    for (auto& [handle, t] : textures_) {
        if (!t.dirty.empty()) {
            changes_.push_back({handle, t.width, t.height, t.dirty});
            t.dirty = {};
        }
    }
    damage_.clear();
    // With no valid previous frame, or with a forced full redraw, the whole screen counts as
    // damaged.
    if (!shownValid_ || fullRedraw_) {
        damage_.addAll();
    } else {
        frame_.damageAgainst(shown_, changes_, damage_);
    }
    if (damage_.empty()) {
        // With no damage the target already holds this frame, so shown_ and unpresented_ stay as
        // they are.
        return false;
    }
    SDL_SetRenderTarget(renderer_, target_);
    // Past about half the screen, one unclipped pass costs less than many clipped ones.
    constexpr double kWholeFrameShare = 0.5;
    if (damage_.coverage() > kWholeFrameShare) {
        drawRegion(nullptr);
    } else {
        damage_.rectangles(rects_);
        for (const PixelRect& rect : rects_) {
            drawRegion(&rect);
        }
    }
    // Damage piles up in unshown_ until a present takes it, so several resolves without a present
    // still show all of their changes.
    unshown_.add(damage_);
    // The frame is copied so the next one can be compared against it.
    shown_ = frame_;
    shownValid_ = true;
    unpresented_ = true;
    return true;
}

void SdlRenderer::drawRegion(const PixelRect* clip) {
    const uint32_t argb = frame_.clearColor();
    // The ARGB clear colour is split into SDL's R, G, B, A arguments: 0x80FF0000 gives 255, 0, 0,
    // 128.
    SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                           (argb >> 24) & 0xFF);
    if (clip) {
        const SDL_Rect rect{clip->x, clip->y, clip->width(), clip->height()};
        SDL_RenderSetClipRect(renderer_, &rect);
        // A clear ignores the clip rectangle: the cleared area is filled, unblended, instead.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &rect);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    }
    selected_.clear();
    DrawList::Key key;
    // Quads keep their recorded order, and those outside the clip are skipped. Each run of
    // consecutive quads with the same key goes out in one submit, so keys A, A, B, A give three
    // submits.
    for (int q = 0; q < frame_.quadCount(); ++q) {
        if (clip && !frame_.bounds(q).intersects(*clip)) {
            continue;
        }
        if (!selected_.empty() && !(frame_.key(q) == key)) {
            submit(key);
        }
        key = frame_.key(q);
        selected_.push_back(q);
    }
    if (!selected_.empty()) {
        submit(key);
    }
    if (clip) {
        // The clip is reset, so later drawing, present's copies included, is unclipped.
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SdlRenderer::submit(const DrawList::Key& key) {
    SDL_Texture* sdlTexture = nullptr;
    if (key.texture != 0) {
        auto it = textures_.find(key.texture);
        if (it == textures_.end()) {
            // Destroyed since it was recorded: nothing left to draw with.
            selected_.clear();
            return;
        }
        sdlTexture = it->second.sdl;
    }
    const RenderBlend blend = key.blend;
    // Additive uses SDL's additive mode; every other blend, Darken included, uses normal alpha
    // blending.
    SDL_BlendMode mode = blend == RenderBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (sdlTexture) {
        // For textured quads the blend mode belongs to the texture; untextured geometry takes the
        // renderer's draw mode.
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    const size_t quadCount = selected_.size();
    const size_t count = quadCount * 4;
    // These buffers are reused across submits and only resized.
    xy_.resize(count * 2);
    colors_.resize(count);
    uv_.resize(count * 2);
    indices_.resize(quadCount * 6);
    for (size_t q = 0; q < quadCount; ++q) {
        const QuadVertex* vertices = frame_.vertices(selected_[q]);
        for (size_t k = 0; k < 4; ++k) {
            const size_t i = q * 4 + k;
            const QuadVertex& v = vertices[k];
            xy_[i * 2] = v.x;
            xy_[i * 2 + 1] = v.y;
            uint32_t argb = v.diffuse;
            // Darkening keeps only the alpha: a black source blended normally gives
            // dst * (1 - a).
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
        const int base = static_cast<int>(q * 4);
        int* idx = &indices_[q * 6];
        // Each quad becomes two triangles, 0-1-2 and 1-3-2, which share the edge from vertex 1 to
        // vertex 2. For the third quad base is 8, giving 8, 9, 10 and 9, 11, 10.
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base + 1;
        idx[4] = base + 3;
        idx[5] = base + 2;
    }
    drawnQuads_ += quadCount;
    // Strides are two floats per position and per UV, four bytes per colour, and int indices.
    // Untextured draws pass no UVs.
    SDL_RenderGeometryRaw(renderer_, sdlTexture, xy_.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(colors_.data()), sizeof(int),
                          sdlTexture ? uv_.data() : nullptr, sizeof(float) * 2,
                          static_cast<int>(count), indices_.data(),
                          static_cast<int>(indices_.size()), sizeof(int));
    selected_.clear();
}

bool SdlRenderer::readBackBuffer(std::vector<uint8_t>& bgra) {
    if (!renderer_) {
        return false;
    }
    // Resolving first puts the current frame into the target before it is read.
    resolve();
    bgra.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
    SDL_SetRenderTarget(renderer_, target_);
    // ARGB8888 words read on a little-endian host land as bytes B, G, R, A. The row pitch is four
    // bytes per pixel.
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
    // A window of 800 by 600 points with 1600 by 1200 output pixels gives 2.0 each way. A zero
    // size falls back to 1.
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
    // Points scale to pixels, the bar offset is removed, and the picture's width maps onto the
    // logical screen. In the 1920 by 1080 example, pixel x 960 gives (960 - 240) * kScreenWidth /
    // 1440, the horizontal centre. Points in the bars map outside the screen, and nothing clamps
    // them.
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
    // The inverse mapping, divided by the pixel scale so the result is in window points.
    wx = static_cast<int>((x + static_cast<double>(lx) * w / kScreenWidth) / sx);
    wy = static_cast<int>((y + static_cast<double>(ly) * h / kScreenHeight) / sy);
}

bool SdlRenderer::present() {
    if (!renderer_) {
        return false;
    }
    resolve();
    // Nothing new since the last present and no forced redraw means no swap happens. It returns
    // false, so the platform does not count it.
    if (!unpresented_ && !fullRedraw_) {
        return false;
    }
    if (!presentPartially()) {
        // The full path draws into the window itself: black bars, then the target stretched into
        // the letterbox, then the swap. The target is bound again for the next frame's drawing.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        int x, y, w, h;
        letterbox(x, y, w, h);
        SDL_Rect dst{x, y, w, h};
        SDL_RenderCopy(renderer_, target_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        SDL_SetRenderTarget(renderer_, target_);
        windowStale_ = false;
        // Only this path swaps buffers, so only it can have waited for vsync.
        lastPresentWaited_ = vsync_;
    }
    // Either path has now shown all pending damage.
    unshown_.clear();
    unpresented_ = false;
    return true;
}

bool SdlRenderer::presentPartially() {
    // Beyond a quarter of the screen the whole copy costs about as much.
    constexpr double kLargestShare = 0.25;
    // A partial copy needs the GLX function, no invalidation since the last full present, and no
    // forced redraw. Pending damage must also be non-empty and at most a quarter of the screen.
    if (!copySubBuffer_ || windowStale_ || fullRedraw_ || unshown_.empty() ||
        unshown_.coverage() > kLargestShare) {
        return false;
    }
    int x, y, w, h;
    letterbox(x, y, w, h);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    // Scaled, a cell's edge pixels would blend with its neighbours: only a 1:1 window.
    if (w != kScreenWidth || h != kScreenHeight) {
        return false;
    }
    // The changed rectangles are first copied from the target into the window's back buffer at the
    // letterbox offset.
    unshown_.rectangles(presentRects_);
    SDL_SetRenderTarget(renderer_, nullptr);
    for (const PixelRect& r : presentRects_) {
        const SDL_Rect source{r.x, r.y, r.width(), r.height()};
        const SDL_Rect destination{x + r.x, y + r.y, r.width(), r.height()};
        SDL_RenderCopy(renderer_, target_, &source, &destination);
    }
    SDL_RenderFlush(renderer_);
    // The copy flushes the drawing first; its rectangles count from the bottom left.
    for (const PixelRect& r : presentRects_) {
        // GLX counts rows from the bottom. With output height 600, offset y 0 and a rectangle
        // whose bottom is 100, the copy starts at row 500. No swap happens, so there is no vsync
        // wait.
        copySubBuffer_(x11Display_, x11Window_, x + r.x, outputHeight - (y + r.bottom), r.width(),
                       r.height());
    }
    SDL_SetRenderTarget(renderer_, target_);
    lastPresentWaited_ = false;
    return true;
}

bool SdlRenderer::finish() {
    if (!renderer_) {
        return false;
    }
    resolve();
    if (!unpresented_ && !fullRedraw_) {
        return false;
    }
    // Completes a frame without showing it: resolve, flush, then wait for the GPU. unshown_ is
    // left as it is.
    SDL_RenderFlush(renderer_);
    // Nothing else completes a frame without a window: unfinished frames would pile up in the
    // driver and memory would grow with every one.
    if (glFinish_) {
        glFinish_();
    }
    unpresented_ = false;
    return true;
}

bool SdlRenderer::restore() {
    // createTarget forgets the picture, so the next frame is drawn whole.
    bool ok = createTarget();
    for (auto& [handle, t] : textures_) {
        if (t.sdl) {
            SDL_DestroyTexture(t.sdl);
            t.sdl = nullptr;
        }
        // createSdlTexture runs before ok is tested, so every texture is recreated even after an
        // earlier failure. The new textures have undefined contents and a whole-texture dirty
        // rectangle.
        ok = createSdlTexture(t) && ok;
    }
    return ok;
}

} // namespace kagami
