// The DirectSound output over a fake DirectSound library that lives beside this test program only: device
// listing, the buffer that holds at least 500 ms, speaker configurations and buffer formats, the cursors, 8-bit
// silence, the mix reaching the buffer and recording into a sound.
#include "outputs/dsound/zevo_fake_dsound.h"
#include "zevo_os_dsound.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include "outputs/zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace Zevo {
// Drives the engine's DirectSound output from outside and checks both sides of the boundary: what
// the engine reports and what the fake library was handed. Each test resets the fake's inputs
// through Fresh, starts a DSoundEngine, moves cursors or sets failures in the shared control
// block, then calls the engine or the output's own callbacks. The control block outlives the
// engines, so settings must be made before the call that reads them. Engines that play follow one
// another in separate scopes, because the fake holds one playback buffer.
ZEVO_RESULT dsoundBufferFormat(int level, ZEVO_SOUND_FORMAT format, int channels, int rate, ZEVO_SPEAKERMODE mode,
                               uint32_t speakerConfig, DSWaveFormat* out);
}

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

/// The fake library's controls, reset for each test (the engine loads the library on first use).
FakeDSoundControl* fake()
{
    static FakeDSoundControl* control = nullptr;
    if (!control) {
        // Loading the library again gives the instance already in the process, so the tests and
        // the engine share one control block. RTLD_LOCAL keeps its symbols out of the global
        // scope, hence the dlsym below.
        void* handle = dlopen("libdsound.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            Dl_info info;
            // Finds the file that this function was loaded from, to look for the library beside
            // it: "/x/bin/tests" gives "/x/bin/libdsound.so". A path without a slash leaves the
            // bare name, as rfind's npos plus 1 is 0.
            dladdr((void*)&fake, &info);
            std::string path = info.dli_fname;
            path = path.substr(0, path.rfind('/') + 1) + "libdsound.so";
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        control = handle ? (FakeDSoundControl*)dlsym(handle, "zevo_fake_dsound") : nullptr;
    }
    return control;
}

// Resets only what tests feed in. The counters and the records of earlier calls carry over from
// test to test, so a test that checks a counter compares it with a value saved beforehand.
struct Fresh
{
    Fresh()
    {
        c = fake();
        EXPECT_NE(c, nullptr);
        // A failed EXPECT does not stop the constructor, so the null case has to be skipped here.
        if (c) {
            c->devices = 1;
            c->captureDevices = 1;
            c->speakerConfig = DSSPEAKER_STEREO;
            c->cooperativeResult = DS_OK;
            c->playCursor = c->writeCursor = c->captureReadCursor = 0;
            c->loseNextLock = 0;
        }
    }
    FakeDSoundControl* c;
};

// Starts a stereo engine on this output and keeps shortcuts to its state and callbacks. Both point
// into the engine's output object, so they are null before init and must not be used after the
// engine is gone.
struct DSoundEngine
{
    Instance s;
    ZEVO_OUTPUT_STATE* state = nullptr;
    ZEVO_OUTPUT_DESCRIPTION* d = nullptr;
    ZEVO_RESULT init(int rate = 48000, unsigned int flags = ZEVO_INIT_MIX_FROM_UPDATE)
    {
        EXPECT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_DSOUND), ZEVO_OK);
        EXPECT_EQ(s.system->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        // The result is held back so that the shortcuts are filled in even when init fails, which
        // some tests expect.
        ZEVO_RESULT result = s.system->init(8, flags, nullptr);
        state = &s->mOutput->mState;
        d = &s->mOutput->mDescription;
        return result;
    }
};

TEST(OutputDSound, DevicesWithTheirOwnIdAreListedUpToThirtyTwo)
{
    Fresh f;
    ASSERT_NE(f.c, nullptr);
    {
        DSoundEngine e;
        ASSERT_EQ(e.s.system->setOutput(ZEVO_OUTPUTTYPE_DSOUND), ZEVO_OK);
        int count = 0;
        ASSERT_EQ(e.s.system->getNumDrivers(&count), ZEVO_OK);
        EXPECT_EQ(count, 1) << "the default device has no id of its own and is not listed";
        char name[64];
        ZEVO_GUID guid;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        // Set only after the drivers were counted, so the mode checked below has to come from the
        // configuration as it stands now.
        f.c->speakerConfig = DSSPEAKER_7POINT1_WIDE;
        ASSERT_EQ(e.s->mOutput->mDescription.getdriverinfo(&e.s->mOutput->mState, 0, name, sizeof(name), &guid, nullptr,
                                                           &mode, nullptr),
                  ZEVO_OK);
        EXPECT_STREQ(name, "Fake Speakers 0");
        EXPECT_EQ(guid.Data1, 0xD5000000u);
        EXPECT_EQ(mode, ZEVO_SPEAKERMODE_7POINT1);
    }
    // More than the limit, so the count must stop at 32 although the fake offers 40 besides the
    // default device.
    f.c->devices = 40;
    DSoundEngine e;
    ASSERT_EQ(e.s.system->setOutput(ZEVO_OUTPUTTYPE_DSOUND), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(e.s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 32);
}

TEST(OutputDSound, TheDeviceBufferHoldsAtLeastHalfASecond)
{
    Fresh f;
    {
        DSoundEngine e;
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        ASSERT_EQ(e.init(48000), ZEVO_OK);
        ASSERT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_DSOUND);
        // 24 blocks are 24576 samples, or 512 ms at 48 kHz, while 23 would be about 491 ms. The 20
        // extra blocks come on top of the usual 4.
        EXPECT_EQ(e.s->mOutput->mExtraBlocks, 20) << "1024 x 4 at 48 kHz grows to 24 blocks";
        EXPECT_EQ(f.c->bufferBytes, 24u * 1024u * 4u);
        EXPECT_TRUE(log.contains("Detected DIRECTX 8"));
        // The primary buffer is expected at 44100 Hz even though the mixer runs at 48000.
        EXPECT_EQ(f.c->primaryFormat.samplesPerSec, 44100u);
        EXPECT_EQ(f.c->primaryFormat.channels, 2);
        EXPECT_EQ(f.c->playing, 1);
        // With extra blocks the position is the write cursor.
        f.c->playCursor = 400;
        f.c->writeCursor = 800;
        unsigned int position = 0;
        ASSERT_EQ(e.d->getposition(e.state, &position), ZEVO_OK);
        // Cursors count bytes and positions count samples: a stereo 16-bit sample takes 4 bytes,
        // so 800 becomes 200.
        EXPECT_EQ(position, 200u);
    }
    // The first engine is gone by now, which frees the fake's single buffer slot for this one.
    DSoundEngine e;
    ASSERT_EQ(e.init(8000), ZEVO_OK);
    EXPECT_EQ(e.s->mOutput->mExtraBlocks, 0) << "1024 x 4 at 8 kHz already holds 512 ms";
    f.c->playCursor = 400;
    f.c->writeCursor = 800;
    unsigned int position = 0;
    ASSERT_EQ(e.d->getposition(e.state, &position), ZEVO_OK);
    EXPECT_EQ(position, 100u) << "without extra blocks the play cursor";
}

TEST(OutputDSound, SpeakerConfigurationsAndBufferFormats)
{
    Fresh f;
    f.c->speakerConfig = DSSPEAKER_5POINT1_BACK;
    {
        DSoundEngine e;
        // Six channels cannot be carried below level 9, which is all this platform detects.
        EXPECT_EQ(e.init(), ZEVO_ERR_FORMAT);
        // The speaker mode and mask come from the device's configuration, replacing the stereo
        // asked for, and are in place although init failed.
        EXPECT_EQ(e.s->mOutput->mSpeakerMode, ZEVO_SPEAKERMODE_5POINT1);
        EXPECT_EQ(e.s->mOutput->mChannelMask, 0xCFu);
    }
    // Level 8 refuses 24-bit and six-channel formats. At level 9, 16-bit stereo keeps the plain
    // tag 1 with no mask, while float or more than two channels need the extensible tag 0xFFFE.
    // The two 5.1 rows differ only in the speaker configuration, which alone moves the mask from
    // 0x3F to 0x60F. Each mask has one bit per channel, such as eight in 0x63F.
    const struct
    {
        int level;
        ZEVO_SOUND_FORMAT format;
        int channels;
        ZEVO_SPEAKERMODE mode;
        uint32_t config;
        ZEVO_RESULT result;
        uint16_t tag;
        uint32_t mask;
    } cases[] = {
        {8, ZEVO_SOUND_FORMAT_PCM24, 2, ZEVO_SPEAKERMODE_STEREO, DSSPEAKER_STEREO, ZEVO_ERR_FORMAT, 0, 0},
        {8, ZEVO_SOUND_FORMAT_PCM16, 6, ZEVO_SPEAKERMODE_5POINT1, DSSPEAKER_5POINT1_BACK, ZEVO_ERR_FORMAT, 0, 0},
        {8, ZEVO_SOUND_FORMAT_PCM16, 2, ZEVO_SPEAKERMODE_STEREO, DSSPEAKER_STEREO, ZEVO_OK, 1, 0},
        {9, ZEVO_SOUND_FORMAT_PCM16, 2, ZEVO_SPEAKERMODE_STEREO, DSSPEAKER_STEREO, ZEVO_OK, 1, 0},
        {9, ZEVO_SOUND_FORMAT_PCMFLOAT, 2, ZEVO_SPEAKERMODE_STEREO, DSSPEAKER_STEREO, ZEVO_OK, 0xFFFE, 0x3},
        {9, ZEVO_SOUND_FORMAT_PCM16, 6, ZEVO_SPEAKERMODE_5POINT1, DSSPEAKER_5POINT1_BACK, ZEVO_OK, 0xFFFE, 0x3F},
        {9, ZEVO_SOUND_FORMAT_PCM16, 6, ZEVO_SPEAKERMODE_5POINT1, DSSPEAKER_5POINT1_SURROUND, ZEVO_OK, 0xFFFE, 0x60F},
        {9, ZEVO_SOUND_FORMAT_PCM16, 8, ZEVO_SPEAKERMODE_7POINT1, DSSPEAKER_7POINT1_WIDE, ZEVO_OK, 0xFFFE, 0x63F},
    };
    for (auto& k : cases) {
        DSWaveFormat format;
        EXPECT_EQ(dsoundBufferFormat(k.level, k.format, k.channels, 48000, k.mode, k.config, &format), k.result)
            << k.level << " " << k.channels;
        // On a refusal the format may never have been filled in, so its fields are not looked at.
        if (k.result != ZEVO_OK)
            continue;
        EXPECT_EQ(format.formatTag, k.tag);
        EXPECT_EQ(format.channelMask, k.mask);
        // Six channels of 16 bits give 12 bytes per sample and 576000 bytes per second.
        EXPECT_EQ(format.blockAlign, format.bitsPerSample * k.channels / 8);
        EXPECT_EQ(format.avgBytesPerSec, format.blockAlign * 48000u);
        EXPECT_EQ(format.subFormatFloat, k.format == ZEVO_SOUND_FORMAT_PCMFLOAT && k.tag == 0xFFFE);
    }
}

TEST(OutputDSound, BusyDevicesEightBitSilenceAndALostBuffer)
{
    Fresh f;
    {
        f.c->cooperativeResult = DSERR_ALLOCATED;
        DSoundEngine e;
        EXPECT_EQ(e.init(), ZEVO_ERR_OUTPUT_IN_USE);
        f.c->cooperativeResult = DS_OK;
    }
    DSoundEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    Output* o = e.s->mOutput;
    // The format is switched while the output is stopped, so that the next start prepares its
    // silence for 8 bits.
    ASSERT_EQ(e.d->stop(e.state), ZEVO_OK);
    o->mFormat = ZEVO_SOUND_FORMAT_PCM8;
    // The fake never resets this count, so the check below is relative to it.
    const int volumes = f.c->volumeSet;
    ASSERT_EQ(e.d->start(e.state), ZEVO_OK);
    ASSERT_NE(f.c->buffer, nullptr);
    int silent = 0;
    // Unsigned 8-bit audio rests at 0x80. The fake fills new memory with 0x5A, so a byte the
    // output skipped would not be counted.
    for (uint32_t i = 0; i < f.c->bufferBytes; i++)
        silent += f.c->buffer[i] == 0x80;
    EXPECT_EQ(silent, (int)f.c->bufferBytes) << "the engine's 8-bit silence reaches the device unsigned";
    EXPECT_EQ(f.c->volumeSet, volumes + 1) << "full volume";
    // A lost buffer is restored and played again, with no region and no error.
    f.c->loseNextLock = 1;
    const int restored = f.c->restored;
    // Marker values that a real lock would overwrite; finding them unchanged shows that no region
    // was handed out.
    void* p1 = (void*)1;
    void* p2 = nullptr;
    unsigned int l1 = 7, l2 = 0;
    EXPECT_EQ(e.d->lock(e.state, 0, 64, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(p1, (void*)1);
    EXPECT_EQ(l1, 7u);
    EXPECT_EQ(f.c->restored, restored + 1);
    EXPECT_EQ(f.c->playing, 1);
    // Puts back the format the engine was started with before it shuts down.
    o->mFormat = ZEVO_SOUND_FORMAT_PCM16;
}

TEST(OutputDSound, TheMixReachesTheBufferAndCaptureReachesASound)
{
    Fresh f;
    DSoundEngine e;
    ASSERT_EQ(e.init(48000), ZEVO_OK);
    Output* o = e.s->mOutput;
    // The device played two blocks: the update mixes the blocks behind the cursor (silence here, 0 not 0x5A).
    f.c->writeCursor = f.c->playCursor = 2 * 1024 * 4;
    ASSERT_EQ(e.s.system->update(), ZEVO_OK);
    // The poll block starts at 0, so another value shows that the update moved on through the
    // ring.
    EXPECT_NE(o->mPollBlock, 0);
    int mixed = 0;
    for (uint32_t i = 0; i < f.c->bufferBytes; i++)
        mixed += f.c->buffer[i] == 0;
    EXPECT_GE(mixed, 1024 * 4) << "at least a block was written";

    // Starting changed at 1 makes the 0 expected below proof that the call wrote it.
    int count = 0, changed = 1;
    ASSERT_EQ(e.d->record_getnumdrivers(e.state, &count, &changed), ZEVO_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(changed, 0);
    SoundI* sound = makeSampleSound(e.s.get(), ZEVO_SOUND_FORMAT_PCM16, 1, 48000, 48000);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(e.s->recordStart(0, sound, false), ZEVO_OK);
    RecordInfo* record = e.s->mRecordDriverCache[0].mRecording;
    ASSERT_NE(record, nullptr);
    // Capture uses the extensible tag even for 16-bit mono, where playback would keep the plain
    // one; 22 is the size of the extra fields that go with it.
    EXPECT_EQ(f.c->lastFormat.formatTag, 0xFFFE);
    EXPECT_EQ(f.c->lastFormat.cbSize, 22);
    EXPECT_EQ(f.c->captureStarted, 1);
    ASSERT_NE(f.c->captureBuffer, nullptr);
    // A rising ramp gives each sample its own value, from -3000 to 2489, so a shifted or repeated
    // copy would show. It must be written before the read cursor moves, as the update takes what
    // lies behind the cursor.
    for (int i = 0; i < 500; i++)
        ((short*)f.c->captureBuffer)[i] = (short)(i * 11 - 3000);
    f.c->captureReadCursor = 500 * 2;
    ASSERT_EQ(o->recordUpdate(record), ZEVO_OK);
    // The device's cursor counts bytes and the record cursor samples, so 1000 bytes of 16-bit mono
    // are 500.
    EXPECT_EQ(record->mRecordWriteCursor, 500);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 1000, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(((short*)p1)[0], -3000);
    EXPECT_EQ(((short*)p1)[499], (short)(499 * 11 - 3000));
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
    // Recording stops before the sound is released, since the sound is where the captured samples
    // go.
    EXPECT_EQ(e.s->recordStop(0), ZEVO_OK);
    EXPECT_EQ(f.c->captureStarted, 0);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

} // namespace
