// 1,000 software voices: each a wave-table unit playing 48 kHz 16-bit PCM at pitch 1.01 (resampled, linear),
// through a fader at half volume and a stereo pan unit, into the master group, mixed by the non-real-time
// no-sound output one block per System::update. Reported as CPU seconds per second of audio.
#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channelgroupi.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_pan.h"
#include "zevo_dsp_wavetable.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <memory>
#include <vector>

using namespace Zevo;

namespace {

void BM_SoftwareVoices(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        return;
    }
    SystemI* s = (SystemI*)system;
    const int rate = s->mSampleRate;
    std::vector<int16_t> pcm((size_t)rate);
    for (int i = 0; i < rate; i++)
        pcm[(size_t)i] = (int16_t)(8000.0 * sin(2.0 * M_PI * 440.0 * i / rate));
    SoundI sound;
    sound.mData = pcm.data();
    sound.mDataIsUserMemory = true;
    sound.mFormat = ZEVO_SOUND_FORMAT_PCM16;
    sound.mChannels = 1;
    sound.mLength = (unsigned int)rate;

    const int voices = (int)state.range(0);
    std::unique_ptr<ChannelReal[]> channels(new ChannelReal[(size_t)voices]);
    std::vector<DSPI*> units;
    DSPI* head = s->mMasterChannelGroup->mDSPHead;
    bool ok = true;
    for (int v = 0; v < voices && ok; v++) {
        ChannelReal& channel = channels[(size_t)v];
        channel.mSound = &sound;
        channel.mMode = 2;
        channel.mLoopStart = 0;
        channel.mLoopLength = sound.mLength;
        channel.mLoopCount.set(-1);
        DSPWaveTable* wave = nullptr;
        DSPFader* fader = nullptr;
        DSPPan* pan = nullptr;
        ok = DSPWaveTable::create(s, nullptr, &wave) == ZEVO_OK && DSPFader::create(s, nullptr, false, &fader) == ZEVO_OK
             && DSPPan::create(s, &pan) == ZEVO_OK;
        if (!ok)
            break;
        wave->setSound(&channel);
        wave->setFrequency(rate * 1.01f);
        wave->setWavePosition((unsigned int)(v * 37) % sound.mLength);
        fader->mConnection->setMix(0.5f, 0, true, false);
        pan->setParameterInt(ZEVO_DSP_PAN_MODE, 1);
        pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, (float)((v * 13) % 201 - 100));
        ok = fader->addInput(wave, nullptr, 0, true, nullptr) == ZEVO_OK
             && pan->addInput(fader, nullptr, 0, true, nullptr) == ZEVO_OK
             && head->addInput(pan, nullptr, 0, true, nullptr) == ZEVO_OK;
        for (DSPI* unit : {(DSPI*)wave, (DSPI*)fader, (DSPI*)pan}) {
            unit->setActive(true, true);
            units.push_back(unit);
        }
    }
    DSPPan::updateChanged(s);
    if (!ok) {
        state.SkipWithError("voice set-up failed");
    } else {
        system->update(); // first block builds the job list
        for (auto _ : state)
            system->update();
        unsigned int block = 0;
        int buffers = 0;
        s->getDSPBufferSize(&block, &buffers);
        const double audioSeconds = (double)state.iterations() * block / rate;
        // CPU seconds per second of audio: an inverted rate prints as seconds (e.g. "120ms" is 120 ms of CPU for
        // each second of audio).
        state.counters["cpu_per_audio_second"]
            = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["voices"] = voices;
    }
    for (DSPI* unit : units)
        unit->release();
    system->update();
    system->release();
}
BENCHMARK(BM_SoftwareVoices)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

