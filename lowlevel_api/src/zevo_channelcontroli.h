// Internal base of voices and channel groups: volume, pitch, pause and mute, the chain of DSP units with
// its fader, the stored 2D mix matrix, 3D attributes and results, reverb sends and the chain's gain terms.
#pragma once

#include "zevo_channel_types.h"
#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class AutoUpdateLock;
class ChannelGroupI;
class DSPConnectionI;
class DSPI;
class SystemI;

/// Flag word bits shared by voices and groups.
enum
{
    CHANNELCONTROL_FLAG_PAUSED = 0x1,
    CHANNELCONTROL_FLAG_MUTED = 0x2,
    CHANNELCONTROL_FLAG_3D_CHANGED = 0x4,
    CHANNELCONTROL_FLAG_GROUP_PAUSED = 0x10,
    CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF = 0x20,
    CHANNELCONTROL_FLAG_RETURN_BUS = 0x40,
    CHANNELCONTROL_FLAG_KEEP_UPDATING = 0x80,
    CHANNELCONTROL_FLAG_EMULATED_START = 0x10000,
    CHANNELCONTROL_FLAG_FORCED_VIRTUAL = 0x20000,
    CHANNELCONTROL_FLAG_NEVER_UNPAUSED = 0x40000,
    CHANNELCONTROL_FLAG_FIRST_3D = 0x80000,
    CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER = 0x100000,
    CHANNELCONTROL_FLAG_MOVING_TO_REAL = 0x200000,
    CHANNELCONTROL_FLAG_PAUSED_ONCE = 0x400000,
    CHANNELCONTROL_FLAG_PAUSED_TWICE = 0x800000,
    CHANNELCONTROL_FLAG_REORDER = 0x1000000
};

/// Mode bits interpreted by voices and groups.
enum
{
    CHANNEL_MODE_LOOP_OFF = 0x1,
    CHANNEL_MODE_LOOP_NORMAL = 0x2,
    CHANNEL_MODE_LOOP_BIDI = 0x4,
    CHANNEL_MODE_2D = 0x8,
    CHANNEL_MODE_3D = 0x10,
    CHANNEL_MODE_STREAM = 0x80,
    CHANNEL_MODE_COMPRESSED = 0x200,
    CHANNEL_MODE_UNIQUE = 0x20000,
    CHANNEL_MODE_HEAD_RELATIVE = 0x40000,
    CHANNEL_MODE_WORLD_RELATIVE = 0x80000,
    CHANNEL_MODE_ROLLOFF_INVERSE = 0x100000,
    CHANNEL_MODE_ROLLOFF_LINEAR = 0x200000,
    CHANNEL_MODE_ROLLOFF_LINEARSQUARED = 0x400000,
    CHANNEL_MODE_ROLLOFF_CUSTOM = 0x4000000,
    CHANNEL_MODE_ROLLOFF_MASK = 0x4700000,
    CHANNEL_MODE_IGNORE_GEOMETRY = 0x40000000,
    CHANNEL_MODE_VIRTUAL_PLAYFROMSTART = 0x80000000u
};

/// The largest whole-sample DSP clock: removing fade points from 0 to it clears the fader.
#define ZEVO_CHANNELCONTROL_MAX_CLOCK (0ull - (1ull << 20))

/// A stored gain matrix: one row per output, `mNumIn` gains each, rows back to back.
// Holds the DSP graph lock for its scope; nothing without a system or before the lock exists.
class GraphLock
{
public:
    explicit GraphLock(SystemI* system);
    ~GraphLock();
    GraphLock(const GraphLock&) = delete;
    GraphLock& operator=(const GraphLock&) = delete;

private:
    SystemI* mSystem;
};

struct ChannelMixMatrix
{
    int16_t mNumIn;
    int16_t mNumOut;
    float* mData;

    ChannelMixMatrix() : mNumIn(0), mNumOut(0), mData(nullptr) { }
    /// Writes `source` (rows `inHop` apart, 0 = inputs) into the storage, zero outside its rows and columns.
    ZEVO_RESULT set(const float* source, int outputs, int inputs, int inHop);
    /// Reads the stored matrix (identity when none) into `destination`, rows `outHop` apart (0 = inputs).
    ZEVO_RESULT get(float* destination, int* outputs, int* inputs, int outHop) const;
    ZEVO_RESULT copy(const ChannelMixMatrix& from);
    void release();
};

/// True when the exponent bits are not all ones (NaN and both infinities are refused; denormals pass).
inline bool channelFloatIsValid(float value)
{
    union
    {
        float f;
        uint32_t u;
    } bits;
    bits.f = value;
    return (bits.u & 0x7F800000u) != 0x7F800000u;
}

/// The largest linear gain (+120 dB) a volume, fade point, speaker level or mix-matrix element takes: the gains of
/// one stage multiply to no more than the fader's output bound (zevo_dsp_fader.h) lets through finite.
const float kChannelMaxGain = 1e6f;

/// A volume, fade point or level: 29 for NaN or an infinity, 31 outside 0 to kChannelMaxGain.
inline ZEVO_RESULT checkChannelGain(float value)
{
    if (!channelFloatIsValid(value))
        return ZEVO_ERR_INVALID_FLOAT;
    return value >= 0.0f && value <= kChannelMaxGain ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}

/// A mix-matrix element (negative ones invert the phase): 29 for NaN or an infinity, 31 beyond kChannelMaxGain.
inline ZEVO_RESULT checkChannelMatrixGain(float value)
{
    if (!channelFloatIsValid(value))
        return ZEVO_ERR_INVALID_FLOAT;
    return value >= -kChannelMaxGain && value <= kChannelMaxGain ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}

/// The largest pitch the DSP units play (a pitch stores as 12.20 fixed point).
const float kChannelMaxPitch = 256.0f;

/// 31 for no levels or a count outside 1 to 32, 29 for a NaN or infinite level, 31 for one outside the gains.
ZEVO_RESULT checkChannelInputLevels(const float* levels, int count);
/// A matrix of `outputs` rows of `inputs` gains, rows `inHop` apart (0: `inputs`; else at least `inputs`): 31 for a
/// count outside 1 to 32 or another hop, 29 for a NaN or infinite gain, 31 for one outside the matrix gains.
ZEVO_RESULT checkChannelMatrix(const float* matrix, int outputs, int inputs, int inHop);
/// The eight speaker levels in order: 29 for the first NaN or infinite one, then 31 for one outside the gains.
ZEVO_RESULT checkChannelOutputLevels(const float levels[8]);

/// `current` with the loop, relative and rolloff bits of `mode` taken over (within a group the lowest bit `mode`
/// names wins; a group it does not name is kept) and the geometry/play-from-start bits copied as given.
unsigned int mergeChannelModeBits(unsigned int current, unsigned int mode);

/// Speaker-level matrix for `sourceChannels` inputs into `outputChannels` outputs from eight levels in 7.1 order
/// (rows `hop` floats apart). Covers mono sources, equal widths and stereo outputs; other shapes give 74.
ZEVO_RESULT buildChannelLevelMatrix(const float levels[8], int sourceChannels, int outputChannels, float* matrix,
                                    int hop);

class ChannelControlI
{
public:
    ChannelControlI();
    ChannelControlI(const ChannelControlI&) = delete;
    ChannelControlI& operator=(const ChannelControlI&) = delete;

    /// Voice handle (bit 0 set) or group address.
    static ZEVO_RESULT validate(const void* handle, ChannelControlI** control, AutoUpdateLock* lock);

    // ---- Virtual operations, in slot order. ----
    virtual ZEVO_RESULT getSystemObject(SystemI** system) = 0;
    /// The public handle of this channel or group, as the profiler names the owner of its units.
    virtual uint64_t ownerHandle() const { return (uint64_t)(uintptr_t)this; }
    /// Marks the fader and every unit of the chain as this control's.
    void claimChainUnits();
    virtual ZEVO_RESULT stop() = 0;
    virtual ZEVO_RESULT setPaused(bool paused) = 0;
    virtual ZEVO_RESULT getPaused(bool* paused) = 0;
    virtual ZEVO_RESULT setVolume(float volume, bool force) = 0;
    virtual ZEVO_RESULT getVolume(float* volume) = 0;
    virtual ZEVO_RESULT setVolumeRamp(bool enabled);
    virtual ZEVO_RESULT getVolumeRamp(bool* enabled);
    virtual ZEVO_RESULT getAudibility(float* audibility) = 0;
    virtual ZEVO_RESULT setPitch(float pitch) = 0;
    virtual ZEVO_RESULT getPitch(float* pitch);
    virtual ZEVO_RESULT setMute(bool mute);
    virtual ZEVO_RESULT getMute(bool* mute);
    virtual ZEVO_RESULT setReverbProperties(int instance, float wet) = 0;
    virtual ZEVO_RESULT getReverbProperties(int instance, float* wet);
    virtual ZEVO_RESULT updateReverbInstance(int instance) = 0;
    virtual ZEVO_RESULT setLowPassGain(float gain);
    virtual ZEVO_RESULT getLowPassGain(float* gain);
    virtual ZEVO_RESULT setMode(unsigned int mode) = 0;
    virtual ZEVO_RESULT getMode(unsigned int* mode) = 0;
    virtual ZEVO_RESULT setCallback(ZEVO_CHANNELCONTROL_CALLBACK callback);
    virtual ZEVO_RESULT isPlaying(bool* playing) = 0;
    virtual ZEVO_RESULT setPan(float pan);
    virtual ZEVO_RESULT setOutputLevels(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                        bool store) = 0;
    virtual ZEVO_RESULT setInputLevels(const float* levels, int count);
    virtual ZEVO_RESULT setMixMatrix(const float* matrix, int outputs, int inputs, int inHop, bool store) = 0;
    virtual ZEVO_RESULT getMixMatrix(float* matrix, int* outputs, int* inputs, int outHop);
    virtual ZEVO_RESULT getDSPClock(unsigned long long* clock, unsigned long long* parentClock) = 0;
    virtual ZEVO_RESULT setDelay(unsigned long long start, unsigned long long end, bool stopVoices);
    virtual ZEVO_RESULT getDelay(unsigned long long* start, unsigned long long* end, bool* stopVoices);
    virtual ZEVO_RESULT addFadePoint(unsigned long long clock, float volume);
    virtual ZEVO_RESULT setFadePointRamp(unsigned long long clock, float volume);
    virtual ZEVO_RESULT removeFadePoints(unsigned long long start, unsigned long long end);
    virtual ZEVO_RESULT getFadePoints(unsigned int* count, unsigned long long* clocks, float* volumes);
    virtual ZEVO_RESULT addDSP(int index, DSPI* unit);
    virtual ZEVO_RESULT removeDSP(DSPI* unit);
    virtual ZEVO_RESULT getDSP(int index, DSPI** unit);
    virtual ZEVO_RESULT getNumDSPs(int* count);
    virtual ZEVO_RESULT setDSPIndex(DSPI* unit, int index);
    virtual ZEVO_RESULT getDSPIndex(DSPI* unit, int* index);
    virtual ZEVO_RESULT set3DAttributes(const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity);
    virtual ZEVO_RESULT get3DAttributes(ZEVO_VECTOR* position, ZEVO_VECTOR* velocity);
    virtual ZEVO_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    virtual ZEVO_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
    virtual ZEVO_RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    virtual ZEVO_RESULT get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume);
    virtual ZEVO_RESULT set3DConeOrientation(const ZEVO_VECTOR* orientation);
    virtual ZEVO_RESULT get3DConeOrientation(ZEVO_VECTOR* orientation);
    virtual ZEVO_RESULT set3DCustomRolloff(ZEVO_VECTOR* points, int count);
    virtual ZEVO_RESULT get3DCustomRolloff(ZEVO_VECTOR** points, int* count);
    virtual ZEVO_RESULT setOcclusion(float direct, float reverb) = 0;
    virtual ZEVO_RESULT setGeometryOcclusion(float direct, float reverb, bool setTargets) = 0;
    virtual ZEVO_RESULT getOcclusion(float* direct, float* reverb) = 0;
    virtual ZEVO_RESULT set3DSpread(float angle);
    virtual ZEVO_RESULT get3DSpread(float* angle);
    virtual ZEVO_RESULT set3DLevel(float level);
    virtual ZEVO_RESULT get3DLevel(float* level);
    virtual ZEVO_RESULT set3DDopplerLevel(float level);
    virtual ZEVO_RESULT get3DDopplerLevel(float* level);
    virtual ZEVO_RESULT set3DDistanceFilter(bool custom, float customLevel, float centreFrequency);
    virtual ZEVO_RESULT get3DDistanceFilter(bool* custom, float* customLevel, float* centreFrequency);
    virtual ZEVO_RESULT setDSPHeadTail(DSPI* head, DSPI* tail) = 0;
    virtual ZEVO_RESULT isVirtual(bool* isVirtual) = 0;
    virtual ZEVO_RESULT getNumSourceChannels(int* count) = 0;
    virtual ZEVO_RESULT updateAudibility() = 0;
    virtual ZEVO_RESULT addToUpdateList() = 0;
    virtual ZEVO_RESULT checkUpdateList() = 0;

    // ---- Non-virtual operations. ----
    ZEVO_RESULT updateGainModifiers(bool force);
    /// Frees the gain-modifier nodes of the chain, for a control that goes with units still in its chain.
    void freeGainModifiers();
    ZEVO_RESULT invokeCallback(void* handle, int controlType, int callbackType, void* data1, void* data2);
    /// First part of every setPitch: NaN refused, negative stored as 0.
    ZEVO_RESULT setPitchCommon(float pitch);
    /// First part of every setReverbProperties.
    ZEVO_RESULT setReverbCommon(int instance, float wet);
    /// First part of every setMixMatrix: stores (or releases) the matrix when asked to.
    ZEVO_RESULT setMixMatrixCommon(const float* matrix, int outputs, int inputs, int inHop, bool store);
    /// Reads the mode through slot 19 and refuses a 2D object (40).
    ZEVO_RESULT needs3D();
    static bool listenersChanged(SystemI* system);

    // ---- 3D (zevo_channelcontroli_3d.cpp). ----
    /// Occlusion glide, distance and cone gain, Doppler and the pan matrix; re-applies pitch and volume.
    ZEVO_RESULT update3D(int elapsedMs, bool synchronous);
    /// The pitch step of update3D: re-applies the pitch, which carries the new Doppler factor.
    virtual ZEVO_RESULT applyDopplerPitch3D() { return setPitch(mPitch); }
    /// Distance gain by the rolloff bits (linear, linear-squared, else inverse) with this control's distances.
    ZEVO_RESULT getRolloffGain(float distance, unsigned int rolloffBits, float* gain);

    /// The flags are read by the stream service's thread too (a voice's pause): changed with atomic operations.
    /// A change that would leave the bits as they are makes no locked write: the update sets and clears most
    /// bits of every playing voice each frame, nearly always to what they were.
    unsigned int loadFlags() const { return __atomic_load_n(&mFlags, __ATOMIC_RELAXED); }
    void setFlagBits(unsigned int bits)
    {
        if ((loadFlags() & bits) != bits)
            __atomic_fetch_or(&mFlags, bits, __ATOMIC_RELAXED);
    }
    void clearFlagBits(unsigned int bits)
    {
        if (loadFlags() & bits)
            __atomic_fetch_and(&mFlags, ~bits, __ATOMIC_RELAXED);
    }

    // ---- Data, in the design's order. ----
    SystemI* mSystem;
    DSPI** mDSPList;
    int mNumDSPs;
    ChannelGroupI* mParent;
    float mVolume;
    float mPitch;
    ChannelMixMatrix mMixMatrix;
    unsigned int mFlags;
    unsigned long long mHandle;
    float mGainScale;
    float mGainOffset;
    DSPI* mDSPHead;
    DSPI* mDSPTail;
    DSPI* mDSPFader;
    float mDistanceGain;
    float mDopplerFactor;
    ZEVO_VECTOR mPosition;
    ZEVO_VECTOR mVelocity;
    float mDistance;
    float mMinDistance;
    float mMaxDistance;
    float mConeGain;
    float mConeInsideAngle;
    float mConeOutsideAngle;
    float mConeOutsideVolume;
    ZEVO_VECTOR mConeOrientation;
    float mGeometryOcclusion[2];
    float mGeometryOcclusionTarget[2];
    float mUserOcclusion[2];
    float mOcclusionRate[2];
    ZEVO_VECTOR* mRolloffPoints;
    int mNumRolloffPoints;
    float mSpread;
    float m3DLevel;
    float mDopplerLevel;
    float mDistanceFilterLevel;
    float mDistanceFilterCentreFrequency;
    float mListenerAngle;
    LinkedListNode mGainModifierHead;
    unsigned long long mDelayStart;
    unsigned long long mDelayEnd;
    uint8_t mDelayStopVoices;
    float mReverbWet[4];
    DSPConnectionI* mReverbConnection[4];
    ZEVO_CHANNELCONTROL_CALLBACK mCallback;
    LinkedListNode mNode;

private:
    ZEVO_RESULT updateOcclusion3D(int elapsedMs, bool synchronous);
    ZEVO_RESULT updateAttenuation3D(unsigned int mode, float dopplerScale, float distanceFactor);
    ZEVO_RESULT buildPanMatrix3D(unsigned int mode, int sourceChannels);
};

} // namespace Zevo
