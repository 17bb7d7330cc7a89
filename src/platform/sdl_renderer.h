#pragma once

#include "platform/renderer.h"

#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kagami {

// The Renderer on SDL's GPU renderer (OpenGL). Draws into an 800 x 600 target texture that
// present() scales into the window, letterboxed. Keeps a copy of each texture's pixels so that
// textures come back after the device is reset.
class SdlRenderer : public Renderer {
public:
    ~SdlRenderer() override;

    bool create(SDL_Window* window, bool vsync);
    void destroy();

    TextureHandle createTexture(int width, int height, TextureFormat format) override;
    void destroyTexture(TextureHandle texture) override;
    bool updateTexture(TextureHandle texture, int x, int y, int width, int rows, const void* pixels,
                       int pitch) override;
    bool clear(uint32_t argb) override;
    bool drawQuads(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                   int quadCount) override;
    bool readBackBuffer(std::vector<uint8_t>& bgra) override;
    uint64_t drawCallCount() const override { return drawCalls_; }
    void resetDrawCallCount() override { drawCalls_ = 0; }

    // Copies the back buffer into the window, letterboxed, and presents it.
    void present();
    // Sends the queued drawing to the device without showing it.
    void flush();
    // Maps window pixel coordinates to logical screen coordinates.
    void windowToLogical(int wx, int wy, int& lx, int& ly) const;
    void logicalToWindow(int lx, int ly, int& wx, int& wy) const;
    bool hasVsync() const { return vsync_; }
    // Re-creates every texture and the back buffer from the kept pixels (after a device reset).
    bool restore();

private:
    struct Texture {
        SDL_Texture* sdl = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::A8R8G8B8;
        int bytesPerPixel = 4;
        std::vector<uint8_t> shadow;
    };
    bool createSdlTexture(Texture& t);
    bool createTarget();
    void letterbox(int& x, int& y, int& w, int& h) const;
    // Output pixels per window point (more than 1 on high-density displays).
    void pixelsPerPoint(double& sx, double& sy) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unordered_map<TextureHandle, Texture> textures_;
    TextureHandle nextHandle_ = 1;
    bool vsync_ = false;
    uint64_t drawCalls_ = 0;
    std::vector<float> xy_;
    std::vector<int> colors_;
    std::vector<float> uv_;
    std::vector<int> indices_;
};

} // namespace kagami
