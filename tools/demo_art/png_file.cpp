/*
 * Encodes the picture in memory before touching the disk, so an encoding failure creates no
 * folders and no file.
 */
#include "png_file.h"

#include <cstdio>
#include <vector>

namespace demo_art {

bool writePngFile(const std::filesystem::path& path, const kagami::PngEncoder::Format& format,
                  const uint8_t* pixels) {
    std::vector<uint8_t> png;
    if (!kagami::PngEncoder::encode(format, pixels, png)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closing flushes the buffered bytes, so a failed close also makes the write fail.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace demo_art
