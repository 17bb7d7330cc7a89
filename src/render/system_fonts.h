#pragma once

#include "render/system_font.h"

namespace kagami {

class FontRasterizer;
class QuadBatch;

// The fonts of the system screens' labels (save/load, configuration, confirmation), created
// with the drawing device: a proportional Japanese gothic at 12, 14, 16, 18, 18 italic and 20
// bold pixels, and a Latin sans-serif at 12. Owned by the game object.
class SystemFonts {
public:
    enum Index {
        kGothic12,
        kGothic14,
        kGothic16,
        kSans12,
        kGothic18,
        kGothic18Italic,
        kGothic20Bold,
        kCount,
    };

    // Opens the faces (each failure is logged; that font then draws nothing) and creates their
    // atlases. False when an atlas cannot be created.
    bool create(QuadBatch* batch, FontRasterizer& fonts);
    void release();

    SystemFont& operator[](Index i) { return fonts_[i]; }

private:
    SystemFont fonts_[kCount];
};

} // namespace kagami
