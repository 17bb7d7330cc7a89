#pragma once

#include "script/command_context.h"
#include "script/scenario_state.h"
#include "script/variable_statements.h"

#include <string>
#include <vector>

namespace kagami {

// What command handlers share: splitting the one comma-separated argument token,
// and setting the scene wait that the layers' animations release.

// The fields of an argument token, split at every comma (a token without a comma is one
// field).
inline std::vector<std::string> splitCommandFields(const std::string& argument) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = argument.find(',', start);
        fields.push_back(argument.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// Ends the frame; when the command waits for its animation, sets sceneBusy and the scene wait.
inline ScriptFlow waitForScene(CommandContext& context, bool waits) {
    if (waits) {
        context.state().sceneBusy = true;
        context.state().ScriptWait = ScriptWaitState::kScene;
    }
    return ScriptFlow::EndFrame;
}

// The reasons of the argument error line.
constexpr const char* kBadArgumentsReason = "コマンド引数に問題があります。";
constexpr const char* kSlotRangeReason = "引数に指定できる数値は、(0-2)の間です。";
constexpr const char* kBadNumberReason = "数値が異常です";

} // namespace kagami
