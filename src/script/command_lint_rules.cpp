/*
 * Defines, for each script command word, how its argument is checked: the argument kind, plus an
 * optional checker that appends error and warning notes and the files, scripts, labels and gallery
 * names the argument refers to. Checkers split fields with splitCommandFields, judge numbers
 * textually, and take their ranges from the layer, animation and sound classes' own limits.
 * lintRuleFor finds a word's rule; checkTextCommandToken handles the speaker and voice fields of a
 * text token; scriptPathForLoad builds the path a load refers to.
 */
#include "script/command_lint_rules.h"

#include "audio/sound_channels.h"
#include "scene/animation_state.h"
#include "scene/character_layers.h"
#include "script/command_fields.h"

#include <cstdlib>
#include <cstring>

namespace kagami {
namespace {

using A = LintArguments;
using Kind = LintReference::Kind;
using Archive = LintReference::Archive;

// Notes are appended in the order the checks run, so one argument can collect several.
void error(ArgumentFindings& out, std::string message) {
    out.notes.push_back({LintSeverity::Error, std::move(message)});
}

void warning(ArgumentFindings& out, std::string message) {
    out.notes.push_back({LintSeverity::Warning, std::move(message)});
}

// Empty text counts as no number; signs, spaces and any other characters all fail.
bool allDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Numbers are read like atoi: a field that is not one reads as 0, which is rarely meant but
// not refused, so it is a warning.
bool number(ArgumentFindings& out, const std::string& field, const char* what) {
    // "12" and "-3" pass; "+3", " 3", "-" and "" give the warning, and callers then skip their
    // range check.
    if (allDigits(field) || (field.size() > 1 && field[0] == '-' && allDigits(field.substr(1)))) {
        return true;
    }
    warning(out, std::string(what) + " '" + field + "' is not a number");
    return false;
}

// Splits the argument; false (with the error) when it has fewer than count fields.
bool fields(const std::string& argument, size_t count, ArgumentFindings& out,
            std::vector<std::string>& result) {
    // Fields beyond count are accepted silently; for "A" with a count of 2 the error says found 1.
    result = splitCommandFields(argument);
    if (result.size() < count) {
        error(out, "expects " + std::to_string(count) + " comma-separated fields, found " +
                       std::to_string(result.size()) + " in '" + argument + "'");
        return false;
    }
    return true;
}

bool slot(ArgumentFindings& out, const std::string& word) {
    // A negative index from CharacterLayers::slotIndex marks an unknown slot word.
    if (CharacterLayers::slotIndex(word) < 0) {
        error(out, "slot '" + word + "' is not A, B or C");
        return false;
    }
    return true;
}

void position(ArgumentFindings& out, const std::string& field) {
    // A non-number only warns; the range is checked only for a number, as read by atoi.
    if (number(out, field, "position") &&
        !CharacterLayers::validPosition(std::atoi(field.c_str()))) {
        error(out, "position " + field + " is outside 0..4");
    }
}

void direction(ArgumentFindings& out, const std::string& field) {
    // Only whether directionOf accepts the word matters; the parsed direction is discarded.
    CharacterLayers::Direction unused{};
    if (!CharacterLayers::directionOf(field, unused)) {
        error(out, "direction '" + field + "' is not top, bottom, left or right");
    }
}

void effectSlot(ArgumentFindings& out, const std::string& field) {
    if (number(out, field, "sound slot")) {
        const int value = std::atoi(field.c_str());
        // The upper bound is SoundChannels::kSeCount, exclusive.
        if (value < 0 || value >= SoundChannels::kSeCount) {
            error(out, "sound slot " + field + " is outside 0..7");
        }
    }
}

// Any other word is accepted and does nothing.
void showOrHide(const std::string& argument, ArgumentFindings& out) {
    // Exact, case-sensitive comparison: "Show" also warns.
    if (argument != "show" && argument != "hide") {
        warning(out, "expects show or hide, found '" + argument + "'");
    }
}

void anyNumber(const std::string& argument, ArgumentFindings& out) {
    number(out, argument, "argument");
}

void fontLoad(const std::string& argument, ArgumentFindings& out) {
    // The name is not checked, only recorded as a system-archive file under textbox.
    out.references.push_back({Kind::ArchiveFile, Archive::System, "textbox\\" + argument});
}

void omoideFlag(const std::string& argument, ArgumentFindings& out) {
    if (number(out, argument, "memory number")) {
        const int value = std::atoi(argument.c_str());
        // Both ends are inclusive: "1" and "20" pass, "0" and "21" are errors.
        if (value < 1 || value > 20) {
            error(out, "memory number " + argument + " is outside 1..20");
        }
    }
}

void bgLoad(const std::string& argument, ArgumentFindings& out) {
    const std::string path = "BG\\" + argument;
    // System pictures are taken from the system archive even on the background layer.
    const Archive archive =
        path.find("SYSTEM") != std::string::npos ? Archive::System : Archive::Background;
    // The search is case-sensitive and covers the whole path, so the argument "SYSTEM\logo.png"
    // goes to the system archive and "system\logo.png" to the background archive.
    out.references.push_back({Kind::ArchiveFile, archive, path});
}

void bgScroll(const std::string& argument, ArgumentFindings& out) {
    const size_t comma = argument.find(',');
    // The direction before the comma is not checked; everything after the first comma is the
    // duration, so "left,10,5" warns that "10,5" is not a number.
    if (comma == std::string::npos) {
        error(out, "expects direction,duration: the comma is missing in '" + argument + "'");
        return;
    }
    number(out, argument.substr(comma + 1), "duration");
}

void raster(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    // Only the count of at least four fields is checked; their contents are not.
    fields(argument, 4, out, f);
}

void chrLoad(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (!fields(argument, 2, out, f) || !slot(out, f[0])) {
        return;
    }
    // The path is the whole rest after the first comma, so "A,face.png" refers to "CHR\face.png"
    // and any further commas stay in the name.
    out.references.push_back(
        {Kind::ArchiveFile, Archive::Character, "CHR\\" + argument.substr(argument.find(',') + 1)});
}

void chrChange(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    // The duration is checked only once the slot word is valid.
    if (fields(argument, 2, out, f) && slot(out, f[0])) {
        number(out, f[1], "duration");
    }
}

void chrSlideIn(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    // An unknown slot stops the checks; past it, direction, position and duration are each judged
    // on their own, so one argument can yield several notes.
    if (fields(argument, 4, out, f) && slot(out, f[0])) {
        direction(out, f[1]);
        position(out, f[2]);
        number(out, f[3], "duration");
    }
}

void chrSlideOut(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (fields(argument, 3, out, f) && slot(out, f[0])) {
        direction(out, f[1]);
        number(out, f[2], "duration");
    }
}

void slotGroup(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (!fields(argument, 2, out, f)) {
        return;
    }
    // slotMask gives 0 for any word that is not a slot group.
    if (CharacterLayers::slotMask(f[0]) == 0) {
        error(out, "slot group '" + f[0] + "' is not one of A, B, C, AB, BC, AC, ABC");
        return;
    }
    number(out, f[1], "duration");
}

void chrMove(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (fields(argument, 3, out, f) && slot(out, f[0])) {
        position(out, f[1]);
        number(out, f[2], "duration");
    }
}

void chrSetPos(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (fields(argument, 2, out, f) && slot(out, f[0])) {
        position(out, f[1]);
    }
}

void singleSlot(const std::string& argument, ArgumentFindings& out) {
    slot(out, argument);
}

void chrShadow(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    // Short-circuit order: the switch is judged only after the field count and the slot pass.
    if (fields(argument, 2, out, f) && slot(out, f[0]) && f[1] != "on" && f[1] != "off") {
        error(out, "shadow switch '" + f[1] + "' is not on or off");
    }
}

void animeSet(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    // All three fields must be numbers before any range is checked; the wait is only checked to be
    // a number.
    if (!fields(argument, 3, out, f) || !number(out, f[0], "entry") ||
        !number(out, f[1], "pattern") || !number(out, f[2], "wait")) {
        return;
    }
    if (!AnimationState::validEntry(std::atoi(f[0].c_str()))) {
        error(out, "animation entry " + f[0] + " is outside 0..31");
    }
    if (std::atoi(f[1].c_str()) >= AnimationState::kBuffers) {
        error(out, "animation pattern " + f[1] + " is outside 0..3");
    }
}

void animeLoad(const std::string& argument, ArgumentFindings& out) {
    const size_t comma = argument.find(',');
    // Only the first comma splits: the buffer before it, the picture path after it.
    if (comma == std::string::npos) {
        error(out, "expects buffer,picture: the comma is missing in '" + argument + "'");
        return;
    }
    const std::string buffer = argument.substr(0, comma);
    if (!number(out, buffer, "animation buffer")) {
        return;
    }
    // No reference is recorded when the buffer is bad, unlike seLoad.
    if (!AnimationState::validBuffer(std::atoi(buffer.c_str()))) {
        error(out, "animation buffer " + buffer + " is outside 0..3");
        return;
    }
    out.references.push_back(
        {Kind::ArchiveFile, Archive::Character, "CHR\\" + argument.substr(comma + 1)});
}

void quake(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (!fields(argument, 2, out, f)) {
        return;
    }
    // Exact words: anything but hor or ver ends the check before the duration.
    if (f[0] != "hor" && f[0] != "ver") {
        error(out, "quake direction '" + f[0] + "' is not hor or ver");
        return;
    }
    number(out, f[1], "duration");
}

void seLoad(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (!fields(argument, 2, out, f)) {
        return;
    }
    effectSlot(out, f[0]);
    // The reference is kept even when the slot is out of range, and names a loose file rather than
    // an archive entry.
    out.references.push_back({Kind::LooseFile, Archive::System, "SOUND\\SE\\" + f[1]});
}

void seSlotOnly(const std::string& argument, ArgumentFindings& out) {
    // splitCommandFields always yields at least one field, so [0] exists even for an empty
    // argument; later fields are ignored.
    effectSlot(out, splitCommandFields(argument)[0]);
}

void seSlotAndNumber(const std::string& argument, ArgumentFindings& out) {
    std::vector<std::string> f;
    if (fields(argument, 2, out, f)) {
        effectSlot(out, f[0]);
        number(out, f[1], "value");
    }
}

void bgmPlay(const std::string& argument, ArgumentFindings& out) {
    // The argument is used as the file name unchanged.
    out.references.push_back({Kind::LooseFile, Archive::System, "SOUND\\BGM\\" + argument});
}

void bgmStop(const std::string& argument, ArgumentFindings& out) {
    if (number(out, argument, "fade kind")) {
        const int kind = std::atoi(argument.c_str());
        if (kind < 0 || kind > 3) {
            // Accepted, but the music then neither stops nor fades.
            warning(out, "fade kind " + argument + " is outside 0..3");
        }
    }
}

void load(const std::string& argument, ArgumentFindings& out) {
    // The script path gets ".scp" appended only when it is missing, via scriptPathForLoad.
    out.references.push_back({Kind::Script, Archive::System, scriptPathForLoad(argument)});
}

void jump(const std::string& argument, ArgumentFindings& out) {
    // The whole argument is recorded as the label name.
    out.references.push_back({Kind::Label, Archive::System, argument});
}

void movieLoad(const std::string& argument, ArgumentFindings& out) {
    // The file on disk has no extension: the argument's last four characters are dropped.
    if (argument.size() <= 4) {
        error(out, "movie name '" + argument + "' is too short to carry its extension");
        return;
    }
    // Example: "op.mpg" refers to "DATA\1\op"; a name of four characters or fewer is refused.
    out.references.push_back(
        {Kind::LooseFile, Archive::System, "DATA\\1\\" + argument.substr(0, argument.size() - 4)});
}

void hashIf(const std::string& argument, ArgumentFindings& out) {
    // Recorded as a gallery-name reference, unchecked here.
    out.references.push_back({Kind::GalleryName, Archive::System, argument});
}

// Accepts any argument without a note.
void anyToken(const std::string&, ArgumentFindings&) {}

// Entries with a null checker are judged by their argument kind alone; lintRuleFor compares words
// exactly, so each word is matched only as written, case included.
constexpr CommandLintRule kRules[] = {
    {"@rollback_off", A::None, nullptr},
    {"@rollback_on", A::None, nullptr},
    {"@ending_start", A::None, nullptr},
    {"]", A::None, nullptr},
    {"@exit", A::None, nullptr},
    {"@textwindow_fast", A::Token, showOrHide},
    {"@textwindow_fx1", A::Token, showOrHide},
    {"@textwindow_fx2", A::Token, showOrHide},
    {"@textwindow", A::Token, showOrHide},
    {"@text_cls", A::None, nullptr},
    {"@def_text", A::SpeakerTable, nullptr},
    {"@font_load", A::Token, fontLoad},
    {"@text,", A::TextPage, nullptr},
    {"@charname_window", A::Token, showOrHide},
    {"@text_clear", A::None, nullptr},
    {"@OMOIDE_FLAG_SET", A::Token, omoideFlag},
    {"@keywait", A::None, nullptr},
    {"@wait", A::Token, anyNumber},
    {"@select", A::Choices, nullptr},
    {"@battle_select", A::TimedChoices, nullptr},
    {"@bg_load", A::Token, bgLoad},
    {"@bg_change", A::Token, anyNumber},
    {"@bg_scroll", A::Token, bgScroll},
    {"@bg_sync", A::None, nullptr},
    {"@bg_wipe3", A::Token, anyNumber},
    {"@bg_raster", A::Token, raster},
    {"@chr_raster", A::Token, raster},
    {"@all_raster", A::Token, raster},
    {"@chr_load", A::Token, chrLoad},
    {"@chr_change", A::Token, chrChange},
    {"@chr_slide_in", A::Token, chrSlideIn},
    {"@chr_slide_out", A::Token, chrSlideOut},
    {"@chr_turn", A::Token, slotGroup},
    {"@chr_move", A::Token, chrMove},
    {"@chr_setpos", A::Token, chrSetPos},
    {"@chr_show", A::Token, singleSlot},
    {"@chr_hide", A::Token, singleSlot},
    {"@chr_fade_in", A::Token, slotGroup},
    {"@chr_fade_out", A::Token, slotGroup},
    {"@chr_swap_screen", A::Token, singleSlot},
    {"@chr_shadow", A::Token, chrShadow},
    {"@shadow", A::Token, anyToken},
    {"@anime_init", A::None, nullptr},
    {"@anime_set", A::Token, animeSet},
    {"@anime_start", A::None, nullptr},
    {"@anime_pause", A::None, nullptr},
    {"@anime_play", A::None, nullptr},
    {"@anime_stop", A::None, nullptr},
    {"@anime_load", A::Token, animeLoad},
    {"@effect_quake", A::Token, quake},
    {"@effect_white_out", A::Token, anyNumber},
    {"@effect_white_in", A::Token, anyNumber},
    {"@effect_black_out", A::Token, anyNumber},
    {"@effect_black_in", A::Token, anyNumber},
    {"@effect_wipe3_out", A::Token, anyNumber},
    {"@effect_wipe3_in", A::Token, anyNumber},
    {"@effect_page_out", A::Token, anyNumber},
    {"@effect_page_in", A::Token, anyNumber},
    {"@se_load", A::Token, seLoad},
    {"@se_play", A::Token, seSlotOnly},
    {"@se_loop", A::Token, seSlotOnly},
    {"@se_stop", A::Token, seSlotOnly},
    {"@se_volume", A::Token, seSlotAndNumber},
    {"@se_fade_out", A::Token, seSlotAndNumber},
    {"@bgm_play", A::Token, bgmPlay},
    {"@bgm_stop", A::Token, bgmStop},
    {"@load", A::Token, load},
    {"@jump", A::Token, jump},
    {"@QUIT_TO_OP", A::None, nullptr},
    {"@SET_COMMENT", A::Token, anyToken},
    {"@movie_load", A::Token, movieLoad},
    {"@movie_play", A::None, nullptr},
    {"@movie_stop", A::None, nullptr},
    {"#if", A::Token, hashIf},
    {"#endif", A::None, nullptr},
    {"#cg_quit", A::None, nullptr},
};

} // namespace

std::span<const CommandLintRule> commandLintRules() {
    // The table is static, so the span stays valid for the whole run.
    return kRules;
}

const CommandLintRule* lintRuleFor(const std::string& word) {
    // Linear search in table order; a word with no entry gives null.
    for (const CommandLintRule& rule : kRules) {
        if (word == rule.word) {
            return &rule;
        }
    }
    return nullptr;
}

void checkTextCommandToken(const std::string& token, ArgumentFindings& out) {
    // Everything after the first comma up to the second is the speaker; after it, the voices.
    const size_t first = token.find("@text,") + std::strlen("@text,") - 1;
    // first is the index of the comma ending "@text,"; for "@text,3,v001,v002" it is 5, the second
    // comma is at 7, the speaker is "3" and the voices are "v001" and "v002".
    const size_t second = token.find(',', first + 1);
    // Without a second comma the substring runs to the token's end, so the whole rest is the
    // speaker.
    const std::string speaker = token.substr(first + 1, second - first - 1);
    if (number(out, speaker, "speaker")) {
        const int value = std::atoi(speaker.c_str());
        // 0..127 matches the speaker table's 128 entries.
        if (value < 0 || value > 127) {
            error(out, "speaker " + speaker + " is outside 0..127");
        }
    }
    if (second == std::string::npos) {
        return;
    }
    const std::vector<std::string> voices = splitCommandFields(token.substr(second + 1));
    for (size_t i = 0; i < voices.size(); ++i) {
        // An empty voice is skipped but still counts its position toward the queue limit.
        if (voices[i].empty()) {
            continue;
        }
        if (i >= static_cast<size_t>(SoundChannels::kVoiceQueueSize)) {
            warning(out, "voice '" + voices[i] + "' is past the 16 a text can queue");
            continue;
        }
        // Each voice becomes a loose file: "v001" refers to "SOUND\VOICE\v001.ogg".
        out.references.push_back(
            {Kind::LooseFile, Archive::System, "SOUND\\VOICE\\" + voices[i] + ".ogg", true});
    }
}

std::string scriptPathForLoad(const std::string& name) {
    // The test is case-sensitive and looks anywhere in the name: "a" becomes "SCP\a.scp", and
    // "a.scp" stays "SCP\a.scp".
    return "SCP\\" + (name.find(".scp") == std::string::npos ? name + ".scp" : name);
}

} // namespace kagami
