// S3M songs written by the test writer: header, orders, channels and pans, sample data, pitch, volume and the
// S3M effects.
#include "tracker_test_support.h"

#include "zevo_codec_s3m.h"
#include "zevo_sound.h"

#include <math.h>

using namespace Zevo;
using namespace TrackerTest;

namespace {

// Builds small S3M songs in memory, writes them with writeS3M, opens the bytes in the song player
// and compares the outcome with values worked out by hand. Tests of sound render a number of ticks
// and measure the peak or frequency within one tick; the volume tests divide by a reference render
// of the same note, so the mixer's own gain cancels out. Other tests open a song and read the
// loaded TrackerSong, or compare its scanned length in samples. In the cells an effect is its
// letter's place in the alphabet: A is 1, D is 4, V is 22.
class TrackerS3M : public TrackerFixture
{
protected:
    std::vector<float> play(const Song& song, int ticks, SoundI** out = nullptr)
    {
        return playBytes(writeS3M(song), ticks, out);
    }
    unsigned int lengthOf(const Song& song) { return lengthOfBytes(writeS3M(song)); }
};

// An S3M note byte holds the octave in its high four bits and the semitone in the low four, so
// 0x40 is C-4 and 0x50 is C-5.
constexpr int kNoteC4 = 0x40;
// C-4 with a base frequency of 8363 Hz: quarter period 1712, 14317056 / 1712 Hz, over an 8-frame cycle.
double toneOf(int quarterPeriod) { return 14317056.0 / quarterPeriod / 8.0; }
// Four channels and an 8-frame sample cycle; toneOf divides by the same 8, so the two must change
// together.
Song s3mSong() { return basicSong(4, 8); }

TEST_F(TrackerS3M, CFourPlaysAtTheSampleRate)
{
    Song s = s3mSong();
    s.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 0, 0 };
    // Channel 1 is panned right by default, so this note can be measured on its own in the right
    // output while channel 0 sounds on the left.
    s.patterns[0].at(0, 1, 4) = Cell { 0x50, 1, 0, 0, 0 };
    const std::vector<float> mix = play(s, 4);
    EXPECT_NEAR(tickHz(mix, 2), toneOf(1712), toneOf(1712) * 0.005);
    // Channel 1 (right) plays C-5 an octave up.
    EXPECT_NEAR(measureFrequency(mix, 1, 2 * kTick + 30, 3 * kTick), toneOf(856), toneOf(856) * 0.005);
    // A base frequency of 16726 Hz halves the period.
    s.samples[0].baseFrequency = 16726;
    // 16726 is 2 × 8363, so the quarter period falls from 1712 to 856 and the same note sounds an
    // octave higher, about 2091 Hz instead of 1045 Hz.
    const std::vector<float> fast = play(s, 4);
    EXPECT_NEAR(tickHz(fast, 2), toneOf(856), toneOf(856) * 0.005);
}

TEST_F(TrackerS3M, HeaderOrdersAndChannels)
{
    // Markers and end entries are dropped from the order list.
    Song s = s3mSong();
    s.patterns.emplace_back(64, 4);
    s.patterns.emplace_back(64, 4);
    // The 255 in the middle does not end the list: order 2 behind it is kept, which leaves the
    // three orders 0, 1, 2.
    s.orders = { 0, 254, 1, 255, 2 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeS3M(s), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    EXPECT_EQ(t->numOrders, 3);
    EXPECT_EQ(t->orderList[0], 0);
    EXPECT_EQ(t->orderList[1], 1);
    EXPECT_EQ(t->orderList[2], 2);
    int count = 0;
    EXPECT_EQ(sound->getMusicChannelCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 4);
    // Channel settings 0..7 pan left, 8..15 right; a pan table overrides them; a mono song pans centre.
    EXPECT_EQ(t->defaultPan[0], 0);
    EXPECT_EQ(t->defaultPan[1], 255);
    Song panned = s3mSong();
    // Bit 0x10 marks an entry as valid and the low four bits are the pan in steps of 16: 0x13
    // gives 0x30 and 0x1C gives 0xC0. In 0x05 the bit is clear, so its 5 is ignored.
    panned.s3mPanTable = { 0x13, 0x1C, 0x05, 0x00 };
    ASSERT_EQ(open(writeS3M(panned), 0, &sound), ZEVO_OK);
    EXPECT_EQ(song(sound)->defaultPan[0], 0x30);
    EXPECT_EQ(song(sound)->defaultPan[1], 0xC0);
    EXPECT_EQ(song(sound)->defaultPan[2], 0) << "entries without bit 0x10 keep the setting's pan";
    // Bit 0x80 of the master volume means stereo. With it clear the song is mono, and the centre
    // pan wins even over the pan table that is still set.
    panned.s3mMasterVolume = 0x30;
    ASSERT_EQ(open(writeS3M(panned), 0, &sound), ZEVO_OK);
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(song(sound)->defaultPan[c], 128);
}

TEST_F(TrackerS3M, SampleDataAreSignedAndStereoIsInterleaved)
{
    Song s = s3mSong();
    Sample stereo;
    stereo.stereo = true;
    // Left repeats every 100 frames and right every 80, starting at -50 and 40, so swapped or
    // non-interleaved channels would fail the comparison. All values fit a signed byte.
    for (int i = 0; i < 1000; i++) {
        stereo.frames.push_back(i % 100 - 50);
        stereo.frames.push_back(40 - i % 80);
    }
    s.samples.push_back(stereo);
    Sample wide;
    wide.sixteenBit = true;
    for (int i = 0; i < 300; i++)
        wide.frames.push_back(i * 100 - 15000);
    // The song already has one sample, so the stereo one is at index 1 and the 16-bit one at index
    // 2.
    s.samples.push_back(wide);
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeS3M(s), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    ASSERT_EQ(t->numSamples, 3);
    {
        SoundI* data = t->samples[1]->sound;
        ASSERT_NE(data, nullptr);
        unsigned int frames = 0;
        data->getLength(&frames, ZEVO_TIMEUNIT_PCM);
        EXPECT_EQ(frames, 1000u);
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        // The lock counts bytes: 1000 frames × 2 channels × 1 byte is 2000. The 16-bit sample
        // below needs 300 × 2, or 600.
        ASSERT_EQ(data->lock(0, 2000, &p1, &p2, &l1, &l2), ZEVO_OK);
        ASSERT_EQ(l1, 2000u);
        for (int i = 0; i < 2000; i++)
            ASSERT_EQ(((const int8_t*)p1)[i], stereo.frames[(size_t)i]) << i;
        data->unlock(p1, p2, l1, l2);
    }
    {
        SoundI* data = t->samples[2]->sound;
        ASSERT_NE(data, nullptr);
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        ASSERT_EQ(data->lock(0, 600, &p1, &p2, &l1, &l2), ZEVO_OK);
        for (int i = 0; i < 300; i++)
            ASSERT_EQ(((const int16_t*)p1)[i], wide.frames[(size_t)i]) << i;
        data->unlock(p1, p2, l1, l2);
    }
}

TEST_F(TrackerS3M, VolumesFollowTheS3MFormula)
{
    Song base = s3mSong();
    base.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 0, 0 };
    const float full = tickPeak(play(base, 3), 2);
    ASSERT_GT(full, 0.05f);
    // The ratio is the expected peak at the given tick over the full-volume peak, and the second
    // cell goes in row 1. The volume field holds the volume plus one, with 0 for none, so 33 is
    // volume 32. Regular slides run on later ticks: D04 has run three times by tick 3, 64 - 3 × 4
    // = 52, while the fine slide DF4 runs once and leaves 60. The parameter 0x72 retriggers every
    // 2 ticks and halves the volume, so tick 2 reads 0.5.
    const struct
    {
        const char* name;
        Cell cell;
        int tick;
        float ratio;
        int globalVolume;
        Cell second;
    } cases[] = {
        { "volume column 32", Cell { kNoteC4, 1, 33, 0, 0 }, 2, 0.5f, 64, {} },
        { "V20 halves the global volume", Cell { kNoteC4, 1, 0, 22, 0x20 }, 2, 0.5f, 64, {} },
        { "header global volume 16", Cell { kNoteC4, 1, 0, 0, 0 }, 2, 0.25f, 16, {} },
        { "D04 slides down 4 on later ticks", Cell { kNoteC4, 1, 0, 4, 0x04 }, 3, 52.0f / 64.0f, 64, {} },
        { "D40 up, not past 64", Cell { kNoteC4, 1, 33, 4, 0x40 }, 3, 44.0f / 64.0f, 64, {} },
        { "DF4 fine down on the first tick", Cell { kNoteC4, 1, 0, 4, 0xF4 }, 3, 60.0f / 64.0f, 64, {} },
        { "D4F fine up on the first tick", Cell { kNoteC4, 1, 33, 4, 0x4F }, 3, 36.0f / 64.0f, 64, {} },
        { "Q61 retriggers at volume 0", Cell { kNoteC4, 1, 0, 17, 0x61 }, 2, 0.0f, 64, {} },
        { "Q71 halves on each retrigger", Cell { kNoteC4, 1, 0, 17, 0x72 }, 2, 0.5f, 64, {} },
        { "SC2 cuts on tick 2", Cell { kNoteC4, 1, 0, 19, 0xC2 }, 3, 0.0f, 64, {} },
        { "note cut", Cell { kNoteC4, 1, 0, 0, 0 }, 7, 0.0f, 64, Cell { 254, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = base;
        s.globalVolume = c.globalVolume;
        s.patterns[0].at(0, 0, 4) = c.cell;
        s.patterns[0].at(1, 0, 4) = c.second;
        // Eight ticks reach past row 0 (ticks 0 to 5) into row 1, where the note cut takes effect
        // on tick 6 and is measured on tick 7.
        EXPECT_NEAR(tickPeak(play(s, 8), c.tick) / full, c.ratio, 0.02f);
    }
    // Tremor I11: on for 2 ticks, off for 2 (x + 1 and y + 1), counting from the first tick.
    Song t = base;
    t.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 9, 0x11 };
    const std::vector<float> mix = play(t, 6);
    // The cycle is 2 + 2 = 4 ticks long, so ticks 4 and 5 sound again. The loop starts at tick 1,
    // and entry 0 just keeps the index equal to the tick.
    const float expected[6] = { 1, 1, 0, 0, 1, 1 };
    for (int k = 1; k < 6; k++)
        EXPECT_NEAR(tickPeak(mix, k) / full, expected[k], 0.02f) << "tick " << k;
}

TEST_F(TrackerS3M, FirstTickSlidesWithTrackerVersion300OrFlag)
{
    // The last two cases set one condition each, which shows that either is enough. D05 then takes
    // 64 to 59 already on tick 0, where it otherwise stays at 64 until tick 1.
    const struct
    {
        int flags;
        int version;
        float ratio; // over tick 0, after the ramp
    } cases[] = { { 0, 0x1320, 1.0f }, { 0x40, 0x1320, 59.0f / 64.0f }, { 0, 300, 59.0f / 64.0f } };
    Song base = s3mSong();
    base.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 0, 0 };
    const float full = tickPeak(play(base, 2), 0);
    ASSERT_GT(full, 0.05f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Song s = base;
        s.s3mFlags = c.flags;
        s.s3mVersion = c.version;
        s.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 4, 0x05 };
        EXPECT_NEAR(tickPeak(play(s, 2), 0) / full, c.ratio, 0.02f);
    }
}

TEST_F(TrackerS3M, PitchEffects)
{
    struct Case
    {
        const char* name;
        Cell cell;
        int ticks;
        // Gives the expected quarter period for a tick. A plain function pointer will do because
        // the lambdas below capture nothing.
        int (*period)(int tick);
    };
    // Regular slides and fine slides move the quarter period by 4 per parameter unit (E04 by 16 a
    // tick, EF2 by 8 once), extra fine slides by 1 (EE4 by 4). The arpeggio cycles through the
    // base note, 4 semitones up and 7 up.
    const Case cases[] = {
        { "E04 slides down 16 a tick", Cell { kNoteC4, 1, 0, 5, 0x04 }, 6, [](int t) { return 1712 + 16 * t; } },
        { "F04 slides up", Cell { kNoteC4, 1, 0, 6, 0x04 }, 6, [](int t) { return 1712 - 16 * t; } },
        { "EF2 fine down 8 once", Cell { kNoteC4, 1, 0, 5, 0xF2 }, 6, [](int) { return 1712 + 8; } },
        { "EE4 extra fine down 4 once", Cell { kNoteC4, 1, 0, 5, 0xE4 }, 6, [](int) { return 1712 + 4; } },
        { "J47 arpeggio", Cell { kNoteC4, 1, 0, 10, 0x47 }, 6,
          [](int t) { return t % 3 == 1 ? 1356 : t % 3 == 2 ? 1140 : 1712; } },
        { "U8F fine vibrato", Cell { kNoteC4, 1, 0, 21, 0x8F }, 6,
          [](int t) {
              // The table position moves on each later tick, starting at 0 on tick 1. At depth 15,
              // ticks 1 to 5 add 0, 21, 29, 21 and 0: tick 2 is 15 × 180 >> 7 = 21. Six ticks end
              // before the negative half of the wave.
              const int sine[4] = { 0, 180, 255, 180 };
              const int k = t - 1;
              return 1712 + (15 * sine[k % 4] >> 7);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = s3mSong();
        s.patterns[0].at(0, 0, 4) = c.cell;
        const std::vector<float> mix = play(s, c.ticks);
        // Starting at 1 is required: the vibrato formula indexes its table with tick - 1, which at
        // tick 0 would read before the array.
        for (int t = 1; t < c.ticks; t++) {
            const double expected = toneOf(c.period(t));
            EXPECT_NEAR(tickHz(mix, t), expected, expected * 0.005) << "tick " << t;
        }
    }
    // F slides that take the period to 0 or below stop the note.
    Song s = s3mSong();
    // 0xDF is 223, a regular slide of 892 a tick: 1712 falls to 820 on tick 1, which still sounds,
    // and would be -72 on tick 2. Silence is checked at tick 4, well after the stop.
    s.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 6, 0xDF };
    const std::vector<float> mix = play(s, 6);
    EXPECT_GT(tickPeak(mix, 1), 0.05f);
    EXPECT_LT(tickPeak(mix, 4), 1e-4f);
}

TEST_F(TrackerS3M, EdgeCases)
{
    // O past the loop end: the note does not start.
    Song offset = s3mSong();
    // An offset counts in units of 256 frames. O03 starts at 768, past the 600 frames; O02 starts
    // at 512 and leaves 88 frames to play, which is why the peak is taken over the whole render.
    offset.samples[0].frames.assign(600, 50);
    offset.samples[0].loopLength = 0;
    offset.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 15, 0x03 };
    EXPECT_EQ(peak(play(offset, 4), 0, 0, 4 * kTick), 0.0f);
    offset.patterns[0].at(0, 0, 4) = Cell { kNoteC4, 1, 0, 15, 0x02 };
    EXPECT_GT(peak(play(offset, 4), 0, 0, 4 * kTick), 0.05f);

    // T below 32 and A00 are ignored; a negative header speed takes 6; header speed and tempo count.
    const unsigned int row6 = 6 * kTick;
    // Lengths are in samples. At tempo 150 a tick lasts 48000 / (150 × 0.4) = 800 samples, so
    // speed 3 gives 64 × 3 × 800 = 153,600.
    const struct
    {
        const char* name;
        int speed, tempo;
        Cell cell;
        unsigned int expected;
    } lengths[] = {
        { "T1F ignored", 6, 125, Cell { 0, 0, 0, 20, 0x1F }, 64 * row6 },
        { "A00 ignored", 6, 125, Cell { 0, 0, 0, 1, 0x00 }, 64 * row6 },
        { "A03", 6, 125, Cell { 0, 0, 0, 1, 0x03 }, 64 * 3 * kTick },
        { "header speed 3 tempo 150", 3, 150, Cell {}, 64 * 3 * 800 },
        { "negative header speed", -3, 125, Cell {}, 64 * row6 },
        { "B and C in one row: B's order, C's row", 6, 125, Cell { 0, 0, 0, 2, 0 }, 64 * row6 },
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.name);
        Song s = s3mSong();
        s.speed = c.speed;
        s.tempo = c.tempo;
        s.patterns[0].at(0, 1, 4) = c.cell;
        // Effect 2 selects the case that needs two cells in one row. It builds them here and
        // checks its own length, rows 0 to 10, instead of the table's.
        if (c.cell.effect == 2) {
            // Row 10: B00 and C05 go to order 0 row 5 (played before): the song ends after row 10.
            s.patterns[0].at(0, 1, 4) = Cell {};
            s.patterns[0].at(10, 1, 4) = Cell { 0, 0, 0, 2, 0x00 };
            s.patterns[0].at(10, 2, 4) = Cell { 0, 0, 0, 3, 0x05 };
            EXPECT_EQ(lengthOf(s), 11 * row6);
            continue;
        }
        EXPECT_EQ(lengthOf(s), c.expected);
    }

    // With accurate time an order seek plays through to the order; past the list it is refused.
    Song two = s3mSong();
    two.patterns.emplace_back(64, 4);
    two.orders = { 0, 1 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeS3M(two), ZEVO_ACCURATETIME, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    ASSERT_EQ(t->mDescription.setposition(t, 0, 1, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    EXPECT_EQ(t->order, 1);
    // The seek plays whole ticks from the start: 64 rows of 5760 samples, then the one tick that
    // enters order 1, 369,600 in all.
    EXPECT_EQ(t->pcmPosition, 64 * row6 + kTick) << "order 1 is reached on its first tick";
    EXPECT_EQ(t->mDescription.setposition(t, 0, 2, ZEVO_TIMEUNIT_SONGORDER), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(TrackerS3M, RefusedHeaders)
{
    // Each case spoils one property of a song that is otherwise ordinary. The parapointer case
    // keeps 99 instruments, below the refused 100, and reaches its total with 262 patterns: 99 +
    // 262 = 361.
    const struct
    {
        const char* name;
        int orders, instruments, patterns;
        bool signature;
    } cases[] = {
        { "257 orders", 257, 1, 1, true },       { "100 instruments", 1, 100, 1, true },
        { "361 parapointers", 1, 99, 262, true }, { "no orders", 0, 1, 1, true },
        { "no SCRM", 1, 1, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = s3mSong();
        // A count of 0 leaves the list empty, and the other counts repeat pattern 0, which exists
        // in every case.
        s.orders.assign((size_t)c.orders, 0);
        s.samples.resize((size_t)c.instruments, s.samples[0]);
        while ((int)s.patterns.size() < c.patterns)
            s.patterns.emplace_back(64, 4);
        Bytes bytes = writeS3M(s);
        // The SCRM signature starts at byte 44 of an S3M header, so changing its first letter is
        // enough to spoil it.
        if (!c.signature)
            bytes[44] = 'X';
        SoundI* sound = nullptr;
        // Any error passes; the test does not depend on which code a refusal returns.
        EXPECT_NE(open(bytes, 0, &sound), ZEVO_OK);
    }
}

} // namespace
