/*
 * Tests the image side of the resource layer against fixtures it makes itself: PNGs encoded with
 * PngEncoder over libpng from a position-dependent byte pattern, PKD archives built with
 * PkdWriter, and BMP files saved by CDIB. ImageBuffer is checked for decoding colour PNGs to BGRA;
 * for refusing other kinds, truncated or damaged data and oversize sides; for loading by
 * case-insensitive names from an archive or from beside the executable; and for an all-or-nothing
 * Blit. GreyImage16 is checked for 16-bit grey samples, and PngDecoder for the memory and
 * allocation cost of hostile headers. ManagedTexture runs against a RecordingRenderer with message
 * boxes captured per test, and CDIB round-trips a BMP and refuses malformed ones without touching
 * its canvas.
 */
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"
#include "resource/cdib.h"
#include "resource/grey_image16.h"
#include "resource/image_buffer.h"
#include "resource/managed_texture.h"
#include "resource/pkd_archive.h"
#include "resource/pkd_writer.h"
#include "resource/png_decoder.h"
#include "resource/png_encoder.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace kagami {
namespace {

namespace fs = std::filesystem;

// ---- PNG fixtures, written with libpng ------------------------------------------------------

using PngShape = PngEncoder::Format;

// Samples per pixel as they stand in the file; a palette image stores one index per pixel.
int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1; // grey, palette
    }
}

// Encodes `samples` (height rows of rowBytesOf(shape) bytes, in file order) as a PNG.
std::vector<uint8_t> encodePng(const PngShape& shape, std::vector<uint8_t> samples) {
    // Palette images get a full 256-entry palette, so every index the pattern produces is valid.
    std::vector<uint8_t> palette;
    if (shape.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            palette.insert(palette.end(),
                           {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0});
        }
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(PngEncoder::encode(shape, samples.data(), out, palette))
        << "fixture PNG could not be written";
    return out;
}

// A distinct, position-dependent value for every sample byte, so a byte in the wrong place
// shows.
uint8_t pattern(int x, int y, int channel) {
    // Wraps modulo 256. For example, pattern(3, 2, 0) = 111 + 22 + 5 = 138.
    return static_cast<uint8_t>(x * 37 + y * 11 + channel * 71 + 5);
}

// Samples for a shape: 8-bit channels take pattern(); 16-bit channels take pattern() as their
// high byte and its complement as the low byte.
std::vector<uint8_t> patternSamples(const PngShape& shape) {
    std::vector<uint8_t> samples;
    const int channels = channelsOf(shape.colourType);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                samples.push_back(pattern(x, y, c));
                // 16-bit samples are big-endian in the file, high byte first. For example, 138 is
                // followed by its complement 117.
                if (shape.bitDepth == 16) {
                    samples.push_back(static_cast<uint8_t>(~pattern(x, y, c)));
                }
            }
        }
    }
    return samples;
}

std::vector<uint8_t> patternPng(const PngShape& shape) {
    return encodePng(shape, patternSamples(shape));
}

// A scratch directory removed with its contents at the end of the test.
class ScratchDir {
public:
    // mkdtemp replaces the X's in place. If it fails, root_ stays empty, which each test asserts
    // against before using it.
    explicit ScratchDir(const fs::path& parent) {
        std::string pattern = (parent / "kagami_image_XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            root_ = pattern;
        }
    }
    ~ScratchDir() {
        // The error_code overload keeps the destructor from throwing; an empty root_ just makes
        // the call fail quietly.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Parent directories are created so that nested names such as System/Logo.PNG can be written.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- ImageBuffer decoding -------------------------------------------------------------------

TEST(ImageBufferTest, ColourPngsDecodeToBgraWithAlpha255ForRgb) {
    // 9 x 7 leaves partial Adam7 blocks at the right and bottom edges.
    const PngShape cases[] = {
        {9, 7, PNG_COLOR_TYPE_RGB, 8, false},
        {9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {9, 7, PNG_COLOR_TYPE_RGB, 16, false},
        {9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {9, 7, PNG_COLOR_TYPE_RGB, 8, true},
        {9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {ImageBuffer::kMaxDimension, 1, PNG_COLOR_TYPE_RGB, 8, false},
    };
    for (const PngShape& shape : cases) {
        SCOPED_TRACE(testing::Message()
                     << shape.width << "x" << shape.height << " type " << shape.colourType
                     << " depth " << shape.bitDepth << (shape.interlaced ? " interlaced" : ""));
        const std::vector<uint8_t> png = patternPng(shape);
        ImageBuffer image;
        ASSERT_EQ(image.LoadPngData(png.data(), png.size()), 0);
        ASSERT_EQ(image.Width(), shape.width);
        ASSERT_EQ(image.Height(), shape.height);
        ASSERT_EQ(image.byteSize(), static_cast<uint32_t>(shape.width * shape.height * 4));
        const bool rgba = shape.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
        const uint8_t* p = image.Pixels();
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x, p += 4) {
                // The output is in BGRA byte order: blue is pattern channel 2. 16-bit files keep
                // only the high byte, which is the pattern value. RGB without alpha gets 255.
                const uint8_t expected[4] = {pattern(x, y, 2), pattern(x, y, 1), pattern(x, y, 0),
                                             rgba ? pattern(x, y, 3) : uint8_t{255}};
                ASSERT_EQ(std::vector<uint8_t>(p, p + 4),
                          std::vector<uint8_t>(expected, expected + 4))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST(ImageBufferTest, EachLoaderTakesOnlyItsKindOfPng) {
    struct Case {
        int colourType;
        int bitDepth;
        bool imageBufferTakes;
        bool greyImageTakes;
    };
    const Case cases[] = {
        {PNG_COLOR_TYPE_RGB, 8, true, false},         {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {PNG_COLOR_TYPE_PALETTE, 8, false, false},    {PNG_COLOR_TYPE_GRAY, 8, false, false},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false}, {PNG_COLOR_TYPE_GRAY, 16, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.colourType << " depth " << c.bitDepth);
        const std::vector<uint8_t> png = patternPng({5, 3, c.colourType, c.bitDepth, false});

        ImageBuffer image;
        // The buffers are created at 2 x 2 first, so a refused load is seen to reset Width to 0
        // rather than keep the old size.
        ASSERT_TRUE(image.Create(2, 2));
        EXPECT_EQ(image.LoadPngData(png.data(), png.size()), c.imageBufferTakes ? 0 : -1);
        EXPECT_EQ(image.Width(), c.imageBufferTakes ? 5 : 0);

        GreyImage16 grey;
        ASSERT_TRUE(grey.Create(2, 2));
        EXPECT_EQ(grey.LoadPngData(png.data(), png.size()), c.greyImageTakes ? 0 : -1);
        EXPECT_EQ(grey.Width(), c.greyImageTakes ? 5 : 0);
    }
}

TEST(GreyImage16Test, SamplesKeepTheFileByteOrder) {
    const PngShape shape{4, 3, PNG_COLOR_TYPE_GRAY, 16, false};
    const std::vector<uint8_t> samples = patternSamples(shape);
    const std::vector<uint8_t> png = encodePng(shape, samples);
    GreyImage16 grey;
    ASSERT_EQ(grey.LoadPngData(png.data(), png.size()), 0);
    EXPECT_EQ(std::vector<uint8_t>(grey.Pixels(), grey.Pixels() + grey.byteSize()), samples);
    // The sample is read big-endian: 138 << 8 | 117 = 35445.
    EXPECT_EQ(grey.sample(3, 2), pattern(3, 2, 0) << 8 | static_cast<uint8_t>(~pattern(3, 2, 0)));
}

TEST(ImageBufferTest, DamagedDataFailsWithoutReadingOutOfBounds) {
    const PngShape shape{16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, false};
    const std::vector<uint8_t> good = patternPng(shape);
    ImageBuffer image;
    ASSERT_EQ(image.LoadPngData(good.data(), good.size()), 0);

    // Every proper prefix: the signature, the header, the image data or the end chunk cut
    // short. Each copy is exactly as long as the prefix so that ASan sees any over-read.
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
        ASSERT_EQ(image.LoadPngData(cut.data(), cut.size()), -1) << "prefix " << length;
        // Every failed load leaves no pixels behind.
        ASSERT_EQ(image.Pixels(), nullptr);
    }
    // Every single damaged byte: the chunk checksums catch what the structure does not.
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> damaged = good;
        // XOR with 0xA5 changes every bit pattern of the byte, so no damaged copy equals the good
        // file.
        damaged[at] ^= 0xA5;
        ASSERT_EQ(image.LoadPngData(damaged.data(), damaged.size()), -1) << "byte " << at;
    }
    // The fixed seed makes the noise the same on every run.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(512);
    for (uint8_t& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    EXPECT_EQ(image.LoadPngData(noise.data(), noise.size()), -1);
    // The right signature followed by noise.
    std::copy(good.begin(), good.begin() + 8, noise.begin());
    EXPECT_EQ(image.LoadPngData(noise.data(), noise.size()), -1);
    EXPECT_EQ(image.LoadPngData(nullptr, 0), -1);

    // A side one pixel over the limit is refused by its header alone.
    const std::vector<uint8_t> wide =
        patternPng({ImageBuffer::kMaxDimension + 1, 1, PNG_COLOR_TYPE_RGB, 8, false});
    EXPECT_EQ(image.LoadPngData(wide.data(), wide.size()), -1);
}

// A chunk as it stands in a file: length, type, data, and a CRC that libpng is left to check.
void appendChunk(std::vector<uint8_t>& png, uint32_t claimedLength, const char* type,
                 const std::vector<uint8_t>& data) {
    // The length is big-endian, as in a PNG file, and may differ from the data actually appended.
    // The 4 CRC bytes are zero.
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(static_cast<uint8_t>(claimedLength >> shift));
    }
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), 4, 0);
}

TEST(PngDecoderTest, HostileHeadersCostNoMoreThanAGoodPicture) {
    // The header of a good 1 x 1 picture, whose chunks the hostile files reuse.
    const std::vector<uint8_t> good = patternPng({1, 1, PNG_COLOR_TYPE_RGB, 8, false});
    // The 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes make 25.
    const std::vector<uint8_t> signatureAndHeader(good.begin(), good.begin() + 8 + 25);
    PngDecoder reference(good.data(), good.size());
    ASSERT_EQ(reference.readHeader(PngDecoder::Layout::Bgra32), PngDecoder::Status::Ok);
    std::vector<uint8_t> pixel(4);
    ASSERT_EQ(reference.readImage(pixel.data()), PngDecoder::Status::Ok);
    // The library memory used to decode a good 1 x 1 picture; the hostile files may cost at most
    // 64 KiB more than this.
    const size_t goodPeak = reference.peakLibraryBytes();

    // Ancillary chunks that claim 2 GB, in files of about a hundred bytes.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "iCCP"}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> png = signatureAndHeader;
        appendChunk(png, 0x7FFFFFFF, type, std::vector<uint8_t>(60, 'a'));
        int allocations = 0;
        EXPECT_EQ(PngDecoder::decode(png.data(), png.size(), PngDecoder::Layout::Bgra32,
                                     [&](int, int) {
                                         ++allocations;
                                         return pixel.data();
                                     }),
                  -1);
        // The pixel allocator must never be called, so a refusal comes before any buffer is asked
        // for.
        EXPECT_EQ(allocations, 0);
        PngDecoder decoder(png.data(), png.size());
        decoder.readHeader(PngDecoder::Layout::Bgra32);
        EXPECT_LE(decoder.peakLibraryBytes(), goodPeak + 64 * 1024);
    }

    // Sides beyond what the engine can show are refused from the header, before the pixels.
    struct Case {
        uint32_t width;
        uint32_t height;
    };
    for (const Case& c : {Case{16384, 16384}, Case{4097, 1}, Case{1, 4097}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> png(good.begin(), good.begin() + 8);
        // IHDR data: width and height, each 4 bytes big-endian, then bit depth 8, colour type RGB,
        // and zero compression, filter and interlace.
        std::vector<uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 0, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            header[static_cast<size_t>(i)] = static_cast<uint8_t>(c.width >> (24 - 8 * i));
            header[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(c.height >> (24 - 8 * i));
        }
        appendChunk(png, 13, "IHDR", header);
        appendChunk(png, 0, "IEND", {});
        int allocations = 0;
        EXPECT_EQ(PngDecoder::decode(png.data(), png.size(), PngDecoder::Layout::Bgra32,
                                     [&](int, int) {
                                         ++allocations;
                                         return nullptr;
                                     }),
                  -1);
        EXPECT_EQ(allocations, 0);
        PngDecoder decoder(png.data(), png.size());
        EXPECT_EQ(decoder.readHeader(PngDecoder::Layout::Bgra32), PngDecoder::Status::Invalid);
        EXPECT_LE(decoder.peakLibraryBytes(), goodPeak + 64 * 1024);
    }
}

TEST(ImageBufferTest, LoadsFromArchiveAndLooseFile) {
    const std::vector<uint8_t> png = patternPng({3, 2, PNG_COLOR_TYPE_RGB, 8, false});
    ScratchDir scratch(fs::temp_directory_path());
    ASSERT_FALSE(scratch.root().empty());

    PkdWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add("BG\\pic.png", png, error)) << error;
    ASSERT_TRUE(writer.add("BG\\broken.png", {0x89, 'P', 'N', 'G'}, error)) << error;
    writeFile(scratch.root() / "bg.pkd", writer.build());
    PkdArchive archive;
    ASSERT_TRUE(archive.open((scratch.root() / "bg.pkd").string()));

    ImageBuffer image;
    // The lookup ignores case: "bg\PIC.PNG" finds "BG\pic.png".
    EXPECT_EQ(image.LoadPng("bg\\PIC.PNG", archive), 0);
    EXPECT_EQ(image.Width(), 3);
    // Byte 2 is red in BGRA.
    EXPECT_EQ(image.Pixels()[2], pattern(0, 0, 0)); // R of the first pixel
    EXPECT_EQ(image.LoadPng("BG\\missing.png", archive), -1);
    // The broken entry holds only the start of a signature.
    EXPECT_EQ(image.LoadPng("BG\\broken.png", archive), -1);
    EXPECT_EQ(image.Pixels(), nullptr);

    // Loose files live beside the executable; the game's names ignore case and use backslashes.
    ScratchDir beside(executableDirectory());
    ASSERT_FALSE(beside.root().empty());
    writeFile(beside.root() / "System" / "Logo.PNG", png);
    const std::string dir = beside.root().filename().string();
    // Loose names are relative to the executable's directory, so the scratch directory's own name
    // leads the path.
    EXPECT_EQ(image.LoadPngFile(dir + "\\SYSTEM\\logo.png"), 0);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.LoadPngFile(dir + "\\SYSTEM\\nothing.png"), -1);

    struct Case {
        std::string name;
        bool found;
    };
    // Leading and doubled backslashes and forward slashes all resolve. A shortened extension, a
    // bare file name missing its directory, and an empty name all give an empty result.
    const Case cases[] = {
        {"system\\logo.png", true}, {"\\SYSTEM\\\\LOGO.png", true},
        {"system/logo.png", true},  {"system\\logo.pn", false},
        {"logo.png", false},        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveLoosePath(beside.root().string(), c.name),
                  c.found ? (beside.root() / "System" / "Logo.PNG").string() : "");
    }
}

// ---- ImageBuffer drawing --------------------------------------------------------------------

TEST(ImageBufferTest, BlitCopiesAllOrNothing) {
    // After Fill, each pixel's bytes are kBackground's bytes lowest first, which is the four-byte
    // string compared against below.
    constexpr uint32_t kBackground = 0x80402010;
    ImageBuffer source;
    ASSERT_TRUE(source.Create(4, 4));
    for (uint32_t i = 0; i < source.byteSize(); ++i) {
        source.Pixels()[i] = static_cast<uint8_t>(i + 1);
    }
    struct Case {
        int dstX, dstY, width, height, srcX, srcY;
        bool copies;
    };
    // The target is 8 x 6 and the source 4 x 4. A copy fits when dst + size ≤ 8 and ≤ 6, e.g. {4,
    // 2, 4, 4} ends exactly at the edges; {5, 0, ...} reaches column 9 and is refused whole.
    const Case cases[] = {
        {0, 0, 4, 4, 0, 0, true},        // whole source at the corner
        {4, 2, 4, 4, 0, 0, true},        // touching the right and bottom edges
        {2, 1, 2, 3, 1, 1, true},        // part of the source
        {8, 6, 0, 0, 0, 0, true},        // empty rectangle at the far corner
        {5, 0, 4, 4, 0, 0, false},       // one column past the right edge
        {0, 3, 4, 4, 0, 0, false},       // one row past the bottom edge
        {-1, 0, 2, 2, 0, 0, false},      // left of the buffer
        {0, -1, 2, 2, 0, 0, false},      // above the buffer
        {9, 0, 0, 0, 0, 0, false},       // starts beyond the right edge
        {0, 0, 2, 2, 3, 0, false},       // runs off the source
        {0, 0, -1, 2, 0, 0, false},      // negative size
        {1, 0, INT_MAX, 1, 0, 0, false}, // a sum that would wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dst " << c.dstX << "," << c.dstY << " size " << c.width
                                        << "x" << c.height << " src " << c.srcX << "," << c.srcY);
        ImageBuffer target;
        ASSERT_TRUE(target.Create(8, 6));
        target.Fill(kBackground);
        EXPECT_EQ(target.Blit(source, c.dstX, c.dstY, c.width, c.height, c.srcX, c.srcY), c.copies);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = c.copies && x >= c.dstX && x < c.dstX + c.width &&
                                    y >= c.dstY && y < c.dstY + c.height;
                // The source rows are 4 pixels wide, which gives the 4 in its offset.
                const uint8_t* expected =
                    inside
                        ? source.Pixels() + ((y - c.dstY + c.srcY) * 4 + (x - c.dstX + c.srcX)) * 4
                        : reinterpret_cast<const uint8_t*>("\x10\x20\x40\x80");
                ASSERT_EQ(std::vector<uint8_t>(target.Pixels() + (y * 8 + x) * 4,
                                               target.Pixels() + (y * 8 + x) * 4 + 4),
                          std::vector<uint8_t>(expected, expected + 4))
                    << "pixel " << x << "," << y;
            }
        }
    }

    // Within one buffer, a copy one row down must not read rows it has already written.
    ImageBuffer copy;
    ASSERT_TRUE(copy.Create(4, 4));
    ASSERT_TRUE(copy.Blit(source, 0, 0, 4, 4, 0, 0));
    ASSERT_TRUE(copy.Blit(copy, 0, 1, 4, 3, 0, 0));
    // Byte 16 starts row 1 of the 4-pixel rows. Rows 1 to 3 must hold source rows 0 to 2 as they
    // were before the copy.
    EXPECT_EQ(std::vector<uint8_t>(copy.Pixels() + 16, copy.Pixels() + 64),
              std::vector<uint8_t>(source.Pixels(), source.Pixels() + 48));
}

// ---- ManagedTexture -------------------------------------------------------------------------

class ManagedTextureTest : public testing::Test {
protected:
    // Message boxes are recorded as "caption|text" so that tests can check exactly which ones
    // appeared.
    void SetUp() override {
        setMessageBoxHandler([this](const std::string& caption, const std::string& text,
                                    MessageIcon) { boxes.push_back(caption + "|" + text); });
    }
    // The handler is removed after each test, since it captures this fixture.
    void TearDown() override { setMessageBoxHandler(nullptr); }

    test::RecordingRenderer renderer;
    std::vector<std::string> boxes;
};

TEST_F(ManagedTextureTest, RefusedFormatAndDeviceFailure) {
    ManagedTexture texture;
    // A refused format shows no message box and creates no texture.
    EXPECT_FALSE(texture.Create(&renderer, 256, 256, TextureFormat::Unsupported));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(renderer.textures.empty());

    renderer.failCreate = true;
    EXPECT_FALSE(texture.Create(&renderer, 256, 256, TextureFormat::A8R8G8B8));
    // A failing device shows exactly one box, with an empty caption, and leaves the texture
    // uncreated, so every upload returns -1.
    EXPECT_EQ(boxes, std::vector<std::string>{std::string("|") + sjis("ビデオメモリーが足りない")});
    EXPECT_FALSE(texture.created());
    EXPECT_EQ(texture.Upload("abcd"), -1);
    EXPECT_EQ(texture.UploadRect("abcd", 0, 0, 1, 1), -1);
}

TEST_F(ManagedTextureTest, UploadsLandWhereAsked) {
    ManagedTexture texture;
    ASSERT_TRUE(texture.Create(&renderer, 4, 3, TextureFormat::A4R4G4B4));
    // A4R4G4B4 takes 2 bytes per pixel, so the 4 x 3 texture holds 24 bytes.
    EXPECT_EQ(texture.bytesPerPixel(), 2);
    const test::RecordingRenderer::Texture& stored = renderer.textures.at(texture.handle());

    std::vector<uint8_t> whole(4 * 3 * 2);
    for (size_t i = 0; i < whole.size(); ++i) {
        whole[i] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(texture.Upload(whole.data()), 0);
    EXPECT_EQ(stored.pixels, whole);

    // Two rows of two pixels, packed one after the other, into column 2, row 1.
    const uint8_t rect[] = {0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3};
    ASSERT_EQ(texture.UploadRect(rect, 2, 1, 2, 2), 0);
    std::vector<uint8_t> expected = whole;
    // Column 2, row 1 starts at byte (1 * 4 + 2) * 2 = 12 of the 4-pixel-wide rows.
    std::copy(rect, rect + 4, expected.begin() + (1 * 4 + 2) * 2);
    std::copy(rect + 4, rect + 8, expected.begin() + (2 * 4 + 2) * 2);
    EXPECT_EQ(stored.pixels, expected);

    // A rectangle that does not fit changes nothing.
    EXPECT_EQ(texture.UploadRect(rect, 3, 1, 2, 2), -1);
    EXPECT_EQ(texture.UploadRect(rect, 2, 2, 2, 2), -1);
    EXPECT_EQ(texture.UploadRect(rect, -1, 0, 2, 2), -1);
    EXPECT_EQ(stored.pixels, expected);

    // Release removes the texture from the renderer.
    texture.Release();
    EXPECT_TRUE(renderer.textures.empty());
    EXPECT_TRUE(boxes.empty());
}

// ---- CDIB -----------------------------------------------------------------------------------

uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
    // Reads a little-endian 32-bit field of the BMP headers.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(CdibTest, BmpRoundTripKeepsPixelsAtOffset57) {
    ScratchDir scratch(fs::temp_directory_path());
    ASSERT_FALSE(scratch.root().empty());
    const fs::path path = scratch.root() / "1.bmp";

    CDIB canvas;
    ASSERT_TRUE(canvas.CreateCanvas(3, 2));
    for (uint32_t i = 0; i < canvas.ByteSize(); ++i) {
        canvas.Bits()[i] = static_cast<uint8_t>(0xC0 + i);
    }
    // Row 0 is the top row, but it is stored last in the bits. With 3 pixels of 4 bytes per row,
    // it begins at byte 12.
    canvas.Row(0)[0] = 0x11; // the top row is the last one in the bits
    ASSERT_TRUE(canvas.SaveBmp(path.string()));

    const std::vector<uint8_t> file = readFile(path);
    // The pixels start at byte 57 and are 3 x 2 x 4 = 24 bytes. The size field counts the 54
    // header bytes plus the 24 pixel bytes.
    ASSERT_EQ(file.size(), 57u + 24u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 24u + 54u);
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 57u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 3u);
    EXPECT_EQ(le32(file, 22), 2u);
    // Planes is 1 and bits per pixel is 32, packed into one little-endian word.
    EXPECT_EQ(le32(file, 26), 1u | 32u << 16); // planes, bits per pixel
    // Bytes 30 to 56 are all zero, including the three bytes between the headers and the pixels.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 30, file.begin() + 57),
              std::vector<uint8_t>(27, 0));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 57, file.end()),
              std::vector<uint8_t>(canvas.Bits(), canvas.Bits() + 24));
    EXPECT_EQ(file[57 + 12], 0x11);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.root()), fs::directory_iterator()), 1)
        << "the temporary file is left behind";

    CDIB loaded;
    ASSERT_TRUE(loaded.LoadBmp(path.string()));
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Height(), 2);
    EXPECT_EQ(std::vector<uint8_t>(loaded.Bits(), loaded.Bits() + loaded.ByteSize()),
              std::vector<uint8_t>(canvas.Bits(), canvas.Bits() + canvas.ByteSize()));
}

TEST(CdibTest, MalformedBmpIsRefusedAndKeepsTheCanvas) {
    ScratchDir scratch(fs::temp_directory_path());
    ASSERT_FALSE(scratch.root().empty());
    CDIB source;
    ASSERT_TRUE(source.CreateCanvas(2, 2));
    const fs::path goodPath = scratch.root() / "good.bmp";
    ASSERT_TRUE(source.SaveBmp(goodPath.string()));
    const std::vector<uint8_t> good = readFile(goodPath);

    // Returns a copy of the good file with a little-endian 32-bit value written at the given
    // offset.
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The good file is 2 x 2 with 16 pixel bytes, 73 bytes in all, so an offset of 58 runs its
    // pixels one byte past the end.
    const Case cases[] = {
        {"empty", {}},
        {"headers only", std::vector<uint8_t>(good.begin(), good.begin() + 54)},
        {"one pixel byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"not BM", with(0, 0x00004D41)},
        {"pixels past the end", with(10, 58)},
        {"pixels inside the header", with(10, 20)},
        {"pixel offset wraps", with(10, 0xFFFFFFF0)},
        {"info header too small", with(14, 12)},
        {"zero width", with(18, 0)},
        {"absurd width", with(18, 100000)},
        {"top-down rows", with(22, static_cast<uint32_t>(-2))},
        {"24 bits a pixel", with(26, 1u | 24u << 16)},
        {"compressed", with(30, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = scratch.root() / "bad.bmp";
        writeFile(path, c.bytes);
        CDIB canvas;
        ASSERT_TRUE(canvas.CreateCanvas(1, 1));
        // The marker byte shows that a refused load leaves the existing canvas untouched.
        canvas.Bits()[0] = 0x5A;
        EXPECT_FALSE(canvas.LoadBmp(path.string()));
        EXPECT_EQ(canvas.Width(), 1);
        EXPECT_EQ(canvas.Bits()[0], 0x5A);
    }
    CDIB canvas;
    EXPECT_FALSE(canvas.LoadBmp((scratch.root() / "missing.bmp").string()));
    // The same object still loads a good file after a failed one.
    EXPECT_TRUE(canvas.LoadBmp(goodPath.string()));
}

} // namespace
} // namespace kagami
