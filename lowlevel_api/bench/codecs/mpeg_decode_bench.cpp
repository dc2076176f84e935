// MPEG decoding speed, one thread, 16-bit output: the engine's frame decoder against libmpg123 on the same
// files (10 s of 44.1 kHz stereo made by lame at 128 kbit/s and by twolame at 256 kbit/s). Items are sample
// frames; the goal is at least 0.8 times libmpg123's rate.
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"
#include "zevo_mpeg_test_support.h"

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

std::vector<unsigned char> encoded(const char* tool, const char* options)
{
    const std::string base = std::string("/tmp/zevo_mpeg_bench_") + tool + "_" + std::to_string(getpid());
    const std::string wav = base + ".wav", out = base + ".mpg";
    std::vector<unsigned char> bytes;
    if (ZevoTest::writePcmWav(wav, ZevoTest::mpegTestSignal(441000, 2, 44100, 3), 2, 44100)
        && ZevoTest::encodeMpeg(tool, options, wav, out)) {
        if (FILE* f = std::fopen(out.c_str(), "rb")) {
            unsigned char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + got);
            std::fclose(f);
        }
    }
    std::remove(wav.c_str());
    std::remove(out.c_str());
    return bytes;
}

const std::vector<unsigned char>& file(int which)
{
    static const std::vector<unsigned char> mp3 = encoded("lame", "-b 128 -m j");
    static const std::vector<unsigned char> mp2 = encoded("twolame", "-b 256 -m s");
    return which ? mp2 : mp3;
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
    std::vector<short> pcm(1152 * 2);
    const MPEGDecodeContext context { false, 2, 0 };
    size_t frames = 0;
    for (auto _ : state) {
        mpegResetState(decoder.get());
        size_t at = 0;
        while (at + 4 <= bytes.size()) {
            int size = 0;
            if (mpegDecodeHeader(decoder.get(), context, &bytes[at], nullptr, nullptr, &size) != ZEVO_OK
                || at + 4 + (size_t)size > bytes.size()) {
                ++at;
                continue;
            }
            unsigned int samples = 0;
            mpegDecodeFrame(decoder.get(), context, &bytes[at + 4], pcm.data(), 2, &samples);
            frames += samples;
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
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        mpg123_format_none(handle);
        mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(handle);
        mpg123_feed(handle, bytes.data(), bytes.size());
        for (;;) {
            off_t number = 0;
            unsigned char* data = nullptr;
            size_t got = 0;
            const int r = mpg123_decode_frame(handle, &number, &data, &got);
            if (r == MPG123_NEW_FORMAT)
                continue;
            if (r != MPG123_OK)
                break;
            frames += got / 4;
            benchmark::DoNotOptimize(data);
        }
        mpg123_delete(handle);
    }
    state.SetItemsProcessed((int64_t)frames);
}

} // namespace

// Argument 0: the 128 kbit/s MP3; 1: the 256 kbit/s MP2.
BENCHMARK(BM_EngineDecoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmpg123)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
