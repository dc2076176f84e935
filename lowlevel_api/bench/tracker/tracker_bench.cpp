// Tracker songs: 32-channel XM and IT songs rendered through its codec against 32 engine voices playing the same
// sample through the non-real-time no-sound output, and the length scan of a 5-minute song against rendering it.
// Each iteration is one second of audio (the scan and the 5-minute render: the whole song).
#include "bench_minimal.h"
#include "tracker_song_writer.h"
#include "zevo.h"
#include "zevo_music.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <vector>

using namespace Zevo;
using namespace TrackerTest;

namespace {

// Returns an initialised engine that the caller must release, or null when init fails, in which
// case the engine is already released here. The non-real-time output waits for no device clock, so
// a loop of updates runs as fast as the mixing itself allows.
System* startEngine(int voices)
{
    System* system = nullptr;
    createSystem(&system);
    // The output type has to be chosen before init, which opens it.
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(voices, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK) {
        system->release();
        return nullptr;
    }
    return system;
}

// Opens a song image held in memory as a stream and returns the engine's internal object, or null
// when the image is refused.
SoundI* openSong(System* system, const Bytes& bytes, unsigned int mode)
{
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    // A memory pointer carries no size, so the byte count has to travel in the info structure.
    info.length = (unsigned int)bytes.size();
    Sound* sound = nullptr;
    if (system->createSound((const char*)bytes.data(), ZEVO_OPENMEMORY | ZEVO_CREATESTREAM | mode, &info, &sound)
        != ZEVO_OK)
        return nullptr;
    return SoundI::resolve(sound);
}

/// A looped 256-frame 8-bit cycle, the sample of both sides.
Sample benchSample()
{
    Sample s;
    s.frames = cycle(256, 90);
    s.loopLength = 256;
    return s;
}

/// 32 channels, each starting a note on row 0 at its own pitch and pan (as the engine voices do), held.
Song xm32()
{
    Song song;
    song.channels = 32;
    song.orders = { 0 };
    song.patterns.emplace_back(64, 32);
    for (int c = 0; c < 32; c++) {
        // Notes run from 37 to 60 and repeat after 24 channels, so channel 24 plays the pitch of
        // channel 0. The last value is the pan, 0 for channel 0 up to 248 for channel 31.
        song.patterns[0].at(0, c, 32) = Cell { 37 + c % 24, 1, 0x40, 8, c * 8 };
    }
    song.samples.push_back(benchSample());
    return song;
}

/// The same 32 notes as an IT song (sample mode, linear slides), panned by X.
Song it32()
{
    // Starts from the XM song and replaces the row 0 cells; the pattern size, order list and
    // sample stay shared. Notes are 12 higher here (49 to 72), and effect 24 is X, the 24th
    // letter.
    Song song = xm32();
    song.globalVolume = 128;
    for (int c = 0; c < 32; c++)
        song.patterns[0].at(0, c, 32) = Cell { 49 + c % 24, 1, 0, 24, c * 8 };
    return song;
}

// Calls the codec's read directly and never updates the engine, so the time covers song rendering
// without the engine's voice mixing. Nothing rewinds between iterations: each read continues where
// the last one stopped.
void renderSong(benchmark::State& state, const Bytes& bytes)
{
    System* system = startEngine(64);
    SoundI* sound = system ? openSong(system, bytes, 0) : nullptr;
    if (!sound) {
        state.SkipWithError("no song");
        return;
    }
    // The cast holds because callers pass only images made by writeXM or writeIT.
    TrackerSong* song = static_cast<TrackerSong*>(sound->mCodec);
    const unsigned int frames = (unsigned int)((SystemI*)system)->mSampleRate;
    std::vector<float> out((size_t)frames * 2);
    for (auto _ : state) {
        unsigned int done = 0;
        song->mDescription.read(song, out.data(), frames, &done);
        benchmark::DoNotOptimize(out.data());
    }
    SoundI::publicHandle(sound)->release();
    system->release();
}
void BM_XMSong32Channels(benchmark::State& state) { renderSong(state, writeXM(xm32())); }
BENCHMARK(BM_XMSong32Channels)->Unit(benchmark::kMillisecond)->MinTime(ZevoBench::minTime(2.0));
void BM_ITSong32Channels(benchmark::State& state) { renderSong(state, writeIT(it32())); }
BENCHMARK(BM_ITSong32Channels)->Unit(benchmark::kMillisecond)->MinTime(ZevoBench::minTime(2.0));

void BM_EngineVoices32(benchmark::State& state)
{
    System* system = startEngine(64);
    if (!system) {
        state.SkipWithError("no engine");
        return;
    }
    const Sample s = benchSample();
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    // This length is in bytes; with 8-bit mono data it equals the frame count, 256.
    info.length = (unsigned int)s.frames.size();
    info.numchannels = 1;
    info.format = ZEVO_SOUND_FORMAT_PCM8;
    info.defaultfrequency = 8363;
    Sound* sound = nullptr;
    system->createSound(nullptr, ZEVO_OPENUSER | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D, &info, &sound);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Locking from offset 0 over the whole length cannot wrap, so the first range holds the entire
    // cycle and the loop fills only that one.
    sound->lock(0, info.length, &p1, &p2, &l1, &l2);
    for (unsigned int i = 0; i < l1; i++)
        ((int8_t*)p1)[i] = (int8_t)s.frames[i];
    sound->unlock(p1, p2, l1, l2);
    for (int c = 0; c < 32; c++) {
        Channel* channel = nullptr;
        system->playSound(sound, nullptr, false, &channel);
        // The rate rises in equal steps of 8363 / 12: about 697 Hz for channel 0, 8363 Hz for
        // channel 11 and 16726 Hz for channel 23, then repeats.
        channel->setFrequency(8363.0f * (float)(1 + c % 24) / 12.0f);
        // Maps the song's 0 to 248 pan onto the engine's range: channel 0 gives -1, channel 16
        // gives 0 and channel 31 gives 0.9375.
        channel->setPan((float)(c * 8 - 128) / 128.0f);
        channel->setVolume(0.5f);
    }
    unsigned int block = 0;
    int buffers = 0;
    system->getDSPBufferSize(&block, &buffers);
    // Whole blocks only: at 48000 Hz with 1024-frame blocks this is 46 updates. The fallback
    // avoids a division by zero if no block size was reported.
    const unsigned int updates = (unsigned int)((SystemI*)system)->mSampleRate / (block ? block : 1024);
    for (auto _ : state)
        for (unsigned int i = 0; i < updates; i++)
            system->update();
    sound->release();
    system->release();
}
BENCHMARK(BM_EngineVoices32)->Unit(benchmark::kMillisecond)->MinTime(ZevoBench::minTime(2.0));

/// About five minutes at 125 BPM, speed 6 (0.12 s a row): 40 patterns of 64 rows, 8 channels of notes.
Song fiveMinutes()
{
    Song song;
    song.channels = 8;
    for (int p = 0; p < 40; p++) {
        song.orders.push_back(p);
        song.patterns.emplace_back(64, 8);
        // Notes fall on even rows only, and every eighth row (0, 8, 16 and so on) carries effect
        // 4.
        for (int r = 0; r < 64; r += 2)
            for (int c = 0; c < 8; c++)
                song.patterns[(size_t)p].at(r, c, 8) = Cell { 25 + (r + c + p) % 48, 1, 0, (r % 8) ? 0 : 4, 0x34 };
    }
    song.samples.push_back(benchSample());
    return song;
}

// Format 0 gives XM; any other value gives IT.
Bytes fiveMinuteSong(int format)
{
    if (format == 0)
        return writeXM(fiveMinutes());
    Song song = fiveMinutes();
    song.globalVolume = 128;
    return writeIT(song);
}

/// Argument 0: the XM song; 1: the same song as IT.
void BM_LengthScanFiveMinutes(benchmark::State& state)
{
    System* system = startEngine(16);
    SoundI* sound = system ? openSong(system, fiveMinuteSong((int)state.range(0)), ZEVO_ACCURATETIME) : nullptr;
    if (!sound) {
        state.SkipWithError("no song");
        return;
    }
    TrackerSong* song = static_cast<TrackerSong*>(sound->mCodec);
    for (auto _ : state) {
        song->calculateLength();
        benchmark::DoNotOptimize(song->mWaveFormat.lengthpcm);
    }
    // A check on the scan: 40 patterns of 64 rows at 0.12 s make 307.2 s.
    state.counters["seconds"] = (double)song->mWaveFormat.lengthpcm / ((SystemI*)system)->mSampleRate;
    SoundI::publicHandle(sound)->release();
    system->release();
}
BENCHMARK(BM_LengthScanFiveMinutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RenderFiveMinutes(benchmark::State& state)
{
    System* system = startEngine(16);
    SoundI* sound = system ? openSong(system, fiveMinuteSong((int)state.range(0)), ZEVO_ACCURATETIME) : nullptr;
    if (!sound) {
        state.SkipWithError("no song");
        return;
    }
    TrackerSong* song = static_cast<TrackerSong*>(sound->mCodec);
    const unsigned int length = song->mWaveFormat.lengthpcm;
    std::vector<float> out((size_t)48000 * 2);
    for (auto _ : state) {
        // Each iteration must start at the beginning, or the second would read on from the song's
        // end.
        song->mDescription.setposition(song, 0, 0, ZEVO_TIMEUNIT_PCM);
        for (unsigned int done = 0; done < length;) {
            // The last piece is shortened to end exactly at the length: 14,745,600 frames make 307
            // full pieces and one of 9,600.
            const unsigned int piece = length - done < 48000 ? length - done : 48000;
            unsigned int got = 0;
            song->mDescription.read(song, out.data(), piece, &got);
            // Advances by the amount requested, not the amount delivered, so a short or failed
            // read cannot keep the loop running forever.
            done += piece;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SoundI::publicHandle(sound)->release();
    system->release();
}
BENCHMARK(BM_RenderFiveMinutes)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));

} // namespace
