// AIFF and AIF-C files: header walk, sample sizes and byte orders, lengths and the files the codec declines; files
// made by hand and by an outside tool (sox) read back bit for bit.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_codec_aiff.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// The high byte goes first, whatever the byte order of the host. The casts keep only the low 16
// bits, so a larger value is cut without notice: 0x12345 is stored as 23 45.
void putBE16(Bytes& b, unsigned int v)
{
    b.push_back((unsigned char)(v >> 8));
    b.push_back((unsigned char)v);
}

// Two 16-bit halves, the upper one first: 8008 (0x1F48) becomes 00 00 1F 48.
void putBE32(Bytes& b, unsigned int v)
{
    putBE16(b, v >> 16);
    putBE16(b, v & 0xFFFF);
}

// The 80-bit extended form of a whole positive rate.
Bytes extended(unsigned int rate)
{
    Bytes b(10, 0);
    // Zero has no top bit for the loop below to find, so it would shift forever. Ten zero bytes
    // are the format's own zero.
    if (!rate)
        return b;
    int exponent = 31;
    // Moves the highest set bit up to bit 31, since this format stores the leading 1 of its
    // mantissa, and lowers the exponent once for each shift. 44100 (0xAC44) takes 16 shifts: the
    // mantissa becomes 0xAC440000 and the exponent 15.
    while (!(rate & 0x80000000u)) {
        rate <<= 1;
        exponent--;
    }
    // The exponent is stored with 16383 added: 15 for 44100 gives 16398, or 0x400E, the first two
    // bytes of the result.
    const unsigned int e = 16383 + (unsigned int)exponent;
    b[0] = (unsigned char)(e >> 8);
    b[1] = (unsigned char)e;
    // Only the upper half of the 64-bit mantissa is filled. The last four bytes stay zero, and
    // nothing is lost, because the rate has at most 32 bits.
    b[2] = (unsigned char)(rate >> 24);
    b[3] = (unsigned char)(rate >> 16);
    b[4] = (unsigned char)(rate >> 8);
    b[5] = (unsigned char)rate;
    return b;
}

// The body is written whole in either case; `sizeOverride` changes only the size the header
// claims, which is how a test makes a chunk that lies about its length. A negative value means the
// true size.
Bytes beChunk(const char* id, const Bytes& body, long long sizeOverride = -1)
{
    Bytes b(id, id + 4);
    putBE32(b, sizeOverride >= 0 ? (unsigned int)sizeOverride : (unsigned int)body.size());
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start at even offsets, so an odd body gets a filler byte that the size field does not
    // count.
    if (body.size() & 1)
        b.push_back(0);
    return b;
}

// What build() turns into a file. The defaults describe a plain mono 16-bit AIFF at 44100 Hz, so a
// test sets only the fields it is about.
struct Aiff
{
    const char* form = "AIFF";
    const char* compression = nullptr; // AIF-C only
    int channels = 1;
    int bits = 16;
    Bytes rate = extended(44100);
    Bytes samples;
    // Size claimed by the SSND chunk, including the 8 bytes ahead of the samples; -1 claims the
    // true size.
    long long ssndSize = -1;
    bool withSsnd = true;
    // Size claimed by the COMM chunk; 0 claims the true size, so a claim of 0 cannot be made with
    // it.
    unsigned int commSizeOverride = 0;
};

Bytes build(const Aiff& a)
{
    Bytes comm;
    putBE16(comm, (unsigned int)a.channels);
    const unsigned int bytes = (unsigned int)(a.bits / 8);
    // Frames, not samples: 8 bytes of mono 16-bit audio are 4. The condition keeps a file with no
    // channels, or with fewer than 8 bits, from dividing by zero.
    putBE32(comm, a.channels && bytes ? (unsigned int)a.samples.size() / bytes / (unsigned int)a.channels : 0);
    putBE16(comm, (unsigned int)a.bits);
    comm.insert(comm.end(), a.rate.begin(), a.rate.end());
    // The common fields take 18 bytes (2 + 4 + 2 + 10); the compression type and its empty name
    // bring an AIF-C chunk to 24.
    if (a.compression) {
        comm.insert(comm.end(), a.compression, a.compression + 4);
        comm.push_back(0); // empty compression name
        comm.push_back(0);
    }
    Bytes body(a.form, a.form + 4);
    append(body, beChunk("COMM", comm, a.commSizeOverride ? (long long)a.commSizeOverride : -1));
    // Stands between the two chunks that matter, so a reader has to step over it by its size to
    // reach the samples.
    append(body, beChunk("MARK", Bytes { 0, 0 }));
    if (a.withSsnd) {
        // The sound data chunk begins with two 32-bit fields, offset and block size, both zero
        // here: the samples follow at once.
        Bytes ssnd(8, 0);
        ssnd.insert(ssnd.end(), a.samples.begin(), a.samples.end());
        append(body, beChunk("SSND", ssnd, a.ssndSize));
    }
    Bytes file = { 'F', 'O', 'R', 'M' };
    // Counts the form type and the chunks as really written, but not the 8 bytes of this header. A
    // claim made through the override fields does not change it.
    putBE32(file, (unsigned int)body.size());
    append(file, body);
    return file;
}

// Gives each test an engine and a folder of its own. TearDown() releases the engine before the
// folder member is destroyed, so tests must release their sounds before they end.
class AiffCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        // TearDown() runs even when SetUp() failed, and the engine may then never have been made.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Each call with the same name overwrites the same file, so a test that opens several in a
    // loop releases one sound before it opens the next.
    ZEVO_RESULT open(const Bytes& file, Sound** sound, const char* name = "sound.aif")
    {
        const std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, file));
        return mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, sound);
    }

    // Every byte of the decoded data, through the sound's direct reads.
    static Bytes decoded(Sound* sound)
    {
        Bytes out;
        // An odd length that 2-, 4- and 6-byte frames do not divide, so in longer sounds a request
        // can end in the middle of a sample and byte swapping has to carry on correctly in the
        // next one.
        unsigned char buffer[333];
        for (;;) {
            unsigned int got = 0;
            ZEVO_RESULT r = sound->readData(buffer, sizeof(buffer), &got);
            // Appended before the result is looked at, so bytes delivered together with an
            // end-of-file result are kept.
            out.insert(out.end(), buffer, buffer + got);
            if (r != ZEVO_OK || got == 0)
                break;
        }
        return out;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST(AiffRate, ExtendedNumbersConvert)
{
    const unsigned char r44100[10] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(aiffExtendedToFloat(r44100), 44100.0);
    // The stored exponent 0x3FFE is 16382, one below the bias, and the mantissa is 1.0: 2 to the
    // power of -1.
    const unsigned char half[10] = { 0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(aiffExtendedToFloat(half), 0.5);
    const unsigned char negative[10] = { 0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(aiffExtendedToFloat(negative), -44100.0);
    const unsigned char zero[10] = {};
    EXPECT_EQ(aiffExtendedToFloat(zero), 0.0);
    // An exponent of all ones means infinity or no number; the conversion answers 0, the same as
    // for a zero rate.
    const unsigned char infinite[10] = { 0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(aiffExtendedToFloat(infinite), 0.0);
    // Round trip through extended(). The last rate, 2^31 - 1, needs 31 bits of precision: a result
    // rounded to single precision would come back as 2147483648 and fail.
    for (unsigned int rate : { 8000u, 22050u, 48000u, 96000u, 192000u, 2147483647u })
        EXPECT_EQ(aiffExtendedToFloat(extended(rate).data()), (double)rate) << rate;
}

// Expected bytes are little-endian: big-endian samples come back reversed within each sample,
// never across samples, and "sowt" data, already little-endian, comes back untouched. The 3-byte
// case also gives an odd chunk, whose filler byte must not show up as audio.
TEST_F(AiffCodec, SampleSizesAndByteOrdersReadBackNative)
{
    struct Case
    {
        const char* name;
        const char* form;
        const char* compression;
        int bits;
        int channels;
        Bytes stored;
        Bytes native;
        int format;
    };
    const Case cases[] = {
        { "16-bit big-endian", "AIFF", nullptr, 16, 2, { 0x12, 0x34, 0xAB, 0xCD }, { 0x34, 0x12, 0xCD, 0xAB },
          ZEVO_SOUND_FORMAT_PCM16 },
        { "AIF-C NONE", "AIFC", "NONE", 16, 1, { 0x12, 0x34 }, { 0x34, 0x12 }, ZEVO_SOUND_FORMAT_PCM16 },
        { "AIF-C sowt", "AIFC", "sowt", 16, 1, { 0x12, 0x34 }, { 0x12, 0x34 }, ZEVO_SOUND_FORMAT_PCM16 },
        { "24-bit", "AIFF", nullptr, 24, 1, { 1, 2, 3, 4, 5, 6 }, { 3, 2, 1, 6, 5, 4 }, ZEVO_SOUND_FORMAT_PCM24 },
        { "24-bit sowt", "AIFC", "sowt", 24, 1, { 1, 2, 3 }, { 1, 2, 3 }, ZEVO_SOUND_FORMAT_PCM24 },
        { "32-bit", "AIFF", nullptr, 32, 1, { 1, 2, 3, 4 }, { 4, 3, 2, 1 }, ZEVO_SOUND_FORMAT_PCM32 },
        { "8-bit signed, as stored", "AIFF", nullptr, 8, 2, { 0x80, 0x7F, 0x00, 0xFF }, { 0x80, 0x7F, 0x00, 0xFF },
          ZEVO_SOUND_FORMAT_PCM8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aiff a;
        a.form = c.form;
        a.compression = c.compression;
        a.bits = c.bits;
        a.channels = c.channels;
        a.samples = c.stored;
        Sound* sound = nullptr;
        ASSERT_EQ(open(build(a), &sound), ZEVO_OK);
        int type = 0, format = 0, channels = 0, bits = 0;
        ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_AIFF);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, c.channels);
        float frequency = 0;
        ASSERT_EQ(sound->getDefaults(&frequency, nullptr), ZEVO_OK);
        EXPECT_EQ(frequency, 44100.0f);
        EXPECT_EQ(decoded(sound), c.native);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(AiffCodec, LengthsComeFromTheSoundDataChunk)
{
    struct Case
    {
        const char* name;
        unsigned int sampleBytes;
        long long ssndSize;
        unsigned int frames;
    };
    // The claimed 8008 bytes include the 8 ahead of the samples: 8000 / 2 = 4000 frames. The
    // second file claims the same but holds 400 sample bytes, which leaves 200 frames.
    const Case cases[] = {
        { "an 8,008-byte chunk of mono 16-bit", 8000, 8008, 4000 },
        // A chunk that claims more than the file holds is cut at the file's end.
        { "cut at the end of the file", 400, 8008, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aiff a;
        a.samples = patternBytes(c.sampleBytes / 2, 1, 2, 7);
        a.ssndSize = c.ssndSize;
        Sound* sound = nullptr;
        ASSERT_EQ(open(build(a), &sound), ZEVO_OK);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, c.frames);
        EXPECT_EQ(decoded(sound).size(), (size_t)c.frames * 2);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(AiffCodec, FilesItCannotReadAreDeclinedOrRefused)
{
    // An exponent of all ones with a fraction that is not zero: the pattern for a value that is no
    // number.
    const unsigned char nan[10] = { 0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0 };
    struct Case
    {
        const char* name;
        Aiff file;
        ZEVO_RESULT result;
    };
    std::vector<Case> cases;
    // Each case starts from a readable file of four mono 16-bit frames and changes one trait, so
    // the result can be put down to that trait.
    auto add = [&](const char* name, ZEVO_RESULT result, auto change) {
        Aiff a;
        a.samples = Bytes(8, 1);
        change(a);
        cases.push_back({ name, a, result });
    };
    add("floating-point AIF-C", ZEVO_ERR_FORMAT, [](Aiff& a) {
        a.form = "AIFC";
        a.compression = "fl32";
        a.bits = 32;
    });
    add("12-bit samples", ZEVO_ERR_FORMAT, [](Aiff& a) { a.bits = 12; });
    add("another form type", ZEVO_ERR_FORMAT, [](Aiff& a) { a.form = "AIFX"; });
    add("a rate of 0", ZEVO_ERR_FORMAT, [](Aiff& a) { a.rate = extended(0); });
    add("a rate that is no number", ZEVO_ERR_FORMAT, [&](Aiff& a) { a.rate.assign(nan, nan + 10); });
    // 0x401F is 16415, so the exponent is 32 and the rate 2^32.
    add("a rate beyond 2^31 - 1", ZEVO_ERR_FORMAT, [](Aiff& a) { a.rate = Bytes { 0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0 }; });
    add("a COMM chunk shorter than its fields", ZEVO_ERR_FORMAT, [](Aiff& a) { a.commSizeOverride = 16; });
    add("no sound data chunk", ZEVO_ERR_FILE_BAD, [](Aiff& a) { a.withSsnd = false; });
    add("a sound data chunk under 8 bytes", ZEVO_ERR_FILE_BAD, [](Aiff& a) { a.ssndSize = 4; });
    add("no channels", ZEVO_ERR_INVALID_PARAM, [](Aiff& a) { a.channels = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        EXPECT_EQ(open(build(c.file), &sound), c.result);
        // A failed open must leave the handle null, which is also why nothing is released here.
        EXPECT_EQ(sound, nullptr);
    }
}

TEST_F(AiffCodec, ShortAifcHeaderOpens)
{
    // The fixed 22 bytes of an AIF-C COMM chunk without any compression name.
    Aiff a;
    a.form = "AIFC";
    a.compression = "NONE";
    a.samples = { 0x01, 0x02 };
    Bytes file = build(a);
    Sound* sound = nullptr;
    ASSERT_EQ(open(file, &sound), ZEVO_OK);
    EXPECT_EQ(decoded(sound), (Bytes { 0x02, 0x01 }));
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(AiffCodec, SeeksLandOnTheFrameAskedFor)
{
    Aiff a;
    a.channels = 2;
    a.samples = patternBytes(1000, 2, 2, 3);
    Sound* sound = nullptr;
    ASSERT_EQ(open(build(a), &sound), ZEVO_OK);
    for (unsigned int frame : { 0u, 1u, 517u, 999u }) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(sound->seekData(frame), ZEVO_OK);
        unsigned char got[4] = {};
        unsigned int read = 0;
        ASSERT_EQ(sound->readData(got, 4, &read), ZEVO_OK);
        ASSERT_EQ(read, 4u);
        // A stereo 16-bit frame takes 4 bytes, so frame 517 starts at byte 2068 of the stored
        // samples. The expected bytes below swap each of its two samples separately.
        const unsigned char* stored = &a.samples[(size_t)frame * 4];
        EXPECT_EQ((Bytes(got, got + 4)), (Bytes { stored[1], stored[0], stored[3], stored[2] }));
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(AiffCodec, FilesWrittenBySoxReadBackBitForBit)
{
    struct Case
    {
        int bits;
        int channels;
        const char* type;
    };
    const Case cases[] = { { 8, 1, "aiff" }, { 16, 2, "aiff" }, { 24, 2, "aiff" }, { 32, 1, "aiff" },
                           { 16, 1, "aifc" }, { 24, 2, "aifc" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.bits) + " bits " + std::to_string(c.channels));
        const unsigned int frames = 777;
        // Serves both as sox's little-endian input and as the expected result: sox writes the file
        // from it, and the codec has to give the same bytes back.
        const Bytes native = patternBytes(frames, (unsigned int)c.channels, (unsigned int)c.bits / 8, (unsigned)c.bits);
        const std::string raw = mFolder.file("in.raw");
        const std::string made = mFolder.file(std::string("made.") + c.type);
        ASSERT_TRUE(writeFile(raw, native));
        // The paths stand in single quotes because the command goes through the shell, which would
        // split a folder name at a space.
        const std::string command = "sox -q -t raw -r 22050 -e signed -b " + std::to_string(c.bits) + " -c "
                                    + std::to_string(c.channels) + " -L '" + raw + "' -t " + c.type + " '" + made + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs sox)";
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(made.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, frames);
        float frequency = 0;
        ASSERT_EQ(sound->getDefaults(&frequency, nullptr), ZEVO_OK);
        EXPECT_EQ(frequency, 22050.0f);
        EXPECT_EQ(decoded(sound), native);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

} // namespace
