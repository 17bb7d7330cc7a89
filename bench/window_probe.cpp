// The window benchmark's probe: starts a program on the X display, watches the screen until the
// program shows a given picture, then measures the still screen. Prints one line of figures:
//   first_picture_ms  wall time from start to the first screen that shows the picture
//   cpu_to_picture_ms processor time the program used up to then
//   idle_cpu_percent  processor time used while the picture stands still, % of one core
//   presents_per_s    calls that show a picture per second meanwhile (through the preload
//                     counter, when one is given)
//   rss_anon_kib      anonymous resident memory at the end
// The screen must be 800 x 600 with the program's window at its top-left corner (a bare X
// server such as Xvfb puts it there).
//
// usage: kagami-window-probe --reference PICTURE.png [--counter-lib LIB.so] [--settle-ms N]
//            [--measure-ms N] [--timeout-ms N] [--match-share 0..1] -- PROGRAM ARGS...

#include "resource/image_buffer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Samples on a grid over the picture; a screen matches when nearly all are within a small
// distance of the reference (scaling and colour depth may move a few).
constexpr int kStep = 20;
constexpr int kTolerance = 24;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// utime + stime of a process in milliseconds, -1 once it is gone.
double cpuMilliseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: fields are counted after its end.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long rssAnonKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("RssAnon:", 0) == 0) {
            return std::strtol(line.c_str() + 8, nullptr, 10);
        }
    }
    return -1;
}

bool screenShows(Display* display, const kagami::ImageBuffer& reference, double matchShare) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    int samples = 0;
    int matches = 0;
    for (int y = kStep / 2; y < kHeight; y += kStep) {
        for (int x = kStep / 2; x < kWidth; x += kStep) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const uint8_t* ref = reference.Pixels() + (static_cast<size_t>(y) * kWidth + x) * 4;
            const int dr = static_cast<int>((pixel >> 16) & 0xFF) - ref[2];
            const int dg = static_cast<int>((pixel >> 8) & 0xFF) - ref[1];
            const int db = static_cast<int>(pixel & 0xFF) - ref[0];
            ++samples;
            if (std::abs(dr) <= kTolerance && std::abs(dg) <= kTolerance &&
                std::abs(db) <= kTolerance) {
                ++matches;
            }
        }
    }
    XDestroyImage(image);
    return matches >= static_cast<int>(samples * matchShare);
}

int usage() {
    std::fputs("usage: kagami-window-probe --reference PICTURE.png [--counter-lib LIB.so]\n"
               "           [--settle-ms N] [--measure-ms N] [--timeout-ms N] [--match-share 0..1]\n"
               "           -- PROGRAM ARGS...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string referencePath;
    std::string counterLib;
    int settleMs = 2000;
    int measureMs = 10000;
    int timeoutMs = 20000;
    // The share of samples that must match: less when the program draws over the picture.
    double matchShare = 0.95;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        if (arg == "--reference") {
            referencePath = value;
        } else if (arg == "--counter-lib") {
            counterLib = value;
        } else if (arg == "--settle-ms") {
            settleMs = std::atoi(value);
        } else if (arg == "--measure-ms") {
            measureMs = std::atoi(value);
        } else if (arg == "--match-share") {
            matchShare = std::atof(value);
        } else if (arg == "--timeout-ms") {
            timeoutMs = std::atoi(value);
        } else {
            return usage();
        }
    }
    if (referencePath.empty() || i >= argc) {
        return usage();
    }
    std::ifstream file(referencePath, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    kagami::ImageBuffer reference;
    if (reference.LoadPngData(png.data(), png.size()) != 0 || reference.Width() != kWidth ||
        reference.Height() != kHeight) {
        std::fprintf(stderr, "kagami-window-probe: %s is not an 800 x 600 PNG\n",
                     referencePath.c_str());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("kagami-window-probe: no X display\n", stderr);
        return 1;
    }

    // The counter lives in a small shared file the preloaded library maps.
    char counterPath[] = "/tmp/kagami-present-XXXXXX";
    const int counterFd = mkstemp(counterPath);
    uint64_t zero = 0;
    if (counterFd < 0 || write(counterFd, &zero, sizeof zero) != sizeof zero) {
        std::fputs("kagami-window-probe: cannot make the counter file\n", stderr);
        return 1;
    }
    auto* presents = static_cast<volatile uint64_t*>(
        mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, counterFd, 0));

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The probe's line is the only output: the program's own goes nowhere.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!counterLib.empty()) {
            setenv("LD_PRELOAD", counterLib.c_str(), 1);
            setenv("KAGAMI_PRESENT_COUNTER", counterPath, 1);
        }
        execvp(argv[i], argv + i);
        std::perror("kagami-window-probe: exec");
        _exit(127);
    }

    double firstPictureMs = -1;
    double cpuToPictureMs = -1;
    while (millisecondsSince(start) < timeoutMs) {
        if (screenShows(display, reference, matchShare)) {
            firstPictureMs = millisecondsSince(start);
            cpuToPictureMs = cpuMilliseconds(child);
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fputs("kagami-window-probe: the program ended before showing the picture\n",
                       stderr);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);

    int exitCode = 0;
    if (firstPictureMs < 0) {
        std::fputs("kagami-window-probe: the picture never showed\n", stderr);
        exitCode = 1;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const Clock::time_point from = Clock::now();
        const double cpuFrom = cpuMilliseconds(child);
        const uint64_t presentsFrom = presents ? *presents : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(measureMs));
        const double wallMs = millisecondsSince(from);
        const double cpuMs = cpuMilliseconds(child) - cpuFrom;
        const uint64_t presented = (presents ? *presents : 0) - presentsFrom;
        std::printf("first_picture_ms=%.0f cpu_to_picture_ms=%.0f idle_cpu_percent=%.2f "
                    "presents_per_s=%.2f rss_anon_kib=%ld\n",
                    firstPictureMs, cpuToPictureMs, 100.0 * cpuMs / wallMs,
                    counterLib.empty() ? -1.0 : 1000.0 * static_cast<double>(presented) / wallMs,
                    rssAnonKib(child));
    }
    kill(child, SIGTERM);
    for (int waited = 0; waited < 200; ++waited) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            unlink(counterPath);
            return exitCode;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    unlink(counterPath);
    return exitCode;
}
