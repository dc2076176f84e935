// Advanced settings, software format, file system callbacks and 3D listeners.
#include "zevo.h"
#include "zevo_systemi.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

using Zevo::SystemI;

// The instance is created but not initialised, so calls that are refused after init still work.
// The settings member starts as a full record of current values, and a test changes just the
// fields it needs.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        memset(&settings, 0, sizeof(settings));
        // The size must be set before the call, since getAdvancedSettings reads it to learn how
        // much of the record the caller has.
        settings.cbSize = sizeof(settings);
        ASSERT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
    }
    void TearDown() override { EXPECT_EQ(system->release(), ZEVO_OK); }
    Zevo::System* system = nullptr;
    SystemI* s = nullptr;
    ZEVO_ADVANCEDSETTINGS settings;
};

// Read from an instance on which nothing was set, so these are the starting values. Other tests
// rely on them, for example 1500, 400 and 49152 when a zero field is filled in.
TEST_F(Settings, Defaults)
{
    EXPECT_EQ(settings.streamDecodeBufferMs, 400u);
    EXPECT_EQ(settings.distanceFilterFrequency, 1500.0f);
    EXPECT_EQ(settings.mixBufferPoolSize, 8);
    EXPECT_EQ(settings.streamThreadStackSize, 65536u);
    EXPECT_EQ(settings.nonBlockingThreadStackSize, 81920u);
    EXPECT_EQ(settings.mixerThreadStackSize, 49152u);
    EXPECT_EQ(settings.defaultResampler, 2);
    EXPECT_EQ(settings.reservedAngleMin, 180.0f);
    EXPECT_EQ(settings.reservedAngleMax, 360.0f);
    EXPECT_EQ(settings.reservedFrequency, 4000.0f);
}

// Each case takes a record that would be accepted and spoils one field, so the error can only come
// from that field. Infinite and NaN values give INVALID_FLOAT, while a finite value outside the
// range, such as 1.5, gives INVALID_PARAM.
TEST_F(Settings, SetRejections)
{
    struct Case
    {
        const char* name;
        void (*edit)(ZEVO_ADVANCEDSETTINGS&);
        ZEVO_RESULT expected;
    };
    const Case cases[] = {
        { "cbSize 108", [](ZEVO_ADVANCEDSETTINGS& a) { a.cbSize = 108; }, ZEVO_ERR_INVALID_PARAM },
        { "mpeg pool", [](ZEVO_ADVANCEDSETTINGS& a) { a.mpegCodecPoolSize = 65536; }, ZEVO_ERR_INVALID_PARAM },
        { "zadpcm pool", [](ZEVO_ADVANCEDSETTINGS& a) { a.zadpcmCodecPoolSize = -1; }, ZEVO_ERR_INVALID_PARAM },
        { "threshold inf", [](ZEVO_ADVANCEDSETTINGS& a) { a.virtualVolumeThreshold = INFINITY; }, ZEVO_ERR_INVALID_FLOAT },
        { "threshold nan", [](ZEVO_ADVANCEDSETTINGS& a) { a.virtualVolumeThreshold = NAN; }, ZEVO_ERR_INVALID_FLOAT },
        { "threshold 1.5", [](ZEVO_ADVANCEDSETTINGS& a) { a.virtualVolumeThreshold = 1.5f; }, ZEVO_ERR_INVALID_PARAM },
        { "filter 5 Hz", [](ZEVO_ADVANCEDSETTINGS& a) { a.distanceFilterFrequency = 5.0f; }, ZEVO_ERR_INVALID_PARAM },
        { "filter 30 kHz", [](ZEVO_ADVANCEDSETTINGS& a) { a.distanceFilterFrequency = 30000.0f; }, ZEVO_ERR_INVALID_PARAM },
        { "asio 33", [](ZEVO_ADVANCEDSETTINGS& a) { a.asioChannelCount = 33; }, ZEVO_ERR_INVALID_PARAM },
        { "mix pool", [](ZEVO_ADVANCEDSETTINGS& a) { a.mixBufferPoolSize = 70000; }, ZEVO_ERR_INVALID_PARAM },
        { "resampler 5", [](ZEVO_ADVANCEDSETTINGS& a) { a.defaultResampler = 5; }, ZEVO_ERR_INVALID_PARAM },
        { "reverb slot 4", [](ZEVO_ADVANCEDSETTINGS& a) { a.reverb3DSlot = 4; }, ZEVO_ERR_INVALID_PARAM },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEVO_ADVANCEDSETTINGS copy = settings;
        // Acts as a marker. It is acceptable in itself, so if the setter stored fields before it
        // had checked them all, the query below would return 77 instead of 0.
        copy.randomSeed = 77;
        c.edit(copy);
        EXPECT_EQ(system->setAdvancedSettings(&copy), c.expected);
        // Read into a fresh zeroed record, so the seed seen is the one the engine holds and not
        // what is left in the edited copy.
        ZEVO_ADVANCEDSETTINGS now;
        memset(&now, 0, sizeof(now));
        now.cbSize = sizeof(now);
        system->getAdvancedSettings(&now);
        EXPECT_EQ(now.randomSeed, 0u) << "a rejected record changes nothing";
    }
    EXPECT_EQ(s->setAdvancedSettings(nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(Settings, InvalidSizeIsLogged)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    settings.cbSize = 108;
    EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_ERR_INVALID_PARAM);
    // The rejected number is part of the message, which lets a caller built with another record
    // layout see the size it passed.
    EXPECT_TRUE(capture.contains("Advanced settings has invalid cbSize = 108."));
}

// The setter takes only the first cbSize bytes of the record. Within them a zero in some fields
// means "keep what is stored", and the value in use is written back to the caller.
TEST_F(Settings, ShortRecordKeepsLaterFieldsAndStoredValuesFillIns)
{
    ZEVO_ADVANCEDSETTINGS full = settings;
    // Stores recognisable values in two fields that the shorter record won't cover.
    full.randomSeed = 5;
    full.reservedQueueSize = 6;
    ASSERT_EQ(system->setAdvancedSettings(&full), ZEVO_OK);

    ZEVO_ADVANCEDSETTINGS shorter = settings;
    // 112 bytes end before randomSeed, so the 99 set next is never taken and the stored 5 remains.
    shorter.cbSize = 112;
    shorter.randomSeed = 99;
    // The zeros here and in the next two fields ask for the stored values and come back as 1500,
    // 400 and 49152.
    shorter.distanceFilterFrequency = 0.0f;
    shorter.streamDecodeBufferMs = 0;
    shorter.mixerThreadStackSize = 0;
    // A negative threshold is accepted and stored as given; it isn't a request to keep the old
    // value.
    shorter.virtualVolumeThreshold = -1.0f;
    ASSERT_EQ(system->setAdvancedSettings(&shorter), ZEVO_OK);
    EXPECT_EQ(shorter.distanceFilterFrequency, 1500.0f) << "written back into the caller's record";
    EXPECT_EQ(shorter.streamDecodeBufferMs, 400u);
    EXPECT_EQ(shorter.mixerThreadStackSize, 49152u);

    ZEVO_ADVANCEDSETTINGS now;
    memset(&now, 0, sizeof(now));
    now.cbSize = sizeof(now);
    ASSERT_EQ(system->getAdvancedSettings(&now), ZEVO_OK);
    EXPECT_EQ(now.reservedQueueSize, 6u);
    EXPECT_EQ(now.randomSeed, 5u) << "bytes past cbSize keep their stored values";
    EXPECT_EQ(now.virtualVolumeThreshold, -1.0f);
}

// A caller with a smaller record must not have memory behind it overwritten, so the getter may
// write no more than cbSize bytes.
TEST_F(Settings, GetCopiesOnlyTheCallersSize)
{
    unsigned char raw[sizeof(ZEVO_ADVANCEDSETTINGS)];
    // Fills the buffer with a known pattern, so a write at or after byte 52 shows up as a changed
    // byte.
    memset(raw, 0xEE, sizeof(raw));
    ZEVO_ADVANCEDSETTINGS* small = (ZEVO_ADVANCEDSETTINGS*)raw;
    small->cbSize = 52;
    // The getter reads this count to learn how many speaker map entries to copy out. Left at the
    // fill pattern, it would go with an equally meaningless map pointer.
    small->asioChannelCount = 0;
    ASSERT_EQ(system->getAdvancedSettings(small), ZEVO_OK);
    EXPECT_EQ(small->cbSize, 52);
    for (size_t i = 52; i < sizeof(raw); i++)
        ASSERT_EQ(raw[i], 0xEE) << "byte " << i << " written past the record";

    // 54 lies between 52 and 112, which are both accepted, so the check is more than a lower and
    // an upper limit.
    for (int size : { 48, 124, 54 }) {
        ZEVO_ADVANCEDSETTINGS bad;
        memset(&bad, 0, sizeof(bad));
        bad.cbSize = size;
        EXPECT_EQ(system->getAdvancedSettings(&bad), ZEVO_ERR_INVALID_PARAM) << size;
    }
}

// The setter copies the caller's map into the instance, and the getter copies it back into an
// array the caller provides. The pointers in the two records stay the caller's own.
TEST_F(Settings, AsioSpeakerMapCopiedBothWays)
{
    int map[3] = { 5, 4, 3 };
    settings.asioChannelCount = 3;
    settings.asioSpeakerMap = map;
    ASSERT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
    EXPECT_EQ(s->mASIOSpeakerMap[0], 5);
    EXPECT_EQ(s->mASIOSpeakerMap[3], 3) << "entries past the count stay the identity";
    int out[4] = { -1, -1, -1, -1 };
    ZEVO_ADVANCEDSETTINGS query;
    memset(&query, 0, sizeof(query));
    query.cbSize = sizeof(query);
    // Says how many entries the array behind asioSpeakerMap can take. Asking for 4 after setting 3
    // gives 5, 4, 3 and then the identity entry 3.
    query.asioChannelCount = 4;
    query.asioSpeakerMap = out;
    ASSERT_EQ(system->getAdvancedSettings(&query), ZEVO_OK);
    EXPECT_EQ(query.asioSpeakerMap, out);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 3);
}

// The format can be changed until init and is fixed from then on. The raw channel count matters in
// raw mode, where 0 is invalid and 33 has an error code of its own.
TEST_F(Settings, SoftwareFormat)
{
    struct Case
    {
        int rate, mode, raw;
        ZEVO_RESULT expected;
    };
    const Case cases[] = {
        { 7999, 3, 0, ZEVO_ERR_INVALID_PARAM }, { 192001, 3, 0, ZEVO_ERR_INVALID_PARAM },
        { 48000, 8, 0, ZEVO_ERR_INVALID_PARAM }, { 48000, -1, 0, ZEVO_ERR_INVALID_PARAM },
        { 48000, 1, 0, ZEVO_ERR_INVALID_PARAM }, { 48000, 1, 33, ZEVO_ERR_TOO_MANY_CHANNELS },
    };
    for (const Case& c : cases)
        EXPECT_EQ(system->setSoftwareFormat(c.rate, c.mode, c.raw), c.expected) << c.rate << " " << c.mode << " " << c.raw;

    // Sets a rate first, so the next call with rate 0 has a value to keep. The mode and the raw
    // count are still replaced by that call.
    ASSERT_EQ(system->setSoftwareFormat(44100, ZEVO_SPEAKERMODE_5POINT1, 0), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(0, ZEVO_SPEAKERMODE_RAW, 12), ZEVO_OK);
    int rate = 0, raw = 0;
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(system->getSoftwareFormat(&rate, &mode, &raw), ZEVO_OK);
    EXPECT_EQ(rate, 44100) << "rate 0 keeps the previous rate";
    EXPECT_EQ(mode, ZEVO_SPEAKERMODE_RAW);
    EXPECT_EQ(raw, 12);
    ASSERT_EQ(system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_QUAD, 0), ZEVO_OK);
    ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    // The channel count follows from the speaker mode chosen before init: quad gives 4.
    EXPECT_EQ(s->mSpeakerModeChannels, 4);
    EXPECT_EQ(system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_ERR_AFTER_INIT);
    unsigned int block = 0;
    int count = 0;
    // The buffer size was never set in this test, so init must have left the defaults of 1024 and
    // 4 in place.
    ASSERT_EQ(system->getDSPBufferSize(&block, &count), ZEVO_OK);
    EXPECT_EQ(block, 1024u);
    EXPECT_EQ(count, 4);
}

// Callbacks of the file system's own signatures, never called here.
ZEVO_RESULT noOpen(const char*, unsigned int*, void**, void*)
{
    return ZEVO_ERR_FILE_NOTFOUND;
}
ZEVO_RESULT noClose(void*, void*)
{
    return ZEVO_OK;
}
ZEVO_RESULT noRead(void*, void*, unsigned int, unsigned int*, void*)
{
    return ZEVO_ERR_FILE_EOF;
}
ZEVO_RESULT noSeek(void*, unsigned int, void*)
{
    return ZEVO_OK;
}
ZEVO_RESULT noAsyncRead(AsyncReadInfo*, void*)
{
    return ZEVO_ERR_FILE_BAD;
}
ZEVO_RESULT noAsyncCancel(AsyncReadInfo*, void*)
{
    return ZEVO_OK;
}

// A callback of another signature (a read given where the open goes, any untyped pointer) does not compile.
template <typename... Args>
constexpr bool setFileSystemTakes
    = std::is_invocable_v<decltype(&Zevo::System::setFileSystem), Zevo::System*, Args..., int>;
// Checked at compile time, without calling setFileSystem. The helper adds the block alignment as
// the last int, so only the six callbacks are listed.
static_assert(setFileSystemTakes<decltype(&noOpen), decltype(&noClose), decltype(&noRead), decltype(&noSeek),
    decltype(&noAsyncRead), decltype(&noAsyncCancel)>);
// The read callback stands in the place of open. Function pointers of different signatures don't
// convert into each other, so the call isn't well formed.
static_assert(!setFileSystemTakes<decltype(&noRead), decltype(&noClose), decltype(&noRead), decltype(&noSeek),
              decltype(&noAsyncRead), decltype(&noAsyncCancel)>);
// C++ has no implicit conversion from void* to a function pointer, so untyped pointers are turned
// away as well.
static_assert(!setFileSystemTakes<void*, void*, void*, void*, void*, void*>);

// A user file system is used when open and close are given together with at least one whole pair:
// read with seek, or asyncRead with asyncCancel. Half of each pair, as in the third row, doesn't
// add up to one.
TEST_F(Settings, UserFileSystemNeedsACompletePair)
{
    struct Case
    {
        ZEVO_FILE_OPEN_CALLBACK open;
        ZEVO_FILE_CLOSE_CALLBACK close;
        ZEVO_FILE_READ_CALLBACK read;
        ZEVO_FILE_SEEK_CALLBACK seek;
        ZEVO_FILE_ASYNCREAD_CALLBACK asyncRead;
        ZEVO_FILE_ASYNCCANCEL_CALLBACK asyncCancel;
        bool used;
    };
    const Case cases[] = {
        { noOpen, noClose, noRead, noSeek, nullptr, nullptr, true },
        { noOpen, noClose, nullptr, nullptr, noAsyncRead, noAsyncCancel, true },
        { noOpen, noClose, noRead, nullptr, noAsyncRead, nullptr, false },
        { nullptr, noClose, noRead, noSeek, noAsyncRead, noAsyncCancel, false },
        { noOpen, nullptr, noRead, noSeek, noAsyncRead, noAsyncCancel, false },
    };
    for (const Case& c : cases) {
        // An incomplete set isn't an error: the call returns OK and the engine goes without user
        // callbacks. Only the flag shows the difference.
        ASSERT_EQ(system->setFileSystem(c.open, c.close, c.read, c.seek, c.asyncRead, c.asyncCancel, -1), ZEVO_OK);
        EXPECT_EQ(s->mUseUserFileSystem, c.used);
        if (!c.used) {
            // The first two rows installed callbacks on this same instance, so a null entry here
            // shows that an incomplete set also clears the earlier one.
            EXPECT_EQ(s->mUserFileCallbacks[0], nullptr);
        }
    }
    EXPECT_EQ(s->mFileBlockAlign, 2048) << "negative alignment keeps the value";
    // An alignment of 0 is stored as given; only a negative value means "leave unchanged".
    ASSERT_EQ(system->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(s->mFileBlockAlign, 0);
}

// Between 1 and 8 listeners are allowed, so the highest index is 7. The cases after that depend on
// the order in which the setter checks and stores its vectors.
TEST_F(Settings, ListenerAttributes)
{
    EXPECT_EQ(system->set3DNumListeners(0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->set3DNumListeners(9), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->set3DNumListeners(8), ZEVO_OK);
    EXPECT_EQ(system->set3DListenerAttributes(8, nullptr, nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);

    ZEVO_VECTOR pos = { 1, 2, 3 };
    // Its length is 0.5. Forward has to be a unit vector, so this is refused as INVALID_VECTOR.
    ZEVO_VECTOR shortForward = { 0, 0, 0.5f };
    EXPECT_EQ(system->set3DListenerAttributes(0, &pos, nullptr, &shortForward, nullptr), ZEVO_ERR_INVALID_VECTOR);
    EXPECT_EQ(s->mListener[0].mPosition.x, 0.0f) << "position comes after forward and was not applied";

    // This vector isn't of unit length either, but the NaN is detected first and gives the more
    // exact error.
    ZEVO_VECTOR nanVector = { NAN, 0, 1 };
    EXPECT_EQ(system->set3DListenerAttributes(0, nullptr, nullptr, &nanVector, nullptr), ZEVO_ERR_INVALID_FLOAT);

    // Parallel forward and up: both stored, then refused.
    ZEVO_VECTOR up = { 0, 0, 1 };
    ZEVO_VECTOR forward = { 0, 0, 1 };
    // The angle between the two vectors is tested after both are stored, so an error here doesn't
    // mean that the listener is unchanged. Reading up back gives z = 1, the refused value.
    EXPECT_EQ(system->set3DListenerAttributes(1, nullptr, nullptr, &forward, &up), ZEVO_ERR_INVALID_VECTOR);
    ZEVO_VECTOR gotUp = {};
    system->get3DListenerAttributes(1, nullptr, nullptr, nullptr, &gotUp);
    EXPECT_EQ(gotUp.z, 1.0f);

    ZEVO_VECTOR realUp = { 0, 1, 0 };
    ASSERT_EQ(system->set3DListenerAttributes(2, &pos, nullptr, &forward, &realUp), ZEVO_OK);
    // The right vector is up cross forward: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    EXPECT_EQ(s->mListener[2].mRight.x, 1.0f);
    EXPECT_EQ(s->mListener[2].mRotated, 0) << "unchanged orientation";
    // The position went from the origin to (1, 2, 3), so the listener counts as moved, while the
    // orientation given equals the one it had.
    EXPECT_EQ(s->mListener[2].mMoved, 1);
    ZEVO_VECTOR gotPos = {};
    ASSERT_EQ(system->get3DListenerAttributes(2, &gotPos, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(gotPos.y, 2.0f);
}

// The flag passed to init reverses the sign of the right vector. The same forward and up give x =
// 1 for listener 2 in the test above and x = -1 here.
TEST(SettingsRightHanded, RightVectorFlips)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->init(0, ZEVO_INIT_3D_RIGHTHANDED | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    ZEVO_VECTOR forward = { 0, 0, 1 };
    ZEVO_VECTOR up = { 0, 1, 0 };
    ASSERT_EQ(system->set3DListenerAttributes(0, nullptr, nullptr, &forward, &up), ZEVO_OK);
    EXPECT_EQ(((SystemI*)system)->mListener[0].mRight.x, -1.0f);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// Queries with several outputs accept null for the ones a caller doesn't want, even for all of
// them. getVersion has a single output, so null leaves it nothing to do and is refused.
TEST_F(Settings, QueriesWithOptionalOutputs)
{
    float doppler = 0, distance = 0, rolloff = 0;
    ASSERT_EQ(system->get3DSettings(&doppler, &distance, &rolloff), ZEVO_OK);
    EXPECT_EQ(doppler, 1.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 1.0f);
    EXPECT_EQ(system->get3DSettings(nullptr, nullptr, nullptr), ZEVO_OK);
    unsigned int version = 0;
    ASSERT_EQ(system->getVersion(&version), ZEVO_OK);
    EXPECT_EQ(version, 0x00010906u);
    EXPECT_EQ(system->getVersion(nullptr), ZEVO_ERR_INVALID_PARAM);
    // Starts at -1, as total does below, so the zero read afterwards must have been written by the
    // call.
    long long sample = -1;
    EXPECT_EQ(system->getFileUsage(&sample, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(sample, 0);
    float total = -1;
    EXPECT_EQ(system->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total), ZEVO_OK);
    EXPECT_EQ(total, 0.0f);
}

} // namespace
