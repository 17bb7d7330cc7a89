#include "movie/movie_commands.h"

#include "movie/movie_layer.h"
#include "script/command_context.h"

namespace kagami {

ScriptFlow cmdMovieLoad(CommandContext& context, const std::string& token) {
    (void)token;
    context.movie().load(context.NextToken());
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdMoviePlay(CommandContext& context, const std::string& token) {
    (void)token;
    context.movie().play();
    return ScriptFlow::EndFrame;
}

ScriptFlow cmdMovieStop(CommandContext& context, const std::string& token) {
    (void)token;
    context.movie().stop();
    return ScriptFlow::EndFrame;
}

} // namespace kagami
