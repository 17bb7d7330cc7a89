/*
 * Lets the interpreter skip over commands that have no handler yet, reading exactly the tokens
 * each would take. A constant table holds one row per command word. findPendingCommand picks the
 * row for a command token, and consumePendingCommand then pulls that row's arguments or block
 * through the caller's token reader and reports whether the frame ends. The table is read-only, so
 * lookups share no changing state.
 */
#include "script/pending_commands.h"

#include <array>

namespace kagami {
namespace {

// Values for the endsFrame column: kEnd ends the frame after the command, kCont lets the run loop
// go on in the same frame.
constexpr bool kEnd = true;
constexpr bool kCont = false;
// The argumentTokens value for block rows; consumePendingCommand never reads it for them, since
// their block field is not None.
constexpr int kBlock = -1;

// Rows are searched in order and the first match wins, so a row reached earlier shadows any later
// row that would also match the token.
constexpr std::array kPendingCommands{
    // Text window and text.
    PendingCommand{"@textwindow_fast", 1, kEnd, PendingBlock::None},
    PendingCommand{"@textwindow_fx1", 1, kEnd, PendingBlock::None},
    PendingCommand{"@textwindow_fx2", 1, kEnd, PendingBlock::None},
    PendingCommand{"@textwindow", 1, kEnd, PendingBlock::None},
    PendingCommand{"@text_cls", 0, kEnd, PendingBlock::None},
    PendingCommand{"@def_text", kBlock, kCont, PendingBlock::DefText},
    PendingCommand{"@font_load", 1, kEnd, PendingBlock::None},
    PendingCommand{"@text,", kBlock, kEnd, PendingBlock::Text},
    PendingCommand{"@charname_window", 1, kEnd, PendingBlock::None},
    PendingCommand{"@text_clear", 0, kEnd, PendingBlock::None},
    // Choices.
    PendingCommand{"@select", kBlock, kEnd, PendingBlock::Select},
    PendingCommand{"@battle_select", kBlock, kEnd, PendingBlock::BattleSelect},
    // Raster waves.
    PendingCommand{"@bg_raster", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_raster", 1, kEnd, PendingBlock::None},
    PendingCommand{"@all_raster", 1, kEnd, PendingBlock::None},
    // Characters.
    PendingCommand{"@chr_load", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_change", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_slide_in", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_slide_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_turn", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_move", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_setpos", 1, kCont, PendingBlock::None},
    PendingCommand{"@chr_show", 1, kCont, PendingBlock::None},
    PendingCommand{"@chr_hide", 1, kCont, PendingBlock::None},
    PendingCommand{"@chr_fade_in", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_fade_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@chr_swap_screen", 1, kCont, PendingBlock::None},
    PendingCommand{"@chr_shadow", 1, kCont, PendingBlock::None},
    PendingCommand{"@shadow", 1, kCont, PendingBlock::None},
    // Sprite animation.
    PendingCommand{"@anime_init", 0, kEnd, PendingBlock::None},
    PendingCommand{"@anime_set", 1, kCont, PendingBlock::None},
    PendingCommand{"@anime_start", 0, kEnd, PendingBlock::None},
    PendingCommand{"@anime_pause", 0, kEnd, PendingBlock::None},
    PendingCommand{"@anime_play", 0, kEnd, PendingBlock::None},
    PendingCommand{"@anime_stop", 0, kEnd, PendingBlock::None},
    PendingCommand{"@anime_load", 1, kEnd, PendingBlock::None},
    // Screen effects.
    PendingCommand{"@effect_quake", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_white_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_white_in", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_black_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_black_in", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_wipe3_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_wipe3_in", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_page_out", 1, kEnd, PendingBlock::None},
    PendingCommand{"@effect_page_in", 1, kEnd, PendingBlock::None},
    // Sound.
    PendingCommand{"@se_load", 1, kEnd, PendingBlock::None},
    PendingCommand{"@se_play", 1, kCont, PendingBlock::None},
    PendingCommand{"@se_loop", 1, kCont, PendingBlock::None},
    PendingCommand{"@se_stop", 1, kCont, PendingBlock::None},
    PendingCommand{"@se_volume", 1, kCont, PendingBlock::None},
    PendingCommand{"@se_fade_out", 1, kCont, PendingBlock::None},
    PendingCommand{"@bgm_play", 1, kEnd, PendingBlock::None},
    PendingCommand{"@bgm_stop", 1, kCont, PendingBlock::None},
    // Movies.
    PendingCommand{"@movie_load", 1, kEnd, PendingBlock::None},
    PendingCommand{"@movie_play", 0, kEnd, PendingBlock::None},
    PendingCommand{"@movie_stop", 0, kEnd, PendingBlock::None},
};

// Only the "@text," row is matched as a substring, because a text statement carries its fields in
// the same token.
bool isTextStatement(const PendingCommand& command) {
    return command.block == PendingBlock::Text;
}

} // namespace

std::span<const PendingCommand> pendingCommands() {
    return kPendingCommands;
}

// Linear search; an empty or unknown token gives nullptr. For example "x@text,y" matches the
// "@text," row unless an earlier row equals it exactly.
const PendingCommand* findPendingCommand(const std::string& token) {
    for (const PendingCommand& command : kPendingCommands) {
        bool match = isTextStatement(command) ? token.find(command.word) != std::string::npos
                                              : token == command.word;
        if (match) {
            return &command;
        }
    }
    return nullptr;
}

// Callers must pass the token reader positioned just after the command token; every token read
// here is gone from the script.
bool consumePendingCommand(const PendingCommand& command,
                           const std::function<std::string()>& nextToken) {
    if (command.block == PendingBlock::None) {
        // For 0 nothing is read; for 1 the single comma-separated argument token is dropped.
        for (int i = 0; i < command.argumentTokens; ++i) {
            nextToken();
        }
        return command.endsFrame;
    }

    for (;;) {
        std::string token = nextToken();
        if (token == "{") {
            break;
        }
        // A block missing before the end of the script ends the frame whatever endsFrame says, so
        // "@def_text" returns true here.
        if (token == "EOF") {
            return true;
        }
    }
    if (command.block == PendingBlock::Text) {
        // Dropped unchecked, so a "}" right after "{" would be taken as that line end and not
        // close the page.
        nextToken(); // the line end after "{"
    }
    for (;;) {
        std::string token = nextToken();
        // "EOF" inside the body stops the read and returns endsFrame, not true as before the "{".
        if (token == "EOF") {
            break;
        }
        bool closes = false;
        switch (command.block) {
        case PendingBlock::DefText:
            closes = token == "}";
            // A record is its first token plus the next three tokens, whatever they hold, so a "}"
            // among those three does not close. For example "A" then three fields takes four
            // tokens, and the next token is tested again.
            if (!closes && token != "\n") {
                // name, colour, name-window switch
                for (int field = 0; field < 3; ++field) {
                    nextToken();
                }
            }
            break;
        case PendingBlock::Text:
            closes = token == "}" || token == "},nowait";
            break;
        case PendingBlock::Select:
            closes = token == "}";
            break;
        case PendingBlock::BattleSelect:
            // A substring test, so a token such as "},10,next" closes while a bare "}" is read
            // past.
            closes = token.find("},") != std::string::npos;
            break;
        case PendingBlock::None:
            break;
        }
        if (closes) {
            break;
        }
    }
    return command.endsFrame;
}

} // namespace kagami
