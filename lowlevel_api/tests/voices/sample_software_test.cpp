/*
 * Checks how a software sample lays out its memory and keeps the guard areas around its data in
 * step with the loop settings. The loop and lock tests fill the data with index + 1, so a copied
 * value tells where it came from, then change mode or lock state and read the memory directly. The
 * fixture holds one sample at a time and releases it before the engine that created it.
 */
#include "voices_test_support.h"
#include "zevo_codec.h"
#include "zevo_sample_software.h"

#include <string.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

class SampleSoftwareTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        if (sample) {
            EXPECT_EQ(sample->release(), ZEVO_OK);
        }
        EngineFixture::TearDown();
    }
    // A failed ASSERT in here returns only from make(), not from the test, so a caller in a loop
    // has to check the sample itself.
    void make(int format, int channels, unsigned int frames, unsigned int mode = 0)
    {
        ZEVO_CODEC_WAVEFORMAT wf;
        memset(&wf, 0, sizeof(wf));
        wf.format = format;
        wf.channels = channels;
        wf.frequency = 48000;
        wf.lengthpcm = frames;
        // Differs from the PCM sizes below, so the compressed case expecting 123 shows that its
        // size comes from this field and not from the frame count.
        wf.lengthbytes = 123;
        ASSERT_EQ(SampleSoftware::create(s, mode, &wf, &sample), ZEVO_OK);
    }
    // Samples are interleaved, so stereo frame f starts at index 2 * f. Negative indexes reach the
    // guard in front of mData.
    int16_t* pcm16() { return (int16_t*)sample->mData; }

    SampleSoftware* sample = nullptr;
};

TEST_F(SampleSoftwareTest, MemoryIsAlignedWithGuardsByFormat)
{
    struct Case
    {
        int format, channels;
        unsigned int mode;
        // The guard is eight frames long: six-channel PCM24 has 18-byte frames, giving 1800 bytes
        // of data and a guard of 144.
        unsigned int bytes, guard;
        bool data;
    } cases[] = {
        {ZEVO_SOUND_FORMAT_PCM16, 2, 0, 400, 32, true},
        {ZEVO_SOUND_FORMAT_PCM8, 1, 0, 100, 8, true},
        {ZEVO_SOUND_FORMAT_PCM24, 6, 0, 1800, 144, true},
        {ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 0, 400, 32, true},
        {ZEVO_SOUND_FORMAT_PCM16, 2, ZEVO_CREATECOMPRESSEDSAMPLE, 123, 0, true},
        {ZEVO_SOUND_FORMAT_PCM16, 2, ZEVO_OPENMEMORY_POINT, 400, 32, false},
    };
    for (const Case& tc : cases) {
        make(tc.format, tc.channels, 100, tc.mode);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->mDataBytes, tc.bytes) << tc.format << "/" << tc.channels;
        EXPECT_EQ(sample->mGuardBytes, tc.guard) << tc.format << "/" << tc.channels;
        EXPECT_EQ(sample->mData != nullptr, tc.data);
        if (sample->mData) {
            EXPECT_EQ((uintptr_t)sample->mData % 16, 0u);
            EXPECT_GE((uint8_t*)sample->mData, (uint8_t*)sample->mRawBlock + tc.guard);
            // Guards of 1 to 8 bytes are saved in mGuardInline; of these cases just mono PCM8 is
            // that small.
            EXPECT_EQ(sample->mGuardSave == sample->mGuardInline, tc.guard > 0 && tc.guard <= 8);
        }
        EXPECT_EQ(sample->release(), ZEVO_OK);
        // Keeps TearDown from releasing the sample a second time.
        sample = nullptr;
    }
    EXPECT_EQ(SampleSoftware::create(s, 0, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(SampleSoftware::create(s, 0, nullptr, &sample), ZEVO_OK);
    EXPECT_EQ(sample->mData, nullptr) << "an empty placeholder";
}

TEST_F(SampleSoftwareTest, NormalLoopCopiesTheLoopStartPastItsEndAndRestores)
{
    make(ZEVO_SOUND_FORMAT_PCM16, 2, 100);
    for (int i = 0; i < 200; i++)
        pcm16()[i] = (int16_t)(i + 1);
    sample->mMode = 0;
    // Takes a start and a length, so the loop ends at frame 40.
    ASSERT_EQ(sample->setLoopPoints(10, 30), ZEVO_OK);
    ASSERT_EQ(sample->setMode(0x2), ZEVO_OK);
    // Frames 40..47 now hold frames 10..17.
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(pcm16()[80 + i], (int16_t)(20 + i + 1)) << i;
    // The loop end in bytes: frame 40 at 4 bytes per frame.
    EXPECT_EQ(sample->mGuardSaveOffset, 160u);
    ASSERT_EQ(sample->setMode(0x1), ZEVO_OK);
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(pcm16()[80 + i], (int16_t)(80 + i + 1)) << i;
    EXPECT_EQ(sample->mGuardSaveOffset, 0u);
}

TEST_F(SampleSoftwareTest, LoopFromTheStartAlsoFillsTheLeadingGuard)
{
    make(ZEVO_SOUND_FORMAT_PCM16, 1, 64);
    for (int i = 0; i < 64; i++)
        pcm16()[i] = (int16_t)(i + 1);
    // Looping all 64 frames puts both copies outside the data: index 64 reads 1 and index -8 reads
    // 57.
    ASSERT_EQ(sample->setLoopPoints(0, 64), ZEVO_OK);
    ASSERT_EQ(sample->setMode(0x2), ZEVO_OK);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pcm16()[64 + i], (int16_t)(i + 1)) << "after the end " << i;
        EXPECT_EQ(pcm16()[-8 + i], (int16_t)(56 + i + 1)) << "before the start " << i;
    }
}

TEST_F(SampleSoftwareTest, PingPongLoopMirrorsTheSamplesBeforeTheEnd)
{
    make(ZEVO_SOUND_FORMAT_PCM16, 1, 64);
    for (int i = 0; i < 64; i++)
        pcm16()[i] = (int16_t)(i + 1);
    ASSERT_EQ(sample->setLoopPoints(8, 24), ZEVO_OK);
    ASSERT_EQ(sample->setMode(0x4), ZEVO_OK);
    // Loop end 32: sample 32 + i becomes sample 31 - i.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(pcm16()[32 + i], (int16_t)(31 - i + 1)) << i;
}

TEST_F(SampleSoftwareTest, LockGivesOneOrTwoPiecesAndRestoresTheGuard)
{
    make(ZEVO_SOUND_FORMAT_PCM16, 1, 50);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Offsets and lengths are in bytes, and the 50 mono frames make 100 of them.
    ASSERT_EQ(sample->lock(10, 20, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(p1, (uint8_t*)sample->mData + 10);
    EXPECT_EQ(l1, 20u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l2, 0u);
    // From byte 90 only 10 remain, so the other 20 wrap to the start.
    ASSERT_EQ(sample->lock(90, 30, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(l1, 10u);
    EXPECT_EQ(p2, sample->mData);
    EXPECT_EQ(l2, 20u);
    // An offset equal to the size is already out of range, and the failure clears the pointer left
    // by the previous lock.
    EXPECT_EQ(sample->lock(100, 4, &p1, &p2, &l1, &l2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(sample->lock(0, 101, &p1, &p2, &l1, &l2), ZEVO_ERR_INVALID_PARAM);

    // Writing over a looped area sees the real data, and unlock puts the loop copy back.
    for (int i = 0; i < 50; i++)
        pcm16()[i] = (int16_t)(i + 1);
    ASSERT_EQ(sample->setLoopPoints(0, 20), ZEVO_OK);
    ASSERT_EQ(sample->setMode(0x2), ZEVO_OK);
    EXPECT_EQ(pcm16()[20], 1);
    ASSERT_EQ(sample->lock(40, 4, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(pcm16()[20], 21);
    ASSERT_EQ(sample->unlock(p1, p2, l1, l2), ZEVO_OK);
    EXPECT_EQ(pcm16()[20], 1);
}

} // namespace
