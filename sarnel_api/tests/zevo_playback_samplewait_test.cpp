// A started event whose sample data is still loading waits in the starting state, polled by each update,
// and begins once the data is in; a wait of 50 ms or more gives one warning. The bank's reads of sample
// data are held by the test until it lets them go.
#include "playback_test_support.h"
#include "zevo_banksource.h"
#include "zevo_os_misc.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <string.h>

#include <atomic>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// A bank file served through custom callbacks; reads at or beyond `holdFrom` wait until it is raised.
struct HeldSource
{
    std::vector<uint8_t> bytes;
    std::atomic<uint32_t> holdFrom { 0xFFFFFFFFu };

    struct Handle
    {
        HeldSource* source;
        uint32_t at;
    };
    static ZEVO_RESULT open(const char*, unsigned int* size, void** handle, void* user)
    {
        HeldSource* s = static_cast<HeldSource*>(user);
        *size = (unsigned int)s->bytes.size();
        *handle = new Handle { s, 0 };
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*)
    {
        delete static_cast<Handle*>(handle);
        return ZEVO_OK;
    }
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
    {
        Handle* h = static_cast<Handle*>(handle);
        while (h->at + size > h->source->holdFrom.load())
            sched_yield();
        const size_t left = h->source->bytes.size() > h->at ? h->source->bytes.size() - h->at : 0;
        *got = (unsigned int)(size < left ? size : left);
        memcpy(buffer, h->source->bytes.data() + h->at, *got);
        h->at += *got;
        return *got < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    static ZEVO_RESULT seek(void* handle, unsigned int pos, void*)
    {
        static_cast<Handle*>(handle)->at = pos;
        return ZEVO_OK;
    }
    BankSource source()
    {
        BankSource s;
        s.location = BankSource::Custom;
        s.custom = BankSourceCustomInfo { (int)sizeof(BankSourceCustomInfo), this, 0, open, close, read, seek };
        return s;
    }
};

unsigned int nowMs()
{
    unsigned int ms = 0;
    ZEVO_OS_Time_GetMs(&ms);
    return ms;
}

TEST(SampleDataWait, AStartWaitsInTheStartingStateAndWarnsOnceAfter50Ms)
{
    CallbackRecorder recorder;
    HeldSource held;
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    spec.events = true;
    uint32_t dataStart = 0;
    held.bytes = SampleBankTest::sampleBankFile(spec, &dataStart);
    PlaybackRuntime runtime(48000, false, 0);
    ASSERT_TRUE(runtime.loadBankFrom(held.source()));
    held.holdFrom = dataStart;

    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
    ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    EXPECT_EQ(instance->playbackState(), PlaybackState_DelayedForSampleData);
    EXPECT_EQ(instance->publicState(), PublicState_Starting);
    const std::vector<uint32_t> starting = { EventCallback_Starting };
    EXPECT_EQ(recorder.types, starting);

    // The wait is measured in wall time, so the updates go on until 60 ms have passed.
    const unsigned int begin = nowMs();
    while (nowMs() - begin < 60) {
        runtime.update();
        ASSERT_EQ(instance->publicState(), PublicState_Starting);
    }
    EXPECT_EQ(log.count("milliseconds for sample data to load"), 0) << "no warning while waiting";
    held.holdFrom = 0xFFFFFFFFu;
    for (int i = 0; i < 100000 && instance->playbackState() == PlaybackState_DelayedForSampleData; i++) {
        runtime.update();
        sched_yield();
    }
    EXPECT_EQ(instance->playbackState(), PlaybackState_Playing);
    EXPECT_EQ(instance->publicState(), PublicState_Playing);
    EXPECT_EQ(instance->timelocked().count(), 1);
    runtime.update(3);
    EXPECT_EQ(log.count("milliseconds for sample data to load"), 1);
    const std::vector<uint32_t> started = { EventCallback_Starting, EventCallback_Started, EventCallback_SoundPlayed };
    EXPECT_EQ(recorder.types, started);
}

// A stop while waiting ends the wait at once with the stopped callback.
TEST(SampleDataWait, AStopWhileWaitingStopsAtOnce)
{
    CallbackRecorder recorder;
    HeldSource held;
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    spec.events = true;
    uint32_t dataStart = 0;
    held.bytes = SampleBankTest::sampleBankFile(spec, &dataStart);
    PlaybackRuntime runtime(48000, false, 0);
    ASSERT_TRUE(runtime.loadBankFrom(held.source()));
    held.holdFrom = dataStart;
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
    ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(instance->playbackState(), PlaybackState_DelayedForSampleData);
    ASSERT_EQ(instance->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
    EXPECT_EQ(instance->playbackState(), PlaybackState_Stopped);
    const std::vector<uint32_t> expected = { EventCallback_Starting, EventCallback_Stopped };
    EXPECT_EQ(recorder.types, expected);
    held.holdFrom = 0xFFFFFFFFu;
}

} // namespace
