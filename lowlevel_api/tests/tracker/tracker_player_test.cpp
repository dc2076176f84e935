// The shared song player, shown on MOD songs: timing, lengths, flow, seeks, the music controls, the sound
// object's music operations and the settled and mended cases.
#include "tracker_test_support.h"

#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <math.h>
#include <string.h>
#include <atomic>
#include <thread>

using namespace Zevo;
using namespace TrackerTest;

namespace {

class TrackerPlayer : public TrackerFixture
{
protected:
    /// Length in PCM frames of a MOD song opened with accurate time.
    unsigned int lengthOf(const Song& song) { return lengthOfBytes(writeMod(song)); }
};

/// Samples per tick for a tempo at 48 kHz: 48000 / (bpm × 2 × 0.2).
unsigned int tickAt(int bpm) { return (unsigned int)(48000.0f / ((float)bpm * 2.0f * 0.2f)); }

Song songOfPatterns(int patterns, int channels = 4)
{
    Song song = basicSong(channels);
    song.patterns.clear();
    song.orders.clear();
    for (int p = 0; p < patterns; p++) {
        song.patterns.emplace_back(64, channels);
        song.orders.push_back(p);
    }
    return song;
}

TEST_F(TrackerPlayer, TicksAreNineHundredSixtySamplesAtOneHundredTwentyFiveBeats)
{
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(basicSong()), 0, &sound), ZEVO_OK);
    TrackerSong* s = song(sound);
    EXPECT_EQ(s->samplesPerTick, (int)kTick);
    EXPECT_EQ(s->speed, 6);
    EXPECT_EQ(s->bpm, 125);
    // Eight ticks of rendering advance the song by eight ticks, a row every six.
    render(sound, 0);
    ASSERT_EQ(s->mDescription.setposition(s, 0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    render(sound, kTick * 8);
    unsigned int rowNow = 99, orderNow = 99, patternNow = 99, pcm = 0;
    EXPECT_EQ(s->getPosition(&rowNow, ZEVO_TIMEUNIT_SONGROW), ZEVO_OK);
    EXPECT_EQ(s->getPosition(&orderNow, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    EXPECT_EQ(s->getPosition(&patternNow, ZEVO_TIMEUNIT_SONGPATTERN), ZEVO_OK);
    EXPECT_EQ(s->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(rowNow, 1u);
    EXPECT_EQ(orderNow, 0u);
    EXPECT_EQ(patternNow, 0u);
    EXPECT_EQ(pcm, kTick * 8);
}

// The length scan is the sum over the ticks up to the first revisited row, with every speed and tempo change.
TEST_F(TrackerPlayer, LengthScanSumsTheTicksOfEveryRow)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Cell>> cells; // (row, cell on channel 1)
        unsigned int expected;
    };
    const unsigned int row6 = 6 * kTick;
    const Case cases[] = {
        { "plain", {}, 64 * row6 },
        { "F03 from row 0", { { 0, Cell { 0, 0, 0, 15, 3 } } }, 64 * 3 * kTick },
        { "F03 at 0, tempo 150 at 32",
          { { 0, Cell { 0, 0, 0, 15, 3 } }, { 32, Cell { 0, 0, 0, 15, 150 } } },
          32 * 3 * kTick + 32 * 3 * tickAt(150) },
        { "F1F is 31 ticks a row", { { 63, Cell { 0, 0, 0, 15, 0x1F } } }, 63 * row6 + 31 * kTick },
        { "F20 is 32 BPM", { { 63, Cell { 0, 0, 0, 15, 0x20 } } }, 63 * row6 + 6 * tickAt(32) },
        { "F00 changes nothing", { { 0, Cell { 0, 0, 0, 15, 0 } } }, 64 * row6 },
        { "EE2 pattern delay", { { 10, Cell { 0, 0, 0, 14, 0xE2 } } }, 64 * row6 + 12 * kTick },
        { "D break to row 8 ends at row 20", { { 20, Cell { 0, 0, 0, 13, 0x08 } } }, 21 * row6 },
        { "B jump to order 0 at row 4", { { 4, Cell { 0, 0, 0, 11, 0 } } }, 5 * row6 },
        { "E60 at 16, E62 at 20 plays rows 16-20 three times",
          { { 16, Cell { 0, 0, 0, 14, 0x60 } }, { 20, Cell { 0, 0, 0, 14, 0x62 } } }, (64 + 10) * row6 },
        { "ED3 note delay keeps the row length", { { 5, Cell { 0, 0, 0, 14, 0xD3 } } }, 64 * row6 },
        // E62 on row 2 and again on row 5 (both back to row 0): row 5 arms the count again each time row 2
        // has used it up, so the song never ends and its length is unknown.
        { "loops that re-arm each other never end",
          { { 2, Cell { 0, 0, 0, 14, 0x62 } }, { 5, Cell { 0, 0, 0, 14, 0x62 } } }, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = basicSong();
        for (const auto& rc : c.cells)
            s.patterns[0].at(rc.first, 1, 4) = rc.second;
        EXPECT_EQ(lengthOf(s), c.expected);
    }
}

TEST_F(TrackerPlayer, JumpsAndBreaksMoveBetweenOrders)
{
    // Order 0 breaks at row 2 into order 1 row 5; order 1 has B and D in one row (row 9): the jump's order 3
    // holds and the break's row 7 is taken; order 3 plays from 7 to its end; order 2 is never reached, then the
    // song wraps to order 0, a visited row.
    Song s = songOfPatterns(4);
    s.patterns[0].at(2, 0, 4) = Cell { 0, 0, 0, 13, 0x05 };
    s.patterns[1].at(9, 0, 4) = Cell { 0, 0, 0, 11, 3 };
    s.patterns[1].at(9, 1, 4) = Cell { 0, 0, 0, 13, 0x07 };
    const unsigned int rows = 3 + (10 - 5) + (64 - 7);
    EXPECT_EQ(lengthOf(s), rows * 6 * kTick);
}

TEST_F(TrackerPlayer, OneHundredTwentyEightOrdersPlayWhole)
{
    Song s = basicSong();
    s.orders.assign(128, 0);
    s.patterns[0].at(0, 0, 4) = Cell { 0, 0, 0, 13, 0x00 }; // each order plays one row
    EXPECT_EQ(lengthOf(s), 128u * 6 * kTick);
}

TEST_F(TrackerPlayer, AStreamWithoutAccurateTimeLoopsForEver)
{
    Song s = basicSong();
    s.patterns[0].at(0, 0, 4) = Cell { 0, 0, 0, 15, 1 }; // one tick a row: 64 ticks a song
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), 0, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, 0xFFFFFFFFu);
    TrackerSong* t = song(sound);
    renderFromStart(sound, kTick * (64 * 3 + 10));
    EXPECT_TRUE(t->playing);
    EXPECT_FALSE(t->finished);
    EXPECT_EQ(t->order, 0);
    EXPECT_EQ(t->row, 9);
}

TEST_F(TrackerPlayer, SeeksByPcmGoBothWaysAndByOrder)
{
    Song s = songOfPatterns(3);
    s.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 0, 0 };
    s.patterns[2].at(0, 0, 4) = Cell { 856, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), ZEVO_ACCURATETIME, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    TrackerSong* c = t;
    // Forward: whole ticks are played until the position is reached.
    ASSERT_EQ(c->mDescription.setposition(c, 0, 100 * kTick + 5, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(t->pcmPosition, 101 * kTick);
    EXPECT_EQ(t->row, 16);
    EXPECT_NE(t->channels[0]->currentVoice(), nullptr) << "the note of row 0 started on the way";
    // The same position again changes nothing.
    ASSERT_EQ(c->mDescription.setposition(c, 0, 101 * kTick, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(t->pcmPosition, 101 * kTick);
    // Backwards: restart, play up to the position, then every voice stops while the song goes on playing.
    ASSERT_EQ(c->mDescription.setposition(c, 0, 10 * kTick, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(t->pcmPosition, 10 * kTick);
    EXPECT_TRUE(t->playing);
    EXPECT_FALSE(t->finished);
    EXPECT_EQ(t->channels[0]->currentVoice(), nullptr);
    const std::vector<float> after = render(sound, kTick * 4);
    EXPECT_EQ(peak(after, 0, 0, kTick * 4), 0.0f) << "no note plays until the next one";
    // By order: the song continues at that order's first row.
    ASSERT_EQ(c->mDescription.setposition(c, 0, 2, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    const std::vector<float> mix = render(sound, kTick * 6);
    unsigned int orderNow = 0;
    EXPECT_EQ(t->getPosition(&orderNow, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    EXPECT_EQ(orderNow, 2u);
    EXPECT_GT(peak(mix, 0, kTick, kTick * 6), 0.05f) << "order 2's note plays";
    // Orders outside the list, and units without a meaning, are refused.
    EXPECT_EQ(c->mDescription.setposition(c, 0, 3, ZEVO_TIMEUNIT_SONGORDER), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(c->mDescription.setposition(c, 0, 300, ZEVO_TIMEUNIT_SONGORDER), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(c->mDescription.setposition(c, 0, 1, ZEVO_TIMEUNIT_MS), ZEVO_ERR_FORMAT);
    unsigned int length = 0;
    EXPECT_EQ(t->getLength(&length, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(t->getLength(&length, ZEVO_TIMEUNIT_SONGPATTERN), ZEVO_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(t->getLength(&length, ZEVO_TIMEUNIT_SONGROW), ZEVO_OK);
    EXPECT_EQ(length, 64u);
}

TEST_F(TrackerPlayer, TheMusicOperationsOfTheSoundObject)
{
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(basicSong()), 0, &sound), ZEVO_OK);
    int count = 0;
    EXPECT_EQ(sound->getMusicChannelCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(sound->getMusicChannelCount(nullptr), ZEVO_ERR_INVALID_PARAM);
    const struct
    {
        int channel;
        float level;
        ZEVO_RESULT result;
    } levels[] = { { 0, 0.5f, ZEVO_OK }, { 3, 1.0f, ZEVO_OK }, { 4, 0.5f, ZEVO_ERR_INVALID_PARAM },
                   { -1, 0.5f, ZEVO_ERR_INVALID_PARAM }, { 1, -0.1f, ZEVO_ERR_INVALID_PARAM },
                   { 1, 1.5f, ZEVO_ERR_INVALID_PARAM }, { 1, NAN, ZEVO_ERR_INVALID_PARAM } };
    for (const auto& c : levels) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(sound->setMusicChannelLevel(c.channel, c.level), c.result);
    }
    float level = 0.0f;
    EXPECT_EQ(sound->getMusicChannelLevel(0, &level), ZEVO_OK);
    EXPECT_FLOAT_EQ(level, 0.5f);
    EXPECT_EQ(sound->getMusicChannelLevel(1, &level), ZEVO_OK);
    EXPECT_FLOAT_EQ(level, 1.0f) << "refused levels change nothing";
    EXPECT_EQ(sound->getMusicChannelLevel(4, &level), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(sound->getMusicChannelLevel(0, nullptr), ZEVO_ERR_INVALID_PARAM);

    const struct
    {
        float set;
        float got;
    } scales[] = { { 2.0f, 2.0f }, { 1000.0f, 100.0f }, { 0.001f, 0.01f }, { -5.0f, 0.01f }, { 1.0f, 1.0f } };
    for (const auto& c : scales) {
        EXPECT_EQ(sound->setMusicTempoScale(c.set), ZEVO_OK);
        float scale = 0.0f;
        EXPECT_EQ(sound->getMusicTempoScale(&scale), ZEVO_OK);
        EXPECT_FLOAT_EQ(scale, c.got) << c.set;
    }

    // A WAV sound has no music callbacks.
    const unsigned char wav[] = { 'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0,
                                  0, 0, 1, 0, 2, 0 };
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = sizeof(wav);
    Sound* plain = nullptr;
    ASSERT_EQ(mSystem->createSound((const char*)wav, ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &info, &plain), ZEVO_OK);
    SoundI* w = SoundI::resolve(plain);
    mSounds.push_back(w);
    EXPECT_EQ(w->getMusicChannelCount(&count), ZEVO_ERR_FORMAT);
    EXPECT_EQ(w->setMusicChannelLevel(0, 0.5f), ZEVO_ERR_FORMAT);
    EXPECT_EQ(w->getMusicChannelLevel(0, &level), ZEVO_ERR_FORMAT);
    EXPECT_EQ(w->setMusicTempoScale(1.0f), ZEVO_ERR_FORMAT);
    float scale = 5.0f;
    EXPECT_EQ(w->getMusicTempoScale(&scale), ZEVO_ERR_FORMAT);
    EXPECT_EQ(scale, 0.0f);
}

TEST_F(TrackerPlayer, ChannelLevelAndTempoScaleShapeTheMix)
{
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    const std::vector<float> full = renderFromStart(sound, kTick * 6);
    ASSERT_EQ(t->setMusicChannelVolume(0, 0.5f), ZEVO_OK);
    const std::vector<float> half = renderFromStart(sound, kTick * 6);
    const float a = peak(full, 0, kTick * 2, kTick * 6), b = peak(half, 0, kTick * 2, kTick * 6);
    ASSERT_GT(a, 0.05f);
    EXPECT_NEAR(b / a, 0.5f, 0.01f);

    ASSERT_EQ(t->setMusicSpeed(2.0f), ZEVO_OK);
    EXPECT_EQ(t->samplesPerTick, (int)(kTick / 2));
    ASSERT_EQ(t->setMusicSpeed(1.5f), ZEVO_OK);
    EXPECT_EQ(t->samplesPerTick, (int)(48000.0f / (125 * 2 * 0.2f * 1.5f)));
    // Speed 0 gives full reads of silence and the song stands still.
    ASSERT_EQ(t->setMusicSpeed(0.0f), ZEVO_OK);
    const unsigned int before = t->pcmPosition;
    std::vector<float> quiet(kTick * 2, 1.0f);
    unsigned int done = 0;
    ASSERT_EQ(t->mDescription.read(t, quiet.data(), kTick, &done), ZEVO_OK);
    EXPECT_EQ(done, kTick);
    EXPECT_EQ(t->pcmPosition, before);
    EXPECT_EQ(peak(quiet, 0, 0, kTick), 0.0f);
}

TEST_F(TrackerPlayer, RandomWaveformsFollowTheSeed)
{
    // Vibrato on the random waveform (E43): each later tick's period delta is (4 × random / 128) × 4 with the
    // random byte from the song's generator, seeded from the system's next value at the song's first start.
    // The vibrato is in order 1, past what the stream's first fill renders, so the generator is untouched
    // when the open returns.
    Song s = songOfPatterns(2);
    s.patterns[1].at(0, 0, 4) = Cell { 856, 1, 0, 14, 0x43 };
    for (int r = 1; r < 4; r++)
        s.patterns[1].at(r, 0, 4) = Cell { 0, 0, 0, 4, 0x84 };
    s.samples[0].frames = cycle(8, 100);
    s.samples[0].loopLength = 8;
    SystemI* system = (SystemI*)mSystem;
    uint32_t engineState[4];
    memcpy(engineState, system->mRandomState, sizeof(engineState));
    auto step = [](uint32_t* st) {
        const uint32_t t = st[0] ^ (st[0] << 11);
        st[0] = st[1];
        st[1] = st[2];
        st[2] = st[3];
        st[3] = st[3] ^ (st[3] >> 19) ^ t ^ (t >> 8);
        return st[3];
    };
    const uint32_t seed = step(engineState);
    uint32_t songState[4] = { seed, ~seed, seed * 572572263u, (~seed) * 0xA8215EC9u };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    EXPECT_EQ(memcmp(t->randomState, songState, sizeof(songState)), 0);
    ASSERT_EQ(t->mDescription.setposition(t, 0, 1, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    const std::vector<float> mix = render(sound, kTick * 24);
    int checked = 0;
    for (int tk = 7; tk < 24; tk++) {
        if (tk % 6 == 0)
            continue; // the first tick of a row clears the delta
        const int value = (int)(step(songState) & 0xFF);
        // Later ticks before this one: only they move the position on.
        const int k = tk - 6 - tk / 6;
        const int signedPosition = (k * 8 + 32) % 64 - 32;
        const int d = (4 * value / 128) * 4;
        const int period = 3424 + (signedPosition < 0 ? -d : d);
        const double expected = 14317056.0 / period / 8;
        const double hz = measureFrequency(mix, 0, tk * kTick + 40, (tk + 1) * kTick);
        EXPECT_NEAR(hz, expected, expected * 0.005) << "tick " << tk;
        checked++;
    }
    EXPECT_GT(checked, 10);
}

// What the player decides where the formats leave it open, and the mends, on MOD songs.
TEST_F(TrackerPlayer, SettledAndMendedCases)
{
    // Non-finite tempo factors are refused.
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(basicSong()), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    EXPECT_EQ(t->setMusicSpeed(INFINITY), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(t->setMusicSpeed(NAN), ZEVO_ERR_INVALID_PARAM);
    float scale = 0.0f;
    EXPECT_EQ(t->getMusicSpeed(&scale), ZEVO_OK);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    // A tick never lasts less than one sample.
    t->bpm = 65535;
    ASSERT_EQ(t->setMusicSpeed(100.0f), ZEVO_OK);
    EXPECT_EQ(t->samplesPerTick, 1);
    // A stopped song writes silence.
    ASSERT_EQ(t->setMusicSpeed(1.0f), ZEVO_OK);
    t->stop();
    std::vector<float> out(64, 1.0f);
    unsigned int done = 0;
    ASSERT_EQ(t->mDescription.read(t, out.data(), 32, &done), ZEVO_OK);
    EXPECT_EQ(done, 32u);
    EXPECT_EQ(peak(out, 0, 0, 32), 0.0f);
    EXPECT_EQ(peak(out, 1, 0, 32), 0.0f);

    // An empty order list is refused.
    Song empty = basicSong();
    empty.orders.clear();
    SoundI* refused = nullptr;
    EXPECT_NE(open(writeMod(empty), 0, &refused), ZEVO_OK);

    // A sample longer than the file is cut to what the file holds; a loop start past the end is a one-shot.
    Song cut = basicSong();
    cut.samples[0].frames.assign(4000, 50);
    cut.samples[0].loopStart = 3000;
    cut.samples[0].loopLength = 200;
    Bytes bytes = writeMod(cut);
    bytes.resize(bytes.size() - 3500); // 500 bytes of the sample stay
    SoundI* shortFile = nullptr;
    ASSERT_EQ(open(bytes, 0, &shortFile), ZEVO_OK);
    TrackerSample* smp = song(shortFile)->samples[0];
    unsigned int length = 0;
    ASSERT_NE(smp->sound, nullptr);
    EXPECT_EQ(smp->sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, 500u);
    EXPECT_EQ(smp->loopStart, 0u);
    EXPECT_EQ(smp->loopLength, 500u);
    unsigned int mode = 0;
    EXPECT_EQ(smp->sound->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & ZEVO_LOOP_DISABLED);
}

TEST_F(TrackerPlayer, ANewNoteFadesTheOldOneOnTheOtherEngineChannel)
{
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 0, 0 };
    s.patterns[0].at(1, 0, 4) = Cell { 428, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    renderFromStart(sound, kTick);
    TrackerVoice* v = t->channels[0]->currentVoice();
    ASSERT_NE(v, nullptr);
    ChannelI* first = v->engineChannel;
    EXPECT_EQ(first, &t->engineChannels[v->index]);
    renderFromStart(sound, 0);
    render(sound, kTick * 7);
    ASSERT_EQ(t->channels[0]->currentVoice(), v);
    EXPECT_EQ(v->engineChannel, &t->engineChannels[v->index + t->numVoices]);
    float volume = 1.0f;
    EXPECT_EQ(t->engineChannels[v->index].getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.0f) << "the first note fades to 0";
}

// A song created as a sample is rendered whole at creation: its length is the scan's, its data the song.
TEST_F(TrackerPlayer, ASongDecodesIntoASample)
{
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 8, 0x40 };
    s.patterns[0].at(0, 1, 4) = Cell { 0, 0, 0, 15, 2 }; // two ticks a row: 128 ticks
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(s), ZEVO_CREATESAMPLE, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, 128 * kTick);
    int type = 0, format = 0, channels = 0, bits = 0;
    ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_SOUND_TYPE_MOD);
    EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(channels, 2);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, length * 8, &p1, &p2, &l1, &l2), ZEVO_OK);
    ASSERT_EQ(l1, length * 8);
    const std::vector<float> mix((const float*)p1, (const float*)p1 + (size_t)length * 2);
    sound->unlock(p1, p2, l1, l2);
    const double expected = 14317056.0 / 3424 / 8;
    EXPECT_NEAR(measureFrequency(mix, 0, kTick, 100 * kTick), expected, expected * 0.005);
}

// A few bytes of patterns can describe hours of music. As a sample every second of it would be held, so a song
// that renders to more than a sample of a song may hold is refused before the sample is made; as a stream the
// same song opens, with its whole length. MOD, S3M and XM share one open; IT has one of its own.
TEST_F(TrackerPlayer, ASongTooLongForASampleIsRefusedBeforeItIsMade)
{
    // Speed 31 at 32 BPM (3750 samples a tick), every row delayed 15 rows more: 64 × 16 × 31 ticks, 119,040,000
    // samples, 952 MB as stereo float.
    const unsigned int ticks = 64 * 16 * 31;
    const unsigned int length = ticks * 3750;
    Song mod = basicSong(4, 8);
    mod.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 15, 31 };
    mod.patterns[0].at(0, 1, 4) = Cell { 0, 0, 0, 15, 32 };
    Song it = basicSong(4, 8);
    it.globalVolume = 128;
    it.patterns[0].at(0, 0, 4) = Cell { 61, 1, 0, 1, 31 };
    it.patterns[0].at(0, 1, 4) = Cell { 0, 0, 0, 20, 32 };
    for (int row = 0; row < 64; row++) {
        mod.patterns[0].at(row, 2, 4) = Cell { 0, 0, 0, 14, 0xEF };
        it.patterns[0].at(row, 2, 4) = Cell { 0, 0, 0, 19, 0xEF };
    }
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = { { "MOD", writeMod(mod) }, { "IT", writeIT(it) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 4096u);
        SoundI* sound = nullptr;
        EXPECT_EQ(open(c.bytes, ZEVO_CREATESAMPLE, &sound), ZEVO_ERR_MEMORY);
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(lengthOfBytes(c.bytes), length);
    }
    EXPECT_GT((unsigned long long)length * 8, TrackerSong::kMaxRenderedSongBytes);
}

// Within the memory bound a song can still play many voices for long: as a sample it would be mixed whole inside
// createSound. The voices that play times the frames they play are bounded as it renders; past the bound the
// open fails with a clear error instead of blocking, and as a stream the same song opens.
TEST_F(TrackerPlayer, ASongOfManyVoicesForLongIsRefusedAsASample)
{
    // Speed 31 at 32 BPM (3750 samples a tick), 16 rows: 1,860,000 samples, 14.9 MB as stereo float. Every channel
    // holds a looped note for the whole song.
    const unsigned int length = 16 * 31 * 3750;
    const struct
    {
        const char* name;
        int channels;
        bool refused;
    } cases[] = { { "4 voices: 7.4 million voice samples", 4, false },
                  { "32 voices: 59.5 million voice samples", 32, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song it = basicSong(c.channels, 8);
        it.globalVolume = 128;
        for (int channel = 0; channel < c.channels; channel++)
            it.patterns[0].at(0, channel, c.channels) = Cell { 61, 1, 0, 0, 0 };
        it.patterns[0].at(0, 0, c.channels) = Cell { 61, 1, 0, 1, 31 };
        it.patterns[0].at(0, 1, c.channels) = Cell { 61, 1, 0, 20, 32 };
        it.patterns[0].at(15, 0, c.channels) = Cell { 0, 0, 0, 3, 0 };
        const Bytes bytes = writeIT(it);
        ASSERT_LT(bytes.size(), 4096u);
        ASSERT_EQ(lengthOfBytes(bytes), length);
        ASSERT_LE((unsigned long long)length * 8, TrackerSong::kMaxRenderedSongBytes) << "within the memory bound";
        ZevoTest::LogCapture errors(ZEVO_DEBUG_ERROR);
        SoundI* sound = nullptr;
        EXPECT_EQ(open(bytes, ZEVO_CREATESAMPLE, &sound), c.refused ? ZEVO_ERR_MEMORY : ZEVO_OK);
        EXPECT_EQ(sound == nullptr, c.refused);
        EXPECT_EQ(errors.contains("more voices for longer than a sample of a song may take to render"), c.refused);
        SoundI* stream = nullptr;
        EXPECT_EQ(open(bytes, ZEVO_CREATESTREAM, &stream), ZEVO_OK);
    }
}

TEST_F(TrackerPlayer, AStreamPlaysThroughTheWavWriter)
{
    ZevoTest::TempFolder folder;
    const std::string path = folder.file("song.wav");
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    ASSERT_EQ(system->setDriver(4), ZEVO_OK);
    ASSERT_EQ(system->init(16, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)path.c_str()), ZEVO_OK);
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { 856, 1, 0, 8, 0x40 }; // centre pan
    const Bytes bytes = writeMod(s);
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = (unsigned int)bytes.size();
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound((const char*)bytes.data(), ZEVO_OPENMEMORY | ZEVO_CREATESTREAM | ZEVO_MODE_2D,
                                  &info, &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    for (int i = 0; i < 60; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    const std::vector<float> mix = ZevoTest::readFloatData(path);
    ASSERT_GT(mix.size(), (size_t)kRate);
    const double hz = measureFrequency(mix, 0, kRate / 4, kRate / 2);
    EXPECT_NEAR(hz, 14317056.0 / 3424 / 8, 14317056.0 / 3424 / 8 * 0.005);
    EXPECT_NEAR(peak(mix, 0, kRate / 4, kRate / 2), peak(mix, 1, kRate / 4, kRate / 2), 1e-3f);
}

// A song streams while another thread changes its channel levels and tempo scale.
TEST_F(TrackerPlayer, LevelsAndTempoChangeWhileRendering)
{
    Song s = basicSong(4, 8);
    for (int r = 0; r < 64; r += 4)
        s.patterns[0].at(r, r / 4 % 4, 4) = Cell { 856, 1, 0, 0, 0 };
    // The same notes as an IT song (notes + 1 from C-5 on).
    Song it = basicSong(4, 8);
    for (int r = 0; r < 64; r += 4)
        it.patterns[0].at(r, r / 4 % 4, 4) = Cell { 61, 1, 0, 0, 0 };
    for (const Bytes& bytes : { writeMod(s), writeIT(it) }) {
        SoundI* sound = nullptr;
        ASSERT_EQ(open(bytes, 0, &sound), ZEVO_OK);
        std::atomic<bool> stopNow(false);
        std::thread changer([&] {
            int i = 0;
            while (!stopNow.load()) {
                sound->setMusicChannelLevel(i % 4, (float)(i % 10) / 10.0f);
                sound->setMusicTempoScale(0.5f + (float)(i % 4) * 0.5f);
                i++;
            }
        });
        for (int i = 0; i < 50; i++)
            render(sound, 2048);
        stopNow.store(true);
        changer.join();
    }
}

} // namespace
