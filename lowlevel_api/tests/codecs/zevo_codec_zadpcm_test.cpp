// The ZADPCM decoder codec over a file of frames of blocks: whole frames per read, block-aligned seeks from
// the data offset, and positions inside a block handed out through the block buffer.
#include "zevo_codec.h"
#include "zevo_codec_zadpcm.h"
#include "zevo_file.h"
#include "zevo_zadpcm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zevo;

namespace {

const unsigned int kDataOffset = 40;

/// A block without prediction at shift 12 whose first code is `first` and whose code at sample `at` is 1.
std::vector<uint8_t> block(int first, unsigned int at)
{
    std::vector<uint8_t> b(Zadpcm::kBlockBytes, 0);
    const uint32_t shifts = 0xCCCCCCCCu;
    memcpy(b.data() + 4, &shifts, 4);
    b[12] = (uint8_t)(first & 0xF);
    const unsigned int group = at / 32, word = (at % 32) / 8, nibble = at % 8;
    b[12 + group * 16 + word * 4 + nibble / 2] |= (uint8_t)(1u << (4 * (nibble % 2)));
    return b;
}

class ZadpcmCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two stereo frames of blocks behind 40 foreign bytes.
        mBytes.assign(kDataOffset, 0xEE);
        for (unsigned int f = 0; f < 2; f++)
            for (int c = 0; c < 2; c++) {
                std::vector<uint8_t> b = block(c ? -1 : 1, 40 + f * 100);
                mBytes.insert(mBytes.end(), b.begin(), b.end());
            }
        ASSERT_EQ(mFile.init(nullptr, (int)mBytes.size(), 0), ZEVO_OK);
        ASSERT_EQ(mFile.open((const char*)mBytes.data(), (int)mBytes.size(), 0, nullptr), ZEVO_OK);
        ASSERT_EQ(createCodecObject(CodecZADPCM::getDescription(), &mCodec), ZEVO_OK);
        memset(&mFormat, 0, sizeof(mFormat));
        mFormat.format = ZEVO_SOUND_FORMAT_PCM16;
        mFormat.channels = 2;
        mFormat.lengthpcm = 512;
        mCodec->waveformat = &mFormat;
        mCodec->filehandle = &mFile;
        mCodec->mDataOffset = kDataOffset;
    }
    void TearDown() override
    {
        if (mCodec)
            mCodec->release(true);
        mFile.close();
    }

    std::vector<uint8_t> mBytes;
    MemoryFile mFile;
    ZEVO_CODEC_WAVEFORMAT mFormat;
    Codec* mCodec = nullptr;
};

TEST_F(ZadpcmCodec, DescriptionIsTheDecoderOfKindSeven)
{
    const ZEVO_CODEC_DESCRIPTION* d = CodecZADPCM::getDescription();
    EXPECT_STREQ(d->name, "Zevo ZADPCM Codec");
    EXPECT_EQ(d->type, 23);
    EXPECT_EQ(d->version, 0x10000u);
    EXPECT_EQ(d->decoderkind, 7);
    EXPECT_EQ(d->timeunits, (unsigned int)ZEVO_TIMEUNIT_PCM);
    EXPECT_EQ(d->open, nullptr);
    unsigned int memory = 1, blocksize = 0;
    ASSERT_EQ(d->getcontextinfo(nullptr, 2, &memory, &blocksize, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(memory, 0u);
    EXPECT_EQ(blocksize, 256u);
}

TEST_F(ZadpcmCodec, AReadOfMoreThanOneFrameStillReturnsOneFrame)
{
    ASSERT_EQ(mCodec->mDescription.setposition(mCodec, 0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    std::vector<int16_t> out(512 * 2, 99);
    unsigned int got = 0;
    ASSERT_EQ(mCodec->mDescription.read(mCodec, out.data(), 512, &got), ZEVO_OK);
    EXPECT_EQ(got, 256u);
    // The first 140 bytes fill the even slots, the next 140 the odd ones.
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], -4096);
    EXPECT_EQ(out[40 * 2], 4096);
    EXPECT_EQ(out[40 * 2 + 1], 4096);
    EXPECT_EQ(out[41 * 2], 0);
    EXPECT_EQ(out[512], 99) << "nothing past one frame is written";
}

TEST_F(ZadpcmCodec, SeeksLandOnBlocksFromTheDataOffset)
{
    ASSERT_EQ(mCodec->mDescription.setposition(mCodec, 0, 512, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    unsigned int at = 0;
    ASSERT_EQ(mFile.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, kDataOffset + 560u);
    ASSERT_EQ(mCodec->mDescription.setposition(mCodec, 0, 256, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(mFile.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, kDataOffset + 280u);
    EXPECT_EQ(mCodec->mDescription.setposition(mCodec, 0, 256, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(ZadpcmCodec, APositionInsideABlockReadsOnFromThere)
{
    // Frame 140 of the second frame of blocks holds its marked sample.
    ASSERT_EQ(mCodec->setPosition(0, 256 + 130, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    std::vector<int16_t> out(20 * 2, 99);
    unsigned int got = 0;
    ASSERT_EQ(mCodec->read(out.data(), 20, &got), ZEVO_OK);
    ASSERT_EQ(got, 20u);
    for (unsigned int i = 0; i < 20; i++) {
        const int16_t want = i == 10 ? 4096 : 0;
        EXPECT_EQ(out[i * 2], want) << i;
        EXPECT_EQ(out[i * 2 + 1], want) << i;
    }
}

} // namespace
