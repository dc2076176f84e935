// Graph execution of 1,000 units in one mix: 500 generators each feeding an effect, all summed by one
// head. Half of the generators are inactive, so half of the effects are found idle and skipped.
// Reported as CPU microseconds per second of audio (48 kHz, 1,024-frame blocks). And one block beside
// thousands of channel groups with nothing to mix. And a unit's public parameter set among many live units.
#include "zevo.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_graph.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Zevo;

namespace {

const unsigned int kBlock = 1024;
const int kRate = 48000;

ZEVO_RESULT constantSource(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY* out,
                           int, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = 2;
            out->bufferchannelmask[0] = 0;
            out->speakermode = ZEVO_SPEAKERMODE_STEREO;
        }
        return ZEVO_OK;
    }
    float* samples = out->buffers[0];
    for (unsigned int k = 0; k < length * 2; k++)
        samples[k] = 0.001f;
    return ZEVO_OK;
}

ZEVO_RESULT halfGain(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                     int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (in && out) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = in->bufferchannelmask[0];
            out->speakermode = in->speakermode;
        }
        return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
    }
    const unsigned int count = length * (unsigned int)in->buffernumchannels[0];
    for (unsigned int k = 0; k < count; k++)
        out->buffers[0][k] = in->buffers[0][k] * 0.5f;
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION describe(const char* name, int inputs, ZEVO_DSP_PROCESS_CALLBACK process)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.numinputbuffers = inputs;
    d.numoutputbuffers = 1;
    d.process = process;
    return d;
}

void BM_MixThousandUnits(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        return;
    }
    SystemI* s = (SystemI*)system;
    ZEVO_DSP_DESCRIPTION sourceDescription = describe("Bench Source", 0, constantSource);
    ZEVO_DSP_DESCRIPTION gainDescription = describe("Bench Gain", 1, halfGain);

    DSPI* head = nullptr;
    s->createDSPByType(1, &head);
    head->setChannelFormat(0, 2, 0);
    head->setActive(true, true);
    std::vector<DSPI*> units;
    const int pairs = (int)state.range(0) / 2;
    for (int i = 0; i < pairs; i++) {
        DSPI* source = nullptr;
        DSPI* effect = nullptr;
        s->createDSP(&sourceDescription, &source);
        s->createDSP(&gainDescription, &effect);
        source->setActive(i % 2 == 0, true);
        effect->setActive(true, true);
        effect->addInput(source, nullptr, 0, true, nullptr);
        head->addInput(effect, nullptr, 0, true, nullptr);
        units.push_back(source);
        units.push_back(effect);
    }

    int pass = 0;
    for (auto _ : state) {
        DSPBufferHandle result;
        mixDSPGraph(s, head, kBlock, ++pass, &result);
        benchmark::DoNotOptimize(result.getBuffer());
    }
    const double audioSeconds = (double)state.iterations() * kBlock / kRate;
    state.counters["cpu_us_per_audio_s"]
        = benchmark::Counter(audioSeconds * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["units"] = (double)(units.size() + 1);

    for (DSPI* unit : units)
        unit->release();
    head->release();
    system->release();
}
BENCHMARK(BM_MixThousandUnits)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// One block of a bus holding `range(0)` channel groups, as an event runtime makes one per instance, of which
/// eight play a tone and the others hold nothing (their voices virtual, or not started yet): what the mixer
/// pays per group that has nothing to mix. With `range(1)` the graph changes before each block, so that the
/// mixer walks it anew (a frame that starts instances), otherwise it re-clocks the jobs it has.
void BM_MixBesideEmptyGroups(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(64, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        return;
    }
    SystemI* s = (SystemI*)system;
    ChannelGroup* master = nullptr;
    ChannelGroup* bus = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("bus", &bus);
    std::vector<ChannelGroup*> groups((size_t)state.range(0));
    for (ChannelGroup*& group : groups) {
        system->createChannelGroup("instance", &group);
        bus->addGroup(group, true, nullptr);
    }
    std::vector<DSP*> tones;
    for (size_t i = 0; i < 8 && i < groups.size(); i++) {
        DSP* tone = nullptr;
        system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &tone);
        Channel* channel = nullptr;
        system->playDSP(tone, groups[i * groups.size() / 8], false, &channel);
        tones.push_back(tone);
    }
    system->update();
    DSP* head = nullptr;
    master->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head);
    const bool walk = state.range(1) != 0;
    int pass = 0;
    for (auto _ : state) {
        if (walk)
            __atomic_store_n(&s->mDSPJobList.mDirty, 1, __ATOMIC_RELAXED);
        DSPBufferHandle result;
        mixDSPGraph(s, DSPI::resolve(head), kBlock, ++pass, &result);
        benchmark::DoNotOptimize(result.getBuffer());
    }
    state.counters["groups"] = (double)groups.size();
    for (ChannelGroup* group : groups)
        group->release();
    bus->release();
    for (DSP* tone : tones)
        tone->release();
    system->release();
}
BENCHMARK(BM_MixBesideEmptyGroups)
    ->ArgsProduct({ { 5000, 40000 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);

/// A public parameter set on a unit while `range(0)` other units live: what the handle check costs a game
/// that drives its units every frame (the check finds the unit by its handle's slot and generation before
/// reading it).
void BM_PublicParameterSet(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(64, 0, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<DSP*> others((size_t)state.range(0));
    for (DSP*& unit : others)
        system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &unit);
    DSP* unit = nullptr;
    system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &unit);
    float cutoff = 1000.0f;
    for (auto _ : state) {
        cutoff = cutoff > 9000.0f ? 1000.0f : cutoff + 1.0f;
        benchmark::DoNotOptimize(unit->setParameterFloat(0, cutoff));
    }
    unit->release();
    for (DSP* other : others)
        other->release();
    system->release();
}
BENCHMARK(BM_PublicParameterSet)->Arg(0)->Arg(10000)->Unit(benchmark::kNanosecond);

} // namespace

