// Fader unit: sits at the head of every voice and channel group, applies the volume and mix matrix through
// a private connection, and plays fade points (DSP clock, volume) sample-accurately inside each block.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

/// Unit state bit: the query asked the update to apply the connection at once.
#define DSP_STATE_FADER_APPLY_NOW 0x10u
/// Unit state bit: the last block the mixer asked about had input that was heard (clear after a block without or
/// below kInaudiblePeak, and while fresh).
#define DSP_STATE_FADER_INPUT_HEARD 0x20u

struct DSPFaderCachedPoint
{
    unsigned long long mClock;
    float mVolume;
};

/// The largest sample magnitude a fader writes where its gains amplify. A stage multiplies by at most three gains
/// of 1e6 (volume, fade point, matrix element), so hundreds of millions of bounded inputs mixed through any stage
/// stay finite, and so does a chain of stages of any depth.
const float kFaderOutputBound = 1e12f;

/// Limits `count` samples to plus or minus kFaderOutputBound (NaN stays).
void boundFaderOutput(float* samples, size_t count) noexcept;

/// The hook of both fader classes, which tells a fader from other units.
ZEVO_RESULT faderHook(ZEVO_DSP_STATE* state, unsigned int event, void* first, void* second);

class DSPFader : public DSPI
{
public:
    /// Class description ("Zevo Fader", type 7) shared by voices and groups.
    static const DSPClassDescription* getClassDescription();
    /// The same with zero output buffers: a unit that can never be another unit's input (the master's).
    static const DSPClassDescription* getMasterClassDescription();
    /// Creates a fader named `name` (the class name when null) through the instance's unit creation.
    static ZEVO_RESULT create(SystemI* system, const char* name, bool master, DSPFader** fader);

    // ---- Operations of the channel layer. ----
    ZEVO_RESULT addFadePoint(unsigned long long clock, float volume);
    ZEVO_RESULT removeFadePoints(unsigned long long start, unsigned long long end, bool lock);
    ZEVO_RESULT getFadePoints(unsigned int* count, unsigned long long* clocks, float* volumes);
    ZEVO_RESULT setFadePointRamp(unsigned long long clock, float volume);
    ZEVO_RESULT setClockSource(DSPI* unit, bool lock);
    ZEVO_RESULT resetAll();

    // ---- Mixer side. ----
    /// Full reset: level 1, no cache, connection reset on the mixer side (and the API side with `api`).
    void resetFull(bool api);
    /// Once per block before processing (engine lock 5); publishes the gain when it changed anything.
    ZEVO_RESULT updateHook();
    ZEVO_RESULT query(const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out, bool inputsIdle);
    ZEVO_RESULT processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out);
    /// Runs the block straight into the one reader's input when that gives the same sum as mixing into this
    /// fader's buffer first and then through the output connection. `done` tells whether it did; when it did,
    /// the input buffer is released and the output was handed on.
    ZEVO_RESULT mixIntoReader(unsigned int length, int outChannels, unsigned int outMask, int outMode, int speakerMode,
                              bool* done) noexcept;
    /// True for a voice's or group's fader (not the master's, which has no output).
    static bool isFader(const DSPI* unit);
    /// True for any fader, the master's included, told from the unit's hook (next to the fields the job walk
    /// reads anyway).
    static bool isFaderClass(const DSPI* unit) { return unit->mClass.mHook == faderHook; }

    /// The level the chain's gain update uses: the larger of the current gain and the loudest fade point.
    float getLevel() const;
    /// Publishes the connection's gain for `getLevel`: after every step that may change it.
    void publishGain();
    void setMaxVolume(float volume) { __atomic_store(&mMaxVolume, &volume, __ATOMIC_RELAXED); }

    // What the mixer reads on every block and the API side on every update (the connection, the published
    // gain) sits together; the fade point list and its cache, read only while there are points, follow.
    DSPConnectionI* mConnection;
    DSPI* mClockSource;
    DSPI* mClockUnit;
    /// The level the last block ended at: the mixer writes it, the API side reads it to start a ramp.
    float mLevel;
    float level() const
    {
        float value;
        __atomic_load(&mLevel, &value, __ATOMIC_RELAXED);
        return value;
    }
    void storeLevel(float value) { __atomic_store(&mLevel, &value, __ATOMIC_RELAXED); }
    int mCacheCount;
    /// Set (atomically) whenever the fade point list changes; the mixer's clock hook reads it without the fader
    /// lock to skip the locked work on blocks where nothing changed.
    int mFadePointsDirty;
    /// Written under the fader lock, read without it by `getLevel` (atomically on both sides).
    float mMaxVolume;
    /// The connection's gain as the mixer left it after its last look at the unit, for `getLevel` on the API
    /// thread: the mixer ramps the gain itself sample by sample, unsynchronised.
    float mPublishedGain;
    /// The list was empty at the last clock hook (read and written atomically: the API side reads it unlocked).
    int mNoFadePoints;
    /// Removing every fade point asks the mixer to put the connection's gain back to 1 at its next update of
    /// the unit: the mixer owns that gain while it plays (read and written across threads atomically).
    int mGainResetPending;
    LinkedListNode mFadePoints;
    DSPFaderCachedPoint mFadePointData[4];

private:
    /// Mixes `input` through the connection into `output` over the block, fade points included; `replace`
    /// writes the whole block (silence outside the unit's part of it), otherwise adds into `output`.
    void mixBlock(float* output, const float* input, int inChannels, int outChannels, bool raw, unsigned int length,
                  bool replace) noexcept;
    /// Whether any gain of the stage (volumes, fade points, matrix elements) lifts the level above its input's.
    bool mayAmplify() const noexcept;
    unsigned long long now() const;
    unsigned int clockStep() const;
    void rebuildCache();
    void refillCacheFromFourth();
    void recomputeMaxVolume();
    ZEVO_RESULT addFadePointLocked(unsigned long long clock, float volume);
    ZEVO_RESULT removeFadePointsLocked(unsigned long long start, unsigned long long end);
};

} // namespace Zevo
