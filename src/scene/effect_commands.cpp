/*
 * Script handlers for the screen effect commands: quake, white and black fades, wipes and page
 * turns. Each handler reads one argument token, starts its effect on the scene's quake or effect
 * object, and returns waitForScene so the script holds until the scene reports the effect has
 * ended. Fades and wipes then copy the effect's active state and kind into the scenario state; the
 * quake does not. Bad quake arguments are logged and end the frame without starting anything.
 */
#include "scene/effect_commands.h"

#include "scene/background_layer.h"
#include "scene/quake.h"
#include "scene/screen_effect.h"
#include "script/command_fields.h"
#include "script/script_number.h"

namespace kagami {
namespace {

// The interpreter holds the script while a fade or wipe in runs: it reads the effect's state
// from the scenario state.
void publish(CommandContext& context) {
    context.state().effectRunning = context.effects().active();
    context.state().effectKind = context.effects().kind();
}

ScriptFlow fade(CommandContext& context, int32_t kind) {
    const std::string argument = context.NextToken();
    // The single token is parsed with parseSaturated and passed to startFade.
    context.effects().startFade(kind, parseSaturated(argument));
    publish(context);
    return waitForScene(context, true);
}

ScriptFlow wipe(CommandContext& context, int32_t kind) {
    const std::string argument = context.NextToken();
    // Only the in-kinds swap the background first, so the effect uncovers the new picture; the
    // out-kinds leave the shown background as it is.
    if (kind == EffectKind::kWipeIn || kind == EffectKind::kPageIn) {
        context.background().showHidden();
    }
    context.effects().startWipe(kind, parseSaturated(argument));
    publish(context);
    return waitForScene(context, true);
}

} // namespace

ScriptFlow cmdEffectQuake(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const std::vector<std::string> fields = splitCommandFields(argument);
    // A token such as "hor" with no second field is rejected here; fields after the second are
    // ignored.
    if (fields.size() < 2) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    Quake::Direction direction = Quake::Direction::Vertical;
    if (fields[0] == "hor") {
        direction = Quake::Direction::Horizontal;
    } else if (fields[0] != "ver") {
        // An unknown direction starts nothing rather than guessing one.
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    // Quake::start restarts any quake already running; a value of 0 or less ends it on the next
    // frame.
    context.quake().start(direction, parseSaturated(fields[1]));
    return waitForScene(context, true);
}

ScriptFlow cmdEffectWhiteOut(CommandContext& context, const std::string&) {
    return fade(context, EffectKind::kWhiteOut);
}

ScriptFlow cmdEffectWhiteIn(CommandContext& context, const std::string&) {
    return fade(context, EffectKind::kWhiteIn);
}

ScriptFlow cmdEffectBlackOut(CommandContext& context, const std::string&) {
    return fade(context, EffectKind::kBlackOut);
}

ScriptFlow cmdEffectBlackIn(CommandContext& context, const std::string&) {
    return fade(context, EffectKind::kBlackIn);
}

ScriptFlow cmdEffectWipe3Out(CommandContext& context, const std::string&) {
    return wipe(context, EffectKind::kWipeOut);
}

ScriptFlow cmdEffectWipe3In(CommandContext& context, const std::string&) {
    return wipe(context, EffectKind::kWipeIn);
}

ScriptFlow cmdEffectPageOut(CommandContext& context, const std::string&) {
    return wipe(context, EffectKind::kPageOut);
}

ScriptFlow cmdEffectPageIn(CommandContext& context, const std::string&) {
    return wipe(context, EffectKind::kPageIn);
}

} // namespace kagami
