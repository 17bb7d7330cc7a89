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

// "@load": loads SCP\<name>.scp (".scp" added when the name lacks it) and logs "Load Script
// [name]", or logs "ERROR: Load fail [name]" and leaves the reader at the end; either way
// clickable mode ends. Choices that name a script take this path too.
void loadScenarioScript(CommandContext& context, std::string name);
// "@jump": moves to the label target ("*name") and logs the outcome; a missing label is logged
// and the script goes on where it was. Choices that name a label take this path too.
void jumpToLabel(CommandContext& context, const std::string& target);

// The save comment of "@SET_COMMENT": at most 62 bytes of text, whole Shift-JIS characters
// only, each "\" a line feed; the rest of the 64 bytes zero.
void setSaveComment(char (&comment)[64], const std::string& text);

} // namespace kagami
