// The record pump of the output base: captured device audio moved into a record sound once per mix step, over a
// scripted capture back-end whose ring the test generates and whose cursor the test moves.
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_pan.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

/// A capture back-end: one recording driver over a ring of bytes the test writes; the device format, rate and
/// channels it answers in record_start are the test's.
struct ScriptedCapture
{
    // The output callbacks are plain function pointers, so the state they share with the test is
    // static. Device chooses the format, rate, channels and ring length, while install resets the
    // cursor, the failure flag, the ring's contents and the two records of calls.
    static ZEVO_SOUND_FORMAT sFormat;
    static int sRate;
    static int sChannels;
    static int sRingFrames;
    // The capture position is counted in frames, not bytes, and moves only when the test sets it.
    static unsigned int sCursor;
    static bool sCursorFails;
    static std::vector<unsigned char> sRing;
    // Holds the length in bytes of each record_lock call, in call order, which lets a test see how
    // the pump split its work or that it locked nothing.
    static std::vector<unsigned int> sLockLengths;
    static int sStops;

    // With the default 16-bit stereo settings a frame is 4 bytes, so the ring of 24000 frames
    // takes 96000 bytes.
    static int frameBytes() { return outputBytesPerSample(sFormat) * sChannels; }

    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    // The playback side always answers stereo float, whatever was proposed, so a mixed block needs
    // two floats for each frame.
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT* format, int, int, void*)
    {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
        *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
        return ZEVO_OK;
    }
    static ZEVO_RESULT position(ZEVO_OUTPUT_STATE*, unsigned int* pcm)
    {
        *pcm = 0;
        return ZEVO_OK;
    }
    // The playback side has no buffer to hand out. Tests that need a mix step call mixBlock with
    // an array of their own.
    static ZEVO_RESULT lock(ZEVO_OUTPUT_STATE*, unsigned int, unsigned int, void**, void**, unsigned int*,
                            unsigned int*)
    {
        return ZEVO_ERR_UNSUPPORTED;
    }
    static ZEVO_RESULT recordNumDrivers(ZEVO_OUTPUT_STATE*, int* n, int* changed)
    {
        *n = 1;
        *changed = 0;
        return ZEVO_OK;
    }
    static ZEVO_RESULT recordDriverInfo(ZEVO_OUTPUT_STATE*, int id, char* name, int namelen, ZEVO_GUID* guid,
                                        int* rate, ZEVO_SPEAKERMODE*, int* channels)
    {
        snprintf(name, (size_t)namelen, "Scripted capture %d", id);
        memset(guid, 0, sizeof(*guid));
        // Adding one keeps the GUID of driver 0 from being all zero.
        guid->Data1 = (unsigned int)id + 1;
        *rate = sRate;
        *channels = sChannels;
        return ZEVO_OK;
    }
    // The device reports its own format here, independent of the record sound's. Where the two
    // differ, the pump has to convert. The buffer length is given in frames.
    static ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE*, RecordInfo* record)
    {
        record->mRecordFormat = sFormat;
        record->mRecordRate = sRate;
        record->mRecordChannels = sChannels;
        record->mRecordBufferLength = sRingFrames;
        return ZEVO_OK;
    }
    static ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE*, RecordInfo*)
    {
        // Counting the calls lets a test tell a recording that has merely ended from one whose
        // device was really stopped.
        sStops++;
        return ZEVO_OK;
    }
    static ZEVO_RESULT recordPosition(ZEVO_OUTPUT_STATE*, RecordInfo*, unsigned int* pcm)
    {
        *pcm = sCursor;
        // The cursor is written even when the call fails, so a caller has to go by the result and
        // not by the value.
        return sCursorFails ? ZEVO_ERR_OUTPUT_DRIVER_CALL : ZEVO_OK;
    }
    static ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE*, RecordInfo*, unsigned int offset, unsigned int length,
                                  void** p1, void** p2, unsigned int* l1, unsigned int* l2)
    {
        // The length is noted before the ring is split, so a request that wraps still counts as
        // one entry.
        sLockLengths.push_back(length);
        return outputRingLockForTest(offset, length, p1, p2, l1, l2);
    }
    // Splits a byte range over the ring. With 96000 bytes, offset 95900 and length 300, the first
    // part has 100 bytes and the second has 200 from the start. The length must not exceed the
    // ring size, or the second part would run past the data.
    static ZEVO_RESULT outputRingLockForTest(unsigned int offset, unsigned int length, void** p1, void** p2,
                                             unsigned int* l1, unsigned int* l2)
    {
        const unsigned int size = (unsigned int)sRing.size();
        // The offset is reduced first, so the end test below works on a position inside the ring.
        // The ring must not be empty here, since the size is the divisor.
        offset %= size;
        *p1 = sRing.data() + offset;
        // A range that ends exactly at the ring's end stays in one part, because the comparison is
        // strict.
        if (offset + length > size) {
            *l1 = size - offset;
            *p2 = sRing.data();
            *l2 = length - *l1;
        } else {
            *l1 = length;
            *p2 = nullptr;
            *l2 = 0;
        }
        return ZEVO_OK;
    }

    // Resets the shared state, registers the callbacks as a new output and returns its handle.
    // Passing false for either flag leaves that callback null, for the test of outputs that lack
    // it.
    static unsigned int install(SystemI* s, bool withPosition = true, bool withStop = true)
    {
        sCursor = 0;
        sCursorFails = false;
        sLockLengths.clear();
        sStops = 0;
        // The ring is sized from the settings in force at this moment and filled with zeros.
        // Device settings must therefore be made before this call, and test samples written after
        // it.
        sRing.assign((size_t)sRingFrames * (size_t)frameBytes(), 0);
        EXPECT_EQ(s->initPlugins(), ZEVO_OK);
        ZEVO_OUTPUT_DESCRIPTION d;
        // Clearing the whole description first leaves each callback that is not assigned below
        // null.
        memset(&d, 0, sizeof(d));
        d.apiversion = 2;
        d.name = "Scripted Capture Output";
        d.polling = 1;
        d.getnumdrivers = numDrivers;
        d.init = init;
        d.getposition = position;
        d.lock = lock;
        d.outputtype = 102;
        d.record_getnumdrivers = recordNumDrivers;
        d.record_getdriverinfo = recordDriverInfo;
        d.record_start = recordStart;
        d.record_stop = withStop ? recordStop : nullptr;
        d.record_getposition = withPosition ? recordPosition : nullptr;
        d.record_lock = recordLock;
        unsigned int handle = 0;
        EXPECT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
        return handle;
    }
};
// These starting values are the same ones that ~Device puts back, so the two places have to be
// changed together.
ZEVO_SOUND_FORMAT ScriptedCapture::sFormat = ZEVO_SOUND_FORMAT_PCM16;
int ScriptedCapture::sRate = 48000;
int ScriptedCapture::sChannels = 2;
int ScriptedCapture::sRingFrames = 24000;
unsigned int ScriptedCapture::sCursor;
bool ScriptedCapture::sCursorFails;
std::vector<unsigned char> ScriptedCapture::sRing;
std::vector<unsigned int> ScriptedCapture::sLockLengths;
int ScriptedCapture::sStops;

/// Device settings for one test, restored afterwards.
struct Device
{
    // Must run before Recorder::start, which sizes the ring from these values. The tests declare
    // the Device before the Recorder, so the settings are restored only after the engine is gone.
    Device(ZEVO_SOUND_FORMAT format, int rate, int channels, int ringFrames)
    {
        ScriptedCapture::sFormat = format;
        ScriptedCapture::sRate = rate;
        ScriptedCapture::sChannels = channels;
        ScriptedCapture::sRingFrames = ringFrames;
    }
    ~Device()
    {
        ScriptedCapture::sFormat = ZEVO_SOUND_FORMAT_PCM16;
        ScriptedCapture::sRate = 48000;
        ScriptedCapture::sChannels = 2;
        ScriptedCapture::sRingFrames = 24000;
    }
};

/// An engine on the scripted capture output that mixes only when the test updates it, with a record sound.
struct Recorder
{
    // The engine is the first member and so is destroyed last, after the destructor body below has
    // released the sound that belongs to it.
    Instance s;
    SoundI* sound = nullptr;
    RecordInfo* record = nullptr;

    // Installs the output, starts the engine and begins recording on driver 0. ASSERT macros need
    // a function that returns void, so the results are left in sound and record.
    void start(ZEVO_SOUND_FORMAT format, int rate, int channels, unsigned int frames, bool loop,
               bool withPosition = true, bool withStop = true)
    {
        ASSERT_EQ(s.system->setOutputByPlugin(ScriptedCapture::install(s.get(), withPosition, withStop)), ZEVO_OK);
        // Mixing from update keeps a mixer thread from pumping alongside the test, so the cursors
        // change only when the test makes a step.
        ASSERT_EQ(s.system->init(4, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
        sound = makeSampleSound(s.get(), format, channels, rate, frames, ZEVO_MODE_2D);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(s->recordStart(0, sound, loop), ZEVO_OK);
        record = s->mRecordDriverCache[0].mRecording;
        ASSERT_NE(record, nullptr);
    }
    ~Recorder()
    {
        // The sound is still null if start stopped at an earlier assertion.
        if (sound) {
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
    /// Moves the device cursor and runs one pump step.
    void capture(unsigned int cursor)
    {
        // The cursor has to be moved before the pump step, since the step asks the device for it.
        ScriptedCapture::sCursor = cursor;
        ASSERT_EQ(s->mOutput->recordUpdate(record), ZEVO_OK);
    }
    // Copies the whole record sound. The lock starts at 0 and covers the full length, so the first
    // part holds everything, and the copy is made before unlock because the pointer is only meant
    // for use while locked.
    std::vector<unsigned char> bytes()
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        unsigned int length = 0;
        EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
        EXPECT_EQ(sound->lock(0, length, &p1, &p2, &l1, &l2), ZEVO_OK);
        std::vector<unsigned char> out((unsigned char*)p1, (unsigned char*)p1 + l1);
        EXPECT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
        return out;
    }
    std::vector<short> pcm16()
    {
        std::vector<unsigned char> b = bytes();
        std::vector<short> out(b.size() / 2);
        // Copying the bytes avoids reading a byte buffer through a pointer to another type. The
        // float version below does the same with 4 bytes for each value.
        memcpy(out.data(), b.data(), out.size() * 2);
        return out;
    }
    std::vector<float> floats()
    {
        std::vector<unsigned char> b = bytes();
        std::vector<float> out(b.size() / 4);
        memcpy(out.data(), b.data(), out.size() * 4);
        return out;
    }
};

// Writes one sample into the interleaved ring. In stereo, frame 3 of channel 1 lands at (3 * 2 +
// 1) * 2 = byte 14. The ring must already be installed with a 16-bit format.
void writeRing16(int frame, int channel, short value)
{
    memcpy(ScriptedCapture::sRing.data() + ((size_t)frame * ScriptedCapture::sChannels + channel) * 2, &value, 2);
}

void writeRingFloat(int frame, int channel, float value)
{
    memcpy(ScriptedCapture::sRing.data() + ((size_t)frame * ScriptedCapture::sChannels + channel) * 4, &value, 4);
}

TEST(OutputRecordPump, SixteenBitCaptureArrivesUnchangedAndOnlyUpToTheCursor)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 24000);
    Recorder r;
    r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 48000, false);
    // Format, rate and channels are the same on both sides, so neither conversion stage may be
    // created.
    EXPECT_EQ(r.record->mRecordResamplerDSP, nullptr);
    EXPECT_EQ(r.record->mRecordChannelConverter, nullptr);
    for (int f = 0; f < 24000; f++) {
        writeRing16(f, 0, (short)(f % 30000));
        // The right channel is the negative of the left, so swapped or shifted channels would show
        // in the comparison.
        writeRing16(f, 1, (short)-(f % 30000));
    }
    r.capture(1000);
    EXPECT_EQ(r.record->mRecordReadCursor, 1000);
    EXPECT_EQ(r.record->mRecordWriteCursor, 1000);
    std::vector<short> got = r.pcm16();
    for (int f : {0, 1, 517, 999}) {
        EXPECT_EQ(got[(size_t)f * 2], (short)f) << f;
        EXPECT_EQ(got[(size_t)f * 2 + 1], (short)-f) << f;
    }
    // Index 2000 is the left sample of frame 1000. The ring holds 1000 there, so a zero proves
    // that the frame was not copied.
    EXPECT_EQ(got[1000 * 2], 0) << "nothing past the cursor";
}

TEST(OutputRecordPump, UnsignedEightBitCaptureIsStoredSignedAndFloatCaptureKeepsItsValues)
{
    {
        Device device(ZEVO_SOUND_FORMAT_PCM8, 48000, 1, 4800);
        Recorder r;
        r.start(ZEVO_SOUND_FORMAT_PCM8, 48000, 1, 4800, false);
        const unsigned char device8[] = {0, 64, 128, 192, 255};
        for (int f = 0; f < 5; f++)
            ScriptedCapture::sRing[(size_t)f] = device8[f];
        r.capture(5);
        std::vector<unsigned char> got = r.bytes();
        // Each expected value is the device byte minus 128: 0 becomes -128, 128 becomes 0 and 255
        // becomes 127.
        const signed char expected[] = {-128, -64, 0, 64, 127};
        for (int f = 0; f < 5; f++)
            EXPECT_EQ((signed char)got[(size_t)f], expected[f]) << f;
    }
    {
        Device device(ZEVO_SOUND_FORMAT_PCMFLOAT, 48000, 2, 4800);
        Recorder r;
        r.start(ZEVO_SOUND_FORMAT_PCMFLOAT, 48000, 2, 4800, false);
        writeRingFloat(0, 0, 0.25f);
        writeRingFloat(0, 1, -0.75f);
        writeRingFloat(1, 0, 1.0f);
        writeRingFloat(1, 1, -1.0f);
        r.capture(2);
        std::vector<float> got = r.floats();
        EXPECT_FLOAT_EQ(got[0], 0.25f);
        EXPECT_FLOAT_EQ(got[1], -0.75f);
        EXPECT_FLOAT_EQ(got[2], 1.0f);
        EXPECT_FLOAT_EQ(got[3], -1.0f);
    }
    {
        // 8-bit device data into a 16-bit sound: the signed byte becomes the high byte.
        Device device(ZEVO_SOUND_FORMAT_PCM8, 48000, 1, 4800);
        Recorder r;
        r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 4800, false);
        // 192 is 64 as a signed value and gives 64 * 256 = 16384. The 0 gives -128 * 256 = -32768,
        // the lowest value a 16-bit sample can hold.
        ScriptedCapture::sRing[0] = 192;
        ScriptedCapture::sRing[1] = 0;
        r.capture(2);
        std::vector<short> got = r.pcm16();
        EXPECT_EQ(got[0], 64 * 256);
        EXPECT_EQ(got[1], -128 * 256);
    }
}

TEST(OutputRecordPump, NoPieceIsLongerThan2048Samples)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 24000);
    Recorder r;
    r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 48000, false);
    r.capture(5000);
    const unsigned int frame = 4;
    // The 5000 frames split into 2048 + 2048 + 904. The lengths are in bytes, so with 4 bytes a
    // frame they are 8192, 8192 and 3616.
    EXPECT_EQ(ScriptedCapture::sLockLengths, (std::vector<unsigned int>{2048 * frame, 2048 * frame, 904 * frame}));
    EXPECT_EQ(r.record->mRecordWriteCursor, 5000);
}

TEST(OutputRecordPump, ACursorOutsideTheRingOrAFailingOneMovesNothing)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 24000);
    Recorder r;
    r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 48000, false);
    // The ring has 24000 frames, so this position cannot be real. It must be skipped without a
    // lock and without ending the recording.
    r.capture(24001);
    EXPECT_TRUE(ScriptedCapture::sLockLengths.empty());
    EXPECT_EQ(r.record->mRecordReadCursor, 0);
    EXPECT_FALSE(r.record->mEnded);
    // The read cursor behind the device's: the distance wraps around the ring.
    r.capture(23000);
    r.capture(100);
    EXPECT_EQ(r.record->mRecordReadCursor, 100);
    // From 23000 to 100 around a ring of 24000 is 100 + 24000 - 23000 = 1100 frames. The write
    // cursor counts in the sound, which is 48000 frames long, so it runs on to 24100.
    EXPECT_EQ(r.record->mRecordWriteCursor, 23000 + 1100);
    ScriptedCapture::sCursorFails = true;
    // The failure does not come back as an error, since capture still expects ZEVO_OK from the
    // pump. It only marks the recording as ended.
    r.capture(200);
    EXPECT_TRUE(r.record->mEnded);
}

TEST(OutputRecordPump, ResamplingAndDownmixWaitForThreeBlocksAndLeaveOneUnread)
{
    Device device(ZEVO_SOUND_FORMAT_PCMFLOAT, 44100, 2, 22050);
    Recorder r;
    r.start(ZEVO_SOUND_FORMAT_PCMFLOAT, 48000, 1, 48000, false);
    ASSERT_NE(r.record->mRecordResamplerDSP, nullptr);
    ASSERT_NE(r.record->mRecordChannelConverter, nullptr);
    const unsigned int block = r.s->mDSPBlockSize;
    ASSERT_GT(block, 8u);
    for (int f = 0; f < 22050; f++) {
        writeRingFloat(f, 0, 0.5f);
        writeRingFloat(f, 1, 0.5f);
    }
    // One frame short of three blocks, so the step must neither lock the ring nor write to the
    // sound.
    r.capture(3 * block - 1);
    EXPECT_EQ(r.record->mRecordWriteCursor, 0);
    EXPECT_TRUE(ScriptedCapture::sLockLengths.empty());

    r.capture(3 * block + block / 2);
    // Three whole blocks available, one stays: two blocks of device frames at 44.1 kHz become 48 kHz frames.
    const unsigned int moved = (unsigned int)((unsigned long long)(2 * block) * 48000 / 44100);
    // If the block size were 1024, the 2048 device frames would become 2048 * 48000 / 44100 = 2229
    // frames, rounded down.
    EXPECT_EQ((unsigned int)r.record->mRecordWriteCursor, moved);
    for (unsigned int length : ScriptedCapture::sLockLengths)
        EXPECT_EQ(length, block * 2 * 4) << "the resampler pulls whole blocks of stereo float";
    std::vector<float> got = r.floats();
    // Equal channels fold into one of the same level as the engine's stereo-to-mono conversion gives.
    Pan* stereo = nullptr;
    Pan* mono = nullptr;
    ASSERT_EQ(r.s->getChannelLayout(ZEVO_SPEAKERMODE_STEREO, &stereo), ZEVO_OK);
    ASSERT_EQ(r.s->getChannelLayout(ZEVO_SPEAKERMODE_MONO, &mono), ZEVO_OK);
    float matrix[2] = {0, 0};
    ASSERT_EQ(stereo->getMatrix(mono, 1.0f, 2, matrix), ZEVO_OK);
    EXPECT_FLOAT_EQ(matrix[0], matrix[1]);
    // Both ring channels hold 0.5 throughout, so the mono result is 0.5 times the sum of the two
    // matrix entries.
    const float level = 0.5f * (matrix[0] + matrix[1]);
    // Guards the comparison below: with an expected level near zero, a silent recording would pass
    // it.
    EXPECT_GT(level, 0.34f);
    // The check starts at frame 16 to leave out the beginning of the resampled signal, then takes
    // every 97th frame.
    for (unsigned int f = 16; f < moved; f += 97)
        EXPECT_NEAR(got[f], level, 1e-4f) << f;
    EXPECT_EQ(got[moved + 1], 0.0f);
}

TEST(OutputRecordPump, ALoopingRecordingWrapsAndAOneShotEndsAndIsStoppedAtTheNextUpdate)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 24000);
    {
        Recorder r;
        // The samples are written after start, because start clears the ring. Ring frame f holds f
        // + 1, so no recorded frame can be mistaken for silence.
        r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 3000, true);
        for (int f = 0; f < 24000; f++)
            writeRing16(f, 0, (short)(f + 1));
        r.capture(2000);
        r.capture(4000);
        EXPECT_FALSE(r.record->mEnded);
        // The first step fills frames 0 to 1999. Of the next 2000 frames, 1000 reach the end of
        // the 3000-frame sound and the other 1000 go to its start, which leaves the cursor at
        // 1000.
        EXPECT_EQ(r.record->mRecordWriteCursor, 1000);
        std::vector<short> got = r.pcm16();
        EXPECT_EQ(got[0], 3001) << "the wrapped part starts the sound again";
        EXPECT_EQ(got[999], 4000);
        // This frame was not reached by the second pass and still holds ring frame 1000 from the
        // first one.
        EXPECT_EQ(got[1000], 1001);
        EXPECT_EQ(got[2999], 3000);
    }
    {
        Recorder r;
        r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 3000, false);
        for (int f = 0; f < 24000; f++)
            writeRing16(f, 0, (short)(f + 1));
        r.capture(2000);
        r.capture(4000);
        // Only 1000 of the 2000 new frames fit. The rest are dropped and the recording is marked
        // as ended. The record is read before the update below, which takes it out of the driver
        // cache.
        EXPECT_TRUE(r.record->mEnded);
        std::vector<short> got = r.pcm16();
        EXPECT_EQ(got[2999], 3000);
        EXPECT_EQ(got[0], 1) << "a one-shot does not overwrite its start";
        // The pump only sets the mark. The device's stop callback runs in the next system update,
        // which also frees the driver slot.
        EXPECT_EQ(ScriptedCapture::sStops, 0);
        ASSERT_EQ(r.s.system->update(), ZEVO_OK);
        EXPECT_EQ(ScriptedCapture::sStops, 1);
        EXPECT_EQ(r.s->mRecordDriverCache[0].mRecording, nullptr);
    }
}

TEST(OutputRecordPump, TheMixStepPumpsRunningRecordings)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 24000);
    Recorder r;
    r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 1, 48000, false);
    writeRing16(0, 0, 1234);
    // The cursor is set directly instead of through capture, so nothing but the mix step below can
    // have moved the data.
    ScriptedCapture::sCursor = 10;
    float block[1024 * 2];
    ASSERT_EQ(r.s->mOutput->mixBlock(block, 256), ZEVO_OK);
    EXPECT_EQ(r.record->mRecordWriteCursor, 10);
    EXPECT_EQ(r.pcm16()[0], 1234);
}

TEST(OutputRecordPump, MissingPositionOrStopCallbacksGiveUnimplementedWithTheirAssertions)
{
    Device device(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 24000);
    Recorder r;
    // The last two arguments leave the position and stop callbacks null while the recording itself
    // still starts.
    r.start(ZEVO_SOUND_FORMAT_PCM16, 48000, 2, 48000, false, false, false);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // recordUpdate is called directly because the capture helper would insist on ZEVO_OK.
    EXPECT_EQ(r.s->mOutput->recordUpdate(r.record), ZEVO_ERR_UNIMPLEMENTED);
    EXPECT_TRUE(log.contains("assertion: 'mDescription.record_getposition' failed"));
    // A mix step over a recording the output cannot pump still mixes.
    float block[256 * 2];
    EXPECT_EQ(r.s->mOutput->mixBlock(block, 256), ZEVO_OK);
    EXPECT_EQ(r.s->mOutput->recordStop(r.record), ZEVO_ERR_UNIMPLEMENTED);
    EXPECT_TRUE(log.contains("assertion: 'mDescription.record_stop' failed"));
    // The stop callback is missing here too, yet the answer is the parameter error, so the null
    // check has to come before the callback check.
    EXPECT_EQ(r.s->mOutput->recordStop(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("assertion: 'recordinfo' failed"));
    // The engine still lets such a recording go, so that its driver slot does not stay taken.
    EXPECT_EQ(r.s->recordStop(0), ZEVO_OK);
    EXPECT_EQ(r.s->mRecordDriverCache[0].mRecording, nullptr);

}

} // namespace
