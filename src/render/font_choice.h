#pragma once

#include "platform/font_rasterizer.h"

#include <memory>
#include <string>

namespace kagami {

// Which installed font stands for each face the game names. The game asks for the Japanese
// gothic faces of its desktop; here they resolve to installed faces of the same kind. Called
// once at start-up by the game object; every choice (and every failure) is logged once.

// The face of the message window ("ＭＳ ゴシック", a monospaced Japanese gothic), cell height
// cellHeight. In order: the file named by the environment variable KAGAMI_FONT; the game's
// own FONT\default.ttf or FONT\default.otf in gameDirectory; the installed monospaced
// Japanese face; any installed Japanese face; any face at all. A candidate that cannot be
// read is logged and passed over. Null when nothing can be read: text is then not drawn.
std::unique_ptr<FontFace> openMessageFace(FontRasterizer& fonts, const std::string& gameDirectory,
                                          int cellHeight);

// The faces of the system screens' labels.
enum class SystemFaceKind {
    ProportionalGothic, // "ＭＳ Ｐゴシック": a proportional Japanese gothic
    Sans,               // "Arial": a Latin sans-serif
};

// Opens the installed face for kind at a style. Null (logged) when none can be read.
std::unique_ptr<FontFace> openSystemFace(FontRasterizer& fonts, SystemFaceKind kind,
                                         const FontStyle& style);

} // namespace kagami
