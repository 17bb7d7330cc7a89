/*
 * Implements the renderer interface in memory: textures live in a map keyed by handle, uploads
 * copy rows into their pixel vectors, and each quad draw is appended to draws for tests to
 * inspect. Clearing does nothing and back-buffer reads return black.
 */
#pragma once

#include "platform/renderer.h"

#include <cstring>
#include <map>
#include <vector>

namespace kagami::test {

// A Renderer for unit tests: keeps each texture's pixels in memory and records every draw
// call, without a window or a GPU.
class RecordingRenderer : public Renderer {
public:
    struct Texture {
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::A8R8G8B8;
        int bytesPerPixel = 4;
        std::vector<uint8_t> pixels;
    };
    struct DrawCall {
        TextureHandle texture = 0;
        RenderBlend blend = RenderBlend::Normal;
        std::vector<QuadVertex> vertices;
    };

    TextureHandle createTexture(int width, int height, TextureFormat format) override {
        // Setting failCreate makes every creation fail with handle 0, which no real texture gets.
        if (failCreate) {
            return 0;
        }
        Texture t;
        t.width = width;
        t.height = height;
        t.format = format;
        // Four bytes a pixel for the two 32-bit formats, one for P8, two for any other format.
        t.bytesPerPixel = (format == TextureFormat::A8R8G8B8 || format == TextureFormat::X8R8G8B8)
                              ? 4
                          : format == TextureFormat::P8 ? 1
                                                        : 2;
        t.pixels.assign(static_cast<size_t>(width) * height * t.bytesPerPixel, 0);
        // Handles count up from 1 and are never reused, even after destroyTexture.
        textures[++lastHandle] = t;
        return lastHandle;
    }
    void destroyTexture(TextureHandle texture) override { textures.erase(texture); }
    bool updateTexture(TextureHandle texture, int x, int y, int width, int rows, const void* pixels,
                       int pitch) override {
        auto it = textures.find(texture);
        if (it == textures.end()) {
            return false;
        }
        Texture& t = it->second;
        // A rectangle reaching outside the texture is refused whole, with nothing copied and
        // uploadCount unchanged.
        if (x < 0 || y < 0 || x + width > t.width || y + rows > t.height) {
            return false;
        }
        ++uploadCount;
        const auto* src = static_cast<const uint8_t*>(pixels);
        for (int r = 0; r < rows; ++r) {
            // Source rows are pitch bytes apart but only width pixels of each are copied; width 10
            // in a four-byte format copies 40 bytes a row whatever the pitch.
            std::memcpy(&t.pixels[(static_cast<size_t>(y + r) * t.width + x) * t.bytesPerPixel],
                        src + static_cast<size_t>(r) * pitch,
                        static_cast<size_t>(width) * t.bytesPerPixel);
        }
        return true;
    }
    bool clear(uint32_t) override { return true; }
    bool drawQuads(TextureHandle texture, RenderBlend blend, const QuadVertex* vertices,
                   int quadCount) override {
        DrawCall call;
        call.texture = texture;
        call.blend = blend;
        // Four vertices a quad, so quadCount 3 keeps 12 vertices.
        call.vertices.assign(vertices, vertices + quadCount * 4);
        draws.push_back(std::move(call));
        return true;
    }
    bool readBackBuffer(std::vector<uint8_t>& bgra) override {
        bgra.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
        return true;
    }
    uint64_t drawCallCount() const override { return draws.size(); }
    // The draw count is the length of draws, so resetting it throws the recorded calls away.
    void resetDrawCallCount() override { draws.clear(); }

    std::map<TextureHandle, Texture> textures;
    std::vector<DrawCall> draws;
    TextureHandle lastHandle = 0;
    int uploadCount = 0;
    bool failCreate = false;
};

} // namespace kagami::test
