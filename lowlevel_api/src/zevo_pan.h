// Panning mathematics: the speaker layout of a speaker mode, vector-base amplitude panning over its speakers
// in the horizontal plane with spread, rotation and LFE handling, the weight generators that build mix
// matrices between channel formats, and the distance attenuation curve. All generators add into
// caller-owned matrices and allocate nothing.
#pragma once

#include "zevo_common.h"

namespace Zevo {

struct PanLayoutDescription
{
    const char* mName;
    int mChannels;
    const int* mKinds;    // per channel, or null: every channel placed by its angle
    const float* mAngles; // degrees per channel, 0 ahead, positive to the right; or null
};

/// Speaker kinds of a layout description.
enum
{
    PAN_SPEAKER_POSITIONED = 0,
    PAN_SPEAKER_LFE = 1,
    PAN_SPEAKER_MONO = 2,
    PAN_SPEAKER_PAIR_LEFT = 3,
    PAN_SPEAKER_PAIR_RIGHT = 4
};

struct PanSpeaker
{
    int mIndex;
    float mAngle;
    float mX;
    float mY;
    float mZ;
};

struct PanArc
{
    const PanSpeaker* mA;
    const PanSpeaker* mB;
    float mMiddle;
    float mWidth;
    float mInvDet;
    float mSign;
};

class Pan
{
public:
    Pan();
    Pan(const Pan&) = delete;
    Pan& operator=(const Pan&) = delete;

    /// Builds the layout of `speakerMode` from a description; a failure leaves the channel count at 0.
    ZEVO_RESULT init(const PanLayoutDescription* description, int speakerMode);
    /// Copies `source`, keeping the positioned speakers and the LFE whose `enabled` byte (by channel) is set.
    ZEVO_RESULT initFiltered(const Pan* source, const uint8_t* enabled);
    void release();

    int getChannels() const { return mChannels; }
    const char* getName() const { return mName ? mName : ""; }
    int getIndex() const { return mSpeakerMode; }
    int getNumPositioned() const { return mNumPositioned; }
    int getNumPairs() const { return mNumPairs; }
    int getNumMono() const { return mNumMono; }
    int getFrontLeftIndex() const { return mFrontLeft ? mFrontLeft->mIndex : -1; }
    int getFrontRightIndex() const { return mFrontRight ? mFrontRight->mIndex : -1; }
    int getLFEIndex() const { return mLFE; }
    int getNumHalfArcs() const { return mHasHalfArcs ? 2 : 0; }
    int getNumArcs() const { return mNumArcs; }
    const PanArc& getArc(int i) const { return mArcs[i]; }

    /// Default conversion matrix into `target` (rows = target channels, columns = ours, `hop` apart).
    ZEVO_RESULT getMatrix(const Pan* target, float gain, int matrixHop, float* matrix) const;

    // ---- Panning ----
    ZEVO_RESULT pan(float direction, float extent, float gain, bool normalise, int stride, float* out) const;
    static ZEVO_RESULT getPairGains(const PanArc& arc, float angle, float gain, float* a, float* b);
    static ZEVO_RESULT getPairGainsNormalised(const PanArc& arc, float angle, float gain, float* a, float* b);
    static void crossfadePair(const PanArc& arc, float angle, float gain, float* a, float* b);
    /// Pieces (start, end angle each) of the range start..end (upwards) inside the arc; returns 0, 1 or 2.
    static int intersectArc(const PanArc& arc, float start, float end, float* starts, float* ends);

    // ---- Weight generators ----
    ZEVO_RESULT addMonoWeights(float lfeGain, float gain, float* out, int stride = 1) const;
    ZEVO_RESULT addStereoWeights(float pan, float lfeGain, float gain, int sideOffset, float* out,
                                 int stride = 1) const;
    ZEVO_RESULT addMonoToSurround(float direction, float extent, float lfeGain, float gain, int stride,
                                  float* out) const;
    ZEVO_RESULT addStereoToSurround(float direction, float extent, float axis, float lfeGain, float gain, int stride,
                                    float* out) const;
    ZEVO_RESULT addSurroundToSurround(const Pan* target, float direction, float extent, float rotation,
                                      float lfeGain, float gain, int stride, float* out, int flags) const;
    ZEVO_RESULT addConversionMatrix(const Pan* target, float gain, int hop, float* out) const;

private:
    ZEVO_RESULT build(const PanSpeaker* speakers, int count);
    void makeArc(PanArc* arc, const PanSpeaker* a, const PanSpeaker* b, bool half);
    void addPoint(float direction, float gain, bool normalise, int stride, float* out) const;

    int mSpeakerMode;
    const char* mName;
    int mChannels;
    int mNumPositioned;
    PanSpeaker mSpeakers[ZEVO_MAX_CHANNEL_WIDTH];
    int mNumArcs;
    PanArc mArcs[ZEVO_MAX_CHANNEL_WIDTH];
    PanSpeaker mVirtual[2];
    PanArc mHalfArcs[2];
    bool mHasHalfArcs;
    const PanSpeaker* mFrontLeft;
    const PanSpeaker* mFrontRight;
    int mLFE;
    int mNumMono;
    int mMono[ZEVO_MAX_CHANNEL_WIDTH];
    int mNumPairs;
    int mLeft[ZEVO_MAX_CHANNEL_WIDTH];
    int mRight[ZEVO_MAX_CHANNEL_WIDTH];
    int mNumOther;
    int mOther[ZEVO_MAX_CHANNEL_WIDTH];
};

/// The record a speaker mode's layout is known by elsewhere.
typedef Pan ChannelLayout;
typedef Pan SurroundChannelLayout;

/// Sets the first `columns` gains of each of `rows` rows (`hop` apart) to 0.
void clearMatrix(int columns, int rows, int hop, float* matrix);
/// out[k * outStride] += gain / sqrt(sum of squares) * in[k * inStride] (nothing for a silent input).
void addNormalised(int count, float gain, int inStride, const float* in, int outStride, float* out);
/// Distance attenuation: 0 linear-squared, 1 linear, 2 inverse, 3 inverse tapered, 4 none (1); other modes leave
/// `gain` untouched.
ZEVO_RESULT calculateDistanceAttenuation(int mode, float distance, float minDistance, float maxDistance, float* gain,
                                         float rolloffScale);

} // namespace Zevo
