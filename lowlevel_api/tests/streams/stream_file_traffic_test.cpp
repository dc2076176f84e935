// What a stream reads from its file while it plays, served by the stream thread or by the update: each byte of
// the data about once, also across seeks, counted by the engine's file usage and by the game's own file
// callbacks.
#include "streams_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

using namespace Zevo;
using namespace StreamTest;

namespace {

/// Bytes and calls through the game's file callbacks (one file at a time).
struct Traffic
{
    std::atomic<long long> bytes { 0 };
    std::atomic<int> reads { 0 };
    std::atomic<int> seeks { 0 };
};
Traffic gTraffic;

ZEVO_RESULT countedOpen(const char* name, unsigned int* filesize, void** handle, void*)
{
    FILE* f = fopen(name, "rb");
    if (!f)
        return ZEVO_ERR_FILE_NOTFOUND;
    fseek(f, 0, SEEK_END);
    *filesize = (unsigned int)ftell(f);
    fseek(f, 0, SEEK_SET);
    *handle = f;
    return ZEVO_OK;
}

ZEVO_RESULT countedClose(void* handle, void*)
{
    fclose((FILE*)handle);
    return ZEVO_OK;
}

ZEVO_RESULT countedRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    *read = (unsigned int)fread(buffer, 1, size, (FILE*)handle);
    gTraffic.bytes += *read;
    gTraffic.reads++;
    return *read < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT countedSeek(void* handle, unsigned int pos, void*)
{
    gTraffic.seeks++;
    return fseek((FILE*)handle, (long)pos, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
}

struct TrafficCase
{
    const char* name;
    unsigned int initFlags;
    bool userFiles;
    /// Seconds of the file; with `seeks`, the voice is moved back half a second as it passes a quarter, half
    /// and three quarters of the file.
    unsigned int seconds;
    bool seeks;
    /// The voice plays this many times as fast as the mix (it still reads every frame), so that a minute of
    /// the file takes a few hundred updates.
    float pitch;
};

class StreamFileTraffic : public ::testing::TestWithParam<TrafficCase>
{
protected:
    void TearDown() override
    {
        if (mSound) {
            EXPECT_EQ(mSound->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    TempFolder mFolder;
    System* mSystem = nullptr;
    Sound* mSound = nullptr;
};

TEST_P(StreamFileTraffic, EachByteOfTheDataIsReadAboutOnce)
{
    const TrafficCase& c = GetParam();
    WavSpec wav;
    wav.channels = 2;
    wav.frames = c.seconds * kRate;
    const std::string path = mFolder.file("long.wav");
    writeWav(path, wav);
    const long long dataBytes = (long long)wav.frames * 4;

    ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
    ASSERT_EQ(mSystem->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    if (c.userFiles) {
        ASSERT_EQ(
            mSystem->setFileSystem(countedOpen, countedClose, countedRead, countedSeek, nullptr, nullptr, -1),
            ZEVO_OK);
    }
    ASSERT_EQ(mSystem->init(8, c.initFlags, nullptr), ZEVO_OK);
    long long before = 0;
    ASSERT_EQ(mSystem->getFileUsage(nullptr, &before, nullptr), ZEVO_OK);
    gTraffic.bytes = 0;
    gTraffic.reads = 0;
    gTraffic.seeks = 0;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr,
                                   &mSound),
              ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setPitch(c.pitch), ZEVO_OK);
    const bool thread = !(c.initFlags & ZEVO_INIT_STREAM_FROM_UPDATE);
    int seeksDone = 0;
    bool playing = true;
    long long seen = before;
    for (int update = 0; playing && update < 100000; update++) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        // Asked on the game's thread while the stream thread counts what it reads: the count only grows.
        long long now = 0;
        ASSERT_EQ(mSystem->getFileUsage(nullptr, &now, nullptr), ZEVO_OK);
        EXPECT_GE(now, seen);
        seen = now;
        if (thread) {
            ASSERT_TRUE(waitForStreamPasses(mSystem)) << "the stream thread runs";
        }
        unsigned int position = 0;
        ZEVO_RESULT r = channel->isPlaying(&playing);
        if (r == ZEVO_OK)
            r = channel->getPosition(&position, ZEVO_TIMEUNIT_PCM);
        if (r == ZEVO_ERR_INVALID_HANDLE) {
            playing = false;
            break;
        }
        ASSERT_EQ(r, ZEVO_OK);
        if (c.seeks && seeksDone < 3 && position >= wav.frames / 4 * (unsigned int)(seeksDone + 1)) {
            ASSERT_EQ(channel->setPosition(position - kRate / 2, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            seeksDone++;
        }
    }
    ASSERT_FALSE(playing) << "the stream played to its end";
    EXPECT_EQ(seeksDone, c.seeks ? 3 : 0);
    long long after = 0;
    ASSERT_EQ(mSystem->getFileUsage(nullptr, &after, nullptr), ZEVO_OK);
    const long long read = after - before;
    EXPECT_LE(read, dataBytes * 11 / 10) << "stream bytes read " << read << " of " << dataBytes << " in the file; "
                                         << gTraffic.reads.load() << " reads and " << gTraffic.seeks.load()
                                         << " seeks through the game's callbacks";
    EXPECT_GE(read, dataBytes) << "every byte of the data was read";
    if (c.userFiles) {
        EXPECT_LE(gTraffic.bytes.load(), dataBytes * 11 / 10) << "through the game's callbacks";
        EXPECT_GE(gTraffic.bytes.load(), dataBytes);
        // A few while the codec reads the header and the buffers are set up, then one for each seek.
        EXPECT_LE(gTraffic.seeks.load(), 8 + 2 * seeksDone) << "seeks of the game's handle";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamFileTraffic,
                         ::testing::Values(TrafficCase { "Thread", 0, false, 8, false, 4.0f },
                                           TrafficCase { "Update", ZEVO_INIT_STREAM_FROM_UPDATE, false, 8, false, 4.0f },
                                           TrafficCase { "ThreadUserFiles", 0, true, 8, false, 4.0f },
                                           TrafficCase { "ThreadThreeSeeks", 0, false, 60, true, 16.0f },
                                           TrafficCase { "UpdateThreeSeeks", ZEVO_INIT_STREAM_FROM_UPDATE, false, 60,
                                                         true, 16.0f },
                                           TrafficCase { "ThreadUserFilesThreeSeeks", 0, true, 60, true, 16.0f }),
                         [](const ::testing::TestParamInfo<TrafficCase>& info) { return std::string(info.param.name); });

} // namespace
