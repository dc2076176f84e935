// One engine update with many playing channels, most of them virtual: the per-channel work, the sorted-list
// pass that swaps virtual and real voices, and a muting sound group that fades its surplus.
// Reported as CPU microseconds per update of the calling thread; mixing runs on the output's own thread.
// And one update beside few and many groups that play nothing, each with a panner (as a game's created, not
// started 3D events leave them): two engines side by side, each side's median and their ratio.
#include "bench_minimal.h"
#include "zevo.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// A one-second 16-bit mono WAV image of a quiet constant.
std::vector<unsigned char> wavImage()
{
    const unsigned int frames = 48000;
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    put(out, 36 + frames * 2, 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, 48000, 4);
    put(out, 96000, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put(out, frames * 2, 4);
    for (unsigned int i = 0; i < frames; i++)
        put(out, 1000, 2);
    return out;
}

void BM_UpdateWithPlayingChannels(benchmark::State& state)
{
    const int channels = (int)state.range(0);
    const bool grouped = state.range(1) != 0;
    System* system = nullptr;
    if (createSystem(&system) != ZEVO_OK || system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND) != ZEVO_OK
        || system->init(channels, 0, nullptr) != ZEVO_OK) {
        state.SkipWithError("no engine");
        if (system)
            system->release();
        return;
    }
    SystemI* systemi = nullptr;
    SystemI::validate(system, &systemi, nullptr);

    std::vector<unsigned char> image = wavImage();
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)image.size();
    Sound* sound = nullptr;
    if (system->createSound((const char*)image.data(), ZEVO_OPENMEMORY | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D, &exinfo,
                            &sound)
        != ZEVO_OK) {
        state.SkipWithError("no sound");
        system->release();
        return;
    }
    if (grouped && systemi) {
        SoundGroupI* group = nullptr;
        SoundI* soundi = nullptr;
        if (systemi->createSoundGroup("bench", &group) == ZEVO_OK && SoundI::validate(sound, &soundi) == ZEVO_OK) {
            group->mMaxAudible = channels / 4;
            group->mMaxAudibleBehavior = SOUNDGROUP_BEHAVIOR_MUTE;
            group->mMuteFadeSpeed = 0.5f;
            SoundGroupI::assignGroup(systemi, soundi, group);
        }
    }
    for (int i = 0; i < channels; i++) {
        Channel* channel = nullptr;
        if (system->playSound(sound, nullptr, false, &channel) == ZEVO_OK)
            channel->setPriority(i % 257);
    }
    system->update();
    for (auto _ : state)
        system->update();
    sound->release();
    system->release();
}

/// An engine mixing on its own thread with `count` groups under the master, each with a panner placed in 3D
/// and no voice.
struct IdleGroups
{
    System* system = nullptr;
    bool make(int count)
    {
        if (createSystem(&system) != ZEVO_OK || system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND) != ZEVO_OK
            || system->init(64, 0, nullptr) != ZEVO_OK)
            return false;
        for (int i = 0; i < count; i++) {
            ChannelGroup* group = nullptr;
            DSP* panner = nullptr;
            if (system->createChannelGroup("idle", &group) != ZEVO_OK
                || system->createDSPByType(ZEVO_DSP_TYPE_PAN, &panner) != ZEVO_OK
                || group->addDSP(0, panner) != ZEVO_OK)
                return false;
        }
        return system->update() == ZEVO_OK;
    }
    ~IdleGroups()
    {
        if (system)
            system->release();
    }
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void BM_UpdateBesideIdlePannedGroups(benchmark::State& state)
{
    const int fewCount = ZevoBench::sized(500, 5), manyCount = ZevoBench::sized(16000, 160);
    IdleGroups few, many;
    if (!few.make(fewCount) || !many.make(manyCount)) {
        state.SkipWithError("no engine");
        return;
    }
    auto timed = [](System* system) {
        const auto start = std::chrono::steady_clock::now();
        system->update();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> fewTimes, manyTimes;
    for (auto _ : state) {
        fewTimes.push_back(timed(few.system));
        manyTimes.push_back(timed(many.system));
    }
    const double a = medianOf(fewTimes), b = medianOf(manyTimes);
    state.counters["us_" + std::to_string(fewCount)] = a * 1e6;
    state.counters["us_" + std::to_string(manyCount)] = b * 1e6;
    state.counters["ratio"] = a > 0 ? b / a : 0.0;
}

} // namespace

BENCHMARK(BM_UpdateBesideIdlePannedGroups)
    ->Iterations(ZevoBench::iterations(300))
    ->Repetitions(ZevoBench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithPlayingChannels)
    ->Args({ 64, 0 })
    ->Args({ 512, 0 })
    ->Args({ 512, 1 })
    ->Unit(benchmark::kMicrosecond);

