// The ASIO output over a fake driver class registered under a fake registry key: driver listing, speaker modes,
// buffer-size negotiation, the buffer switch on the driver's own thread, the speaker map, recording and the
// driver messages.
#include "zevo_os_asio.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

// The same identifier twice: the registry entry holds the text and the class is registered under
// the binary form, so both must be changed together. Bytes 1 and 2 form the fourth group of the
// text, 3 to 8 the last.
const ZEVO_GUID kFakeClass = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
const char* kFakeClassText = "{12345678-9ABC-DEF0-0102-030405060708}";

/// Settings of the next fake driver made.
struct FakeSettings
{
    long inputs = 2;
    long outputs = 2;
    long minimum = 64;
    long maximum = 2048;
    long preferred = 512;
    // 0 names no step, -1 asks for powers of two, and a positive value is the step between allowed
    // buffer sizes.
    long granularity = 0;
    double rate = 48000.0;
    std::vector<long> outputTypes; // per output; default float
    long inputType = ASIO_SAMPLE_INT16LSB;
};

// A global because makeFake takes no arguments. Each driver copies it when constructed, so later
// changes do not reach a driver that already exists.
FakeSettings gSettings;

/// A driver that owns its buffers and calls the buffer switch from a thread of its own when the test asks.
class FakeASIO final : public IASIO
{
public:
    // The newest driver that has not been released, or null. It is how tests reach an object that
    // the engine created and owns.
    static FakeASIO* sLast;

    FakeASIO() : mSettings(gSettings) { sLast = this; }

    unsigned long release() override
    {
        // The thread uses the members, so it has to end before the object deletes itself. There is
        // no reference count: one release destroys the driver.
        stopThread();
        if (sLast == this)
            sLast = nullptr;
        delete this;
        return 0;
    }
    ASIOBool init(void*) override { return 1; }
    void getDriverName(char* name) override { strcpy(name, "Fake ASIO Driver"); }
    void getErrorMessage(char* message) override { strcpy(message, "no error"); }
    ASIOError start() override
    {
        // The new thread sleeps in run until switches asks for work. Each start needs a stop
        // before the next one, as assigning to a std::thread that is still running ends the
        // program.
        mThread = std::thread([this] { run(); });
        return ASE_OK;
    }
    ASIOError stop() override
    {
        stopThread();
        return ASE_OK;
    }
    ASIOError getChannels(long* inputs, long* outputs) override
    {
        *inputs = mSettings.inputs;
        *outputs = mSettings.outputs;
        return ASE_OK;
    }
    ASIOError getBufferSize(long* minimum, long* maximum, long* preferred, long* granularity) override
    {
        *minimum = mSettings.minimum;
        *maximum = mSettings.maximum;
        *preferred = mSettings.preferred;
        *granularity = mSettings.granularity;
        return ASE_OK;
    }
    ASIOError getSampleRate(double* rate) override
    {
        *rate = mSettings.rate;
        return ASE_OK;
    }
    ASIOError setSampleRate(double rate) override
    {
        mSettings.rate = rate;
        return ASE_OK;
    }
    ASIOError getChannelInfo(ASIOChannelInfo* info) override
    {
        if (info->isInput) {
            info->type = mSettings.inputType;
            snprintf(info->name, sizeof(info->name), "In %ld", info->channel + 1);
        } else {
            // Outputs past the end of outputTypes count as 32-bit float, so an empty list makes
            // them all float.
            info->type = (size_t)info->channel < mSettings.outputTypes.size() ? mSettings.outputTypes[(size_t)info->channel]
                                                                              : long(ASIO_SAMPLE_FLOAT32LSB);
            snprintf(info->name, sizeof(info->name), "Out %ld", info->channel + 1);
        }
        return ASE_OK;
    }
    ASIOError createBuffers(ASIOBufferInfo* infos, long channels, long bufferSize,
                            const ASIOCallbacks* callbacks) override
    {
        mBufferSize = bufferSize;
        mCallbacks = *callbacks;
        // Two buffers per channel, 8 bytes a sample, which is enough for the 64-bit type as well.
        // List entry 3 gets storage 6 and 7. The storage is sized before addresses are handed out,
        // because resizing it later would leave the engine with dangling pointers.
        mStorage.assign((size_t)channels * 2, std::vector<char>((size_t)bufferSize * 8, 0));
        for (long i = 0; i < channels; i++) {
            infos[i].buffers[0] = mStorage[(size_t)i * 2].data();
            infos[i].buffers[1] = mStorage[(size_t)i * 2 + 1].data();
        }
        // Copied after the loop, so that buffer() finds the addresses filled in.
        mInfos.assign(infos, infos + channels);
        return ASE_OK;
    }
    ASIOError outputReady() override
    {
        mOutputReadyCalls++;
        return ASE_OK;
    }

    /// Runs `count` buffer switches on the driver's thread and waits for them.
    void switches(int count)
    {
        // Returns once mPending is back at 0, that is after the last callback has finished. Taking
        // the mutex here also makes what the callbacks wrote, such as mOutputReadyCalls, visible
        // to the test.
        std::unique_lock<std::mutex> lock(mMutex);
        mPending += count;
        mChanged.notify_all();
        EXPECT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mPending == 0; }));
    }
    /// Buffer `half` of channel `index` of the buffer-info list (inputs first).
    char* buffer(int index, int half) { return (char*)mInfos[(size_t)index].buffers[half]; }

    FakeSettings mSettings;
    long mBufferSize = 0;
    ASIOCallbacks mCallbacks = {};
    std::vector<ASIOBufferInfo> mInfos;
    int mOutputReadyCalls = 0;
    // Counts finished switches over the driver's whole life; its parity picks the half for the
    // next one.
    int mSwitches = 0;

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [&] { return mPending > 0 || mQuit; });
            // Quitting comes before pending work, so switches not yet begun are left undone.
            if (mQuit)
                return;
            // The callback runs engine code; with the lock held, switches and stopThread on
            // another thread would be blocked until it returned.
            lock.unlock();
            // Halves go 0, 1, 0, 1 and so on. After six switches from a fresh driver, half 1 is
            // the one written last.
            mCallbacks.bufferSwitch(mSwitches % 2, 1);
            lock.lock();
            mSwitches++;
            // Lowered after the callback and not before, or switches could return while a mix is
            // still running.
            mPending--;
            mChanged.notify_all();
        }
    }
    void stopThread()
    {
        {
            // The inner scope drops the lock before the join. run needs the mutex to wake and see
            // mQuit, so joining with it held would deadlock.
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit = true;
            mChanged.notify_all();
        }
        if (mThread.joinable())
            mThread.join();
        // Reset so that a later start gets a thread that does not quit at once. Calling this with
        // no thread running is harmless.
        mQuit = false;
    }

    std::vector<std::vector<char>> mStorage;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mPending = 0;
    bool mQuit = false;
};
FakeASIO* FakeASIO::sLast = nullptr;

/// The engine's block length and a double buffer (there is no public call for it before init).
void setBlock(SystemI* s, unsigned int length)
{
    s->mDSPBlockSize = length;
    s->mDSPBufferLength = length * 2;
}

// The pointer is turned into an IASIO* before it becomes a void*, as whoever gets it back can cast
// it only to the interface and not to FakeASIO.
void* makeFake() { return static_cast<IASIO*>(new FakeASIO()); }

/// The fake driver listed under the registry's driver key for the lifetime of the object.
struct InstalledDriver
{
    explicit InstalledDriver(const FakeSettings& settings = FakeSettings())
    {
        // Set before an engine can create the driver, which copies the settings in its
        // constructor. Declare this object ahead of the engine, so that the registration outlasts
        // it.
        gSettings = settings;
        ZEVO_OS_Registry_SetValue("software\\asio\\Fake Driver", "clsid", kFakeClassText);
        ZEVO_OS_RegisterClass(&kFakeClass, makeFake);
    }
    ~InstalledDriver()
    {
        ZEVO_OS_RegisterClass(&kFakeClass, nullptr);
        // Empties the whole fake registry, not just the key added above.
        ZEVO_OS_Registry_Clear();
    }
};

struct ASIOEngine
{
    Instance s;
    ZEVO_OUTPUT_STATE* state = nullptr;
    ZEVO_OUTPUT_DESCRIPTION* d = nullptr;

    ZEVO_RESULT init(int blockLength = 1024, int speakerMode = ZEVO_SPEAKERMODE_STEREO)
    {
        // The output type, block length and format must be in place before the engine's init.
        // Their results are checked here, while that of init is returned, since some tests expect
        // it to fail.
        EXPECT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_ASIO), ZEVO_OK);
        setBlock(s.get(), (unsigned int)blockLength);
        EXPECT_EQ(s.system->setSoftwareFormat(48000, speakerMode, 0), ZEVO_OK);
        ZEVO_RESULT result = s.system->init(8, 0, nullptr);
        // state and d stay null if there is no output.
        if (s->mOutput) {
            state = &s->mOutput->mState;
            d = &s->mOutput->mDescription;
        }
        return result;
    }
};

TEST(OutputASIO, WithoutTheDriverKeyNoDriversAreListedAndTheEngineFallsBack)
{
    ZEVO_OS_Registry_Clear();
    ASIOEngine e;
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(e.init(), ZEVO_OK);
    EXPECT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
    // 2 is the Windows code for a file or key that was not found.
    EXPECT_TRUE(log.contains("RegOpenKeyEx returned 2."));
}

TEST(OutputASIO, TheDriverIsListedByItsOwnNameAndASecondInstanceIsRefused)
{
    InstalledDriver driver;
    ASIOEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    ASSERT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_ASIO);
    char name[64];
    ZEVO_GUID guid;
    int rate = 0, channels = 0;
    ASSERT_EQ(e.d->getdriverinfo(e.state, 0, name, sizeof(name), &guid, &rate, nullptr, &channels), ZEVO_OK);
    // This comes from getDriverName; the registry key is called "Fake Driver".
    EXPECT_STREQ(name, "Fake ASIO Driver");
    EXPECT_EQ(memcmp(&guid, &kFakeClass, sizeof(guid)), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    ASSERT_EQ(e.s->mAdvancedSettings.asioChannelCount, 2);
    EXPECT_STREQ(e.s->mAdvancedSettings.asioChannelNames[1], "Out 2");

    Instance second;
    ASSERT_EQ(second.system->setOutput(ZEVO_OUTPUTTYPE_ASIO), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    int count = 0;
    // The first engine still holds the driver, so the second is turned away at the counting of
    // drivers, before any init.
    EXPECT_EQ(second->mOutput->mDescription.getnumdrivers(&second->mOutput->mState, &count), ZEVO_ERR_OUTPUT_IN_USE);
    EXPECT_TRUE(log.contains("You can only have a single instance of ASIO active at a time."));
}

struct BufferCase
{
    int block;
    long minimum, maximum, preferred, granularity;
    ZEVO_RESULT result;
    const char* message;
    // Compared only when init is expected to succeed; the failing rows carry 0.
    long asioBuffer;
};

TEST(OutputASIO, TheBufferSizeIsNegotiatedWithTheDriver)
{
    // 256 is above the maximum and does not divide 128. 64 is below the minimum but divides the
    // preferred 512, so the driver runs at 512 with eight blocks to a buffer. With granularity -1,
    // 96 is in range but no power of two, while 128 is one and becomes the driver's size. 100 is
    // in range but not a multiple of the step 64.
    const BufferCase cases[] = {
        {256, 64, 128, 128, 0, ZEVO_ERR_OUTPUT_INIT, "DSP buffer size 256 must be between 64 and 128 or a divisor of 128.", 0},
        {64, 128, 2048, 512, 0, ZEVO_OK, nullptr, 512},
        {96, 64, 2048, 512, -1, ZEVO_ERR_OUTPUT_INIT, "DSP buffer size 96 must be a power of 2.", 0},
        {128, 64, 2048, 512, -1, ZEVO_OK, nullptr, 128},
        {100, 64, 2048, 512, 64, ZEVO_ERR_OUTPUT_INIT, "DSP buffer size 100 must be a multiple of 64.", 0},
    };
    for (const BufferCase& c : cases) {
        FakeSettings settings;
        settings.minimum = c.minimum;
        settings.maximum = c.maximum;
        settings.preferred = c.preferred;
        settings.granularity = c.granularity;
        InstalledDriver driver(settings);
        ASIOEngine e;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(e.init(c.block), c.result) << c.block;
        if (c.message)
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        else if (FakeASIO::sLast) {
            EXPECT_EQ(FakeASIO::sLast->mBufferSize, c.asioBuffer);
        }
    }
}

TEST(OutputASIO, TheDefaultSpeakerModeFollowsTheDriverOutputs)
{
    const struct
    {
        long outputs;
        int mode;
        int channels;
    } cases[] = {{10, ZEVO_SPEAKERMODE_7POINT1, 8}, {3, ZEVO_SPEAKERMODE_RAW, 3}, {6, ZEVO_SPEAKERMODE_5POINT1, 6},
                 {1, ZEVO_SPEAKERMODE_MONO, 1}};
    for (auto& c : cases) {
        FakeSettings settings;
        settings.outputs = c.outputs;
        InstalledDriver driver(settings);
        ASIOEngine e;
        ASSERT_EQ(e.s.system->setOutput(ZEVO_OUTPUTTYPE_ASIO), ZEVO_OK);
        ASSERT_EQ(e.s.system->init(8, 0, nullptr), ZEVO_OK);
        int rate = 48000;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        int channels = 2;
        ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
        Output* o = e.s->mOutput;
        // The engine has already started the output. It is stopped and closed so that init can be
        // called again by hand, with the default mode as input and the outcome readable in the
        // arguments.
        ASSERT_EQ(o->mDescription.stop(&o->mState), ZEVO_OK);
        ASSERT_EQ(o->mDescription.close(&o->mState), ZEVO_OK);
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        ASSERT_EQ(o->mDescription.init(&o->mState, 0, 0, &rate, &mode, &channels, &format, 1024, 4, nullptr), ZEVO_OK);
        EXPECT_EQ(mode, c.mode) << c.outputs;
        EXPECT_EQ(channels, c.channels) << c.outputs;
        EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCMFLOAT);
        EXPECT_TRUE(log.contains("Requested DSP buffer count of 4 is being forced to 2."));
    }
}

TEST(OutputASIO, TheMixReachesTheDriverBuffersThroughTheSpeakerMapAndOnlyInTypesItConverts)
{
    FakeSettings settings;
    settings.outputs = 4;
    // Output 2 big-endian 16-bit, output 3 64-bit float: never written.
    settings.outputTypes = {ASIO_SAMPLE_FLOAT32LSB, ASIO_SAMPLE_INT16LSB, 0, 20};
    settings.preferred = 512;
    InstalledDriver driver(settings);
    ASIOEngine e;
    ASSERT_EQ(e.s.system->setOutput(ZEVO_OUTPUTTYPE_ASIO), ZEVO_OK);
    setBlock(e.s.get(), 256);
    ASSERT_EQ(e.s.system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_QUAD, 0), ZEVO_OK);
    ASSERT_EQ(e.s.system->init(8, 0, nullptr), ZEVO_OK);
    FakeASIO* fake = FakeASIO::sLast;
    ASSERT_NE(fake, nullptr);
    // 256 lies between 64 and 2048 and no step is set, so the driver takes the engine's block
    // length instead of its preferred 512.
    ASSERT_EQ(fake->mBufferSize, 256);
    // A tone on a stereo sound would need panning: an oscillator unit on the master group plays on every channel.
    DSP* tone = nullptr;
    ASSERT_EQ(e.s.system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &tone), ZEVO_OK);
    ASSERT_EQ(tone->setParameterInt(0, 0), ZEVO_OK); // sine
    Channel* channel = nullptr;
    ASSERT_EQ(e.s.system->playDSP(tone, nullptr, false, &channel), ZEVO_OK);
    ASSERT_EQ(e.s.system->update(), ZEVO_OK);
    // Marks both halves of outputs 1 to 3, which are entries 3 to 5 of the buffer list, over their
    // full 8 bytes a sample. Bytes that still hold 0x55 afterwards were not written.
    for (int i = 1; i < 4; i++)
        for (int half = 0; half < 2; half++)
            memset(fake->buffer(2 + i, half), 0x55, 256 * 8);
    fake->switches(6);
    EXPECT_EQ(fake->mOutputReadyCalls, 1 + 6) << "asked once at init, then after every buffer switch";
    // Inputs 0 and 1 come first in the buffer list, then outputs 0 to 3.
    const float* out0 = (const float*)fake->buffer(2, 1);
    float peak = 0;
    // The peak is taken because single samples of a sine can be near zero.
    for (int f = 0; f < 256; f++)
        peak = std::max(peak, std::fabs(out0[f]));
    EXPECT_GT(peak, 0.01f) << "the mix reached output 0";
    const short* out1 = (const short*)fake->buffer(3, 1);
    int nonzero = 0;
    // A sample counts if it is neither silence nor the marker, which reads as 0x5555 in 16 bits.
    for (int f = 0; f < 256; f++)
        nonzero += out1[f] != 0 && out1[f] != 0x5555;
    EXPECT_GT(nonzero, 0) << "16-bit output written";
    for (int half = 0; half < 2; half++) {
        const unsigned char* untouched2 = (const unsigned char*)fake->buffer(4, half);
        const unsigned char* untouched3 = (const unsigned char*)fake->buffer(5, half);
        for (int b = 0; b < 256 * 8; b++) {
            ASSERT_EQ(untouched2[b], 0x55) << "big-endian output never written";
            ASSERT_EQ(untouched3[b], 0x55) << "64-bit output never written";
        }
    }
    EXPECT_EQ(channel->stop(), ZEVO_OK);
    EXPECT_EQ(tone->release(), ZEVO_OK);
    EXPECT_EQ(e.s.system->release(), ZEVO_OK);
    e.s.system = nullptr;
}

TEST(OutputASIO, ASpeakerMapEntryPastTheChannelsLeavesItsDriverOutputAlone)
{
    InstalledDriver driver;
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_ASIO), ZEVO_OK);
    ZEVO_ADVANCEDSETTINGS advanced;
    memset(&advanced, 0, sizeof(advanced));
    // The size is set before the call, and the current settings are read first so that the fields
    // not changed below keep their values.
    advanced.cbSize = (int)sizeof(advanced);
    ASSERT_EQ(s.system->getAdvancedSettings(&advanced), ZEVO_OK);
    // Channel 5 does not exist in the stereo mix, so driver output 1 has no source.
    int map[2] = {0, 5};
    advanced.asioChannelCount = 2;
    advanced.asioSpeakerMap = map;
    ASSERT_EQ(s.system->setAdvancedSettings(&advanced), ZEVO_OK);
    setBlock(s.get(), 512);
    ASSERT_EQ(s.system->init(8, 0, nullptr), ZEVO_OK);
    FakeASIO* fake = FakeASIO::sLast;
    ASSERT_NE(fake, nullptr);
    for (int half = 0; half < 2; half++) {
        // These outputs are float, so 4 bytes a sample cover what the engine can write.
        memset(fake->buffer(2, half), 0x55, 512 * 4);
        memset(fake->buffer(3, half), 0x55, 512 * 4);
    }
    fake->switches(2);
    int written0 = 0, untouched1 = 0;
    for (int b = 0; b < 512 * 4; b++) {
        // No sound is playing, and none is needed: written silence is 0 and differs from the
        // marker as well.
        written0 += ((unsigned char*)fake->buffer(2, 0))[b] != 0x55;
        untouched1 += ((unsigned char*)fake->buffer(3, 0))[b] == 0x55;
    }
    EXPECT_GT(written0, 0);
    EXPECT_EQ(untouched1, 512 * 4);
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
}

TEST(OutputASIO, InputsReachARecordSoundAndTheRecordLockWraps)
{
    InstalledDriver driver;
    ASIOEngine e;
    ASSERT_EQ(e.init(512), ZEVO_OK);
    FakeASIO* fake = FakeASIO::sLast;
    ASSERT_NE(fake, nullptr);
    SoundI* sound = makeSampleSound(e.s.get(), ZEVO_SOUND_FORMAT_PCM16, 2, 48000, 48000);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(e.s->recordStart(0, sound, false), ZEVO_OK);
    RecordInfo* record = e.s->mRecordDriverCache[0].mRecording;
    ASSERT_NE(record, nullptr);
    // The record ring is float although both the inputs and the sound are 16-bit, so samples are
    // converted on the way in and again on the way out.
    EXPECT_EQ(record->mRecordFormat, ZEVO_SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(record->mRecordBufferLength, 1024);
    // One ramp rises from 1000 and the other falls from -1000, so swapped channels or a shifted
    // start would show in the first frame.
    for (int half = 0; half < 2; half++)
        for (int f = 0; f < 512; f++) {
            ((short*)fake->buffer(0, half))[f] = (short)(1000 + f);
            ((short*)fake->buffer(1, half))[f] = (short)(-1000 - f);
        }
    fake->switches(4);
    // Starts at 1, so that the 0 expected below must have been written by the call: 4 * 512 = 2048
    // frames are two full rounds of the ring.
    unsigned int position = 1;
    ASSERT_EQ(e.d->record_getposition(e.state, record, &position), ZEVO_OK);
    EXPECT_EQ(position, 0u) << "four buffers of 512 frames around a ring of 1024";
    // The pump ran with the mixes of the buffer switches: whole blocks of the inputs reached the sound.
    ASSERT_GT(record->mRecordWriteCursor, 0);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 8, &p1, &p2, &l1, &l2), ZEVO_OK);
    const short* got = (const short*)p1;
    EXPECT_EQ(got[0], 1000);
    EXPECT_EQ(got[1], -1000);
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);

    // 1024 frames of two 4-byte channels are 8192 bytes. A lock of 100 bytes at 8152 gets the last
    // 40 and then 60 from the start. An offset equal to the total is already outside, and the
    // pointers come back null.
    const unsigned int total = 1024 * 2 * 4;
    ASSERT_EQ(e.d->record_lock(e.state, record, total - 40, 100, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(l1, 40u);
    EXPECT_EQ(l2, 60u);
    EXPECT_NE(p2, nullptr);
    EXPECT_EQ(e.d->record_lock(e.state, record, total, 4, &p1, &p2, &l1, &l2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(p1, nullptr);
    // Recording ends before the sound it writes to is released.
    EXPECT_EQ(e.s->recordStop(0), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(OutputASIO, DriverMessagesAreAnsweredAndOnlyLogged)
{
    InstalledDriver driver;
    ASIOEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    FakeASIO* fake = FakeASIO::sLast;
    ASSERT_NE(fake, nullptr);
    auto message = fake->mCallbacks.asioMessage;
    // Selectors follow the ASIO SDK. The first three rows ask whether selectors 8, 15 and 9 are
    // supported; 2 asks for the host's ASIO version. A reset or a new buffer size is logged and
    // answered with 0, so the driver is told that the request was not carried out. 99 stands for
    // an unknown selector.
    const struct
    {
        long selector, value, answer;
        const char* log;
    } cases[] = {{1, 8, 1, nullptr},
                 {1, 15, 1, nullptr},
                 {1, 9, 0, nullptr},
                 {2, 0, 2, nullptr},
                 {3, 0, 0, "Driver has requested a reset."},
                 {4, 256, 0, "Driver has detected the buffer size has change to 256."},
                 {5, 0, 1, "Driver has requested a resync."},
                 {6, 0, 1, "Driver has detected a latency change."},
                 {7, 0, 1, nullptr},
                 {8, 1, 0, nullptr},
                 {15, 0, 0, "Driver has detected an overload."},
                 {99, 0, 0, nullptr}};
    for (auto& c : cases) {
        // A new capture each round, so that a message from an earlier row cannot satisfy this one.
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        EXPECT_EQ(message(c.selector, c.value, nullptr, nullptr), c.answer) << c.selector << " " << c.value;
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << c.log;
        }
    }
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    fake->mCallbacks.sampleRateDidChange(44100.0);
    EXPECT_TRUE(log.contains("Sample rate change detected, new rate: 44100.000000."));
}

} // namespace
