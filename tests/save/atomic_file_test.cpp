/*
 * Tests AtomicFile::write and AtomicFile::readBounded inside a SaveTestDir temporary directory.
 * One test checks that a successful write replaces the target and leaves no other file. A
 * parameterized test forces the write to fail at each of its stages and checks that the directory
 * listing, the target's file type and the old contents are all unchanged. ScopedFileSizeLimit
 * produces the write-stage failure by lowering RLIMIT_FSIZE for one block. The last test checks
 * readBounded's truncation, the real size it reports and its Missing and Unreadable statuses.
 */
#include "save/atomic_file.h"

#include "save_test_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace kagami {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOldContent = {'o', 'l', 'd', '\n'};

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNothingElse) {
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    std::string target = dir.path("system.dat");
    // The old file is 500 bytes, longer than the new 5, so any leftover tail would show up in the
    // comparison.
    writeBytes(target, std::vector<uint8_t>(500, 0xEE));

    std::vector<uint8_t> fresh = {1, 2, 3, 0, 5};
    ASSERT_TRUE(AtomicFile::write(target, fresh.data(), fresh.size()));

    EXPECT_EQ(readBytes(target), fresh);
    // Exactly one name means no temporary file was left behind after the rename.
    EXPECT_EQ(dir.names(), std::set<std::string>{"system.dat"});
}

// Lowers the process's file-size limit so that a write past it fails with EFBIG instead of
// raising SIGXFSZ; the limit and the signal come back when it goes out of scope.
class ScopedFileSizeLimit {
public:
    ~ScopedFileSizeLimit() {
        if (lowered_) {
            setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, savedHandler_);
        }
    }

    // Returns false when the current limit cannot be read or set. Only the soft limit changes, and
    // saved_ keeps the original for the destructor.
    bool lower(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
            return false;
        }
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        lowered_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return lowered_;
    }

private:
    bool lowered_ = false;
    rlimit saved_{};
    void (*savedHandler_)(int) = SIG_DFL;
};

// Each case makes a write to the target fail in a different place: creating the temporary
// file, writing it, or renaming it over the target.
struct FailureCase {
    const char* name;
    // Prepares the directory and returns the target path, or "" when the case cannot be made
    // to fail here (permissions do not bind root).
    std::function<std::string(SaveTestDir&, ScopedFileSizeLimit&)> setUp;
    // The number of bytes written. WriteFails uses 4096 so that the write passes its 64-byte
    // limit.
    size_t writeSize;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class AtomicFileFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(AtomicFileFailureTest, LeavesTheOldFileAndNoTemporary) {
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    std::string target;
    std::set<std::string> before;
    fs::file_type typeBefore;
    {
        ScopedFileSizeLimit limit;
        target = GetParam().setUp(dir, limit);
        if (target.empty()) {
            GTEST_SKIP() << "cannot make this write fail as this user";
        }
        before = dir.names();
        // For a missing path this is not_found, so the DirectoryMissing case also checks that
        // nothing was created.
        typeBefore = fs::status(target).type();

        std::vector<uint8_t> fresh(GetParam().writeSize, 0x42);
        EXPECT_FALSE(AtomicFile::write(target, fresh.data(), fresh.size()));
    }
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(fs::status(target).type(), typeBefore);
    // Only a regular target has old contents to compare. For the directory case only the type is
    // checked.
    if (typeBefore == fs::file_type::regular) {
        EXPECT_EQ(readBytes(target), kOldContent);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileFailureTest,
    testing::Values(FailureCase{"TargetIsADirectory",
                                [](SaveTestDir& dir, ScopedFileSizeLimit&) {
                                    fs::create_directory(dir.path("system.dat"));
                                    writeBytes(dir.path("system.dat") + "/inside", kOldContent);
                                    return dir.path("system.dat");
                                },
                                16},
                    FailureCase{"DirectoryMissing",
                                [](SaveTestDir& dir, ScopedFileSizeLimit&) {
                                    return dir.path("missing/system.dat");
                                },
                                16},
                    FailureCase{"DirectoryNotWritable",
                                [](SaveTestDir& dir, ScopedFileSizeLimit&) {
                                    writeBytes(dir.path("system.dat"), kOldContent);
                                    // Leaves the owner read and search rights only. The access
                                    // check catches users who can still write, and for them the
                                    // case is skipped.
                                    fs::permissions(dir.root(),
                                                    fs::perms::owner_read | fs::perms::owner_exec);
                                    return access(dir.root().c_str(), W_OK) == 0
                                               ? std::string()
                                               : dir.path("system.dat");
                                },
                                16},
                    FailureCase{"WriteFails",
                                [](SaveTestDir& dir, ScopedFileSizeLimit& limit) {
                                    writeBytes(dir.path("system.dat"), kOldContent);
                                    return limit.lower(/*bytes=*/64) ? dir.path("system.dat")
                                                                     : std::string();
                                },
                                4096}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

struct ReadCase {
    const char* name;
    size_t fileSize;
    size_t maxBytes;
    size_t expectedRead;
};

TEST(AtomicFileTest, ReadBoundedReadsAtMostMaxAndTellsTheRealSize) {
    const ReadCase cases[] = {
        {"smaller than the bound", 10, 252, 10},
        {"exactly the bound", 252, 252, 252},
        {"larger than the bound", 1000, 252, 252},
        {"empty", 0, 252, 0},
    };
    SaveTestDir dir;
    ASSERT_TRUE(dir.valid());
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> content(c.fileSize);
        for (size_t i = 0; i < content.size(); ++i) {
            // Multiplying by 7 (wrapping at 256) makes neighbouring bytes differ, so a shifted or
            // truncated read is visible.
            content[i] = static_cast<uint8_t>(i * 7);
        }
        writeBytes(dir.path("f"), content);

        // Pre-filled so the check shows that readBounded replaces the contents of out rather than
        // appending.
        std::vector<uint8_t> out = {9, 9};
        uint64_t size = 0;
        ASSERT_EQ(AtomicFile::readBounded(dir.path("f"), c.maxBytes, out, size),
                  AtomicFile::ReadStatus::Ok);
        EXPECT_EQ(size, c.fileSize);
        EXPECT_EQ(out, std::vector<uint8_t>(content.begin(), content.begin() + c.expectedRead));
    }

    std::vector<uint8_t> out;
    // Starts at 1 so the check below shows that a failed read resets size to 0.
    uint64_t size = 1;
    EXPECT_EQ(AtomicFile::readBounded(dir.path("none"), 10, out, size),
              AtomicFile::ReadStatus::Missing);
    EXPECT_EQ(AtomicFile::readBounded(dir.root().string(), 10, out, size),
              AtomicFile::ReadStatus::Unreadable);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(size, 0u);
}

} // namespace
} // namespace kagami
