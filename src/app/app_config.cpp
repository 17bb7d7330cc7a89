#include "app/app_config.h"

#include "script/script_reader.h"

namespace kagami {
namespace {

std::string fitValue(const std::string& value) {
    return value.substr(0, AppConfig::kValueCapacity - 1);
}

} // namespace

bool AppConfig::load(const PkdArchive& systemArchive) {
    ScriptReader reader;
    reader.setArchive(&systemArchive);
    if (!reader.Load("CONFIG\\APPDATA.TXT")) {
        return false;
    }
    for (std::string token = reader.NextToken(); token != "EOF"; token = reader.NextToken()) {
        // The value is whatever token follows the key, even a line end.
        if (token == "APP_TITLE") {
            title = fitValue(reader.NextToken());
        } else if (token == "LOG_PREFIX") {
            logPrefix = fitValue(reader.NextToken());
        }
    }
    return true;
}

} // namespace kagami
