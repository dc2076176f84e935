// 64 voices of one second: a MIDI song of 64 held notes on a looped DLS wave rendered by the MIDI codec,
// against the same wave played 64 times as engine voices at the notes' frequencies, mixed by the
// non-real-time no-sound output for as many blocks. Both report CPU time per second of audio.
#include "zevo_dls_test_builder.h"

#include "zevo_channeli.h"
#include "zevo_codec_midi.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "temp_path.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;
using namespace DLSTest;

namespace {

const int kPeriod = 50;
// The wave holds 400 whole periods, so its end meets its start without a step when it loops.
const int kWaveFrames = kPeriod * 400;

Bytes sine()
{
    Bytes b;
    // The mask keeps the low 16 bits of the two's complement value: -12000 becomes 0xD120.
    for (int i = 0; i < kWaveFrames; i++)
        putLE16(b, (unsigned int)((int)lround(12000.0 * sin(2.0 * M_PI * i / kPeriod)) & 0xFFFF));
    return b;
}

Bytes dls()
{
    // The key 60 and the rate 22050 are also the base of the frequencies in BM_EngineVoices;
    // change them together.
    return collection({ instrument("Sine", 0, 0, { region(0, 127, 0, 0) }) },
        { wave("sine", 1, 16, 1, sine(), wsmp(60, 0, 0, true, 0, kWaveFrames), 22050) });
}

/// 64 notes (keys 40..103) held for ten seconds.
Bytes song()
{
    Bytes t;
    // Each event is a delta time of 0, note-on for channel 0, the key and velocity 100, so all
    // notes start at once.
    for (int k = 0; k < 64; k++)
        append(t, Bytes { 0, 0x90, (uint8_t)(40 + k), 100 });
    // The first three bytes are a variable-length delta time: 3 x 16384 + 96 x 128 = 61,440 ticks.
    // Then key 40 is released and the track ends.
    append(t, Bytes { 0x83, 0xE0, 0x00, 0x80, 40, 0, 0, 0xFF, 0x2F, 0 });
    // Format 0 with one track and 0x01E0 = 480 ticks per quarter note.
    Bytes out = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k' };
    // The track length is big-endian: 64 x 4 + 10 = 266 bytes are written as 00 00 01 0A.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((uint8_t)(t.size() >> s));
    append(out, t);
    return out;
}

// Owns the temporary DLS file and deletes it on destruction, so it must live as long as the engine
// may read the path.
struct Files
{
    std::string path;
    Files()
    {
        std::string patternText = zevoTempPath("zevo_midi_bench_XXXXXX");
        char* pattern = &patternText[0];
        int fd = mkstemp(pattern);
        // mkstemp creates the file to claim its name; the descriptor is not needed, as writeFile
        // goes by path.
        if (fd >= 0)
            close(fd);
        path = pattern;
        writeFile(path, dls());
    }
    ~Files() { unlink(path.c_str()); }
};

void BM_MidiVoices(benchmark::State& state)
{
    Files files;
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr);
    const Bytes midi = song();
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    x.length = (unsigned int)midi.size();
    x.dlsname = files.path.c_str();
    Sound* sound = nullptr;
    if (system->createSound(
            (const char*)midi.data(), ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE | ZEVO_OPENONLY, &x, &sound)
        != ZEVO_OK) {
        state.SkipWithError("open failed");
        system->release();
        return;
    }
    // Reaches past the public interface so that the loop times the codec's rendering alone.
    CodecMIDI* m = static_cast<CodecMIDI*>(SoundI::resolve(sound)->mCodec);
    const unsigned int rate = (unsigned int)m->outputRate;
    // One second of stereo floats, filled once per iteration.
    std::vector<float> out((size_t)rate * 2);
    for (auto _ : state) {
        unsigned int got = 0;
        m->readInternal(out.data(), rate, &got);
        benchmark::DoNotOptimize(out.data());
    }
    // Counted after the last iteration, to show whether all 64 notes were really sounding.
    int playing = 0;
    for (int v = 0; v < m->maxPolyphony; v++)
        playing += m->voices[v].engineChannel->mRealChannel ? 1 : 0;
    state.counters["voices"] = playing;
    sound->release();
    system->release();
}
BENCHMARK(BM_MidiVoices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_EngineVoices(benchmark::State& state)
{
    Files files;
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->init(128, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr);
    ZEVO_CREATESOUNDEXINFO x;
    memset(&x, 0, sizeof(x));
    x.cbsize = (int)sizeof(x);
    int first = 0;
    // Limits loading to the first subsound, the only one played.
    x.inclusionlist = &first;
    x.inclusionlistnum = 1;
    Sound* collectionSound = nullptr;
    if (system->createSound(files.path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, &x, &collectionSound)
        != ZEVO_OK) {
        state.SkipWithError("open failed");
        system->release();
        return;
    }
    Sound* wave = nullptr;
    collectionSound->getSubSound(0, &wave);
    for (int k = 0; k < 64; k++) {
        Channel* channel = nullptr;
        // Started paused so that frequency and volume are in place before any of it is mixed.
        system->playSound(wave, nullptr, true, &channel);
        if (channel) {
            // Key 60 plays at 22050 Hz and key 72, an octave up, at 44100 Hz.
            channel->setFrequency((float)(22050.0 * pow(2.0, (40 + k - 60) / 12.0)));
            channel->setVolume(0.4f);
            channel->setPaused(false);
        }
    }
    // Whole blocks of 1024 frames in a second, rounded down: 48000 Hz would give 46.
    const int blocks = ((SystemI*)system)->mSampleRate / 1024;
    for (auto _ : state) {
        for (int b = 0; b < blocks; b++)
            system->update();
    }
    collectionSound->release();
    system->release();
}
BENCHMARK(BM_EngineVoices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
