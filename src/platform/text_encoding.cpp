/*
 * Converts text between Shift-JIS (CP932) and UTF-8 or UTF-32 through iconv, opening one
 * conversion descriptor per call. convert is the single path: utf8ToSjis runs it in strict mode,
 * and sjisToUtf8 runs it in lenient mode, which writes '?' for bad bytes. sjis and
 * sjisCodeToUnicode keep each result in a map that lives for the whole run, each map guarded by
 * its own mutex, so the pointers and values they return stay valid and each input is converted
 * only once.
 */
#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace kagami {
namespace {

// Runs iconv over the whole input. With stopOnError the conversion fails at the first
// unconvertible sequence; otherwise such a byte becomes '?' and conversion goes on.
bool convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool stopOnError) {
    // A fresh descriptor per call carries no shift state from one conversion to the next; an
    // unsupported encoding pair returns false and leaves out untouched.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string result;
    result.reserve(in.size() * 2);
    // iconv takes a non-const pointer but only reads the input.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv advances dst even when it stops with an error, so the bytes it wrote are kept
        // before the error is examined.
        result.append(buffer, dst - buffer);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // E2BIG only means the 1024-byte buffer filled up; the loop has already drained it
                // and continues.
                continue;
            }
            if (stopOnError) {
                ok = false;
                break;
            }
            // EILSEQ or EINVAL: replace one byte and resynchronise.
            result.push_back('?');
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    if (ok) {
        out = std::move(result);
    }
    return ok;
}

} // namespace

bool utf8ToSjis(std::string_view utf8, std::string& out) {
    return convert("CP932", "UTF-8", utf8, out, /*stopOnError=*/true);
}

std::string sjisToUtf8(std::string_view sjis) {
    std::string out;
    convert("UTF-8", "CP932", sjis, out, /*stopOnError=*/false);
    return out;
}

// The cache is keyed by the literal's address, not its text. The returned pointer stays valid
// because map elements keep their place when the map grows. A literal with no Shift-JIS form is
// kept as its UTF-8 bytes.
const char* sjis(const char* utf8Literal) {
    static std::mutex mutex;
    static std::unordered_map<const char*, std::string> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(utf8Literal);
    if (it == cache.end()) {
        std::string converted;
        if (!utf8ToSjis(utf8Literal, converted)) {
            converted = utf8Literal;
        }
        it = cache.emplace(utf8Literal, std::move(converted)).first;
    }
    return it->second.c_str();
}

char32_t sjisCodeToUnicode(uint16_t code) {
    static std::mutex mutex;
    static std::unordered_map<uint16_t, char32_t> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(code); it != cache.end()) {
        return it->second;
    }
    char bytes[2];
    size_t length = 0;
    // Codes above 0xFF are two bytes, lead byte first: 0x82A0 becomes 0x82, 0xA0.
    if (code > 0xFF) {
        bytes[length++] = static_cast<char>(code >> 8);
    }
    bytes[length++] = static_cast<char>(code & 0xFF);
    std::string utf32;
    char32_t result = 0;
    // Exactly four output bytes means one code point. Any other size, or a failed conversion,
    // leaves 0, which is cached like any other result.
    if (convert("UTF-32LE", "CP932", std::string_view(bytes, length), utf32,
                /*stopOnError=*/true) &&
        utf32.size() == 4) {
        const auto* u = reinterpret_cast<const unsigned char*>(utf32.data());
        // UTF-32LE stores the lowest byte first.
        result = static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 |
                                       static_cast<uint32_t>(u[3]) << 24);
    }
    cache.emplace(code, result);
    return result;
}

} // namespace kagami
