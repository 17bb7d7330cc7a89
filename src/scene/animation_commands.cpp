/*
 * Handles the script's sprite animation commands. Each handler either forwards straight to the
 * shared animation state and character layers taken from the context, or first reads and checks an
 * argument token. Every handler ends the frame except @anime_set, which returns Continue whether
 * or not it succeeds. On an argument error nothing is handed on to the animation state or the
 * layers.
 */
#include "scene/animation_commands.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "scene/animation_state.h"
#include "scene/character_layers.h"
#include "script/command_fields.h"
#include "script/script_number.h"
#include "script/script_reader.h"

namespace kagami {

ScriptFlow cmdAnimeInit(CommandContext& context, const std::string&) {
    context.animation().init(context.characters());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdAnimeSet(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const std::vector<std::string> fields = splitCommandFields(argument);
    // Fewer than three comma fields logs the raw token and argument; any fields after the third
    // are ignored.
    if (fields.size() < 3) {
        context.LogScript(formatText(sjis("@anim_set failed : [引数エラー] : %s %s "),
                                     token.c_str(), argument.c_str()));
        return ScriptFlow::Continue;
    }
    const int32_t entry = parseSaturated(fields[0]);
    const int32_t pattern = parseSaturated(fields[1]);
    const int32_t wait = parseSaturated(fields[2]);
    // The pattern is checked only against the buffer count, so a pattern must be below kBuffers.
    if (!AnimationState::validEntry(entry) || pattern >= AnimationState::kBuffers) {
        context.LogCommandError(token, argument, kBadNumberReason);
        return ScriptFlow::Continue;
    }
    context.animation().set(entry, pattern, wait);
    context.LogScript(formatText("@anime_set : No[%d]Pat[%d]Wait[%d]", entry, pattern, wait));
    return ScriptFlow::Continue;
}

ScriptFlow cmdAnimeStart(CommandContext& context, const std::string&) {
    context.animation().start(context.characters());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdAnimePause(CommandContext& context, const std::string&) {
    context.animation().pause();
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdAnimePlay(CommandContext& context, const std::string&) {
    context.animation().play();
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdAnimeStop(CommandContext& context, const std::string&) {
    context.animation().stop(context.characters());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdAnimeLoad(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const size_t comma = argument.find(',');
    if (comma == std::string::npos) {
        context.LogCommandError(token, argument, kBadArgumentsReason);
        return ScriptFlow::EndFrame;
    }
    // The buffer number is parsed from the argument; the text after the first comma goes to the
    // layers on its own.
    const int32_t buffer = parseSaturated(argument);
    if (!AnimationState::validBuffer(buffer)) {
        context.LogCommandError(token, argument, kBadNumberReason);
        return ScriptFlow::EndFrame;
    }
    CharacterLayers& characters = context.characters();
    // Log lines from the load name the script file and line; resetting the source to empty
    // afterwards keeps later log lines from carrying this command's location.
    characters.setLogSource(context.script().FileName(), context.script().LineNumber());
    characters.commandAnimationLoad(buffer, argument.substr(comma + 1));
    characters.setLogSource("", 0);
    return ScriptFlow::EndFrame;
}

} // namespace kagami
