/*
 * Makes repeatable PCM, puts it in a WAV file, has a command-line encoder turn that into MPEG, and
 * decodes the result with libmpg123, so that a test can chain the steps by file path. The last
 * function instead walks MPEG bytes in memory with the engine's own header parser. Failures come
 * back as false, as a reference whose ok is unset, or as a shorter list. Nothing is kept between
 * calls but libmpg123's one-time initialisation.
 */
#include "zevo_mpeg_test_support.h"

#include "zevo_mpeg_decoder.h"

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ZevoTest {

std::vector<short> mpegTestSignal(
    unsigned int frames, unsigned int channels, unsigned int rate, unsigned int seed)
{
    std::vector<short> out((size_t)frames * channels);
    uint32_t noise = seed * 2654435761u + 7;
    const double pi = 3.14159265358979323846;
    for (unsigned int i = 0; i < frames; i++) {
        const double t = (double)i / rate;
        // A quiet start, loud bursts every 300 ms and a silent gap: transients make the encoders use short
        // blocks.
        const int phase = (int)(t / 0.3) % 4;
        // At 0.305 s the phase is 1 and 5 ms of it have passed, so the level is 1.0; at 0.35 s it
        // is 0.5, and at 0.95 s (phase 3) 0.02.
        const double envelope = t < 0.05             ? 0.0
            : phase == 3                             ? 0.02
            : phase == 1 && std::fmod(t, 0.3) < 0.01 ? 1.0
                                                     : 0.5;
        for (unsigned int c = 0; c < channels; c++) {
            // One generator runs through all channels, so each gets different noise, and the same
            // seed repeats the signal exactly.
            noise = noise * 1664525u + 1013904223u;
            const double tone = 0.5 * std::sin(2 * pi * (180.0 * (c + 1)) * t * (1 + 0.3 * t))
                + 0.3 * std::sin(2 * pi * (2500.0 + 400 * c) * t)
                + 0.2 * (((noise >> 9) & 0xFFFF) / 32768.0 - 1.0);
            double v = envelope * tone * 26000.0;
            // The three parts weigh 0.5 + 0.3 + 0.2, so the peak stays near 26000; the clamp keeps
            // the cast in range if those weights grow.
            v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
            out[(size_t)i * channels + c] = (short)v;
        }
    }
    return out;
}

bool writePcmWav(
    const std::string& path, const std::vector<short>& pcm, unsigned int channels, unsigned int rate)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const unsigned int dataBytes = (unsigned int)(pcm.size() * 2);
    auto le32 = [&](unsigned int v) {
        unsigned char b[4] = { (unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
            (unsigned char)(v >> 24) };
        std::fwrite(b, 1, 4, f);
    };
    auto le16 = [&](unsigned int v) {
        unsigned char b[2] = { (unsigned char)v, (unsigned char)(v >> 8) };
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36. 100 stereo frames give 436.
    le32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    le32(16);
    le16(1);
    le16(channels);
    le32(rate);
    le32(rate * channels * 2);
    le16(channels * 2);
    le16(16);
    std::fwrite("data", 1, 4, f);
    le32(dataBytes);
    for (short s : pcm)
        le16((unsigned short)s);
    return std::fclose(f) == 0;
}

bool encodeMpeg(
    const std::string& tool, const std::string& options, const std::string& in, const std::string& out)
{
    // The options stay unquoted so that the shell splits them into separate arguments.
    const std::string command = tool + " --quiet " + options + " '" + in + "' '" + out + "'";
    return std::system(command.c_str()) == 0;
}

MpegReference mpg123Decode(const std::string& path)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    MpegReference ref;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return ref;
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Clearing the formats first leaves float as the only encoding on offer, which the cast of the
    // decoded bytes below relies on.
    mpg123_format_none(handle);
    for (long rate : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        return ref;
    }
    for (;;) {
        off_t number = 0;
        unsigned char* data = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(handle, &number, &data, &bytes);
        // This result announces the format and brings no samples, so it is not counted as a frame.
        if (r == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle, &ref.rate, &ref.channels, &encoding);
            continue;
        }
        if (r == MPG123_DONE) {
            // Only reaching the end of the file sets ok; after an error the samples decoded so far
            // are still returned.
            ref.ok = true;
            break;
        }
        if (r != MPG123_OK)
            break;
        const float* f = (const float*)data;
        ref.samples.insert(ref.samples.end(), f, f + bytes / sizeof(float));
        ref.frames++;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return ref;
}

std::vector<std::pair<size_t, size_t>> mpegFrameList(const std::vector<uint8_t>& data)
{
    std::vector<std::pair<size_t, size_t>> frames;
    Zevo::MPEGDecoderState state;
    Zevo::mpegResetState(&state);
    size_t at = 0;
    while (at + 4 <= data.size()) {
        int size = 0;
        if (Zevo::mpegDecodeHeader(&state, Zevo::MPEGDecodeContext { false, 2, 2 }, &data[at], nullptr, nullptr,
                                   &size)
            != ZEVO_OK)
            break;
        // The parser's size leaves out the 4 header bytes: a size of 413 at offset 0 gives {0,
        // 417}, and the next header is read at 417.
        frames.push_back({ at, (size_t)size + 4 });
        at += (size_t)size + 4;
    }
    return frames;
}

} // namespace ZevoTest
