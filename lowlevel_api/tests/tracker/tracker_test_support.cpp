/*
 * Opens module bytes from memory, pulls audio straight from the song codec's read callback and
 * measures pitch and level in the rendered mix. A mix is interleaved stereo, so frame f of channel
 * c sits at index 2f + c. Sounds opened here are recorded in the fixture, which releases them at
 * teardown, so tests must not release them themselves. The measuring functions check the mix size
 * and return 0 for an empty mix, which is what a failed open yields.
 */
#include "tracker_test_support.h"

#include "zevo.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <math.h>
#include <string.h>

using namespace Zevo;

namespace TrackerTest {

void TrackerFixture::SetUp()
{
    ZevoTest::startNoSoundEngine(&mSystem, 64, kRate);
    ASSERT_NE(mSystem, nullptr);
}

void TrackerFixture::TearDown()
{
    // The sounds go before the system that created them.
    for (SoundI* s : mSounds)
        SoundI::publicHandle(s)->release();
    mSounds.clear();
    if (mSystem)
        mSystem->release();
    mSystem = nullptr;
}

ZEVO_RESULT TrackerFixture::open(const Bytes& bytes, unsigned int extraMode, SoundI** sound)
{
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    // A memory pointer carries no size, so the byte count has to travel in the info structure.
    info.length = (unsigned int)bytes.size();
    Sound* made = nullptr;
    // Streaming is the default; passing ZEVO_CREATESAMPLE in extraMode leaves the stream flag out.
    const unsigned int mode = ZEVO_OPENMEMORY | ZEVO_MODE_2D | extraMode
        | ((extraMode & ZEVO_CREATESAMPLE) ? 0u : (unsigned int)ZEVO_CREATESTREAM);
    ZEVO_RESULT result = mSystem->createSound((const char*)bytes.data(), mode, &info, &made);
    *sound = SoundI::resolve(made);
    if (result == ZEVO_OK && made)
        mSounds.push_back(SoundI::resolve(made));
    return result;
}

TrackerSong* TrackerFixture::song(SoundI* sound)
{
    // The cast is unchecked, so the sound must be one whose codec is a TrackerSong.
    return sound ? static_cast<TrackerSong*>(sound->mCodec) : nullptr;
}

std::vector<float> TrackerFixture::render(SoundI* sound, unsigned int frames)
{
    std::vector<float> out((size_t)frames * 2, 0.0f);
    TrackerSong* s = song(sound);
    EXPECT_NE(s, nullptr);
    // EXPECT_NE records a failure but does not return, so this guard prevents the null dereference
    // and hands back silence of the requested size.
    if (!s)
        return out;
    unsigned int done = 0;
    EXPECT_EQ(s->mDescription.read(s, out.data(), frames, &done), ZEVO_OK);
    EXPECT_EQ(done, frames);
    return out;
}

std::vector<float> TrackerFixture::renderFromStart(SoundI* sound, unsigned int frames)
{
    TrackerSong* s = song(sound);
    EXPECT_NE(s, nullptr);
    if (!s)
        return {};
    EXPECT_EQ(s->mDescription.setposition(s, 0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    if (s->pcmPosition != 0) {
        // Positions past 0 after the stream's first fill: a backward seek restarts and stops the voices, but a
        // song that is already at 0 is left alone.
        ADD_FAILURE() << "seek to 0 left the song at " << s->pcmPosition;
    }
    return render(sound, frames);
}

std::vector<float> TrackerFixture::playBytes(const Bytes& bytes, int ticks, SoundI** out)
{
    SoundI* sound = nullptr;
    EXPECT_EQ(open(bytes, 0, &sound), ZEVO_OK);
    if (out)
        *out = sound;
    return sound ? renderFromStart(sound, kTick * (unsigned int)ticks) : std::vector<float>();
}

unsigned int TrackerFixture::lengthOfBytes(const Bytes& bytes)
{
    SoundI* sound = nullptr;
    EXPECT_EQ(open(bytes, ZEVO_ACCURATETIME, &sound), ZEVO_OK);
    unsigned int length = 0;
    if (sound) {
        EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    }
    return length;
}

double tickHz(const std::vector<float>& mix, int tick, int channel)
{
    // Tick 2 is measured over frames 1950 to 2879.
    return measureFrequency(mix, channel, (unsigned int)tick * kTick + 30, (unsigned int)(tick + 1) * kTick);
}

float tickPeak(const std::vector<float>& mix, int tick, int channel)
{
    // Tick 2 is measured over frames 2120 to 2879.
    return peak(mix, channel, (unsigned int)tick * kTick + 200, (unsigned int)(tick + 1) * kTick);
}

double measureFrequency(const std::vector<float>& mix, int channel, unsigned int from, unsigned int to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    // Starts one frame late because each step looks back at its predecessor.
    for (unsigned int f = from + 1; f < to && (size_t)f * 2 + 1 < mix.size(); f++) {
        const float a = mix[(size_t)(f - 1) * 2 + (size_t)channel];
        const float b = mix[(size_t)f * 2 + (size_t)channel];
        // Strict on one side only, so a sample of exactly 0 counts as one crossing, not two.
        if (a < 0.0f && b >= 0.0f) {
            // Linear interpolation: a = -0.25 and b = 0.75 put the crossing a quarter of a frame
            // after f - 1.
            const double t = (double)(f - 1) + (double)(-a / (b - a));
            if (first < 0.0)
                first = t;
            last = t;
            crossings++;
        }
    }
    if (crossings < 2 || last <= first)
        return 0.0;
    // Crossings enclose one period fewer than their count: 3 crossings spanning 100 frames give 2
    // × 48000 / 100 = 960 Hz.
    return (double)(crossings - 1) * kRate / (last - first);
}

float peak(const std::vector<float>& mix, int channel, unsigned int from, unsigned int to)
{
    float best = 0.0f;
    for (unsigned int f = from; f < to && (size_t)f * 2 + 1 < mix.size(); f++)
        best = fmaxf(best, fabsf(mix[(size_t)f * 2 + (size_t)channel]));
    return best;
}

Song basicSong(int channels, int cycleLength)
{
    Song song;
    song.channels = channels;
    song.orders = { 0 };
    song.patterns.emplace_back(64, channels);
    Sample s;
    s.frames = cycle(cycleLength, 100);
    s.loopStart = 0;
    // The loop spans the whole cycle, so a playback rate of 8363 Hz with 8 frames sounds at about
    // 1045 Hz.
    s.loopLength = (unsigned int)cycleLength;
    song.samples.push_back(s);
    return song;
}

} // namespace TrackerTest
