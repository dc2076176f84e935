// WAV codec: generated PCM, float and extensible files read back to the exact samples, loops, cue points,
// end of data and seeking.
#include "zevo_codec_test_support.h"
#include "zevo_codec_wav.h"
#include "zevo_autocleanup.h"
#include "zevo_file.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Builds WAV files in memory, opens them through the codec's description and checks the reported
// wave format, the samples and the results at the edges. The format tests run one body over a
// table of FormatCase rows, while the other tests assemble their own files chunk by chunk. Both
// fixtures hold a CodecGlobals member, which is constructed before a test body starts and outlives
// the OpenedCodec objects local to it. The unseekable-source test replaces the memory file by a
// set of callbacks over a ForwardSource.
struct FormatCase
{
    const char* name;
    unsigned int tag; // 1, 3 or 0xFFFE
    unsigned int bits;
    unsigned int channels;
    // Read only for tag 0xFFFE, where it picks the sub-format. For tag 3 the tag alone makes the
    // data float.
    bool floatData;
    // Goes only into the extensible header. Rows with a plain header leave it 0 and expect a
    // reported mask of 0.
    unsigned int channelMask;
    int expectedFormat;
    // Back speakers (file bits 4 and 5) are expected at bits 6 and 7, and side speakers (file bits
    // 9 and 10) at bits 4 and 5. So 0x3F becomes 0x0F + 0xC0 = 0xCF, and 0x60F becomes 0x0F + 0x30
    // = 0x3F.
    unsigned int expectedMask;
};

class WavFormats : public ::testing::TestWithParam<FormatCase>
{
protected:
    CodecGlobals mGlobals;
};

TEST_P(WavFormats, ReadsTheExactSamples)
{
    const FormatCase& c = GetParam();
    const unsigned int frames = 1000;
    const unsigned int rate = 44100;
    Bytes samples = patternBytes(frames, c.channels, c.bits / 8, c.bits + c.channels);
    Bytes fmt = c.tag == 0xFFFE
        ? fmtExtensible(c.channels, rate, c.bits, c.channelMask, c.floatData ? gWavSubFormatFloat : gWavSubFormatPCM)
        : fmtChunk(c.tag, c.channels, rate, c.bits);
    Bytes file = riffWave({ fmt, chunk("data", samples) });

    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
    ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
    EXPECT_EQ(wf.format, c.expectedFormat);
    EXPECT_EQ(wf.channels, (int)c.channels);
    EXPECT_EQ(wf.frequency, (int)rate);
    EXPECT_EQ(wf.lengthpcm, frames);
    // For 24-bit stereo this is 1000 frames * 2 channels * 3 bytes = 6000, the size of the data
    // chunk's payload.
    EXPECT_EQ(wf.lengthbytes, samples.size());
    EXPECT_EQ(wf.channelmask, c.expectedMask);
    EXPECT_EQ(wf.mode, 0u);
    EXPECT_EQ(wav.codec()->waveformatversion, 3);
    EXPECT_EQ(wav.codec()->numsubsounds, 0);

    // 8-bit data are unsigned in the file and signed in the engine.
    Bytes expected = samples;
    // The cast wraps modulo 256, so file byte 0x00 becomes 0x80, which is -128 as a signed sample.
    // Wider samples are compared unchanged.
    if (c.bits == 8)
        for (uint8_t& b : expected)
            b = (uint8_t)(b - 128);

    ZEVO_RESULT last = ZEVO_OK;
    Bytes got = wav.readAll(37, &last);
    // Reading has to stop because the data ran out. Any other code would mean that an error cut it
    // short.
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// The lambda turns each row's name into the test's suffix. GoogleTest wants these names unique and
// made of letters, digits and underscores, hence "5_1" for 5.1.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavFormats,
    ::testing::Values(FormatCase{ "pcm8_mono", 1, 8, 1, false, 0, ZEVO_SOUND_FORMAT_PCM8, 0 },
                      FormatCase{ "pcm16_mono", 1, 16, 1, false, 0, ZEVO_SOUND_FORMAT_PCM16, 0 },
                      FormatCase{ "pcm16_stereo", 1, 16, 2, false, 0, ZEVO_SOUND_FORMAT_PCM16, 0 },
                      FormatCase{ "pcm24_stereo", 1, 24, 2, false, 0, ZEVO_SOUND_FORMAT_PCM24, 0 },
                      FormatCase{ "pcm32_mono", 1, 32, 1, false, 0, ZEVO_SOUND_FORMAT_PCM32, 0 },
                      FormatCase{ "float_stereo", 3, 32, 2, true, 0, ZEVO_SOUND_FORMAT_PCMFLOAT, 0 },
                      FormatCase{ "pcm16_5_1", 1, 16, 6, false, 0, ZEVO_SOUND_FORMAT_PCM16, 0 },
                      // Extensible 5.1 with back speakers: side and back bits swap places in the engine's mask.
                      FormatCase{ "ext_pcm24_5_1", 0xFFFE, 24, 6, false, 0x3F, ZEVO_SOUND_FORMAT_PCM24, 0xCF },
                      FormatCase{ "ext_pcm16_5_1_side", 0xFFFE, 16, 6, false, 0x60F, ZEVO_SOUND_FORMAT_PCM16,
                                  0x3F },
                      FormatCase{ "ext_float_stereo", 0xFFFE, 32, 2, true, 0x3, ZEVO_SOUND_FORMAT_PCMFLOAT, 0x3 },
                      FormatCase{ "ext_pcm32_quad", 0xFFFE, 32, 4, false, 0x33, ZEVO_SOUND_FORMAT_PCM32, 0xC3 },
                      FormatCase{ "ext_pcm8_mono", 0xFFFE, 8, 1, false, 0x4, ZEVO_SOUND_FORMAT_PCM8, 0x4 }),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

class WavCodec : public ::testing::Test
{
protected:
    CodecGlobals mGlobals;
};

TEST_F(WavCodec, Pcm8MidpointReadsAsZero)
{
    // The midpoint, both ends of the unsigned range and the value just below the midpoint. Less
    // 128 they give 0, -128, 127 and -1.
    Bytes data = { 0x80, 0x00, 0xFF, 0x7F };
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), riffWave({ fmtChunk(1, 1, 8000, 8), chunk("data", data) })),
              ZEVO_OK);
    int8_t out[4] = {};
    unsigned int got = 0;
    EXPECT_EQ(wav.codec()->read(out, 4, &got), ZEVO_OK);
    // Fatal on a short read, because the checks below would otherwise look at the zeros that out
    // was filled with.
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -128);
    EXPECT_EQ(out[2], 127);
    EXPECT_EQ(out[3], -1);
}

TEST_F(WavCodec, SamplerLoopSetsLoopPointsAndLoopMode)
{
    struct Case
    {
        // The zero-count row still passes 1000 and 5000 to smplChunk, yet expects no loop points
        // and mode 0: the loop count decides, not the positions.
        unsigned int loopCount;
        unsigned int expectedStart, expectedEnd, expectedMode;
    } cases[] = { { 1, 1000, 5000, ZEVO_MODE_LOOP_NORMAL }, { 0, 0, 0, 0 } };
    for (const Case& c : cases) {
        // The 6000 frames reach past the loop end of 5000, so both loop points lie inside the
        // data.
        Bytes file = riffWave({ fmtChunk(1, 2, 48000, 16), smplChunk(c.loopCount, 1000, 5000),
                                chunk("data", patternBytes(6000, 2, 2, 1)) });
        OpenedCodec wav;
        ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
        ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
        EXPECT_EQ(wf.loopstart, c.expectedStart) << "loop count " << c.loopCount;
        EXPECT_EQ(wf.loopend, c.expectedEnd) << "loop count " << c.loopCount;
        EXPECT_EQ(wf.mode, c.expectedMode) << "loop count " << c.loopCount;
    }
}

TEST_F(WavCodec, CuePointsTakeTheirLabels)
{
    std::string longName(300, 'x');
    longName[0] = 'L';
    // Cues are written with ids 1, 2, 3 and labels in the order 2, 3, 1, so a label matched by
    // position instead of by id would land on the wrong cue. The offsets 900, 100, 500 are
    // unsorted on purpose of the check that cues keep file order.
    Bytes file = riffWave({ fmtChunk(1, 1, 22050, 16), cueChunk({ { 1, 900 }, { 2, 100 }, { 3, 500 } }),
                            adtlList({ { 2, "Intro" }, { 3, longName }, { 1, "Outro" } }),
                            chunk("data", patternBytes(1000, 1, 2, 3)) });
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
    // The cast holds because the object was opened from CodecWav's own description. It gives
    // access to the cue table, which the wave format does not carry.
    CodecWav* codec = static_cast<CodecWav*>(wav.codec());
    // Fatal, since the lines below index three entries of mCues.
    ASSERT_EQ(codec->mNumCues, 3);
    ASSERT_NE(codec->mCues, nullptr);
    EXPECT_EQ(codec->mCues[0].mId, 1);
    EXPECT_EQ(codec->mCues[0].mOffset, 900u);
    EXPECT_STREQ(codec->mCues[0].mName, "Outro");
    EXPECT_EQ(codec->mCues[1].mOffset, 100u);
    EXPECT_STREQ(codec->mCues[1].mName, "Intro");
    // A label longer than the name buffer keeps its first 255 bytes.
    EXPECT_EQ(std::string(codec->mCues[2].mName), longName.substr(0, 255));
    EXPECT_EQ(codec->mCues[2].mOffset, 500u);
}

// A cue count is trusted only as far as the records in the chunk and the file: counts whose record table
// would not fit 32 bits (43,530,074 records of the cue table wrap to 16 bytes) keep the records present.
TEST_F(WavCodec, CueCountIsBoundByTheRecordsPresent)
{
    struct CueCountCase
    {
        unsigned int count;
        // A positive value is written as the chunk's size even where the file holds less. With -1
        // the size is honest and only the count can be too large, so the chunk itself has to limit
        // it. The row with 3 cues claims just one record more than there is, 76 bytes against 52.
        long long chunkSize; // -1: the two records' own size
    };
    const CueCountCase cases[] = {
        { 43530074u, 43530074ll * 24 + 4 }, { 43530074u, -1 },        { 0xFFFFFFFFu, 0xFFFFFFF0ll },
        { 0x80000000u, 0x7FFFFFFEll },      { 3u, 3 * 24 + 4 },        { 2u, -1 },
    };
    for (const CueCountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " cues in " << c.chunkSize << " bytes");
        Bytes cues = cueChunk({ { 7, 10 }, { 8, 20 } });
        // Keeps the 8-byte chunk header, the 4-byte count and two 24-byte records, 60 bytes in
        // all.
        cues.resize(8 + 4 + 2 * 24);
        // Rebuilds the chunk from its 4-byte id, a new size, a new count and the untouched
        // records, which start at offset 12.
        Bytes patched(cues.begin(), cues.begin() + 4);
        putLE32(patched, c.chunkSize < 0 ? (unsigned int)(cues.size() - 8) : (unsigned int)c.chunkSize);
        putLE32(patched, c.count);
        patched.insert(patched.end(), cues.begin() + 12, cues.end());
        // After the data, so that a chunk claiming to run past the file still leaves a playable file.
        Bytes file = riffWave({ fmtChunk(1, 1, 22050, 16), chunk("data", patternBytes(100, 1, 2, 3)), patched });
        OpenedCodec wav;
        ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
        CodecWav* codec = static_cast<CodecWav*>(wav.codec());
        // Every row ends with the same two cues, whatever count or size it claimed.
        ASSERT_EQ(codec->mNumCues, 2);
        EXPECT_EQ(codec->mCues[0].mId, 7);
        EXPECT_EQ(codec->mCues[0].mOffset, 10u);
        EXPECT_EQ(codec->mCues[1].mId, 8);
        EXPECT_EQ(codec->mCues[1].mOffset, 20u);
        EXPECT_EQ(wav.waveFormat().lengthpcm, 100u);
    }
}

TEST_F(WavCodec, ReadsAtAndAcrossTheEndOfData)
{
    Bytes data = patternBytes(100, 2, 2, 9);
    // A chunk after the data must not be read as samples.
    Bytes file = riffWave({ fmtChunk(1, 2, 44100, 16), chunk("data", data), chunk("junk", Bytes(64, 0xEE)) });
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
    // Room for 200 frames, more than any read here asks for.
    std::vector<int16_t> buffer(2 * 200);
    unsigned int got = 0;
    EXPECT_EQ(wav.codec()->read(buffer.data(), 60, &got), ZEVO_OK);
    EXPECT_EQ(got, 60u);
    // 60 of the 100 frames are gone, so this read delivers the remaining 40 and reports the end of
    // data in the same call. A caller has to use the count even when the result is
    // ZEVO_ERR_FILE_EOF.
    EXPECT_EQ(wav.codec()->read(buffer.data(), 60, &got), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, 40u);
    // The second read starts at frame 60, byte 240 of the data at 4 bytes a frame, and covers 160
    // bytes.
    EXPECT_EQ(memcmp(buffer.data(), data.data() + 60 * 4, 40 * 4), 0);
    EXPECT_EQ(wav.codec()->read(buffer.data(), 10, &got), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, 0u);
}

TEST_F(WavCodec, SeeksInPcmAndRawBytes)
{
    Bytes data = patternBytes(2000, 2, 3, 5);
    Bytes file = riffWave({ fmtChunk(1, 2, 48000, 24), chunk("data", data) });
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), file), ZEVO_OK);
    Codec* codec = wav.codec();

    // The rows run on one open codec and jump backward as well as forward, so no row may depend on
    // where the previous one left the file.
    struct Seek
    {
        unsigned int position, unit, expectedFrame;
    } seeks[] = {
        { 1234, ZEVO_TIMEUNIT_PCM, 1234 },
        { 0, ZEVO_TIMEUNIT_PCM, 0 },
        { 600, ZEVO_TIMEUNIT_RAWBYTES, 100 },
        // Decoded bytes and milliseconds convert to frames: 6 bytes a frame, 48 frames a millisecond.
        { 3000, ZEVO_TIMEUNIT_PCMBYTES, 500 },
        { 10, ZEVO_TIMEUNIT_MS, 480 },
    };
    for (const Seek& s : seeks) {
        // Codec's setPosition takes decoded bytes and milliseconds although the description lists
        // only PCM and raw bytes as time units.
        ASSERT_EQ(codec->setPosition(0, s.position, s.unit), ZEVO_OK) << s.position << " unit " << s.unit;
        unsigned char frame[6] = {};
        unsigned int got = 0;
        ASSERT_EQ(codec->read(frame, 1, &got), ZEVO_OK);
        ASSERT_EQ(got, 1u);
        EXPECT_EQ(memcmp(frame, data.data() + (size_t)s.expectedFrame * 6, 6), 0) << s.position << " unit " << s.unit;
    }

    ASSERT_EQ(codec->setPosition(0, 777, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    unsigned int position = 0;
    EXPECT_EQ(codec->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, 777u);
    // Moving on to other units without a seek in between: asking for the position must not change
    // it.
    EXPECT_EQ(codec->getPosition(&position, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    EXPECT_EQ(position, 777u * 6) << "raw bytes count from the start of the data chunk";
    // Milliseconds are accepted for seeking but refused when asking for the position.
    EXPECT_EQ(codec->getPosition(&position, ZEVO_TIMEUNIT_MS), ZEVO_ERR_FORMAT);
    unsigned int length = 0;
    EXPECT_EQ(codec->getLength(&length, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    EXPECT_EQ(length, data.size());
    // The length is given in raw bytes, 2000 * 6 = 12000. The frame count comes from lengthpcm in
    // the wave format instead.
    EXPECT_EQ(codec->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_UNSUPPORTED);
}

TEST_F(WavCodec, InPlaceUseOnlyForSignedPcmAndFloat)
{
    // Using the file's bytes in place works only if they already are engine samples. 8-bit data
    // need their sign changed and ADPCM data need decoding, so those two rows are refused.
    struct Case
    {
        Bytes fmt;
        ZEVO_RESULT expected;
    } cases[] = {
        { fmtChunk(1, 1, 44100, 16), ZEVO_OK },
        { fmtChunk(3, 2, 44100, 32), ZEVO_OK },
        { fmtExtensible(2, 44100, 24, 3, gWavSubFormatPCM), ZEVO_OK },
        { fmtChunk(1, 1, 44100, 8), ZEVO_ERR_MEMORY_POINT },
        { fmtImaAdpcm(1, 44100, 36, 65), ZEVO_ERR_MEMORY_POINT },
    };
    for (const Case& c : cases) {
        OpenedCodec wav;
        // 72 bytes make whole frames for each PCM and float row: 36 of 2 bytes, 9 of 8, 12 of 6
        // and 72 of 1.
        ASSERT_EQ(wav.open(CodecWav::getDescription(), riffWave({ c.fmt, chunk("data", Bytes(72, 0)) })), ZEVO_OK);
        // Checked first because the next line calls through this pointer.
        ASSERT_NE(wav.codec()->mDescription.canpoint, nullptr);
        EXPECT_EQ(wav.codec()->mDescription.canpoint(wav.codec()), c.expected);
    }
}

TEST_F(WavCodec, DescriptionMatchesTheRegistration)
{
    const ZEVO_CODEC_DESCRIPTION* d = CodecWav::getDescription();
    EXPECT_STREQ(d->name, "Zevo Wav Codec");
    EXPECT_EQ(d->type, ZEVO_SOUND_TYPE_WAV);
    EXPECT_EQ(d->timeunits, ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES);
    EXPECT_EQ(d->getlength, nullptr);
    // The description's size must cover the whole class, not just its Codec base.
    EXPECT_GE(d->size, (int)sizeof(CodecWav));
}

TEST_F(WavCodec, SampleWordsGoThroughTheFileByteSwap)
{
    // Big-endian data (a container's) sets the file's swap flag: 16- and 32-bit samples are read as words so that
    // the swap applies; 8- and 24-bit samples are bytes.
    struct Case
    {
        unsigned int tag, bits;
        bool swapped;
    } cases[] = { { 1, 16, true }, { 1, 32, true }, { 3, 32, true }, { 1, 24, false }, { 1, 8, false } };
    for (const Case& c : cases) {
        Bytes data = patternBytes(8, 1, c.bits / 8, c.bits);
        OpenedCodec wav;
        ASSERT_EQ(wav.open(CodecWav::getDescription(), riffWave({ fmtChunk(c.tag, 1, 8000, c.bits), chunk("data", data) })),
                  ZEVO_OK);
        // Set after the open, so the little-endian headers are parsed normally and only the sample
        // reads see the flag.
        wav.codec()->mFile->setFlag(ZEVO_FILE_FLAG_SWAPENDIAN, true);
        Bytes out(data.size());
        unsigned int got = 0;
        ASSERT_EQ(wav.codec()->read(out.data(), 8, &got), ZEVO_OK);
        ASSERT_EQ(got, 8u);
        unsigned int width = c.bits / 8;
        for (size_t i = 0; i < data.size(); i++) {
            size_t within = i % width;
            // Mirrors the byte's place within its sample. For 32-bit data and i = 5, within is 1,
            // the sample starts at 4 and the byte comes from 4 + (3 - 1) = 6.
            uint8_t source = c.swapped ? data[i - within + (width - 1 - within)] : data[i];
            // The sign change of 8-bit samples applies with the flag set too.
            if (c.bits == 8)
                source = (uint8_t)(source - 128);
            EXPECT_EQ(out[i], source) << c.bits << " bits, byte " << i;
        }
    }
}

// A source that cannot seek: reads go forward only, seeks are refused.
struct ForwardSource
{
    Bytes data;
    // Only forwardRead moves it, and never beyond data.size().
    size_t pos = 0;
};

// Hands the source that arrives as userdata back as the handle, which is where forwardRead finds
// it. The source is not copied, so it must outlive the file.
ZEVO_RESULT forwardOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    ForwardSource* src = (ForwardSource*)userdata;
    *size = (unsigned int)src->data.size();
    *handle = src;
    return ZEVO_OK;
}
// Nothing to free: the source belongs to the test.
ZEVO_RESULT forwardClose(void*, void*) { return ZEVO_OK; }
// Copies what is left, up to the size asked for. With 100 bytes left and 2048 wanted it returns
// 100 bytes together with ZEVO_ERR_FILE_EOF, and at the very end 0 bytes with the same code.
ZEVO_RESULT forwardRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    ForwardSource* src = (ForwardSource*)handle;
    size_t n = std::min<size_t>(size, src->data.size() - src->pos);
    memcpy(buffer, src->data.data() + src->pos, n);
    src->pos += n;
    *got = (unsigned int)n;
    return n < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}
ZEVO_RESULT forwardSeek(void*, unsigned int, void*) { return ZEVO_ERR_FILE_NOSEEK; }

TEST_F(WavCodec, UnseekableSourceStopsTheChunkWalkAtTheData)
{
    // Data larger than the file's buffer, with a chunk behind it: skipping the data would need a seek.
    ForwardSource src;
    Bytes data = patternBytes(6000, 1, 2, 31);
    src.data = riffWave({ fmtChunk(1, 1, 44100, 16), chunk("data", data), smplChunk(1, 10, 20) });
    UserFile* file = ZEVO_NEW(UserFile);
    ASSERT_NE(file, nullptr);
    // The data take 6000 * 2 = 12000 bytes, well over the 2048 given here, so the chunk behind
    // them cannot already be in the buffer.
    file->init(nullptr, 0, 2048);
    file->setUserCallbacks(forwardOpen, forwardClose, forwardRead, forwardSeek, nullptr, nullptr);
    // A bare pointer to a local. src is declared before wav and is therefore destroyed after it.
    file->mUserData = &src;
    ASSERT_EQ(file->open("stream", 0, 0, nullptr), ZEVO_OK);
    // The test means nothing on a seekable file, where the sampler chunk could be reached.
    ASSERT_FALSE(file->hasFlag(ZEVO_FILE_FLAG_SEEKABLE));

    OpenedCodec wav;
    ASSERT_EQ(wav.openOn(CodecWav::getDescription(), file, (unsigned int)src.data.size()), ZEVO_OK);
    ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
    EXPECT_EQ(wf.lengthpcm, 6000u);
    EXPECT_EQ(wf.loopend, 0u) << "the chunk behind the data is never reached";
    ZEVO_RESULT last = ZEVO_OK;
    // The samples must still arrive whole: stopping the chunk walk early may not cost any data.
    EXPECT_TRUE(wav.readAll(500, &last) == data);
}

TEST_F(WavCodec, CompressedFormatsDeclineWithoutACompressionManager)
{
    // Must exist before the open, which is the call that logs the message.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    OpenedCodec wav;
    EXPECT_EQ(wav.open(CodecWav::getDescription(),
                       riffWave({ fmtChunk(0x31, 1, 8000, 0, 65), chunk("data", Bytes(65, 0)) })),
              ZEVO_ERR_FORMAT);
    // The message shows the format tag in decimal: 0x31 is 49.
    EXPECT_TRUE(log.contains("ERROR - MS ACM driver not installed for Format 49\n"));
}

} // namespace
