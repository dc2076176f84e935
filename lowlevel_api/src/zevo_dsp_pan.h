// Pan unit: turns its input into a mono, stereo or surround output through a mix matrix computed from its
// parameters (2D direction and spread, or 3D listener positions blended in), ramped by a private connection.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPConnectionI;
class Pan;

#define ZEVO_DSP_PAN_3D_POSITION 10

enum
{
    ZEVO_DSP_PAN_MODE = 0,
    ZEVO_DSP_PAN_2D_STEREO_POSITION,
    ZEVO_DSP_PAN_2D_DIRECTION,
    ZEVO_DSP_PAN_2D_EXTENT,
    ZEVO_DSP_PAN_2D_ROTATION,
    ZEVO_DSP_PAN_2D_LFE_LEVEL,
    ZEVO_DSP_PAN_2D_STEREO_MODE,
    ZEVO_DSP_PAN_2D_STEREO_SEPARATION,
    ZEVO_DSP_PAN_2D_STEREO_AXIS,
    ZEVO_DSP_PAN_ENABLED_SPEAKERS,
    ZEVO_DSP_PAN_3D_POSITION_INDEX,
    ZEVO_DSP_PAN_3D_ROLLOFF,
    ZEVO_DSP_PAN_3D_MIN_DISTANCE,
    ZEVO_DSP_PAN_3D_MAX_DISTANCE,
    ZEVO_DSP_PAN_3D_EXTENT_MODE,
    ZEVO_DSP_PAN_3D_SOUND_SIZE,
    ZEVO_DSP_PAN_3D_MIN_EXTENT,
    ZEVO_DSP_PAN_3D_PAN_BLEND,
    ZEVO_DSP_PAN_LFE_UPMIX_ENABLED,
    ZEVO_DSP_PAN_OVERALL_GAIN,
    ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE,
    ZEVO_DSP_PAN_NUM_PARAMETERS
};

struct DSPPanListener
{
    float mWeight;
    float mAzimuth;
    float mOrientation;
    float mDistance;
};

/// The whole parameter set; sent to the mixer as one command.
struct DSPPanParams
{
    int mMode;
    int mOutputSpeakerMode;
    float mStereoPosition;
    float mDirection;
    float mExtent;
    float mRotation;
    float mLfeLevel;
    int mStereoMode;
    float mStereoSeparation;
    float mStereoAxis;
    int mRolloff;
    float mMinDistance;
    float mMaxDistance;
    int mExtentMode;
    float mSoundSize;
    float mPanBlend;
    float mMinExtent;
    int mLfeUpmix;
    int mSpeakersEnabled;
    int mNumListeners;
    DSPPanListener mListeners[ZEVO_MAX_LISTENERS];
};

class DSPPan : public DSPI
{
public:
    static const DSPClassDescription* getClassDescription();
    static ZEVO_DSP_DESCRIPTION* getDescription();
    static ZEVO_RESULT create(SystemI* system, DSPPan** pan);
    /// Engine update on an API thread: sends the parameters of every changed pan unit of `system`.
    static ZEVO_RESULT updateChanged(SystemI* system);

    /// Recomputes from `params`: on the mixer side (`mixer`) or queued from an API thread.
    ZEVO_RESULT recompute(const DSPPanParams* params, bool mixer);
    /// The matrix of the current state into `matrix` (8 columns per row), or false when there is none.
    ZEVO_RESULT buildMatrix(float* matrix, bool* hasMatrix);
    void markChanged();
    bool isNeutral() const;
    /// The distance gain at `distance` under `params`' rolloff: the mixer's settings (`mParam`) on the mixer
    /// thread, the game's (`mParamApi`) on the update thread, which must not read what the mixer rewrites.
    float attenuation(float distance, const DSPPanParams& params) const;
    float extentAt(float distance) const;

    DSPConnectionI* mConnection;
    uint8_t mSpeakerEnabled[8];
    uint8_t mParamsChanged;
    uint8_t mResetPending;
    /// Mixer side: the last block had input that was heard (clear while fresh, after a block without or below
    /// kInaudiblePeak).
    uint8_t mInputHeard;
    float mLfeGain;
    float mOverallGain[2];
    int mInputChannelCount;
    int mOutputChannelCount;
    int mInputSpeakerMode;
    int mInputSpeakerModeRequested;
    Pan* mSurroundChannelLayout;
    Pan* mSurroundChannelLayoutCustom;
    DSPPanParams mParam;
    LinkedListNode mChangedNode;
    DSPPanParams mParamApi;
};

} // namespace Zevo
