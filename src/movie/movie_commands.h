#pragma once

#include "script/variable_statements.h"

#include <string>

namespace kagami {

class CommandContext;

// The script's movie commands: "@movie_load name.ext" opens a movie (and unlocks it for the
// movie room when it is one of its files), "@movie_play" starts the opened movie, which the
// scenario then waits for, and "@movie_stop" ends a playing one. Each drives the context's
// movie layer and ends the frame. Main thread.
ScriptFlow cmdMovieLoad(CommandContext& context, const std::string& token);
ScriptFlow cmdMoviePlay(CommandContext& context, const std::string& token);
ScriptFlow cmdMovieStop(CommandContext& context, const std::string& token);

} // namespace kagami
