#pragma once

#include "platform/damage_region.h"
#include "platform/draw_list.h"
#include "platform/renderer.h"

#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kagami {

// The Renderer on SDL's GPU renderer (OpenGL). Draws into an 800 x 600 target texture that
// present() scales into the window, letterboxed. The target is kept between frames: each frame
// is recorded as a draw list and drawn only inside the cells where it differs from the list the
// target holds (clipped to them, every quad that touches them again), and a frame that differs
// nowhere is not presented at all.
//
// Texture pixels live only on the device (no copy in our memory). The desktop GL driver never
// loses them; after a device reset the textures come back blank and their owners fill them
// again, as with any texture made on the reset device.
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
    void invalidate() override;
    void setFullRedraw(bool on) override { fullRedraw_ = on; }

    // Draws what the recorded frame changed; then, if the target differs from what the window
    // shows, copies it into the window, letterboxed, and presents it. True when it presented.
    bool present();
    // The headless end of a frame: draws what changed and waits until the device has done
    // all of it. True when anything was drawn since the last call.
    bool finish();
    // Quads sent to the device since the counter was last reset: what partial redraws save.
    uint64_t drawnQuadCount() const { return drawnQuads_; }
    // Maps window pixel coordinates to logical screen coordinates.
    void windowToLogical(int wx, int wy, int& lx, int& ly) const;
    void logicalToWindow(int lx, int ly, int& wx, int& wy) const;
    bool hasVsync() const { return vsync_; }
    // True when the last present waited for the display's retrace (a present of a few small
    // rectangles does not).
    bool lastPresentWaited() const { return lastPresentWaited_; }
    // Re-creates every texture (blank) and the back buffer after a device reset; the next
    // frame is drawn whole.
    bool restore();

private:
    struct Texture {
        SDL_Texture* sdl = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::A8R8G8B8;
        // Texels rewritten since the target was last drawn.
        PixelRect dirty;
    };
    bool createSdlTexture(Texture& t);
    bool createTarget();
    // Brings the target up to the recorded frame. True when it drew anything.
    bool resolve();
    // Draws the recorded frame's quads that touch clip (all of them for null), clipped to it.
    void drawRegion(const PixelRect* clip);
    // Sends the quads selected_ (all with one key) to the device.
    void submit(const DrawList::Key& key);
    // Finds the window system's copy of part of the back buffer to the window, if it has one.
    void findPartialPresent();
    // Shows only the cells in unshown_, when the window has them 1:1 and the system can.
    bool presentPartially();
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
    uint64_t drawnQuads_ = 0;
    DrawList frame_;
    DrawList shown_;
    // False until the target holds a whole picture (and after invalidate).
    bool shownValid_ = false;
    // The target holds something the window has not shown yet.
    bool unpresented_ = true;
    bool fullRedraw_ = false;
    DamageRegion damage_;
    // Cells drawn since the window last showed the target.
    DamageRegion unshown_;
    // The window shows nothing of the target that can be relied on (first frame, exposure,
    // resizing): the next present copies all of it.
    bool windowStale_ = true;
    bool lastPresentWaited_ = false;
    // The window system's sub-rectangle copy from back buffer to window (null without one):
    // display, window, x, y from the bottom left, width, height.
    void (*copySubBuffer_)(void*, unsigned long, int, int, int, int) = nullptr;
    void* x11Display_ = nullptr;
    unsigned long x11Window_ = 0;
    std::vector<PixelRect> presentRects_;
    std::vector<PixelRect> rects_;
    std::vector<TextureChange> changes_;
    std::vector<int> selected_;
    void (*glFinish_)() = nullptr;
    std::vector<float> xy_;
    std::vector<int> colors_;
    std::vector<float> uv_;
    std::vector<int> indices_;
};

} // namespace kagami
