// IMA ADPCM of the WAV codec: block decoding against hand-computed values, block checks of the format,
// reading and seeking through the codec's block buffer, and the codec as a decoder of another codec's data.
#include "zevo_autocleanup.h"
#include "zevo_codec_test_support.h"
#include "zevo_codec_wav.h"
#include "zevo_file.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Checks IMA ADPCM at two levels: the block decode functions called directly, and the WAV codec
// that opens in-memory files built from the same kind of blocks. The first three tests pin the
// decoders to fixed numbers and refusals. The later ones can therefore decode random blocks with
// the mono function and use the result as the reference for what the codec reads, seeks to or
// decodes for a parent. The fixtures hold the codec globals, and WavAdpcmFile adds one shared mono
// file with its reference samples. The last tests drive the codec's description callbacks by hand,
// so they set the file and wave format fields themselves.
TEST(ImaAdpcm, MonoBlockDecodesToKnownSamples)
{
    // The header's predictor is itself the first sample, and the low nibble of a byte is decoded
    // before the high one. In "steps", code 7 at step 7 adds 0+7+3+1 = 11, giving 1011, and raises
    // the index to 8 (step 16); code 0 then adds 16>>3 = 2, giving 1013. In "clamps", step 32767
    // with code 7 adds 61436 and stops at 32767, and code 15 subtracts the same amount, giving
    // -28669.
    struct Case
    {
        const char* name;
        Bytes block;
        std::vector<short> expected;
    } cases[] = {
        // Predictor 1000, index 0; codes 7, 0, 8, 8, 15, 0.
        { "steps", { 0xE8, 0x03, 0, 0, 0x07, 0x88, 0x0F }, { 1000, 1011, 1013, 1012, 1011, 989, 992 } },
        // Predictor 32760, index 88: the largest step clamps at the top, then a negative code swings down.
        { "clamps", { 0xF8, 0x7F, 88, 0, 0xF7 }, { 32760, 32767, -28669 } },
    };
    for (const Case& c : cases) {
        // 0x5555 is none of the expected values, so a sample the decoder leaves unwritten shows up
        // as a mismatch.
        std::vector<short> out(c.expected.size(), 0x5555);
        ASSERT_EQ(imaAdpcmDecodeMono(c.block.data(), out.data(), 1, (unsigned int)c.block.size(),
                                     (unsigned int)c.expected.size(), 1),
                  ZEVO_OK)
            << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// Two 4-byte headers come first, then four bytes of left codes and four of right, so 16 bytes give
// 1 + 8 = 9 frames. The left side stays at 100 because a zero code at step 7 adds 7>>3 = 0. The
// right side's code 7 adds 11 and lifts the step to 16, so the zeros that follow add 2 and then 1
// each while the step shrinks.
TEST(ImaAdpcm, StereoBlockInterleavesLeftAndRightGroups)
{
    // Left: predictor 100, index 0, eight zero codes. Right: predictor -200, index 0, codes 7 then zeros.
    Bytes block = { 100, 0, 0, 0, 0x38, 0xFF, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0 };
    std::vector<short> out(18, 0x5555);
    ASSERT_EQ(imaAdpcmDecodeStereo(block.data(), out.data(), 1, 16, 9), ZEVO_OK);
    std::vector<short> right = { -200, -189, -187, -186, -185, -184, -183, -182, -181 };
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(out[i * 2], 100) << "left frame " << i;
        EXPECT_EQ(out[i * 2 + 1], right[i]) << "right frame " << i;
    }
}

TEST(ImaAdpcm, RefusesBadStepIndexAndShortBlocks)
{
    // Step indexes run from 0 to 88, so 89 is the first value outside the table. Both blocks are
    // long enough for the samples asked for, which leaves the index as the reason for the error.
    // In the stereo block, byte 6 is the index in the right channel's header.
    Bytes mono = { 0, 0, 89, 0, 0, 0 };
    short out[8];
    EXPECT_EQ(imaAdpcmDecodeMono(mono.data(), out, 1, 6, 4, 1), ZEVO_ERR_FILE_BAD);
    Bytes stereo(16, 0);
    stereo[6] = 89;
    short frames[18];
    EXPECT_EQ(imaAdpcmDecodeStereo(stereo.data(), frames, 1, 16, 9), ZEVO_ERR_FILE_BAD);
    // More samples than the block's codes can carry.
    Bytes small = { 0, 0, 0, 0, 0 };
    // One byte after the 4-byte header holds two codes, so the block gives at most 1 + 2 = 3
    // samples and a request for 4 must fail.
    EXPECT_EQ(imaAdpcmDecodeMono(small.data(), out, 1, 5, 4, 1), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(imaAdpcmDecodeStereo(stereo.data(), frames, 1, 12, 9), ZEVO_ERR_FILE_BAD);
}

// Blocks of random codes with valid headers.
Bytes adpcmBlocks(unsigned int count, unsigned int blockBytes, unsigned int channels, unsigned int seed)
{
    // Predictors and codes may take any value, but a random index byte could exceed 88 and make
    // the decoder refuse the block. The loop reduces the third byte of each channel's 4-byte
    // header modulo 89 to keep it in range. The same seed has to be used wherever two tests should
    // see equal data.
    Bytes data = patternBytes(count * blockBytes, 1, 1, seed);
    for (unsigned int b = 0; b < count; b++)
        for (unsigned int ch = 0; ch < channels; ch++)
            data[(size_t)b * blockBytes + ch * 4 + 2] %= 89;
    return data;
}

class WavAdpcm : public ::testing::Test
{
protected:
    // Constructed before the test body and destroyed after it, so codecs opened as locals in a
    // test are gone before the globals are.
    CodecGlobals mGlobals;
};

TEST_F(WavAdpcm, SamplesPerBlockLimitFollowsTheBlockSize)
{
    // The limit is one header sample plus two codes per remaining byte, shared between the
    // channels. Mono 1024 gives (1024 - 4) * 2 + 1 = 2041, and stereo 2048 gives (2048 - 8) / 2 *
    // 2 + 1 = 2041 as well. One sample more is refused when the file is opened.
    struct Case
    {
        unsigned int channels, blockAlign, samplesPerBlock;
        ZEVO_RESULT expected;
    } cases[] = {
        { 1, 1024, 2041, ZEVO_OK },
        { 1, 1024, 2042, ZEVO_ERR_FORMAT },
        { 2, 2048, 2041, ZEVO_OK },
        { 2, 2048, 2042, ZEVO_ERR_FORMAT },
    };
    for (const Case& c : cases) {
        OpenedCodec wav;
        Bytes file = riffWave({ fmtImaAdpcm(c.channels, 44100, c.blockAlign, c.samplesPerBlock),
                                chunk("data", adpcmBlocks(2, c.blockAlign, c.channels, 1)) });
        EXPECT_EQ(wav.open(CodecWav::getDescription(), file), c.expected) << c.channels << "ch " << c.samplesPerBlock;
        if (c.expected == ZEVO_OK) {
            ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
            EXPECT_EQ(wf.format, ZEVO_SOUND_FORMAT_PCM16);
            EXPECT_EQ(wf.blocksize, c.samplesPerBlock);
            EXPECT_EQ(wf.lengthpcm, 2 * c.samplesPerBlock);
        }
    }
}

// The length is what the whole blocks decode to, shortened by a smaller `fact` count (the last block is
// rarely full); a larger count, or a cut block, adds nothing, so a few hundred bytes never ask for gigabytes.
TEST_F(WavAdpcm, LengthIsTheLesserOfFactAndTheWholeBlocks)
{
    // Marks a case whose file gets no `fact` chunk. The largest count that is really written is
    // 0xFFFFFFF0, so the two cannot be confused.
    const unsigned int factNone = 0xFFFFFFFFu;
    struct Case
    {
        const char* name;
        unsigned int channels, blockAlign, samplesPerBlock;
        unsigned int blocks, extraBytes, fact;
        // The reported length and the readable frames differ when `fact` is smaller: with two
        // blocks of 505 and a count of 700, the codec reports 700 but a read to the end still
        // yields 1010. The count shortens what is reported, not what is decoded.
        unsigned int expected;
        unsigned int readable; // frames a read to the end yields
    } cases[] = {
        { "mono_fact_shorter", 1, 256, 505, 1, 0, 400, 400, 505 },
        { "mono_fact_inside_second_block", 1, 256, 505, 2, 0, 700, 700, 1010 },
        { "mono_no_fact", 1, 256, 505, 2, 0, factNone, 1010, 1010 },
        { "mono_fact_longer", 1, 256, 505, 1, 0, 1000000, 505, 505 },
        { "mono_cut_last_block", 1, 256, 505, 2, 100, factNone, 1010, 1010 },
        { "stereo_fact_shorter", 2, 512, 505, 2, 0, 600, 600, 1010 },
        { "stereo_fact_huge", 2, 512, 505, 1, 300, 0xFFFFFFF0u, 505, 505 },
    };
    // Not one whole block (only a cut one): nothing to decode, whatever the fact count says.
    for (unsigned int fact : { factNone, 0u, 1000000000u }) {
        std::vector<Bytes> chunks = { fmtImaAdpcm(1, 22050, 256, 505) };
        if (fact != factNone) {
            Bytes body;
            putLE32(body, fact);
            chunks.push_back(chunk("fact", body));
        }
        // 100 of the block's 256 bytes remain. The header is intact, yet the codec must not count
        // a partial block, so opening fails even with a `fact` count of a thousand million.
        Bytes cut = adpcmBlocks(1, 256, 1, 3);
        cut.resize(100);
        chunks.push_back(chunk("data", cut));
        OpenedCodec wav;
        EXPECT_EQ(wav.open(CodecWav::getDescription(), riffWave(chunks)), ZEVO_ERR_FORMAT) << "fact " << fact;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = adpcmBlocks(c.blocks, c.blockAlign, c.channels, 3);
        // The zero bytes appended here are fewer than blockAlign, so they form a cut last block
        // that must add no frames.
        data.resize(data.size() + c.extraBytes, 0);
        std::vector<Bytes> chunks = { fmtImaAdpcm(c.channels, 22050, c.blockAlign, c.samplesPerBlock) };
        if (c.fact != factNone) {
            Bytes fact;
            putLE32(fact, c.fact);
            chunks.push_back(chunk("fact", fact));
        }
        chunks.push_back(chunk("data", data));
        OpenedCodec wav;
        ASSERT_EQ(wav.open(CodecWav::getDescription(), riffWave(chunks)), ZEVO_OK);
        EXPECT_EQ(wav.waveFormat().lengthpcm, c.expected);
        ZEVO_RESULT last = ZEVO_OK;
        Bytes got = wav.readAll(c.samplesPerBlock, &last);
        EXPECT_EQ(got.size(), (size_t)c.readable * 2 * c.channels);
    }
}

TEST_F(WavAdpcm, BadStepIndexFailsTheRead)
{
    // Each block carries 256 samples, one fewer than the 257 its 132 bytes could hold. Byte 134 is
    // the index in the second block's header. The first block must still decode in full, and the
    // error appears on the read that reaches the damaged one, with zero frames reported.
    Bytes data = adpcmBlocks(2, 132, 1, 4);
    data[132 + 2] = 89;
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), riffWave({ fmtImaAdpcm(1, 22050, 132, 256), chunk("data", data) })),
              ZEVO_OK);
    std::vector<short> out(512);
    unsigned int got = 0;
    EXPECT_EQ(wav.codec()->read(out.data(), 256, &got), ZEVO_OK);
    EXPECT_EQ(got, 256u);
    EXPECT_EQ(wav.codec()->read(out.data(), 256, &got), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(got, 0u);
}

// Builds a mono file of 8 blocks, 2048 frames in total, and decodes the same bytes directly into
// mReference. Frame n of the file must equal mReference[n] however the codec gets there. SetUp
// asserts the direct decode, so a failure there stops the test before it compares against unusable
// data.
class WavAdpcmFile : public WavAdpcm
{
protected:
    static constexpr unsigned int BLOCK = 132;
    static constexpr unsigned int SPB = 256;
    static constexpr unsigned int BLOCKS = 8;

    void SetUp() override
    {
        mData = adpcmBlocks(BLOCKS, BLOCK, 1, 11);
        mReference.resize((size_t)BLOCKS * SPB);
        ASSERT_EQ(imaAdpcmDecodeMono(mData.data(), mReference.data(), BLOCKS, BLOCK, SPB, 1), ZEVO_OK);
        mFile = riffWave({ fmtImaAdpcm(1, 44100, BLOCK, SPB), chunk("data", mData) });
    }

    Bytes mData;
    Bytes mFile;
    std::vector<short> mReference;
};

TEST_F(WavAdpcmFile, PartialReadsComeFromTheBlockBuffer)
{
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), mFile), ZEVO_OK);
    Codec* codec = wav.codec();
    ASSERT_NE(codec->mPCMBuffer, nullptr);

    std::vector<short> out(SPB * BLOCKS);
    unsigned int got = 0;
    // A block can't be decoded in part for the caller: asking for 100 frames decodes 256 into the
    // PCM buffer and copies out 100. Position and filled count are both in frames.
    ASSERT_EQ(codec->read(out.data(), 100, &got), ZEVO_OK);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(codec->mPCMBufferPosition, 100u) << "156 decoded frames wait for the next call";
    EXPECT_EQ(codec->mPCMBufferFilled, SPB);

    size_t total = got;
    ZEVO_RESULT result = ZEVO_OK;
    while (result == ZEVO_OK && total < out.size()) {
        // 77 does not divide 256, so reads cross block borders: after 100 + 2 * 77 = 254 frames,
        // the next one takes two from the first block and 75 from the second. The minimum keeps
        // the last read, 23 frames, inside the output.
        unsigned int want = (unsigned int)std::min<size_t>(77, out.size() - total);
        result = codec->read(out.data() + total, want, &got);
        total += got;
    }
    EXPECT_EQ(total, out.size());
    EXPECT_EQ(out, mReference);
    EXPECT_EQ(codec->read(out.data(), 10, &got), ZEVO_ERR_FILE_EOF);
}

TEST_F(WavAdpcmFile, SeekLandsOnABlockAndDecodesTheRestAway)
{
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), mFile), ZEVO_OK);
    Codec* codec = wav.codec();
    // The order matters: the targets go forward, back twice and then to the final frame, so a seek
    // can't rely on where the previous read ended. 1000 lies in block 3 at offset 1000 - 768 =
    // 232, 256 is the exact start of block 1, and 2047 is the last frame of block 7.
    for (unsigned int target : { 1000u, 256u, 5u, 2047u }) {
        ASSERT_EQ(codec->setPosition(0, target, ZEVO_TIMEUNIT_PCM), ZEVO_OK) << target;
        EXPECT_EQ(codec->mPCMBufferPosition, target % SPB) << target;
        short sample = 0;
        unsigned int got = 0;
        ASSERT_EQ(codec->read(&sample, 1, &got), ZEVO_OK);
        ASSERT_EQ(got, 1u);
        EXPECT_EQ(sample, mReference[target]) << target;
    }
}

TEST_F(WavAdpcmFile, CompressedSampleModeAsksForADecoder)
{
    OpenedCodec wav;
    ASSERT_EQ(wav.open(CodecWav::getDescription(), mFile, ZEVO_CREATECOMPRESSEDSAMPLE), ZEVO_OK);
    Codec* codec = wav.codec();
    EXPECT_EQ(codec->mDescription.decoderkind, ZEVO_DECODER_IMAADPCM);
    EXPECT_EQ(wav.waveFormat().blocksize, 0u);
    // 99 shows that the call really writes the memory size, since the expected answer is 0. With a
    // codec the block size comes from its format, and with a null codec the answer is a fixed 64.
    unsigned int memory = 99, block = 0;
    ASSERT_EQ(codec->mDescription.getcontextinfo(codec, 1, &memory, &block, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(memory, 0u);
    EXPECT_EQ(block, SPB);
    ASSERT_EQ(codec->mDescription.getcontextinfo(nullptr, 1, &memory, &block, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(block, 64u);
}

// The decoder takes the parent's format pointer rather than a copy, so the parent has to outlive
// that use. Releasing from the parent clears the decoder's pointer and must not free the format,
// which the last check reads through the parent.
TEST_F(WavAdpcmFile, DecoderBorrowsTheParentFormat)
{
    OpenedCodec parent;
    ASSERT_EQ(parent.open(CodecWav::getDescription(), mFile, ZEVO_CREATECOMPRESSEDSAMPLE), ZEVO_OK);
    CodecWav* wav = static_cast<CodecWav*>(parent.codec());

    Codec* decoder = nullptr;
    ASSERT_EQ(createCodecObject(CodecWav::getDescription(), &decoder), ZEVO_OK);
    ZEVO_CODEC_WAVEFORMAT wf = parent.waveFormat();
    ASSERT_EQ(decoder->mDescription.initfromparent(decoder, wf.channels, wf.frequency, 0, nullptr, wav, nullptr),
              ZEVO_OK);
    CodecWav* dec = static_cast<CodecWav*>(decoder);
    EXPECT_EQ(dec->mSrcFormat, wav->mSrcFormat);
    EXPECT_EQ(dec->mReadSize, BLOCK);
    EXPECT_EQ(dec->mSamplesPerBlock, SPB);

    // The decoder reads the parent's file from the data: block 2 decodes like the reference.
    decoder->mFile = wav->mFile;
    *decoder->waveformat = wf;
    // Block 2 starts 264 bytes into the data and its first frame is 512, which is where the
    // comparison with mReference begins.
    ASSERT_EQ(decoder->fileSeek(wav->mDataOffset + 2 * BLOCK), ZEVO_OK);
    std::vector<short> out(SPB);
    unsigned int got = 0;
    ASSERT_EQ(decoder->mDescription.read(decoder, out.data(), SPB, &got), ZEVO_OK);
    EXPECT_EQ(got, SPB);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), mReference.begin() + 2 * SPB));

    ASSERT_EQ(decoder->mDescription.releasefromparent(decoder, nullptr), ZEVO_OK);
    EXPECT_EQ(dec->mSrcFormat, nullptr);
    // The file is still the parent's. Releasing a codec closes and frees the file it holds, so
    // without this line the parent would be left with a dangling pointer.
    decoder->mFile = nullptr;
    decoder->release(true);
    EXPECT_EQ(wav->mSrcFormat->Format.wFormatTag, 0x11) << "the parent keeps its format";
}

TEST_F(WavAdpcm, ContainerBlocksOfThreeChannelsDecodePerChannel)
{
    // A container block interleaves 2-byte units of 36-byte mono blocks: unit j of channel i is unit i + 3j.
    const unsigned int channels = 3, perChannel = 36, spb = 64;
    // Each channel gets a complete mono block with its own valid header before the interleaving.
    // For example, bytes 4 and 5 of channel 1's block are unit 2, which goes to unit 1 + 3 * 2 =
    // 7, bytes 14 and 15 of the container block.
    Bytes mono = adpcmBlocks(channels, perChannel, 1, 21);
    Bytes block(channels * perChannel);
    for (unsigned int ch = 0; ch < channels; ch++)
        for (unsigned int j = 0; j < perChannel / 2; j++)
            memcpy(&block[((size_t)ch + (size_t)j * channels) * 2], &mono[(size_t)ch * perChannel + j * 2], 2);

    MemoryFile* file = ZEVO_NEW(MemoryFile);
    ASSERT_NE(file, nullptr);
    file->init(nullptr, 0, 0);
    ASSERT_EQ(file->open((const char*)block.data(), (int)block.size(), 0, nullptr), ZEVO_OK);

    // The container parent only has to say what it is.
    Codec* parent = nullptr;
    ZEVO_CODEC_DESCRIPTION containerDescription;
    memset(&containerDescription, 0, sizeof(containerDescription));
    containerDescription.type = ZEVO_SOUND_TYPE_VQZ;
    ASSERT_EQ(createCodecObject(&containerDescription, &parent), ZEVO_OK);

    Codec* decoder = nullptr;
    ASSERT_EQ(createCodecObject(CodecWav::getDescription(), &decoder), ZEVO_OK);
    CodecWav* dec = static_cast<CodecWav*>(decoder);
    // These fields are filled in before initfromparent because this parent is no WAV codec and has
    // no source format to lend. The block sizes checked below follow from the channel count: 3 *
    // 36 = 108 bytes to read and 64 samples per channel.
    dec->waveformat = &dec->mWaveFormat;
    dec->mWaveFormat.format = ZEVO_SOUND_FORMAT_IMAADPCM;
    dec->mWaveFormat.channels = (int)channels;
    ASSERT_EQ(decoder->mDescription.initfromparent(decoder, (int)channels, 48000, 0, nullptr, parent, nullptr),
              ZEVO_OK);
    EXPECT_EQ(dec->mReadSize, channels * perChannel);
    EXPECT_EQ(dec->mSamplesPerBlock, spb);

    decoder->mFile = file;
    std::vector<short> out(channels * spb, 0x5555);
    unsigned int got = 0;
    ASSERT_EQ(decoder->mDescription.read(decoder, out.data(), spb, &got), ZEVO_OK);
    EXPECT_EQ(got, spb);
    std::vector<short> expected(channels * spb);
    // The last argument is the output stride. Starting at offset ch and stepping by 3 puts each
    // mono block into its own channel of the interleaved frames.
    for (unsigned int ch = 0; ch < channels; ch++)
        ASSERT_EQ(imaAdpcmDecodeMono(&mono[(size_t)ch * perChannel], expected.data() + ch, 1, perChannel, spb,
                                     (int)channels),
                  ZEVO_OK);
    EXPECT_EQ(out, expected);

    decoder->release(true); // closes and frees the file
    parent->release(true);
}

} // namespace
