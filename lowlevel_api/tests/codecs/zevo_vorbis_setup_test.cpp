// Setup unpacking, codebook construction and the packet-level rules of the engine's Vorbis decoder, on small
// setups written bit by bit and on every entry of the built-in table.
#include "zevo_codec_vorbis.h"
#include "zevo_crc32.h"
#include "zevo_vorbis_decoder.h"
#include "zevo_vorbis_setups.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <vector>

using namespace Zevo;

namespace {

/// Vorbis bit order: least significant bit first.
class BitWriter
{
public:
    void put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; i++) {
            if (mBit == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() |= (uint8_t)(1 << mBit);
            mBit = (mBit + 1) & 7;
        }
    }
    const std::vector<uint8_t>& bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    int mBit = 0;
};

struct SetupShape
{
    int floorType = 1;
    int residueType = 1;
    int lookupType = 1;    // of the vector book
    int sequenceFlag = 0;
    int vectorDims = 1;
    int valueBits = 2;
    int modes = 2;
};

uint32_t vorbisFloat(float v)
{
    int exponent;
    double mantissa = frexp(fabs(v), &exponent); // v = m * 2^e, 0.5 <= m < 1
    uint32_t m = (uint32_t)(mantissa * (1 << 21));
    uint32_t code = m | ((uint32_t)(exponent - 21 + 788) << 21);
    return v < 0 ? code | 0x80000000u : code;
}

/// A one-channel setup: a scalar book, a vector book, one floor, one residue, one mapping and its modes.
std::vector<uint8_t> makeSetup(const SetupShape& s)
{
    BitWriter w;
    w.put(5, 8);
    for (const char* p = "vorbis"; *p; p++)
        w.put((uint8_t)*p, 8);
    w.put(1, 8); // two codebooks
    // Book 0: 2 entries of length 1, no lookup.
    w.put(0x564342, 24);
    w.put(1, 16);
    w.put(2, 24);
    w.put(0, 1);
    w.put(0, 1);
    w.put(0, 5);
    w.put(0, 5);
    w.put(0, 4);
    // Book 1: 2 entries of length 1 with the shape's lookup.
    w.put(0x564342, 24);
    w.put((uint32_t)s.vectorDims, 16);
    w.put(2, 24);
    w.put(0, 1);
    w.put(0, 1);
    w.put(0, 5);
    w.put(0, 5);
    w.put((uint32_t)s.lookupType, 4);
    if (s.lookupType == 1 || s.lookupType == 2) {
        w.put(vorbisFloat(-1.0f), 32);
        w.put(vorbisFloat(1.0f), 32);
        w.put((uint32_t)s.valueBits - 1, 4);
        w.put((uint32_t)s.sequenceFlag, 1);
        const int values = s.lookupType == 1 ? lookup1Values(2, s.vectorDims) : 2 * s.vectorDims;
        for (int i = 0; i < values; i++)
            w.put((uint32_t)(i & 1) * 2, s.valueBits);
    }
    w.put(0, 6); // one time-domain placeholder
    w.put(0, 16);
    w.put(0, 6); // one floor
    w.put((uint32_t)s.floorType, 16);
    w.put(1, 5);  // one partition
    w.put(0, 4);  // of class 0
    w.put(0, 3);  // class dimension 1
    w.put(0, 2);  // no subclasses
    w.put(1, 8);  // subclass book 0
    w.put(1, 2);  // multiplier 2
    w.put(7, 4);  // range bits 7
    w.put(64, 7); // X = 64
    w.put(0, 6);  // one residue
    w.put((uint32_t)s.residueType, 16);
    w.put(0, 24);
    w.put(64, 24);
    w.put(15, 24); // partitions of 16
    w.put(0, 6);   // one classification
    w.put(0, 8);   // class book 0
    w.put(1, 3);   // cascade: pass 0
    w.put(0, 1);
    w.put(1, 8); // pass 0 book 1
    w.put(0, 6); // one mapping
    w.put(0, 16);
    w.put(0, 1);
    w.put(0, 1);
    w.put(0, 2);
    w.put(0, 8);
    w.put(0, 8);
    w.put(0, 8);
    w.put((uint32_t)s.modes - 1, 6);
    for (int i = 0; i < s.modes; i++) {
        w.put((uint32_t)(i & 1), 1); // short, long, short...
        w.put(0, 16);
        w.put(0, 16);
        w.put(0, 8);
    }
    w.put(1, 1);
    return w.bytes();
}

struct Unpacked
{
    VorbisSetup* setup = nullptr;
    void* memory = nullptr;
    size_t unused = 0;
    ZEVO_RESULT result = ZEVO_OK;
    ~Unpacked() { free(memory); }
};

void unpack(const std::vector<uint8_t>& packet, int channels, Unpacked* out, int shortBlock = 256,
            int longBlock = 2048)
{
    out->result = CodecVorbis::unpackSetupPacket(packet.data(), (uint32_t)packet.size(), channels, shortBlock,
                                                 longBlock, &out->setup, &out->memory, &out->unused);
}

TEST(VorbisSetup, WrittenSetupUnpacksToTheMeasuredSize)
{
    Unpacked u;
    unpack(makeSetup(SetupShape()), 1, &u);
    ASSERT_EQ(u.result, ZEVO_OK);
    EXPECT_LT(u.unused, 17u);
    EXPECT_EQ(u.setup->codebookCount, 2);
    EXPECT_EQ(u.setup->modeCount, 2);
    EXPECT_EQ(u.setup->floors[0].values, 3);
}

TEST(VorbisSetup, UnsupportedOrMalformedSetupsAreRejected)
{
    struct Case
    {
        const char* name;
        SetupShape shape;
    };
    std::vector<Case> cases;
    cases.push_back({ "floor type 0", SetupShape() });
    cases.back().shape.floorType = 0;
    cases.push_back({ "residue type 3", SetupShape() });
    cases.back().shape.residueType = 3;
    cases.push_back({ "lookup type 2", SetupShape() });
    cases.back().shape.lookupType = 2;
    cases.push_back({ "sequence flag", SetupShape() });
    cases.back().shape.sequenceFlag = 1;
    cases.push_back({ "17 bits per vector", SetupShape() });
    cases.back().shape.vectorDims = 17;
    cases.back().shape.valueBits = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> packet = makeSetup(c.shape);
        EXPECT_EQ(measureVorbisSetup(1, packet.data() + 7, (uint32_t)packet.size() - 7), -1);
        Unpacked u;
        unpack(packet, 1, &u);
        EXPECT_EQ(u.result, ZEVO_ERR_INTERNAL);
        EXPECT_EQ(u.memory, nullptr);
    }
    std::vector<uint8_t> wrongPrefix = makeSetup(SetupShape());
    wrongPrefix[0] = 3;
    Unpacked u;
    unpack(wrongPrefix, 1, &u);
    EXPECT_EQ(u.result, ZEVO_ERR_INTERNAL);
}

TEST(VorbisSetup, EveryTableEntryUnpacksAlmostExactly)
{
    ASSERT_GT(packedCodecSetupCount(), 100);
    for (int i = 0; i < packedCodecSetupCount(); i++) {
        const PackedCodecSetup& e = *packedCodecSetup(i);
        std::vector<uint8_t> packet(e.length);
        assemblePackedCodecSetup(e, packet.data());
        EXPECT_EQ(crc32(packet.data(), packet.size()), e.crc) << i;
        // A coupled setup needs its two channels; the others are the mono setups that more channels share.
        Unpacked u;
        unpack(packet, 1, &u, e.shortBlock, e.longBlock);
        if (u.result != ZEVO_OK)
            unpack(packet, 2, &u, e.shortBlock, e.longBlock);
        ASSERT_EQ(u.result, ZEVO_OK) << "entry " << i;
        EXPECT_LT(u.unused, 17u) << "entry " << i;
    }
}

TEST(VorbisSetup, CrcsAreDistinctAndPatchesSmall)
{
    std::vector<uint32_t> crcs;
    for (int i = 0; i < packedCodecSetupCount(); i++) {
        const PackedCodecSetup& e = *packedCodecSetup(i);
        crcs.push_back(e.crc);
        if (e.base) {
            EXPECT_GE(e.patchLength, 1u);
            EXPECT_LE(e.patchOffset + e.patchLength, e.length);
        }
    }
    std::sort(crcs.begin(), crcs.end());
    EXPECT_EQ(std::adjacent_find(crcs.begin(), crcs.end()), crcs.end());
}

TEST(VorbisSetup, UnknownCrcAndUnbalancedReleasesAreRefused)
{
    EXPECT_EQ(CodecVorbis::addCodecSetup(2, 44100, 0x12345678u), ZEVO_ERR_FILE_VERSION);
    EXPECT_EQ(CodecVorbis::releaseCodecSetup(0x12345678u), ZEVO_ERR_INTERNAL);
    const uint32_t crc = packedCodecSetup(0)->crc;
    const int before = CodecVorbis::cachedCodecSetupCount();
    ASSERT_EQ(CodecVorbis::addCodecSetup(1, 8000, crc), ZEVO_OK);
    ASSERT_EQ(CodecVorbis::addCodecSetup(1, 8000, crc), ZEVO_OK);
    EXPECT_EQ(CodecVorbis::cachedCodecSetupCount(), before + 1);
    EXPECT_EQ(CodecVorbis::releaseCodecSetup(crc), ZEVO_OK);
    EXPECT_NE(CodecVorbis::findCodecSetup(crc), nullptr);
    EXPECT_EQ(CodecVorbis::releaseCodecSetup(crc), ZEVO_OK);
    EXPECT_EQ(CodecVorbis::findCodecSetup(crc), nullptr);
    EXPECT_EQ(CodecVorbis::releaseCodecSetup(crc), ZEVO_ERR_INTERNAL);
}

TEST(VorbisCodebook, CodeWordsFollowTheCanonicalAssignment)
{
    struct Case
    {
        std::vector<int8_t> lengths;
        int result;
        std::vector<uint32_t> words; // stream order
    };
    const Case cases[] = {
        { { 2, 2, 2, 2 }, 0, { 0, 2, 1, 3 } },
        { { 1, 2, 3, 3 }, 0, { 0, 1, 3, 7 } },
        { { 3, 1, 3, 2 }, 0, { 0, 1, 4, 2 } },
        { { 1, 1, 1 }, -1, {} },       // over-full
        { { 1, 2 }, -1, {} },          // under-full
        { { 0, 4, 0 }, 0, { 0 } },     // a single used entry is accepted
    };
    for (const Case& c : cases) {
        int used = 0;
        for (int8_t l : c.lengths)
            used += l > 0;
        std::vector<uint32_t> words((size_t)used);
        EXPECT_EQ(makeCodeWords(words.data(), c.lengths.data(), (int)c.lengths.size(), used), c.result);
        if (c.result == 0) {
            EXPECT_EQ(words, c.words);
        }
    }
}

TEST(VorbisCodebook, Lookup1ValuesIsTheLargestRoot)
{
    const int cases[][3] = { { 16, 2, 4 }, { 17, 2, 4 }, { 15, 2, 3 }, { 8, 3, 2 }, { 1, 5, 1 },
                             { 32767, 1, 32767 }, { 255, 2, 15 }, { 6561, 8, 3 }, { 6560, 8, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ(lookup1Values(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

/// A scalar book of the given lengths, built in a heap arena.
struct Book
{
    VorbisCodebook book;
    std::vector<uint8_t> memory;
    int build(const std::vector<int8_t>& lengths)
    {
        book.mEntries = (int)lengths.size();
        book.mUsedEntries = 0;
        book.mMaxLength = 0;
        for (int8_t l : lengths) {
            book.mUsedEntries += l > 0;
            book.mMaxLength = std::max<int>(book.mMaxLength, l);
        }
        book.mDimensions = 1;
        VorbisArena measure;
        measure.measuring = true;
        book.buildDecodeTables(lengths.data(), 0, nullptr, &measure);
        memory.assign(measure.used + 16, 0);
        VorbisArena arena;
        arena.cursor = (uint8_t*)(((uintptr_t)memory.data() + 15) & ~(uintptr_t)15);
        arena.left = measure.used;
        return book.buildDecodeTables(lengths.data(), 0, nullptr, &arena);
    }
};

TEST(VorbisCodebook, DecodingFindsEveryEntryAndNeverPassesTheLast)
{
    // Lengths 1..16 and a second 16: the last code word is sixteen ones.
    std::vector<int8_t> lengths;
    for (int l = 1; l <= 16; l++)
        lengths.push_back((int8_t)l);
    lengths.push_back(16);
    Book b;
    ASSERT_EQ(b.build(lengths), 0);
    EXPECT_EQ(b.book.mFirstTableBits, 5);
    std::vector<uint32_t> words(lengths.size());
    ASSERT_EQ(makeCodeWords(words.data(), lengths.data(), (int)lengths.size(), (int)lengths.size()), 0);
    for (size_t e = 0; e < lengths.size(); e++) {
        BitWriter w;
        w.put(words[e], lengths[e]);
        w.put(0, 16);
        VorbisBitReader r(w.bytes().data(), (uint32_t)w.bytes().size());
        EXPECT_EQ(b.book.decodeScalar(&r), (int)e);
        EXPECT_EQ(r.bitsLeft(), (int64_t)w.bytes().size() * 8 - lengths[e]);
    }
    // Sixteen ones, then the packet ends.
    const uint8_t ones[2] = { 0xFF, 0xFF };
    VorbisBitReader r(ones, 2);
    EXPECT_EQ(b.book.decodeScalar(&r), 16);
    // Fifteen ones: the packet runs out inside the code word.
    const uint8_t cut[2] = { 0xFF, 0xFF };
    VorbisBitReader rc(cut, 2);
    rc.consume(1);
    EXPECT_EQ(b.book.decodeScalar(&rc), -1);
    EXPECT_TRUE(rc.exhausted());
}

TEST(VorbisCodebook, FirstTableWidthGrowsWithTheEntries)
{
    const int cases[][2] = { { 2, 5 }, { 127, 5 }, { 128, 6 }, { 4000, 10 } };
    for (const auto& c : cases) {
        // A complete code of c[0] entries: lengths from a balanced tree.
        int depth = 0;
        while ((1 << depth) < c[0])
            depth++;
        std::vector<int8_t> lengths((size_t)c[0], (int8_t)depth);
        // Pair up leaves of the deepest level until the count matches: 2^depth - n words become one level up.
        int shorter = (1 << depth) - c[0];
        for (int i = 0; i < shorter; i++)
            lengths[(size_t)i] = (int8_t)(depth - 1);
        Book b;
        ASSERT_EQ(b.build(lengths), 0) << c[0];
        EXPECT_EQ(b.book.mFirstTableBits, c[1]) << c[0];
    }
}

TEST(VorbisCodebook, BooksWithoutEntriesBuildNothingAndDecodeNothing)
{
    Book b;
    ASSERT_EQ(b.build({ 0, 0, 0 }), 0);
    EXPECT_EQ(b.book.mFirstTable, nullptr);
    const uint8_t bits[4] = { 0x55, 0x55, 0x55, 0x55 };
    VorbisBitReader r(bits, 4);
    EXPECT_EQ(b.book.decodeScalar(&r), -1);
}

/// Decoder over the written setup (mode 0 short, mode 1 long, maybe a third).
class VorbisPackets : public ::testing::Test
{
protected:
    void start(int modes = 2)
    {
        SetupShape s;
        s.modes = modes;
        unpack(makeSetup(s), 1, &mUnpacked);
        ASSERT_EQ(mUnpacked.result, ZEVO_OK);
        mMemory.assign(VorbisDecoder::memoryNeeded(1, 2048), 0);
        ASSERT_EQ(mDecoder.layout(mUnpacked.setup, 1, mMemory.data()), 0);
    }
    /// A header packet: audio flag, the mode, and for long blocks the two window flags.
    int feed(int mode, int modeBits = 1, int firstBit = 0)
    {
        BitWriter w;
        w.put((uint32_t)firstBit, 1);
        w.put((uint32_t)mode, modeBits);
        w.put(0, 2);
        VorbisBitReader r(w.bytes().data(), (uint32_t)w.bytes().size());
        return mDecoder.decodePacket(&r, false);
    }
    Unpacked mUnpacked;
    std::vector<uint8_t> mMemory;
    VorbisDecoder mDecoder;
};

TEST_F(VorbisPackets, EachPacketYieldsTheOverlapOfItsNeighbours)
{
    start();
    struct Step
    {
        int mode;
        int samples;
    };
    // The first packet after a restart yields nothing; then long-long 1024, long-short and short-long 576,
    // short-short 128.
    const Step steps[] = { { 1, 0 }, { 1, 1024 }, { 0, 576 }, { 0, 128 }, { 1, 576 } };
    for (const Step& s : steps) {
        ASSERT_EQ(feed(s.mode), 0);
        EXPECT_EQ(mDecoder.pcmOut(nullptr, 0), s.samples);
        EXPECT_EQ(mDecoder.pcmConsume(s.samples), 0);
    }
    EXPECT_EQ(mDecoder.pcmConsume(1), VORBIS_ERR_CONSUME);
    mDecoder.restart();
    ASSERT_EQ(feed(1), 0);
    EXPECT_EQ(mDecoder.pcmOut(nullptr, 0), 0) << "a restart starts over";
}

TEST_F(VorbisPackets, NonAudioAndBadModePacketsAreRefused)
{
    start(3);
    ASSERT_EQ(feed(1, 2), 0);
    ASSERT_EQ(feed(1, 2), 0);
    const int pending = mDecoder.pcmOut(nullptr, 0);
    EXPECT_EQ(feed(1, 2, 1), VORBIS_ERR_NOT_AUDIO);
    EXPECT_EQ(mDecoder.pcmOut(nullptr, 0), pending) << "counts unchanged";
    EXPECT_EQ(feed(3, 2), VORBIS_ERR_BAD_PACKET);
    const uint8_t empty[1] = { 0 };
    VorbisBitReader r(empty, 0);
    EXPECT_EQ(mDecoder.decodePacket(&r, true), VORBIS_ERR_BAD_PACKET);
    VorbisBitReader probe(empty, 1);
    EXPECT_EQ(vorbisPacketBlockSize(mUnpacked.setup, &probe), 256);
}

TEST_F(VorbisPackets, OutputClampsAndTruncates)
{
    start();
    ASSERT_EQ(feed(0), 0);
    ASSERT_EQ(feed(0), 0);
    ASSERT_EQ(mDecoder.pcmOut(nullptr, 0), 128);
    // Seven mono frames are no whole width of the fast path: the general path takes them.
    const float values[] = { 1.0f, 1.5f, -1.0f, -7.0f, NAN, 0.99999f, -0.5f };
    for (size_t i = 0; i < 7; i++)
        mDecoder.mPcm[0][i] = values[i];
    int16_t out[7];
    ASSERT_EQ(mDecoder.pcmOut(out, 7), 7);
    const int16_t expected[] = { 32767, 32767, -32767, -32767, -32767, 32766, -16383 };
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(VorbisOutput, MonoAndStereoTakeTheFastPathsOnWholeWidths)
{
    struct Case
    {
        int channels;
        int position; // output position within the packet
        int count;
        std::vector<int16_t> expected; // per frame, per channel
    };
    // Values per frame: 1.0, -1.0, -1.5, 0.5 repeating. The general path gives -32767 below -1, the fast paths
    // -32768.
    const Case cases[] = {
        // Stereo, 6 frames from position 2: frames 2-3 general, 4-7 fast.
        { 2, 2, 6, { -32767, -32767, 16383, 16383, 32767, 32767, -32767, -32767, -32768, -32768, 16383, 16383 } },
        // Stereo, 5 frames from 0: not a whole width, all general.
        { 2, 0, 5, { 32767, 32767, -32767, -32767, -32767, -32767, 16383, 16383, 32767, 32767 } },
        // Mono, 8 frames from 0: all fast.
        { 1, 0, 8, { 32767, -32767, -32768, 16383, 32767, -32767, -32768, 16383 } },
        // Mono, 9 frames from 7: frame 7 general, then 8 fast.
        { 1, 7, 9, { 16383, 32767, -32767, -32768, 16383, 32767, -32767, -32768, 16383 } },
    };
    const float pattern[4] = { 1.0f, -1.0f, -1.5f, 0.5f };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels * 100 + c.position);
        SetupShape shape;
        Unpacked u;
        unpack(makeSetup(shape), c.channels, &u);
        ASSERT_EQ(u.result, ZEVO_OK);
        std::vector<uint8_t> memory(VorbisDecoder::memoryNeeded(c.channels, 2048));
        VorbisDecoder d;
        ASSERT_EQ(d.layout(u.setup, c.channels, memory.data()), 0);
        // Two short packets make 128 frames pending.
        for (int i = 0; i < 2; i++) {
            const uint8_t packet[1] = { 0 };
            VorbisBitReader r(packet, 1);
            ASSERT_EQ(d.decodePacket(&r, false), 0);
        }
        ASSERT_EQ(d.pcmOut(nullptr, 0), 128);
        for (int ch = 0; ch < c.channels; ch++)
            for (int i = 0; i < 128; i++)
                d.mPcm[ch][i] = pattern[i % 4];
        ASSERT_EQ(d.pcmConsume(c.position), 0);
        std::vector<int16_t> out((size_t)c.count * (size_t)c.channels);
        ASSERT_EQ(d.pcmOut(out.data(), c.count), c.count);
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace
