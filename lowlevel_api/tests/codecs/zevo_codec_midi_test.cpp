// Standard MIDI Files written by the test played with the test's own DLS collections: timing (tempo, SMPTE,
// division 0), the first pass's length, tracks and running status, controllers, the DLS collection's sharing
// and look-up, and the voices: pitch, the volume law, envelopes from the time-cents table, the LFO, release,
// sustain, pedal, key groups and stealing. Pitch and loudness are measured on the rendered output.
#include "zevo_dls_test_builder.h"

#include "zevo_codec_dls.h"
#include "zevo_codec_midi.h"
#include "zevo_channel_real.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_dspi.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <math.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;
using namespace DLSTest;

namespace {

const int kRate = 48000;

// ---- Standard MIDI File writing ----

Bytes vlq(unsigned int v)
{
    Bytes out;
    unsigned char stack[5];
    int n = 0;
    do {
        stack[n++] = (unsigned char)(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--)
        out.push_back((unsigned char)(stack[n] | (n ? 0x80 : 0)));
    return out;
}

struct Track
{
    Bytes bytes;
    Track& event(unsigned int delta, std::initializer_list<int> data)
    {
        append(bytes, vlq(delta));
        for (int d : data)
            bytes.push_back((uint8_t)d);
        return *this;
    }
    Track& tempo(unsigned int delta, unsigned int microseconds)
    {
        return event(delta,
            { 0xFF, 0x51, 3, (int)(microseconds >> 16) & 255, (int)(microseconds >> 8) & 255,
                (int)microseconds & 255 });
    }
    Track& text(unsigned int delta, int type, const std::string& s)
    {
        append(bytes, vlq(delta));
        bytes.push_back(0xFF);
        bytes.push_back((uint8_t)type);
        append(bytes, vlq((unsigned int)s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Track& end(unsigned int delta) { return event(delta, { 0xFF, 0x2F, 0 }); }
};

void putBE32(Bytes& b, unsigned int v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((uint8_t)(v >> s));
}

Bytes smf(int format, unsigned int division, const std::vector<Track>& tracks)
{
    Bytes out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (uint8_t)format, 0, (uint8_t)tracks.size(),
        (uint8_t)(division >> 8), (uint8_t)division };
    for (const Track& t : tracks) {
        out.insert(out.end(), { 'M', 'T', 'r', 'k' });
        putBE32(out, (unsigned int)t.bytes.size());
        append(out, t.bytes);
    }
    return out;
}

// ---- The collection: a looped sine for melodic notes, a drum kit of two key-grouped waves ----

const int kWaveRate = 22050;
const int kPeriod = 50; // 441 Hz at the wave's rate

Bytes sineWave(int frames, int period)
{
    Bytes b;
    for (int i = 0; i < frames; i++) {
        int v = (int)lround(20000.0 * sin(2.0 * M_PI * i / period));
        putLE16(b, (unsigned int)(v & 0xFFFF));
    }
    return b;
}

/// Time cents of `ms` milliseconds, as a 16.16 connection scale.
int timeCents(double ms)
{
    return (int)lround(1200.0 * log2(ms / 1000.0) * 65536.0);
}

/// The time-cents table's entry for a summed value, computed here from the table's definition.
double tableMs(int scale)
{
    double k = ((double)scale / 65536.0 / 1200.0 + 10.0) * 256.0 / 31.0;
    int i = k < 0 ? 0 : k > 127 ? 127 : (int)k;
    return 1000.0 * pow(2.0, 31.0 * i / 256.0 - 10.0);
}

struct Articulation
{
    std::vector<Conn> blocks;
};

Bytes kitAndPiano(const std::vector<Conn>& melodic, const std::vector<Conn>& second = {})
{
    const Bytes sine = wave("sine", 1, 16, 1, sineWave(kPeriod * 400, kPeriod),
        wsmp(60, 0, 0, true, 0, kPeriod * 400), kWaveRate);
    const Bytes hat = wave("hat", 1, 16, 1, sineWave(20000, 10), Bytes(), kWaveRate);
    std::vector<Bytes> instruments = {
        instrument(
            "Sine", 0, 0, { region(0, 127, 0, 0) }, Bytes(), melodic.empty() ? Bytes() : art1(melodic)),
        instrument("Tuned", 0, 1, { region(0, 127, 0, 0, wsmp(60, -20, 0, false)) }),
        instrument(
            "Kit", 0x80000000u, 0, { region(42, 42, 1, 1), region(46, 46, 1, 1), region(36, 36, 0, 1) }),
    };
    if (!second.empty())
        instruments.push_back(instrument("Other", 0, 2, { region(0, 127, 0, 0) }, Bytes(), art1(second)));
    return collection(instruments, { sine, hat });
}

struct Song
{
    TempFolder folder;
    Engine engine;
    Sound* sound = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    std::string dlsPath;

    Song(const Bytes& midi, const Bytes& dls, int polyphony = 0, unsigned int granularity = 0,
        unsigned int length = 0, const char* dlsName = "", bool stream = false, int format = 0)
    {
        dlsPath = folder.file("test.dls");
        writeFile(dlsPath, dls);
        open(midi, polyphony, granularity, length, dlsName && !*dlsName ? dlsPath.c_str() : dlsName, stream,
            format);
    }
    void open(const Bytes& midi, int polyphony, unsigned int granularity, unsigned int length,
        const char* dlsName, bool stream, int format = 0)
    {
        ZEVO_CREATESOUNDEXINFO x;
        memset(&x, 0, sizeof(x));
        x.cbsize = (int)sizeof(x);
        x.length = (unsigned int)midi.size();
        x.dlsname = dlsName;
        x.maxpolyphony = polyphony;
        x.minmidigranularity = granularity;
        x.format = format;
        if (length)
            x.length = length;
        midiBytes = midi;
        // Opened only: the test alone drives the song, from its start.
        result = engine.system->createSound((const char*)midiBytes.data(),
            ZEVO_OPENMEMORY | (stream ? ZEVO_CREATESTREAM : ZEVO_CREATESAMPLE | ZEVO_OPENONLY) | ZEVO_MODE_2D,
            &x, &sound);
    }
    ~Song()
    {
        if (sound)
            sound->release();
    }
    CodecMIDI* codec() const { return static_cast<CodecMIDI*>((SoundI::resolve(sound))->mCodec); }
    /// Renders `frames` stereo frames straight from the codec.
    std::vector<float> render(unsigned int frames)
    {
        std::vector<float> out((size_t)frames * 2);
        unsigned int got = 0;
        EXPECT_EQ(codec()->readInternal(out.data(), frames, &got), ZEVO_OK);
        return out;
    }
    /// The voices of MIDI channel `channel` (0-based), newest first.
    std::vector<CodecMIDIVoice*> voicesOf(int channel) const
    {
        std::vector<CodecMIDIVoice*> out;
        CodecMIDIVoice& head = codec()->channels[channel].voices;
        for (CodecMIDIVoice* v = head.next; v != &head; v = v->next)
            out.push_back(v);
        return out;
    }
    Bytes midiBytes;
};

/// What a voice gave its engine channel.
float engineFrequency(CodecMIDIVoice* v)
{
    float hz = 0;
    EXPECT_EQ(v->engineChannel->getFrequency(&hz), ZEVO_OK);
    return hz;
}
bool enginePlaying(CodecMIDIVoice* v)
{
    bool playing = false;
    return v->engineChannel->mRealChannel && v->engineChannel->isPlaying(&playing) == ZEVO_OK && playing;
}

/// The frequency of the left channel from its rising zero crossings, interpolated between samples.
double measuredFrequency(const std::vector<float>& stereo, size_t skipFrames)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = skipFrames + 1; i < stereo.size() / 2; i++) {
        float a = stereo[(i - 1) * 2], b = stereo[i * 2];
        if (a < 0 && b >= 0) {
            double at = (double)(i - 1) + a / (a - b);
            if (first < 0)
                first = at;
            last = at;
            crossings++;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) / (last - first) * kRate;
}

double rms(const std::vector<float>& stereo, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; i++)
        s += (double)stereo[i * 2] * stereo[i * 2];
    return sqrt(s / (double)(to - from));
}

double cents(double a, double b)
{
    return 1200.0 * log2(a / b);
}

Track oneNote(int channel, int key, int velocity, unsigned int length)
{
    Track t;
    t.event(0, { 0x90 | channel, key, velocity });
    t.event(length, { 0x80 | channel, key, 0 });
    return t.end(0);
}

TEST(CodecMIDI, TempoAndDivisionGiveTheLength)
{
    struct Case
    {
        const char* what;
        Bytes midi;
        ZEVO_RESULT result;
        unsigned int length;
    };
    Track withTempo;
    withTempo.tempo(0, 0x07A120).event(0, { 0x90, 60, 100 }).event(960, { 0x80, 60, 0 }).end(0);
    Track later; // 120 beats a minute for the first beat, then 60
    later.event(0, { 0x90, 60, 100 }).tempo(480, 1000000).event(480, { 0x80, 60, 0 }).end(0);
    Track zeroTempo;
    zeroTempo.tempo(0, 0).event(0, { 0x90, 60, 100 }).event(960, { 0x80, 60, 0 }).end(0);
    const Case cases[] = {
        { "tempo 0x07A120 at tick 0", smf(0, 480, { withTempo }), ZEVO_OK, 48000 },
        { "no tempo event", smf(0, 480, { oneNote(0, 60, 100, 960) }), ZEVO_OK, 48000 },
        { "a later tempo event", smf(0, 480, { later }), ZEVO_OK, 72000 },
        { "a tempo of 0 keeps the old one", smf(0, 480, { zeroTempo }), ZEVO_OK, 48000 },
        // 25 frames a second of 40 ticks: 1000 ticks a second, whatever the tempo events say.
        { "SMPTE 25 x 40", smf(0, (unsigned)((0x100 - 25) << 8 | 40), { withTempo }), ZEVO_OK, 46080 },
        { "SMPTE 29.97 x 100", smf(0, (unsigned)((0x100 - 29) << 8 | 100), { oneNote(0, 60, 100, 2997) }),
            ZEVO_OK, 48000 },
        { "division 0", smf(0, 0, { oneNote(0, 60, 100, 960) }), ZEVO_ERR_FORMAT, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Song song(c.midi, kitAndPiano({}));
        ASSERT_EQ(song.result, c.result);
        if (c.result != ZEVO_OK)
            continue;
        unsigned int length = 0;
        ASSERT_EQ(song.sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_NEAR((double)length, (double)c.length, kRate * 0.011) << "within one 10-tick step";
    }
}

TEST(CodecMIDI, FirstPassEndsOnAnyInput)
{
    // One note, then a rest of 0x0FFFFFFF ticks at the slowest tempo: days of silence, far past the longest
    // PCM length. The pass crosses the rest in one step and the length is unknown.
    Track t;
    t.tempo(0, 0xFFFFFF).event(0, { 0x90, 60, 100 }).event(0x0FFFFFFF, { 0x80, 60, 0 }).end(0);
    const auto start = std::chrono::steady_clock::now();
    Song song(smf(0, 1, { t }), kitAndPiano({}), 0, 0, 0, "", true);
    ASSERT_EQ(song.result, ZEVO_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(song.codec()->waveFormat.lengthpcm, 0xFFFFFFFFu);
    SoundI* wave = nullptr;
    EXPECT_EQ(song.codec()->dlsSound->getSubSound(0, &wave), ZEVO_OK);
    EXPECT_NE(wave, nullptr) << "the first pass found the wave the song plays";
}

TEST(CodecMIDI, NoteFrequencyFollowsUnityNoteFineTuneAndPitchWheel)
{
    struct Case
    {
        const char* what;
        int program;
        int key;
        int wheelLsb, wheelMsb; // -1: none
        double cents; // above the wave's own pitch
    };
    const Case cases[] = {
        { "unity note", 0, 60, -1, -1, 0.0 },
        { "an octave up", 0, 72, -1, -1, 1200.0 },
        { "fine tune -20 from the region", 1, 72, -1, -1, 1180.0 },
        { "pitch wheel 8191 at range 2", 0, 60, 0x7F, 0x7F, 200.0 * 8191.0 / 8192.0 },
        { "pitch wheel -8192", 0, 60, 0, 0, -200.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track t;
        t.event(0, { 0xC0, c.program });
        if (c.wheelLsb >= 0)
            t.event(0, { 0xE0, c.wheelLsb, c.wheelMsb });
        t.event(0, { 0x90, c.key, 127 }).event(4800, { 0x80, c.key, 0 }).end(0);
        Song song(smf(0, 480, { t }), kitAndPiano({}));
        ASSERT_EQ(song.result, ZEVO_OK);
        std::vector<float> out = song.render(kRate / 2);
        const double expected = (double)kWaveRate / kPeriod * pow(2.0, c.cents / 1200.0);
        EXPECT_NEAR(cents(measuredFrequency(out, 2048), expected), 0.0, 1.0);
    }
}

TEST(CodecMIDI, VolumeIsVelocityVolumeAndExpressionSquared)
{
    auto level = [](int velocity, int volume, int expression) {
        Track t;
        t.event(0, { 0xB0, 7, volume }).event(0, { 0xB0, 11, expression });
        t.event(0, { 0x90, 60, velocity }).event(4800, { 0x80, 60, 0 }).end(0);
        Song song(smf(0, 480, { t }), kitAndPiano({}));
        EXPECT_EQ(song.result, ZEVO_OK);
        if (song.result != ZEVO_OK)
            return 0.0;
        std::vector<float> out = song.render(kRate / 4);
        return rms(out, 2048, out.size() / 2);
    };
    const double full = level(127, 127, 127);
    ASSERT_GT(full, 0.01);
    struct Case
    {
        int velocity, volume, expression;
    };
    for (const Case& c :
        { Case { 64, 127, 127 }, Case { 127, 90, 127 }, Case { 127, 127, 30 }, Case { 100, 80, 60 } }) {
        SCOPED_TRACE(
            std::to_string(c.velocity) + " " + std::to_string(c.volume) + " " + std::to_string(c.expression));
        const double law = (c.velocity * c.velocity / 16129.0) * (c.volume * c.volume / 16129.0)
            * (c.expression * c.expression / 16129.0);
        EXPECT_NEAR(level(c.velocity, c.volume, c.expression) / full, law, law * 0.01);
    }
}

/// Updates the song one at a time until `done` holds for its only melodic voice; gives the time in ms.
template <typename F> double msUntil(Song& song, F done, int limit = 20000)
{
    CodecMIDI* m = song.codec();
    double ms = 0;
    for (int i = 0; i < limit; i++) {
        std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
        if (done(v.empty() ? nullptr : v[0]))
            return ms;
        m->update(false, true);
        ms += m->msPerUpdate;
    }
    return -1;
}

TEST(CodecMIDI, EnvelopeStagesLastWhatTheTimeCentsTableGives)
{
    const int attack = timeCents(100), decay = timeCents(300), release = timeCents(400);
    const int eg2Attack = timeCents(200);
    Track t;
    t.event(0, { 0x90, 60, 127 }).event(4800, { 0x80, 60, 0 }).end(4800);
    Song song(smf(0, 480, { t }),
        kitAndPiano({ { 0, 0, 518, 0, attack }, { 0, 0, 519, 0, decay }, { 0, 0, 521, 0, release },
            { 0, 0, 522, 0, 500 * 65536 }, { 5, 0, 3, 0, 100 * 65536 }, { 0, 0, 778, 0, eg2Attack } }),
        0, 64);
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    m->update(false, true);
    std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0]->eg1[0].duration, tableMs(attack), 0.01);
    EXPECT_NEAR(v[0]->eg1[1].duration, tableMs(decay), 0.01);
    EXPECT_NEAR(v[0]->eg1[2].duration, tableMs(release), 0.01);
    EXPECT_NEAR(v[0]->eg2[0].duration, tableMs(eg2Attack), 0.01);
    EXPECT_NEAR(v[0]->eg1Sustain, -48.0f, 0.01f) << "sustain 500 of 1000";
    const double step = m->msPerUpdate;
    double attackMs = msUntil(song, [](CodecMIDIVoice* x) { return x && x->eg1Stage >= 1; });
    EXPECT_NEAR(attackMs, tableMs(attack), step);
    EXPECT_EQ(song.voicesOf(0)[0]->eg2Stage, 0) << "EG2's attack is longer";
    double eg2 = msUntil(song, [](CodecMIDIVoice* x) { return x && x->eg2Stage >= 1; }) + attackMs;
    EXPECT_NEAR(eg2, tableMs(eg2Attack), 2 * step);
}

TEST(CodecMIDI, ReleaseSustainAndPedal)
{
    // Release of 1 ms is lengthened to 50; sustain 1000 holds at full level, 0 decays away.
    auto voiceAfter = [](int sustain, bool pedal, double* releaseMs, float* level) {
        Track t;
        if (pedal)
            t.event(0, { 0xB0, 64, 127 });
        t.event(0, { 0x90, 60, 127 }).event(480, { 0x80, 60, 0 });
        if (pedal)
            t.event(480, { 0xB0, 64, 0 });
        t.end(4800);
        Song song(smf(0, 480, { t }),
            kitAndPiano({ { 0, 0, 519, 0, timeCents(100) }, { 0, 0, 521, 0, timeCents(1) },
                { 0, 0, 522, 0, sustain * 65536 } }),
            0, 64);
        EXPECT_EQ(song.result, ZEVO_OK);
        CodecMIDI* m = song.codec();
        // Half a beat in: the decay is over, the key still held.
        while (m->tickPosition < 240)
            m->update(false, true);
        std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
        *level = v.empty() ? -1.0f : v[0]->engineVolume();
        double start = -1, ms = 0;
        for (int i = 0; i < 10000 && !song.voicesOf(0).empty(); i++) {
            if (start < 0 && song.voicesOf(0)[0]->eg1Stage == 2)
                start = ms;
            m->update(false, true);
            ms += m->msPerUpdate;
        }
        *releaseMs = start < 0 ? -1 : ms - start;
        return m->tickPosition;
    };
    double releaseMs = 0;
    float level = 0;
    voiceAfter(1000, false, &releaseMs, &level);
    EXPECT_NEAR(level, 10000.0f / 16129.0f, 0.01f)
        << "sustain 1000 holds the full level (channel volume 100)";
    // Freed once below 1/1024 (-60 dB) on its way from 0 to -96 dB over at least 50 ms.
    EXPECT_GE(releaseMs, 50.0 * 60.0 / 96.0 - 2.0);
    voiceAfter(0, false, &releaseMs, &level);
    EXPECT_LT(level, 0.001f) << "sustain 0 decays to -96 dB";
    EXPECT_GE(releaseMs, 0.0) << "and the voice is freed in its release";
    // With the pedal down the note off holds the note until the pedal goes up.
    Track t;
    t.event(0, { 0xB0, 64, 127 })
        .event(0, { 0x90, 60, 127 })
        .event(480, { 0x80, 60, 0 })
        .event(960, { 0xB0, 64, 0 });
    t.end(4800);
    Song song(smf(0, 480, { t }), kitAndPiano({ { 0, 0, 522, 0, 1000 * 65536 } }), 0, 64);
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    while (m->tickPosition < 1200)
        m->update(false, true);
    std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
    ASSERT_EQ(v.size(), 1u) << "held by the pedal after the note off";
    EXPECT_EQ(v[0]->eg1Stage, 1);
    EXPECT_EQ(v[0]->released, 1);
    while (m->tickPosition < 1500)
        m->update(false, true);
    v = song.voicesOf(0);
    EXPECT_TRUE(v.empty() || v[0]->eg1Stage == 2) << "released once the pedal is up";
}

TEST(CodecMIDI, KeyGroupsStealingAndRunningOutOfVoices)
{
    // Closed and open hi-hats share key group 1 on the drum channel.
    Track drums;
    drums.event(0, { 0x99, 42, 100 }).event(10, { 0x99, 46, 100 }).end(4800);
    Song kit(smf(0, 480, { drums }), kitAndPiano({}));
    ASSERT_EQ(kit.result, ZEVO_OK);
    while (kit.codec()->tickPosition < 20)
        kit.codec()->update(false, true);
    std::vector<CodecMIDIVoice*> v = kit.voicesOf(9);
    ASSERT_EQ(v.size(), 1u) << "the second hat stopped the first";
    EXPECT_EQ(v[0]->midiKey, 46);

    // Four voices: the fifth note steals the quietest released voice, else the quietest.
    Track notes;
    notes.event(0, { 0x90, 60, 127 })
        .event(0, { 0x90, 61, 20 })
        .event(0, { 0x90, 62, 100 })
        .event(0, { 0x90, 63, 90 });
    notes.event(10, { 0x80, 62, 0 }).event(10, { 0x90, 64, 127 }).event(10, { 0x90, 65, 127 }).end(4800);
    Song song(smf(0, 480, { notes }), kitAndPiano({ { 0, 0, 521, 0, timeCents(2000) } }), 4);
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    auto keys = [&] {
        std::vector<int> k;
        for (CodecMIDIVoice* x : song.voicesOf(0))
            k.push_back(x->midiKey);
        return k;
    };
    while (m->tickPosition < 25)
        m->update(false, true);
    EXPECT_EQ(keys(), (std::vector<int> { 64, 63, 61, 60 })) << "the released key 62 was taken";
    while (m->tickPosition < 35)
        m->update(false, true);
    EXPECT_EQ(keys(), (std::vector<int> { 65, 64, 63, 60 })) << "then the quietest, key 61";

    // A pool with fewer real channels than voices warns and leaves the note silent.
    LogCapture log(ZEVO_DEBUG_WARNING);
    const int poolSize = m->channelPool->mNumChannels;
    m->channelPool->mNumChannels = 0;
    m->channels[1].noteOn(70, 100, false, true);
    m->channelPool->mNumChannels = poolSize;
    EXPECT_TRUE(log.contains("Ran out of voices for midi file.  Consider using "
                             "ZEVO_CREATESOUNDEXINFO::maxpolyphony and increase."));
}

TEST(CodecMIDI, VoicesPlayOnEngineChannelsOfTheSongsOwnPool)
{
    // Four voices: four notes, all ended by tick 480, then four more at tick 960.
    Track t;
    for (int round = 0; round < 2; round++) {
        for (int k = 0; k < 4; k++)
            t.event(k == 0 && round ? 480 : 0, { 0x90, 60 + k, 100 });
        for (int k = 0; k < 4; k++)
            t.event(k == 0 ? 480 : 0, { 0x80, 60 + k, 0 });
    }
    Song song(smf(0, 480, { t.end(0) }), kitAndPiano({}), 4);
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    char name[32] = "";
    ASSERT_NE(m->targetUnit, nullptr);
    ASSERT_EQ(m->targetUnit->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo MIDI Target Unit");
    ASSERT_NE(m->channelGroup, nullptr);
    EXPECT_EQ(m->channelGroup->mDSPHead, m->targetUnit);
    EXPECT_EQ(m->channelGroup->mDSPTail, m->targetUnit);
    ASSERT_NE(m->channelPool, nullptr);
    EXPECT_EQ(m->channelPool->mNumChannels, 4);

    auto checkVoices = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
        ASSERT_EQ(v.size(), 4u);
        std::vector<ChannelReal*> reals;
        for (CodecMIDIVoice* voice : v) {
            ChannelReal* real = voice->engineChannel->mRealChannel;
            ASSERT_NE(real, nullptr);
            EXPECT_EQ(real->mPool, m->channelPool) << "a real channel of the song's own pool";
            EXPECT_TRUE(real->loadFlags() & CHANNELREAL_FLAG_IN_MIXER);
            EXPECT_EQ(voice->engineChannel->mParent, m->channelGroup);
            EXPECT_TRUE(enginePlaying(voice));
            EXPECT_EQ(std::count(reals.begin(), reals.end(), real), 0) << "one real channel a voice";
            reals.push_back(real);
        }
    };
    LogCapture log(ZEVO_DEBUG_WARNING);
    std::vector<float> out = song.render(512);
    checkVoices("first notes");
    EXPECT_GT(rms(out, 0, 512), 0.01) << "the engine channels sound through the Target Unit";
    while (m->tickPosition < 900)
        m->update(false, true);
    EXPECT_TRUE(song.voicesOf(0).empty()) << "released and freed";
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m->voices[i].engineChannel->mRealChannel, nullptr) << "back in the pool";
    while (m->tickPosition < 1000)
        m->update(false, true);
    checkVoices("second notes, on the freed real channels");
    EXPECT_FALSE(log.contains("Ran out of voices"));
}

TEST(CodecMIDI, ASixteenBitSongHoldsTheFloatMixConverted)
{
    Track t;
    t.event(0, { 0x90, 60, 127 }).event(0, { 0x90, 67, 127 }).event(4800, { 0x80, 60, 0 }).end(0);
    const Bytes midi = smf(0, 480, { t });
    Song asFloat(midi, kitAndPiano({}));
    Song as16(midi, kitAndPiano({}), 0, 0, 0, "", false, ZEVO_SOUND_FORMAT_PCM16);
    ASSERT_EQ(asFloat.result, ZEVO_OK);
    ASSERT_EQ(as16.result, ZEVO_OK);
    ASSERT_EQ(as16.codec()->waveFormat.format, ZEVO_SOUND_FORMAT_PCM16);
    const unsigned int frames = 4096;
    std::vector<float> reference = asFloat.render(frames);
    std::vector<int16_t> pcm((size_t)frames * 2, 0x5555);
    unsigned int got = 0;
    ASSERT_EQ(as16.codec()->readInternal(pcm.data(), frames, &got), ZEVO_OK);
    EXPECT_EQ(got, frames);
    double worst = 0, peak = 0;
    for (size_t i = 0; i < pcm.size(); i++) {
        worst = std::max(worst, fabs(pcm[i] - reference[i] * 32767.0));
        peak = std::max(peak, fabs((double)reference[i]));
    }
    EXPECT_GT(peak, 0.05) << "the notes sound";
    EXPECT_LE(worst, 2.0) << "within two steps of the float mix";
}

TEST(CodecMIDI, LfoDepthModulatesThePitch)
{
    // 50 cents of vibrato at 5 Hz after no delay.
    const int lfoFrequency = (int)lround((1200.0 * log2(5.0 / 440.0) + 6900.0) * 65536.0);
    Track t;
    t.event(0, { 0x90, 60, 127 }).event(4800, { 0x80, 60, 0 }).end(0);
    Song song(smf(0, 480, { t }), kitAndPiano({ { 1, 0, 3, 0, 50 * 65536 }, { 0, 0, 260, 0, lfoFrequency } }),
        0, 64);
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    float low = 1e9f, high = 0;
    for (int i = 0; i < 2000; i++) {
        m->update(false, true);
        std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
        ASSERT_FALSE(v.empty());
        EXPECT_NEAR(v[0]->lfoFrequency, 5.0f, 0.01f);
        low = std::min(low, engineFrequency(v[0]));
        high = std::max(high, engineFrequency(v[0]));
    }
    const double base = (double)kWaveRate;
    EXPECT_NEAR(cents(high, base), 50.0, 1.0);
    EXPECT_NEAR(cents(low, base), -50.0, 1.0);
}

TEST(CodecMIDI, ControllersAndPrograms)
{
    Track t;
    // Bend range: RPN 0 then data entry 12; with RPN 1 data entry does nothing.
    t.event(0, { 0xB0, 101, 0 }).event(0, { 0xB0, 100, 0 }).event(0, { 0xB0, 6, 12 });
    t.event(0, { 0xB1, 101, 0 }).event(0, { 0xB1, 100, 1 }).event(0, { 0xB1, 6, 12 });
    // A bank without an instrument for the program falls back to 0; a kit the collection lacks gives program
    // 0.
    t.event(0, { 0xB2, 0, 5 }).event(0, { 0xC9, 40 });
    // Running status across note-ons, and a data byte after a meta event is ignored.
    t.event(0, { 0x93, 60, 100 }).event(0, { 62, 100 }).text(0, 1, "hello").event(0, { 64 });
    t.end(960);
    Song song(smf(0, 480, { t }), kitAndPiano({}));
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    m->update(false, true);
    EXPECT_EQ(m->channels[0].pitchBendRange, 12 << 8);
    EXPECT_EQ(m->channels[1].pitchBendRange, 512);
    EXPECT_EQ(m->channels[2].bank, 0);
    EXPECT_EQ(m->channels[9].program, 0);
    std::vector<CodecMIDIVoice*> v = song.voicesOf(3);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->midiKey, 62);
    EXPECT_EQ(v[1]->midiKey, 60);
    int channels = 0;
    EXPECT_EQ(m->getMusicNumChannels(&channels), ZEVO_OK);
    EXPECT_EQ(channels, 5);
    Sound* s = song.sound;
    ZEVO_TAGINFO tag {};
    ASSERT_EQ(s->findTag("Text", 0, &tag), ZEVO_OK);
    EXPECT_EQ(std::string((const char*)tag.data, 5), "hello");
}

TEST(CodecMIDI, SpeedChannelVolumeAndBackwardSeek)
{
    Track t;
    t.event(0, { 0x90, 60, 127 }).tempo(480, 1000000).event(480, { 0x80, 60, 0 }).end(0);
    Song song(smf(0, 480, { t }), kitAndPiano({}));
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    for (float bad : { -1.0f, NAN, INFINITY })
        EXPECT_EQ(m->setMusicSpeed(bad), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->setMusicSpeed(0.0f), ZEVO_OK);
    const float before = m->tickPosition;
    for (int i = 0; i < 10; i++)
        m->update(false, true);
    EXPECT_EQ(m->tickPosition, before) << "speed 0 holds the song";
    EXPECT_EQ(m->samplesPerUpdate, 512u);
    EXPECT_EQ(m->setMusicSpeed(1.0f), ZEVO_OK);
    EXPECT_EQ(m->setMusicChannelVolume(16, 0.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->setMusicChannelVolume(0, 1.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->setMusicChannelVolume(0, NAN), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->setMusicChannelVolume(0, 0.5f), ZEVO_OK);
    float volume = 0;
    EXPECT_EQ(m->getMusicChannelVolume(0, &volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.5f);
    // Past the tempo change and back: the first beat plays at 500,000 µs again.
    ASSERT_EQ(m->setPositionInternal(0, 60000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(m->tempo, 1000000u);
    ASSERT_EQ(m->setPositionInternal(0, 1000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(m->tempo, 500000u);
    EXPECT_NEAR(m->msPerTick, 500000.0f / 480.0f * 0.001f, 1e-4f);
}

TEST(CodecMIDI, SeekForwardStartsHeldMelodicNotesButNoDrums)
{
    Track t;
    t.event(0, { 0x99, 36, 100 }).event(0, { 0x90, 60, 100 }).event(4800, { 0x80, 60, 0 }).end(0);
    Song song(smf(0, 480, { t }), kitAndPiano({}));
    ASSERT_EQ(song.result, ZEVO_OK);
    CodecMIDI* m = song.codec();
    ASSERT_EQ(m->setPositionInternal(0, 24000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    std::vector<CodecMIDIVoice*> v = song.voicesOf(0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(enginePlaying(v[0]));
    unsigned int position = 1;
    EXPECT_EQ(v[0]->engineChannel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, 0u) << "the wave starts from its beginning";
    EXPECT_GT(v[0]->time, 400.0f) << "the envelopes ran through the skipped updates";
    EXPECT_TRUE(song.voicesOf(9).empty()) << "the drum note before the position is not heard";
}

// A region list in Level 2 form: "rgn2", carrying an "lar2" list of "art2" connections, which the reader
// leaves out.
Bytes level2Region(unsigned int low, unsigned int high, unsigned int keyGroup, unsigned int waveIndex)
{
    Bytes articulation = art1({ { 0, 0, 3, 0, 1200 << 16 } }); // an octave up, were it read
    memcpy(&articulation[8], "lar2", 4);
    memcpy(&articulation[12], "art2", 4);
    Bytes r = region(low, high, keyGroup, waveIndex, Bytes(), articulation);
    memcpy(&r[8], "rgn2", 4);
    return r;
}

// The collection above without its articulation and its tuned piano, its regions made by `regionOf`.
Bytes sineAndKit(Bytes (*regionOf)(unsigned int, unsigned int, unsigned int, unsigned int))
{
    const Bytes sine = wave("sine", 1, 16, 1, sineWave(kPeriod * 400, kPeriod),
        wsmp(60, 0, 0, true, 0, kPeriod * 400), kWaveRate);
    const Bytes hat = wave("hat", 1, 16, 1, sineWave(20000, 10), Bytes(), kWaveRate);
    return collection(
        {
            instrument("Sine", 0, 0, { regionOf(0, 127, 0, 0) }),
            instrument("Kit", 0x80000000u, 0, { regionOf(42, 42, 1, 1), regionOf(46, 46, 1, 1), regionOf(36, 36, 0, 1) }),
        },
        { sine, hat });
}

TEST(CodecMIDI, ALevel2CollectionPlaysAsItsLevel1FormWithoutArticulation)
{
    const Bytes level1 = sineAndKit([](unsigned int low, unsigned int high, unsigned int keyGroup, unsigned int wave) {
        return region(low, high, keyGroup, wave);
    });
    struct Case
    {
        const char* what;
        int channel, key;
    };
    // A melodic note, a drum of the kit's first region and one of its last.
    const Case cases[] = { { "melodic", 0, 60 }, { "first drum region", 9, 42 }, { "last drum region", 9, 36 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes midi = smf(0, 480, { oneNote(c.channel, c.key, 127, 4800) });
        Song one(midi, level1), two(midi, sineAndKit(level2Region));
        ASSERT_EQ(one.result, ZEVO_OK);
        ASSERT_EQ(two.result, ZEVO_OK);
        const std::vector<float> expected = one.render(kRate / 4), heard = two.render(kRate / 4);
        ASSERT_GT(rms(expected, 0, expected.size() / 2), 0.01) << "the Level 1 form is heard";
        EXPECT_EQ(heard, expected);
    }
}

TEST(CodecMIDI, CollectionLookUpAndSharing)
{
    const Bytes midi = smf(0, 480, { oneNote(0, 60, 100, 960) });
    const Bytes dls = kitAndPiano({});
    TempFolder folder;
    // windir's collection, then the one under etc, else result 55.
    const std::string drivers = folder.path() + "/system32/drivers";
    mkdir((folder.path() + "/system32").c_str(), 0755);
    mkdir(drivers.c_str(), 0755);
    mkdir((drivers + "/etc").c_str(), 0755);
    const char* saved = getenv("windir");
    std::string savedValue = saved ? saved : "";
    setenv("windir", folder.path().c_str(), 1);
    {
        Song none(midi, dls, 0, 0, 0, nullptr);
        EXPECT_EQ(none.result, ZEVO_ERR_PLUGIN_RESOURCE);
    }
    writeFile(drivers + "/etc/gm.dls", dls);
    {
        Song etc(midi, dls, 0, 0, 0, nullptr);
        EXPECT_EQ(etc.result, ZEVO_OK);
    }
    writeFile(drivers + "/gm.dls", dls);
    {
        Song gm(midi, dls, 0, 0, 0, nullptr);
        ASSERT_EQ(gm.result, ZEVO_OK);
        SoundI* wave = nullptr;
        EXPECT_EQ(gm.codec()->dlsSound->getSubSound(0, &wave), ZEVO_OK);
        EXPECT_NE(wave, nullptr);
    }
    if (saved)
        setenv("windir", savedValue.c_str(), 1);
    else
        unsetenv("windir");
    {
        Song missing(midi, dls, 0, 0, 0, "/nonexistent/collection.dls");
        EXPECT_EQ(missing.result, ZEVO_ERR_PLUGIN_RESOURCE);
    }
    // Two songs with the same path share one collection; closing one keeps it for the other.
    Song first(midi, dls);
    ASSERT_EQ(first.result, ZEVO_OK);
    Sound* second = nullptr;
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    x.length = (unsigned int)midi.size();
    x.dlsname = first.dlsPath.c_str();
    ASSERT_EQ(first.engine.system->createSound(
                  (const char*)midi.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &x, &second),
        ZEVO_OK);
    CodecMIDI* other = static_cast<CodecMIDI*>((SoundI::resolve(second))->mCodec);
    EXPECT_EQ(other->dlsSound, first.codec()->dlsSound);
    EXPECT_EQ(first.sound->release(), ZEVO_OK);
    first.sound = nullptr;
    std::vector<float> out((size_t)4800 * 2);
    unsigned int got = 0;
    EXPECT_EQ(other->readInternal(out.data(), 4800, &got), ZEVO_OK);
    EXPECT_GT(rms(out, 1000, 4800), 0.01) << "the shared collection still plays";
    EXPECT_EQ(second->release(), ZEVO_OK);
}

// A collection that opens as something else is refused as no DLS. A MIDI file there once made the open lock the
// collection list a second time on the same thread: it never returned, and every later song waited behind it.
TEST(CodecMIDI, ACollectionThatIsNoDLSIsRefusedAndLaterSongsStillOpen)
{
    const Bytes midi = smf(0, 480, { oneNote(0, 60, 100, 960) });
    const Bytes wave = riffWave({ fmtChunk(1, 1, 22050, 16), chunk("data", patternBytes(400, 1, 2, 3)) });
    const struct
    {
        const char* name;
        Bytes collection;
    } cases[] = {
        { "a MIDI file", midi },
        { "a wave file", wave },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a thread of its own, so that an open that never returns fails the test instead of hanging it. The
        // result is given once the song and its folder are gone, so that the test never ends before them.
        auto done = std::make_shared<std::promise<ZEVO_RESULT>>();
        std::future<ZEVO_RESULT> result = done->get_future();
        std::thread([done, &c, midi] {
            ZEVO_RESULT opened = ZEVO_OK;
            {
                Song song(midi, c.collection);
                opened = song.result;
            }
            done->set_value(opened);
        }).detach();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the open never returned";
        EXPECT_EQ(result.get(), ZEVO_ERR_FORMAT);
    }
    Song good(midi, kitAndPiano({}));
    EXPECT_EQ(good.result, ZEVO_OK);
}

// A wave is checked when the song loads it, not when the collection opens: one that says it has no channels, more
// than a sample carries or a sample size that is no format fails the song's open. Loading one without channels
// once divided by zero, and one of 12-bit samples divided by zero when the song played.
TEST(CodecMIDI, AWaveOfTheCollectionWithoutChannelsOrPastThePoolIsNotPlayed)
{
    const Bytes midi = smf(0, 480, { oneNote(0, 60, 100, 960) });
    const Bytes hat = wave("hat", 1, 16, 1, sineWave(2000, 10), Bytes(), kWaveRate);
    const struct
    {
        const char* name;
        unsigned int channels;
        unsigned int bits;
        ZEVO_RESULT result;
    } cases[] = {
        { "no channels", 0, 16, ZEVO_ERR_FORMAT },
        { "33 channels", 33, 16, ZEVO_ERR_TOO_MANY_CHANNELS },
        { "12-bit samples", 1, 12, ZEVO_ERR_FORMAT },
        { "2 channels", 2, 16, ZEVO_OK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sine = wave("sine", 1, c.bits, c.channels, sineWave(kPeriod * 66, kPeriod), Bytes(), kWaveRate);
        Song song(midi, collection({ instrument("Sine", 0, 0, { region(0, 127, 0, 1) }) }, { hat, sine }));
        ASSERT_EQ(song.result, c.result);
        if (c.result == ZEVO_OK) {
            EXPECT_GT(rms(song.render(4800), 1000, 4800), 0.01);
        }
    }
    // A region linking a wave past the pool plays nothing; an index of 2^31 and more once read as a negative int
    // and passed the check against the pool's size.
    for (unsigned int index : { 2u, 0x80000000u, 0xFFFFFFFEu }) {
        SCOPED_TRACE(index);
        Song song(midi, collection({ instrument("Sine", 0, 0, { region(0, 127, 0, index) }) }, { hat }));
        ASSERT_EQ(song.result, ZEVO_OK);
        const std::vector<float> out = song.render(4800);
        EXPECT_EQ(rms(out, 0, 4800), 0.0);
    }
}

TEST(CodecMIDI, TwoSongsOpenedOnNonBlockingThreadsAtOnce)
{
    const Bytes midi = smf(0, 480, { oneNote(0, 60, 100, 960) });
    TempFolder folder;
    const std::string path = folder.file("shared.dls");
    writeFile(path, kitAndPiano({}));
    Engine engine;
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    x.length = (unsigned int)midi.size();
    x.dlsname = path.c_str();
    Sound* songs[2] = { nullptr, nullptr };
    for (Sound*& s : songs)
        ASSERT_EQ(engine.system->createSound((const char*)midi.data(),
                      ZEVO_OPENMEMORY | ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, &x, &s),
            ZEVO_OK);
    for (Sound* s : songs) {
        int state = ZEVO_OPENSTATE_OPENING;
        for (int i = 0; i < 5000 && state != ZEVO_OPENSTATE_READY && state != ZEVO_OPENSTATE_FAILED; i++) {
            s->getOpenState(&state, nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    }
    EXPECT_EQ(static_cast<CodecMIDI*>((SoundI::resolve(songs[0]))->mCodec)->dlsSound,
        static_cast<CodecMIDI*>((SoundI::resolve(songs[1]))->mCodec)->dlsSound);
    for (Sound* s : songs)
        EXPECT_EQ(s->release(), ZEVO_OK);
}

} // namespace

namespace {

// A song created as a sample is rendered whole inside createSound. A few bytes can hold a note for an hour, or many
// voices for a minute: the length is bounded in memory before anything is rendered, the voices times the frames
// they play as it renders. Past either the open fails with a clear error; as a stream every song opens.
TEST(CodecMIDI, ASongCreatedAsASampleIsBoundedInMemoryAndWork)
{
    Track chord;
    for (int key = 30; key < 94; key++)
        chord.event(0, { 0x90, key, 100 });
    chord.event(120 * 480, { 0x80, 30, 0 }).end(0);
    Track four;
    for (int key = 60; key < 64; key++)
        four.event(0, { 0x90, key, 100 });
    four.event(20 * 480, { 0x80, 60, 0 }).end(0);
    const struct
    {
        const char* name;
        Bytes midi;
        const char* refusal;
        unsigned int length;
    } cases[] = {
        { "one note held 60 minutes", smf(0, 480, { oneNote(0, 60, 100, 7200 * 480) }), "more than a sample of a song",
          0 },
        { "64 notes held 60 seconds", smf(0, 480, { chord }), "more voices for longer than a sample", 0 },
        { "4 notes held 10 seconds", smf(0, 480, { four }), nullptr, 10 * kRate },
    };
    TempFolder folder;
    const std::string dls = folder.file("test.dls");
    writeFile(dls, kitAndPiano({}));
    Engine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.midi.size(), 1024u);
        for (bool stream : { false, true }) {
            ZEVO_CREATESOUNDEXINFO x;
            memset(&x, 0, sizeof(x));
            x.cbsize = (int)sizeof(x);
            x.length = (unsigned int)c.midi.size();
            x.dlsname = dls.c_str();
            LogCapture errors(ZEVO_DEBUG_ERROR);
            Sound* sound = nullptr;
            const ZEVO_RESULT result = engine.system->createSound((const char*)c.midi.data(),
                ZEVO_OPENMEMORY | (stream ? ZEVO_CREATESTREAM : ZEVO_CREATESAMPLE) | ZEVO_MODE_2D, &x, &sound);
            if (c.refusal && !stream) {
                EXPECT_EQ(result, ZEVO_ERR_MEMORY);
                EXPECT_EQ(sound, nullptr);
                EXPECT_TRUE(errors.contains(c.refusal));
                EXPECT_TRUE(errors.contains("open it as a stream"));
                continue;
            }
            ASSERT_EQ(result, ZEVO_OK) << (stream ? "as a stream" : "as a sample");
            if (c.length) {
                unsigned int length = 0;
                EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
                EXPECT_NEAR((double)length, (double)c.length, kRate * 0.011);
            }
            sound->release();
        }
    }
}

} // namespace
