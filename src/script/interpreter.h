#pragma once

namespace kagami {

class CommandContext;

// The interpreter's run loop: executes statements of the loaded script until one ends the frame
// (or the script ends), then returns; the next call goes on with the next token. Called by the
// scenario's per-frame procedure when nothing is waited for. While a fade or wipe in runs it
// returns at once. At "EOF" a replayed scene returns to the screen it came from; the scenario
// otherwise stays where it is.
void RunScript(CommandContext& context);

} // namespace kagami
