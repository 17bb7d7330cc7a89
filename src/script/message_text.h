#pragma once

#include "script/char_name_table.h"
#include "script/text_history.h"
#include "script/voice_list.h"

#include <cstdint>
#include <string>

namespace kagami {

// What the text commands keep besides the message window itself: the speaker table (and the
// copy of it that a saved game takes), the message history, the voices of the current page
// and the resume point of the last text statement. Owned by the game object.
struct MessageText {
    CharNameTable names;
    CharNameTable savedNames;
    TextHistory history;
    VoiceList voices;
    // Where a restored game starts: the script and the token index of the last text statement.
    std::string resumeFile;
    int32_t resumeToken = 0;
};

} // namespace kagami
