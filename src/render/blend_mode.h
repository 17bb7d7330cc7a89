#pragma once

#include "platform/renderer.h"

#include <cstdint>

namespace kagami {

// How a quad is laid over what lies below it; the numbers are fixed (0, 1, 2).
enum class BlendMode : int32_t {
    Normal = 0,   // source alpha / inverse source alpha: everything by default
    Darken = 1,   // zero / inverse source alpha: shadows and text outlines, colour ignored
    Additive = 2, // source alpha / one: highlights
};

// The renderer's blend for a mode; a value outside the three draws as Normal.
constexpr RenderBlend toRenderBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::Darken:
        return RenderBlend::Darken;
    case BlendMode::Additive:
        return RenderBlend::Additive;
    case BlendMode::Normal:
        break;
    }
    return RenderBlend::Normal;
}

} // namespace kagami
