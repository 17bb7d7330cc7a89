#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CADV;

// The interpreter's own commands: system and control commands, script loads and jumps, the
// variable and unlock-flag commands, and the placeholder for commands whose subsystem has not
// arrived yet. Each follows the command-handler contract of the command table.
ScriptFlow cmdRollbackOff(CADV& game, const std::string& token);
ScriptFlow cmdRollbackOn(CADV& game, const std::string& token);
ScriptFlow cmdEndingStart(CADV& game, const std::string& token);
ScriptFlow cmdClickableEnd(CADV& game, const std::string& token);
ScriptFlow cmdExit(CADV& game, const std::string& token);
ScriptFlow cmdKeyWait(CADV& game, const std::string& token);
ScriptFlow cmdWait(CADV& game, const std::string& token);
ScriptFlow cmdQuitToOp(CADV& game, const std::string& token);
ScriptFlow cmdSetComment(CADV& game, const std::string& token);
ScriptFlow cmdCgQuit(CADV& game, const std::string& token);
ScriptFlow cmdHashIf(CADV& game, const std::string& token);
ScriptFlow cmdHashEndif(CADV& game, const std::string& token);
ScriptFlow cmdOmoideFlagSet(CADV& game, const std::string& token);
ScriptFlow cmdLoad(CADV& game, const std::string& token);
ScriptFlow cmdJump(CADV& game, const std::string& token);

// Reads exactly what the command's real handler will read and ends the frame when it would;
// does nothing else.
ScriptFlow cmdPending(CADV& game, const std::string& token);

// The save comment of "@SET_COMMENT": at most 62 bytes of text, whole Shift-JIS characters
// only, each "\" a line feed; the rest of the 64 bytes zero.
void setSaveComment(char (&comment)[64], const std::string& text);

} // namespace kagami
