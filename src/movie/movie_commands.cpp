#include "movie/movie_commands.h"

#include "core/coverage_recorder.h"
#include "core/engine_log.h"
#include "movie/movie_layer.h"
#include "platform/text_encoding.h"
#include "script/command_context.h"

namespace kagami {

ScriptFlow cmdMovieLoad(CommandContext& context, const std::string& token) {
    (void)token;
    bool found = false;
    const std::string name = context.NextToken();
    const std::string path = context.movie().load(name, found);
    if (found && context.coverage()) {
        // A loaded movie is the one the next "@movie_play" plays.
        context.coverage()->moviePlayed(name);
    }
    if (!found) {
        // The script goes on as after the movie's end.
        context.LogScript(formatText(sjis("指定されたファイル(%s)がありません。"), path.c_str()));
    }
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
