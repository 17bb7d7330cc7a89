#pragma once

#include <string>

namespace kagami {

// A JSON string literal of UTF-8 text (quotes included): quotes, backslashes and control bytes
// escaped, everything else kept as it is. Used by the reports written for other tools (the
// coverage report, the lint's JSON output).
std::string jsonString(const std::string& utf8);

} // namespace kagami
