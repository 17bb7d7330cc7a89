/*
 * Picks and opens font faces for the message window and for the system screens' labels by trying
 * candidates in a fixed order and keeping the first that opens. Each loop checks for a face at its
 * top and stops once one is set, so later sources are only tried after earlier ones fail. tryOpen
 * logs each failure and returns null, which lets the search go on to the next candidate.
 */
#include "render/font_choice.h"

#include "core/engine_log.h"
#include "platform/file_system.h"

#include <cstdlib>
#include <vector>

namespace kagami {
namespace {

// Characters a face must have to stand in for the game's Japanese faces: kana, kanji and the
// full-width forms the scripts use.
constexpr std::u32string_view kJapaneseSample = U"あア漢字。「」ＡＢ";

// Tries to open one candidate. On failure it logs what, the file and the rasterizer's error, then
// returns the null face so the caller moves on to the next candidate.
std::unique_ptr<FontFace> tryOpen(FontRasterizer& fonts, const std::string& file,
                                  const FontStyle& style, const char* what) {
    std::string error;
    auto face = fonts.openFace(file, style, error);
    if (!face) {
        logLine(formatText("Font: %s %s cannot be used: %s", what, file.c_str(), error.c_str()));
    }
    return face;
}

} // namespace

std::unique_ptr<FontFace> openMessageFace(FontRasterizer& fonts, const std::string& gameDirectory,
                                          int cellHeight) {
    FontStyle style;
    style.cellHeight = cellHeight;
    std::unique_ptr<FontFace> face;
    // An unset or empty variable is skipped. A set variable whose file cannot be opened is only
    // logged, and the search goes on to the game's own files.
    if (const char* env = std::getenv("KAGAMI_FONT"); env && *env) {
        face = tryOpen(fonts, env, style, "KAGAMI_FONT");
    }
    for (const char* name : {"FONT\\default.ttf", "FONT\\default.otf"}) {
        if (face) {
            break;
        }
        // An empty resolved path means the file is absent, and it is passed over without a log
        // line.
        const std::string path = resolveLoosePath(gameDirectory, name);
        if (!path.empty()) {
            face = tryOpen(fonts, path, style, "the game's font");
        }
    }
    struct Query {
        const char* pattern;
        bool mustCover;
    };
    // The two Japanese queries pass the sample, so only faces holding all of those characters
    // match. "sans-serif" passes an empty sample and can match any face, which is why the Japanese
    // check below follows.
    for (const Query& query : {Query{":lang=ja:spacing=mono", true}, Query{":lang=ja", true},
                               Query{"sans-serif", false}}) {
        if (face) {
            break;
        }
        const std::string file =
            fonts.matchFile(query.pattern, query.mustCover ? kJapaneseSample : U"");
        if (file.empty()) {
            logLine(formatText("Font: no installed font matches %s", query.pattern));
            continue;
        }
        face = tryOpen(fonts, file, style, "the installed font");
    }
    if (!face) {
        logLine("Font: no message font could be loaded; text is not drawn");
        return nullptr;
    }
    // This is only a warning: a face without 'あ' is still returned and used.
    if (!face->hasGlyph(U'あ')) {
        logLine(formatText("Font: %s has no Japanese characters", face->fileName().c_str()));
    }
    logLine(formatText("Font: message text uses %s", face->fileName().c_str()));
    return face;
}

std::unique_ptr<FontFace> openSystemFace(FontRasterizer& fonts, SystemFaceKind kind,
                                         const FontStyle& style) {
    const bool japanese = kind == SystemFaceKind::ProportionalGothic;
    // For the Japanese kind, every pattern except "sans-serif" must cover the sample. The Latin
    // kind never asks for coverage. Unlike openMessageFace, a pattern with no match is skipped
    // without logging.
    const std::vector<const char*> patterns =
        japanese ? std::vector<const char*>{"IPAPGothic", ":lang=ja:spacing=proportional",
                                            ":lang=ja", "sans-serif"}
                 : std::vector<const char*>{"Liberation Sans", "Arial", "sans-serif"};
    for (const char* pattern : patterns) {
        const std::string file = fonts.matchFile(
            pattern, japanese && std::string_view(pattern) != "sans-serif" ? kJapaneseSample : U"");
        if (file.empty()) {
            continue;
        }
        if (auto face = tryOpen(fonts, file, style, "the system font")) {
            return face;
        }
    }
    logLine(formatText("Font: no %s system font could be loaded", japanese ? "Japanese" : "Latin"));
    return nullptr;
}

} // namespace kagami
