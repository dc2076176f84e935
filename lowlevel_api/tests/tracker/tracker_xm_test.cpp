// XM songs written by the test writer: frequency tables, instruments and envelopes, key-off and fadeout,
// the volume column, flow, limits and the tick callback.
#include "tracker_test_support.h"

#include "zevo_codec_xm.h"
#include "zevo_vorbis_reference.h"
#include "zevo_sound.h"

#include <math.h>

using namespace Zevo;
using namespace TrackerTest;

namespace {

class TrackerXM : public TrackerFixture
{
protected:
    std::vector<float> play(const Song& song, int ticks, SoundI** out = nullptr)
    {
        return playBytes(writeXM(song), ticks, out);
    }
    unsigned int lengthOf(const Song& song) { return lengthOfBytes(writeXM(song)); }
};

constexpr int kC4 = 49; // XM note 49: C-4
Song xmSong() { return basicSong(4, 8); }

TEST_F(TrackerXM, LinearAndAmigaFrequencies)
{
    Song s = xmSong();
    // Channel 0 hard left, channel 1 hard right.
    s.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 8, 0x00 };
    s.patterns[0].at(0, 1, 4) = Cell { kC4 + 12, 1, 0, 8, 0xFF };
    const std::vector<float> mix = play(s, 3);
    // Linear: period 7680 - 64 × 48 = 4608 plays at 8363 Hz; an octave up at 16726 Hz.
    EXPECT_NEAR(tickHz(mix, 2, 0), 8363.0 / 8, 8363.0 / 8 * 0.005);
    EXPECT_NEAR(tickHz(mix, 2, 1), 16726.0 / 8, 16726.0 / 8 * 0.005);
    // Amiga: the period table's 1712 for C-4 at 14317056 / 1712 Hz.
    s.linear = false;
    const std::vector<float> amiga = play(s, 3);
    EXPECT_NEAR(tickHz(amiga, 2, 0), 14317056.0 / 1712 / 8, 14317056.0 / 1712 / 8 * 0.005);
    // A relative note of +12 and a finetune of +64 (half a semitone on the linear table: 32 period units).
    Song shifted = xmSong();
    shifted.samples[0].relativeNote = 12;
    shifted.samples[0].finetune = 64;
    shifted.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0 };
    const std::vector<float> up = play(shifted, 3);
    const double expected = floor(pow(2.0, (4608.0 - (7680 - 64 * 60 - 32)) / 768.0) * 8363.0 + 0.5) / 8;
    EXPECT_NEAR(tickHz(up, 2, 0), expected, expected * 0.005);
}

TEST_F(TrackerXM, EnvelopesFadeoutAndKeyOff)
{
    Song base = xmSong();
    base.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 8, 0x80 };
    const std::vector<float> reference = play(base, 3);
    const float full = tickPeak(reference, 2);
    ASSERT_GT(full, 0.05f);

    // A volume envelope from 64 to 0 over 16 ticks: value 64 - 4t on tick t (the envelope's first tick is the
    // row's first).
    Song ramp = base;
    ramp.samples[0].volumeEnvelope.points = { { 0, 64 }, { 16, 0 } };
    ramp.samples[0].volumeEnvelope.type = 1;
    const std::vector<float> down = play(ramp, 12);
    for (int t = 2; t < 12; t++)
        EXPECT_NEAR(tickPeak(down, t) / full, (64.0f - 4.0f * (float)t) / 64.0f, 0.02f) << "tick " << t;

    // Sustain at point 1 (value 32) until the key-off on row 2, then down to 0 over 8 ticks.
    Song sustain = base;
    sustain.samples[0].volumeEnvelope.points = { { 0, 64 }, { 4, 32 }, { 12, 0 } };
    sustain.samples[0].volumeEnvelope.type = 3;
    sustain.samples[0].volumeEnvelope.sustain = 1;
    sustain.patterns[0].at(2, 0, 4) = Cell { 97, 0, 0, 0, 0 };
    const std::vector<float> held = play(sustain, 20);
    EXPECT_NEAR(tickPeak(held, 8) / full, 0.5f, 0.02f) << "held at the sustain point";
    EXPECT_NEAR(tickPeak(held, 11) / full, 0.5f, 0.02f);
    // After the key-off (tick 12) the envelope runs on from tick 4: 32 - 4 per tick.
    EXPECT_NEAR(tickPeak(held, 14) / full, (32.0f - 4.0f * 2) / 64.0f, 0.03f);
    EXPECT_NEAR(tickPeak(held, 19) / full, 4.0f / 64.0f, 0.02f);

    // Key-off without an envelope silences at once; with a fadeout of 4096 (stored doubled: 8192 a tick) the
    // volume falls to 0 over 8 ticks.
    Song off = base;
    off.patterns[0].at(1, 0, 4) = Cell { 97, 0, 0, 0, 0 };
    const std::vector<float> cut = play(off, 10);
    EXPECT_LT(tickPeak(cut, 7) / full, 0.01f);
    Song fade = base;
    fade.samples[0].volumeEnvelope.points = { { 0, 64 }, { 1, 64 } };
    fade.samples[0].volumeEnvelope.type = 1;
    fade.samples[0].fadeout = 4096;
    fade.patterns[0].at(1, 0, 4) = Cell { 0, 0, 0, 20, 0 }; // K00: key off
    const std::vector<float> faded = play(fade, 16);
    for (int t = 7; t < 14; t++)
        EXPECT_NEAR(tickPeak(faded, t) / full, (65536.0f - 8192.0f * (float)(t - 5)) / 65536.0f, 0.03f) << t;
    EXPECT_LT(tickPeak(faded, 15) / full, 0.01f);

    // Pan envelope: pan + (env - 32) × (128 - |pan - 128|) / 32; at pan 128 the value 0 is hard left.
    Song panned = base;
    panned.samples[0].panEnvelope.points = { { 0, 0 }, { 1, 0 } };
    panned.samples[0].panEnvelope.type = 1;
    const std::vector<float> left = play(panned, 3);
    EXPECT_LT(tickPeak(left, 2, 1), 0.01f);
    EXPECT_GT(tickPeak(left, 2, 0), 0.05f);
}

TEST_F(TrackerXM, VolumeColumnAndEffects)
{
    Song base = xmSong();
    base.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0 };
    const float full = tickPeak(play(base, 3), 2);
    const struct
    {
        const char* name;
        Cell cell;
        int tick;
        float ratio;
    } cases[] = {
        { "0x30 sets 32", Cell { kC4, 1, 0x30, 0, 0 }, 2, 0.5f },
        { "0x62 lowers 2 on every tick, the first too", Cell { kC4, 1, 0x62, 0, 0 }, 3, 56.0f / 64.0f },
        { "C20", Cell { kC4, 1, 0, 12, 0x20 }, 2, 0.5f },
        { "G20 global volume", Cell { kC4, 1, 0, 16, 0x20 }, 2, 0.5f },
        { "A04 slides down", Cell { kC4, 1, 0, 10, 0x04 }, 3, 52.0f / 64.0f },
        { "R11 retriggers one less each tick", Cell { kC4, 1, 0, 27, 0x11 }, 3, 61.0f / 64.0f },
        { "EC2 cuts", Cell { kC4, 1, 0, 14, 0xC2 }, 3, 0.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = base;
        s.patterns[0].at(0, 0, 4) = c.cell;
        EXPECT_NEAR(tickPeak(play(s, 6), c.tick) / full, c.ratio, 0.02f);
    }
    // Portamento up 1 04: 16 period units a tick on the linear table.
    Song slide = base;
    slide.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 1, 0x04 };
    const std::vector<float> mix = play(slide, 6);
    for (int t = 1; t < 6; t++) {
        const double expected = floor(pow(2.0, (4608.0 - (4608 - 16 * t)) / 768.0) * 8363.0 + 0.5) / 8;
        EXPECT_NEAR(tickHz(mix, t), expected, expected * 0.005) << t;
    }
    // Arpeggio 0 47 on the linear table: -64 × 4 and -64 × 7.
    Song arp = base;
    arp.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0x47 };
    const std::vector<float> a = play(arp, 6);
    for (int t = 1; t < 6; t++) {
        const int d = t % 3 == 1 ? 4 : t % 3 == 2 ? 7 : 0;
        const double expected = floor(pow(2.0, (64.0 * d) / 768.0) * 8363.0 + 0.5) / 8;
        EXPECT_NEAR(tickHz(a, t), expected, expected * 0.005) << t;
    }
}

TEST_F(TrackerXM, FlowAndLayout)
{
    const unsigned int row6 = 6 * kTick;
    // A 128-row pattern plays 128 rows; a pattern of no packed bytes is silent for its 64 rows.
    Song rows = xmSong();
    rows.patterns.clear();
    rows.patterns.emplace_back(128, 4);
    rows.patterns.emplace_back(0, 4);
    rows.orders = { 0, 1 };
    EXPECT_EQ(lengthOf(rows), (128 + 64) * row6);
    // B at or past the song length ends the song on the tick that reads it; markers in the order list are
    // walked over.
    Song jump = xmSong();
    jump.patterns[0].at(3, 0, 4) = Cell { 0, 0, 0, 11, 0x05 };
    EXPECT_EQ(lengthOf(jump), 3 * row6 + kTick);
    Song marked = xmSong();
    marked.orders = { 0, 254, 0 };
    EXPECT_EQ(lengthOf(marked), 128 * row6) << "order 2 is pattern 0 again, a new order position";
    // A header speed of 0 ends the song after its first tick.
    Song stop = xmSong();
    stop.speed = 0;
    EXPECT_EQ(lengthOf(stop), kTick);
    // A note map slot of 16 or more plays nothing.
    Song unmapped = xmSong();
    unmapped.samples[0].noteMapSlot = 16;
    unmapped.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0 };
    EXPECT_EQ(peak(play(unmapped, 3), 0, 0, 3 * kTick), 0.0f);
    // 16-bit delta data arrive as the frames written.
    Song wide = xmSong();
    wide.samples[0].sixteenBit = true;
    wide.samples[0].frames.clear();
    for (int i = 0; i < 100; i++)
        wide.samples[0].frames.push_back(i * 300 - 15000);
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeXM(wide), 0, &sound), ZEVO_OK);
    TrackerSample* smp = song(sound)->samples[0];
    ASSERT_NE(smp->sound, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(smp->sound->lock(0, 200, &p1, &p2, &l1, &l2), ZEVO_OK);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(((const int16_t*)p1)[i], wide.samples[0].frames[(size_t)i]) << i;
    smp->sound->unlock(p1, p2, l1, l2);
}

// Sample data of 4 bytes then "OggS" are an Ogg Vorbis stream: the sample becomes a sound of that codec with the
// sample's loop, and plays.
TEST_F(TrackerXM, OggSamplesBecomeCompressedSoundsWithTheirLoop)
{
    const ZevoTest::Encoded e = ZevoTest::encode(44100, 1, 40, 22050);
    const uint8_t blocks = e.headers[0].size() > 28 ? e.headers[0][28] : 0x86;
    const ZevoTest::VorbisBytes ogg
        = ZevoTest::oggStream(e.headers[0], e.headers[2], e.packets, 1 << (blocks & 15), 1 << (blocks >> 4));
    Song s = xmSong();
    s.samples[0].raw = { 0, 0, 0, 0 };
    s.samples[0].raw.insert(s.samples[0].raw.end(), ogg.begin(), ogg.end());
    s.samples[0].loopStart = 1000;
    s.samples[0].loopLength = 5000;
    s.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeXM(s), 0, &sound), ZEVO_OK);
    TrackerSample* smp = song(sound)->samples[0];
    ASSERT_NE(smp->sound, nullptr);
    EXPECT_EQ(smp->sound->mType, ZEVO_SOUND_TYPE_OGGVORBIS);
    unsigned int start = 0, end = 0;
    ASSERT_EQ(smp->sound->getLoopPoints(&start, ZEVO_TIMEUNIT_PCM, &end, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(start, 1000u);
    EXPECT_EQ(end, 5999u);
    EXPECT_GT(peak(renderFromStart(sound, kTick * 3), 0, kTick, 3 * kTick), 0.01f);
}

TEST_F(TrackerXM, TheTickCallbackAdvancesOneTick)
{
    SoundI* sound = nullptr;
    ASSERT_EQ(open(writeXM(xmSong()), 0, &sound), ZEVO_OK);
    TrackerSong* t = song(sound);
    ASSERT_NE(t->mDescription.update, nullptr);
    ASSERT_EQ(t->mDescription.setposition(t, 0, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    for (int i = 0; i < 7; i++)
        ASSERT_EQ(t->mDescription.update(t), ZEVO_OK);
    EXPECT_EQ(t->pcmPosition, 7 * kTick);
    EXPECT_EQ(t->row, 1);
}

// The limits the reader checks and the mends, one table.
TEST_F(TrackerXM, SettledAndMendedCases)
{
    const struct
    {
        const char* name;
        int channels, rows, orders, offsetOfCount;
        bool refused;
    } headers[] = {
        { "0 channels", 0, 64, 1, 0, true },   { "65 channels", 65, 64, 1, 0, true },
        { "257 orders", 4, 64, 257, 0, true }, { "no orders", 4, 64, 0, 0, true },
        { "0 rows", 4, 64, 1, 1, true },       { "257 rows", 4, 64, 1, 257, true },
        { "64 channels", 64, 64, 1, 0, false },
    };
    for (const auto& c : headers) {
        SCOPED_TRACE(c.name);
        Song s = basicSong(c.channels > 0 && c.channels <= 64 ? c.channels : 4, 8);
        s.orders.assign((size_t)c.orders, 0);
        Bytes bytes = writeXM(s);
        bytes[68] = (uint8_t)c.channels;
        bytes[69] = (uint8_t)(c.channels >> 8);
        if (c.offsetOfCount) {
            // The first pattern's row count at 336 + 5.
            bytes[341] = (uint8_t)(c.offsetOfCount == 1 ? 0 : c.offsetOfCount);
            bytes[342] = (uint8_t)((c.offsetOfCount == 1 ? 0 : c.offsetOfCount) >> 8);
        }
        SoundI* sound = nullptr;
        const ZEVO_RESULT result = open(bytes, 0, &sound);
        if (c.refused)
            EXPECT_NE(result, ZEVO_OK);
        else
            EXPECT_EQ(result, ZEVO_OK);
    }

    // 17 samples in an instrument are refused.
    Bytes many = writeXM(xmSong());
    const size_t instrumentAt = 336 + 9 + 64 * 4; // one pattern of 256 empty cells of one byte
    ASSERT_EQ(many[instrumentAt + 27], 1);
    many[instrumentAt + 27] = 17;
    SoundI* sound = nullptr;
    EXPECT_NE(open(many, 0, &sound), ZEVO_OK);

    // Envelopes: a count above 12 is taken as 12, a sustain point past the count switches sustain off, and a
    // point whose tick falls back keeps the value within 0..64.
    Song env = xmSong();
    env.samples[0].volumeEnvelope.points = { { 0, 64 }, { 4, 64 } };
    env.samples[0].volumeEnvelope.type = 3;
    env.samples[0].volumeEnvelope.sustain = 12;
    Bytes bytes = writeXM(env);
    const size_t countAt = instrumentAt + 33 + 96 + 96;
    bytes[countAt] = 40;
    ASSERT_EQ(open(bytes, 0, &sound), ZEVO_OK);
    const XMInstrument& ins = song(sound)->instruments[0];
    EXPECT_EQ(ins.numVolumePoints, 12);
    EXPECT_EQ(ins.volumeType & 2, 0);
    Song falling = xmSong();
    falling.samples[0].volumeEnvelope.points = { { 0, 0 }, { 10, 64 }, { 2, 64 }, { 40, 64 } };
    falling.samples[0].volumeEnvelope.type = 1;
    falling.patterns[0].at(0, 0, 4) = Cell { kC4, 1, 0, 0, 0 };
    ASSERT_EQ(open(writeXM(falling), 0, &sound), ZEVO_OK);
    renderFromStart(sound, 0);
    TrackerSong* t = song(sound);
    for (int i = 0; i < 60; i++) {
        ASSERT_EQ(t->update(true), ZEVO_OK);
        TrackerVoice* v = t->channels[0]->currentVoice();
        ASSERT_NE(v, nullptr);
        ASSERT_GE(v->volumeEnvelope.value, 0) << i;
        ASSERT_LE(v->volumeEnvelope.value, 64) << i;
    }

    // A header BPM of 65535 at tempo scale 100 still lasts a sample a tick.
    Song fast = xmSong();
    fast.tempo = 65535;
    ASSERT_EQ(open(writeXM(fast), 0, &sound), ZEVO_OK);
    ASSERT_EQ(sound->setMusicTempoScale(100.0f), ZEVO_OK);
    EXPECT_EQ(song(sound)->samplesPerTick, 1);
    // Notes 98 to 254 are no note.
    Song odd = xmSong();
    odd.patterns[0].at(0, 0, 4) = Cell { 120, 1, 0, 0, 0 };
    EXPECT_EQ(peak(play(odd, 3), 0, 0, 3 * kTick), 0.0f);
}

} // namespace
