// Software channel: the real channel of a voice the engine mixes itself. It builds the source end of the
// voice's unit chain: a wave-table unit for PCM samples, a DSP codec unit for compressed samples, or a
// resampler for a unit played as a voice, feeding the voice's tail unit. Under the system's per-channel
// filter init flags a low-pass (and a distance high-pass) unit sits between the source and the tail.
#pragma once

#include "zevo_channel_real.h"
#include "zevo_dsp_wavetable.h"

namespace Zevo {

class DSPCodec;
class DSPCodecPool;
class DSPResampler;

class ChannelSoftware : public ChannelReal
{
public:
    ChannelSoftware();
    ~ChannelSoftware() override;

    ZEVO_RESULT init(int index, SystemI* system, Output* output) override;
    ZEVO_RESULT close() override;
    ZEVO_RESULT alloc(DSPI* unit) override;
    ZEVO_RESULT alloc() override;
    ZEVO_RESULT start() override;
    ZEVO_RESULT update(int elapsedMs) override;
    ZEVO_RESULT stop() override;
    ZEVO_RESULT setPaused(bool paused) override;
    ZEVO_RESULT getPaused(bool* paused) override;
    ZEVO_RESULT setVolume(float volume, bool force) override;
    ZEVO_RESULT setFrequency(float hz) override;
    ZEVO_RESULT setPosition(unsigned int position, unsigned int unit) override;
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int unit) override;
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int length) override;
    ZEVO_RESULT setLoopCount(int count) override;
    ZEVO_RESULT getLoopCount(int* count) override;
    ZEVO_RESULT setLowPassGain(float gain) override;
    ZEVO_RESULT setReverbProperties(int instance, float wet) override;
    ZEVO_RESULT isPlaying(bool* playing) override;
    ZEVO_RESULT setMode(unsigned int mode) override;
    ZEVO_RESULT onStop() override;

    /// Sends `source` into the system's reverb unit of `instance` unless the voice already has that send.
    ZEVO_RESULT connectReverb(DSPI* source, int instance);
    /// Sets the level of the voice's send into the reverb of `instance` for a voice volume.
    ZEVO_RESULT setReverbLevel(int instance, float volume);

    /// Makes the channel one that plays inside a song's own mix, driven from the mixer thread: the graph edits
    /// of its own units run at once from then on, from its first stop, before any note, on. Queued, such an
    /// edit would run when the engine's mixer next takes the queue, after the song had rewired the units.
    void setDrivenFromMixer();

    /// The pool compressed samples of this channel take their codec units from (none: they cannot play).
    void setCodecPool(DSPCodecPool* pool) { mCodecPool = pool; }

    DSPWaveTable* mWaveTable;
    // Room for the wave-table unit, aligned to 16 bytes inside.
    unsigned char mWaveTableMemory[sizeof(DSPWaveTable) + 16];
    DSPResampler* mResampler;
    DSPCodec* mCodecUnit;
    DSPCodecPool* mCodecPool;
    DSPI* mLowPass;
    DSPI* mHighPass;
    /// The unit that feeds the voice's reverb sends while it has any.
    DSPI* mReverbSource;
    int mStopClock;
    float mLastParentAudibility;

private:
    DSPI* source() const;
    unsigned int mixerBlocks() const;
    /// The tick of the block that takes the graph edits queued now.
    unsigned int queuedEditsTick() const;
    ZEVO_RESULT connectSource(DSPI* unit, bool filtered);
    /// The unit whose output the voice's reverb sends take (the voice's tail before its gain).
    DSPI* sendSource() const;
    ZEVO_RESULT disconnectFilters();
    /// The voice's sends into the reverb slots go: the queued removal of each connection.
    ZEVO_RESULT disconnectReverbs();
    /// Volume of the sound group of the sound played (1 without one).
    float soundGroupVolume() const;
    /// Ramp length and force of a gain change on the voice's connections.
    void rampFor(unsigned int* ramp, bool* force) const;
};

} // namespace Zevo
