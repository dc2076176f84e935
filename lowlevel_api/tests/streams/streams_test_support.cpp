/*
 * Builds WAV files byte by byte in memory and plays them through a fresh engine to get the mixed
 * samples back as floats. The writers turn frame numbers or a computed tone into sample bytes,
 * wrap them in a header and store the result on disk. The render sets up a system, plays one sound
 * for a fixed number of updates, tears everything down and then reads the output file. Between
 * updates it can wait on the stream service's pass counter, which ties each mixed block to
 * finished refills.
 */
#include "streams_test_support.h"

#include "zevo_sound.h"
#include "zevo_statewait.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Zevo;

namespace StreamTest {

namespace {

// Appends the low `bytes` bytes of v, least significant first, as RIFF requires. Higher bits are
// dropped, so a negative sample cast to uint32_t keeps its two's complement form: -2 in 3 bytes
// becomes FE FF FF.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// The fatal assertions need a void function and leave only this one, so a caller runs on after a
// failure.
void writeFile(const std::string& path, const std::vector<unsigned char>& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(data.data(), 1, data.size(), f), data.size());
    fclose(f);
}

// A RIFF/WAVE file with a "fmt " chunk, an optional "smpl" loop and the given data bytes.
std::vector<unsigned char> wavFile(int tag, int channels, int bits, const std::vector<unsigned char>& data,
                                   unsigned int loopStart, unsigned int loopEnd)
{
    std::vector<unsigned char> body = { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' };
    put(body, 16, 4);
    put(body, (uint32_t)tag, 2);
    put(body, (uint32_t)channels, 2);
    put(body, kRate, 4);
    // Bytes per second, then bytes per frame: 16-bit stereo gives 192000 and 4.
    put(body, (uint32_t)(kRate * channels * bits / 8), 4);
    put(body, (uint32_t)(channels * bits / 8), 2);
    put(body, (uint32_t)bits, 2);
    if (loopEnd) {
        body.insert(body.end(), { 's', 'm', 'p', 'l' });
        // The chunk size must match the fields below: nine of 4 bytes (36) plus one loop record of
        // six (24) make 60.
        put(body, 60, 4);
        for (int i = 0; i < 7; i++)
            put(body, 0, 4);
        put(body, 1, 4); // one loop
        put(body, 0, 4);
        put(body, 0, 4); // cue point id
        put(body, 0, 4); // forward
        put(body, loopStart, 4);
        put(body, loopEnd, 4);
        put(body, 0, 4);
        put(body, 0, 4);
    }
    body.insert(body.end(), { 'd', 'a', 't', 'a' });
    put(body, (uint32_t)data.size(), 4);
    body.insert(body.end(), data.begin(), data.end());
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    // The RIFF size counts what follows it, "WAVE" included, but not the 8 bytes of the tag and
    // the size itself.
    put(out, (uint32_t)body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

float signalValue(unsigned int frame, int channel)
{
    // Computed in double, so large frame numbers neither overflow nor lose the phase. The two
    // amplitudes add up to 0.65 at most, which keeps the integer encodings from clipping.
    const double phase = 2.0 * M_PI * 441.0 * frame / kRate + 0.9 * channel;
    return (float)(0.45 * sin(phase) + 0.2 * sin(phase * 0.37 + channel));
}

void writeIndexWav(const std::string& path, unsigned int frames, int channels, unsigned int loopStart,
                   unsigned int loopEnd)
{
    std::vector<unsigned char> data;
    for (unsigned int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            put(data, i & 0x7FFF, 2);
    writeFile(path, wavFile(1, channels, 16, data, loopStart, loopEnd));
}

void writeWav(const std::string& path, const WavSpec& spec)
{
    std::vector<unsigned char> data;
    int tag = 1, bits = 16;
    for (unsigned int i = 0; i < spec.frames; i++) {
        for (int c = 0; c < spec.channels; c++) {
            const float v = signalValue(i, c);
            switch (spec.encoding) {
            case Encoding::Pcm16:
                put(data, (uint32_t)(int32_t)lrintf(v * 32767.0f), 2);
                break;
            case Encoding::Pcm24:
                bits = 24;
                put(data, (uint32_t)(int32_t)lrintf(v * 8388607.0f), 3);
                break;
            case Encoding::Float: {
                tag = 3;
                bits = 32;
                // The float's bits are copied unchanged; a cast would convert the value to an
                // integer.
                uint32_t u;
                memcpy(&u, &v, 4);
                put(data, u, 4);
                break;
            }
            }
        }
    }
    writeFile(path, wavFile(tag, spec.channels, bits, data, spec.loopStart, spec.loopEnd));
}

bool waitForStreamPasses(System* system)
{
    SystemI* systemi = (SystemI*)system;
    // Read before the lock is taken: a pass that ends in between is still counted, because
    // wait_for tests the condition before it sleeps.
    const unsigned int start = __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE);
    // The service signals the sounds' waits at the end of each pass, after it counted the pass.
    StateWait& waits = soundWaits();
    std::unique_lock<std::mutex> lock(waits.mutex);
    return waits.changed.wait_for(lock, std::chrono::seconds(5), [&] {
        // One pass may already be under way at the call: from 7, reaching 8 may only end that one,
        // while 9 proves a whole later pass. The unsigned difference stays right when the counter
        // wraps.
        return __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE) - start >= 2;
    });
}

std::vector<float> render(const std::string& source, const std::string& mix, const RenderSpec& spec)
{
    System* system = nullptr;
    // Expectations rather than assertions, since a function that returns a value can't use the
    // fatal kind; hence the null checks further down.
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    if (!system)
        return {};
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
    if (spec.resampler) {
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        // The current settings are read first so that only the resampler changes.
        EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
        settings.defaultResampler = spec.resampler;
        EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
    }
    EXPECT_EQ(system->init(8, spec.initFlags, (void*)mix.c_str()), ZEVO_OK);

    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = spec.decodeBuffer;
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), spec.createMode | spec.soundMode | ZEVO_MODE_2D,
                                  spec.decodeBuffer ? &exinfo : nullptr, &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    if (sound) {
        // Started paused so that volume, pitch and loop count are in place before the first block
        // is mixed.
        EXPECT_EQ(system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    }
    // Waiting makes sense only for a stream served by its own thread; samples and streams served
    // from the update skip it.
    const bool waits = spec.waitForStreamThread && (spec.createMode & ZEVO_CREATESTREAM)
                       && !(spec.initFlags & ZEVO_INIT_STREAM_FROM_UPDATE);
    if (channel) {
        bool isVirtual = true;
        EXPECT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_FALSE(isVirtual) << "the sound plays on a real voice";
        EXPECT_EQ(channel->setVolume(spec.volume), ZEVO_OK);
        EXPECT_EQ(channel->setPitch(spec.pitch), ZEVO_OK);
        if (spec.loopCount != -2) {
            EXPECT_EQ(channel->setLoopCount(spec.loopCount), ZEVO_OK);
        }
        EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
    }
    for (int i = 0; i < spec.updates; i++) {
        // Both tests come before the update, so the change applies to block i itself; with equal
        // indices the resume wins.
        if (channel && i == spec.pauseAt)
            channel->setPaused(true);
        if (channel && i == spec.resumeAt)
            channel->setPaused(false);
        EXPECT_EQ(system->update(), ZEVO_OK);
        if (waits) {
            EXPECT_TRUE(waitForStreamPasses(system)) << "the stream thread runs";
        }
    }
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    // Read only after the system that writes the file has been released.
    return readFloatData(mix);
}

} // namespace StreamTest
