#include "scene/background_commands.h"

#include "app/cadv.h"
#include "script/script_number.h"

#include <cstdlib>
#include <vector>

namespace kagami {
namespace {

constexpr const char* kBadArguments = "コマンド引数に問題があります。";

std::vector<std::string> splitFields(const std::string& argument) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = argument.find(',', start);
        fields.push_back(argument.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

ScriptFlow waitIf(CADV& game, bool waits) {
    if (waits) {
        game.sceneBusy = true;
        game.ScriptWait = 4;
    }
    return ScriptFlow::EndFrame;
}

} // namespace

ScriptFlow cmdBgLoad(CADV& game, const std::string&) {
    const std::string name = game.NextToken();
    game.background.setLogSource(game.script.FileName(), game.script.LineNumber());
    const auto outcome = game.background.commandLoad(name, game.mode == GameMode::kScenario);
    game.background.setLogSource("", 0);
    // A CG that the gallery lists counts as seen once the scenario shows it.
    if (outcome.marksCg) {
        const int index = game.extraModes.cgIndexLower(outcome.cgKey);
        if (index >= 0) {
            game.unlockData.setCgFlag(index, true);
            game.SaveUnlockData();
        }
    }
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdBgChange(CADV& game, const std::string&) {
    const std::string argument = game.NextToken();
    return waitIf(game, game.background.commandChange(parseSaturated(argument)));
}

ScriptFlow cmdBgScroll(CADV& game, const std::string& token) {
    const std::string argument = game.NextToken();
    std::string direction;
    int32_t duration = 0;
    const size_t comma = argument.find(',');
    if (comma == std::string::npos) {
        // Without its comma the command goes on with no direction and no duration.
        game.LogCommandError(token, argument, kBadArguments);
    } else {
        direction = argument.substr(0, comma);
        duration = parseSaturated(std::string_view(argument).substr(comma + 1));
    }
    return waitIf(game, game.background.commandScroll(direction, duration));
}

ScriptFlow cmdBgSync(CADV& game, const std::string&) {
    return waitIf(game, game.background.commandSync());
}

ScriptFlow cmdBgWipe3(CADV& game, const std::string&) {
    const std::string argument = game.NextToken();
    return waitIf(game, game.background.commandWipe3(parseSaturated(argument)));
}

ScriptFlow cmdBgRaster(CADV& game, const std::string& token) {
    const std::string argument = game.NextToken();
    const std::vector<std::string> fields = splitFields(argument);
    if (fields.size() < 4) {
        // Without all four values there is no wave to start.
        game.LogCommandError(token, argument, kBadArguments);
        return ScriptFlow::EndFrame;
    }
    auto value = [&](int i) { return static_cast<float>(std::atof(fields[i].c_str())); };
    return waitIf(game, game.background.commandRaster(value(0), value(1), value(2), value(3)));
}

} // namespace kagami
