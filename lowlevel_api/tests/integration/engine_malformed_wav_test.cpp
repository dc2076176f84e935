// Sounds created from small malformed WAV files in memory: sound creation, streaming and playing end, and
// nothing a file claims sizes the memory the engine asks for.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_codec_test_support.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Zevo;
using namespace ZevoTest;

namespace {

Bytes factChunk(unsigned int frames)
{
    Bytes body;
    putLE32(body, frames);
    return chunk("fact", body);
}

// IMA ADPCM blocks whose headers are valid (step index 0) and whose codes are a pattern.
Bytes adpcmData(unsigned int blocks, unsigned int blockBytes, unsigned int cutBytes)
{
    Bytes data = patternBytes(blocks * blockBytes + cutBytes, 1, 1, 5);
    for (size_t at = 0; at + 4 <= data.size(); at += blockBytes)
        data[at + 2] = 0;
    return data;
}

struct MalformedFile
{
    const char* name;
    Bytes bytes;
};

std::vector<MalformedFile> filesWithoutFramesAtTheLoopStart()
{
    return {
        // The only block is cut short, the fact count claims a million frames.
        { "adpcm_cut_block_fact_million",
          riffWave({ fmtImaAdpcm(1, 22050, 256, 505), factChunk(1000000), chunk("data", adpcmData(0, 256, 100)) }) },
        { "adpcm_cut_block_smpl_loop",
          riffWave({ fmtImaAdpcm(1, 22050, 256, 505), factChunk(1000000), smplChunk(1, 0, 999),
                     chunk("data", adpcmData(0, 256, 100)) }) },
        // Loops of the file's smpl chunk that start past the data.
        { "adpcm_loop_past_the_blocks",
          riffWave({ fmtImaAdpcm(1, 22050, 256, 505), smplChunk(1, 600, 700), chunk("data", adpcmData(1, 256, 0)) }) },
        { "pcm_loop_past_the_data",
          riffWave({ fmtChunk(1, 1, 22050, 16), smplChunk(1, 5000, 6000), chunk("data", patternBytes(100, 1, 2, 7)) }) },
    };
}

// Runs `work` on a thread of its own. A run that does not end within a minute is a hang; the stuck thread
// cannot be taken back, so the test program stops there with a failure.
void finishesOrStops(const std::string& what, const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&]() {
        work();
        done.set_value();
    });
    if (finished.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        fprintf(stderr, "%s never returns\n", what.c_str());
        fflush(stderr);
        _exit(1);
    }
    runner.join();
}

struct Engine
{
    System* system = nullptr;
    Engine()
    {
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        // The update mixes, so the units that decode at play time run inside update().
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
        settings.adpcmCodecPoolSize = 2;
        EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        EXPECT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
    }
    ~Engine() { EXPECT_EQ(system->release(), ZEVO_OK); }

    /// Creates the sound from memory; when it opens, plays it through a few mixes and frees it.
    ZEVO_RESULT createAndPlay(const Bytes& bytes, unsigned int mode)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)bytes.size();
        Sound* sound = nullptr;
        ZEVO_RESULT result = system->createSound((const char*)bytes.data(), mode | ZEVO_OPENMEMORY | ZEVO_MODE_2D,
                                                 &exinfo, &sound);
        if (result != ZEVO_OK)
            return result;
        Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(system->update(), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        return ZEVO_OK;
    }
};

struct PlayMode
{
    const char* name;
    unsigned int mode;
};

const PlayMode kPlayModes[] = {
    { "stream", ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED },
    { "looping_stream", ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD },
    { "looping_sample", ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD },
    { "looping_compressed_sample", ZEVO_CREATECOMPRESSEDSAMPLE | ZEVO_LOOP_FORWARD },
};

// A decode that gives no frames at the loop start ends the fill (stream creation) or the voice (the mix)
// with silence, instead of going back to the loop start for ever.
TEST(MalformedWav, LoopsWithoutFramesEnd)
{
    Engine engine;
    for (const MalformedFile& file : filesWithoutFramesAtTheLoopStart()) {
        for (const PlayMode& play : kPlayModes) {
            const std::string what = std::string(file.name) + " as " + play.name;
            SCOPED_TRACE(what);
            ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
            finishesOrStops(what, [&]() { result = engine.createAndPlay(file.bytes, play.mode); });
            // Opening may refuse such a file; when it does, it says why in terms of the file.
            EXPECT_TRUE(result == ZEVO_OK || result == ZEVO_ERR_FILE_BAD || result == ZEVO_ERR_FILE_EOF
                        || result == ZEVO_ERR_FORMAT)
                << result;
        }
    }
}

// A source that plays once and then gives nothing, even after a seek (a feed that cannot go back while
// claiming it can): "ONCE" followed by nothing else; 65536 frames of 16-bit mono silence.
struct OnceSource
{
    ZEVO_CODEC_WAVEFORMAT format;
    unsigned int given;
};
const unsigned int kOnceFrames = 65536;

ZEVO_RESULT onceOpen(ZEVO_CODEC_STATE* state, unsigned int, void*)
{
    Codec* codec = static_cast<Codec*>(state);
    char magic[4];
    unsigned int got = 0;
    if (codec->fileRead(magic, 1, 4, &got) != ZEVO_OK || got != 4 || memcmp(magic, "ONCE", 4) != 0)
        return ZEVO_ERR_FORMAT;
    OnceSource* source = (OnceSource*)ZEVO_Memory_Calloc(sizeof(OnceSource));
    if (!source)
        return ZEVO_ERR_MEMORY;
    source->format.format = ZEVO_SOUND_FORMAT_PCM16;
    source->format.channels = 1;
    source->format.frequency = 48000;
    source->format.lengthpcm = kOnceFrames;
    source->format.lengthbytes = kOnceFrames * 2;
    state->plugindata = source;
    state->waveformat = &source->format;
    state->waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    return ZEVO_OK;
}

ZEVO_RESULT onceClose(ZEVO_CODEC_STATE* state)
{
    if (state->plugindata)
        ZEVO_Memory_Free(state->plugindata);
    state->plugindata = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT onceRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int frames, unsigned int* read)
{
    OnceSource* source = (OnceSource*)state->plugindata;
    const unsigned int left = kOnceFrames - source->given;
    *read = frames < left ? frames : left;
    memset(buffer, 0, (size_t)*read * 2);
    source->given += *read;
    return *read < frames ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT onceSetPosition(ZEVO_CODEC_STATE*, int, unsigned int, unsigned int) { return ZEVO_OK; }

// A looping stream whose decoder gives nothing at the loop start: the stream service ends the stream with
// silence and an error instead of going back to the loop start for ever (in update(), which serves the
// streams here, or in the stream creation's first fill).
TEST(MalformedWav, LoopingStreamWithoutFramesAtTheLoopStartEnds)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    ZEVO_CODEC_DESCRIPTION once;
    memset(&once, 0, sizeof(once));
    once.name = "Once";
    once.open = onceOpen;
    once.close = onceClose;
    once.read = onceRead;
    once.setposition = onceSetPosition;
    once.timeunits = ZEVO_TIMEUNIT_PCM;
    once.size = (int)sizeof(Codec);
    unsigned int handle = 0;
    ASSERT_EQ(((SystemI*)system)->mPluginFactory->registerCodecEx(&once, &handle, 10), ZEVO_OK);

    const Bytes bytes = { 'O', 'N', 'C', 'E' };
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)bytes.size();
    exinfo.decodebuffersize = 4096; // the stream service refills it while it plays
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound((const char*)bytes.data(),
                                  ZEVO_OPENMEMORY | ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D, &exinfo,
                                  &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    int state = ZEVO_OPENSTATE_READY;
    ZEVO_RESULT result = ZEVO_OK;
    finishesOrStops("updates of a looping stream without frames at its loop start", [&]() {
        // A playing stream reports itself streaming until the fill gives up.
        for (int i = 0; i < 200 && (state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_STREAMING); i++) {
            EXPECT_EQ(system->update(), ZEVO_OK);
            result = sound->getOpenState(&state);
            if (state != ZEVO_OPENSTATE_FAILED) {
                EXPECT_EQ(result, ZEVO_OK);
            }
        }
    });
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED) << "the stream keeps the decoder's failure";
    EXPECT_NE(result, ZEVO_OK) << "and the open state says it";
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The largest block asked of the memory pool while the allocation callbacks are installed.
struct LargestAllocation
{
    static size_t largest;
    static void* alloc(unsigned int size, unsigned int, const char*)
    {
        if (size > largest)
            largest = size;
        return malloc(size);
    }
    static void* realloc(void* p, unsigned int size, unsigned int, const char*)
    {
        if (size > largest)
            largest = size;
        return ::realloc(p, size);
    }
    static void free(void* p, unsigned int, const char*) { ::free(p); }
};
size_t LargestAllocation::largest = 0;

// Files of a few hundred bytes whose counts claim millions of frames or cue points get memory for what they
// hold (the engine's own pools and buffers aside, which stay well under 4 MB).
TEST(MalformedWav, ClaimedCountsDoNotSizeTheMemory)
{
    Bytes hugeCues;
    putLE32(hugeCues, 43530074u);
    for (int i = 0; i < 3; i++) {
        for (unsigned int v : { (unsigned int)i, 0u, 0x61746164u, 0u, 0u, (unsigned int)i * 10 })
            putLE32(hugeCues, v);
    }
    const std::vector<MalformedFile> files = {
        { "adpcm_fact_billion",
          riffWave({ fmtImaAdpcm(1, 22050, 256, 505), factChunk(1000000000), chunk("data", adpcmData(1, 256, 0)) }) },
        { "adpcm_stereo_fact_max",
          riffWave({ fmtImaAdpcm(2, 22050, 512, 1017), factChunk(0xFFFFFFF0u), chunk("data", adpcmData(0, 512, 300)) }) },
        { "cue_count_wraps_the_table",
          riffWave({ fmtChunk(1, 1, 22050, 16), chunk("data", patternBytes(50, 1, 2, 3)),
                     chunk("cue ", hugeCues, 43530074ll * 24 + 4) }) },
    };
    MemPool* pool = gGlobals->mMemPool;
    for (const MalformedFile& file : files) {
        for (const PlayMode& play : kPlayModes) {
            SCOPED_TRACE(std::string(file.name) + " as " + play.name);
            Engine engine;
            LargestAllocation::largest = 0;
            pool->setCallbacks(LargestAllocation::alloc, LargestAllocation::realloc, LargestAllocation::free);
            ZEVO_RESULT result = engine.createAndPlay(file.bytes, play.mode);
            pool->setCallbacks(nullptr, nullptr, nullptr);
            EXPECT_TRUE(result == ZEVO_OK || result == ZEVO_ERR_FILE_BAD || result == ZEVO_ERR_FILE_EOF
                        || result == ZEVO_ERR_FORMAT)
                << result;
            EXPECT_LT(LargestAllocation::largest, (size_t)4 << 20);
        }
    }
}

} // namespace
