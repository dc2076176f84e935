// The VST host unit over VST 2 effects of our own that the build makes for these tests: registration from a
// library's entry point, the effect's parameters, processing with downmix and pass-through, chunking, and the
// per-engine processing buffers.
#include "zevo.h"
#include "zevo_dsp_vstplugin.h"
#include "zevo_pan.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include "../zevo_test_support.h"
#include "vst/zevo_test_vst_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace zevo_test_paths {
extern const char VST_PLUGINS[];
}

namespace {

using namespace Zevo;

typedef ZevoTestVSTLog EffectLog;

std::string library(const char* name) { return std::string(zevo_test_paths::VST_PLUGINS) + "/" + name; }

EffectLog* logOf(const char* name)
{
    void* handle = dlopen(library(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    EffectLog* log = handle ? (EffectLog*)dlsym(handle, "zevo_test_vst_log") : nullptr;
    if (handle)
        dlclose(handle);
    return log;
}

struct Engine
{
    Engine()
    {
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
        s = (SystemI*)system;
    }
    ~Engine() { EXPECT_EQ(system->release(), ZEVO_OK); }
    unsigned int load(const char* name)
    {
        unsigned int handle = 0;
        EXPECT_EQ(system->loadPlugin(library(name).c_str(), &handle), ZEVO_OK) << name;
        return handle;
    }
    DSPVSTPlugin* unit(unsigned int handle)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByPlugin(handle, &dsp), ZEVO_OK);
        return (DSPVSTPlugin*)DSPI::resolve(dsp);
    }
    /// Releases a unit and lets the engine finish the release.
    void release(DSPVSTPlugin* unit)
    {
        EXPECT_EQ((DSPI::publicHandle(unit))->release(), ZEVO_OK);
        EXPECT_EQ(system->update(), ZEVO_OK);
    }
    System* system = nullptr;
    SystemI* s = nullptr;
};

TEST(VSTHost, EffectsRegisterUnderTheirNameOrFileNameAndTheNewestTakesTypeFifteen)
{
    Engine e;
    const unsigned int copy = e.load("libzevo_test_vst_copy.so");
    ASSERT_NE(copy, 0u);
    const ZEVO_DSP_DESCRIPTION* description = nullptr;
    ASSERT_EQ(e.system->getDSPInfoByPlugin(copy, &description), ZEVO_OK);
    EXPECT_STREQ(description->name, "VST Copy Through");
    EXPECT_EQ(description->version, 0x10203u);
    DSP* byType = nullptr;
    ASSERT_EQ(e.system->createDSPByType(ZEVO_DSP_TYPE_PLUGIN_HOST, &byType), ZEVO_OK);
    char name[64];
    ASSERT_EQ(byType->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "VST Copy Through");
    ASSERT_EQ(byType->release(), ZEVO_OK);

    // Without a name of its own the effect is named after its file, without the ".so" or the ".dll" asked for.
    const unsigned int mono = e.load("libzevo_test_vst_mono.so");
    ASSERT_EQ(e.system->getDSPInfoByPlugin(mono, &description), ZEVO_OK);
    EXPECT_STREQ(description->name, "VST libzevo_test_vst_mono");
    ASSERT_EQ(e.system->createDSPByType(ZEVO_DSP_TYPE_PLUGIN_HOST, &byType), ZEVO_OK);
    ASSERT_EQ(byType->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "VST libzevo_test_vst_mono") << "the newest effect fills type 15";
    ASSERT_EQ(byType->release(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);

    Engine other;
    unsigned int handle = 0;
    // A bare name gets ".dll", which loads "libzevo_test_vst_mono.so"; the name drops the ".dll" again.
    ASSERT_EQ(other.system->loadPlugin((std::string(zevo_test_paths::VST_PLUGINS) + "/zevo_test_vst_mono").c_str(),
                                       &handle),
              ZEVO_OK);
    ASSERT_EQ(other.system->getDSPInfoByPlugin(handle, &description), ZEVO_OK);
    EXPECT_STREQ(description->name, "VST zevo_test_vst_mono");
}

TEST(VSTHost, EveryEffectParameterBecomesAFloatParameterOfTheUnit)
{
    Engine e;
    const unsigned int copy = e.load("libzevo_test_vst_copy.so");
    DSPVSTPlugin* unit = e.unit(copy);
    ASSERT_NE(unit, nullptr);
    DSP* dsp = DSPI::publicHandle(unit);
    int count = 0;
    ASSERT_EQ(dsp->getNumParameters(&count), ZEVO_OK);
    ASSERT_EQ(count, 3);
    const struct
    {
        const char* name;
        const char* label;
        float value;
    } expected[] = {{"Drive", "dB", 0.25f}, {"Tone", "Hz", 0.5f}, {"Mix", "%", 0.75f}};
    for (int i = 0; i < 3; i++) {
        ZEVO_DSP_PARAMETER_DESC* desc = nullptr;
        ASSERT_EQ(dsp->getParameterInfo(i, &desc), ZEVO_OK);
        EXPECT_EQ(desc->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
        EXPECT_STREQ(desc->name, expected[i].name);
        EXPECT_STREQ(desc->label, expected[i].label);
        EXPECT_EQ(desc->floatdesc.min, 0.0f);
        EXPECT_EQ(desc->floatdesc.max, 1.0f);
        EXPECT_EQ(desc->floatdesc.defaultval, expected[i].value);
    }
    ASSERT_EQ(dsp->setParameterFloat(1, 0.9f), ZEVO_OK);
    float value = 0.0f;
    char text[32] = "";
    ASSERT_EQ(unit->getParameterFloatVST(1, &value, text), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 0.9f);
    EXPECT_STREQ(text, "shown");

    // The editor: its size, and open and close where the effect has one.
    int width = 0, height = 0;
    ASSERT_EQ(dsp->getInfo(nullptr, nullptr, nullptr, &width, &height), ZEVO_OK);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 100);
    EffectLog* log = logOf("libzevo_test_vst_copy.so");
    ASSERT_NE(log, nullptr);
    int sentinel = 0;
    ASSERT_EQ(unit->hook(DSP_HOOK_EDITOR, &sentinel, (void*)1), ZEVO_OK);
    EXPECT_EQ(log->editorOpen, 1);
    EXPECT_TRUE(unit->mEditorOpen);
    const int before = log->numOpcodes;
    ASSERT_EQ(unit->hook(DSP_HOOK_UPDATE, nullptr, nullptr), ZEVO_OK);
    ASSERT_EQ(log->numOpcodes, before + 1);
    EXPECT_EQ(log->opcodes[before], VST2_EDIT_IDLE);
    ASSERT_EQ(unit->hook(DSP_HOOK_EDITOR, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(log->editorOpen, 0);
    e.release(unit);
}

TEST(VSTHost, ALibraryWhoseEntryReturnsNoEffectIsRefused)
{
    Engine e;
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    unsigned int handle = 7;
    EXPECT_EQ(e.system->loadPlugin(library("libzevo_test_vst_badmagic.so").c_str(), &handle), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(capture.contains("No Zevo symbols found in dynamic library"));
    DSP* byType = nullptr;
    EXPECT_NE(e.system->createDSPByType(ZEVO_DSP_TYPE_PLUGIN_HOST, &byType), ZEVO_OK);
}

/// Runs a unit's processing step on interleaved blocks.
ZEVO_RESULT run(DSPVSTPlugin* unit, const std::vector<float>& in, int inChannels, std::vector<float>& out,
                int outChannels, unsigned int frames)
{
    out.assign((size_t)frames * (size_t)outChannels, -9.0f);
    int inCount = inChannels, outCount = outChannels;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = (float*)in.data();
    float* outBuffer = out.data();
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inCount, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outCount, &outMask, &outBuffer, 0};
    return unit->process(frames, &inArray, &outArray, ZEVO_DSP_PROCESS_PERFORM);
}

std::vector<float> frames(unsigned int count, int channels)
{
    std::vector<float> v((size_t)count * (size_t)channels);
    for (unsigned int f = 0; f < count; f++)
        for (int c = 0; c < channels; c++)
            v[(size_t)f * channels + c] = (float)(c + 1) * 0.1f + (float)f * 0.0001f;
    return v;
}

/// The engine's default gains from a speaker mode of `channels` channels to stereo, `channels` per output.
bool stereoFold(Engine& e, ZEVO_SPEAKERMODE mode, int channels, float* matrix)
{
    Pan* from = nullptr;
    Pan* to = nullptr;
    return e.s->getChannelLayout(mode, &from) == ZEVO_OK
           && e.s->getChannelLayout(ZEVO_SPEAKERMODE_STEREO, &to) == ZEVO_OK && from && to
           && from->getMatrix(to, 1.0f, channels, matrix) == ZEVO_OK;
}

TEST(VSTHost, InputsTheEffectCannotTakeAreDownmixedOrPassedThrough)
{
    Engine e;
    DSPVSTPlugin* stereo = e.unit(e.load("libzevo_test_vst_copy.so"));
    DSPVSTPlugin* mono = e.unit(e.load("libzevo_test_vst_mono.so"));
    ASSERT_TRUE(stereo && mono);
    const unsigned int n = 64;
    std::vector<float> out;

    // Stereo through a stereo effect: unchanged.
    std::vector<float> in2 = frames(n, 2);
    ASSERT_EQ(run(stereo, in2, 2, out, 2, n), ZEVO_OK);
    EXPECT_EQ(out, in2);

    // Six channels to a stereo effect: the stereo downmix, its left channel on both outputs.
    std::vector<float> in6 = frames(n, 6);
    ASSERT_EQ(run(stereo, in6, 6, out, 2, n), ZEVO_OK);
    float matrix[12] = {};
    ASSERT_TRUE(stereoFold(e, ZEVO_SPEAKERMODE_5POINT1, 6, matrix));
    for (unsigned int f = 0; f < n; f += 13) {
        float left = 0.0f;
        for (int c = 0; c < 6; c++)
            left += matrix[c] * in6[(size_t)f * 6 + c];
        EXPECT_FLOAT_EQ(out[(size_t)f * 2], left) << f;
        EXPECT_FLOAT_EQ(out[(size_t)f * 2 + 1], left) << f;
    }
    EXPECT_NE(out[0], in6[0]) << "the downmix mixes more than the first channel";

    // Stereo to a mono effect: the average.
    ASSERT_EQ(run(mono, in2, 2, out, 1, n), ZEVO_OK);
    for (unsigned int f = 0; f < n; f += 7)
        EXPECT_FLOAT_EQ(out[f], 0.5f * (in2[(size_t)f * 2] + in2[(size_t)f * 2 + 1])) << f;

    // Mono into a stereo effect with a stereo output: refused, the input passes through.
    std::vector<float> in1 = frames(n, 1);
    EXPECT_EQ(run(stereo, in1, 1, out, 2, n), ZEVO_ERR_FORMAT);
    for (unsigned int f = 0; f < n; f += 5) {
        EXPECT_EQ(out[(size_t)f * 2], in1[f]);
        EXPECT_EQ(out[(size_t)f * 2 + 1], in1[f]);
    }
    // Stereo into a stereo effect with a mono output: refused too.
    EXPECT_EQ(run(stereo, in2, 2, out, 1, n), ZEVO_ERR_FORMAT);
    EXPECT_EQ(out[3], in2[6]);
    e.release(stereo);
    e.release(mono);
}

TEST(VSTHost, EveryFrameOfABlockIsConvertedWhateverItsLength)
{
    // The conversions take eight frames at a time: lengths around that step and a piece of 256 leave tails.
    Engine e;
    DSPVSTPlugin* stereo = e.unit(e.load("libzevo_test_vst_copy.so"));
    ASSERT_NE(stereo, nullptr);
    float matrix[12] = {};
    ASSERT_TRUE(stereoFold(e, ZEVO_SPEAKERMODE_5POINT1, 6, matrix));
    for (unsigned int n : {1u, 3u, 7u, 9u, 61u, 255u, 263u}) {
        std::vector<float> out;
        const std::vector<float> in2 = frames(n, 2);
        ASSERT_EQ(run(stereo, in2, 2, out, 2, n), ZEVO_OK);
        EXPECT_EQ(out, in2) << n;
        const std::vector<float> in6 = frames(n, 6);
        ASSERT_EQ(run(stereo, in6, 6, out, 2, n), ZEVO_OK);
        int matching = 0;
        for (unsigned int f = 0; f < n; f++) {
            // The same sum in the same order: the same float.
            float left = 0.0f;
            for (int c = 0; c < 6; c++)
                left += matrix[c] * in6[(size_t)f * 6 + c];
            matching += out[(size_t)f * 2] == left && out[(size_t)f * 2 + 1] == left;
        }
        EXPECT_EQ(matching, (int)n) << n;
    }
    // Another channel count folds through its own gains, and the first one through its own again.
    float quad[8] = {};
    ASSERT_TRUE(stereoFold(e, ZEVO_SPEAKERMODE_QUAD, 4, quad));
    for (const int channels : {4, 6}) {
        const unsigned int n = 40;
        const std::vector<float> in = frames(n, channels);
        std::vector<float> out;
        ASSERT_EQ(run(stereo, in, channels, out, 2, n), ZEVO_OK);
        const float* gains = channels == 4 ? quad : matrix;
        int matching = 0;
        for (unsigned int f = 0; f < n; f++) {
            float left = 0.0f;
            for (int c = 0; c < channels; c++)
                left += gains[c] * in[(size_t)f * channels + c];
            matching += out[(size_t)f * 2] == left && out[(size_t)f * 2 + 1] == left;
        }
        EXPECT_EQ(matching, (int)n) << channels;
    }
    e.release(stereo);
}

/// Floats that end where an inaccessible page begins: reading or writing one element past the end faults.
class TrappedFloats
{
public:
    explicit TrappedFloats(size_t count)
        : mPage((size_t)sysconf(_SC_PAGESIZE))
    {
        const size_t bytes = count * sizeof(float);
        mSize = (bytes + mPage - 1) / mPage * mPage + mPage;
        void* map = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mBase = map == MAP_FAILED ? nullptr : (char*)map;
        if (mBase && mprotect(mBase + mSize - mPage, mPage, PROT_NONE) != 0) {
            munmap(mBase, mSize);
            mBase = nullptr;
        }
        mData = mBase ? (float*)(mBase + mSize - mPage - bytes) : nullptr;
    }
    ~TrappedFloats()
    {
        if (mBase)
            munmap(mBase, mSize);
    }
    TrappedFloats(const TrappedFloats&) = delete;
    TrappedFloats& operator=(const TrappedFloats&) = delete;
    float* data() const { return mData; }

private:
    size_t mPage;
    size_t mSize = 0;
    char* mBase = nullptr;
    float* mData = nullptr;
};

TEST(VSTHost, EachChannelCountIsConvertedLikeTheScalarReference)
{
    // Effects of 1 to 8 channels that copy each output from the input of its number (or the last input) and, from
    // six outputs on, add 100 per output number; lengths around the vector steps (4 and 8 frames) and the pieces of
    // 256. One and two input channels reach the effect as they are; more are folded to stereo first, and the
    // effect's first output goes to every channel. Input and output end at an inaccessible page, so a conversion
    // that reads or writes past the block's last frame faults.
    Engine e;
    const struct
    {
        const char* library;
        int inputs, outputs;
        ZEVO_SPEAKERMODE mode;
    } effects[] = {{"libzevo_test_vst_mono.so", 1, 1, ZEVO_SPEAKERMODE_MONO},
                   {"libzevo_test_vst_copy.so", 2, 2, ZEVO_SPEAKERMODE_STEREO},
                   {"libzevo_test_vst_stereo_six.so", 2, 6, ZEVO_SPEAKERMODE_STEREO},
                   {"libzevo_test_vst_stereo_eight.so", 2, 8, ZEVO_SPEAKERMODE_STEREO},
                   {"libzevo_test_vst_six.so", 6, 6, ZEVO_SPEAKERMODE_5POINT1},
                   {"libzevo_test_vst_eight.so", 8, 8, ZEVO_SPEAKERMODE_7POINT1}};
    for (const auto& effect : effects) {
        DSPVSTPlugin* unit = e.unit(e.load(effect.library));
        ASSERT_NE(unit, nullptr) << effect.library;
        const int I = effect.inputs, O = effect.outputs;
        float fold[16] = {};
        if (I > 2) {
            ASSERT_TRUE(stereoFold(e, effect.mode, I, fold)) << I;
        }
        const auto sample = [I](size_t f, int c) { return (float)(f * (size_t)I + (size_t)c) * 0.5f - 1000.0f; };
        // What the effect gets in its buffer `c`: the sample itself, or the fold's row `c` summed in order.
        const auto effectInput = [&](size_t f, int c) {
            if (I <= 2)
                return sample(f, c);
            float sum = 0.0f;
            for (int i = 0; i < I; i++)
                sum += fold[c * I + i] * sample(f, i);
            return sum;
        };
        const auto expected = [&](size_t f, int c) {
            if (I > 2)
                return effectInput(f, 0);
            const float copied = effectInput(f, c < I ? c : I - 1);
            return O >= 6 ? copied + 100.0f * (float)c : copied;
        };
        for (unsigned int n : {1u, 3u, 4u, 5u, 7u, 9u, 15u, 17u, 255u, 257u, 263u, 515u}) {
            TrappedFloats in((size_t)n * I), out((size_t)n * O);
            ASSERT_TRUE(in.data() && out.data());
            for (size_t f = 0; f < n; f++) {
                for (int c = 0; c < I; c++)
                    in.data()[f * I + c] = sample(f, c);
                for (int c = 0; c < O; c++)
                    out.data()[f * O + c] = -9.0f;
            }
            int inCount = I, outCount = O;
            unsigned int inMask = 0, outMask = 0;
            float* inBuffer = in.data();
            float* outBuffer = out.data();
            ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inCount, &inMask, &inBuffer, 0};
            ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outCount, &outMask, &outBuffer, 0};
            ASSERT_EQ(unit->process(n, &inArray, &outArray, ZEVO_DSP_PROCESS_PERFORM), ZEVO_OK)
                << effect.library << " " << n;
            int wrong = 0, changed = 0;
            for (size_t f = 0; f < n; f++) {
                for (int c = 0; c < O; c++)
                    wrong += out.data()[f * O + c] != expected(f, c);
                for (int c = 0; c < I; c++)
                    changed += in.data()[f * I + c] != sample(f, c);
            }
            EXPECT_EQ(wrong, 0) << effect.library << ", " << n << " frames";
            EXPECT_EQ(changed, 0) << "the input is left as it was";
            // The effect saw each channel in its own buffer: the last piece's frames, channel by channel.
            const VSTHostEngineData* shared = (const VSTHostEngineData*)e.s->mVSTHost;
            ASSERT_NE(shared, nullptr);
            const unsigned int first = (n - 1) / VSTHostEngineData::FRAMES * VSTHostEngineData::FRAMES;
            int misplaced = 0;
            for (unsigned int f = first; I > 1 && f < n; f++)
                for (int c = 0; c < 2; c++)
                    misplaced += shared->mInputs[c][f - first] != effectInput(f, c);
            EXPECT_EQ(misplaced, 0) << effect.library << ", " << n << " frames";
        }
        e.release(unit);
    }
}

TEST(VSTHost, LongBlocksGoThroughTheEffectInPiecesOf256)
{
    Engine e;
    DSPVSTPlugin* unit = e.unit(e.load("libzevo_test_vst_copy.so"));
    ASSERT_NE(unit, nullptr);
    EffectLog* log = logOf("libzevo_test_vst_copy.so");
    ASSERT_NE(log, nullptr);
    log->numLengths = 0;
    const int opcodesBefore = log->numOpcodes;
    std::vector<float> in = frames(600, 2);
    std::vector<float> out;
    ASSERT_EQ(run(unit, in, 2, out, 2, 600), ZEVO_OK);
    ASSERT_EQ(log->numLengths, 3);
    EXPECT_EQ(log->lengths[0], 256);
    EXPECT_EQ(log->lengths[1], 256);
    EXPECT_EQ(log->lengths[2], 88);
    EXPECT_EQ(out, in);
    // Each piece is framed by start and stop of processing.
    std::vector<int> sent(log->opcodes + opcodesBefore, log->opcodes + log->numOpcodes);
    EXPECT_EQ(sent, (std::vector<int>{71, 72, 71, 72, 71, 72}));
    // The output buffers are cleared once before a block's first piece, whatever an earlier unit left in them;
    // later pieces find what the piece before them wrote.
    VSTHostEngineData* shared = (VSTHostEngineData*)e.s->mVSTHost;
    ASSERT_NE(shared, nullptr);
    for (int c = 0; c < VSTHostEngineData::CHANNELS; c++)
        for (int f = 0; f < VSTHostEngineData::FRAMES; f++)
            shared->mOutputs[c][f] = 3.0f;
    log->numLengths = 0;
    in = frames(600, 2);
    ASSERT_EQ(run(unit, in, 2, out, 2, 600), ZEVO_OK);
    ASSERT_EQ(log->numLengths, 3);
    EXPECT_EQ(log->outputPeaks[0], 0.0f);
    EXPECT_GT(log->outputPeaks[1], 0.0f);
    EXPECT_EQ(out, in);
    e.release(unit);
}

TEST(VSTHost, UnitsOpenTheEffectAndShareOneSetOfBuffersPerEngine)
{
    Engine e;
    const unsigned int handle = e.load("libzevo_test_vst_copy.so");
    EffectLog* log = logOf("libzevo_test_vst_copy.so");
    ASSERT_NE(log, nullptr);
    log->numOpcodes = 0;
    EXPECT_EQ(e.s->mVSTHost, nullptr);
    DSPVSTPlugin* first = e.unit(handle);
    ASSERT_NE(first, nullptr);
    std::vector<int> sent(log->opcodes, log->opcodes + log->numOpcodes);
    EXPECT_EQ(sent, (std::vector<int>{VST2_OPEN, VST2_SET_SAMPLE_RATE, VST2_SET_BLOCK_SIZE, VST2_MAINS_CHANGED}));
    EXPECT_EQ(log->sampleRate, (float)e.s->mSampleRate);
    EXPECT_EQ(log->blockSize, (intptr_t)e.s->mDSPBlockSize);
    EXPECT_EQ(log->mainsOn, 1);
    void* buffers = e.s->mVSTHost;
    ASSERT_NE(buffers, nullptr);
    DSPVSTPlugin* second = e.unit(handle);
    EXPECT_EQ(e.s->mVSTHost, buffers) << "made once per engine";
    EXPECT_EQ(((VSTHostEngineData*)buffers)->mUnitCount, 2);
    {
        Engine other;
        DSPVSTPlugin* there = other.unit(other.load("libzevo_test_vst_copy.so"));
        ASSERT_NE(there, nullptr);
        EXPECT_NE(other.s->mVSTHost, nullptr);
        EXPECT_NE(other.s->mVSTHost, buffers) << "each engine mixes on a thread of its own";
        other.release(there);
        EXPECT_EQ(other.s->mVSTHost, nullptr);
    }
    e.release(first);
    EXPECT_EQ(e.s->mVSTHost, buffers);
    EXPECT_EQ(log->mainsOn, 0);
    e.release(second);
    EXPECT_EQ(e.s->mVSTHost, nullptr) << "freed with the last unit";
}

TEST(VSTHost, AnEffectInTheGraphProcessesTheMix)
{
    Engine e;
    DSPVSTPlugin* unit = e.unit(e.load("libzevo_test_vst_copy.so"));
    ASSERT_NE(unit, nullptr);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(e.system->getMasterChannelGroup(&master), ZEVO_OK);
    ASSERT_EQ(master->addDSP(0, DSPI::publicHandle(unit)), ZEVO_OK);
    EffectLog* log = logOf("libzevo_test_vst_copy.so");
    ASSERT_NE(log, nullptr);
    log->numLengths = 0;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_GE(log->numLengths, 3) << "the mixer ran the effect";
    ASSERT_EQ(master->removeDSP(DSPI::publicHandle(unit)), ZEVO_OK);
    e.release(unit);
}

} // namespace
