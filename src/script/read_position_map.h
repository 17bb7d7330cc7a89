#pragma once

#include <map>
#include <string>

namespace kagami {

// Script file name to the highest line read; kept for the run and stored in the read-text file.
class ReadPositionMap {
public:
    // The entry for fileName becomes the larger of its value and line (missing counts as 0).
    void record(const std::string& fileName, int line);
    // True if line is less than the stored value for fileName.
    bool isRead(const std::string& fileName, int line) const;
    int lineFor(const std::string& fileName) const;
    void set(const std::string& fileName, int line) { lines_[fileName] = line; }
    void clear() { lines_.clear(); }
    const std::map<std::string, int>& entries() const { return lines_; }

private:
    std::map<std::string, int> lines_;
};

} // namespace kagami
