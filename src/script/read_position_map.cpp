#include "script/read_position_map.h"

#include <algorithm>

namespace kagami {

void ReadPositionMap::record(const std::string& fileName, int line) {
    // operator[] starts a missing entry at 0, which is what a missing entry counts as.
    int& highest = lines_[fileName];
    highest = std::max(highest, line);
}

bool ReadPositionMap::isRead(const std::string& fileName, int line) const {
    return line < lineFor(fileName);
}

int ReadPositionMap::lineFor(const std::string& fileName) const {
    auto it = lines_.find(fileName);
    return it == lines_.end() ? 0 : it->second;
}

} // namespace kagami
