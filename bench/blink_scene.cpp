// A still background with one 32 x 32 square that changes 30 times a second (the message
// window's blinking cursor), in a real window, drawn through the engine's quad batch and
// renderer the way a frame is. For the window benchmark: the probe measures what such an
// almost still screen costs.
//
// usage: kagami-blink-scene PICTURE.png

#include "platform/platform.h"
#include "render/quad_batch.h"
#include "render/sprite_quad.h"
#include "render/tile_grid.h"
#include "resource/image_buffer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace kagami;
    if (argc != 2) {
        std::fputs("usage: kagami-blink-scene PICTURE.png\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    ImageBuffer image;
    if (image.LoadPngData(png.data(), png.size()) != 0) {
        std::fprintf(stderr, "kagami-blink-scene: cannot read %s\n", argv[1]);
        return 1;
    }
    std::unique_ptr<Platform> platform = createPlatform(PlatformOptions{});
    std::string error;
    if (!platform->init(error) || !platform->createWindow("kagami-blink-scene") ||
        !platform->createRenderer(true)) {
        std::fprintf(stderr, "kagami-blink-scene: no window: %s\n", error.c_str());
        return 1;
    }
    QuadBatch batch(&platform->renderer());
    TileGrid background;
    if (!background.create(&batch, 50, 38) ||
        !background.loadImage(image.Pixels(), image.Width(), image.Height(),
                              static_cast<int>(image.pitch()))) {
        return 1;
    }
    image.Release();
    SpriteQuad cursor;
    cursor.setDevice(&batch);
    cursor.init(740, 540, 32, 32);
    platform->showWindow();

    constexpr uint32_t kBlinkMs = 33;
    Clock& clock = platform->clock();
    uint32_t nextBlink = clock.now();
    bool lit = false;
    std::vector<PlatformEvent> events;
    for (;;) {
        events.clear();
        platform->pumpEvents(events);
        for (PlatformEvent e : events) {
            if (e == PlatformEvent::CloseRequested) {
                background.release();
                platform->shutdown();
                return 0;
            }
        }
        if (static_cast<int32_t>(clock.now() - nextBlink) >= 0) {
            lit = !lit;
            nextBlink += kBlinkMs;
        }
        platform->renderer().clear(0xFF000000u);
        batch.resetLastBound();
        background.draw(0, 0, /*alpha=*/0);
        cursor.setColor(lit ? 0xFFFFFF : 0x202020);
        cursor.draw();
        batch.flush();
        platform->present();
        const int32_t wait = static_cast<int32_t>(nextBlink - clock.now());
        platform->waitForEvents(wait > 0 ? static_cast<uint32_t>(wait) : 0);
    }
}
