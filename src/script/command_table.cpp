/*
 * Holds the script command table and the two routines the interpreter uses with it.
 * dispatchCommand walks the rows in order and returns the first that matches a command token.
 * consumeArguments reads a command's arguments by the row's ArgumentShape when the row has no
 * handler. The only state touched is the caller's ScenarioState, read for clickable mode and
 * written for skip mode. Because the first matching row wins, the order of kCommands is part of
 * the behaviour.
 */
#include "script/command_table.h"

#include "audio/sound_commands.h"
#include "movie/movie_commands.h"
#include "scene/animation_commands.h"
#include "scene/background_commands.h"
#include "scene/character_commands.h"
#include "scene/effect_commands.h"
#include "script/choice_commands.h"
#include "script/command_context.h"
#include "script/system_commands.h"
#include "script/text_commands.h"

#include <cstring>

namespace kagami {
namespace {

using M = CommandMatch;
using B = ArgumentBlock;

// The command table in dispatch order.
constexpr CommandEntry kCommands[] = {
    {"@rollback_off", M::Exact, cmdRollbackOff, {}},
    {"@rollback_on", M::Exact, cmdRollbackOn, {}},
    {"@ending_start", M::Exact, cmdEndingStart, {}},
    {"]", M::ClickableOnly, cmdClickableEnd, {}},
    {"@exit", M::Exact, cmdExit, {}},
    {"@textwindow_fast", M::Exact, cmdTextwindowFast, {}},
    {"@textwindow_fx1", M::Exact, cmdTextwindowFx1, {}},
    {"@textwindow_fx2", M::Exact, cmdTextwindowFx2, {}},
    {"@textwindow", M::Exact, cmdTextwindow, {}},
    {"@text_cls", M::Exact, cmdTextCls, {}},
    {"@def_text", M::Exact, cmdDefText, {}},
    {"@font_load", M::Exact, cmdFontLoad, {}},
    {"@text,", M::Contains, cmdText, {}},
    {"@charname_window", M::Exact, cmdCharnameWindow, {}},
    {"@text_clear", M::Exact, cmdTextClear, {}},
    {"@OMOIDE_FLAG_SET", M::Exact, cmdOmoideFlagSet, {}},
    {"@keywait", M::Exact, cmdKeyWait, {}},
    {"@wait", M::Exact, cmdWait, {}},
    {"@select", M::Exact, cmdSelect, {}},
    {"@battle_select", M::Exact, cmdBattleSelect, {}},
    {"@bg_load", M::Exact, cmdBgLoad, {}},
    {"@bg_change", M::Exact, cmdBgChange, {}},
    {"@bg_scroll", M::Exact, cmdBgScroll, {}},
    {"@bg_sync", M::Exact, cmdBgSync, {}},
    {"@bg_wipe3", M::Exact, cmdBgWipe3, {}},
    {"@bg_raster", M::Exact, cmdBgRaster, {}},
    {"@chr_raster", M::Exact, cmdChrRaster, {}},
    {"@all_raster", M::Exact, cmdAllRaster, {}},
    {"@chr_load", M::Exact, cmdChrLoad, {}},
    {"@chr_change", M::Exact, cmdChrChange, {}},
    {"@chr_slide_in", M::Exact, cmdChrSlideIn, {}},
    {"@chr_slide_out", M::Exact, cmdChrSlideOut, {}},
    {"@chr_turn", M::Exact, cmdChrTurn, {}},
    {"@chr_move", M::Exact, cmdChrMove, {}},
    {"@chr_setpos", M::Exact, cmdChrSetPos, {}},
    {"@chr_show", M::Exact, cmdChrShow, {}},
    {"@chr_hide", M::Exact, cmdChrHide, {}},
    {"@chr_fade_in", M::Exact, cmdChrFadeIn, {}},
    {"@chr_fade_out", M::Exact, cmdChrFadeOut, {}},
    {"@chr_swap_screen", M::Exact, cmdChrSwapScreen, {}},
    {"@chr_shadow", M::Exact, cmdChrShadow, {}},
    {"@shadow", M::Exact, cmdShadow, {}},
    {"@anime_init", M::Exact, cmdAnimeInit, {}},
    {"@anime_set", M::Exact, cmdAnimeSet, {}},
    {"@anime_start", M::Exact, cmdAnimeStart, {}},
    {"@anime_pause", M::Exact, cmdAnimePause, {}},
    {"@anime_play", M::Exact, cmdAnimePlay, {}},
    {"@anime_stop", M::Exact, cmdAnimeStop, {}},
    {"@anime_load", M::Exact, cmdAnimeLoad, {}},
    {"@effect_quake", M::Exact, cmdEffectQuake, {}},
    {"@effect_white_out", M::Exact, cmdEffectWhiteOut, {}},
    {"@effect_white_in", M::Exact, cmdEffectWhiteIn, {}},
    {"@effect_black_out", M::Exact, cmdEffectBlackOut, {}},
    {"@effect_black_in", M::Exact, cmdEffectBlackIn, {}},
    {"@effect_wipe3_out", M::Exact, cmdEffectWipe3Out, {}},
    {"@effect_wipe3_in", M::Exact, cmdEffectWipe3In, {}},
    {"@effect_page_out", M::Exact, cmdEffectPageOut, {}},
    {"@effect_page_in", M::Exact, cmdEffectPageIn, {}},
    {"@se_load", M::Exact, cmdSeLoad, {}},
    {"@se_play", M::Exact, cmdSePlay, {}},
    {"@se_loop", M::Exact, cmdSeLoop, {}},
    {"@se_stop", M::Exact, cmdSeStop, {}},
    {"@se_volume", M::Exact, cmdSeVolume, {}},
    {"@se_fade_out", M::Exact, cmdSeFadeOut, {}},
    {"@bgm_play", M::Exact, cmdBgmPlay, {}},
    {"@bgm_stop", M::Exact, cmdBgmStop, {}},
    {"@load", M::Exact, cmdLoad, {}},
    {"@jump", M::Exact, cmdJump, {}},
    {"@QUIT_TO_OP", M::Exact, cmdQuitToOp, {}},
    {"@SET_COMMENT", M::Exact, cmdSetComment, {}},
    {"@movie_load", M::Exact, cmdMovieLoad, {}},
    {"@movie_play", M::Exact, cmdMoviePlay, {}},
    {"@movie_stop", M::Exact, cmdMovieStop, {}},
    {"#if", M::Exact, cmdHashIf, {}},
    {"#endif", M::Exact, cmdHashEndif, {}},
    {"#cg_quit", M::Exact, cmdCgQuit, {}},
};

} // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const CommandEntry> commandTable() {
    return kCommands;
}

// The skip-mode side effect fires only when the walk reaches the "@exit" row. While clickable mode
// is active, "@wait" and any unknown token switch skip mode off, but "@rollback_off" returns in
// the first row and leaves it as it is.
const CommandEntry* dispatchCommand(ScenarioState& state, const std::string& token) {
    for (const CommandEntry& entry : kCommands) {
        // This is tested before the match, so the "@exit" token itself also switches skip mode off
        // before its row returns.
        if (state.clickableActive && std::strcmp(entry.word, "@exit") == 0) {
            state.skipMode = false;
        }
        switch (entry.match) {
        case CommandMatch::Exact:
            if (token == entry.word) {
                return &entry;
            }
            break;
        case CommandMatch::Contains:
            // A substring test: both "@text,3" and "x@text," match this row.
            if (token.find(entry.word) != std::string::npos) {
                return &entry;
            }
            break;
        case CommandMatch::ClickableOnly:
            // Outside clickable mode "]" matches no row, so the walk goes on and ends with
            // nullptr.
            if (state.clickableActive && token == entry.word) {
                return &entry;
            }
            break;
        }
    }
    return nullptr;
}

// Returns shape.endsFrame on every path except a missing block, where it returns true.
bool consumeArguments(const ArgumentShape& shape, const std::function<std::string()>& nextToken) {
    if (shape.block == ArgumentBlock::None) {
        // A count of 0 or below, such as the -1 of a block shape, reads no token.
        for (int i = 0; i < shape.argumentTokens; ++i) {
            nextToken();
        }
        return shape.endsFrame;
    }

    // Seeks the opening brace; every token before it is dropped.
    for (;;) {
        std::string token = nextToken();
        if (token == "{") {
            break;
        }
        if (token == "EOF") {
            // There is no block at all, so the frame ends whatever endsFrame says.
            return true;
        }
    }
    if (shape.block == ArgumentBlock::Text) {
        nextToken(); // the line end after "{"
    }
    for (;;) {
        std::string token = nextToken();
        // "EOF" inside the block leaves it unclosed but still returns shape.endsFrame, unlike the
        // missing-brace case above.
        if (token == "EOF") {
            break;
        }
        bool closes = false;
        switch (shape.block) {
        case ArgumentBlock::DefText:
            // Example: after "{", the tokens "\n", "1", "A", "B", "C", "\n", "}" are read as a
            // skipped line end, one record "1" whose three fields are A, B and C, another line
            // end, then the close.
            closes = token == "}";
            if (!closes && token != "\n") {
                // name, colour, name-window switch
                for (int field = 0; field < 3; ++field) {
                    nextToken();
                }
            }
            break;
        case ArgumentBlock::Text:
            // Text lines and line ends are read and dropped; only these two tokens close the page.
            closes = token == "}" || token == "},nowait";
            break;
        case ArgumentBlock::None:
            break;
        }
        if (closes) {
            break;
        }
    }
    return shape.endsFrame;
}

} // namespace kagami
