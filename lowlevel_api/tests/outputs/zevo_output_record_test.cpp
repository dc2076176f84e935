// Recording through the audio-endpoint output (capture endpoints and loopback of render endpoints) and the
// device notices that mark its recording driver list as changed. Devices are file-backed ALSA devices of a test
// configuration: capture reads raw float frames from a file the test writes.
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

// The clock the tests move, in milliseconds: the burst test below treats a step of 1001 as just
// over a second.
std::atomic<unsigned int> sNow { 0 };
unsigned int fakeClock() { return sNow.load(); }

/// Notices only when a check runs on the test's thread, on a clock the test moves.
struct ManualNotices
{
    // The member below is built before this body runs, so the interval of 0 is in force before the
    // clock is swapped. The start value is stored first, so the first reading through fakeClock
    // already sees it. Declare this object before an EndpointOutput: the output is then destroyed
    // first and closes while the fake clock is still installed.
    explicit ManualNotices(unsigned int start)
    {
        sNow = start;
        ZEVO_OS_AudioEndpoint_SetClock(fakeClock);
    }
    ~ManualNotices() { ZEVO_OS_AudioEndpoint_SetClock(nullptr); }
    WatchInterval mNoWatchThread { 0 };
};

/// Stereo float frames whose values count up: frame i is (i, -i).
void writeCountingFrames(const std::string& path, int frames)
{
    // Two floats go in per frame, so 4800 frames make 9600 values or 38400 bytes. Whole numbers of
    // this size are exact in a float, which lets the capture test compare with equality. The
    // ASSERT macros only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    std::vector<float> data;
    for (int i = 0; i < frames; i++) {
        data.push_back((float)i);
        data.push_back(-(float)i);
    }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(data.data(), sizeof(float), data.size(), f), data.size());
    // Closing flushes the buffered data, so the file is complete before a device opens it.
    fclose(f);
}

/// A selected, initialised endpoint output driven through its callbacks (no mixer thread).
struct EndpointOutput
{
    // Declared first because state and d point into the output this instance owns. The destructor
    // body runs before members are destroyed, so close still finds both valid.
    Instance s;
    ZEVO_OUTPUT_STATE* state = nullptr;
    ZEVO_OUTPUT_DESCRIPTION* d = nullptr;

    // Kept out of the constructor because ASSERT macros return from the function, which a
    // constructor does not allow. Callers must run it before the helpers below, which use d
    // unchecked.
    void init()
    {
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
        state = &s->mOutput->mState;
        // Set before the init callback runs, so the destructor calls close even when that callback
        // fails. If setOutput fails, d stays null and close is skipped.
        d = &s->mOutput->mDescription;
        int rate = 48000;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_STEREO;
        int channels = 2;
        ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
        // Rate, mode, channel count and format go in by address, so they need named variables
        // rather than literals.
        ASSERT_EQ(d->init(state, 0, 0, &rate, &mode, &channels, &format, 1024, 4, nullptr), ZEVO_OK);
    }
    ~EndpointOutput()
    {
        if (d) {
            EXPECT_EQ(d->close(state), ZEVO_OK);
        }
    }
    // Passes the change mark on through changed. A query that reports 1 also clears the mark, so
    // each call here uses it up, including the one made inside recordIdOf. The count starts at -1
    // so that a callback that writes nothing cannot pass for an empty list.
    int numRecordDrivers(int* changed)
    {
        int count = -1;
        EXPECT_EQ(d->record_getnumdrivers(state, &count, changed), ZEVO_OK);
        return count;
    }
    std::string recordName(int id)
    {
        // Starts empty, so a failed call yields an empty string instead of stray bytes. The helper
        // returns a value, which rules out ASSERT, so a failure is recorded and the run goes on.
        char name[256] = "";
        ZEVO_GUID guid;
        int rate = 0, channels = 0;
        EXPECT_EQ(d->record_getdriverinfo(state, id, name, sizeof(name), &guid, &rate, nullptr, &channels), ZEVO_OK);
        return name;
    }
    // Compares whole names, so "Zevo microphone" does not match its "[loopback]" entry. The first
    // match wins and -1 means no match; callers check for that before recording.
    int recordIdOf(const std::string& name)
    {
        int changed = 0;
        const int count = numRecordDrivers(&changed);
        for (int i = 0; i < count; i++)
            if (recordName(i) == name)
                return i;
        return -1;
    }
};

// Two devices give four record drivers, as each one has a capture endpoint and a render endpoint
// offered as loopback. The speakers have a capture entry too, although no input file is configured
// for them.
TEST(OutputRecord, CaptureEndpointsAndRenderEndpointsAsLoopbackAreRecordDrivers)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(dir.file("in.raw"), 4800));
    AlsaConfig config(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw"))
                               + fileDevice("zevospk", dir.file("s.raw"), "Zevo speakers"));
    ManualNotices notices(5000);
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());

    int changed = -1;
    ASSERT_EQ(o.numRecordDrivers(&changed), 4);
    EXPECT_EQ(changed, 1) << "the first query after init reports a change";
    EXPECT_EQ(o.numRecordDrivers(&changed), 4);
    EXPECT_EQ(changed, 0);

    std::vector<std::string> names;
    std::vector<ZEVO_GUID> guids;
    for (int i = 0; i < 4; i++) {
        char name[256] = "";
        ZEVO_GUID guid;
        int rate = 0, channels = 0;
        ASSERT_EQ(o.d->record_getdriverinfo(o.state, i, name, sizeof(name), &guid, &rate, nullptr, &channels), ZEVO_OK);
        names.push_back(name);
        guids.push_back(guid);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(channels, 2);
        // A zero GUID would not identify a driver, so each entry is compared with an all-zero one.
        static const ZEVO_GUID zero = {};
        EXPECT_NE(memcmp(&guid, &zero, sizeof(guid)), 0);
    }
    // Pins the order as well as the names: devices come as configured, with the loopback entry
    // ahead of the capture entry.
    EXPECT_EQ(names, (std::vector<std::string> { "Zevo microphone [loopback]", "Zevo microphone",
                                                  "Zevo speakers [loopback]", "Zevo speakers" }));
    // Checks all six pairs, so the loopback and capture entries of one device must have different
    // GUIDs too.
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            EXPECT_NE(memcmp(&guids[i], &guids[j], sizeof(ZEVO_GUID)), 0) << i << " and " << j;

    // A name that does not fit is cut to the capacity, the loopback mark included.
    char small[12];
    ZEVO_GUID guid;
    int rate = 0, channels = 0;
    ASSERT_EQ(o.d->record_getdriverinfo(o.state, 0, small, sizeof(small), &guid, &rate, nullptr, &channels), ZEVO_OK);
    // The capacity of 12 includes the terminator, which leaves 11 characters of "Zevo microphone
    // [loopback]".
    EXPECT_STREQ(small, "Zevo microp");

    struct BadCall
    {
        int id;
        // False means a null pointer is passed for that argument.
        bool name, guid, rate, channels;
        ZEVO_RESULT expected;
    };
    // The first four rows each leave out one required pointer with a valid id. The last two pass
    // all pointers with ids just outside the range 0 to 3, which gives a different error.
    const BadCall bad[] = {
        { 0, false, true, true, true, ZEVO_ERR_INVALID_PARAM },  { 0, true, false, true, true, ZEVO_ERR_INVALID_PARAM },
        { 0, true, true, false, true, ZEVO_ERR_INVALID_PARAM },  { 0, true, true, true, false, ZEVO_ERR_INVALID_PARAM },
        { 4, true, true, true, true, ZEVO_ERR_RECORD_INIT },     { -1, true, true, true, true, ZEVO_ERR_RECORD_INIT },
    };
    for (const BadCall& b : bad) {
        // Separate from the names read above; rejected calls are judged by their result code
        // alone.
        char name[64];
        EXPECT_EQ(o.d->record_getdriverinfo(o.state, b.id, b.name ? name : nullptr, sizeof(name), b.guid ? &guid : nullptr,
                                            b.rate ? &rate : nullptr, nullptr, b.channels ? &channels : nullptr),
                  b.expected)
            << "id " << b.id;
    }
    EXPECT_EQ(o.d->record_getnumdrivers(o.state, nullptr, &changed), ZEVO_ERR_INVALID_PARAM);
    int count = 0;
    EXPECT_EQ(o.d->record_getnumdrivers(o.state, &count, nullptr), ZEVO_ERR_INVALID_PARAM);
}

// A default device is listed beside the device it refers to, so one microphone gives four entries.
// The default capture entry moves to index 0, ahead of its own loopback entry, unlike the plain
// order in the case above.
TEST(OutputRecord, TheDefaultCaptureEndpointIsRecordDriverZero)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(dir.file("in.raw"), 4800));
    AlsaConfig config(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw"))
                               + defaultDevice("zevomic"));
    ManualNotices notices(5000);
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());
    int changed = 0;
    ASSERT_EQ(o.numRecordDrivers(&changed), 4);
    EXPECT_EQ(o.recordName(0), "Default device");
    std::vector<std::string> rest;
    for (int i = 1; i < 4; i++)
        rest.push_back(o.recordName(i));
    // Sorted because only the place of entry 0 is part of the rule here; the order of the other
    // three is left open.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string> { "Default device [loopback]", "Zevo microphone",
                                                 "Zevo microphone [loopback]" }))
        << "the default capture endpoint is not listed twice";
}

// Twenty devices with two endpoints each make 40 candidates. The limit of 32 applies to the record
// list only, so the playback count still gives all 20.
TEST(OutputRecord, AtMostThirtyTwoRecordDriversAreOffered)
{
    TempDir dir;
    std::string devices;
    for (int i = 0; i < 20; i++)
        devices += fileDevice("zevo" + std::to_string(i), dir.file(std::to_string(i) + ".raw"), "Device " + std::to_string(i));
    AlsaConfig config(dir, devices);
    ManualNotices notices(5000);
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());
    int changed = 0;
    EXPECT_EQ(o.numRecordDrivers(&changed), 32) << "40 endpoints, the first 32 offered";
    int playback = 0;
    ASSERT_EQ(o.d->getnumdrivers(o.state, &playback), ZEVO_OK);
    EXPECT_EQ(playback, 20);
}

// A device is configured, so the count of 0 comes from the missing init and not from an empty
// system. EndpointOutput is not used because its init would fill the list.
TEST(OutputRecord, WithoutInitNoRecordDriversAreListed)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(dir.file("in.raw"), 4800));
    AlsaConfig config(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw")));
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    // Both start at -1, so the zeros expected below must have been written by the callback.
    int count = -1, changed = -1;
    ASSERT_EQ(s->mOutput->mDescription.record_getnumdrivers(&s->mOutput->mState, &count, &changed), ZEVO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(changed, 0);
}

// Follows one capture from start to stop. The file holds 48000 counting frames, so a lost or
// repeated frame shows up as a wrong sample value.
TEST(OutputRecord, CaptureHandsOutPacketsAndKeepsTheRestOfAShortRead)
{
    TempDir dir;
    const std::string input = dir.file("in.raw");
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(input, 48000));
    AlsaConfig config(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", input));
    ManualNotices notices(5000);
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());
    const int id = o.recordIdOf("Zevo microphone");
    ASSERT_GE(id, 0);

    RecordInfo record;
    // Only the id is filled in by the caller; the zeroes make sure that the values checked after
    // record_start were set by it.
    memset(&record, 0, sizeof(record));
    record.mRecordId = id;
    // Has to exist before record_start, whose log line is checked below.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
    ASSERT_EQ(o.d->record_start(o.state, &record), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Input buffer size: 3840 samples"));
    EXPECT_NE(record.mRecordPlatformSpecific, nullptr);
    EXPECT_EQ(record.mRecordRate, 48000);
    EXPECT_EQ(record.mRecordFormat, ZEVO_SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(record.mRecordChannels, 2);
    // The length counts frames: 2 * 3840 = 7680, which is 160 ms at 48000 Hz.
    EXPECT_EQ(record.mRecordBufferLength, 2 * 3840) << "the capture ring is twice the device buffer";

    // The position is the read cursor plus what waits, around the ring.
    unsigned int position = 0;
    ASSERT_EQ(o.d->record_getposition(o.state, &record, &position), ZEVO_OK);
    // The read cursor is still 0 here, so the position equals the number of frames waiting.
    const unsigned int waiting = position;
    EXPECT_GT(waiting, 0u);
    // Puts the cursor on the last slot, 7679, to force a wrap. With 960 frames waiting the
    // position would be (7679 + 960) % 7680 = 959. The check relies on the same amount waiting at
    // both calls.
    record.mRecordReadCursor = record.mRecordBufferLength - 1;
    ASSERT_EQ(o.d->record_getposition(o.state, &record, &position), ZEVO_OK);
    EXPECT_EQ(position, (unsigned int)(record.mRecordBufferLength - 1 + (int)waiting) % (unsigned int)record.mRecordBufferLength);

    // Reads follow the captured frames without a gap or a repeat, whatever their lengths.
    int nextFrame = 0;
    // Lengths are in bytes and a stereo float frame takes 8, so these ask for 4 frames, 20 frames,
    // as much as there is, 16 frames, and again as much as there is. A short read before a long
    // one shows that the rest of a packet is kept.
    const unsigned int lengths[] = { 8 * 4, 40 * 4, 1000000, 16 * 8, 1000000 };
    for (unsigned int wanted : lengths) {
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0, len2 = 0;
        ASSERT_EQ(o.d->record_lock(o.state, &record, 0, wanted, &ptr1, &ptr2, &len1, &len2), ZEVO_OK);
        ASSERT_GT(len1, 0u);
        // A lock may return less than was asked for, so the loop goes by len1 and never by wanted.
        ASSERT_LE(len1, wanted);
        ASSERT_EQ(len1 % 8, 0u) << "whole stereo frames in this test";
        const float* samples = (const float*)ptr1;
        // nextFrame runs on across the reads, so the first frame of each read must continue from
        // the last frame of the one before.
        for (unsigned int f = 0; f < len1 / 8; f++, nextFrame++) {
            ASSERT_EQ(samples[f * 2], (float)nextFrame);
            ASSERT_EQ(samples[f * 2 + 1], -(float)nextFrame);
        }
        // Each lock is paired with an unlock that hands back the same pointers and lengths before
        // the next lock.
        ASSERT_EQ(o.d->record_unlock(o.state, &record, ptr1, ptr2, len1, len2), ZEVO_OK);
    }
    // The three short reads give at most 4 + 20 + 16 = 40 frames, so passing 200 needs the long
    // ones.
    EXPECT_GT(nextFrame, 200) << "the long reads took whole packets";

    ASSERT_EQ(o.d->record_stop(o.state, &record), ZEVO_OK);
    EXPECT_EQ(record.mRecordPlatformSpecific, nullptr);

    void* ptr1 = nullptr;
    unsigned int len1 = 0;
    // The null record is what must be refused here; the second pointer and length are null as
    // well.
    EXPECT_EQ(o.d->record_lock(o.state, nullptr, 0, 4, &ptr1, nullptr, &len1, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(o.d->record_start(o.state, nullptr), ZEVO_ERR_INVALID_PARAM);
    // No driver has this id. The failed start must leave the platform pointer null, as record_stop
    // left it, so that the record does not look started.
    record.mRecordId = 99;
    EXPECT_EQ(o.d->record_start(o.state, &record), ZEVO_ERR_RECORD_INIT);
    EXPECT_EQ(record.mRecordPlatformSpecific, nullptr);
}

// Recording starts before anything is played, so the recorder has to pick up the frames from the
// very first one.
TEST(OutputRecord, LoopbackRecordsWhatIsPlayedOnThatDevice)
{
    TempDir dir;
    AlsaConfig config(dir, fileDevice("zevospk", dir.file("s.raw"), "Zevo speakers")
                               + fileDevice("zevoother", dir.file("o.raw"), "Other speakers"));
    ManualNotices notices(5000);
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());
    const int id = o.recordIdOf("Zevo speakers [loopback]");
    ASSERT_GE(id, 0);
    RecordInfo record;
    memset(&record, 0, sizeof(record));
    record.mRecordId = id;
    ASSERT_EQ(o.d->record_start(o.state, &record), ZEVO_OK);
    EXPECT_EQ(record.mRecordBufferLength, 2 * 3840);

    // Nothing played yet: an empty read.
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    // Starts at 99 so that the 0 expected below must have been written. An empty read still
    // succeeds and is unlocked like any other.
    unsigned int len1 = 99, len2 = 0;
    ASSERT_EQ(o.d->record_lock(o.state, &record, 0, 4096, &ptr1, &ptr2, &len1, &len2), ZEVO_OK);
    EXPECT_EQ(len1, 0u);
    ASSERT_EQ(o.d->record_unlock(o.state, &record, ptr1, ptr2, len1, len2), ZEVO_OK);

    // Play on both devices; only the recorded one's frames arrive.
    AudioEndpointEnumerator list;
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_Enumerate(&list), ZEVO_ENDPOINT_OK);
    std::vector<std::string> renderIds;
    int renderCount = 0;
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_GetCount(&list, ZEVO_ENDPOINT_RENDER, &renderCount), ZEVO_ENDPOINT_OK);
    for (int i = 0; i < renderCount; i++) {
        // One byte more than the id length, for the terminator.
        char rid[ZEVO_ENDPOINT_ID_LENGTH + 1];
        ASSERT_EQ(ZEVO_OS_AudioEndpoint_GetId(&list, ZEVO_ENDPOINT_RENDER, i, rid, sizeof(rid)), ZEVO_ENDPOINT_OK);
        renderIds.push_back(rid);
    }
    ASSERT_EQ(renderIds.size(), 2u);
    AudioEndpointFormat format = { 2, 48000, 0x3 };
    AudioEndpointStream* speakers = nullptr;
    AudioEndpointStream* other = nullptr;
    // Relies on the endpoints being listed in configuration order: index 0 is the recorded device,
    // index 1 the other one.
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_OpenRender(&list, renderIds[0].c_str(), &format, 256, 1024, &speakers),
              ZEVO_ENDPOINT_OK);
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_OpenRender(&list, renderIds[1].c_str(), &format, 256, 1024, &other),
              ZEVO_ENDPOINT_OK);
    std::vector<float> played;
    // A ramp from 0 to 0.299 with the right channel negated, so swapped channels or shifted frames
    // would not compare equal.
    for (int i = 0; i < 300; i++) {
        played.push_back(0.001f * (float)i);
        played.push_back(-0.001f * (float)i);
    }
    // A constant above every value in the ramp, so a single frame from the other device would
    // show. It is written first, which would put it ahead of the wanted frames if the devices were
    // mixed up.
    std::vector<float> noise(played.size(), 0.75f);
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_Write(other, noise.data(), 300), ZEVO_ENDPOINT_OK);
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_Write(speakers, played.data(), 300), ZEVO_ENDPOINT_OK);

    unsigned int position = 0;
    ASSERT_EQ(o.d->record_getposition(o.state, &record, &position), ZEVO_OK);
    // The read cursor is still 0, so the position is just the 300 frames that wait. The empty read
    // earlier did not move it.
    EXPECT_EQ(position, 300u);

    std::vector<float> recorded;
    // The 300 frames may arrive in several packets. A read of zero bytes fails at once, so the
    // loop cannot spin when frames are missing.
    while (recorded.size() < played.size()) {
        ASSERT_EQ(o.d->record_lock(o.state, &record, 0, 1000000, &ptr1, &ptr2, &len1, &len2), ZEVO_OK);
        ASSERT_GT(len1, 0u) << "frames missing after " << recorded.size() / 2;
        // len1 is in bytes, so dividing by 4 gives the number of floats.
        recorded.insert(recorded.end(), (float*)ptr1, (float*)ptr1 + len1 / 4);
        ASSERT_EQ(o.d->record_unlock(o.state, &record, ptr1, ptr2, len1, len2), ZEVO_OK);
    }
    // Exact equality: the loopback path must not scale or convert the samples.
    EXPECT_EQ(recorded, played);

    ZEVO_OS_AudioEndpoint_Close(speakers);
    ZEVO_OS_AudioEndpoint_Close(other);
    ASSERT_EQ(o.d->record_stop(o.state, &record), ZEVO_OK);
}

/// Records every notice it receives.
class NoticeLog : public AudioEndpointNotificationClient
{
public:
    void onDeviceStateChanged(const char* id, unsigned int state) override
    {
        add("state " + std::to_string(state) + " " + id);
    }
    void onDeviceAdded(const char* id) override { add(std::string("added ") + id); }
    void onDeviceRemoved(const char* id) override { add(std::string("removed ") + id); }
    void onDefaultDeviceChanged(ZEVO_ENDPOINT_FLOW flow, const char* id) override
    {
        // A flow that has lost its default comes with an empty id, which leaves a line ending in a
        // blank, such as "default 0 ". The expected strings must keep that blank.
        add("default " + std::to_string((int)flow) + " " + id);
    }
    void onPropertyValueChanged(const char* id) override { add(std::string("property ") + id); }

    // Swapping under the lock empties the log in one step, so each notice is returned once and an
    // empty result means that nothing arrived since the last call.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> out;
        out.swap(mNotices);
        return out;
    }
    // Looks through the notices already stored before it sleeps, so one that came in before the
    // call counts too. It removes nothing, and returns false once the time is up without a match.
    bool waitFor(const std::string& notice, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, timeout, [&] {
            for (const std::string& n : mNotices)
                if (n == notice)
                    return true;
            return false;
        });
    }

private:
    void add(const std::string& notice)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mNotices.push_back(notice);
        // Wakes the waiter for every notice; the predicate in waitFor then decides whether it was
        // the right one.
        mChanged.notify_all();
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mNotices;
};

// Enumerates afresh, so the ids belong to the configuration that is current at the call.
std::vector<std::string> endpointIds()
{
    AudioEndpointEnumerator list;
    EXPECT_EQ(ZEVO_OS_AudioEndpoint_Enumerate(&list), ZEVO_ENDPOINT_OK);
    std::vector<std::string> ids;
    for (int i = 0; i < list.mCount; i++)
        ids.push_back(list.mEndpoints[i].mId);
    return ids;
}

// Changes the device list by nesting configurations: each AlsaConfig takes over while it lives,
// and the one outside it is current again when it ends. Notices are sent only when CheckForChanges
// is called, so every take below belongs to the check just before it.
TEST(OutputDeviceNotices, AddedRemovedAndDefaultChangesAreReportedOnce)
{
    TempDir dir;
    ManualNotices notices(5000);
    AlsaConfig one(dir, fileDevice("zevoa", dir.file("a.raw"), "A"));
    const std::vector<std::string> idsA = endpointIds();
    ASSERT_EQ(idsA.size(), 2u) << "render and capture endpoint of the device";
    NoticeLog log;
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_RegisterNotification(&log), ZEVO_ENDPOINT_OK);
    ZEVO_OS_AudioEndpoint_CheckForChanges();
    EXPECT_TRUE(log.take().empty()) << "an unchanged list sends nothing";

    std::vector<std::string> idsB;
    {
        AlsaConfig two(dir, fileDevice("zevoa", dir.file("a.raw"), "A") + fileDevice("zevob", dir.file("b.raw"), "B")
                                + defaultDevice("zevob"));
        std::vector<std::string> all = endpointIds();
        // What remains after leaving out the two ids of A are the endpoints that are new in this
        // configuration.
        for (const std::string& id : all)
            if (id != idsA[0] && id != idsA[1])
                idsB.push_back(id);
        ASSERT_EQ(idsB.size(), 4u) << "B and default, two flows each";
        ZEVO_OS_AudioEndpoint_CheckForChanges();
        std::vector<std::string> got = log.take();
        for (const std::string& id : idsB) {
            EXPECT_EQ(std::count(got.begin(), got.end(), "added " + id), 1) << id;
            EXPECT_EQ(std::count(got.begin(), got.end(), "state 1 " + id), 1) << id;
        }
        int defaults = 0;
        for (const std::string& n : got)
            defaults += n.compare(0, 8, "default ") == 0;
        EXPECT_EQ(defaults, 2) << "a default appeared for both flows";
        // Four endpoints with an added and a state notice each, plus two default notices, make 10.
        // The total rules out extra notices, such as one about the unchanged device A.
        EXPECT_EQ(got.size(), 10u);
        ZEVO_OS_AudioEndpoint_CheckForChanges();
        EXPECT_TRUE(log.take().empty());
    }
    // Back to the first list (the outer configuration is current again).
    ZEVO_OS_AudioEndpoint_CheckForChanges();
    std::vector<std::string> got = log.take();
    for (const std::string& id : idsB)
        EXPECT_EQ(std::count(got.begin(), got.end(), "removed " + id), 1) << id;
    // With the default device gone there is one notice per flow, each with an empty id.
    EXPECT_EQ(std::count(got.begin(), got.end(), "default 0 "), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "default 1 "), 1);

    // The log is a local, so it has to be unregistered before it goes out of scope.
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_UnregisterNotification(&log), ZEVO_ENDPOINT_OK);
    EXPECT_EQ(ZEVO_OS_AudioEndpoint_UnregisterNotification(&log), ZEVO_ENDPOINT_E_NOTFOUND);
    // An empty device list is a real change from the last check, so the silence afterwards is due
    // to the unregistering.
    AlsaConfig three(dir, "");
    ZEVO_OS_AudioEndpoint_CheckForChanges();
    EXPECT_TRUE(log.take().empty()) << "nothing reaches a client after it unregistered";
}

// Runs without ManualNotices, so no check is made by hand and the notice has to come from the
// thread.
TEST(OutputDeviceNotices, TheWatchThreadNoticesAChangedDeviceList)
{
    TempDir dir;
    AlsaConfig config(dir, fileDevice("zevoa", dir.file("a.raw"), "A"));
    // Set before the client registers, and kept alive until after it has unregistered.
    WatchInterval often(10);
    NoticeLog log;
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_RegisterNotification(&log), ZEVO_ENDPOINT_OK);
    // The file changes under the same path: the environment stays as it is while the thread reads it.
    config.rewrite(fileDevice("zevoa", dir.file("a.raw"), "A") + fileDevice("zevob", dir.file("b.raw"), "B"));
    const std::vector<std::string> ids = endpointIds();
    ASSERT_EQ(ids.size(), 4u);
    // Index 2 is the first endpoint of the added device, since the two of device A come first. The
    // ten seconds are only an upper limit; the wait ends as soon as the notice arrives.
    EXPECT_TRUE(log.waitFor("added " + ids[2], std::chrono::seconds(10)));
    ASSERT_EQ(ZEVO_OS_AudioEndpoint_UnregisterNotification(&log), ZEVO_ENDPOINT_OK);
}

// The list is refreshed only when more than a second has passed since the latest notice, so a run
// of changes costs one refresh. Until then a query returns the old count and reports no change.
TEST(OutputDeviceNotices, ABurstOfNoticesIsReportedByTheFirstQueryASecondAfterTheLast)
{
    TempDir dir;
    ManualNotices notices(5000);
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(dir.file("in.raw"), 4800));
    AlsaConfig one(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw")));
    EndpointOutput o;
    ASSERT_NO_FATAL_FAILURE(o.init());
    int changed = 0;
    ASSERT_EQ(o.numRecordDrivers(&changed), 2);
    // This query uses up the change reported after init, so later reports can only come from
    // notices.
    ASSERT_EQ(changed, 1);

    AlsaConfig two(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw"))
                            + fileDevice("zevoa", dir.file("a.raw"), "A"));
    // The clock is set before the check, because the notice is timed by it.
    sNow = 10000;
    ZEVO_OS_AudioEndpoint_CheckForChanges();
    sNow = 10500;
    EXPECT_EQ(o.numRecordDrivers(&changed), 2) << "too soon: the old list stays";
    EXPECT_EQ(changed, 0);

    AlsaConfig three(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw"))
                              + fileDevice("zevoa", dir.file("a.raw"), "A") + fileDevice("zevob", dir.file("b.raw"), "B"));
    // The second notice restarts the wait. At 11200 the first one is 1200 ms old, but this one
    // only 600 ms.
    sNow = 10600;
    ZEVO_OS_AudioEndpoint_CheckForChanges();
    sNow = 11200;
    EXPECT_EQ(o.numRecordDrivers(&changed), 2) << "a second after the first notice, but not after the last";
    EXPECT_EQ(changed, 0);
    // 1001 ms after the last notice. Three devices with two endpoints each now give 6 drivers.
    sNow = 11601;
    EXPECT_EQ(o.numRecordDrivers(&changed), 6);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(o.numRecordDrivers(&changed), 6);
    EXPECT_EQ(changed, 0) << "reported once";
}

// Goes through a running engine and its driver cache instead of calling the output's callbacks
// directly.
TEST(OutputRecordEngine, TheEngineListsTheRecordDriversOfItsEndpointOutput)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(writeCountingFrames(dir.file("in.raw"), 4800));
    AlsaConfig config(dir, fileDevice("zevomic", dir.file("m.raw"), "Zevo microphone", dir.file("in.raw"))
                               + defaultDevice("zevomic"));
    ManualNotices notices(5000);
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    MixCounter counter(s.get());
    // The test device takes data as fast as it comes: hold each block back once a few were seen.
    counter.throttleAfter(2);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    // Guards against an engine that came up on another output, which would make the list below
    // meaningless.
    ASSERT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WASAPI);
    ASSERT_EQ(s->updateRecordCache(), ZEVO_OK);
    ASSERT_EQ(s->mRecordNumConnected, 4);
    EXPECT_STREQ(s->mRecordDriverCache[0].mName, "Default device");
    EXPECT_TRUE(s->mRecordDriverCache[0].mState & ZEVO_RECORD_DRIVER_DEFAULT);
    for (int i = 1; i < 4; i++) {
        // Only the default capture endpoint carries the flag; the loopback entry of the default
        // device must not.
        EXPECT_FALSE(s->mRecordDriverCache[i].mState & ZEVO_RECORD_DRIVER_DEFAULT) << i;
        EXPECT_EQ(s->mRecordDriverCache[i].mRate, 48000);
        EXPECT_EQ(s->mRecordDriverCache[i].mChannels, 2);
    }
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    // The engine is already released, so the instance must not keep its pointer. The counter is
    // detached only after the release, when no more blocks are mixed.
    s.system = nullptr;
    counter.detach();
}

} // namespace
