#include "script/config_tokens.h"

#include "script/script_reader.h"

namespace kagami {

std::string ConfigTokens::read() {
    if (atEnd_) {
        return std::string(ScriptReader::kEndOfStream);
    }
    std::string token = reader_.NextToken();
    if (token == ScriptReader::kEndOfStream) {
        // A file may stop itself with an "EOF" line; whatever follows it is not read.
        atEnd_ = true;
    }
    return token;
}

std::string ConfigTokens::next() {
    while (true) {
        std::string token = read();
        if (!token.empty() && token != ScriptReader::kLineEnd) {
            return token;
        }
    }
}

std::string ConfigTokens::value() {
    return read();
}

} // namespace kagami
