/*
 * Implements the context's concrete helpers over script(): the next token, and two log forms
 * tagged with the current script's file name and line number.
 */
#include "script/command_context.h"

#include "core/engine_log.h"
#include "platform/text_encoding.h"
#include "script/script_reader.h"

namespace kagami {

std::string CommandContext::NextToken() {
    return script().NextToken();
}

void CommandContext::LogScript(const std::string& message) {
    logLine(message, script().FileName(), script().LineNumber());
}

void CommandContext::LogCommandError(const std::string& command, const std::string& argument,
                                     const char* reasonUtf8) {
    // The error line repeats the file and line inside its own text, on top of LogScript's tag.
    LogScript(formatText(sjis("(%s.SCP)%d行目 : error : '%s %s' :　"), script().FileName().c_str(),
                         script().LineNumber(), command.c_str(), argument.c_str()) +
              sjis(reasonUtf8));
}

} // namespace kagami
