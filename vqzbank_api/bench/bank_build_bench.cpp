// Whole builds of 50 one-second 48 kHz mono sub-sounds on 4 workers: cold (every sub-sound decoded, analysed
// and encoded) against warm (every sub-sound taken from the cache), for ZADPCM (goal: warm within 5% of
// cold) and PCM.
#include "vqzbank.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Times repeated bank builds over one set of generated tones that the four benchmarks share. The
// first call of sources() writes the WAV files and the descriptors pointing at them; build() then
// starts the library on a cache folder, fills that cache for a warm run, times the builds and
// releases the library.
const unsigned int kRate = 48000;
const int kSounds = 50;

// Appends the low bytes of v, least significant first, as WAV stores its numbers: put(f, 48000, 4)
// adds 80 BB 00 00.
void put(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

/// A folder of 50 mono WAV files of one second each, removed at the end.
struct Sources
{
    Sources()
    {
        std::string patternText = zevoTempPath("zevo_bank_bench_XXXXXX");
        char* pattern = &patternText[0];
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        for (int n = 0; n < kSounds; n++) {
            std::vector<uint8_t> f = { 'R', 'I', 'F', 'F' };
            // The RIFF size leaves out the file's first 8 bytes: 36 of headers and 96000 of
            // samples make 96036 in a file of 96044.
            put(f, 36 + kRate * 2, 4);
            for (char c : std::string("WAVEfmt "))
                f.push_back((uint8_t)c);
            put(f, 16, 4);
            put(f, 1, 2);
            put(f, 1, 2);
            put(f, kRate, 4);
            put(f, kRate * 2, 4);
            put(f, 2, 2);
            put(f, 16, 2);
            for (char c : std::string("data"))
                f.push_back((uint8_t)c);
            put(f, kRate * 2, 4);
            // The pitch rises with n, from 0.01 radians a frame in the first file to 0.157 in the
            // last, so the files differ in content.
            for (unsigned int i = 0; i < kRate; i++)
                put(f, (uint32_t)(int16_t)std::lround(12000.0 * std::sin(i * (0.01 + 0.003 * n))), 2);
            paths.push_back(folder + "/s" + std::to_string(n) + ".wav");
            FILE* out = fopen(paths.back().c_str(), "wb");
            if (out) {
                fwrite(f.data(), 1, f.size(), out);
                fclose(out);
            }
        }
        // Taken only once paths is complete: a push_back that moves the strings could leave
        // earlier c_str() pointers dangling. The descriptors point into pointers in turn, so
        // neither vector may grow afterwards.
        for (const std::string& p : paths)
            pointers.push_back(p.c_str());
        descs.resize(kSounds);
        for (int n = 0; n < kSounds; n++) {
            memset(&descs[n], 0, sizeof(descs[n]));
            descs[n].sourcePaths = &pointers[n];
            descs[n].sourceCount = 1;
        }
    }
    ~Sources()
    {
        std::string command = "rm -rf '" + folder + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", folder.c_str());
    }

    std::string folder;
    std::vector<std::string> paths;
    std::vector<const char*> pointers;
    std::vector<VQZBANK_SUBSOUND_DESC> descs;
};

Sources& sources()
{
    static Sources s;
    return s;
}

void build(benchmark::State& state, int format, bool warm)
{
    Sources& s = sources();
    // Warm and cold runs, and the two formats, use separate cache folders, so no benchmark finds
    // entries another one left.
    const std::string cache = s.folder + (warm ? "/warm" : "/cold") + std::to_string(format);
    if (VQZBank_Init(0, warm ? VQZBANK_INIT_NORMAL : VQZBANK_INIT_NOCACHEREUSE, 4, cache.c_str())
        != VQZBANK_RESULT_OK) {
        state.SkipWithError("the library does not start");
        return;
    }
    const std::string out = s.folder + "/out.vqz";
    // Fills the cache before timing starts; after a failure here the loop below runs no iteration.
    if (warm && VQZBank_Build(s.descs.data(), kSounds, format, 0, 50, nullptr, out.c_str()) != VQZBANK_RESULT_OK)
        state.SkipWithError("the first build failed");
    for (auto _ : state)
        if (VQZBank_Build(s.descs.data(), kSounds, format, 0, 50, nullptr, out.c_str()) != VQZBANK_RESULT_OK)
            state.SkipWithError("a build failed");
    VQZBank_Release();
}

void BM_BuildZadpcmCold(benchmark::State& state) { build(state, VQZBANK_FORMAT_ZADPCM, false); }
void BM_BuildZadpcmWarm(benchmark::State& state) { build(state, VQZBANK_FORMAT_ZADPCM, true); }
void BM_BuildPcmCold(benchmark::State& state) { build(state, VQZBANK_FORMAT_PCM, false); }
void BM_BuildPcmWarm(benchmark::State& state) { build(state, VQZBANK_FORMAT_PCM, true); }
// Wall-clock time, because the workers' CPU time does not show in that of the benchmark's own
// thread.
BENCHMARK(BM_BuildZadpcmCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildZadpcmWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildPcmCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildPcmWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
