// DSP codec unit and codec pool: samples kept compressed in memory are decoded while they play, each voice
// through a pooled resampler unit that reads from a private codec instance over the sound's data.
#pragma once

#include "zevo_codec.h"
#include "zevo_dsp_resampler.h"
#include "zevo_file.h"

namespace Zevo {

class DSPCodecPool;
class SoundI;

#define ZEVO_DSP_CLASS_CODEC 1010
#define ZEVO_DSPCODEC_POOL_MAX 256

class DSPCodec : public DSPResampler
{
public:
    DSPCodec();

    static const DSPClassDescription* getClassDescription();

    /// Points the unit at a compressed sample: its wave format, memory file and per-sound decoder state.
    ZEVO_RESULT setupForSound(SoundI* sound);
    /// Asks for a seek to `frame`; the mixer applies it at the next read.
    ZEVO_RESULT setCodecPosition(unsigned int frame);
    /// Asks for a new loop count (-1 endless); applied at the next read.
    void setCodecLoopCount(int count);
    /// Per-sound release, close and unit release.
    ZEVO_RESULT releaseUnit();

    static ZEVO_RESULT readCallback(void* context, void* buffer, unsigned int frames, unsigned int* read);

    DSPCodecPool* mPool;
    int mDecodePosition;
    int mSeekTarget;
    unsigned int mSeekApplied;
    unsigned int mLoopCountApplied;
    int mPoolIndex;
    int mPoolType;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    Codec* mCodec;
    void* mWorkMemory;
    int mWorkMemorySize;
    MemoryFile mMemoryFile;
    DSPResamplerState mCodecState;
    unsigned int mCodecBlock;

private:
    ZEVO_RESULT decode(uint8_t* buffer, unsigned int frames, unsigned int* got);
    ZEVO_RESULT seekCodec(unsigned int frame);
};

class DSPCodecPool
{
public:
    DSPCodecPool();
    ~DSPCodecPool();
    DSPCodecPool(const DSPCodecPool&) = delete;
    DSPCodecPool& operator=(const DSPCodecPool&) = delete;

    /// Makes `count` units (at most 256) decoding with `description` for `channels` channels.
    ZEVO_RESULT init(SystemI* system, int poolType, const ZEVO_CODEC_DESCRIPTION* description, int count,
                     int channels);
    ZEVO_RESULT release();
    ZEVO_RESULT getInfo(int* count, int* inUse) const;
    /// Takes the first free, finished unit; ZEVO_ERR_CHANNEL_ALLOC when none is.
    ZEVO_RESULT alloc(DSPCodec** unit);
    /// ZEVO_OK when a unit could be taken, else ZEVO_ERR_CHANNEL_ALLOC.
    ZEVO_RESULT anyFree() const;
    /// Gives a unit back: finished, disconnected, free.
    ZEVO_RESULT giveBack(DSPCodec* unit);

    SystemI* mSystem;
    int mNumDSPCodecs;
    int mNumInUse;
    DSPCodec** mPool;
    uint8_t* mAllocated;
    unsigned long long mUserValue;
};

} // namespace Zevo
