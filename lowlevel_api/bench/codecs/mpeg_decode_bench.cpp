// MPEG decoding speed, one thread, 16-bit output: the engine's frame decoder against libmpg123 on the same
// files (10 s made by lame and twolame from PCM the benchmark writes): layer III at 44.1 and 22.05 kHz in
// stereo and mono, and layer II. Items are sample frames; the goal is at least 0.8 times libmpg123's rate.
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"
#include "zevo_mpeg_test_support.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// One input file: the encoder to run, its options, and the format of the PCM it is fed. The rate
// and channels also set the output format asked of libmpg123, so they must agree with the options.
struct BenchFile
{
    const char* tool;
    const char* options;
    unsigned int rate;
    unsigned int channels;
};

// Argument i of the benchmarks is file i.
const BenchFile kFiles[] = {
    { "lame", "-b 128 -m j", 44100, 2 },
    { "twolame", "-b 256 -m s", 44100, 2 },
    { "lame", "-b 64 -m m", 44100, 1 },
    { "lame", "-b 64 -m j", 22050, 2 },
    { "lame", "-b 32 -m m", 22050, 1 },
};

// Writes ten seconds of test signal to a WAV file, runs the encoder on it and reads the result
// back. The result is empty if any of these steps fails. The process id in the names keeps runs at
// the same time apart.
std::vector<unsigned char> encoded(const BenchFile& f)
{
    const std::string base = zevoTempPath("zevo_mpeg_bench_") + f.tool + "_" + std::to_string(getpid());
    const std::string wav = base + ".wav", out = base + ".mpg";
    std::vector<unsigned char> bytes;
    if (ZevoTest::writePcmWav(
            wav, ZevoTest::mpegTestSignal(f.rate * 10, f.channels, f.rate, 3), f.channels, f.rate)
        && ZevoTest::encodeMpeg(f.tool, f.options, wav, out)) {
        if (FILE* file = std::fopen(out.c_str(), "rb")) {
            unsigned char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + got);
            std::fclose(file);
        }
    }
    // Both files are removed on failure too; the next entry with the same tool uses the same
    // names.
    std::remove(wav.c_str());
    std::remove(out.c_str());
    return bytes;
}

// Encodes each file on first use and keeps it, so both decoders get identical bytes. The flag, not
// the content, marks it as made, so a failed encoding is not tried again.
const std::vector<unsigned char>& file(int which)
{
    static std::vector<unsigned char> files[sizeof(kFiles) / sizeof(kFiles[0])];
    static bool made[sizeof(kFiles) / sizeof(kFiles[0])] = {};
    if (!made[which]) {
        files[which] = encoded(kFiles[which]);
        made[which] = true;
    }
    return files[which];
}

void BM_EngineDecoder(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = file((int)state.range(0));
    if (bytes.empty()) {
        state.SkipWithError("lame or twolame missing (scripts/setup.sh installs them)");
        return;
    }
    mpegBuildTables();
    std::unique_ptr<MPEGDecoderState> decoder(new MPEGDecoderState);
    const int channels = (int)kFiles[state.range(0)].channels;
    // A layer II or III frame holds at most 1152 samples per channel.
    std::vector<short> pcm(1152 * 2);
    const MPEGDecodeContext context { false, channels, 0 };
    size_t frames = 0;
    for (auto _ : state) {
        // The decoder carries state from frame to frame, so it is reset for each pass to start
        // alike.
        mpegResetState(decoder.get());
        size_t at = 0;
        while (at + 4 <= bytes.size()) {
            int size = 0;
            // A position that holds no valid header, or a frame cut off by the end of the data,
            // moves the search on by one byte. This also steps over anything that is not audio.
            if (mpegDecodeHeader(decoder.get(), context, &bytes[at], nullptr, nullptr, &size) != ZEVO_OK
                || at + 4 + (size_t)size > bytes.size()) {
                ++at;
                continue;
            }
            unsigned int samples = 0;
            mpegDecodeFrame(decoder.get(), context, &bytes[at + 4], pcm.data(), channels, &samples);
            frames += samples;
            // size leaves out the 4 header bytes: a 417-byte frame has size 413.
            at += 4 + (size_t)size;
        }
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed((int64_t)frames);
}

void BM_Libmpg123(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = file((int)state.range(0));
    if (bytes.empty()) {
        state.SkipWithError("lame or twolame missing (scripts/setup.sh installs them)");
        return;
    }
    mpg123_init();
    size_t frames = 0;
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        // Gapless mode would trim the encoder's delay and padding; without it the library delivers
        // whole frames, as the engine's loop does.
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        // Clears the accepted formats so that the one set next is the only choice and the output
        // is 16-bit at the file's own rate.
        mpg123_format_none(handle);
        const BenchFile& f = kFiles[state.range(0)];
        mpg123_format(
            handle, (long)f.rate, f.channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(handle);
        // The whole file is fed at once, so the request for more data after the last frame ends
        // the loop.
        mpg123_feed(handle, bytes.data(), bytes.size());
        for (;;) {
            off_t number = 0;
            unsigned char* data = nullptr;
            size_t got = 0;
            const int r = mpg123_decode_frame(handle, &number, &data, &got);
            // This result announces the format and brings no audio, so it is not the end.
            if (r == MPG123_NEW_FORMAT)
                continue;
            if (r != MPG123_OK)
                break;
            // Bytes to frames: 4608 bytes of 16-bit stereo are 1152 frames.
            frames += got / (2 * kFiles[state.range(0)].channels);
            benchmark::DoNotOptimize(data);
        }
        mpg123_delete(handle);
    }
    state.SetItemsProcessed((int64_t)frames);
}

} // namespace

// Arguments: 0 the 44.1 kHz joint-stereo MP3 at 128 kbit/s, 1 the 44.1 kHz MP2 at 256 kbit/s, 2 the 44.1 kHz
// mono MP3, 3 the 22.05 kHz joint-stereo MP3, 4 the 22.05 kHz mono MP3.
BENCHMARK(BM_EngineDecoder)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmpg123)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
