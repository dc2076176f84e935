// Headerless sounds: raw PCM files described by the caller, and user sounds filled by the caller's callback.
#include "zevo.h"
#include "zevo_codec.h"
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

class RawAndUserCodecs : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    static ZEVO_CREATESOUNDEXINFO describe(int format, int channels, int rate, unsigned int length = 0)
    {
        ZEVO_CREATESOUNDEXINFO ex;
        memset(&ex, 0, sizeof(ex));
        ex.cbsize = (int)sizeof(ex);
        ex.format = format;
        ex.numchannels = channels;
        ex.defaultfrequency = rate;
        ex.length = length;
        return ex;
    }

    ZEVO_RESULT openRawFile(const Bytes& bytes, ZEVO_CREATESOUNDEXINFO* ex, unsigned int mode, Sound** sound)
    {
        const std::string path = mFolder.file("data.raw");
        EXPECT_TRUE(writeFile(path, bytes));
        return mSystem->createSound(path.c_str(), mode | ZEVO_OPENRAW, ex, sound);
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_F(RawAndUserCodecs, RawLengthComesFromTheFileSizeAndTheDescribedFormat)
{
    struct Case
    {
        int format;
        int channels;
        unsigned int bytes;
        unsigned int frames;
    };
    const Case cases[] = { { ZEVO_SOUND_FORMAT_PCM16, 2, 44100, 11025 }, { ZEVO_SOUND_FORMAT_PCM8, 1, 1000, 1000 },
                           { ZEVO_SOUND_FORMAT_PCM24, 3, 900, 100 },     { ZEVO_SOUND_FORMAT_PCMFLOAT, 2, 800, 100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ZEVO_CREATESOUNDEXINFO ex = describe(c.format, c.channels, 22050);
        Sound* sound = nullptr;
        ASSERT_EQ(openRawFile(Bytes(c.bytes, 0x11), &ex, ZEVO_CREATESTREAM, &sound), ZEVO_OK);
        unsigned int frames = 0;
        EXPECT_EQ(sound->getLength(&frames, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(frames, c.frames);
        int type = 0, format = 0, channels = 0, bits = 0;
        EXPECT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_RAW);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(RawAndUserCodecs, RawEightBitIsUnsignedInTheFile)
{
    ZEVO_CREATESOUNDEXINFO ex = describe(ZEVO_SOUND_FORMAT_PCM8, 1, 8000);
    Sound* sound = nullptr;
    ASSERT_EQ(openRawFile(Bytes { 0x00, 0xFF, 0x80, 0x7F }, &ex, ZEVO_CREATESTREAM, &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    ASSERT_EQ(soundi->mCodec->setPosition(0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    signed char got[4] = {};
    unsigned int read = 0;
    const ZEVO_RESULT r = soundi->mCodec->read(got, 4, &read);
    EXPECT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_FILE_EOF) << r;
    ASSERT_EQ(read, 4u);
    EXPECT_EQ(got[0], -128);
    EXPECT_EQ(got[1], 127);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], -1);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(RawAndUserCodecs, RawSeeksByFramesAndByBytesLandOnTheSameByte)
{
    std::vector<float> samples(2 * 300);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (float)i / 1000.0f;
    Bytes bytes((const unsigned char*)samples.data(), (const unsigned char*)samples.data() + samples.size() * 4);
    ZEVO_CREATESOUNDEXINFO ex = describe(ZEVO_SOUND_FORMAT_PCMFLOAT, 2, 48000);
    Sound* sound = nullptr;
    ASSERT_EQ(openRawFile(bytes, &ex, ZEVO_CREATESTREAM, &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    Codec* codec = soundi->mCodec;
    ASSERT_NE(codec, nullptr);
    for (unsigned int unit : { (unsigned int)ZEVO_TIMEUNIT_PCM, (unsigned int)ZEVO_TIMEUNIT_RAWBYTES }) {
        SCOPED_TRACE(unit);
        ASSERT_EQ(codec->setPosition(0, unit == ZEVO_TIMEUNIT_PCM ? 100u : 800u, unit), ZEVO_OK);
        float frame[2] = {};
        unsigned int got = 0;
        ASSERT_EQ(codec->read(frame, 1, &got), ZEVO_OK);
        ASSERT_EQ(got, 1u);
        EXPECT_EQ(frame[0], samples[200]);
        EXPECT_EQ(frame[1], samples[201]);
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(RawAndUserCodecs, RawRefusesFormatsThatAreNotPcm)
{
    ZEVO_CREATESOUNDEXINFO ex = describe(7, 1, 8000);
    LogCapture log(ZEVO_DEBUG_ERROR);
    Sound* sound = nullptr;
    EXPECT_EQ(openRawFile(Bytes(100, 0), &ex, ZEVO_CREATESAMPLE, &sound), ZEVO_ERR_FORMAT);
    EXPECT_TRUE(log.contains("ERROR - only PCM data allowed.\n"));
}

std::vector<unsigned char> sFilled;

ZEVO_RESULT fillRamp(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    unsigned char* p = (unsigned char*)data;
    for (unsigned int i = 0; i < bytes; i++)
        p[i] = (unsigned char)(sFilled.size() + i);
    sFilled.insert(sFilled.end(), p, p + bytes);
    return ZEVO_OK;
}

TEST_F(RawAndUserCodecs, UserSoundsTakeTheirLengthFromTheDescriptionAndTheirDataFromTheCallback)
{
    ZEVO_CREATESOUNDEXINFO ex = describe(ZEVO_SOUND_FORMAT_PCM24, 1, 44100, 30000);
    ex.pcmreadcallback = fillRamp;
    sFilled.clear();
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE, &ex, &sound), ZEVO_OK);
    unsigned int frames = 0;
    EXPECT_EQ(sound->getLength(&frames, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(frames, 10000u);
    int type = 0;
    EXPECT_EQ(sound->getFormat(&type, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_SOUND_TYPE_USER);
    // The whole sample was filled by the callback.
    ASSERT_EQ(sFilled.size(), 30000u);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 30000, &p1, &p2, &l1, &l2), ZEVO_OK);
    ASSERT_EQ(l1, 30000u);
    EXPECT_EQ(0, memcmp(p1, sFilled.data(), 30000));
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

} // namespace
