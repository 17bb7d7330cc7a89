#pragma once

#include <map>
#include <string>

namespace kagami {

// Script file name to the highest line read; kept for the run and stored in the read-text file.
class ReadPositionMap {
public:
    // The entry for fileName becomes the larger of its value and line; a missing entry counts
    // as 0, so recording a line below 1 still creates the entry (at 0).
    void record(const std::string& fileName, int line);
    // True if line is less than the stored value for fileName: the text there was passed before.
    // A file without an entry counts as 0.
    bool isRead(const std::string& fileName, int line) const;
    // The highest line recorded for fileName, 0 without an entry.
    int lineFor(const std::string& fileName) const;
    // Replaces the entry as it stands (loading the read-text file).
    void set(const std::string& fileName, int line) { lines_[fileName] = line; }
    void clear() { lines_.clear(); }
    const std::map<std::string, int>& entries() const { return lines_; }

private:
    std::map<std::string, int> lines_;
};

} // namespace kagami
