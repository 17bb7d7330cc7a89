/*
 * Each handler reads one argument token with NextToken, turns it into numbers and calls the
 * matching background layer command. waitIf turns a true result from that command into a scene
 * wait by setting sceneBusy and the scene wait state. Every handler returns EndFrame whether it
 * waits or not, so the script stops for this frame either way. The load handler sets the layer's
 * log source around its call so the report lines name the script file and line.
 */
#include "scene/background_commands.h"

#include "core/game_mode.h"
#include "scene/background_layer.h"
#include "script/command_context.h"
#include "script/command_fields.h"
#include "script/script_number.h"
#include "script/script_reader.h"

#include <cstdlib>
#include <vector>

namespace kagami {
namespace {

constexpr const char* kBadArguments = "コマンド引数に問題があります。";

// waits is the layer command's own result; on false the state is left untouched.
ScriptFlow waitIf(CommandContext& context, bool waits) {
    if (waits) {
        context.state().sceneBusy = true;
        context.state().ScriptWait = ScriptWaitState::kScene;
    }
    return ScriptFlow::EndFrame;
}

} // namespace

ScriptFlow cmdBgLoad(CommandContext& context, const std::string&) {
    const std::string name = context.NextToken();
    context.background().setLogSource(context.script().FileName(), context.script().LineNumber());
    const auto outcome =
        context.background().commandLoad(name, context.gameMode() == GameMode::kScenario);
    // Cleared so that loads outside a script log in the plain form again.
    context.background().setLogSource("", 0);
    // A CG that the gallery lists counts as seen once the scenario shows it.
    if (outcome.marksCg) {
        context.markCgSeen(outcome.cgKey);
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdBgChange(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    // A duration below 2 ms swaps the channels at once and the layer returns false, so nothing
    // waits.
    return waitIf(context, context.background().commandChange(parseSaturated(argument)));
}

ScriptFlow cmdBgScroll(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    std::string direction;
    int32_t duration = 0;
    const size_t comma = argument.find(',');
    if (comma == std::string::npos) {
        // Without its comma the command goes on with no direction and no duration.
        context.LogCommandError(token, argument, kBadArguments);
    } else {
        direction = argument.substr(0, comma);
        // Everything after the first comma is the duration: "left,500" gives direction "left" and
        // 500.
        duration = parseSaturated(std::string_view(argument).substr(comma + 1));
    }
    return waitIf(context, context.background().commandScroll(direction, duration));
}

ScriptFlow cmdBgSync(CommandContext& context, const std::string&) {
    // A scroll that is running makes the script wait for its end; otherwise the call only clears
    // the sync flag.
    return waitIf(context, context.background().commandSync());
}

ScriptFlow cmdBgWipe3(CommandContext& context, const std::string&) {
    const std::string argument = context.NextToken();
    return waitIf(context, context.background().commandWipe3(parseSaturated(argument)));
}

ScriptFlow cmdBgRaster(CommandContext& context, const std::string& token) {
    const std::string argument = context.NextToken();
    const std::vector<std::string> fields = splitCommandFields(argument);
    if (fields.size() < 4) {
        // Without all four values there is no wave to start.
        context.LogCommandError(token, argument, kBadArguments);
        return ScriptFlow::EndFrame;
    }
    // atof gives 0 for a field that is not a number, and any field after the fourth is ignored.
    auto value = [&](int i) { return static_cast<float>(std::atof(fields[i].c_str())); };
    return waitIf(context,
                  context.background().commandRaster(value(0), value(1), value(2), value(3)));
}

} // namespace kagami
