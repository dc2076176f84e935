// Opening 1,000 small WAV files: blocking, one after another on the caller's thread, against non-blocking
// opens queued to one or to all five open threads, timed until every sound is ready. Reported per batch.
#include "zevo.h"
#include "zevo_sound.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

// Times how long a batch of sounds takes to become ready. Both benchmarks open the same set of
// files, written on first use. In the non-blocking case the open callback counts results under
// gMutex and wakes the benchmark thread, which waits until the count reaches the number of sounds
// it queued. Sounds are released between batches with the clock stopped.
const int kFiles = 1000;
const unsigned int kFrames = 2048;

// Appends the low bytes of v, lowest first, as WAV expects: 48000 in 4 bytes becomes 80 BB 00 00.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// The files live in a folder of their own for the whole run.
struct Files
{
    std::string folder;
    std::vector<std::string> paths;

    Files()
    {
        // mkdtemp replaces the X's in place, so it needs a writable buffer that lives until the
        // name is copied into folder.
        std::string patternText = zevoTempPath("zevo_open_bench_XXXXXX");
        char* pattern = &patternText[0];
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        std::vector<unsigned char> bytes = { 'R', 'I', 'F', 'F' };
        // The RIFF size leaves out the first 8 bytes: 36 + 4096 = 4132 for a file of 4140 bytes.
        put(bytes, 36 + kFrames * 2, 4);
        bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
        put(bytes, 16, 4);
        // Format 1 is PCM, then one channel; 16-bit mono gives 2 bytes per frame and 48000 * 2 =
        // 96000 bytes per second.
        put(bytes, 1, 2);
        put(bytes, 1, 2);
        put(bytes, 48000, 4);
        put(bytes, 96000, 4);
        put(bytes, 2, 2);
        put(bytes, 16, 2);
        bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
        put(bytes, kFrames * 2, 4);
        // A sawtooth: i * 31 reaches 32767 at i = 1057 and wraps to -32738 at the next frame.
        for (unsigned int i = 0; i < kFrames; i++)
            put(bytes, (uint32_t)(int16_t)(i * 31), 2);
        for (int i = 0; i < kFiles; i++) {
            std::string path = folder + "/s" + std::to_string(i) + ".wav";
            FILE* f = fopen(path.c_str(), "wb");
            if (f) {
                fwrite(bytes.data(), 1, bytes.size(), f);
                fclose(f);
            }
            paths.push_back(path);
        }
    }
    ~Files()
    {
        // The files go first, since rmdir removes only an empty directory.
        for (const std::string& p : paths)
            unlink(p.c_str());
        rmdir(folder.c_str());
    }
};

Files& files()
{
    static Files f;
    return f;
}

std::mutex gMutex;
std::condition_variable gDone;
int gFinished = 0;
int gFailed = 0;

// Failed opens count as finished too, otherwise one bad file would leave the waiting thread
// blocked for good.
ZEVO_RESULT onOpened(ZEVO_SOUND*, ZEVO_RESULT result)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFinished++;
    if (result != ZEVO_OK)
        gFailed++;
    gDone.notify_all();
    return ZEVO_OK;
}

System* makeSystem()
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->init(8, 0, nullptr);
    return system;
}

void releaseAll(std::vector<Sound*>& sounds)
{
    for (Sound* s : sounds)
        if (s)
            s->release();
    // Emptied so that the next batch starts from zero and no sound is released twice.
    sounds.clear();
}

void BM_OpenBlocking(benchmark::State& state)
{
    Files& f = files();
    System* system = makeSystem();
    std::vector<Sound*> sounds;
    for (auto _ : state) {
        for (const std::string& path : f.paths) {
            Sound* sound = nullptr;
            if (system->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound) != ZEVO_OK) {
                state.SkipWithError("open failed");
                break;
            }
            sounds.push_back(sound);
        }
        state.PauseTiming();
        releaseAll(sounds);
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
    system->release();
}

void BM_OpenNonBlocking(benchmark::State& state)
{
    Files& f = files();
    const int threads = (int)state.range(0);
    System* system = makeSystem();
    std::vector<Sound*> sounds;
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.nonblockcallback = onOpened;
    for (auto _ : state) {
        {
            // Reset before the first open is queued; done later, it could wipe out a callback that
            // had already arrived and the wait would not end.
            std::lock_guard<std::mutex> lock(gMutex);
            gFinished = 0;
            gFailed = 0;
        }
        int index = 0;
        for (const std::string& path : f.paths) {
            // Deals the files out in turn: with 5 threads, files 0 to 4 go to indices 0 to 4 and
            // file 5 to 0 again, 200 files each.
            exinfo.asyncthreadindex = index++ % threads;
            Sound* sound = nullptr;
            // A refused call leaves the loop without adding a sound, so the wait below covers only
            // those queued, and the size check then reports the failure.
            if (system->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound) != ZEVO_OK)
                break;
            sounds.push_back(sound);
        }
        // Time to all ready: every open thread has called back.
        {
            std::unique_lock<std::mutex> lock(gMutex);
            // The condition is tested under the lock before sleeping, so callbacks that came in
            // during queueing are not missed.
            gDone.wait(lock, [&] { return gFinished >= (int)sounds.size(); });
            if (gFailed || (int)sounds.size() != kFiles)
                state.SkipWithError("open failed");
        }
        state.PauseTiming();
        releaseAll(sounds);
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
    system->release();
}

} // namespace

// Wall-clock time, because work done on the open threads would not show in this thread's processor
// time.
BENCHMARK(BM_OpenBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenNonBlocking)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

