// Codec base over a test codec of 256-frame blocks: block buffer, seeking with unit conversion, sub-sound
// decoders, positions, lengths and wave formats.
#include "zevo_autocleanup.h"
#include "zevo_codec_test_support.h"
#include "zevo_codec_wav.h"
#include "zevo_pluginfactory.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// The length is no multiple of the block: 39 blocks make 9984 frames and leave 16 for a short last
// one. Each frame below 10000 also fits a short, so a sample's value tells exactly which frame was
// decoded.
const unsigned int BLOCK = 256;
const unsigned int LENGTH = 10000;

// Mono PCM16 whose sample i is i; every call produces at most the asked frames.
struct RampCodec : public Codec
{
    // Two entries, so a test can set numsubsounds to 2 and still have a format behind index 1.
    ZEVO_CODEC_WAVEFORMAT mFormats[2];
    unsigned int mPos;
    int mReadCalls;
    unsigned int mLastSeek;
    int mLastSeekSubSound;
    // Anything but ZEVO_OK makes rampRead give up with this result and no frames; the call is
    // still counted.
    ZEVO_RESULT mFailReads;
};

// The callbacks receive only the base state, so the cast goes down through Codec. It holds only
// for objects created with the size that rampDescription gives.
RampCodec* rampOf(ZEVO_CODEC_STATE* state) { return static_cast<RampCodec*>(static_cast<Codec*>(state)); }

ZEVO_RESULT rampOpen(ZEVO_CODEC_STATE* state, unsigned int, void*)
{
    RampCodec* c = rampOf(state);
    for (ZEVO_CODEC_WAVEFORMAT& wf : c->mFormats) {
        memset(&wf, 0, sizeof(wf));
        wf.format = ZEVO_SOUND_FORMAT_PCM16;
        wf.channels = 1;
        wf.frequency = 48000;
        wf.lengthpcm = LENGTH;
        wf.lengthbytes = LENGTH * 2;
        // A block size above 1 is what makes OpenedCodec::openOn allocate the block buffer, here
        // 256 mono 16-bit frames or 512 bytes.
        wf.blocksize = BLOCK;
    }
    c->waveformat = c->mFormats;
    c->waveformatversion = 3;
    return ZEVO_OK;
}

ZEVO_RESULT rampRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* got)
{
    RampCodec* c = rampOf(state);
    c->mReadCalls++;
    *got = 0;
    if (c->mFailReads != ZEVO_OK)
        return c->mFailReads;
    unsigned int n = samples;
    // The subtraction is unsigned and needs mPos to be at most LENGTH. At position 9984 a request
    // for 256 frames is cut to 16.
    if (n > LENGTH - c->mPos)
        n = LENGTH - c->mPos;
    short* out = (short*)buffer;
    for (unsigned int i = 0; i < n; i++)
        out[i] = (short)(c->mPos + i);
    c->mPos += n;
    *got = n;
    // The end is reported together with the last frames, so a caller has to use the count even
    // when the result is not ZEVO_OK.
    return n < samples ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT rampSetPosition(ZEVO_CODEC_STATE* state, int subsound, unsigned int position, unsigned int)
{
    RampCodec* c = rampOf(state);
    c->mPos = position;
    // The position is recorded as Codec::setPosition passes it on, which lets tests tell the block
    // start it chose from the frame they asked for.
    c->mLastSeek = position;
    c->mLastSeekSubSound = subsound;
    return ZEVO_OK;
}

ZEVO_RESULT rampGetPosition(ZEVO_CODEC_STATE* state, unsigned int* position, unsigned int)
{
    *position = rampOf(state)->mPos;
    return ZEVO_OK;
}

ZEVO_CODEC_DESCRIPTION rampDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Test Ramp Codec";
    // Frames are the only declared unit, so seeks in milliseconds or decoded bytes reach
    // rampSetPosition only after conversion by the codec base.
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = rampOpen;
    d.read = rampRead;
    d.setposition = rampSetPosition;
    d.getposition = rampGetPosition;
    d.size = (int)sizeof(RampCodec);
    return d;
}

class CodecBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDescription = rampDescription();
        // The sixteen zero bytes merely give the codec a file to be opened on; the ramp callbacks
        // never read it.
        ASSERT_EQ(mCodec.open(&mDescription, Bytes(16, 0)), ZEVO_OK);
        mRamp = static_cast<RampCodec*>(mCodec.codec());
        ASSERT_NE(mRamp->mPCMBuffer, nullptr);
    }

    std::vector<short> readFrames(unsigned int n, ZEVO_RESULT expected = ZEVO_OK)
    {
        std::vector<short> out(n);
        unsigned int got = 0;
        EXPECT_EQ(mRamp->read(out.data(), n, &got), expected);
        // Trimming to the delivered count makes a short read differ from the expected ramp by its
        // size, and a read without frames come back empty.
        out.resize(got);
        return out;
    }

    static std::vector<short> ramp(unsigned int from, unsigned int count)
    {
        std::vector<short> r(count);
        for (unsigned int i = 0; i < count; i++)
            r[i] = (short)(from + i);
        return r;
    }

    // Declared before mCodec and therefore destroyed after it, so the codec is released while the
    // engine services are still up.
    CodecGlobals mGlobals;
    ZEVO_CODEC_DESCRIPTION mDescription;
    OpenedCodec mCodec;
    RampCodec* mRamp = nullptr;
};

TEST_F(CodecBase, SmallReadsDecodeOneBlockAndKeepTheRest)
{
    EXPECT_EQ(readFrames(100), ramp(0, 100));
    EXPECT_EQ(mRamp->mReadCalls, 1);
    EXPECT_EQ(mRamp->mPCMBufferPosition, 100u);
    EXPECT_EQ(mRamp->mPCMBufferFilled, BLOCK);
    EXPECT_EQ(readFrames(156), ramp(100, 156));
    EXPECT_EQ(mRamp->mReadCalls, 1) << "the kept 156 frames need no decoding";
    // 100 + 156 uses up the block of 256, and the position goes back to 0 instead of staying at
    // the end.
    EXPECT_EQ(mRamp->mPCMBufferPosition, 0u);
}

TEST_F(CodecBase, LargeReadsGoDirectInWholeBlocks)
{
    EXPECT_EQ(readFrames(600), ramp(0, 600));
    // 512 frames straight into the destination, then one block through the buffer for the last 88.
    EXPECT_EQ(mRamp->mReadCalls, 2);
    EXPECT_EQ(mRamp->mPCMBufferPosition, 88u);
}

TEST_F(CodecBase, FailingBlockDecodeDeliversNothing)
{
    mRamp->mFailReads = ZEVO_ERR_FILE_BAD;
    EXPECT_TRUE(readFrames(100, ZEVO_ERR_FILE_BAD).empty());
}

TEST_F(CodecBase, SeekGoesToTheBlockAndDecodesTheRemainderAway)
{
    struct Case
    {
        unsigned int position, unit, expectedSeek, expectedFrame;
    } cases[] = {
        { 1000, ZEVO_TIMEUNIT_PCM, 768, 1000 },
        { 256, ZEVO_TIMEUNIT_PCM, 256, 256 },
        // Milliseconds and decoded bytes become frames for a codec that only knows frames.
        { 10, ZEVO_TIMEUNIT_MS, 256, 480 },
        { 2000, ZEVO_TIMEUNIT_PCMBYTES, 768, 1000 },
    };
    // 1000 is 3 * 256 + 232, so the codec seeks to 768 and 232 frames are decoded away. 10 ms at
    // 48000 Hz is frame 480, or 256 + 224; 2000 bytes of mono 16-bit are frame 1000.
    for (const Case& c : cases) {
        ASSERT_EQ(mRamp->setPosition(0, c.position, c.unit), ZEVO_OK) << c.position;
        EXPECT_EQ(mRamp->mLastSeek, c.expectedSeek) << c.position;
        EXPECT_EQ(readFrames(3), ramp(c.expectedFrame, 3)) << c.position;
    }
    EXPECT_EQ(mRamp->setPosition(0, 100, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_ERR_FORMAT);
}

TEST_F(CodecBase, PositionLengthAndWaveFormatQueries)
{
    unsigned int value = 0;
    // 512 is a block boundary, so this seek leaves no remainder to decode before the position is
    // queried.
    ASSERT_EQ(mRamp->setPosition(0, 512, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(mRamp->getPosition(&value, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(value, 512u);
    EXPECT_EQ(mRamp->getPosition(&value, ZEVO_TIMEUNIT_MS), ZEVO_ERR_FORMAT);
    EXPECT_EQ(mRamp->getLength(&value, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    EXPECT_EQ(value, LENGTH * 2);
    EXPECT_EQ(mRamp->getLength(&value, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_UNSUPPORTED);
    // A refused length query also clears the value, which still held 20000 from the query before.
    EXPECT_EQ(value, 0u);

    // The codec carries its own description, so callbacks can be taken away from this one object.
    // The queries that need them have to come first.
    mRamp->mDescription.getposition = nullptr;
    EXPECT_EQ(mRamp->getPosition(&value, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_UNSUPPORTED);
    mRamp->mDescription.setposition = nullptr;
    EXPECT_EQ(mRamp->setPosition(0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_UNSUPPORTED);

    ZEVO_CODEC_WAVEFORMAT wf;
    EXPECT_EQ(mRamp->defaultGetWaveFormat(0, &wf), ZEVO_OK);
    EXPECT_EQ(wf.lengthpcm, LENGTH);
    EXPECT_EQ(mRamp->defaultGetWaveFormat(-1, &wf), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(mRamp->defaultGetWaveFormat(1, &wf), ZEVO_ERR_INVALID_PARAM) << "no sub-sounds: only index 0";
    mRamp->numsubsounds = 2;
    EXPECT_EQ(mRamp->defaultGetWaveFormat(1, &wf), ZEVO_OK);
    EXPECT_EQ(mRamp->defaultGetWaveFormat(2, &wf), ZEVO_ERR_INVALID_PARAM);
    // Kept so that the pointer can be put back before the fixture releases the codec.
    ZEVO_CODEC_WAVEFORMAT* formats = mRamp->waveformat;
    mRamp->waveformat = nullptr;
    EXPECT_EQ(mRamp->defaultGetWaveFormat(0, &wf), ZEVO_ERR_PLUGIN);
    mRamp->waveformat = formats;
    mRamp->numsubsounds = 0;
}

// A decoder codec that counts how the parent binds it to sub-sounds.
struct DecoderProbe : public Codec
{
    int mInits;
    int mReleases;
    int mCloses;
    int mLastSubSound;
    ZEVO_CODEC_WAVEFORMAT mFormat;
};

ZEVO_RESULT probeInit(ZEVO_CODEC_STATE* state, int, int, int subsound, void*, ZEVO_CODEC_STATE*, void*)
{
    DecoderProbe* p = static_cast<DecoderProbe*>(static_cast<Codec*>(state));
    p->mInits++;
    p->mLastSubSound = subsound;
    return ZEVO_OK;
}

ZEVO_RESULT probeRelease(ZEVO_CODEC_STATE* state, void*)
{
    static_cast<DecoderProbe*>(static_cast<Codec*>(state))->mReleases++;
    return ZEVO_OK;
}

// Outside the probe because the count is read after the parent has released the probe.
int sProbeCloses = 0;
ZEVO_RESULT probeClose(ZEVO_CODEC_STATE*)
{
    sProbeCloses++;
    return ZEVO_OK;
}

TEST_F(CodecBase, SubSoundChangesRebindTheDecoder)
{
    ZEVO_CODEC_DESCRIPTION probe;
    memset(&probe, 0, sizeof(probe));
    probe.size = (int)sizeof(DecoderProbe);
    probe.initfromparent = probeInit;
    probe.releasefromparent = probeRelease;
    probe.close = probeClose;
    Codec* decoder = nullptr;
    ASSERT_EQ(createCodecObject(&probe, &decoder), ZEVO_OK);
    DecoderProbe* p = static_cast<DecoderProbe*>(decoder);
    // The parent writes the chosen sub-sound's format through this pointer, so it must point at
    // storage before the first binding.
    p->waveformat = &p->mFormat;
    // From here the parent owns the decoder and releases it with itself; the test must not release
    // it too.
    mRamp->mDecoder = decoder;
    mRamp->numsubsounds = 2;
    // Differs from the 48000 of entry 0, so the later check shows that entry 1 was handed over.
    mRamp->mFormats[1].frequency = 22050;

    // Indices end at numsubsounds - 1. The single init counted after the next seek shows that this
    // refused one bound nothing.
    EXPECT_EQ(mRamp->setPosition(2, 0, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_POSITION);
    ASSERT_EQ(mRamp->setPosition(1, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(p->mInits, 1);
    EXPECT_EQ(p->mReleases, 0);
    EXPECT_EQ(p->mLastSubSound, 1);
    EXPECT_EQ(p->mFormat.frequency, 22050) << "the decoder gets the sub-sound's wave format";
    EXPECT_TRUE(decoder->mFlags & CODEC_FLAG_DECODER_READY);
    EXPECT_EQ(mRamp->mCurrentSubSound, 1);
    EXPECT_EQ(mRamp->mLastSeekSubSound, 1);

    // A sub-sound of -1 stands for the current one, here 1.
    ASSERT_EQ(mRamp->setPosition(-1, 10, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(p->mInits, 1) << "the same sub-sound keeps its binding";
    ASSERT_EQ(mRamp->setPosition(0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(p->mReleases, 1);
    EXPECT_EQ(p->mInits, 2);

    sProbeCloses = 0;
    // Closed by hand so the count can be checked; the destructor then finds no codec. mRamp and p
    // are dangling after this.
    mCodec.close();
    EXPECT_EQ(sProbeCloses, 1) << "releasing the codec releases its decoder";
}

TEST(BuiltinCodecs, RegisterInPriorityOrder)
{
    // Comes first so that the services exist before the factory is allocated and last until it has
    // been released.
    CodecGlobals globals;
    PluginFactory* factory = ZEVO_NEW(PluginFactory);
    ASSERT_NE(factory, nullptr);
    // A plug-in codec of lower priority than WAV registered first must stay ahead of it, one of higher behind.
    ZEVO_CODEC_DESCRIPTION early = rampDescription();
    early.name = "Early";
    ZEVO_CODEC_DESCRIPTION late = rampDescription();
    late.name = "Late";
    // Registered in the reverse of the expected order, with 700 and 500 on either side of WAV's
    // 600, so only sorting by priority can give the list below.
    ASSERT_EQ(factory->registerCodecEx(&late, nullptr, 700), ZEVO_OK);
    ASSERT_EQ(factory->registerCodecEx(&early, nullptr, 500), ZEVO_OK);
    unsigned int wav = 0;
    ASSERT_EQ(registerBuiltinCodecs(factory, &wav), ZEVO_OK);
    const char* expected[] = { "Zevo VQZ Codec", "Early", "Zevo Wav Codec", "Late", "Zevo Ogg Vorbis Codec",
        "Zevo AIFF Codec", "Zevo FLAC Codec",
        "Zevo MOD Codec", "Zevo S3M Codec", "Zevo XM Codec", "Zevo IT Codec",
        "Zevo MIDI Codec", "Zevo DLS Codec", "Zevo ASF Codec", "Zevo MPEG Codec",
        "Zevo Playlist Reader Codec", "Zevo Raw Codec", "Zevo User Reader Codec" };
    const int kExpected = (int)(sizeof(expected) / sizeof(expected[0]));
    int count = 0;
    ASSERT_EQ(factory->getNumCodecs(&count), ZEVO_OK);
    // Has to stop the test on a mismatch, since the loop indexes the expected names and the
    // factory with the same number.
    ASSERT_EQ(count, kExpected);
    for (int i = 0; i < kExpected; i++) {
        unsigned int handle = 0;
        CodecNode* node = nullptr;
        ASSERT_EQ(factory->getCodecHandle(i, &handle), ZEVO_OK);
        ASSERT_EQ(factory->getCodec(handle, &node), ZEVO_OK);
        EXPECT_STREQ(node->mDescription.name, expected[i]);
        if (i == 2) {
            EXPECT_EQ(handle, wav);
            EXPECT_EQ(node->mPriority, 600u);
            EXPECT_EQ(node->mDescription.type, ZEVO_SOUND_TYPE_WAV);
        }
    }
    EXPECT_EQ(registerBuiltinCodecs(nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    factory->release(true);
}

} // namespace
