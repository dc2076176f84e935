// IT songs written by the test writer: the loader (orders, patterns, samples stored plain, unsigned, stereo and
// compressed, plug-in chunks and their routing) and playback (both frequency tables, new-note actions and
// duplicate checks, the instrument filter, flow and timing).
#include "tracker_test_support.h"

#include "zevo_channeli.h"
#include "zevo_codec_it.h"
#include "zevo_dspi.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <algorithm>
#include <functional>
#include <math.h>
#include <string.h>

using namespace Zevo;
using namespace TrackerTest;

namespace {

constexpr int kC5 = 61; // IT note 60 (C-5) + 1

class TrackerIT : public TrackerFixture
{
protected:
    std::vector<float> play(const Song& song, int ticks, SoundI** out = nullptr)
    {
        return playBytes(writeIT(song), ticks, out);
    }
    unsigned int lengthOf(const Song& song) { return lengthOfBytes(writeIT(song)); }
    CodecIT* openIT(const Song& song, unsigned int mode = 0)
    {
        SoundI* sound = nullptr;
        EXPECT_EQ(open(writeIT(song), mode, &sound), ZEVO_OK);
        return sound ? static_cast<CodecIT*>(song_(sound)) : nullptr;
    }
    static TrackerSong* song_(SoundI* sound) { return TrackerFixture::song(sound); }
};

/// One pattern of 64 rows on 4 channels, a looped 16-frame cycle at C5Speed 8363, channels 0 left and 1 right.
Song itSong()
{
    Song s = basicSong(4, 16);
    s.globalVolume = 128;
    s.it.channelPan = { 0, 64, 32, 32 };
    return s;
}

/// The samples of a sample sound, through its lock.
std::vector<int> soundData(SoundI* sound, unsigned int bytes, bool sixteen)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    std::vector<int> out;
    if (sound->lock(0, bytes, &p1, &p2, &l1, &l2) != ZEVO_OK || !p1)
        return out;
    for (unsigned int i = 0; sixteen ? 2 * i + 1 < l1 : i < l1; i++)
        out.push_back(sixteen ? (int)((const int16_t*)p1)[i] : (int)((const int8_t*)p1)[i]);
    sound->unlock(p1, p2, l1, l2);
    return out;
}

TEST_F(TrackerIT, C5OnBothFrequencyTables)
{
    Song s = itSong();
    s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    s.patterns[0].at(0, 1, 4) = Cell { kC5 + 12, 1, 0, 0, 0 };
    const std::vector<float> linear = play(s, 3);
    // Linear: C-5 of a sample at 8363 Hz plays at 8363 Hz, C-6 at 16726 Hz (a 16-frame cycle).
    EXPECT_NEAR(tickHz(linear, 2, 0), 8363.0 / 16, 8363.0 / 16 * 0.005);
    EXPECT_NEAR(tickHz(linear, 2, 1), 16726.0 / 16, 16726.0 / 16 * 0.005);
    // Amiga: C-5 is period 1712, 14317056 / 1712 = 8362 Hz (integer).
    s.it.flags = 0;
    const std::vector<float> amiga = play(s, 3);
    EXPECT_NEAR(tickHz(amiga, 2, 0), 8362.0 / 16, 8362.0 / 16 * 0.005);
    // A C5Speed of 0 plays at 8363 Hz; a C5Speed of 16726 an octave up.
    Song zero = itSong();
    zero.samples[0].baseFrequency = 0;
    zero.samples.push_back(zero.samples[0]);
    zero.samples[1].baseFrequency = 16726;
    zero.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    zero.patterns[0].at(0, 1, 4) = Cell { kC5, 2, 0, 0, 0 };
    const std::vector<float> mix = play(zero, 3);
    EXPECT_NEAR(tickHz(mix, 2, 0), 8363.0 / 16, 8363.0 / 16 * 0.005);
    EXPECT_NEAR(tickHz(mix, 2, 1), 16726.0 / 16, 16726.0 / 16 * 0.005);
}

TEST_F(TrackerIT, SampleStorageIsDecodedToTheWrittenFrames)
{
    struct Case
    {
        const char* name;
        int storage;
        bool sixteen;
        bool stereo;
        int compatible;
    };
    const Case cases[] = {
        { "plain 8-bit", 0, false, false, 0x0214 },
        { "unsigned 8-bit", 3, false, false, 0x0214 },
        { "unsigned 16-bit", 3, true, false, 0x0214 },
        { "stereo plain 16-bit", 0, true, true, 0x0214 },
        { "compressed 2.14 8-bit", 1, false, false, 0x0214 },
        { "compressed 2.14 16-bit", 1, true, false, 0x0214 },
        { "compressed 2.15 8-bit", 2, false, false, 0x0215 },
        { "compressed 2.15 16-bit stereo", 2, true, true, 0x0215 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = itSong();
        std::vector<int> frames;
        for (int i = 0; i < 300; i++) {
            const int v = (int)lround(sin(i * 0.21) * (c.sixteen ? 20000 : 100)) + (i % 7);
            frames.push_back(v);
            if (c.stereo)
                frames.push_back(-v / 2);
        }
        s.samples[0].frames = frames;
        s.samples[0].sixteenBit = c.sixteen;
        s.samples[0].stereo = c.stereo;
        s.samples[0].loopLength = 0;
        s.it.sampleStorage = { c.storage };
        s.it.compatible = c.compatible;
        CodecIT* codec = openIT(s);
        ASSERT_TRUE(codec);
        ASSERT_EQ(codec->numSamples, 1);
        TrackerSample* smp = codec->samples[0];
        ASSERT_TRUE(smp->sound);
        EXPECT_EQ(soundData(smp->sound, (unsigned int)frames.size() * (c.sixteen ? 2u : 1u), c.sixteen), frames);
    }
    // The 2.15 delta flag without a compatible version of 2.15 integrates once: other values.
    Song once = itSong();
    once.samples[0].frames = std::vector<int>(64, 3);
    once.samples[0].loopLength = 0;
    once.it.sampleStorage = { 2 };
    once.it.compatible = 0x0214;
    CodecIT* codec = openIT(once);
    ASSERT_TRUE(codec);
    EXPECT_NE(soundData(codec->samples[0]->sound, 64, false), once.samples[0].frames);
}

TEST_F(TrackerIT, LoaderTablesAndEdges)
{
    Song s = itSong();
    s.orders = { 0, 2, 255, 255, 255 };
    s.patterns.emplace_back(32, 4);
    s.samples[0].loopStart = 8;
    s.samples[0].loopLength = 0; // loop begin = loop end: a one-shot over the whole sample
    s.it.message = "line one\rline two";
    CodecIT* codec = openIT(s, ZEVO_ACCURATETIME);
    ASSERT_TRUE(codec);
    // Trailing end markers are dropped; order 1 names pattern 2, which the file lacks: an empty 64-row pattern.
    EXPECT_EQ(codec->numOrders, 2);
    EXPECT_EQ(codec->patternSlots, 3);
    EXPECT_EQ(codec->patterns[2].rows, 64);
    EXPECT_EQ(codec->patterns[1].rows, 32);
    EXPECT_EQ(codec->samples[0]->loopStart, 0u);
    EXPECT_EQ(codec->samples[0]->loopLength, 16u);
    // Both orders of 64 rows at speed 6: 128 rows of 6 ticks.
    EXPECT_EQ(codec->mWaveFormat.lengthpcm, 128u * 6u * kTick);

    // Refused: counts beyond the tables, an empty order list, a bad signature.
    Song bad = itSong();
    Bytes bytes = writeIT(bad);
    struct Refusal
    {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Refusal refusals[] = {
        { "no IMPM", 0, 'X' }, { "negative instruments", 35, 0x80 }, { "negative samples", 37, 0xFF },
        { "orders above 256", 33, 0x02 }, { "bad IMPS", 0, 0 },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        Bytes broken = bytes;
        size_t at = r.at;
        if (!strcmp(r.name, "bad IMPS")) {
            const size_t sampleOffsetAt = 192 + bad.orders.size();
            at = broken[sampleOffsetAt] | (broken[sampleOffsetAt + 1] << 8);
        }
        broken[at] = r.value;
        SoundI* sound = nullptr;
        EXPECT_NE(open(broken, 0, &sound), ZEVO_OK);
    }
    Bytes empty = bytes;
    empty[32] = 0;
    SoundI* sound = nullptr;
    EXPECT_EQ(open(empty, 0, &sound), ZEVO_ERR_FORMAT);
}

TEST_F(TrackerIT, PluginChunksBuildEchoFlangeAndChorus)
{
    Song s = itSong();
    // Echo in slot 3 (routed to the Target Unit), Flanger in slot 5 routed into slot 3, Chorus on the whole song.
    const Bytes echo = itPluginChunk(3, "Echo", { 0.0f, 0.5f, 0.25f, 0.1f, 0.2f, 1.0f });
    const Bytes flanger = itPluginChunk(5, "Flanger", { 0, 0.5f, 0, 0.3f, 0.4f, 0, 0, 0.5f }, 0, 3);
    const Bytes chorus = itPluginChunk(7, "Chorus", { 0, 0.75f, 0.2f, 0.4f, 0, 0, 0, 0 }, 1);
    const Bytes shortEcho = itPluginChunk(9, "Echo", { 0.0f, 0.5f, 0.25f, 0.1f, 0.2f, 1.0f }, 0, 0, 4);
    for (const Bytes* chunk : { &echo, &flanger, &chorus, &shortEcho })
        s.it.chunks.insert(s.it.chunks.end(), chunk->begin(), chunk->end());
    CodecIT* codec = openIT(s);
    ASSERT_TRUE(codec);
    ASSERT_TRUE(codec->pluginSlots[3] && codec->pluginSlots[3]->unit);
    float value = 0;
    const float echoWant[5] = { 50.0f, 25.0f, 200.0f, 400.0f, 1.0f };
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(codec->pluginSlots[3]->unit->getParameterFloat(i, &value, nullptr, 0), ZEVO_OK);
        EXPECT_NEAR(value, echoWant[i], 0.01f) << "echo parameter " << i;
    }
    ASSERT_TRUE(codec->pluginSlots[5] && codec->pluginSlots[5]->unit);
    codec->pluginSlots[5]->unit->getParameterFloat(0, &value, nullptr, 0);
    EXPECT_NEAR(value, 50.0f, 0.01f);
    ASSERT_TRUE(codec->pluginSlots[7] && codec->pluginSlots[7]->unit);
    codec->pluginSlots[7]->unit->getParameterFloat(0, &value, nullptr, 0);
    EXPECT_NEAR(value, 100.0f, 0.01f) << "wet mix is limited to 100";
    // A chunk 4 bytes short of its parameters keeps the slot without a unit.
    ASSERT_TRUE(codec->pluginSlots[9]);
    EXPECT_FALSE(codec->pluginSlots[9]->unit);
    EXPECT_FALSE(codec->pluginSlots[1]);

    // Routing: the whole-song unit sits between the Target Unit and the final mixdown unit; slot 5 feeds slot 3,
    // and slot 3 the Target Unit.
    DSPI* input = nullptr;
    ASSERT_EQ(codec->finalMixdownUnit->getInput(0, &input, nullptr, false, true), ZEVO_OK);
    EXPECT_EQ(input, codec->pluginSlots[7]->unit);
    ASSERT_EQ(codec->pluginSlots[7]->unit->getInput(0, &input, nullptr, false, true), ZEVO_OK);
    EXPECT_EQ(input, codec->targetUnit);
    ASSERT_EQ(codec->pluginSlots[3]->unit->getInput(0, &input, nullptr, false, true), ZEVO_OK);
    EXPECT_EQ(input, codec->pluginSlots[5]->unit);

    // Channel 0 plays through slot 3 (CHFX); the song renders sound through the network.
    Song routed = itSong();
    routed.it.chunks = echo;
    const uint8_t chfx[] = { 'C', 'H', 'F', 'X', 8, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0 };
    routed.it.chunks.insert(routed.it.chunks.end(), chfx, chfx + sizeof(chfx));
    routed.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    const std::vector<float> mix = play(routed, 4);
    EXPECT_GT(tickPeak(mix, 3, 0), 0.01f);
}

/// An instrument-mode song with one instrument on sample 1.
Song instrumentSong(int nna)
{
    Song s = itSong();
    s.it.flags = 0x0008 | 0x0004;
    ITInstrumentSpec ins;
    ins.nna = nna;
    ins.fadeout = 64;
    s.it.instruments = { ins };
    return s;
}

int voicesInUse(CodecIT* codec, int channel)
{
    int count = 0;
    TrackerChannel* ch = codec->channels[channel];
    for (TrackerVoice* v = ch->voiceHead.next; v != &ch->voiceHead; v = v->next)
        count++;
    return count;
}

TEST_F(TrackerIT, NewNoteActionsAndDuplicateChecks)
{
    struct Case
    {
        const char* name;
        int nna;
        int dct;
        int dca;
        int channelVolume;
        int voicesAfter;
        bool oldFading;
    };
    const Case cases[] = {
        { "cut reuses the voice", 0, 0, 0, 64, 1, false },
        { "continue keeps the old voice", 1, 0, 0, 64, 2, false },
        { "note off fades the old voice", 2, 0, 0, 64, 2, true },
        { "fade fades the old voice", 3, 0, 0, 64, 2, true },
        { "continue at channel volume 0 stops it", 1, 0, 0, 0, 1, false },
        { "duplicate note cut", 1, 1, 0, 64, 1, false },
        { "duplicate instrument fade", 1, 3, 2, 64, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = instrumentSong(c.nna);
        s.it.instruments[0].dct = c.dct;
        s.it.instruments[0].dca = c.dca;
        s.it.instruments[0].fadeout = 8;
        s.it.channelVolume = { c.channelVolume, 64, 64, 64 };
        s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
        s.patterns[0].at(1, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
        SoundI* sound = nullptr;
        play(s, 8, &sound);
        CodecIT* codec = static_cast<CodecIT*>(song_(sound));
        ASSERT_TRUE(codec);
        EXPECT_EQ(voicesInUse(codec, 0), c.voicesAfter);
        if (c.voicesAfter == 2) {
            TrackerVoice* old = codec->channels[0]->voiceHead.next->next;
            EXPECT_EQ(codec->voiceState(old)->background, 1);
            EXPECT_EQ(codec->voiceState(old)->fading != 0, c.oldFading);
            if (c.oldFading) {
                EXPECT_LT(old->fadeoutVolume, 1024);
            }
        }
    }
}

TEST_F(TrackerIT, InstrumentFilterCutoff)
{
    Song s = instrumentSong(0);
    s.it.instruments[0].filterCutoff = 0xC0;
    s.it.instruments[0].filterResonance = 0x85;
    s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    play(s, 3, &sound);
    CodecIT* codec = static_cast<CodecIT*>(song_(sound));
    ASSERT_TRUE(codec && codec->channelUnits);
    TrackerVoice* v = codec->channels[0]->currentVoice();
    ASSERT_TRUE(v && v->engineChannel);
    DSPI* unit = codec->channelUnits[v->engineChannel - codec->engineChannels];
    ASSERT_TRUE(unit);
    float cutoff = 0, resonance = 0;
    ASSERT_EQ(unit->getParameterFloat(0, &cutoff, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(unit->getParameterFloat(1, &resonance, nullptr, 0), ZEVO_OK);
    EXPECT_NEAR(cutoff, 110.0 * pow(2.0, 0.25 + 512.0 * 64.0 / 12288.0), 0.5);
    EXPECT_NEAR(resonance, 5.0f, 0.01f);

    // IFC 0xFF without a filter envelope leaves the unit untouched (no filter wanted).
    Song off = instrumentSong(0);
    off.it.instruments[0].filterCutoff = 0xFF;
    off.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    play(off, 3, &sound);
    codec = static_cast<CodecIT*>(song_(sound));
    ASSERT_TRUE(codec && codec->channelUnits);
    v = codec->channels[0]->currentVoice();
    ASSERT_TRUE(v && v->engineChannel);
    float untouched = 0, fresh = 0;
    DSPI* probe = nullptr;
    ASSERT_EQ(codec->mSystem->createDSPByType(ZEVO_DSP_TYPE_ITLOWPASS, &probe), ZEVO_OK);
    probe->getParameterFloat(0, &fresh, nullptr, 0);
    probe->release();
    codec->channelUnits[v->engineChannel - codec->engineChannels]->getParameterFloat(0, &untouched, nullptr, 0);
    EXPECT_EQ(untouched, fresh);
}

TEST_F(TrackerIT, FlowAndTiming)
{
    // T 0x05 at speed 6 lowers the tempo by 5 on each of the 5 later ticks.
    Song t = itSong();
    t.patterns[0].at(0, 2, 4) = Cell { 0, 0, 0, 20, 0x05 };
    SoundI* sound = nullptr;
    play(t, 6, &sound);
    EXPECT_EQ(song_(sound)->tempo(), 125 - 25);
    play(t, 7, &sound);
    EXPECT_EQ(song_(sound)->tempo(), 125 - 25);

    // The scan adds each tick at its own tempo: row 0 at 125 (first tick) then 120, 115, ..., 100, the rest at 100.
    unsigned int expected = kTick;
    for (int k = 1; k < 6; k++)
        expected += (unsigned int)(48000 * 5 / (2 * (125 - 5 * k)));
    expected += 63u * 6u * (unsigned int)(48000 * 5 / (2 * 100));
    EXPECT_EQ(lengthOf(t), expected);

    // B in channel 0 and C in channel 2 of one row: the jump goes to B's order at C's row.
    Song bc = itSong();
    bc.orders = { 0, 1, 2 };
    bc.patterns.emplace_back(64, 4);
    bc.patterns.emplace_back(64, 4);
    bc.patterns[0].at(0, 0, 4) = Cell { 0, 0, 0, 2, 2 };
    bc.patterns[0].at(0, 2, 4) = Cell { 0, 0, 0, 3, 60 };
    EXPECT_EQ(lengthOf(bc), (1u + 4u) * 6u * kTick);
    // A C target of 64 in a 64-row pattern starts the next pattern at row 0.
    Song c64 = itSong();
    c64.orders = { 0, 1 };
    c64.patterns.emplace_back(64, 4);
    c64.patterns[0].at(0, 0, 4) = Cell { 0, 0, 0, 3, 64 };
    EXPECT_EQ(lengthOf(c64), (1u + 64u) * 6u * kTick);
    // Skip markers are passed over.
    Song skip = itSong();
    skip.orders = { 254, 0, 254 };
    EXPECT_EQ(lengthOf(skip), 64u * 6u * kTick);
    // SB0 / SB2 plays rows 0..3 three times.
    Song loop = itSong();
    loop.patterns[0].at(0, 0, 4) = Cell { 0, 0, 0, 19, 0xB0 };
    loop.patterns[0].at(3, 0, 4) = Cell { 0, 0, 0, 19, 0xB2 };
    EXPECT_EQ(lengthOf(loop), (64u + 8u) * 6u * kTick);
    // SE2: the row lasts three times as long.
    Song delay = itSong();
    delay.patterns[0].at(5, 0, 4) = Cell { 0, 0, 0, 19, 0xE2 };
    EXPECT_EQ(lengthOf(delay), (64u * 6u + 12u) * kTick);
    // S62: the row lasts two ticks longer.
    Song fine = itSong();
    fine.patterns[0].at(5, 0, 4) = Cell { 0, 0, 0, 19, 0x62 };
    EXPECT_EQ(lengthOf(fine), (64u * 6u + 2u) * kTick);
}

TEST_F(TrackerIT, VolumeFactorsMultiply)
{
    // Channel 0 (left) is the reference at full note, channel, global and mix volume; channel 1 (right) halves
    // one factor per case.
    struct Case
    {
        const char* name;
        Cell right;
        int channelVolume;
        int globalVolume;
        double ratio;
    };
    const Case cases[] = {
        { "volume column 32", Cell { kC5, 1, 33, 0, 0 }, 64, 128, 0.5 },
        { "channel volume 32 from the header", Cell { kC5, 1, 0, 0, 0 }, 32, 128, 0.5 },
        { "M10: channel volume 16", Cell { kC5, 1, 0, 13, 0x10 }, 64, 128, 0.25 },
        { "sample default volume kept at 64", Cell { kC5, 1, 0, 0, 0 }, 64, 128, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = itSong();
        s.globalVolume = c.globalVolume;
        s.it.channelVolume = { 64, c.channelVolume, 64, 64 };
        s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
        s.patterns[0].at(0, 1, 4) = c.right;
        const std::vector<float> mix = play(s, 3);
        const float left = tickPeak(mix, 2, 0);
        ASSERT_GT(left, 0.05f);
        EXPECT_NEAR(tickPeak(mix, 2, 1) / left, c.ratio, 0.02);
    }
    // Global volume 64 halves everything against 128.
    Song full = itSong();
    full.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    Song half = full;
    half.globalVolume = 64;
    EXPECT_NEAR(tickPeak(play(half, 3), 2, 0) / tickPeak(play(full, 3), 2, 0), 0.5, 0.02);
}

TEST_F(TrackerIT, DisabledChannelStartsNothingAndSeeks)
{
    Song s = itSong();
    s.it.channelPan = { 0x80 | 32, 64, 32, 32 };
    s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    SoundI* sound = nullptr;
    const std::vector<float> mix = play(s, 3, &sound);
    EXPECT_EQ(voicesInUse(static_cast<CodecIT*>(song_(sound)), 0), 0);
    EXPECT_LT(tickPeak(mix, 2, 0), 1e-4f);

    // PCM seeks both ways land on the tick grid; an order seek past the list is refused.
    Song two = itSong();
    two.orders = { 0, 0 };
    two.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    ASSERT_EQ(open(writeIT(two), ZEVO_ACCURATETIME, &sound), ZEVO_OK);
    TrackerSong* song = song_(sound);
    ASSERT_EQ(song->setPositionInternal(100u * kTick, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    unsigned int position = 0;
    song->getPosition(&position, ZEVO_TIMEUNIT_SONGROW);
    EXPECT_EQ(position, 100u / 6u);
    ASSERT_EQ(song->setPositionInternal(10u * kTick, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    song->getPosition(&position, ZEVO_TIMEUNIT_SONGROW);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(sound->mCodec->mDescription.setposition(sound->mCodec, 0, 1, ZEVO_TIMEUNIT_SONGORDER), ZEVO_OK);
    EXPECT_EQ(sound->mCodec->mDescription.setposition(sound->mCodec, 0, 2, ZEVO_TIMEUNIT_SONGORDER),
              ZEVO_ERR_INVALID_PARAM);
}

TEST_F(TrackerIT, SettledAndMendedCases)
{
    SoundI* sound = nullptr;
    // T1x raises the tempo by x on each later tick: T13 at speed 6 ends the row at 125 + 15.
    Song up = itSong();
    up.patterns[0].at(0, 1, 4) = Cell { 0, 0, 0, 20, 0x13 };
    play(up, 6, &sound);
    EXPECT_EQ(song_(sound)->tempo(), 140);

    // A negative header speed takes 6.
    Bytes negative = writeIT(itSong());
    negative[50] = 0x80;
    ASSERT_EQ(open(negative, 0, &sound), ZEVO_OK);
    EXPECT_EQ(song_(sound)->initialSpeed, 6);

    // After an end marker the walk goes to the restart order past its markers; order 3 is never reached.
    Song marker = itSong();
    marker.orders = { 254, 0, 255, 1 };
    marker.patterns.emplace_back(16, 4);
    EXPECT_EQ(lengthOf(marker), 64u * 6u * kTick);

    // Packed rows are never read past the stored bytes: a pattern cut after its first row plays 64 rows, the rest
    // empty.
    Song cut = itSong();
    cut.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    cut.patterns[0].at(10, 0, 4) = Cell { 0, 0, 0, 1, 3 };
    Bytes bytes = writeIT(cut);
    const size_t tables = 192 + cut.orders.size();
    const size_t patternAt = bytes[tables + 4] | (bytes[tables + 5] << 8) | (bytes[tables + 6] << 16);
    bytes[patternAt] = 6; // the first row: channel, mask, note, instrument, end of row (5 bytes) and one more
    bytes[patternAt + 1] = 0;
    EXPECT_EQ(lengthOfBytes(bytes), 64u * 6u * kTick) << "the speed change on row 10 is not read";

    // Envelope counts above the 25 stored points are clamped; output routed to a slot without a unit feeds the
    // Target Unit.
    Song clamp = instrumentSong(0);
    clamp.it.instruments[0].volume.points.assign(25, { 0, 64 });
    for (int k = 0; k < 25; k++)
        clamp.it.instruments[0].volume.points[(size_t)k].first = k * 2;
    clamp.it.instruments[0].volume.flags = 1;
    clamp.it.chunks = itPluginChunk(3, "Echo", { 0.0f, 0.5f, 0.25f, 0.1f, 0.2f, 1.0f }, 0, 9);
    Bytes withCount = writeIT(clamp);
    const size_t instrumentAt = withCount[tables] | (withCount[tables + 1] << 8) | (withCount[tables + 2] << 16);
    withCount[instrumentAt + 304 + 1] = 30;
    ASSERT_EQ(open(withCount, 0, &sound), ZEVO_OK);
    CodecIT* codec = static_cast<CodecIT*>(song_(sound));
    EXPECT_EQ(codec->mInstruments[0].volumeEnvelope.pointCount, 25);
    ASSERT_TRUE(codec->pluginSlots[3] && codec->pluginSlots[3]->unit);
    DSPI* input = nullptr;
    ASSERT_EQ(codec->targetUnit->getInput(0, &input, nullptr, false, true), ZEVO_OK);
    EXPECT_EQ(input, codec->pluginSlots[3]->unit);
    render(sound, 40u * kTick);

    // A sample longer than the file holds is cut to what is there.
    Song longer = itSong();
    longer.samples[0].loopLength = 0;
    Bytes big = writeIT(longer);
    const size_t sampleAt = big[tables] | (big[tables + 1] << 8) | (big[tables + 2] << 16);
    big[sampleAt + 48 + 3] = 0x40; // about a billion frames
    ASSERT_EQ(open(big, 0, &sound), ZEVO_OK);
    EXPECT_LE(static_cast<CodecIT*>(song_(sound))->mSampleInfo[0].length, (unsigned int)big.size());
}

// A pitch envelope on the Amiga table moves the period by the difference between the note's period and that of
// the note k semitones away (value 2k). Below C-2, or for a sample slower than 8363 Hz, that difference passes
// 32,767: it was kept as 16.16 fixed point in an int, so the value overflowed and came back with the wrong sign.
// Whatever the difference, the note plays at the period of the note the envelope names.
TEST_F(TrackerIT, APitchEnvelopeOnAmigaPeriodsReachesTheNoteItNames)
{
    const struct
    {
        const char* name;
        int note; // IT note + 1
        int value; // envelope value: twice the semitones
        unsigned int c5;
    } cases[] = {
        { "C-0 an octave up (a difference of 27,392)", 1, 24, 8363 },
        { "C-0 two octaves up (41,088)", 1, 48, 8363 },
        { "C-2 two octaves down (-41,088)", 25, -48, 8363 },
        { "C-0 an octave up of a sample at 4000 Hz (57,269)", 1, 24, 4000 },
    };
    auto frequency = [this](int note, unsigned int c5, const ITEnvelopeSpec& pitch) {
        Song s = itSong();
        s.it.flags = 0x0004; // instruments, Amiga table
        s.samples[0].baseFrequency = c5;
        ITInstrumentSpec ins;
        ins.pitch = pitch;
        s.it.instruments = { ins };
        s.patterns[0].at(0, 0, 4) = Cell { note, 1, 0, 0, 0 };
        SoundI* sound = nullptr;
        play(s, 4, &sound);
        TrackerSong* t = song_(sound);
        TrackerVoice* v = t ? t->channels[0]->currentVoice() : nullptr;
        float hz = 0.0f;
        EXPECT_TRUE(v && v->engineChannel && v->engineChannel->getFrequency(&hz) == ZEVO_OK);
        return hz;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ITEnvelopeSpec envelope;
        envelope.points = { { 0, c.value }, { 10, c.value } };
        envelope.flags = 1;
        const float expected = frequency(c.note + c.value / 2, c.c5, ITEnvelopeSpec());
        EXPECT_GT(expected, 0.0f);
        EXPECT_EQ(frequency(c.note, c.c5, envelope), expected);
    }
}

TEST_F(TrackerIT, PitchEffectsOnTheLinearTable)
{
    // Per tick window: F10 slides up by 4 × 16 = 64 period units (one semitone) per later tick; J0C plays the note
    // an octave up on every third tick (k = tick mod 3 = 2); G with speed 8 climbs to C-6 by 32 units per tick.
    Song s = itSong();
    s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 6, 0x10 };
    s.patterns[0].at(0, 1, 4) = Cell { kC5, 1, 0, 10, 0x0C };
    const std::vector<float> mix = play(s, 6);
    const double base = 8363.0 / 16;
    for (int t = 2; t < 6; t++) {
        const double up = base * pow(2.0, t / 12.0);
        EXPECT_NEAR(tickHz(mix, t, 0), up, up * 0.005) << "tick " << t;
        const double arp = t % 3 == 2 ? 2 * base : base;
        EXPECT_NEAR(tickHz(mix, t, 1), arp, arp * 0.005) << "tick " << t;
    }
    // H4F: on tick t the step reads the sine at position 4t and sets the delta (15 × w) >> 6 with its low bit clear;
    // the position it moves to is positive, so the pitch goes up.
    Song h = itSong();
    h.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 8, 0x4F };
    const std::vector<float> vib = play(h, 4);
    for (int t = 1; t < 4; t++) {
        const int delta = ((15 * (int)kTrackerSine[4 * t]) >> 6) & ~1;
        const double hz = base * pow(2.0, delta / 768.0);
        EXPECT_NEAR(tickHz(vib, t, 0), hz, hz * 0.005) << "tick " << t;
    }
    Song g = itSong();
    g.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 0, 0, 0 };
    g.patterns[0].at(1, 0, 4) = Cell { kC5 + 12, 0, 0, 7, 0x08 };
    const std::vector<float> slide = play(g, 12);
    for (int t = 8; t < 12; t++) {
        const double hz = base * pow(2.0, 32.0 * (t - 6) / 768.0);
        EXPECT_NEAR(tickHz(slide, t, 0), hz, hz * 0.005) << "tick " << t;
    }
}


/// The vibrato and tremolo half-sine of the format (magnitudes at positions 0..31).
const int kHalfSine[32] = { 0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                            255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24 };

/// The format's 256-step sine of panbrello: round(64 × sin(2πq / 256)).
int sine256(int q) { return (int)lround(64.0 * sin(2.0 * M_PI * q / 256.0)); }

/// A position of vibrato or tremolo after `ticks` advances by `speed` from 0, wrapping from 32 to -32.
int wavePosition(int speed, int ticks)
{
    int p = 0;
    for (int k = 0; k < ticks; k++) {
        p += speed;
        if (p >= 32)
            p -= 64;
    }
    return p;
}

/// The pan position 0..64 of a note heard on both sides: the engine pan is p × 2 / 63 - 1 with an equal-power
/// law, so p / 63 = right² / (left² + right²).
double panPosition(const std::vector<float>& mix, int tick)
{
    const double left = tickPeak(mix, tick, 0), right = tickPeak(mix, tick, 1);
    return 63.0 * right * right / (left * left + right * right);
}

/// Linear slides: the heard rate of a period (C-5 of C5Speed 8363 is 3840) over the 16-frame cycle.
double linearHz(int period) { return truncf(8363.0f * exp2f((float)(3840 - period) / 768.0f)) / 16.0; }

TEST_F(TrackerIT, VibratoTremoloAndPanbrelloTickByTick)
{
    // Each case plays one row whose effect runs on every tick from a zeroed position; `want` is what tick t
    // (1..5) gives, worked out from the format's tables: a frequency, a level against a plain note of the same
    // volume on the left, or a pan position 0..64.
    enum Measure { Pitch, Level, Pan };
    struct Case
    {
        const char* name;
        Measure measure;
        Cell cell;
        int flags;
        std::function<double(int)> want;
    };
    const int linear = 0x0008, oldEffects = 0x0008 | 0x0010;
    const Case cases[] = {
        // U: delta = (depth × w) >> 7, added while the position (before it advances) is 0 or above; the position
        // used on tick t is 8t, which wraps to -32 on tick 4 and to -24 on tick 5 (w of 224 & 31 = 0, 232 & 31 = 8).
        { "U8F fine vibrato", Pitch, Cell { kC5, 1, 0, 21, 0x8F }, linear,
          [](int t) {
              const int p = wavePosition(8, t);
              const int delta = (15 * kHalfSine[p & 31]) >> 7;
              return linearHz(3840 + (p >= 0 ? delta : -delta));
          } },
        // U with old effects doubles the delta and skips tick 0, so tick t reads position 4(t - 1).
        { "U4F fine vibrato with old effects", Pitch, Cell { kC5, 1, 0, 21, 0x4F }, oldEffects,
          [](int t) { return linearHz(3840 + 2 * ((15 * kHalfSine[4 * (t - 1)]) >> 7)); } },
        // R at note volume 32: delta = (depth × w) >> 6, limited to 64 - 32 above and to 32 below; position 8t.
        { "R84 tremolo", Level, Cell { kC5, 1, 33, 18, 0x84 }, linear,
          [](int t) {
              const int p = wavePosition(8, t);
              const int delta = (4 * kHalfSine[p & 31]) >> 6;
              return (32.0 + (p < 0 ? -std::min(delta, 32) : std::min(delta, 32))) / 32.0;
          } },
        { "R8F tremolo clamps at full volume", Level, Cell { kC5, 1, 33, 18, 0x8F }, linear,
          [](int t) {
              const int p = wavePosition(8, t);
              const int delta = std::min((15 * kHalfSine[p & 31]) >> 6, 32);
              return (32.0 + (p < 0 ? -delta : delta)) / 32.0;
          } },
        // Y on the centre channel (pan 32): panDelta = (depth × sine256[15t]) >> 5.
        { "YF8 panbrello", Pan, Cell { kC5, 1, 0, 25, 0xF8 }, linear,
          [](int t) { return 32.0 + ((8 * sine256(15 * t)) >> 5); } },
        // Depth 15 would pass 64: the delta is lowered to 64 - pan.
        { "YFF panbrello stops at the right", Pan, Cell { kC5, 1, 0, 25, 0xFF }, linear,
          [](int t) { return std::min(32.0 + ((15 * sine256(15 * t)) >> 5), 62.0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = itSong();
        s.it.flags = c.flags;
        if (c.measure == Level) {
            s.patterns[0].at(0, 0, 4) = Cell { kC5, 1, 33, 0, 0 };
            s.patterns[0].at(0, 1, 4) = c.cell;
        } else if (c.measure == Pan) {
            s.patterns[0].at(0, 2, 4) = c.cell;
        } else {
            s.patterns[0].at(0, 0, 4) = c.cell;
        }
        const std::vector<float> mix = play(s, 6);
        for (int t = 1; t < 6; t++) {
            const double want = c.want(t);
            if (c.measure == Pitch) {
                EXPECT_NEAR(tickHz(mix, t, 0), want, want * 0.002) << "tick " << t;
            } else if (c.measure == Level) {
                ASSERT_GT(tickPeak(mix, t, 0), 0.02f);
                EXPECT_NEAR(tickPeak(mix, t, 1) / tickPeak(mix, t, 0), want, 0.01) << "tick " << t;
            } else {
                EXPECT_NEAR(panPosition(mix, t), want, 0.3) << "tick " << t;
            }
        }
    }
}

TEST_F(TrackerIT, EnvelopesTickByTick)
{
    // Instrument 1 carries the envelope under test on channel 1 (right, or the centre channel 2 for pan);
    // instrument 2, without envelopes, plays the same note on channel 0 (left) as the reference level.
    // `want` is what song tick t gives: a level ratio, a pan position or a frequency.
    enum Measure { Level, Pan, Pitch };
    struct Case
    {
        const char* name;
        Measure measure;
        int which; // 0 volume, 1 pan, 2 pitch envelope
        ITEnvelopeSpec envelope;
        bool linear;
        int note;
        bool noteOffOnRow1;
        int ticks;
        std::function<double(int)> want;
    };
    const auto env = [](std::vector<std::pair<int, int>> points, int flags, int sustain = 0) {
        ITEnvelopeSpec e;
        e.points = std::move(points);
        e.flags = flags;
        e.sustainBegin = e.sustainEnd = sustain;
        return e;
    };
    // Periods of the format's table: C-5 1712, C-6 856; E-1, 16 semitones above C-0, 21696.
    const int amigaC5 = 1712, amigaC6 = 856, amigaE1 = 21696;
    const Case cases[] = {
        // 64 to 32 over 8 ticks: -4 a tick, then the last point holds (a fadeout of 0 keeps it).
        { "volume ramp", Level, 0, env({ { 0, 64 }, { 8, 32 } }, 1), true, kC5, false, 12,
          [](int t) { return (t < 8 ? 64.0 - 4.0 * t : 32.0) / 64.0; } },
        // A sustain point at tick 4 holds 32 until the note-off of row 1 (tick 6); then the walk goes on from
        // the held point to 64 at envelope tick 8, reached on song tick 10.
        { "volume sustain and release", Level, 0, env({ { 0, 64 }, { 4, 32 }, { 8, 64 } }, 1 | 4, 1), true, kC5,
          true, 12,
          [](int t) {
              if (t <= 4)
                  return (64.0 - 8.0 * t) / 64.0;
              if (t <= 6)
                  return 0.5;
              return t < 10 ? (32.0 + 8.0 * (t - 6)) / 64.0 : 1.0;
          } },
        // -16 to 16 over 4 ticks, added to the channel's pan 32.
        { "pan ramp", Pan, 1, env({ { 0, -16 }, { 4, 16 } }, 1), true, kC5, false, 8,
          [](int t) { return 32.0 + (t < 4 ? -16.0 + 8.0 * t : 16.0); } },
        // Linear: a value is 32 period units (half a semitone); 24 is an octave up, reached on tick 4.
        { "pitch up an octave, linear", Pitch, 2, env({ { 0, 0 }, { 4, 24 } }, 1), true, kC5, false, 8,
          [](int t) { return linearHz(3840 - 32 * 6 * std::min(t, 4)); } },
        { "pitch down, linear", Pitch, 2, env({ { 0, 0 }, { 4, -24 } }, 1), true, kC5, false, 8,
          [](int t) { return linearHz(3840 + 32 * 6 * std::min(t, 4)); } },
        // Amiga: a value v moves by P(n) - P(n + v / 2); the walk steps (1712 - 856) / 4 periods a tick.
        { "pitch up an octave, Amiga", Pitch, 2, env({ { 0, 0 }, { 4, 24 } }, 1), false, kC5, false, 8,
          [=](int t) { return (double)(14317056 / (amigaC5 - (amigaC5 - amigaC6) / 4 * std::min(t, 4))) / 16.0; } },
        // A held value far from the note: C-0 (period 54784) raised by 16 semitones (value 32) plays E-1 from the
        // first tick, a move of 33088 periods.
        { "pitch held high above C-0, Amiga", Pitch, 2, env({ { 0, 32 }, { 40, 32 } }, 1), false, 1, false, 12,
          [=](int) { return (double)(14317056 / amigaE1) / 16.0; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song s = instrumentSong(0);
        if (!c.linear)
            s.it.flags &= ~0x0008;
        ITInstrumentSpec plain = s.it.instruments[0];
        plain.fadeout = 0;
        s.it.instruments[0].fadeout = 0;
        (c.which == 0 ? s.it.instruments[0].volume : c.which == 1 ? s.it.instruments[0].pan
                                                                    : s.it.instruments[0].pitch) = c.envelope;
        s.it.instruments.push_back(plain);
        const int channel = c.measure == Pan ? 2 : c.measure == Pitch ? 0 : 1;
        s.patterns[0].at(0, channel, 4) = Cell { c.note, 1, 0, 0, 0 };
        if (c.measure == Level)
            s.patterns[0].at(0, 0, 4) = Cell { c.note, 2, 0, 0, 0 };
        if (c.noteOffOnRow1)
            s.patterns[0].at(1, channel, 4) = Cell { 255, 0, 0, 0, 0 };
        const std::vector<float> mix = play(s, c.ticks);
        if (!strcmp(c.name, "pitch held high above C-0, Amiga")) {
            // 41 Hz: measured over ticks 1..11.
            const double hz = measureFrequency(mix, 0, kTick, (unsigned int)c.ticks * kTick);
            EXPECT_NEAR(hz, c.want(1), c.want(1) * 0.01);
            continue;
        }
        for (int t = 1; t < c.ticks; t++) {
            const double want = c.want(t);
            if (c.measure == Pitch) {
                EXPECT_NEAR(tickHz(mix, t, 0), want, want * 0.002) << "tick " << t;
            } else if (c.measure == Level) {
                ASSERT_GT(tickPeak(mix, t, 0), 0.02f);
                EXPECT_NEAR(tickPeak(mix, t, 1) / tickPeak(mix, t, 0), want, 0.01) << "tick " << t;
            } else {
                EXPECT_NEAR(panPosition(mix, t), want, 0.3) << "tick " << t;
            }
        }
    }
}

} // namespace
