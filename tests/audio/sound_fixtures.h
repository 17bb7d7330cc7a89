/*
 * Builds the audio that the sound tests feed the engine and measures what comes back. sinePcm
 * makes interleaved 16-bit samples, which writeOgg encodes through libvorbis and wavBytes wraps in
 * a RIFF header. writeBytes puts such bytes on disk, decodeOgg reads an Ogg file back through the
 * engine's own decoder, and rms measures the level of one channel of the result. Every sample is
 * little-endian 16-bit, interleaved frame by frame.
 */
#pragma once

// Sound files made by the tests themselves: sine and ramp PCM, encoded as Ogg Vorbis with the
// reference encoder library or wrapped as WAV bytes, and the whole decode of an Ogg file.
#include "audio/ogg_decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace kagami::test {

// Interleaved 16-bit stereo (or mono) sine of amplitude (0..1) for seconds.
inline std::vector<int16_t> sinePcm(double seconds, double hz, double amplitude, int channels = 2,
                                    int rate = 44100) {
    // Frames are truncated from seconds times rate: 1.0 s at 44100 Hz gives 44100 frames, or 88200
    // samples in stereo, and each frame repeats one value in every channel.
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> pcm;
    pcm.reserve(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            // Scaled by 32767 and rounded to nearest, any amplitude up to 1 stays inside the int16
            // range.
            pcm.push_back(static_cast<int16_t>(std::lrint(v * 32767.0)));
        }
    }
    return pcm;
}

// Encodes interleaved 16-bit PCM as an Ogg Vorbis file. False when it cannot be written.
inline bool writeOgg(const std::string& path, const std::vector<int16_t>& pcm, int channels,
                     int rate = 44100) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) {
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The three header packets are flushed to pages of their own before any audio, as a Vorbis
    // stream requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    }
    // Trailing samples that do not fill a whole frame are dropped by the division.
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    size_t at = 0;
    bool done = false;
    while (!done) {
        // At most 1024 frames go in per buffer: 44100 frames go in as 43 full chunks and one of
        // 68, then a chunk of 0 tells the encoder the input has ended.
        const size_t chunk = std::min<size_t>(1024, frames - at);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Dividing by 32768 maps each sample into [-1, 1).
                    buffer[c][i] = static_cast<float>(pcm[(at + i) * static_cast<size_t>(channels) +
                                                          static_cast<size_t>(c)]) /
                                   32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
                    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
                    // The page that carries the end-of-stream flag ends the outer loop after this
                    // pass.
                    done = done || ogg_page_eos(&page);
                }
            }
        }
        if (chunk == 0) {
            // Once the end has been signalled, whatever is still buffered is written out, and the
            // loop stops whether or not an end page appeared.
            while (ogg_stream_flush(&stream, &page) != 0) {
                std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
                std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
            }
            done = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
}

// The whole decode of an Ogg file, as the streams read it.
inline std::vector<int16_t> decodeOgg(const std::string& path) {
    OggDecoder decoder;
    std::vector<int16_t> pcm;
    // An Ogg file that the decoder cannot open gives an empty vector.
    if (!decoder.open(std::fopen(path.c_str(), "rb"))) {
        return pcm;
    }
    uint8_t chunk[4096];
    long got = 0;
    while ((got = decoder.read(chunk, sizeof(chunk))) > 0) {
        for (long i = 0; i + 1 < got; i += 2) {
            // The decoder yields little-endian bytes, and each pair is joined into one sample.
            pcm.push_back(static_cast<int16_t>(chunk[i] | chunk[i + 1] << 8));
        }
    }
    return pcm;
}

// RIFF WAV bytes of 16-bit PCM.
inline std::string wavBytes(const std::vector<int16_t>& pcm, int channels, int rate = 44100) {
    std::string out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    auto put16 = [&out](uint32_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto data = static_cast<uint32_t>(pcm.size() * 2);
    out += "RIFF";
    // The RIFF size counts everything after its own field, which is 36 header bytes plus the data:
    // 1 s of 44.1 kHz stereo has 176400 data bytes and a RIFF size of 176436.
    put32(36 + data);
    out += "WAVEfmt ";
    put32(16);
    // Format 1 is integer PCM, and the byte rate and block align follow from two bytes per sample.
    put16(1);
    put16(static_cast<uint32_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint32_t>(channels * 2));
    put16(16);
    out += "data";
    put32(data);
    for (int16_t s : pcm) {
        put16(static_cast<uint16_t>(s));
    }
    return out;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Root mean square of one channel (0 left, 1 right) of interleaved stereo, frames [from, to).
inline double rms(const std::vector<int16_t>& stereo, size_t from, size_t to, int channel = 0) {
    double sum = 0;
    size_t n = 0;
    // Stops at the last frame whose right sample exists, so a range past the end is cut short, and
    // an empty range returns 0.
    for (size_t i = from; i < to && i * 2 + 1 < stereo.size(); ++i) {
        const double v = stereo[i * 2 + static_cast<size_t>(channel)];
        sum += v * v;
        ++n;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

} // namespace kagami::test
