// A game's view of the engine: this program sees only the public header folder. It creates a system, opens a
// sound from memory with a mode and time units, plays it through the non-real-time output, seeks and reads
// the position back.
#include "zevo.h"

// The build gives this program the public folder only; an internal header within reach is a build fault.
#if __has_include("zevo_sound.h") || __has_include("zevo_systemi.h") || __has_include("zevo_codec.h") \
    || __has_include("zevo_channeli.h") || __has_include("zevo_file.h") || __has_include("zevo_dspi.h")
#error "internal engine headers are on the include path of a public-headers program"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned int kRate = 48000;
constexpr unsigned int kFrames = kRate; // one second

void put(std::vector<char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((char)(v >> (8 * i)));
}

// A mono 16-bit PCM WAV file image of `frames` frames of a quiet square wave.
std::vector<char> monoWav(unsigned int frames)
{
    std::vector<char> out = { 'R', 'I', 'F', 'F' };
    put(out, 36 + frames * 2, 4);
    for (char c : { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' })
        out.push_back(c);
    put(out, 16, 4);
    put(out, 1, 2); // PCM
    put(out, 1, 2); // channels
    put(out, kRate, 4);
    put(out, kRate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    for (char c : { 'd', 'a', 't', 'a' })
        out.push_back(c);
    put(out, frames * 2, 4);
    for (unsigned int i = 0; i < frames; i++)
        put(out, (uint16_t)((i / 64) % 2 ? 4000 : -4000), 2);
    return out;
}

class PublicHeaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Zevo::createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setSoftwareFormat((int)kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(16, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        int numBuffers = 0;
        ASSERT_EQ(mSystem->getDSPBufferSize(&mBlock, &numBuffers), ZEVO_OK);
        ASSERT_GT(mBlock, 0u);

        mData = monoWav(kFrames);
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)mData.size();
        ASSERT_EQ(mSystem->createSound(mData.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_LOOP_DISABLED
                                                         | ZEVO_MODE_2D,
                                       &exinfo, &mSound),
                  ZEVO_OK);
    }

    void TearDown() override
    {
        if (mSound) {
            EXPECT_EQ(mSound->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    unsigned int position(unsigned int unit)
    {
        unsigned int value = 0xFFFFFFFFu;
        EXPECT_EQ(mChannel->getPosition(&value, unit), ZEVO_OK);
        return value;
    }

    Zevo::System* mSystem = nullptr;
    Zevo::Sound* mSound = nullptr;
    Zevo::Channel* mChannel = nullptr;
    std::vector<char> mData;
    unsigned int mBlock = 0;
};

TEST_F(PublicHeaders, SoundFromMemoryReportsItsLengthFormatAndState)
{
    struct LengthCase
    {
        unsigned int unit;
        unsigned int expected;
    };
    const LengthCase cases[] = {
        { ZEVO_TIMEUNIT_PCM, kFrames },
        { ZEVO_TIMEUNIT_MS, 1000 },
        { ZEVO_TIMEUNIT_PCMBYTES, kFrames * 2 },
    };
    for (const LengthCase& c : cases) {
        unsigned int length = 0;
        ASSERT_EQ(mSound->getLength(&length, c.unit), ZEVO_OK) << "unit " << c.unit;
        EXPECT_EQ(length, c.expected) << "unit " << c.unit;
    }

    int type = -1, format = -1, channels = 0, bits = 0;
    ASSERT_EQ(mSound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_SOUND_TYPE_WAV);
    EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCM16);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);

    int state = -1;
    ASSERT_EQ(mSound->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
}

TEST_F(PublicHeaders, PlaysSeeksAndReadsThePositionThroughTheNonRealTimeOutput)
{
    ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);
    ASSERT_NE(mChannel, nullptr);

    // The first update starts the voice; from then on each update of the non-real-time output mixes one block,
    // which moves the voice on by one block.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const unsigned int before = position(ZEVO_TIMEUNIT_PCM);
    EXPECT_LT(before, kFrames);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCM), before + 4 * mBlock);

    // A seek in milliseconds reads back in every unit.
    ASSERT_EQ(mChannel->setPosition(500, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCM), kRate / 2);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_MS), 500u);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCMBYTES), kRate);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCM), kRate / 2 + mBlock);

    // A seek in frames; a position at or past the end is refused and leaves the voice where it was.
    ASSERT_EQ(mChannel->setPosition(kFrames - 10 * mBlock, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCM), kFrames - 10 * mBlock);
    EXPECT_EQ(mChannel->setPosition(kFrames, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_POSITION);
    EXPECT_EQ(mChannel->setPosition(1000, ZEVO_TIMEUNIT_MS), ZEVO_ERR_INVALID_POSITION);
    EXPECT_EQ(position(ZEVO_TIMEUNIT_PCM), kFrames - 10 * mBlock);

    // Without a loop the voice ends once the rest of the sound has been mixed.
    bool playing = false;
    ASSERT_EQ(mChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    for (int i = 0; i < 12; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    playing = true;
    const ZEVO_RESULT result = mChannel->isPlaying(&playing);
    EXPECT_TRUE(result == ZEVO_ERR_INVALID_HANDLE || (result == ZEVO_OK && !playing))
        << ZEVO_ErrorString(result) << " playing " << playing;
}

} // namespace
