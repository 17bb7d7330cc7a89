#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The screen effect commands of the script ("@effect_*"): each reads its one argument token,
// starts the effect and waits for it (sceneBusy and wait state 4). The wipes in bring the
// hidden background forward first, to be uncovered from under black.
ScriptFlow cmdEffectQuake(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectWhiteOut(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectWhiteIn(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectBlackOut(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectBlackIn(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectWipe3Out(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectWipe3In(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectPageOut(CommandContext& context, const std::string& token);
ScriptFlow cmdEffectPageIn(CommandContext& context, const std::string& token);

} // namespace kagami
