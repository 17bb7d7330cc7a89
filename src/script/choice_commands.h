#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;
struct ChoiceSet;

// The choice commands. "@select" reads up to four "text,target" tokens between "{" and "}" and
// waits for a choice (wait state 5); "@battle_select" reads "text,target,value" tokens up to a
// closing token "},seconds,target" and waits for a timed choice (wait state 50). Both switch
// auto and skip mode off unless the settings keep them, record the read position and end the
// frame. A missing brace is logged and the frame ends with the wait state unchanged.
ScriptFlow cmdSelect(CommandContext& context, const std::string& token);
ScriptFlow cmdBattleSelect(CommandContext& context, const std::string& token);

// The choice texts before any choice command ran ("選択肢①" to "選択肢④").
void resetChoiceTexts(ChoiceSet& choices);

// Takes a choice's target: "*label" jumps like "@jump", anything else loads that script like
// "@load"; then the interpreter runs from there (wait state 0).
void takeChoiceTarget(CommandContext& context, const std::string& target);

} // namespace kagami
