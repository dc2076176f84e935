// Resampler unit: plays a source of any rate and PCM format into float blocks at the mixer's rate, through
// a block buffer kept in the source's own format and one of four interpolation kernels.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

/// Source sample formats of the playback units (0 reads as float).
enum
{
    RESAMPLER_FORMAT_PCM8 = 1,
    RESAMPLER_FORMAT_PCM16 = 2,
    RESAMPLER_FORMAT_PCM24 = 3,
    RESAMPLER_FORMAT_PCM32 = 4,
    RESAMPLER_FORMAT_FLOAT = 5
};

#define ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH 8
#define RESAMPLER_INTERPOLATE_VERIFY 3

/// Bytes of one sample of a source format (float for 0).
int resamplerBytesPerSample(int format);

/// Interpolates `frames` output frames of `channels` interleaved channels from `source` (the frame at the
/// integer part of `*position` is the first one read), advancing `*position` (32.32) by `speed` per frame.
/// `source` must allow reading 2 frames before and 3 frames after the frames the positions cover.
void resamplerInterpolate(int kind, float* output, unsigned int frames, int channels, const void* source, int format,
                          uint64_t* position, uint64_t speed);

/// Creation parameters a resampler's class description points at (`mPluginData`).
struct DSPResamplerParams
{
    int mBlockLength; // 0: the engine's DSP block length
    int mChannels;    // 0: the engine's maximum channel count
    int mFormat;      // RESAMPLER_FORMAT_*, 0 = float
    int mOwnBuffer;   // the unit allocates its block buffer
};

/// State a resampler shares with its owner: loop set-up, frequency and the seek fields of a DSP codec unit.
struct DSPResamplerState
{
    unsigned int mFlags; // 2 = loop
    unsigned int mLoopStart;
    unsigned int mLoopLength;
    int mSeekFrame;         // -1 none
    unsigned int mSeekCount;
    int mLoopCountPending;  // -2 none, -1 endless
    unsigned int mLoopCountCount;
    unsigned int mFinishedTick; // 0xFFFFFFFF never
    float mFrequency;
};

/// The mode word, the loop and the seek and loop-count requests of a resampler's state are set by the update and
/// the game's calls while the mixer reads them as it runs the unit: each is one atomic word. A request's value is
/// stored before its count is raised, and read after the count.
inline unsigned int sharedWord(const unsigned int* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
inline int sharedWord(const int* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
inline void setSharedWord(unsigned int* word, unsigned int value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }
inline void setSharedWord(int* word, int value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }
inline void raiseRequestCount(unsigned int* count) { __atomic_add_fetch(count, 1u, __ATOMIC_RELEASE); }
inline unsigned int requestCount(const unsigned int* count) { return __atomic_load_n(count, __ATOMIC_ACQUIRE); }

/// A playback unit's finished tick is set on the mixer thread and by API calls, and read without a lock by the
/// update thread's isPlaying and by the stream service.
inline unsigned int loadFinishedTick(const unsigned int* tick) { return __atomic_load_n(tick, __ATOMIC_ACQUIRE); }
inline void storeFinishedTick(unsigned int* tick, unsigned int value)
{
    __atomic_store_n(tick, value, __ATOMIC_RELEASE);
}

/// Reads up to `frames` source frames into `buffer`; sets `*read`; ZEVO_ERR_FILE_EOF at the end of the source.
typedef ZEVO_RESULT (*ResamplerReadFunc)(void* context, void* buffer, unsigned int frames, unsigned int* read);

class DSPResampler : public DSPI
{
public:
    DSPResampler();

    static const DSPClassDescription* getClassDescription();
    /// Makes a resampler unit of the engine with these parameters (null: float, engine block and channels, own
    /// buffer).
    static ZEVO_RESULT create(SystemI* system, const DSPResamplerParams* params, DSPResampler** resampler);

    /// Takes rate and interpolation kind from the engine, sizes and clears the block buffer.
    ZEVO_RESULT alloc(const DSPResamplerParams* params);
    void freeBuffer();

    /// Fills an output block of `frames` frames; `*channels` is the buffer's channel count in and out.
    virtual ZEVO_RESULT read(float* output, unsigned int frames, int* channels);
    virtual ZEVO_RESULT setFinished(bool finished, bool immediate);
    virtual float getFrequency();

    ZEVO_RESULT setFrequency(float frequency);
    bool isFinished();
    /// Starts the source again at `frame`.
    ZEVO_RESULT setResamplerPosition(unsigned int frame);
    /// The source's integer frame position.
    unsigned int getResamplerPosition() const { return (unsigned int)(loadPosition() >> 32); }
    /// The play position (frames << 32 | fraction), advanced by the mixer while the update thread reads it.
    uint64_t loadPosition() const { return __atomic_load_n(&mPosition, __ATOMIC_RELAXED); }
    void storePosition(uint64_t position) { __atomic_store_n(&mPosition, position, __ATOMIC_RELAXED); }
    /// Reads from `func` instead of an input unit.
    void setReadFunction(ResamplerReadFunc func, void* context)
    {
        mReadFunc = func;
        mReadContext = context;
    }
    /// The sound's length in frames (-1 unknown) and loop count (non-zero: may loop).
    void setSourceLength(int length, int loopCount)
    {
        mLength = length;
        mLoopCount = loopCount;
    }
    DSPResamplerState* state() { return mStatePtr; }
    /// The engine's current mix block count (0 for units the mixer owns).
    unsigned int currentTick();

    uint64_t mPosition;
    int64_t mResamplePosition;
    void* mBufferMemory;
    uint8_t* mResampleBuffer;
    int mResampleBlockLength;
    int mResampleBufferLength;
    int mBufferBytes;
    int mFinishPoint;
    int mResampleFilled;
    ResamplerReadFunc mReadFunc;
    void* mReadContext;
    int mDirection;
    DSPI* mInput;
    int mLength;
    int mLoopCount;
    int mInterpolation;
    int mSourceFormat;
    int mBufferChannels;
    int mMixerRate;
    DSPResamplerState* mStatePtr;
    DSPResamplerState mOwnState;

private:
    ZEVO_RESULT refill();
    void advanceSoundPosition(unsigned int frames, uint64_t speed);
};

/// Channel mask of a channel count: 1 -> 0, 2 -> 3, 4 -> 51, 5 -> 55, 6 -> 63, 8 -> 255, else all bits.
unsigned int resamplerChannelMask(int channels);

} // namespace Zevo
