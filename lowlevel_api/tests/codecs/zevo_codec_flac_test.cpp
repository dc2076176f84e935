// FLAC files made by the flac tool from data the test writes: bit-exact reads and seeks at every sample size and
// channel count, Vorbis comments as tags, streams without a length, and the files the codec declines.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_codec_flac.h"
#include "zevo_codec_test_support.h"
#include "zevo_file.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// A loud ramp with noise: every bit of every sample changes somewhere in the file.
Bytes signal(unsigned int frames, unsigned int channels, unsigned int bytes, unsigned int seed)
{
    Bytes out;
    // The same seed gives the same bytes on every run; unsigned arithmetic wraps, which the
    // generator relies on.
    uint32_t state = seed * 2654435761u + 1;
    for (unsigned int f = 0; f < frames; f++) {
        for (unsigned int c = 0; c < channels; c++) {
            state = state * 1664525u + 1013904223u;
            const int64_t range = (int64_t)1 << (bytes * 8 - 1);
            // For 16-bit samples range is 32768, so the ramp runs from -16384 to 16367 and the
            // noise adds 0 to 63. The sum is done in 64 bits because 1999 * 2^31, reached with
            // 32-bit samples, does not fit 32. The noise comes from the high bits of the state, as
            // the low bits of such a generator repeat quickly.
            int64_t v = (int64_t)((f * 97 + c * 1000) % 2000) * range / 2000 - range / 2 + (int64_t)(state >> 20) % 64;
            if (v >= range)
                v = range - 1;
            // Lowest byte first in two's complement, the layout that encode() announces to the
            // flac tool.
            for (unsigned int b = 0; b < bytes; b++)
                out.push_back((unsigned char)((uint64_t)v >> (8 * b)));
        }
    }
    return out;
}

class FlacCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        // gtest runs TearDown also after a fatal failure in SetUp, when the pointer may still be
        // null.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Encodes raw little-endian signed PCM with the flac tool; extra options go on its command line.
    std::string encode(const Bytes& pcm, unsigned int channels, unsigned int bits, const std::string& options,
                       const std::string& name = "made.flac")
    {
        // Each call overwrites in.raw, and -f lets the encoder replace an earlier file of the same
        // name. A test that encodes twice must be done with the first result or pass another name.
        const std::string raw = mFolder.file("in.raw");
        const std::string out = mFolder.file(name);
        EXPECT_TRUE(writeFile(raw, pcm));
        const std::string command = "flac -s -f --force-raw-format --endian=little --sign=signed --channels="
                                    + std::to_string(channels) + " --bps=" + std::to_string(bits)
                                    + " --sample-rate=44100 " + options + " -o '" + out + "' '" + raw + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs flac)";
        return out;
    }

    // 4099 is odd, so with frames of 2, 4, 6, 8 or 18 bytes the reads end inside a frame and drift
    // against the codec's blocks.
    static Bytes readAll(Sound* sound, unsigned int chunk = 4099)
    {
        Bytes out;
        std::vector<unsigned char> buffer(chunk);
        for (;;) {
            unsigned int got = 0;
            ZEVO_RESULT r = sound->readData(buffer.data(), chunk, &got);
            // The bytes are kept before the result is looked at, since the read that meets the end
            // can still deliver some. Stopping at 0 bytes keeps the loop from running forever.
            out.insert(out.end(), buffer.data(), buffer.data() + got);
            if (r != ZEVO_OK || got == 0)
                break;
        }
        return out;
    }

    // Destroyed after TearDown has released the engine, so the files outlast the sounds that read
    // them.
    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_F(FlacCodec, StreamsReadBackBitForBitAlsoAfterSeeks)
{
    struct Case
    {
        unsigned int bits;
        unsigned int channels;
        const char* options;
        int format;
    };
    // At 44100 Hz the FLAC subset allows blocks of up to 4608 frames, so the encoder takes 16384
    // only with --lax. Together the rows cover all four sample widths, and 1, 2 and 6 channels.
    const Case cases[] = {
        { 8, 1, "-b 4096", ZEVO_SOUND_FORMAT_PCM8 },     { 16, 2, "-b 4096", ZEVO_SOUND_FORMAT_PCM16 },
        { 24, 6, "-b 4096", ZEVO_SOUND_FORMAT_PCM24 },    { 16, 1, "--lax -b 16384", ZEVO_SOUND_FORMAT_PCM16 },
        { 24, 2, "--lax -b 16384", ZEVO_SOUND_FORMAT_PCM24 }, { 8, 6, "--lax -b 16384", ZEVO_SOUND_FORMAT_PCM8 },
        { 32, 2, "-b 4096", ZEVO_SOUND_FORMAT_PCM32 },
    };
    const unsigned int frames = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels, " + c.options);
        const unsigned int bytes = c.bits / 8;
        const Bytes pcm = signal(frames, c.channels, bytes, c.bits + c.channels);
        const std::string path = encode(pcm, c.channels, c.bits, c.options);
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
        int type = 0, format = 0, channels = 0;
        ASSERT_EQ(sound->getFormat(&type, &format, &channels, nullptr), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_FLAC);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, (int)c.channels);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, frames);
        EXPECT_TRUE(readAll(sound) == pcm) << "the whole stream";
        const unsigned int frameBytes = bytes * c.channels;
        // The first two frames, both sides of the first block boundary at 4096, a place inside a
        // later block, and a spot 10 frames before the end. The positions go back to 0 after the
        // whole stream was read, so seeking backwards is covered as well.
        for (unsigned int at : { 0u, 1u, 4095u, 4096u, 20001u, frames - 10 }) {
            SCOPED_TRACE(at);
            ASSERT_EQ(sound->seekData(at), ZEVO_OK);
            std::vector<unsigned char> got(100 * frameBytes);
            unsigned int read = 0;
            ZEVO_RESULT r = sound->readData(got.data(), (unsigned int)got.size(), &read);
            EXPECT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_FILE_EOF);
            // From frame 39990 only 10 of the 100 frames asked for are left, so the read must come
            // back short by exactly that much.
            const unsigned int expected = std::min(100u, frames - at) * frameBytes;
            ASSERT_EQ(read, expected);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + read, pcm.begin() + (long)at * frameBytes));
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(FlacCodec, CommentsBecomeTags)
{
    // TITLE has a second equals sign, which must stay in the value because only the first one
    // separates the name. ARTIST is given twice and must stay two tags, told apart by the index.
    const std::string path
        = encode(signal(1000, 1, 2, 1), 1, 16,
                 "-T 'TITLE=a=b' -T 'ARTIST=One' -T 'ARTIST=Two' -T 'LONG=" + std::string(5000, 'x') + "'");
    // The encoder drops a comment with an empty value; the metadata editor keeps it.
    const std::string edit = "metaflac --set-tag='COMMENT=' '" + path + "'";
    ASSERT_EQ(std::system(edit.c_str()), 0) << edit;
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    struct Expected
    {
        const char* name;
        int index;
        std::string value;
    };
    for (const Expected& e : { Expected { "TITLE", 0, "a=b" }, Expected { "COMMENT", 0, "" },
                               Expected { "ARTIST", 0, "One" }, Expected { "ARTIST", 1, "Two" } }) {
        SCOPED_TRACE(std::string(e.name) + " " + std::to_string(e.index));
        ZEVO_TAGINFO tag;
        ASSERT_EQ(sound->findTag(e.name, e.index, &tag), ZEVO_OK);
        EXPECT_EQ(tag.type, ZEVO_TAGTYPE_VORBISCOMMENT);
        EXPECT_EQ(tag.datatype, ZEVO_TAGDATATYPE_STRING_UTF8);
        // The length counts the terminating zero, so the empty COMMENT has length 1.
        EXPECT_EQ(tag.datalen, e.value.size() + 1);
        EXPECT_EQ(std::string((const char*)tag.data), e.value);
    }
    ZEVO_TAGINFO tag;
    EXPECT_NE(sound->findTag("LONG", 0, &tag), ZEVO_OK) << "a comment of 4096 bytes or more is skipped";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(FlacCodec, StreamWithoutATotalOpensOnlyAsAStream)
{
    const Bytes pcm = signal(9000, 2, 2, 5);
    const std::string made = encode(pcm, 2, 16, "-b 4096");
    Bytes file = readFile(made);
    // The stream header's total sample count (36 bits from bit 108 of its body) becomes 0: unknown.
    ASSERT_GT(file.size(), 26u);
    // The stream header's body starts at byte 8, after the 4-byte signature and a 4-byte block
    // header. Bit 108 is the middle of body byte 13, so its upper half, which belongs to the
    // sample width, is kept. The total ends with body byte 17, file byte 25, hence the size check
    // above.
    file[8 + 13] &= 0xF0;
    for (int i = 14; i < 18; i++)
        file[8 + i] = 0;
    const std::string path = mFolder.file("unknown.flac");
    ASSERT_TRUE(writeFile(path, file));
    Sound* sound = nullptr;
    // A sample is refused when the header gives no total; the same file as a stream opens on the
    // next line.
    EXPECT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &sound), ZEVO_ERR_FILE_BAD);
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // The largest unsigned value stands for an unknown length, so code that computes with lengths
    // must test for it first.
    EXPECT_EQ(length, 0xFFFFFFFFu);
    EXPECT_TRUE(readAll(sound) == pcm) << "the data are all there";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(FlacCodec, CodecOpenDeclinesAndRejects)
{
    const Bytes valid = readFile(encode(signal(500, 1, 2, 2), 1, 16, ""));
    Bytes twentyBit = valid;
    // Bits per sample 20 in the stream header (5 bits from bit 103 of its body hold bits - 1).
    twentyBit[8 + 12] |= 0x01;
    // 20 bits are stored as 19, binary 10011. The leading 1 is the last bit of body byte 12 and
    // 0011 the upper half of byte 13, hence 0x30; the mask keeps the lower half, where the total
    // begins.
    twentyBit[8 + 13] = (unsigned char)((twentyBit[8 + 13] & 0x0F) | 0x30);
    struct Case
    {
        const char* name;
        Bytes bytes;
        ZEVO_RESULT codecResult;
    };
    const Case cases[] = {
        { "three bytes", Bytes { 'f', 'L', 'a' }, ZEVO_ERR_FILE_EOF },
        { "FLAC inside Ogg", Bytes { 'O', 'g', 'g', 'S', 0, 2, 0, 0 }, ZEVO_ERR_FORMAT },
        { "a valid stream", valid, ZEVO_OK },
        { "a 20-bit stream opens with no format", twentyBit, ZEVO_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File* file = nullptr;
        ASSERT_EQ(SystemI::createMemoryFile((SystemI*)mSystem, &file), ZEVO_OK);
        ASSERT_EQ(file->open((const char*)c.bytes.data(), (int)c.bytes.size(), 0, nullptr), ZEVO_OK);
        Codec* codec = nullptr;
        ASSERT_EQ(createCodecObject(CodecFLAC::getDescription(), &codec), ZEVO_OK);
        // The test does the engine's part here: the codec reads through mFile, so both fields are
        // set before openInternal.
        codec->mFile = file;
        codec->mSystem = (SystemI*)mSystem;
        CodecFLAC* flac = static_cast<CodecFLAC*>(codec);
        EXPECT_EQ(flac->openInternal(ZEVO_CREATESAMPLE), c.codecResult);
        if (c.codecResult == ZEVO_OK && std::string(c.name) == "a valid stream") {
            // The whole stream is one block of 500 frames: a read of 1,000 meets the end and counts them.
            std::vector<short> out(1000);
            unsigned int read = 0;
            EXPECT_EQ(flac->readInternal(out.data(), 1000, &read), ZEVO_ERR_FILE_EOF);
            EXPECT_EQ(read, 500u);
        }
        if (std::string(c.name) == "a 20-bit stream opens with no format") {
            // Format 0 is how the codec reports a sample width it has no format for, while the
            // open itself succeeds.
            EXPECT_EQ(flac->mWaveFormat.format, 0);
        }
        codec->release(true); // frees the file too
    }
    // The engine rejects the 20-bit stream by its empty format.
    const std::string path = mFolder.file("twenty.flac");
    ASSERT_TRUE(writeFile(path, twentyBit));
    Sound* sound = nullptr;
    // The codec's own open succeeds for this file, so this error can only come from the step after
    // it.
    EXPECT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_ERR_PLUGIN);
}

TEST_F(FlacCodec, ReadOfPartOfABlockKeepsTheRestForTheNext)
{
    // Exactly three blocks of 4096 frames, so the counts below follow from the block size.
    const Bytes pcm = signal(12288, 1, 2, 9);
    const Bytes bytes = readFile(encode(pcm, 1, 16, "-b 4096"));
    File* file = nullptr;
    ASSERT_EQ(SystemI::createMemoryFile((SystemI*)mSystem, &file), ZEVO_OK);
    ASSERT_EQ(file->open((const char*)bytes.data(), (int)bytes.size(), 0, nullptr), ZEVO_OK);
    Codec* codec = nullptr;
    ASSERT_EQ(createCodecObject(CodecFLAC::getDescription(), &codec), ZEVO_OK);
    codec->mFile = file;
    codec->mSystem = (SystemI*)mSystem;
    CodecFLAC* flac = static_cast<CodecFLAC*>(codec);
    ASSERT_EQ(flac->openInternal(ZEVO_CREATESAMPLE), ZEVO_OK);
    std::vector<unsigned char> out(1000 * 2);
    unsigned int read = 0;
    ASSERT_EQ(flac->readInternal(out.data(), 1000, &read), ZEVO_OK);
    EXPECT_EQ(read, 1000u);
    EXPECT_EQ(flac->mDecodedFrames, 4096u);
    // One whole block was decoded for a request of 1000 frames. The 4096 - 1000 = 3096 left over
    // must be served first by the next read, or the stream would jump.
    EXPECT_EQ(flac->mDecodedFrames - flac->mReadPosition, 3096u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), pcm.begin()));
    // The rest of the stream arrives in one request that meets its end: the frames it copied still count.
    std::vector<unsigned char> rest(20000 * 2);
    read = 0;
    EXPECT_EQ(flac->readInternal(rest.data(), 20000, &read), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(read, 12288u - 1000u);
    // The comparison starts at byte 2000 because the first read took 1000 frames of 2 bytes.
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + (long)read * 2, pcm.begin() + 2000));
    codec->release(true);
}

TEST_F(FlacCodec, ReadsOfEverySizeAroundTheBlockGetTheStreamBitForBitAndWriteNoFurther)
{
    struct Format
    {
        unsigned int bits;
        unsigned int channels;
    };
    const Format formats[] = { { 8, 1 }, { 16, 1 }, { 16, 2 }, { 24, 2 }, { 32, 2 }, { 16, 6 } };
    // Frames per read, repeated to the end of the stream: below, at and above the block of 4096 frames, and a
    // pattern that starts each block at a different place in the reads.
    std::vector<std::vector<unsigned int>> patterns
        = { { 1000 }, { 4095 }, { 4096 }, { 4097 }, { 12000 }, { 1, 4096 }, { 100, 8192, 3 }, { 30000 } };
    // And sizes of 1 to 9000 frames from a fixed generator.
    std::vector<unsigned int> generated;
    uint32_t state = 12345;
    for (int k = 0; k < 40; k++) {
        // The low 8 bits are dropped since they vary least in this generator. The modulus gives 0
        // to 8999, and adding 1 rules out a read of no frames.
        state = state * 1664525u + 1013904223u;
        generated.push_back(1 + (state >> 8) % 9000);
    }
    patterns.push_back(generated);
    // The last block is no multiple of eight frames.
    const unsigned int frames = 20003;
    for (const Format& format : formats) {
        const unsigned int bytes = format.bits / 8;
        const unsigned int frameBytes = bytes * format.channels;
        const Bytes pcm = signal(frames, format.channels, bytes, format.bits * 10 + format.channels);
        // Encoded once per format; each pattern below then opens a fresh codec on the same bytes,
        // so no state carries over from one pattern to the next.
        const Bytes encoded = readFile(encode(pcm, format.channels, format.bits, "-b 4096"));
        for (const std::vector<unsigned int>& pattern : patterns) {
            std::string name;
            for (size_t n = 0; n < pattern.size() && n < 4; n++)
                name += std::to_string(pattern[n]) + " ";
            SCOPED_TRACE(std::to_string(format.bits) + " bits, " + std::to_string(format.channels)
                         + " channels, reads of " + name);
            File* file = nullptr;
            ASSERT_EQ(SystemI::createMemoryFile((SystemI*)mSystem, &file), ZEVO_OK);
            ASSERT_EQ(file->open((const char*)encoded.data(), (int)encoded.size(), 0, nullptr), ZEVO_OK);
            Codec* codec = nullptr;
            ASSERT_EQ(createCodecObject(CodecFLAC::getDescription(), &codec), ZEVO_OK);
            codec->mFile = file;
            codec->mSystem = (SystemI*)mSystem;
            CodecFLAC* flac = static_cast<CodecFLAC*>(codec);
            ASSERT_EQ(flac->openInternal(ZEVO_CREATESAMPLE), ZEVO_OK);
            Bytes all;
            // Every full read adds at least one frame and a short one ends the loop, so the limit
            // of 1000 is only a backstop. Reads of 1000 frames need 21 rounds.
            for (size_t k = 0; all.size() < pcm.size() && k < 1000; k++) {
                const unsigned int want = pattern[k % pattern.size()];
                // Every other read goes to an odd address: the reader's buffer has any alignment. A guard of a
                // whole block after the frames asked for.
                const size_t offset = k % 2;
                // Filled with 0xA5 so that a write past the request shows. The guard is one block
                // long because a decoder that copied a whole block for a small request would go
                // that far.
                Bytes out(offset + ((size_t)want + 4096) * frameBytes, 0xA5);
                unsigned int read = 0;
                const ZEVO_RESULT r = flac->readInternal(out.data() + offset, want, &read);
                ASSERT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_FILE_EOF) << r;
                ASSERT_LE(read, want);
                for (size_t b = offset + (size_t)want * frameBytes; b < out.size(); b++)
                    ASSERT_EQ(out[b], 0xA5) << "written past the read at byte " << b;
                all.insert(all.end(), out.begin() + (long)offset, out.begin() + (long)(offset + read * frameBytes));
                // Fewer frames than asked for are allowed only at the end of the stream; anywhere
                // else the caller would take them for the end.
                if (read < want) {
                    EXPECT_EQ(r, ZEVO_ERR_FILE_EOF) << "a short read is the end";
                    break;
                }
            }
            EXPECT_EQ(all.size(), pcm.size());
            EXPECT_TRUE(all == pcm);
            codec->release(true);
        }
    }
}

// The stream header's total (36 bits from bit 108 of its body) set to `total`.
void setDeclaredTotal(Bytes& file, unsigned long long total)
{
    // For 2^33 + 5 the half byte becomes 2 and the four bytes after it 0, 0, 0, 5, highest first.
    // The upper half of the byte belongs to the sample width and must survive. The file needs at
    // least 26 bytes.
    file[8 + 13] = (unsigned char)((file[8 + 13] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; i++)
        file[8 + 14 + i] = (unsigned char)(total >> (24 - 8 * i));
}

int poolPeak()
{
    int current = 0, peak = 0;
    EXPECT_EQ(getMemoryStats(&current, &peak, false), ZEVO_OK);
    return peak;
}

TEST_F(FlacCodec, TotalsPastTheFramesPresentLoadTheFramesThereFromMemoryAndFile)
{
    // 9000 frames of 4 bytes are 36,000 bytes of samples, while the first false total of
    // 500,000,000 frames would ask for 2,000,000,000.
    const Bytes pcm = signal(9000, 2, 2, 11);
    const Bytes genuine = readFile(encode(pcm, 2, 16, "-b 4096"));
    // 500 million frames (a gigabyte of samples) in a file of a few KB, and a total past 32 bits that was cut
    // to 5 frames.
    for (unsigned long long total : { 500000000ull, (1ull << 33) + 5 }) {
        SCOPED_TRACE(total);
        Bytes file = genuine;
        setDeclaredTotal(file, total);
        const std::string path = mFolder.file("long.flac");
        ASSERT_TRUE(writeFile(path, file));
        for (bool memory : { true, false }) {
            SCOPED_TRACE(memory ? "from memory" : "from a file");
            ZEVO_CREATESOUNDEXINFO exinfo = {};
            exinfo.cbsize = (int)sizeof(exinfo);
            // A bare pointer carries no size, so the memory case has to pass the length. The file
            // case gets the same structure.
            exinfo.length = (unsigned int)file.size();
            // Taking the peak before and after limits the check to what this load added, whatever
            // the earlier rounds used.
            const int before = poolPeak();
            Sound* sound = nullptr;
            ASSERT_EQ(mSystem->createSound(memory ? (const char*)file.data() : path.c_str(),
                                           ZEVO_CREATESAMPLE | (memory ? ZEVO_OPENMEMORY : 0), &exinfo, &sound),
                      ZEVO_OK);
            EXPECT_LT(poolPeak() - before, 16 << 20) << "the sample is sized by the file's bytes";
            unsigned int length = 0;
            ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            // Both false totals must end at the 9000 frames present: the length is corrected
            // downwards from 500 million and upwards from 5.
            EXPECT_EQ(length, 9000u);
            EXPECT_TRUE(sampleBytes(sound) == pcm);
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
}

TEST_F(FlacCodec, SilenceOfFarMoreFramesThanBytesLoadsWhole)
{
    // Ten seconds of silence code to constant subframes: a few bytes for every block of 4096 frames.
    const Bytes pcm(441000 * 2 * 2, 0);
    // By default the encoder leaves a block of padding for later tags, which alone would break the
    // limit of 4000 bytes checked next.
    const std::string path = encode(pcm, 2, 16, "-b 4096 --no-padding");
    ASSERT_LT(readFile(path).size(), 4000u);
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // The counterpart to the false totals: 441000 frames are 1,764,000 bytes from a file of under
    // 4000, so sizing a sample by the file's bytes must not cut an honest total.
    EXPECT_EQ(length, 441000u);
    EXPECT_TRUE(sampleBytes(sound) == pcm);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

} // namespace
