#pragma once

#include "script/variable_statements.h"

#include <string>
#include <string_view>

namespace kagami {

class CommandContext;

// The commands that put the scenario's words on screen: the speaker table, the text statement
// (one page of up to three lines with its speaker and voices), and the commands that show,
// hide and clear the message window and its name plate. Each follows the command-handler
// contract of the command table.
ScriptFlow cmdDefText(CommandContext& context, const std::string& token);
ScriptFlow cmdText(CommandContext& context, const std::string& token);
ScriptFlow cmdCharnameWindow(CommandContext& context, const std::string& token);
ScriptFlow cmdTextCls(CommandContext& context, const std::string& token);
ScriptFlow cmdTextClear(CommandContext& context, const std::string& token);
ScriptFlow cmdTextwindowFast(CommandContext& context, const std::string& token);
ScriptFlow cmdTextwindowFx1(CommandContext& context, const std::string& token);
ScriptFlow cmdTextwindowFx2(CommandContext& context, const std::string& token);
ScriptFlow cmdTextwindow(CommandContext& context, const std::string& token);
ScriptFlow cmdFontLoad(CommandContext& context, const std::string& token);

// The fields a text statement's command token carries: "@text,<speaker>[,<voice>,...]".
struct TextStatementFields {
    std::string speaker;
    std::string voices; // the comma-separated list, empty when there is none
    bool hasVoices = false;
};
TextStatementFields parseTextStatement(std::string_view token);

} // namespace kagami
