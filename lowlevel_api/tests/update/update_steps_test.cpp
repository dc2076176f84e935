// Steps of the per-frame update that need no sound: ended recordings, and the update callbacks around the update
// meter.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

using namespace Zevo;
using namespace UpdateTest;

namespace {

// Drives the sweep through hand-built cache entries, so no recording hardware is needed: entry 1
// has ended and entry 0 has not, which catches both a sweep that stops everything and one that
// looks only at the first entry.
TEST(UpdateSteps, ARecordingThatEndedIsStoppedAndARunningOneIsLeftAlone)
{
    TempFolder folder;
    // Declared after the folder, so it is destroyed first and the writer lets go of its file
    // before the folder goes.
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    ASSERT_EQ(systemi->mRecordDriverCache, nullptr) << "the writer has no record drivers";

    // Two known drivers, each recording (the writer has no record entry points, so stopping only frees).
    const int drivers = 2;
    systemi->mRecordDriverCache = (RecordDriverEntry*)ZEVO_Memory_Calloc(sizeof(RecordDriverEntry) * drivers);
    ASSERT_NE(systemi->mRecordDriverCache, nullptr);
    systemi->mRecordCacheCapacity = drivers;
    systemi->mRecordNumDrivers = drivers;
    // Each recording's id equals its cache index. mEnded is not set here: the loop relies on the
    // zeroed allocation for "still running".
    for (int i = 0; i < drivers; i++) {
        RecordInfo* recording = (RecordInfo*)ZEVO_Memory_Calloc(sizeof(RecordInfo));
        ASSERT_NE(recording, nullptr);
        recording->mRecordId = i;
        systemi->mRecordDriverCache[i].mRecording = recording;
        systemi->mRecordDriverCache[i].mIndex = i;
    }
    systemi->mRecordDriverCache[1].mRecording->mEnded = true;

    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    EXPECT_NE(systemi->mRecordDriverCache[0].mRecording, nullptr) << "still recording";
    EXPECT_EQ(systemi->mRecordDriverCache[1].mRecording, nullptr) << "ended, so stopped";

    // Entry 1 now holds a null recording, so this second update also has to pass over an emptied
    // entry while it stops entry 0.
    systemi->mRecordDriverCache[0].mRecording->mEnded = true;
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    EXPECT_EQ(systemi->mRecordDriverCache[0].mRecording, nullptr);
}

struct CallbackLog
{
    int pre = 0;
    int post = 0;
    // Both flags start true, so the final EXPECT_FALSE checks can pass only if the callback ran
    // and stored false.
    bool meterRunningAtPre = true;
    bool meterRunningAtPost = true;
    SystemI* system = nullptr;
};

CallbackLog gLog;

ZEVO_RESULT updateCallback(ZEVO_SYSTEM*, uint32_t type, void*, void*, void*)
{
    if (type == ZEVO_CALLBACK_TYPE_PREUPDATE) {
        gLog.pre++;
        // Overwritten on each call: after three updates it holds the third reading.
        gLog.meterRunningAtPre = gLog.system->mUpdateTimeMeter.mRunning != 0;
    } else if (type == ZEVO_CALLBACK_TYPE_POSTUPDATE) {
        gLog.post++;
        gLog.meterRunningAtPost = gLog.system->mUpdateTimeMeter.mRunning != 0;
    }
    return ZEVO_OK;
}

TEST(UpdateSteps, TheUpdateCallbacksRunOutsideTheUpdateMeter)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    gLog = CallbackLog();
    gLog.system = systemi;
    systemi->mCallback = updateCallback;
    systemi->mCallbackMask = ZEVO_CALLBACK_TYPE_PREUPDATE | ZEVO_CALLBACK_TYPE_POSTUPDATE;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
    // Detached before the engine's destructor releases the system, so teardown cannot enter the
    // callback.
    systemi->mCallback = nullptr;
    EXPECT_EQ(gLog.pre, 3);
    EXPECT_EQ(gLog.post, 3);
    EXPECT_FALSE(gLog.meterRunningAtPre);
    EXPECT_FALSE(gLog.meterRunningAtPost);
}

} // namespace
