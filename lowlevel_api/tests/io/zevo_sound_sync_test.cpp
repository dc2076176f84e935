// Sync points: their list order, units and ownership, cue points of WAV files as sync points, and playing
// channels reporting each point as they pass it.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Runs on bare SoundI objects with no system behind them, so the four fields set first are all
// that the unit conversions have to work with.
TEST(SyncPoints, ListOrderUnitsAndOwnership)
{
    SoundI sound;
    // 16-bit stereo makes a frame 2 * 2 = 4 bytes, and 1000 Hz makes a millisecond one frame. So
    // 2000 bytes, 500 ms and 500 frames are all the same offset, which gives the ties that the
    // order check needs.
    sound.mFormat = ZEVO_SOUND_FORMAT_PCM16;
    sound.mChannels = 2;
    sound.mDefaultFrequency = 1000;
    sound.mLength = 10000;

    // Offsets in any of the three units become frames; points at one offset keep the order they came in.
    struct AddCase
    {
        unsigned int offset, unit;
        const char* name;
    };
    const AddCase adds[] = { { 2000, ZEVO_TIMEUNIT_PCMBYTES, "bytes" }, // frame 500
                             { 100, ZEVO_TIMEUNIT_PCM, "early" },
                             { 500, ZEVO_TIMEUNIT_MS, "millis" },        // frame 500, after "bytes"
                             { 500, ZEVO_TIMEUNIT_PCM, nullptr },
                             { 9000, ZEVO_TIMEUNIT_PCM, "late" } };
    for (const AddCase& c : adds) {
        SyncPoint* p = (SyncPoint*)0x1; // cleared by addSyncPoint
        ASSERT_EQ(sound.addSyncPoint(c.offset, c.unit, c.name, &p, -1, true), ZEVO_OK);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, (SyncPoint*)0x1);
    }
    SyncPoint* p = nullptr;
    // A unit outside the three is refused. The count of 5 below also shows that the refused call
    // left nothing in the list.
    EXPECT_EQ(sound.addSyncPoint(1, ZEVO_TIMEUNIT_RAWBYTES, "raw", &p, -1, true), ZEVO_ERR_INVALID_PARAM);
    int count = 0;
    ASSERT_EQ(sound.getNumSyncPoints(&count), ZEVO_OK);
    ASSERT_EQ(count, 5);

    struct Expect
    {
        const char* name;
        unsigned int frames, bytes, ms;
    };
    // List order, not call order. The point added without a name reads back as an empty string,
    // and the last one converts to 9000 * 4 = 36000 bytes.
    const Expect order[] = { { "early", 100, 400, 100 }, { "bytes", 500, 2000, 500 }, { "millis", 500, 2000, 500 },
                             { "", 500, 2000, 500 }, { "late", 9000, 36000, 9000 } };
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(sound.getSyncPoint(i, &p), ZEVO_OK);
        // The buffer starts as "x", so the unnamed point passes only if the call really writes an
        // empty string.
        char name[64] = "x";
        unsigned int frames = 0, bytes = 0, ms = 0;
        ASSERT_EQ(sound.getSyncPointInfo(p, name, sizeof(name), &frames, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        // A null name with length 0 asks for the offset alone.
        ASSERT_EQ(sound.getSyncPointInfo(p, nullptr, 0, &bytes, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
        ASSERT_EQ(sound.getSyncPointInfo(p, nullptr, 0, &ms, ZEVO_TIMEUNIT_MS), ZEVO_OK);
        EXPECT_STREQ(name, order[i].name) << i;
        EXPECT_EQ(frames, order[i].frames) << i;
        EXPECT_EQ(bytes, order[i].bytes) << i;
        EXPECT_EQ(ms, order[i].ms) << i;
        EXPECT_EQ(p->mIndex, i) << "indices follow the list order";
    }
    // With five points the valid indices are 0 to 4, so 5 and -1 lie just outside both ends.
    EXPECT_EQ(sound.getSyncPoint(5, &p), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound.getSyncPoint(-1, &p), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound.getSyncPointInfo(nullptr, nullptr, 0, nullptr, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(sound.getSyncPoint(0, &p), ZEVO_OK);
    // The point is valid here; the call is refused because it asks for neither a name nor an
    // offset.
    EXPECT_EQ(sound.getSyncPointInfo(p, nullptr, 0, nullptr, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_PARAM);

    // A point of another sound is refused; removing re-indexes the rest.
    SoundI other;
    // p is still "early", the first point of the other list. The refusal must leave it linked
    // there, since its own sound removes it two lines below.
    EXPECT_EQ(other.removeSyncPoint(p), ZEVO_ERR_INVALID_SYNCPOINT);
    EXPECT_EQ(sound.removeSyncPoint(nullptr), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(sound.removeSyncPoint(p), ZEVO_OK);
    ASSERT_EQ(sound.getNumSyncPoints(&count), ZEVO_OK);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(sound.getSyncPoint(0, &p), ZEVO_OK);
    // With "early" gone, "bytes" at frame 500 moves from index 1 to index 0.
    EXPECT_EQ(p->mOffset, 500u);
    EXPECT_EQ(p->mIndex, 0);

    // A caller's record is used as it is and stays the caller's after the sound lets go of its points.
    SyncPoint own;
    memset(&own, 0, sizeof(own));
    // A pointer that is not null on entry hands over the record to use, so it has to be set before
    // the call.
    SyncPoint* ownPtr = &own;
    ASSERT_EQ(sound.insertSyncPoint(7000, ZEVO_TIMEUNIT_PCM, nullptr, &ownPtr, 3, true), ZEVO_OK);
    EXPECT_EQ(ownPtr, &own);
    EXPECT_EQ(own.mSubSound, 3);
    EXPECT_EQ(own.mNotOwned, 1);
    // The list holds offsets 500, 500, 500 and 9000, so 7000 goes in at index 3, before the last
    // point.
    EXPECT_EQ(own.mIndex, 3);
    // The list now mixes four records made by the sound with one on this stack frame. mNotOwned
    // tells them apart, and freeing the stack record would corrupt the heap.
    sound.releaseSyncPoints();
    EXPECT_EQ(own.mOffset, 7000u) << "the caller's record was not freed";
    ASSERT_EQ(sound.getNumSyncPoints(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered bytes may only fail to reach the disk at this point.
    return fclose(f) == 0 && ok;
}

// What channel callbacks reported: (update number, sync point index).
struct Report
{
    int update;
    int index;
};
// Shared by recordSync, which appends, and run, which sets the update number. SetUp resets both so
// that one test does not see the reports of another.
std::vector<Report> gReports;
int gUpdate = 0;

// Other callbacks return ZEVO_OK without being recorded. The index travels in the pointer value
// itself, so data1 is converted and must not be dereferenced.
ZEVO_RESULT recordSync(void*, int controlType, int callbackType, void* data1, void*)
{
    if (controlType == 0 && callbackType == 2)
        gReports.push_back({ gUpdate, (int)(intptr_t)data1 });
    return ZEVO_OK;
}

class CueSyncPoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReports.clear();
        gUpdate = 0;
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4));
    }
    void TearDown() override
    {
        // The pointer stays null if SetUp failed before an engine was made.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    // A mono 16-bit file of `frames` frames with labelled cue points.
    std::string cueFile(unsigned int frames, const std::vector<Cue>& cues,
                        const std::vector<std::pair<unsigned int, std::string>>& labels)
    {
        std::string path = mFolder.file("cues.wav");
        // The checks here are EXPECT because ASSERT only works in functions returning void. The
        // cue and label chunks come before the data chunk.
        EXPECT_TRUE(writeFile(path, riffWave({ fmtChunk(1, 1, 48000, 16), cueChunk(cues), adtlList(labels),
                                               chunk("data", patternBytes(frames, 1, 2, 4)) })));
        return path;
    }
    // Runs `updates` updates, recording the channel's position after each (index 0: before the first).
    std::vector<unsigned int> run(Channel* channel, int updates)
    {
        // The leading 0 makes positions[n] the position after update n, which the tests rely on
        // when they match reports to positions.
        std::vector<unsigned int> positions = { 0 };
        for (int i = 1; i <= updates; i++) {
            // Set before the update, because the callback copies it into each report.
            gUpdate = i;
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            unsigned int position = 0;
            EXPECT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            positions.push_back(position);
        }
        return positions;
    }
    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_F(CueSyncPoints, CuesBecomeNamedSyncPointsInOffsetOrder)
{
    // The cues are out of offset order and the labels are tied to them by id: cue 2 at frame 1000
    // is "Intro", so it must come first.
    std::string path = cueFile(6000, { { 1, 4000 }, { 2, 1000 }, { 3, 2500 } },
                               { { 1, "Outro" }, { 2, "Intro" }, { 3, "Verse" } });
    const unsigned int modes[] = { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM };
    for (unsigned int mode : modes) {
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(path.c_str(), mode, nullptr, &sound), ZEVO_OK);
        int count = 0;
        ASSERT_EQ(sound->getNumSyncPoints(&count), ZEVO_OK);
        ASSERT_EQ(count, 3) << std::hex << mode;
        const char* names[] = { "Intro", "Verse", "Outro" };
        const unsigned int offsets[] = { 1000, 2500, 4000 };
        for (int i = 0; i < 3; i++) {
            ZEVO_SYNCPOINT* point = nullptr;
            ASSERT_EQ(sound->getSyncPoint(i, &point), ZEVO_OK);
            char name[32] = {};
            unsigned int offset = 0;
            ASSERT_EQ(sound->getSyncPointInfo(point, name, sizeof(name), &offset, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            EXPECT_STREQ(name, names[i]);
            EXPECT_EQ(offset, offsets[i]);
            unsigned int ms = 0;
            ASSERT_EQ(sound->getSyncPointInfo(point, nullptr, 0, &ms, ZEVO_TIMEUNIT_MS), ZEVO_OK);
            // Whole milliseconds, rounded down: frame 2500 is 2500 * 1000 / 48000 = 52.
            EXPECT_EQ(ms, offsets[i] * 1000 / 48000);
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(CueSyncPoints, AChannelReportsEachPointWhenItPassesIt)
{
    const unsigned int offsets[] = { 0, 1500, 2600, 7000 };
    std::string path = cueFile(9000, { { 1, offsets[0] }, { 2, offsets[1] }, { 3, offsets[2] }, { 4, offsets[3] } },
                               {});
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_DISABLED, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    // Started paused so that the callback is in place before any frame plays; otherwise the point
    // at frame 0 could pass unreported.
    ASSERT_EQ(mSystem->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setCallback(recordSync), ZEVO_OK);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    std::vector<unsigned int> positions = run(channel, 6);

    // An update reports what the voice passed up to the position that the previous update left it at.
    ASSERT_EQ(gReports.size(), 3u) << "the point at 7000 is not reached in six blocks";
    for (size_t i = 0; i < gReports.size(); i++) {
        const Report& r = gReports[i];
        EXPECT_EQ(r.index, (int)i) << "points come in offset order";
        // The window below reads positions[update - 2], so a report from update 1 would index
        // before the start of the vector.
        ASSERT_GE(r.update, 2);
        const unsigned int offset = offsets[r.index];
        // A report from update u must lie from positions[u - 2] up to, but not including,
        // positions[u - 1]. If the positions ran 0, 1024, 2048, point 1500 would belong to update
        // 3, as 1024 <= 1500 < 2048.
        EXPECT_GE(offset, positions[(size_t)r.update - 2]) << "point " << r.index << " reported late";
        EXPECT_LT(offset, positions[(size_t)r.update - 1]) << "point " << r.index << " reported early";
    }
    // Update 6 checks only up to positions[5], so that is the position that must still be short of
    // 7000.
    EXPECT_LT(positions[5], offsets[3]);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(CueSyncPoints, ALoopingChannelReportsThePointAtTheLoopStartOncePerLoop)
{
    std::string path = cueFile(2000, { { 1, 0 }, { 2, 1200 } }, {});
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setCallback(recordSync), ZEVO_OK);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    const int updates = 12;
    std::vector<unsigned int> positions = run(channel, updates);

    // The last check ran in the last update and saw the position left by the update before it.
    int wraps = 0;
    // A position lower than the one before it means the loop restarted. This counts at most one
    // wrap per update, so it relies on blocks shorter than the loop.
    for (int n = 2; n <= updates - 1; n++)
        if (positions[(size_t)n] < positions[(size_t)n - 1])
            wraps++;
    ASSERT_GE(wraps, 3) << "a 2000-frame loop wraps several times in twelve blocks";
    const unsigned int seen = positions[(size_t)updates - 1];
    int atStart = 0, atMiddle = 0;
    // The file has only two points, so any index other than 0 is the one at frame 1200.
    for (const Report& r : gReports)
        (r.index == 0 ? atStart : atMiddle)++;
    // Each finished pass reports both points, and the unfinished last pass adds those it has
    // already gone beyond. With blocks of 1024 frames, 11 * 1024 = 11264 frames would be 5 wraps
    // and position 1264, so both counts would be 6. The comparison is strict because a point
    // exactly at the position is not yet passed.
    EXPECT_EQ(atStart, wraps + (seen > 0 ? 1 : 0));
    EXPECT_EQ(atMiddle, wraps + (seen > 1200 ? 1 : 0));
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

} // namespace
