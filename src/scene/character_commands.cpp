/*
 * Turns the argument token of each character command into checked values and passes them to the
 * character layers reached through the context. Each command reads one token, splits it into comma
 * fields and checks the slot word, direction or position with CharacterLayers' static helpers. On
 * any failure it logs through LogCommandError and goes no further. Commands that start an
 * animation hand the layer call's result to waitForScene, and most of them end the frame when
 * their argument fails. The immediate setters return Continue in every case.
 */
#include "scene/character_commands.h"

#include "scene/character_layers.h"
#include "script/command_fields.h"
#include "script/script_number.h"
#include "script/script_reader.h"

#include <cstdlib>

namespace kagami {
namespace {

// Numeric fields are all read through parseSaturated; checks on sign or position range are left to
// each command.
int32_t number(const std::string& field) {
    return parseSaturated(field);
}

// Reads the argument token and splits it; with fewer than `count` fields logs the argument
// error and returns false.
bool readFields(CommandContext& context, const std::string& token, size_t count,
                std::string& argument, std::vector<std::string>& fields) {
    // The token is consumed before it is checked, so a malformed argument is still skipped and the
    // script moves past it.
    argument = context.NextToken();
    fields = splitCommandFields(argument);
    // Only a minimum is enforced: fields beyond `count` are accepted and ignored by the callers.
    if (fields.size() < count) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return false;
    }
    return true;
}

// The single slot named by a word, or -1 after logging the argument error.
int slotOrError(CommandContext& context, const std::string& token, const std::string& argument,
                const std::string& word) {
    // Only the exact words "A", "B" and "C" pass; group words such as "AB" give -1 here and are
    // logged.
    const int slot = CharacterLayers::slotIndex(word);
    if (slot < 0) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
    }
    return slot;
}

// A position outside the layer's table is logged with the number reason, not the argument reason.
bool positionOrError(CommandContext& context, const std::string& token, const std::string& argument,
                     int32_t position) {
    if (!CharacterLayers::validPosition(position)) {
        context.LogCommandError(token, argument, kBadNumberReason);
        return false;
    }
    return true;
}

// The load's report lines carry the script position of the command.
class LogSource {
public:
    // Points the layers' report lines at the current script file and line for as long as this
    // object lives. The destructor resets them to an empty name and 0, so later reports go out
    // without a source.
    LogSource(CommandContext& context) : layers_(context.characters()) {
        layers_.setLogSource(context.script().FileName(), context.script().LineNumber());
    }
    ~LogSource() { layers_.setLogSource("", 0); }
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

private:
    // The layers object must outlive this guard; copying is deleted so the reset happens once.
    CharacterLayers& layers_;
};

// "@chr_fade_in", "@chr_fade_out", "@chr_turn": a slot or slot group and a duration.
ScriptFlow groupCommand(CommandContext& context, const std::string& token,
                        bool (CharacterLayers::*start)(unsigned, int32_t)) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 2, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    // slotMask also accepts the group words, giving one bit per slot; 0 means the word is unknown.
    const unsigned mask = CharacterLayers::slotMask(fields[0]);
    if (mask == 0) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    // The duration is passed unchecked: the layer methods decide what zero or a negative value
    // means.
    return waitForScene(context, (context.characters().*start)(mask, number(fields[1])));
}

// "@chr_show", "@chr_hide": one slot.
ScriptFlow visibility(CommandContext& context, const std::string& token, bool visible) {
    // The whole token is the slot word, with no comma splitting, so "A,1" is rejected as a slot.
    const std::string argument = context.NextToken();
    const int slot = slotOrError(context, token, argument, argument);
    if (slot >= 0) {
        context.characters().setVisible(slot, visible);
    }
    // Visibility changes at once, so the script continues even after a logged error.
    return ScriptFlow::Continue;
}

// Shared by the character-only and whole-scene raster commands; the four fields go to
// commandRaster in order.
ScriptFlow raster(CommandContext& context, const std::string& token, bool withBackground) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 4, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    // atof gives 0 for text that is not a number, and nothing here reports it.
    auto value = [&](int i) { return static_cast<float>(std::atof(fields[i].c_str())); };
    return waitForScene(context, context.characters().commandRaster(withBackground, value(0),
                                                                    value(1), value(2), value(3)));
}

} // namespace

// The frame ends after this command whether the load succeeds, fails or is rejected.
ScriptFlow cmdChrLoad(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 2, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    if (slot >= 0) {
        // The name is everything after the first comma.
        LogSource source(context);
        // For "A,girl_01" the name is "girl_01"; any further commas stay part of the name.
        // LogSource stays alive for the load so its report lines name this script line.
        context.characters().commandLoad(slot, argument.substr(argument.find(',') + 1));
    }
    return ScriptFlow::EndFrame;
}

// A negative duration is logged, then the change still runs with duration 0.
ScriptFlow cmdChrChange(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 2, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    if (slot < 0) {
        return ScriptFlow::EndFrame;
    }
    int32_t duration = number(fields[1]);
    // Zero is allowed and makes the change finish on the next frame.
    if (duration < 0) {
        context.LogCommandError(token, argument, kBadNumberReason);
        duration = 0;
    }
    return waitForScene(context, context.characters().commandChange(slot, duration));
}

// Checks run in order slot, direction, position, and the first failure ends the frame; the speed
// field is not checked.
ScriptFlow cmdChrSlideIn(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 4, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    CharacterLayers::Direction from{};
    if (slot < 0) {
        return ScriptFlow::EndFrame;
    }
    if (!CharacterLayers::directionOf(fields[1], from)) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    const int32_t position = number(fields[2]);
    if (!positionOrError(context, token, argument, position)) {
        return ScriptFlow::EndFrame;
    }
    return waitForScene(
        context, context.characters().commandSlideIn(slot, from, position, number(fields[3])));
}

// Slide-out needs no position: the layer slides from the slot's current one.
ScriptFlow cmdChrSlideOut(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 3, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    CharacterLayers::Direction to{};
    if (slot < 0) {
        return ScriptFlow::EndFrame;
    }
    if (!CharacterLayers::directionOf(fields[1], to)) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    return waitForScene(context, context.characters().commandSlideOut(slot, to, number(fields[2])));
}

ScriptFlow cmdChrTurn(CommandContext& context, const std::string& token) {
    return groupCommand(context, token, &CharacterLayers::commandTurn);
}

// The slot moves from its stored position to the new one; the speed is passed unchecked.
ScriptFlow cmdChrMove(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 3, argument, fields)) {
        return ScriptFlow::EndFrame;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    if (slot < 0) {
        return ScriptFlow::EndFrame;
    }
    const int32_t position = number(fields[1]);
    if (!positionOrError(context, token, argument, position)) {
        return ScriptFlow::EndFrame;
    }
    return waitForScene(context,
                        context.characters().commandMove(slot, position, number(fields[2])));
}

// Position changes take effect at once, so every outcome, even a missing field, continues the
// script.
ScriptFlow cmdChrSetPos(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 2, argument, fields)) {
        return ScriptFlow::Continue;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    const int32_t position = number(fields[1]);
    // With a bad slot the && stops before positionOrError, so only the slot error is logged.
    if (slot >= 0 && positionOrError(context, token, argument, position)) {
        context.characters().setPosition(slot, position);
    }
    return ScriptFlow::Continue;
}

ScriptFlow cmdChrShow(CommandContext& context, const std::string& token) {
    return visibility(context, token, true);
}

ScriptFlow cmdChrHide(CommandContext& context, const std::string& token) {
    return visibility(context, token, false);
}

ScriptFlow cmdChrFadeIn(CommandContext& context, const std::string& token) {
    return groupCommand(context, token, &CharacterLayers::commandFadeIn);
}

ScriptFlow cmdChrFadeOut(CommandContext& context, const std::string& token) {
    return groupCommand(context, token, &CharacterLayers::commandFadeOut);
}

// A bad slot logs two lines, the argument reason and the slot range reason.
ScriptFlow cmdChrSwapScreen(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const int slot = CharacterLayers::slotIndex(argument);
    if (slot < 0) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        context.LogCommandError(token, argument, kSlotRangeReason);
        return ScriptFlow::Continue;
    }
    context.characters().swapScreen(slot);
    return ScriptFlow::Continue;
}

// The flag is only changed for exactly "on" or "off"; any other word is logged and ignored.
ScriptFlow cmdChrShadow(CommandContext& context, const std::string& token) {
    std::string argument;
    std::vector<std::string> fields;
    if (!readFields(context, token, 2, argument, fields)) {
        return ScriptFlow::Continue;
    }
    const int slot = slotOrError(context, token, argument, fields[0]);
    if (slot < 0) {
        return ScriptFlow::Continue;
    }
    if (fields[1] != "on" && fields[1] != "off") {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::Continue;
    }
    context.characters().setShadowFlag(slot, fields[1] == "on");
    return ScriptFlow::Continue;
}

ScriptFlow cmdShadow(CommandContext& context, const std::string&) {
    // Older scripts carry it; its argument is read so the script flows on, and nothing changes.
    context.NextToken();
    return ScriptFlow::Continue;
}

ScriptFlow cmdChrRaster(CommandContext& context, const std::string& token) {
    return raster(context, token, /*withBackground=*/false);
}

// Same as cmdChrRaster, but the wave also covers the background.
ScriptFlow cmdAllRaster(CommandContext& context, const std::string& token) {
    return raster(context, token, /*withBackground=*/true);
}

} // namespace kagami
