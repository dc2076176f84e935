// 3D object panner: sends its input, mixed down to one channel, to one of the engine's audio objects with the
// object's position, spread, gain and priority and a speaker matrix for outputs that render no objects. Its own
// output is silence.
#pragma once

#include "zevo_dspi.h"

struct ZEVO_OUTPUT_OBJECT3DINFO;

namespace Zevo {

class Pan;

/// The values a block is computed from; API threads write the current copy, the mixer the applied one.
struct ObjectPanValues
{
    float mAzimuth;
    float mNearestDistance;
    float mDistance;
    float mForwardAzimuth;
    int mRolloff;
    float mMinDistance;
    float mMaxDistance;
    int mExtentMode;
    float mSoundSize;
    float mMinExtent;
    float mX;
    float mY;
    float mZ;
    float mOutputGain;
};

class DSPObjectPan : public DSPI
{
public:
    static const DSPClassDescription* getClassDescription();

    /// Mixer thread, before each block: takes the newest current values and recomputes what they change.
    ZEVO_RESULT clockHook();
    /// Mixer thread: the unit is about to be released.
    void releaseHook();
    ZEVO_RESULT processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in);
    ZEVO_RESULT setPosition(const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI* position);
    void touch();

    float mAttenuation;
    float mOverallGain[2];
    float mSpread;
    int mSpeakerChannels;
    Pan* mLayout;
    ObjectPanValues mApplied;
    int mChangeCounter;
    int mAppliedCounter;
    ZEVO_OUTPUT_OBJECT3DINFO* mObject;
    uint8_t mMatrixDirty;
    ObjectPanValues mCurrent;
};

} // namespace Zevo
