// The VST host unit with a copy-through effect against units of the engine's own doing the same copy (1,024
// frames, stereo and 6 to 2), and the record pump moving 44.1 kHz stereo into a 48 kHz sound once per mix step.
// The pump is reported as CPU microseconds per second of audio (1% of a core is 10,000).
#include "zevo.h"
#include "zevo_dsp_vstplugin.h"
#include "zevo_kernels.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_pan.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zevo_test_paths {
extern const char VST_PLUGINS[];
}

using namespace Zevo;

namespace {

const unsigned int kFrames = 1024;

/// The engine's own unit doing the host's work without an effect: stereo copied through in one copy, more
/// channels folded by the engine's mix kernel through the host's downmix matrix, whose left row is written to both
/// outputs. The one-copy stereo unit is the least any unit can do: the host moves the same frames into the
/// effect's channel buffers and back around the effect's own copy.
float gMatrix[2 * 32];

ZEVO_RESULT copyProcess(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                        ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY)
        return ZEVO_OK;
    const int I = in->buffernumchannels[0];
    const float* src = in->buffers[0];
    float* dst = out->buffers[0];
    if (I == 2) {
        memcpy(dst, src, sizeof(float) * length * 2);
        return ZEVO_OK;
    }
    gVectorKernels.mixMatrix(src, dst, length, gMatrix, I, 2, 1);
    return ZEVO_OK;
}

struct Engine
{
    Engine()
    {
        createSystem(&system);
        system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        system->init(8, 0, nullptr);
        s = (SystemI*)system;
    }
    ~Engine() { system->release(); }
    System* system = nullptr;
    SystemI* s = nullptr;
};

/// A block's input, its output and a spare block, each on a cache line and at its own offset within a page. The
/// C library's copy of a few kilobytes runs some thirty times slower on this machine's processors when its
/// destination lies 16 bytes past its source modulo 4096, as two vectors the heap put side by side can: the
/// baseline then measures that rather than a copy.
struct Blocks
{
    explicit Blocks(int inChannels)
    {
        const size_t page = 1024; // floats
        const size_t inFloats = (size_t)kFrames * (size_t)inChannels, outFloats = (size_t)kFrames * 2;
        const size_t outAt = (inFloats + page - 1) / page * page + page / 4;
        const size_t spareAt = (outAt + outFloats + page - 1) / page * page + page / 2;
        storage.assign(spareAt + outFloats + 16, 0.0f);
        float* base = (float*)(((uintptr_t)storage.data() + 63) & ~(uintptr_t)63);
        in = base;
        out = base + outAt;
        spare = base + spareAt;
        for (size_t i = 0; i < inFloats; i++)
            in[i] = 0.25f;
    }
    std::vector<float> storage;
    float* in;
    float* out;
    float* spare;
};

void runUnit(benchmark::State& state, DSPI* unit, int inChannels)
{
    Blocks blocks(inChannels);
    int inCount = inChannels, outCount = 2;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = blocks.in;
    float* outBuffer = blocks.out;
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inCount, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outCount, &outMask, &outBuffer, 0};
    ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
    for (auto _ : state) {
        d->process(&unit->mState, kFrames, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM);
        benchmark::DoNotOptimize(blocks.out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kFrames);
}

void BM_VSTHostCopy(benchmark::State& state)
{
    Engine e;
    unsigned int handle = 0;
    if (e.system->loadPlugin((std::string(zevo_test_paths::VST_PLUGINS) + "/libzevo_test_vst_copy.so").c_str(),
                             &handle)
        != ZEVO_OK) {
        state.SkipWithError("no test effect");
        return;
    }
    DSP* dsp = nullptr;
    e.system->createDSPByPlugin(handle, &dsp);
    runUnit(state, DSPI::resolve(dsp), (int)state.range(0));
    dsp->release();
}
BENCHMARK(BM_VSTHostCopy)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_BuiltinCopy(benchmark::State& state)
{
    Engine e;
    Pan* from = nullptr;
    Pan* to = nullptr;
    e.s->getChannelLayout(ZEVO_SPEAKERMODE_5POINT1, &from);
    e.s->getChannelLayout(ZEVO_SPEAKERMODE_STEREO, &to);
    memset(gMatrix, 0, sizeof(gMatrix));
    from->getMatrix(to, 1.0f, 32, gMatrix);
    memcpy(gMatrix + 32, gMatrix, sizeof(float) * 32);
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    strcpy(d.name, "copy");
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.process = copyProcess;
    DSP* dsp = nullptr;
    e.system->createDSP(&d, &dsp);
    runUnit(state, DSPI::resolve(dsp), (int)state.range(0));
    dsp->release();
}
BENCHMARK(BM_BuiltinCopy)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

// The host's own cost per block: in each iteration the host unit processes a stereo block, the effect alone does
// what the host asks of it for that block (start, process and stop for each chunk of the shared buffers), and
// the engine's one-copy unit processes the same block; each is run a batch of times so that the clock's own cost
// stays small. Host minus effect is what the host itself spends, set against the one-copy unit measured in the
// same iteration. The channel buffers make the host move every frame twice (split into them, joined back from
// them), so two plain copies of the block, also measured in the same iteration, are the least it can cost; with
// the clear of the effect's output buffers before the block (the C library's fill of the two buffers, also timed
// in the same iteration) they are the host's bound.
void BM_VSTHostOwnCostAgainstBuiltin(benchmark::State& state)
{
    Engine e;
    unsigned int handle = 0;
    if (e.system->loadPlugin((std::string(zevo_test_paths::VST_PLUGINS) + "/libzevo_test_vst_copy.so").c_str(),
                             &handle)
        != ZEVO_OK) {
        state.SkipWithError("no test effect");
        return;
    }
    DSP* host = nullptr;
    e.system->createDSPByPlugin(handle, &host);
    ZEVO_DSP_DESCRIPTION copy;
    memset(&copy, 0, sizeof(copy));
    copy.sdkversion = 110;
    strcpy(copy.name, "copy");
    copy.numinputbuffers = 1;
    copy.numoutputbuffers = 1;
    copy.process = copyProcess;
    DSP* builtin = nullptr;
    e.system->createDSP(&copy, &builtin);
    if (!host || !builtin || !e.s->mVSTHost) {
        state.SkipWithError("no units");
        return;
    }
    Blocks blocks(2);
    int inCount = 2, outCount = 2;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = blocks.in;
    float* outBuffer = blocks.out;
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inCount, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outCount, &outMask, &outBuffer, 0};
    DSPI* hostUnit = DSPI::resolve(host);
    DSPI* builtinUnit = DSPI::resolve(builtin);
    Vst2Effect* effect = ((DSPVSTPlugin*)DSPI::resolve(host))->mEffect;
    VSTHostEngineData* shared = (VSTHostEngineData*)e.s->mVSTHost;
    const int batch = 64;
    const auto seconds = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    };
    double hostTime = 0.0, effectTime = 0.0, builtinTime = 0.0, twoCopiesTime = 0.0, clearTime = 0.0;
    // Read through a volatile so that the fill is the library's, not an inline string store of a known size.
    volatile size_t clearBytes = sizeof(float) * 2 * VSTHostEngineData::FRAMES;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++)
            hostUnit->mClass.mDescription->process(&hostUnit->mState, kFrames, &inArray, &outArray, 0,
                                                   ZEVO_DSP_PROCESS_PERFORM);
        benchmark::ClobberMemory();
        hostTime += seconds(t);
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++) {
            for (unsigned int done = 0; done < kFrames; done += VSTHostEngineData::FRAMES) {
                effect->dispatcher(effect, 71, 0, 0, nullptr, 0.0f);
                effect->processReplacing(effect, shared->mInputs, shared->mOutputs, VSTHostEngineData::FRAMES);
                effect->dispatcher(effect, 72, 0, 0, nullptr, 0.0f);
            }
            benchmark::ClobberMemory();
        }
        effectTime += seconds(t);
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++)
            builtinUnit->mClass.mDescription->process(&builtinUnit->mState, kFrames, &inArray, &outArray, 0,
                                                      ZEVO_DSP_PROCESS_PERFORM);
        benchmark::ClobberMemory();
        builtinTime += seconds(t);
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++) {
            memcpy(blocks.spare, blocks.in, sizeof(float) * kFrames * 2);
            benchmark::ClobberMemory();
            memcpy(blocks.out, blocks.spare, sizeof(float) * kFrames * 2);
            benchmark::ClobberMemory();
        }
        twoCopiesTime += seconds(t);
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++) {
            memset(shared->mOutputs[0], 0, clearBytes);
            benchmark::ClobberMemory();
        }
        clearTime += seconds(t);
        benchmark::DoNotOptimize(blocks.out);
    }
    const double processed = double(state.iterations()) * batch;
    state.counters["host_ns"] = 1e9 * hostTime / processed;
    state.counters["effect_ns"] = 1e9 * effectTime / processed;
    state.counters["builtin_ns"] = 1e9 * builtinTime / processed;
    state.counters["host_own_vs_builtin"] = (hostTime - effectTime) / builtinTime;
    state.counters["two_copies_ns"] = 1e9 * twoCopiesTime / processed;
    state.counters["two_copies_vs_builtin"] = twoCopiesTime / builtinTime;
    state.counters["host_own_vs_two_copies"] = (hostTime - effectTime) / twoCopiesTime;
    state.counters["clear_ns"] = 1e9 * clearTime / processed;
    state.counters["host_own_vs_bound"] = (hostTime - effectTime) / (twoCopiesTime + clearTime);
    host->release();
    builtin->release();
}
BENCHMARK(BM_VSTHostOwnCostAgainstBuiltin)->Unit(benchmark::kMicrosecond);

// ---- Record pump ----

const int kDeviceRate = 44100;
const int kRingFrames = 44100;
std::vector<short> gRing((size_t)kRingFrames * 2);
unsigned int gCursor = 0;

ZEVO_RESULT one(ZEVO_OUTPUT_STATE*, int* n)
{
    *n = 1;
    return ZEVO_OK;
}
ZEVO_RESULT initStereo(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                       ZEVO_SOUND_FORMAT* format, int, int, void*)
{
    *mode = ZEVO_SPEAKERMODE_STEREO;
    *channels = 2;
    *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
    return ZEVO_OK;
}
ZEVO_RESULT recordOne(ZEVO_OUTPUT_STATE*, int* n, int* changed)
{
    *n = 1;
    *changed = 0;
    return ZEVO_OK;
}
ZEVO_RESULT recordInfo(ZEVO_OUTPUT_STATE*, int, char* name, int, ZEVO_GUID* guid, int* rate, ZEVO_SPEAKERMODE*,
                       int* channels)
{
    name[0] = 0;
    memset(guid, 0, sizeof(*guid));
    guid->Data1 = 1;
    *rate = kDeviceRate;
    *channels = 2;
    return ZEVO_OK;
}
ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE*, RecordInfo* record)
{
    record->mRecordFormat = ZEVO_SOUND_FORMAT_PCM16;
    record->mRecordRate = kDeviceRate;
    record->mRecordChannels = 2;
    record->mRecordBufferLength = kRingFrames;
    return ZEVO_OK;
}
ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE*, RecordInfo*) { return ZEVO_OK; }
ZEVO_RESULT recordPosition(ZEVO_OUTPUT_STATE*, RecordInfo*, unsigned int* pcm)
{
    *pcm = gCursor;
    return ZEVO_OK;
}
ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE*, RecordInfo*, unsigned int offset, unsigned int length, void** p1,
                       void** p2, unsigned int* l1, unsigned int* l2)
{
    const unsigned int size = (unsigned int)(gRing.size() * 2);
    offset %= size;
    *p1 = (char*)gRing.data() + offset;
    *l1 = offset + length > size ? size - offset : length;
    *p2 = offset + length > size ? gRing.data() : nullptr;
    *l2 = length - *l1;
    return ZEVO_OK;
}

void BM_RecordPump44kStereo(benchmark::State& state)
{
    for (size_t i = 0; i < gRing.size(); i++)
        gRing[i] = (short)(i * 37);
    gCursor = 0;
    System* system = nullptr;
    createSystem(&system);
    SystemI* s = (SystemI*)system;
    s->initPlugins();
    ZEVO_OUTPUT_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.apiversion = 2;
    d.name = "Bench Capture";
    d.getnumdrivers = one;
    d.init = initStereo;
    d.outputtype = 103;
    d.record_getnumdrivers = recordOne;
    d.record_getdriverinfo = recordInfo;
    d.record_start = recordStart;
    d.record_stop = recordStop;
    d.record_getposition = recordPosition;
    d.record_lock = recordLock;
    unsigned int handle = 0;
    s->mPluginFactory->registerOutputEx(&d, &handle);
    system->setOutputByPlugin(handle);
    system->init(4, ZEVO_INIT_MIX_FROM_UPDATE, nullptr);
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    ex.format = ZEVO_SOUND_FORMAT_PCM16;
    ex.numchannels = 2;
    ex.defaultfrequency = 48000;
    ex.length = 48000 * 10 * 4;
    SoundI* sound = nullptr;
    s->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE, &ex, &sound);
    if (s->recordStart(0, sound, true) != ZEVO_OK) {
        state.SkipWithError("no recording");
        return;
    }
    RecordInfo* record = s->mRecordDriverCache[0].mRecording;
    // One engine block of 1,024 frames at 48 kHz each step: the device moves on 940.8 frames.
    unsigned long long deviceFrames = 0;
    unsigned long long steps = 0;
    for (auto _ : state) {
        steps++;
        deviceFrames = steps * kFrames * kDeviceRate / 48000;
        gCursor = (unsigned int)(deviceFrames % kRingFrames);
        s->mOutput->recordUpdate(record);
    }
    const double audioSeconds = (double)steps * kFrames / 48000.0;
    state.counters["cpu_us_per_audio_s"]
        = benchmark::Counter(audioSeconds * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    s->recordStop(0);
    sound->release();
    system->release();
}
BENCHMARK(BM_RecordPump44kStereo)->Unit(benchmark::kMicrosecond);

} // namespace
