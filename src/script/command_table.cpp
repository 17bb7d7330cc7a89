#include "script/command_table.h"

#include "app/cadv.h"
#include "scene/background_commands.h"
#include "script/system_commands.h"

#include <cstring>

namespace kagami {
namespace {

using M = CommandMatch;

// The command table in dispatch order.
constexpr CommandEntry kCommands[] = {
    {"@rollback_off", M::Exact, cmdRollbackOff},
    {"@rollback_on", M::Exact, cmdRollbackOn},
    {"@ending_start", M::Exact, cmdEndingStart},
    {"]", M::ClickableOnly, cmdClickableEnd},
    {"@exit", M::Exact, cmdExit},
    {"@textwindow_fast", M::Exact, cmdPending},
    {"@textwindow_fx1", M::Exact, cmdPending},
    {"@textwindow_fx2", M::Exact, cmdPending},
    {"@textwindow", M::Exact, cmdPending},
    {"@text_cls", M::Exact, cmdPending},
    {"@def_text", M::Exact, cmdPending},
    {"@font_load", M::Exact, cmdPending},
    {"@text,", M::Contains, cmdPending},
    {"@charname_window", M::Exact, cmdPending},
    {"@text_clear", M::Exact, cmdPending},
    {"@OMOIDE_FLAG_SET", M::Exact, cmdOmoideFlagSet},
    {"@keywait", M::Exact, cmdKeyWait},
    {"@wait", M::Exact, cmdWait},
    {"@select", M::Exact, cmdPending},
    {"@battle_select", M::Exact, cmdPending},
    {"@bg_load", M::Exact, cmdBgLoad},
    {"@bg_change", M::Exact, cmdBgChange},
    {"@bg_scroll", M::Exact, cmdBgScroll},
    {"@bg_sync", M::Exact, cmdBgSync},
    {"@bg_wipe3", M::Exact, cmdBgWipe3},
    {"@bg_raster", M::Exact, cmdBgRaster},
    {"@chr_raster", M::Exact, cmdPending},
    {"@all_raster", M::Exact, cmdPending},
    {"@chr_load", M::Exact, cmdPending},
    {"@chr_change", M::Exact, cmdPending},
    {"@chr_slide_in", M::Exact, cmdPending},
    {"@chr_slide_out", M::Exact, cmdPending},
    {"@chr_turn", M::Exact, cmdPending},
    {"@chr_move", M::Exact, cmdPending},
    {"@chr_setpos", M::Exact, cmdPending},
    {"@chr_show", M::Exact, cmdPending},
    {"@chr_hide", M::Exact, cmdPending},
    {"@chr_fade_in", M::Exact, cmdPending},
    {"@chr_fade_out", M::Exact, cmdPending},
    {"@chr_swap_screen", M::Exact, cmdPending},
    {"@chr_shadow", M::Exact, cmdPending},
    {"@shadow", M::Exact, cmdPending},
    {"@anime_init", M::Exact, cmdPending},
    {"@anime_set", M::Exact, cmdPending},
    {"@anime_start", M::Exact, cmdPending},
    {"@anime_pause", M::Exact, cmdPending},
    {"@anime_play", M::Exact, cmdPending},
    {"@anime_stop", M::Exact, cmdPending},
    {"@anime_load", M::Exact, cmdPending},
    {"@effect_quake", M::Exact, cmdPending},
    {"@effect_white_out", M::Exact, cmdPending},
    {"@effect_white_in", M::Exact, cmdPending},
    {"@effect_black_out", M::Exact, cmdPending},
    {"@effect_black_in", M::Exact, cmdPending},
    {"@effect_wipe3_out", M::Exact, cmdPending},
    {"@effect_wipe3_in", M::Exact, cmdPending},
    {"@effect_page_out", M::Exact, cmdPending},
    {"@effect_page_in", M::Exact, cmdPending},
    {"@se_load", M::Exact, cmdPending},
    {"@se_play", M::Exact, cmdPending},
    {"@se_loop", M::Exact, cmdPending},
    {"@se_stop", M::Exact, cmdPending},
    {"@se_volume", M::Exact, cmdPending},
    {"@se_fade_out", M::Exact, cmdPending},
    {"@bgm_play", M::Exact, cmdPending},
    {"@bgm_stop", M::Exact, cmdPending},
    {"@load", M::Exact, cmdLoad},
    {"@jump", M::Exact, cmdJump},
    {"@QUIT_TO_OP", M::Exact, cmdQuitToOp},
    {"@SET_COMMENT", M::Exact, cmdSetComment},
    {"@movie_load", M::Exact, cmdPending},
    {"@movie_play", M::Exact, cmdPending},
    {"@movie_stop", M::Exact, cmdPending},
    {"#if", M::Exact, cmdHashIf},
    {"#endif", M::Exact, cmdHashEndif},
    {"#cg_quit", M::Exact, cmdCgQuit},
};

} // namespace

std::span<const CommandEntry> commandTable() {
    return kCommands;
}

const CommandEntry* dispatchCommand(CADV& game, const std::string& token) {
    for (const CommandEntry& entry : kCommands) {
        if (game.clickableActive && std::strcmp(entry.word, "@exit") == 0) {
            game.skipMode = false;
        }
        switch (entry.match) {
        case CommandMatch::Exact:
            if (token == entry.word) {
                return &entry;
            }
            break;
        case CommandMatch::Contains:
            if (token.find(entry.word) != std::string::npos) {
                return &entry;
            }
            break;
        case CommandMatch::ClickableOnly:
            if (game.clickableActive && token == entry.word) {
                return &entry;
            }
            break;
        }
    }
    return nullptr;
}

} // namespace kagami
