// kagami-fuzz-seeds: writes the seed corpora of the fuzz targets with the engine's own writers
// (PNG encoder, archive writer, system file writers) and the demo game's scripts and lists, so
// that every seed is a file the engine itself produces or reads.
//   kagami-fuzz-seeds OUT_DIR DEMO_DIR
// OUT_DIR gets one folder per target; existing files of the same name are replaced.

#include "platform/text_encoding.h"
#include "resource/cdib.h"
#include "resource/pkd_writer.h"
#include "resource/png_encoder.h"
#include "save/read_text_file.h"
#include "save/system_data.h"
#include "save/unlock_data.h"
#include "script/read_position_map.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kagami;

namespace {

bool failed = false;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "kagami-fuzz-seeds: cannot write %s\n", path.c_str());
        failed = true;
    }
}

void writeText(const fs::path& path, const std::string& text) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Authored UTF-8 with LF line ends, as the game reads it: Shift-JIS with CR LF.
std::string gameText(const fs::path& path) {
    const std::vector<uint8_t> bytes = readBytes(path);
    std::string out;
    std::string line;
    auto flush = [&](bool lineEnd) {
        std::string converted;
        if (!utf8ToSjis(line, converted)) {
            converted = line;
        }
        out += converted;
        if (lineEnd) {
            out += "\r\n";
        }
        line.clear();
    };
    for (uint8_t b : bytes) {
        if (b == '\n') {
            flush(true);
        } else if (b != '\r') {
            line.push_back(static_cast<char>(b));
        }
    }
    flush(false);
    return out;
}

std::vector<uint8_t> png(int width, int height, int colourType, int bitDepth, bool interlaced) {
    PngEncoder::Format format;
    format.width = width;
    format.height = height;
    format.colourType = colourType;
    format.bitDepth = bitDepth;
    format.interlaced = interlaced;
    std::vector<uint8_t> samples(PngEncoder::rowBytes(format) * static_cast<size_t>(height));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    std::vector<uint8_t> palette;
    if (colourType == PngEncoder::kPalette) {
        palette = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
        for (uint8_t& s : samples) {
            s %= 4;
        }
    }
    std::vector<uint8_t> out;
    if (!PngEncoder::encode(format, samples.data(), out, palette)) {
        std::fprintf(stderr, "kagami-fuzz-seeds: cannot encode a %dx%d PNG\n", width, height);
        failed = true;
    }
    return out;
}

std::vector<uint8_t>
archive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    PkdWriter writer;
    std::string error;
    for (const auto& [name, data] : files) {
        writer.add(name, data, error);
    }
    return writer.build();
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A system file written by its own class, read back as bytes, behind the selector byte of the
// system-file target.
std::vector<uint8_t> selected(uint8_t selector, const fs::path& file) {
    std::vector<uint8_t> out{selector};
    const std::vector<uint8_t> bytes = readBytes(file);
    out.insert(out.end(), bytes.begin(), bytes.end());
    fs::remove(file);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kagami-fuzz-seeds OUT_DIR DEMO_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path demo = argv[2];

    // PNG: every layout the decoders meet, small enough to mutate quickly.
    const fs::path pngDir = out / "fuzz_png";
    writeBytes(pngDir / "rgb8.png", png(7, 5, PngEncoder::kRgb, 8, false));
    writeBytes(pngDir / "rgba8.png", png(5, 7, PngEncoder::kRgba, 8, false));
    writeBytes(pngDir / "rgb16.png", png(3, 3, PngEncoder::kRgb, 16, false));
    writeBytes(pngDir / "rgba8_interlaced.png", png(9, 9, PngEncoder::kRgba, 8, true));
    writeBytes(pngDir / "grey16.png", png(4, 4, PngEncoder::kGrey, 16, false));
    writeBytes(pngDir / "grey8.png", png(4, 4, PngEncoder::kGrey, 8, false));
    writeBytes(pngDir / "palette.png", png(6, 2, PngEncoder::kPalette, 8, false));

    // Scripts: the demo's, as the game reads them, and a few short ones for the statement forms.
    const fs::path scriptDir = out / "fuzz_script";
    for (const auto& entry : fs::directory_iterator(demo / "system" / "SCP")) {
        writeText(scriptDir / entry.path().filename(), gameText(entry.path()));
    }
    writeText(scriptDir / "variables.scp",
              "$[0] = 5\r\n$SYS[3]++\r\n$FAV[1]--\r\nif( $[0] == 5 ){\r\n\t$[1]++\r\n}else{\r\n"
              "\t$[1]--\r\n}\r\nif( ( $[0] > 1 ) == 0 ){\r\n}\r\n@OMOIDE_FLAG_SET 3\r\n");
    writeText(scriptDir / "commands.scp",
              "start:\r\n@bg_load cg_a.png\r\n@bg_change 100\r\n@bg_load b.png\r\n"
              "@bg_scroll left,200\r\n@bg_sync\r\n@bg_wipe3 50\r\n@bg_raster 1,2,300,0\r\n"
              "@wait 10 // pause\r\n@keywait\r\n#if cg_a\r\n@SET_COMMENT \"a b\\c\"\r\n#endif\r\n"
              "@jump *start\r\n@load next\r\n");

    // Archives: empty, a few entries, and the demo's list files packed.
    const fs::path pkdDir = out / "fuzz_pkd_archive";
    writeBytes(pkdDir / "empty.pkd", archive({}));
    writeBytes(pkdDir / "small.pkd", archive({{"SCP\\a.scp", bytesOf("@wait 1\r\n")},
                                              {"BG\\x.png", png(2, 2, PngEncoder::kRgb, 8, false)},
                                              {"SYSTEM\\\x83\x41.png", bytesOf("")}}));

    // Extra-mode lists: the demo's.
    const fs::path listDir = out / "fuzz_extra_mode_config";
    for (const auto& entry : fs::directory_iterator(demo / "system" / "CONFIG")) {
        writeText(listDir / entry.path().filename(), gameText(entry.path()));
    }

    // System files, written by the classes that own them.
    const fs::path systemDir = out / "fuzz_system_files";
    fs::create_directories(systemDir);
    const fs::path scratch = systemDir / "scratch.tmp";
    SystemData system;
    system.resetSystemData();
    system.setSysVar(3, 7);
    system.save(scratch.string());
    writeBytes(systemDir / "system.dat", selected(0, scratch));
    UnlockData unlock;
    unlock.setCgFlag(1, true);
    unlock.setMemoryFlag(2, true);
    unlock.save(scratch.string());
    writeBytes(systemDir / "data.dat", selected(1, scratch));
    ReadPositionMap map;
    map.record("SCP\\startup.scp", 12);
    map.record("SCP\\branch_demo.scp", 3);
    ReadTextFile::save(scratch.string(), map);
    writeBytes(systemDir / "text.dat", selected(2, scratch));

    // BMP: a thumbnail canvas as the save screen writes it (the special-glyph sheet comes from
    // the demo's generated pictures; scripts/fuzz.sh notes where).
    CDIB canvas;
    if (canvas.CreateCanvas(5, 3)) {
        canvas.SaveBmp((out / "fuzz_bmp" / "canvas.bmp").string());
    }

    // Input timelines.
    const fs::path timelineDir = out / "fuzz_input_timeline";
    writeText(timelineDir / "all.txt",
              "# every event\n3 key Space\n4 keydown Left Ctrl\n6 keyup Left Ctrl\n5 move 10 20\n"
              "7 click left 100 100\n8 click right\n9 wheel up\n10 wheel down\n12 close\n");
    return failed ? 1 : 0;
}
