// The ASF codec: on this platform the media-format runtime is missing (55); a fake reader drives the rest:
// formats and lengths from the header, markers as sync points (long and multi-byte names cut safely), the
// seek rule near the end, failed seeks, skip bytes and samples larger than a read.
#include "zevo.h"
#include "zevo_asf_reader.h"
#include "zevo_codec.h"
#include "zevo_codec_asf.h"
#include "zevo_codec_test_support.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

struct FakeMarker
{
    uint64_t time;
    std::u16string name;
};

// What the fake reader serves and what it was asked.
struct FakeSetup
{
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    unsigned int sampleSize = 8192;
    uint64_t duration = 1800000000ull; // 3 minutes in 100 ns units
    uint64_t seekable = 1;
    std::vector<FakeMarker> markers;
    std::vector<std::vector<unsigned char>> samples;
    bool rangeFails = false;
    std::vector<uint64_t> ranges;
    size_t next = 0;
};

FakeSetup* gSetup = nullptr;

class FakeReader : public AsfReader
{
public:
    void release() override { delete this; }
    AsfStatus openStream(File* file) override { return file ? ASF_OK : ASF_FAILED; }
    AsfStatus streamCount(int* count) override
    {
        *count = 2;
        return ASF_OK;
    }
    AsfStatus stream(int index, uint16_t* number, bool* audio) override
    {
        *number = (uint16_t)(index + 1);
        *audio = index == 1;
        return ASF_OK;
    }
    AsfStatus setRange(uint64_t start) override
    {
        gSetup->ranges.push_back(start);
        gSetup->next = 0;
        return gSetup->rangeFails ? ASF_FAILED : ASF_OK;
    }
    AsfStatus selectStream(uint16_t number) override { return number == 2 ? ASF_OK : ASF_FAILED; }
    AsfStatus outputCount(int* count) override
    {
        *count = 2;
        return ASF_OK;
    }
    AsfStatus outputFormat(int index, AsfOutputFormat* format) override
    {
        if (index == 0) { // a video output: no audio format
            format->waveFormat = false;
            format->sampleSize = 0;
            return ASF_OK;
        }
        format->waveFormat = true;
        format->bitsPerSample = gSetup->bits;
        format->channels = gSetup->channels;
        format->rate = gSetup->rate;
        format->sampleSize = gSetup->sampleSize;
        return ASF_OK;
    }
    AsfStatus attribute(const char* name, uint64_t* value) override
    {
        if (strcmp(name, "Duration") == 0)
            *value = gSetup->duration;
        else if (strcmp(name, "Seekable") == 0)
            *value = gSetup->seekable;
        else
            return ASF_FAILED;
        return ASF_OK;
    }
    AsfStatus markerCount(int* count) override
    {
        *count = (int)gSetup->markers.size();
        return ASF_OK;
    }
    AsfStatus marker(int index, uint16_t* name, unsigned int* chars, uint64_t* time) override
    {
        const FakeMarker& m = gSetup->markers[(size_t)index];
        *time = m.time;
        if (m.name.size() + 1 > *chars) {
            *chars = (unsigned int)m.name.size() + 1;
            return ASF_BUFFER_TOO_SMALL;
        }
        memcpy(name, m.name.data(), m.name.size() * 2);
        name[m.name.size()] = 0;
        *chars = (unsigned int)m.name.size() + 1;
        return ASF_OK;
    }
    AsfStatus nextSample(uint16_t stream, const unsigned char** data, unsigned int* length) override
    {
        if (stream != 2)
            return ASF_FAILED;
        if (gSetup->next >= gSetup->samples.size())
            return ASF_NO_MORE_SAMPLES;
        const std::vector<unsigned char>& s = gSetup->samples[gSetup->next++];
        *data = s.data();
        *length = (unsigned int)s.size();
        return ASF_OK;
    }
};

AsfStatus createFake(AsfReader** reader)
{
    *reader = new FakeReader;
    return ASF_OK;
}

Bytes asfHeader()
{
    static const unsigned char guid[16]
        = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    Bytes b(guid, guid + 16);
    b.resize(200, 0);
    return b;
}

std::vector<unsigned char> ramp(unsigned int bytes, unsigned char start)
{
    std::vector<unsigned char> s(bytes);
    for (unsigned int i = 0; i < bytes; ++i)
        s[i] = (unsigned char)(start + i);
    return s;
}

class AsfCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSetup = &mSetup;
        asfSetRuntime(createFake);
    }
    void TearDown() override
    {
        asfSetRuntime(nullptr);
        gSetup = nullptr;
    }
    CodecASF* open(OpenedCodec& opened)
    {
        EXPECT_EQ(opened.open(CodecASF::getDescription(), asfHeader(), 0, false), ZEVO_OK);
        return static_cast<CodecASF*>(opened.codec());
    }

    CodecGlobals mGlobals;
    FakeSetup mSetup;
};

} // namespace

TEST(AsfRuntime, AFileWithTheHeaderGuidNeedsTheMissingRuntime)
{
    CodecGlobals globals;
    ASSERT_EQ(asfRuntime(), nullptr);
    OpenedCodec opened;
    EXPECT_EQ(opened.open(CodecASF::getDescription(), asfHeader()), ZEVO_ERR_PLUGIN_RESOURCE);
    OpenedCodec other;
    EXPECT_EQ(other.open(CodecASF::getDescription(), Bytes(200, 0x30)), ZEVO_ERR_FORMAT);
    OpenedCodec shortFile;
    EXPECT_EQ(shortFile.open(CodecASF::getDescription(), Bytes(10, 0x30)), ZEVO_ERR_FILE_EOF);

    // Through the engine the codec scan ends with the runtime's result.
    System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&system, 4));
    TempFolder folder;
    const std::string path = folder.file("a.wma");
    ASSERT_TRUE(writeFile(path, asfHeader()));
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound),
        ZEVO_ERR_PLUGIN_RESOURCE);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST_F(AsfCodec, FormatLengthAndBlockSizeComeFromTheHeader)
{
    struct Case
    {
        unsigned int sampleSize;
        unsigned int blocksize;
    };
    for (const Case& c : { Case { 8192, 2048 }, Case { 0, 16384 } }) {
        mSetup.sampleSize = c.sampleSize;
        OpenedCodec opened;
        CodecASF* codec = open(opened);
        ASSERT_NE(codec, nullptr);
        const ZEVO_CODEC_WAVEFORMAT wf = opened.waveFormat();
        EXPECT_EQ(wf.format, ZEVO_SOUND_FORMAT_PCM16);
        EXPECT_EQ(wf.channels, 2);
        EXPECT_EQ(wf.frequency, 44100);
        EXPECT_EQ(wf.lengthpcm, 44100u * 180);
        EXPECT_EQ(wf.blocksize, c.blocksize);
        EXPECT_EQ(codec->mAudioStream, 2);
    }
    mSetup.bits = 12;
    OpenedCodec odd;
    EXPECT_EQ(odd.open(CodecASF::getDescription(), asfHeader()), ZEVO_ERR_FORMAT);
}

TEST_F(AsfCodec, MarkersBecomeSyncPointsWithNamesCutSafely)
{
    mSetup.rate = 48000;
    const std::u16string longName(1000, u'x');
    const std::u16string accents(200, u'\u00e9'); // two bytes each in UTF-8
    mSetup.markers
        = { { 15000000, u"Intro" }, { 30000000, u"Verse" }, { 40000000, longName }, { 50000000, accents } };
    OpenedCodec opened;
    CodecASF* codec = open(opened);
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(codec->mMarkerCount, 4);
    EXPECT_EQ(codec->mMarkers[0].offset, 72000u);
    EXPECT_STREQ(codec->mMarkers[0].name, "Intro");
    EXPECT_EQ(codec->mMarkers[1].offset, 144000u);
    EXPECT_STREQ(codec->mMarkers[1].name, "Verse");
    // A name the runtime cannot hand over in 256 characters leaves the marker unnamed.
    EXPECT_EQ(codec->mMarkers[2].offset, 192000u);
    EXPECT_STREQ(codec->mMarkers[2].name, "");
    // A long multi-byte name stops at the last whole character that fits 255 bytes.
    EXPECT_EQ(strlen(codec->mMarkers[3].name), 254u);
    EXPECT_EQ((unsigned char)codec->mMarkers[3].name[252], 0xC3);
    EXPECT_EQ((unsigned char)codec->mMarkers[3].name[253], 0xA9);

    char out[8];
    const uint16_t pair[3] = { 0xD83D, 0xDE00, 0 }; // one character of four bytes
    asfNameToUtf8(pair, 3, out, 4);
    EXPECT_STREQ(out, "") << "four bytes and the terminator do not fit four";
    asfNameToUtf8(pair, 3, out, 5);
    EXPECT_EQ(strlen(out), 4u);
}

TEST_F(AsfCodec, SeeksNearTheEndLandTwoSecondsBeforeItAndSkip)
{
    struct Case
    {
        uint64_t duration;
        unsigned int target;
        uint64_t range;
        unsigned int skip;
    };
    const Case cases[] = {
        { 1800000000ull, 179000, 1780000000ull, 176400 }, // 1000 ms before the end of 3 minutes
        { 1800000000ull, 60000, 600000000ull, 0 },
        { 15000000ull, 1400, 14000000ull, 0 }, // shorter than 2 s: never this rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        mSetup.duration = c.duration;
        mSetup.ranges.clear();
        OpenedCodec opened;
        CodecASF* codec = open(opened);
        ASSERT_NE(codec, nullptr);
        ASSERT_EQ(codec->setPositionInternal(0, c.target, ZEVO_TIMEUNIT_MS), ZEVO_OK);
        ASSERT_FALSE(mSetup.ranges.empty());
        EXPECT_EQ(mSetup.ranges.back(), c.range);
        EXPECT_EQ(codec->mSkipBytes, c.skip);
    }

    // Every try failing: 100 tries, 100 ms apart, then 49.
    mSetup.duration = 1800000000ull;
    OpenedCodec failing;
    CodecASF* codec = open(failing);
    ASSERT_NE(codec, nullptr);
    mSetup.rangeFails = true;
    mSetup.ranges.clear();
    EXPECT_EQ(codec->setPositionInternal(0, 5000, ZEVO_TIMEUNIT_MS), ZEVO_ERR_OUTPUT_DRIVER_CALL);
    ASSERT_EQ(mSetup.ranges.size(), 100u);
    EXPECT_EQ(mSetup.ranges.front(), 50000000ull);
    EXPECT_EQ(mSetup.ranges.back(), (5000ull + 99 * 100) * 10000);

    // A file that cannot seek refuses every seek, also to 0 (the rewind after the open too).
    mSetup.rangeFails = false;
    mSetup.seekable = 0;
    OpenedCodec fixed;
    EXPECT_EQ(fixed.open(CodecASF::getDescription(), asfHeader(), 0, false), ZEVO_ERR_FILE_NOSEEK);
    codec = static_cast<CodecASF*>(fixed.codec());
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->setPositionInternal(0, 0, ZEVO_TIMEUNIT_MS), ZEVO_ERR_FILE_NOSEEK);
    EXPECT_EQ(codec->setPositionInternal(0, 1000, ZEVO_TIMEUNIT_MS), ZEVO_ERR_FILE_NOSEEK);
}

TEST_F(AsfCodec, ReadsHandOutSamplesAfterSkipBytesAndKeepWhatDoesNotFit)
{
    mSetup.samples = { ramp(4096, 0), ramp(4096, 7), ramp(10000, 3), ramp(400, 9) };
    OpenedCodec opened;
    CodecASF* codec = open(opened);
    ASSERT_NE(codec, nullptr);
    std::vector<unsigned char> out(2048 * 4);

    // After a skip of 1000 bytes the first sample hands out 3096 bytes.
    codec->mSkipBytes = 1000;
    unsigned int frames = 0;
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, 774u);
    EXPECT_EQ(out[0], (unsigned char)1000);

    // A skip longer than a sample drops it whole and goes on in the next one, which is larger than the room
    // of 2048 frames (8192 bytes): the rest comes with the next read.
    codec->mSkipBytes = 4096 + 100;
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, 2048u);
    EXPECT_EQ(out[0], (unsigned char)(3 + 100));
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, (10000u - 100 - 8192) / 4);
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, 100u);
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_ERR_FILE_EOF);

    // A sample larger than the read's room keeps its rest for the next read.
    mSetup.samples = { ramp(10000, 0) };
    mSetup.next = 0;
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, 2048u);
    ASSERT_EQ(codec->readInternal(out.data(), 2048, &frames), ZEVO_OK);
    EXPECT_EQ(frames, (10000u - 8192) / 4);
    EXPECT_EQ(out[0], (unsigned char)(8192 & 0xFF));
}
