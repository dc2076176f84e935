// Reading a 10 s stereo 48 kHz 16-bit WAV from start to end as the tool's file reader does: opened as a
// stream (open only, accurate time), then seek and read in 64 KB blocks. The stream's file is double
// buffered and filled by the file thread, so wall time shows how long the reader waits on it; CPU time
// is the reader's own work.
#include "zevo.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

// One WAV file is generated on first use and shared by every run of the benchmark, so building it
// stays out of the timed loop. Each iteration opens it as a new stream, reads until a read fails
// or returns nothing, and compares the byte count with the samples' size: 480,000 frames * 2
// channels * 2 bytes = 1,920,000. A mismatch ends the run with an error.
const unsigned int kRate = 48000;
const unsigned int kChannels = 2;
const unsigned int kFrames = kRate * 10;
const unsigned int kReadBlock = 0x10000;

// Appends the low bytes of v, least significant first, whatever the host's byte order: 48000 in 4
// bytes gives 80 BB 00 00. Ask for at most 4, since shifting by 32 is undefined.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

struct WavFile
{
    std::string path;

    WavFile()
    {
        // mkstemp writes the final name over the X characters, so it needs a writable copy, and
        // path is taken after the call.
        std::string patternText = zevoTempPath("zevo_stream_read_bench_XXXXXX");
        char* pattern = &patternText[0];
        int fd = mkstemp(pattern);
        path = pattern;
        const uint32_t dataBytes = kFrames * kChannels * 2;
        std::vector<unsigned char> bytes = { 'R', 'I', 'F', 'F' };
        // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
        // for the data header make 36.
        put(bytes, 36 + dataBytes, 4);
        bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
        put(bytes, 16, 4);
        put(bytes, 1, 2);
        put(bytes, kChannels, 2);
        put(bytes, kRate, 4);
        put(bytes, kRate * kChannels * 2, 4);
        put(bytes, kChannels * 2, 2);
        put(bytes, 16, 2);
        bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
        put(bytes, dataBytes, 4);
        uint32_t x = 1;
        for (unsigned int i = 0; i < kFrames * kChannels; i++) {
            x = x * 1664525u + 1013904223u;
            put(bytes, x >> 16, 2);
        }
        if (fd >= 0) {
            ssize_t written = write(fd, bytes.data(), bytes.size());
            (void)written;
            close(fd);
        }
    }
    ~WavFile() { unlink(path.c_str()); }
};

WavFile& wavFile()
{
    static WavFile f;
    return f;
}

void BM_StreamReadWav(benchmark::State& state)
{
    WavFile& wav = wavFile();
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->init(8, 0, nullptr);
    std::vector<char> buffer(kReadBlock);
    unsigned long long total = 0;
    for (auto _ : state) {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 4096;
        Sound* sound = nullptr;
        if (system->createStream(wav.path.c_str(), ZEVO_OPENONLY | ZEVO_ACCURATETIME, &exinfo, &sound) != ZEVO_OK) {
            state.SkipWithError("open failed");
            break;
        }
        unsigned int position = 0;
        unsigned long long bytes = 0;
        for (;;) {
            // Seeks count in frames, reads in bytes: a full block moves position on by 65,536 / 4
            // = 16,384.
            sound->seekData(position);
            unsigned int read = 0;
            ZEVO_RESULT result = sound->readData(buffer.data(), kReadBlock, &read);
            // Added before the result is tested, so a last partial block returned with an
            // end-of-file result still counts.
            bytes += read;
            position += read / (2 * kChannels);
            if (result != ZEVO_OK || read == 0)
                break;
        }
        sound->release();
        if (bytes != (unsigned long long)kFrames * kChannels * 2) {
            state.SkipWithError("short read");
            break;
        }
        total += bytes;
    }
    state.SetBytesProcessed((int64_t)total);
    system->release();
}

} // namespace

BENCHMARK(BM_StreamReadWav)->Unit(benchmark::kMillisecond)->UseRealTime();
