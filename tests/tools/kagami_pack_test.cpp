// Runs the built kagami-pack on small directory trees and checks what a game or a user would
// see: the archive as PkdArchive reads it, the listing, the extracted files, and that a failure
// leaves every file as it was.

#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// The child gets this process's environment through posix_spawn.
extern char** environ;

namespace kagami {
namespace {

namespace fs = std::filesystem;

// Exit status and the captured standard output and error of one run of the tool.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Creates missing parent directories first, so tests can name deep paths directly.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under root with its content, keyed by relative path.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // A missing root counts as an empty tree rather than an error.
    if (!fs::exists(root)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Directories themselves are not recorded, so an empty directory left behind never shows
        // in the map.
        if (entry.is_regular_file()) {
            // Keys use '/' whatever the platform.
            files[entry.path().lexically_relative(root).generic_string()] = readFile(entry.path());
        }
    }
    return files;
}

// Each test gets a fresh temporary base with root inside it; the captured output files sit in the
// base, outside root, so they never show in tree(root_).
class KagamiPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kagami_pack_XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the new directory's name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ / "root";
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(base_); }

    RunResult run(const std::vector<std::string>& args) {
        const fs::path outPath = base_ / "stdout";
        const fs::path errPath = base_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and error go to files truncated on each run, so earlier output never
        // carries over.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // argv[0] is the tool's own path, followed by the arguments.
        std::vector<char*> argv{const_cast<char*>(KAGAMI_PACK_PATH)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, KAGAMI_PACK_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        RunResult result;
        // On a start failure the test fails and exitCode stays -1.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << KAGAMI_PACK_PATH;
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal is reported as 128 plus its number, so it never reads as success.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        // A sanitizer report in an error path would otherwise pass as an ordinary failure.
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
        return result;
    }

    // A path under root, as a string argument for the tool.
    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path base_;
    fs::path root_;
};

TEST_F(KagamiPackTest, CreateListExtractRoundTrip) {
    struct Packed {
        std::string path;     // authored, UTF-8 with '/'
        std::string sjisName; // as stored
        std::string authored; // file content on disk
        std::string stored;   // content in the archive and after extraction
    };
    // Explicit length because the literal holds a NUL; with 0xFF and bare LFs too, it checks that
    // binary data is stored untouched.
    const std::string png("\x89PNG\r\n\x1a\n\0\xff\n", 11);
    // In byte order of the stored names, which is the directory order.
    const std::vector<Packed> packed = {
        {"CONFIG/APPDATA.TXT", "CONFIG\\APPDATA.TXT", "APP_TITLE Demo\nLOG_PREFIX demo",
         "APP_TITLE Demo\r\nLOG_PREFIX demo"},
        {"SCP/開始.scp", "SCP\\\x8A\x4A\x8E\x6E.scp",
         "\xEF\xBB\xBF// 鏡\n@wait 500\r\n\n@rollback_on\n",
         "// \x8B\xBE\r\n@wait 500\r\n\r\n@rollback_on\r\n"},
        {"notes.md", "notes.md", "a\nb\n", "a\nb\n"},
        {"背景/空.png", "\x94\x77\x8C\x69\\\x8B\xF3.png", png, png},
    };
    // The authored forms show what --text-utf8 does to text entries: a leading BOM is dropped,
    // UTF-8 becomes Shift-JIS, and bare LF becomes CR LF while CR LF stays; notes.md and the PNG
    // keep their bytes.
    for (const Packed& p : packed) {
        writeFile(root_ / "src" / p.path, p.authored);
    }
    // A dot file and a dot directory that must be left out, so the archive ends up with the four
    // packed entries only.
    writeFile(root_ / "src/.keep", "");
    writeFile(root_ / "src/.git/config", "x");

    const RunResult created = run({"create", "--text-utf8", at("game.pkd"), at("src")});
    ASSERT_EQ(created.exitCode, 0) << created.err;

    std::vector<PkdEntry> directory;
    int32_t count = 0;
    ASSERT_EQ(PkdArchive::readDirectory(at("game.pkd"), directory, count),
              PkdArchive::DirectoryStatus::Ok);
    ASSERT_EQ(directory.size(), packed.size());
    PkdArchive archive;
    ASSERT_TRUE(archive.open(at("game.pkd")));
    std::string expectedListing;
    // Data starts after the 8-byte header and 136 bytes for each directory entry: 8 + 136 * 4 =
    // 552 for the first entry, each next one right after the last.
    int32_t offset = static_cast<int32_t>(8 + 136 * packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        const Packed& p = packed[i];
        SCOPED_TRACE(p.path);
        EXPECT_EQ(directory[i].name, p.sjisName);
        // Offsets are contiguous in directory order, with no padding between entries.
        EXPECT_EQ(directory[i].offset, offset);
        std::vector<uint8_t> data;
        ASSERT_TRUE(archive.readAll(p.sjisName, data));
        EXPECT_EQ(std::string(data.begin(), data.end()), p.stored);
        std::string listedName = p.path;
        // The listing shows the authored UTF-8 name with backslashes, then size and offset, tab
        // separated, one line an entry.
        std::replace(listedName.begin(), listedName.end(), '/', '\\');
        expectedListing += listedName + "\t" + std::to_string(p.stored.size()) + "\t" +
                           std::to_string(offset) + "\n";
        offset += static_cast<int32_t>(p.stored.size());
    }
    // The archive ends exactly where the last entry's data does.
    EXPECT_EQ(fs::file_size(at("game.pkd")), static_cast<uintmax_t>(offset));

    const RunResult listed = run({"list", at("game.pkd")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, expectedListing);

    const RunResult extracted = run({"extract", at("game.pkd"), at("out")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    std::map<std::string, std::string> expectedTree;
    for (const Packed& p : packed) {
        // Extraction restores authored paths but keeps the stored content, so converted text stays
        // Shift-JIS with CR LF.
        expectedTree[p.path] = p.stored;
    }
    EXPECT_EQ(tree(root_ / "out"), expectedTree);
}

TEST_F(KagamiPackTest, TextIsConvertedOnlyOnRequest) {
    writeFile(root_ / "src/a.scp", "鏡\n");
    // Without --text-utf8 the UTF-8 content is stored byte for byte.
    const RunResult created = run({"create", at("game.pkd"), at("src")});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    PkdArchive archive;
    ASSERT_TRUE(archive.open(at("game.pkd")));
    std::vector<uint8_t> data;
    // The lookup name differs in case from the file on disk and still finds the entry.
    ASSERT_TRUE(archive.readAll("A.SCP", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "鏡\n");
}

TEST_F(KagamiPackTest, DirectoryOfDotFilesGivesAnEmptyArchive) {
    writeFile(root_ / "src/.keep", "");
    const RunResult created = run({"create", at("empty.pkd"), at("src")});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    // With nothing to pack, the archive is the 8-byte header alone, and it still opens.
    EXPECT_EQ(readFile(at("empty.pkd")), std::string("PACK\0\0\0\0", 8));
    PkdArchive archive;
    EXPECT_TRUE(archive.open(at("empty.pkd")));
}

// Each case sets up a tree under root, runs one command that must fail, and expects a message
// naming the culprit and every file under root left exactly as it was.
TEST_F(KagamiPackTest, BadInputFailsAndChangesNothing) {
    std::string tooLong; // 64 characters of two Shift-JIS bytes each
    for (int i = 0; i < 64; ++i) {
        tooLong += "あ";
    }
    // 64 * 2 + 4 = 132 bytes in all, over the 127 limit.
    tooLong += ".txt";
    // Builds archives with names the extractor must reject, each entry holding one byte; the
    // writer is expected to accept them.
    const auto archiveWith = [](const std::vector<std::string>& names) {
        PkdWriter writer;
        std::string error;
        for (const std::string& name : names) {
            EXPECT_TRUE(writer.add(name, {'x'}, error)) << error;
        }
        const std::vector<uint8_t> bytes = writer.build();
        return std::string(bytes.begin(), bytes.end());
    };

    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files; // relative path, content
        std::vector<std::string> args;                          // "@" prefix: under root
        std::string message;                                    // expected in stderr
    };
    // The truncated case keeps 8 + 136 + 100 = 244 bytes: the header, the first directory entry
    // and part of the second.
    const Case cases[] = {
        {"name over 127 Shift-JIS bytes",
         {{"src/" + tooLong, "x"}},
         {"create", "@out/old.pkd", "@src"},
         tooLong},
        {"text without a Shift-JIS form",
         {{"src/ok.txt", "ok\n"}, {"src/bad.scp", "fine\n한국어\n"}},
         {"create", "--text-utf8", "@out/old.pkd", "@src"},
         "bad.scp' line 2"},
        {"name without a Shift-JIS form",
         {{"src/한.png", "x"}},
         {"create", "@out/old.pkd", "@src"},
         "한.png"},
        {"names differing only in case",
         {{"src/a.txt", "1"}, {"src/A.TXT", "2"}},
         {"create", "@out/old.pkd", "@src"},
         "letter case"},
        {"missing source directory", {}, {"create", "@out/old.pkd", "@nowhere"}, "nowhere"},
        {"list of a file that is not an archive",
         {{"junk.pkd", "PAC"}},
         {"list", "@junk.pkd"},
         "junk.pkd"},
        {"extract of a file that is not an archive",
         {{"junk.pkd", "KCAP\0\0\0\0"}},
         {"extract", "@junk.pkd", "@out/x"},
         "junk.pkd"},
        {"truncated directory",
         {{"cut.pkd", archiveWith({"a", "b"}).substr(0, 8 + 136 + 100)}},
         {"extract", "@cut.pkd", "@out/x"},
         "truncated"},
        {"extract climbing out with ..",
         {{"evil.pkd", archiveWith({"ok.txt", "SCP\\..\\..\\evil.txt"})}},
         {"extract", "@evil.pkd", "@out/x"},
         "..\\..\\evil.txt"},
        {"extract of an absolute name",
         {{"evil.pkd", archiveWith({"ok.txt", "\\tmp\\evil.txt"})}},
         {"extract", "@evil.pkd", "@out/x"},
         "evil.txt"},
        {"extract of an empty component",
         {{"evil.pkd", archiveWith({"ok.txt", "a\\\\evil.txt"})}},
         {"extract", "@evil.pkd", "@out/x"},
         "evil.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty root.
        fs::remove_all(root_);
        // An existing archive at the output path must survive a failed create unchanged.
        writeFile(root_ / "out/old.pkd", "old");
        for (const auto& [path, content] : c.files) {
            writeFile(root_ / path, content);
        }
        // Snapshot of every file, compared after the run to prove nothing was written, replaced or
        // removed.
        const auto before = tree(root_);
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            // '@' arguments become absolute paths under root.
            args.push_back(arg.starts_with('@') ? at(arg.substr(1)) : arg);
        }

        const RunResult result = run(args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(tree(root_), before);
        // tree ignores directories, so this checks directly that a failed extract never creates
        // its target.
        EXPECT_FALSE(fs::exists(root_ / "out/x"));
    }
}

TEST_F(KagamiPackTest, ExtractNeverWritesThroughALinkInsideTheDirectory) {
    // One entry inside a subdirectory and one at the top, both holding "new".
    PkdWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add("SCP\\a.scp", {'n', 'e', 'w'}, error));
    ASSERT_TRUE(writer.add("b.txt", {'n', 'e', 'w'}, error));
    const std::vector<uint8_t> bytes = writer.build();
    writeFile(root_ / "game.pkd", std::string(bytes.begin(), bytes.end()));
    // Files outside the extract directory that a followed link would overwrite.
    writeFile(root_ / "outside/a.scp", "old");
    writeFile(root_ / "outside/b.txt", "old");

    struct Case {
        const char* name;
        std::function<void(const fs::path& out)> plant;
    };
    // The second case links out/b.txt straight to the outside file.
    const Case cases[] = {
        {"a link for a directory on the path",
         [&](const fs::path& out) {
             // out/SCP points at outside, so following it would write SCP\a.scp into
             // outside/a.scp.
             fs::create_directory_symlink(root_ / "outside", out / "SCP");
         }},
        {"a link for the file itself",
         [&](const fs::path& out) { fs::create_symlink(root_ / "outside/b.txt", out / "b.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = root_ / "out";
        // A fresh out directory for each case, so one case's link never affects the next.
        fs::remove_all(out);
        fs::create_directories(out);
        c.plant(out);
        const RunResult extracted = run({"extract", at("game.pkd"), out.string()});
        EXPECT_EQ(extracted.exitCode, 1);
        EXPECT_NE(extracted.err.find("refusing to extract"), std::string::npos) << extracted.err;
        // Both files are checked in either case, so neither planted link may be written through.
        EXPECT_EQ(readFile(root_ / "outside/a.scp"), "old");
        EXPECT_EQ(readFile(root_ / "outside/b.txt"), "old");
    }
}

TEST_F(KagamiPackTest, HelpAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // --help succeeds; no arguments, an unknown command and too few operands exit with 2.
    const Case cases[] = {
        {{"--help"}, 0}, {{}, 2}, {{"pack", "a", "b"}, 2}, {{"create", "only-one"}, 2},
        {{"list"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunResult result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Usage goes to standard output on success and to standard error on a usage error.
        const std::string& usage = c.exitCode == 0 ? result.out : result.err;
        EXPECT_NE(usage.find("kagami-pack create [--text-utf8] OUT.pkd DIR"), std::string::npos);
        EXPECT_NE(usage.find("kagami-pack extract X.pkd DIR"), std::string::npos);
    }
}

} // namespace
} // namespace kagami
