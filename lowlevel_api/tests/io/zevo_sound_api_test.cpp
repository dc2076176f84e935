// Public sound entries: create through System, query and release through Sound, play through System.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_channel_real.h"
#include "zevo_channelpool.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

// Writes the lowest `bytes` bytes of the value, low byte first as WAV fields are: 4410 in 2 bytes
// becomes 3A 11.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// A mono 16-bit WAV file of `frames` frames, written to a temporary path.
std::string writeWav(unsigned int frames, int rate)
{
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus 2 bytes a frame. For 2205 frames that is 4446.
    put(out, 36 + frames * 2, 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    // The fmt chunk has 16 bytes: PCM, one channel, the rate, bytes per second (rate * 2), 2 bytes
    // per frame and 16 bits per sample. The fields must keep this order and these widths.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, (uint32_t)rate, 4);
    put(out, (uint32_t)rate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put(out, frames * 2, 4);
    // A ramp in steps of 13 that wraps at 16 bits: frame 2520 is 32760 and frame 2521 is -32763.
    for (unsigned int i = 0; i < frames; i++)
        put(out, (uint32_t)(int16_t)(i * 13), 2);
    // The process id keeps test processes running side by side apart. Within one process the same
    // frame count gives the same path, so each test removes its file before another writes it.
    std::string path = zevoTempPath("zevo_sound_api_") + std::to_string(getpid()) + "_" + std::to_string(frames) + ".wav";
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    fwrite(out.data(), 1, out.size(), f);
    fclose(f);
    return path;
}

// Owns a system made through the public entry and, once addVoices is called, the pool and the
// memory of its voices.
struct PublicEngine
{
    System* system = nullptr;
    ChannelPool* pool = nullptr;
    void* storage = nullptr;

    PublicEngine()
    {
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        EXPECT_EQ(system->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    }
    ~PublicEngine()
    {
        // The system goes first because its output points to the pool, then the pool, which points
        // to the voices, and their memory last.
        system->release();
        if (pool)
            pool->release();
        if (storage)
            ZEVO_Memory_Free(storage);
    }
    /// Real voices for the software output (the output layer makes its own once it has them).
    void addVoices(int count)
    {
        SystemI* s = (SystemI*)system;
        pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
        new (pool) ChannelPool();
        // A failed ASSERT only leaves this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        // The pool and storage are already in the members by then and the destructor still frees
        // them.
        ASSERT_EQ(pool->init(s, nullptr, count), ZEVO_OK);
        // One block holds all the voices, each constructed in its place, so it is freed once as a
        // whole.
        storage = ZEVO_Memory_Calloc(sizeof(ChannelReal) * (size_t)count);
        for (int i = 0; i < count; i++)
            ASSERT_EQ(pool->setChannel(i, new ((ChannelReal*)storage + i) ChannelReal()), ZEVO_OK);
        // The output gets the pool only after all its slots are filled.
        s->mSoftwareOutput->mChannelPool = pool;
    }
};

TEST(SoundApi, CreateQueryAndRelease)
{
    PublicEngine e;
    std::string path = writeWav(2205, 22050);
    Sound* sound = nullptr;
    ASSERT_EQ(e.system->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    ASSERT_NE(sound, nullptr);

    struct LengthCase
    {
        unsigned int unit;
        unsigned int expected;
    };
    // 2205 frames of 2 bytes are 4410 bytes, and at 22050 frames a second they last 100 ms.
    const LengthCase lengths[] = { { ZEVO_TIMEUNIT_PCM, 2205 }, { ZEVO_TIMEUNIT_PCMBYTES, 4410 },
                                   { ZEVO_TIMEUNIT_MS, 100 } };
    for (const LengthCase& c : lengths) {
        unsigned int length = 0;
        EXPECT_EQ(sound->getLength(&length, c.unit), ZEVO_OK);
        EXPECT_EQ(length, c.expected) << c.unit;
    }
    int type = 0, format = 0, channels = 0, bits = 0;
    EXPECT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
    EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCM16);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    int state = -1;
    EXPECT_EQ(sound->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    char name[64];
    EXPECT_EQ(sound->getName(name, sizeof(name)), ZEVO_OK);
    EXPECT_EQ(std::string(name), path.substr(path.rfind('/') + 1));
    int subSounds = -1;
    EXPECT_EQ(sound->getNumSubSounds(&subSounds), ZEVO_OK);
    EXPECT_EQ(subSounds, 0);
    Sound* sub = nullptr;
    // With no subsounds, even index 0 is out of range.
    EXPECT_EQ(sound->getSubSound(0, &sub), ZEVO_ERR_INVALID_PARAM);
    // Neither the sound's address nor its handle with another generation, a slot never given or another
    // kind's tag names it.
    const uintptr_t handle = (uintptr_t)sound;
    // A Sound pointer is a handle value and not an address. The generation starts at bit 32, the
    // slot fills bits 4 to 31, and the low four bits are the tag, which the last two values
    // change.
    for (uintptr_t other : { (uintptr_t)SoundI::resolve(sound), handle + ((uintptr_t)1 << 32),
             handle | ((uintptr_t)0xFFFFFFF << 4), handle ^ (uintptr_t)12, handle + (uintptr_t)2 })
        EXPECT_EQ(((Sound*)other)->getName(name, sizeof(name)), ZEVO_ERR_INVALID_HANDLE) << std::hex << other;
    EXPECT_EQ(sound->release(), ZEVO_OK);
    // Nor, once released, the handle itself.
    EXPECT_EQ(sound->getName(name, sizeof(name)), ZEVO_ERR_INVALID_HANDLE);

    // Memory that is no sound is refused.
    alignas(8) unsigned char junk[sizeof(SoundI)] = {};
    EXPECT_EQ(((Sound*)junk)->getName(name, sizeof(name)), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.system->createSound("/nonexistent/x.wav", 0, nullptr, &sound), ZEVO_ERR_FILE_NOTFOUND);
    // The variable still held the released handle, so the null shows that a failed create clears
    // its output.
    EXPECT_EQ(sound, nullptr);
    unlink(path.c_str());
}

TEST(SoundApi, PlayingGivesAChannelHandleAndReleaseStopsIt)
{
    PublicEngine e;
    // Two voices, one for each of the two plays that succeed below.
    ASSERT_NO_FATAL_FAILURE(e.addVoices(2));
    std::string path = writeWav(48000, 48000);
    Sound* sound = nullptr;
    ASSERT_EQ(e.system->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(e.system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ((uintptr_t)channel & 1u, 1u) << "a channel handle is a value with bit 0 set";
    Sound* current = nullptr;
    EXPECT_EQ(channel->getCurrentSound(&current), ZEVO_OK);
    EXPECT_EQ(current, sound);
    EXPECT_EQ(e.system->playSound(nullptr, nullptr, false, &channel), ZEVO_ERR_INVALID_HANDLE);
    // The failed play clears the output, so the first channel's handle is lost here though that
    // channel goes on playing.
    EXPECT_EQ(channel, nullptr);
    ASSERT_EQ(e.system->playSound(sound, nullptr, true, &channel), ZEVO_OK);

    // Releasing the sound ends its channels: their handles no longer name it.
    ASSERT_EQ(sound->release(), ZEVO_OK);
    // Cleared first, so a call that fails without writing its output passes too; its result is
    // left unchecked for that reason.
    current = nullptr;
    channel->getCurrentSound(&current);
    EXPECT_EQ(current, nullptr);
    // Counts both channels, including the first one, whose handle was overwritten above.
    EXPECT_EQ(((SystemI*)e.system)->mNumChannelsPlaying, 0);
    unlink(path.c_str());
}

TEST(SoundApi, PlayedSampleReportsStreamingWhileItsChannelsPlay)
{
    PublicEngine e;
    ASSERT_NO_FATAL_FAILURE(e.addVoices(2));
    std::string path = writeWav(48000, 48000);
    Sound* sound = nullptr;
    ASSERT_EQ(e.system->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    // Asks the sound anew at each call, as the state changes with plays, stops and updates.
    auto state = [&] {
        int s = -1;
        EXPECT_EQ(sound->getOpenState(&s), ZEVO_OK);
        return s;
    };
    EXPECT_EQ(state(), ZEVO_OPENSTATE_READY);
    Channel* a = nullptr;
    Channel* b = nullptr;
    ASSERT_EQ(e.system->playSound(sound, nullptr, true, &a), ZEVO_OK);
    ASSERT_EQ(e.system->playSound(sound, nullptr, true, &b), ZEVO_OK);
    EXPECT_EQ(state(), ZEVO_OPENSTATE_STREAMING);
    // Two updates later one channel still plays it.
    ASSERT_EQ(a->stop(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(state(), ZEVO_OPENSTATE_STREAMING);
    // With its last channel ended, it is ready again from the tick after the one it was started in.
    ASSERT_EQ(b->stop(), ZEVO_OK);
    // No update is needed after the stop: the last play was two updates ago, so only the playing
    // channel still held the state.
    EXPECT_EQ(state(), ZEVO_OPENSTATE_READY);
    // Played in tick T and stopped at once, the sound reports streaming in T and T+1 and is ready
    // in T+2. Code that waits for the ready state must therefore keep calling update.
    ASSERT_EQ(e.system->playSound(sound, nullptr, true, &a), ZEVO_OK);
    ASSERT_EQ(a->stop(), ZEVO_OK);
    EXPECT_EQ(state(), ZEVO_OPENSTATE_STREAMING) << "started in this tick";
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(state(), ZEVO_OPENSTATE_STREAMING) << "started in the last tick";
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(state(), ZEVO_OPENSTATE_READY);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    unlink(path.c_str());
}

} // namespace
