// MOD songs written by the test writer: signatures, the sample and pattern layout, pitch per tick for the
// period effects, volume and pan.
#include "tracker_test_support.h"

#include "zevo_channeli.h"
#include "zevo_codec_mod.h"
#include "zevo_sound.h"

#include <functional>
#include <math.h>

using namespace Zevo;
using namespace TrackerTest;

namespace {

// Tests build a MOD song in memory, open it and mostly judge the rendered audio: each takes the
// pitch or peak of single ticks from the mix and compares it with a value worked out by hand. The
// songs here run at six ticks a row, so row r begins at tick 6r and tick 7 is the second tick of
// row 1. Where sound alone cannot show the result, a test reads the opened song's voices and
// samples instead.
class TrackerMod : public TrackerFixture
{
protected:
    /// Renders a one-channel-used song from the start for `ticks` ticks.
    std::vector<float> play(const Song& song, int ticks, SoundI** out = nullptr)
    {
        // A test that passes `out` can go on rendering the same sound from where these ticks end.
        return playBytes(writeMod(song), ticks, out);
    }
};

// Amiga period 856 is note 37, whose quarter period 3424 plays at 14317056 / 3424 Hz; the test sample is one
// cycle of 8 frames.
constexpr int kPeriodC = 856;
// Halving the period doubles the tone: 3424 gives about 522.7 Hz and 1712 about 1045.3 Hz.
double toneOf(int quarterPeriod) { return 14317056.0 / quarterPeriod / 8.0; }

TEST_F(TrackerMod, SignaturesGiveTheirChannelCounts)
{
    const struct
    {
        const char* signature;
        int channels; // 0: refused
    } cases[] = { { "M.K.", 4 }, { "M!K!", 4 }, { "FLT4", 4 }, { "6CHN", 6 }, { "8CHN", 8 }, { "12CH", 12 },
                  { "3CHN", 3 }, { "0CHN", 0 }, { "33CH", 0 }, { "XXXX", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        // A refused signature still gets a well-formed four-channel song, so the signature is what
        // the open has to reject.
        Song s = basicSong(c.channels ? c.channels : 4);
        s.signature = c.signature;
        SoundI* sound = nullptr;
        const ZEVO_RESULT result = open(writeMod(s), 0, &sound);
        if (!c.channels) {
            EXPECT_NE(result, ZEVO_OK);
            continue;
        }
        ASSERT_EQ(result, ZEVO_OK);
        int count = 0;
        EXPECT_EQ(sound->getMusicChannelCount(&count), ZEVO_OK);
        EXPECT_EQ(count, c.channels);
    }
}

TEST_F(TrackerMod, PeriodEffectsSetThePitchOfEveryTick)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Cell>> cells; // (row, channel 0 cell)
        int ticks;
        std::function<int(int tick)> period; // expected quarter period during a tick (0: not checked)
    };
    const int sine[32] = { 0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                           255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97, 74, 49, 24 };
    // Expected values are quarter periods, so a slide parameter counts four times: 108 moves 8 × 4
    // = 32 a tick and reaches 3264 on tick 5. Ordinary slides leave a row's first tick alone,
    // while E14 and E22 act once, on that tick, by 16 and 8. The arpeggio values are periods 720
    // and 570 times four, three and seven semitones above 856.
    const Case cases[] = {
        { "portamento up 108", { { 0, Cell { kPeriodC, 1, 0, 1, 0x08 } } }, 6, [](int t) { return 3424 - 32 * t; } },
        { "portamento down 210", { { 0, Cell { kPeriodC, 1, 0, 2, 0x10 } } }, 6, [](int t) { return 3424 + 64 * t; } },
        { "tone portamento 3 to note 428, stopping at the target",
          { { 0, Cell { kPeriodC, 1, 0, 0, 0 } }, { 1, Cell { 428, 1, 0, 3, 0x40 } }, { 2, Cell { 0, 0, 0, 3, 0 } },
            { 3, Cell { 0, 0, 0, 3, 0 } } },
          24,
          [](int t) {
              if (t < 6)
                  return 3424;
              // 256 per later tick from row 1 on, never past 1712.
              const int steps = (t / 6 - 1) * 5 + t % 6;
              // Each row adds five steps, not six, because its first tick does not slide. Tick 11
              // has 5 steps and gives 2144, tick 12 still gives 2144, tick 13 gives 1888, and tick
              // 14 would give 1632 but stops at 1712. Rows 2 and 3 carry parameter 0 and go on at
              // row 1's speed.
              const int p = 3424 - 256 * steps;
              return p < 1712 ? 1712 : p;
          } },
        { "vibrato 44F",
          { { 0, Cell { kPeriodC, 1, 0, 4, 0x4F } }, { 1, Cell { 0, 0, 0, 4, 0x4F } } },
          12,
          [sine](int t) {
              if (t % 6 == 0)
                  return 3424;
              // The count runs on across rows, so the wave is not restarted by row 1: tick 7 has k
              // = 5, not 0.
              const int k = t - 1 - t / 6; // later ticks before this one
              // Wraps the position into -32 to 31, the sign choosing the half of the wave: k = 1
              // gives 4, k = 8 gives -32 and k = 9 gives -28.
              const int position = (4 * k + 32) % 64 - 32;
              // The division truncates before the scaling to quarter periods, and the order
              // matters: position 4 gives 15 × 97 / 128 = 11, then 44, where multiplying first
              // would give 45. Masking -28 with 31 also gives index 4, so tick 11 expects 3424 -
              // 44 = 3380.
              const int d = (15 * sine[position & 31] / 128) * 4;
              return 3424 + (position < 0 ? -d : d);
          } },
        { "arpeggio 037",
          { { 0, Cell { kPeriodC, 1, 0, 0, 0x37 } } },
          6,
          [](int t) { return t % 3 == 1 ? 2880 : t % 3 == 2 ? 2280 : 3424; } },
        { "fine slides E14 and E22 on the first tick",
          { { 0, Cell { kPeriodC, 1, 0, 14, 0x14 } }, { 1, Cell { 0, 0, 0, 14, 0x22 } } },
          12,
          [](int t) { return t < 6 ? 3424 - 16 : 3424 - 16 + 8; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = basicSong(4, 8);
        for (const auto& rc : c.cells)
            s.patterns[0].at(rc.first, 0, 4) = rc.second;
        const std::vector<float> mix = play(s, c.ticks);
        for (int t = 1; t < c.ticks; t++) {
            const double expected = toneOf(c.period(t));
            // One step of the 108 slide changes the pitch by nearly 1 %, so half a percent of
            // tolerance still catches a slide that is a tick early or late.
            EXPECT_NEAR(tickHz(mix, t), expected, expected * 0.005) << "tick " << t;
        }
    }
}

TEST_F(TrackerMod, ToneportamentoKeepsTheSampleAndANewNoteRestartsIt)
{
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 0, 0 };
    s.patterns[0].at(1, 0, 4) = Cell { 428, 1, 0, 3, 0x10 };
    s.patterns[0].at(2, 0, 4) = Cell { 428, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    play(s, 1, &sound);
    TrackerSong* t = song(sound);
    TrackerVoice* v = t->channels[0]->currentVoice();
    ASSERT_NE(v, nullptr);
    ChannelI* first = v->engineChannel;
    // Seven ticks are now rendered, which takes the song into the first tick of row 1, where the
    // tone portamento cell is read.
    render(sound, kTick * 6);
    EXPECT_EQ(v->engineChannel, first) << "effect 3 slides the playing note";
    // Thirteen ticks in all reach the first tick of row 2, which repeats note 428 without an
    // effect.
    render(sound, kTick * 6);
    EXPECT_NE(v->engineChannel, first) << "a plain note starts on the other engine channel";
}

TEST_F(TrackerMod, VolumeAndPanFollowTheirEffects)
{
    // Levels relative to the default volume 64 on the same channel.
    Song base = basicSong(4, 8);
    base.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 0, 0 };
    const std::vector<float> reference = play(base, 3);
    const float full = tickPeak(reference, 2);
    // The reference level is the divisor of every ratio below, so a silent render has to stop the
    // test here.
    ASSERT_GT(full, 0.05f);
    const struct
    {
        // The tick is chosen so that the effect has already acted: A04 has slid three times by
        // tick 3, 64 - 12 = 52, and the EA8 and EB8 cells of row 1 are heard at tick 7.
        const char* name;
        Cell cell;
        int tick;
        float ratio;
        Cell second; // row 1
    } cases[] = {
        { "C20", Cell { kPeriodC, 1, 0, 12, 0x20 }, 2, 0.5f, {} },
        { "C50 is louder than 64", Cell { kPeriodC, 1, 0, 12, 0x50 }, 2, 80.0f / 64.0f, {} },
        { "A04 slides down 4 a tick", Cell { kPeriodC, 1, 0, 10, 0x04 }, 3, 52.0f / 64.0f, {} },
        { "A40 slides up, not past 64", Cell { kPeriodC, 1, 0, 10, 0x40 }, 3, 1.0f, {} },
        { "EA8 fine up from C20", Cell { kPeriodC, 1, 0, 12, 0x20 }, 7, 40.0f / 64.0f, Cell { 0, 0, 0, 14, 0xA8 } },
        { "EB8 fine down", Cell { kPeriodC, 1, 0, 0, 0 }, 7, 56.0f / 64.0f, Cell { 0, 0, 0, 14, 0xB8 } },
        { "E92 retriggers at the same level", Cell { kPeriodC, 1, 0, 14, 0x92 }, 4, 1.0f, {} },
        { "EC2 cuts on tick 2", Cell { kPeriodC, 1, 0, 14, 0xC2 }, 3, 0.0f, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = base;
        s.patterns[0].at(0, 0, 4) = c.cell;
        s.patterns[0].at(1, 0, 4) = c.second;
        const std::vector<float> mix = play(s, 8);
        // The tolerance is a little over one volume step of 64, well under the four steps that A04
        // moves in a tick.
        EXPECT_NEAR(tickPeak(mix, c.tick) / full, c.ratio, 0.02f);
    }

    // Pan: the song's defaults are left, right, right, left; 8xx sets 2 × xx, E8y 16 × y.
    const struct
    {
        const char* name;
        int channel;
        Cell cell;
        // Parameter 0x40 gives 128, the centre, as does E88 with 16 × 8, and 0x7F gives 254.
        int louder; // -1 left, 1 right, 0 equal (pan ±0.8 of the separation is 3:1 under the engine's pan law)
    } pans[] = {
        { "channel 0 starts left", 0, Cell { kPeriodC, 1, 0, 0, 0 }, -1 },
        { "channel 1 starts right", 1, Cell { kPeriodC, 1, 0, 0, 0 }, 1 },
        { "840 centres", 0, Cell { kPeriodC, 1, 0, 8, 0x40 }, 0 },
        { "8FF goes right", 0, Cell { kPeriodC, 1, 0, 8, 0x7F }, 1 },
        { "E88 centres", 1, Cell { kPeriodC, 1, 0, 14, 0x88 }, 0 },
    };
    for (const auto& c : pans) {
        SCOPED_TRACE(c.name);
        Song s = basicSong(4, 8);
        s.patterns[0].at(0, c.channel, 4) = c.cell;
        const std::vector<float> mix = play(s, 3);
        const float left = tickPeak(mix, 2, 0), right = tickPeak(mix, 2, 1);
        // Without this, two silent sides would pass as a centred note.
        ASSERT_GT(left + right, 0.05f);
        if (c.louder == 0)
            EXPECT_NEAR(left, right, 0.01f);
        else if (c.louder < 0)
            EXPECT_GT(left, 2.5f * right);
        else
            EXPECT_GT(right, 2.5f * left);
    }
}

// Tremolo 748 from volume 32: on later tick k of the row the volume is 32 + 8 × sine[4k] >> 6; the row after
// keeps the last offset.
TEST_F(TrackerMod, TremoloFollowsTheSineTable)
{
    Song base = basicSong(4, 8);
    base.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 0, 0 };
    const float full = tickPeak(play(base, 3), 2);
    ASSERT_GT(full, 0.05f);
    Song s = base;
    // Starting from 32 leaves room for the whole swing: the largest offset is 8 × 255 >> 6 = 31,
    // so the peak of 63 stays under the limit of 64.
    s.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 12, 0x20 };
    s.patterns[0].at(1, 0, 4) = Cell { 0, 0, 0, 7, 0x48 };
    const std::vector<float> mix = play(s, 14);
    // Every fourth entry of the sine table, since speed 4 moves four positions a tick.
    const int sine[5] = { 0, 97, 180, 235, 255 };
    for (int k = 0; k < 5; k++) {
        const float expected = (32.0f + (float)((8 * sine[k]) >> 6)) / 64.0f;
        // Row 1 starts at tick 6 without tremolo, so k = 0 falls on tick 7. For k = 1 the offset
        // is 776 >> 6 = 12, a volume of 44 and a ratio of 0.6875.
        EXPECT_NEAR(tickPeak(mix, 7 + k) / full, expected, 0.02f) << "tick " << 7 + k;
    }
    EXPECT_NEAR(tickPeak(mix, 12) / full, (32.0f + 31.0f) / 64.0f, 0.02f);
}

TEST_F(TrackerMod, NoteDelayStartsTheNoteLate)
{
    Song s = basicSong(4, 8);
    s.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 14, 0xD3 };
    const std::vector<float> mix = play(s, 6);
    // ED3 holds the note back for ticks 0 to 2, which must be exactly silent. Output 0 is the left
    // side, where channel 0 is the louder.
    EXPECT_EQ(peak(mix, 0, 0, 3 * kTick), 0.0f);
    EXPECT_GT(tickPeak(mix, 4), 0.05f);
    EXPECT_NEAR(tickHz(mix, 4), toneOf(3424), toneOf(3424) * 0.005);
}

TEST_F(TrackerMod, SampleLayoutEdges)
{
    // Order 1 names pattern 5, which the file does not hold: the sample data are found at the end of the file.
    Song missing = basicSong(4, 8);
    // Counting patterns by the highest order would give six and place the samples five patterns, 5
    // × 1024 bytes, too far on.
    missing.orders = { 0, 5 };
    missing.patterns[0].at(0, 0, 4) = Cell { kPeriodC, 1, 0, 0, 0 };
    // The loop covers just the first 8 frames, and the alternating tail after it makes 208, so the
    // comparison also shows that frames past the loop are kept.
    missing.samples[0].frames = cycle(8, 100);
    for (int i = 0; i < 200; i++)
        missing.samples[0].frames.push_back(i % 2 ? 60 : -60);
    missing.samples[0].loopLength = 8;
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeMod(missing), 0, &sound), ZEVO_OK);
    TrackerSample* smp = song(sound)->samples[0];
    ASSERT_NE(smp->sound, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(smp->sound->lock(0, 208, &p1, &p2, &l1, &l2), ZEVO_OK);
    // The whole range must come back as one piece, because the loop below reads through the first
    // pointer alone.
    ASSERT_EQ(l1, 208u);
    const int8_t* bytes = (const int8_t*)p1;
    for (int i = 0; i < 208; i++)
        ASSERT_EQ(bytes[i], (int8_t)missing.samples[0].frames[(size_t)i]) << i;
    smp->sound->unlock(p1, p2, l1, l2);

    // Loop words: a doubled start past the end counts in bytes; a loop length of 0 or 1 word is a one-shot.
    const struct
    {
        // The sample is 400 bytes long. A start of 500 lies past its end, so the stored word count
        // of 250 is taken as bytes. A loop of 380 + 60 runs past the end and is cut to 20.
        // One-shots report the whole sample, 0 and 400, whatever start was written.
        unsigned int startBytes, lengthBytes; // as written (the writer halves them into words)
        unsigned int loopStart, loopLength;
    } loops[] = { { 100, 40, 100, 40 }, { 500, 20, 250, 20 }, { 20, 2, 0, 400 }, { 20, 0, 0, 400 },
                  { 380, 60, 380, 20 } };
    for (const auto& c : loops) {
        SCOPED_TRACE(c.startBytes);
        Song s = basicSong(4, 8);
        s.samples[0].frames.assign(400, 10);
        s.samples[0].loopStart = c.startBytes;
        s.samples[0].loopLength = c.lengthBytes;
        SoundI* looped = nullptr;
        ASSERT_EQ(open(writeMod(s), 0, &looped), ZEVO_OK);
        const TrackerSample* t = song(looped)->samples[0];
        EXPECT_EQ(t->loopStart, c.loopStart);
        EXPECT_EQ(t->loopLength, c.loopLength);
    }
}

} // namespace
