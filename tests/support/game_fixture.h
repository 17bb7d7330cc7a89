#pragma once

#include "resource/pkd_writer.h"
#include "resource/png_encoder.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kagami::test {

// A game directory built in a temporary folder: the four archives from maps of entry name to
// bytes. Removed when the fixture goes away.
class GameFixture {
public:
    using Entries = std::map<std::string, std::string>;

    explicit GameFixture(const std::string& tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("kagami-" + tag + "-XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        dir_ = mkdtemp(buffer.data());
    }
    ~GameFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }
    // A title of its own, so that fixtures never meet as one game.
    std::string title() const { return "Fixture-" + dir_.filename().string(); }

    // Writes archive name ("system.pkd") with the entries given.
    void writeArchive(const std::string& name, const Entries& entries) const {
        PkdWriter writer;
        std::string error;
        for (const auto& [entry, data] : entries) {
            writer.add(entry, std::vector<uint8_t>(data.begin(), data.end()), error);
        }
        writeFile(name, writer.build());
    }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // A minimal runnable game: the four archives, the title and log prefix, and extra system
    // archive entries.
    void writeMinimalGame(const Entries& extraSystem = {}) const {
        Entries system = {
            {"CONFIG\\APPDATA.TXT", "APP_TITLE " + title() + "\r\nLOG_PREFIX fixture\r\n"}};
        system.insert(extraSystem.begin(), extraSystem.end());
        writeArchive("system.pkd", system);
        writeArchive("thumb.pkd", {});
        writeArchive("bg.pkd", {});
        writeArchive("chr.pkd", {});
    }

private:
    std::filesystem::path dir_;
};

// The button bar beside the message window (save, load, skip, auto, menu, from x 592 to 784,
// y 412 to 444), drawn whenever the window is open: pictures of the scene leave it out.
inline bool underButtonBar(int x, int y) {
    return x >= 584 && x < 792 && y >= 404 && y < 452;
}

// The bytes of an 800 x 600 PNG of one colour.
inline std::string solidPng(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> samples;
    samples.reserve(800 * 600 * 3);
    for (int i = 0; i < 800 * 600; ++i) {
        samples.insert(samples.end(), {r, g, b});
    }
    PngEncoder::Format format;
    format.width = 800;
    format.height = 600;
    std::vector<uint8_t> png;
    PngEncoder::encode(format, samples.data(), png);
    return std::string(png.begin(), png.end());
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments, collecting its standard output and error (through files, so
// that nothing blocks) and its exit status.
inline RunResult runProgram(const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {}) {
    RunResult result;
    char outName[] = "/tmp/kagami-out-XXXXXX";
    char errName[] = "/tmp/kagami-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        for (const auto& [k, v] : env) {
            setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto slurp = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    result.out = slurp(outName);
    result.err = slurp(errName);
    close(outFd);
    close(errFd);
    unlink(outName);
    unlink(errName);
    return result;
}

} // namespace kagami::test
