#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The interpreter's own commands: system and control commands, script loads and jumps, the
// variable and unlock-flag commands. Each follows the command-handler contract of the command
// table.
ScriptFlow cmdRollbackOff(CommandContext& context, const std::string& token);
ScriptFlow cmdRollbackOn(CommandContext& context, const std::string& token);
ScriptFlow cmdEndingStart(CommandContext& context, const std::string& token);
ScriptFlow cmdClickableEnd(CommandContext& context, const std::string& token);
ScriptFlow cmdExit(CommandContext& context, const std::string& token);
ScriptFlow cmdKeyWait(CommandContext& context, const std::string& token);
ScriptFlow cmdWait(CommandContext& context, const std::string& token);
ScriptFlow cmdQuitToOp(CommandContext& context, const std::string& token);
ScriptFlow cmdSetComment(CommandContext& context, const std::string& token);
ScriptFlow cmdCgQuit(CommandContext& context, const std::string& token);
ScriptFlow cmdHashIf(CommandContext& context, const std::string& token);
ScriptFlow cmdHashEndif(CommandContext& context, const std::string& token);
ScriptFlow cmdOmoideFlagSet(CommandContext& context, const std::string& token);
ScriptFlow cmdLoad(CommandContext& context, const std::string& token);
ScriptFlow cmdJump(CommandContext& context, const std::string& token);

// The save comment of "@SET_COMMENT": at most 62 bytes of text, whole Shift-JIS characters
// only, each "\" a line feed; the rest of the 64 bytes zero.
void setSaveComment(char (&comment)[64], const std::string& text);

} // namespace kagami
