#pragma once

namespace kagami {

// The process entry: start-up in its fixed order, the frame loop until the game quits or the
// window closes, and the shutdown. Returns the process exit code: 0 after a normal quit or
// when another copy of the game was brought to the front, 255 after a fatal start-up failure.
int EngineMain(int argc, const char* const* argv);

} // namespace kagami
