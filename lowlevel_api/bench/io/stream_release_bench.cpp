// Many playing streams stopped together and then released, as a runtime update that stops hundreds of
// streamed events does, with the stream thread servicing them: each release may wait for the pass that could
// still hold its stream, but streams stopped together share that wait instead of each waiting a pass of its own.
#include "zevo.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

void putLE(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

/// A 2 s mono 48 kHz 16-bit WAV of noise in a temporary file.
struct NoiseWav
{
    std::string path;
    NoiseWav()
    {
        std::string patternText = zevoTempPath("zevo_stream_release_bench_XXXXXX");
        char* pattern = &patternText[0];
        const int fd = mkstemp(pattern);
        path = pattern;
        const uint32_t frames = 96000, dataBytes = frames * 2;
        std::vector<unsigned char> bytes = { 'R', 'I', 'F', 'F' };
        putLE(bytes, 36 + dataBytes, 4);
        bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
        putLE(bytes, 16, 4);
        putLE(bytes, 1, 2);
        putLE(bytes, 1, 2);
        putLE(bytes, 48000, 4);
        putLE(bytes, 96000, 4);
        putLE(bytes, 2, 2);
        putLE(bytes, 16, 2);
        bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
        putLE(bytes, dataBytes, 4);
        uint32_t x = 7;
        for (uint32_t i = 0; i < frames; i++) {
            x = x * 1664525u + 1013904223u;
            putLE(bytes, x >> 18, 2);
        }
        if (fd >= 0) {
            const ssize_t written = write(fd, bytes.data(), bytes.size());
            (void)written;
            close(fd);
        }
    }
    ~NoiseWav() { unlink(path.c_str()); }
};

/// `streams` streams playing on a real-time silent output; their channels stopped, then the sounds released,
/// all in one go (the time measured).
void BM_StreamsStoppedTogetherReleased(benchmark::State& state)
{
    const int streams = (int)state.range(0);
    NoiseWav wav;
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND);
    system->init(streams + 16, ZEVO_INIT_NORMAL, nullptr);
    std::vector<Sound*> sounds((size_t)streams);
    std::vector<Channel*> channels((size_t)streams);
    double stopSeconds = 0.0, releaseSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < streams; i++) {
            if (system->createSound(wav.path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, nullptr, &sounds[(size_t)i])
                    != ZEVO_OK
                || system->playSound(sounds[(size_t)i], nullptr, false, &channels[(size_t)i]) != ZEVO_OK) {
                state.SkipWithError("no stream");
                break;
            }
        }
        // The stream thread services them for a while.
        for (int i = 0; i < 10; i++) {
            system->update();
            usleep(5000);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (Channel* channel : channels)
            channel->stop();
        const auto stopped = std::chrono::steady_clock::now();
        for (Sound* sound : sounds)
            sound->release();
        stopSeconds += std::chrono::duration<double>(stopped - start).count();
        releaseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    }
    state.counters["streams"] = streams;
    state.counters["stop_ms"] = stopSeconds * 1000.0 / (double)state.iterations();
    state.counters["release_ms"] = releaseSeconds * 1000.0 / (double)state.iterations();
    system->release();
}
BENCHMARK(BM_StreamsStoppedTogetherReleased)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A game frame that ends `streams` streamed sounds, as the event runtime's update does for each instance: the
/// channel stopped and the sound released, one stream after the other, then the engine's update. The stream
/// thread services the streams (some on real voices, the rest virtual) until the frame. Reports the median and
/// the slowest frame of the runs.
void BM_FrameEndingStreams(benchmark::State& state)
{
    const int streams = (int)state.range(0);
    NoiseWav wav;
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND);
    system->init(streams + 16, ZEVO_INIT_NORMAL, nullptr);
    std::vector<Sound*> sounds((size_t)streams);
    std::vector<Channel*> channels((size_t)streams);
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < streams; i++) {
            if (system->createSound(wav.path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, nullptr, &sounds[(size_t)i])
                    != ZEVO_OK
                || system->playSound(sounds[(size_t)i], nullptr, false, &channels[(size_t)i]) != ZEVO_OK) {
                state.SkipWithError("no stream");
                break;
            }
        }
        for (int i = 0; i < 10; i++) {
            system->update();
            usleep(5000);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < streams; i++) {
            channels[(size_t)i]->stop();
            sounds[(size_t)i]->release();
        }
        system->update();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.0);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["streams"] = streams;
    state.counters["median_frame_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    state.counters["slowest_frame_ms"] = sorted.empty() ? 0.0 : sorted.back();
    system->release();
}
BENCHMARK(BM_FrameEndingStreams)->Arg(200)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
