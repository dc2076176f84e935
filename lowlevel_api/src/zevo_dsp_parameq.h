// Parametric EQ: one peaking band (the audio-EQ cookbook's peaking filter) around a centre frequency, with a
// bandwidth in octaves and a gain. New settings take effect at the next block.
#pragma once

#include "zevo_dsp_channel_filter.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPParamEQ : public DSPI
{
public:
    enum
    {
        PARAM_CENTER = 0,
        PARAM_BANDWIDTH,
        PARAM_GAIN,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();
    /// The peaking band with A = 10^(gain / 20), whose response at the centre is A squared.
    static ChannelFilter::DirectForm1 design(float center, float octaves, float gainDB, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mCurrent[NUM_PARAMS];
    ChannelFilter::DirectForm1 mCoefficients;
    float mHistory[ChannelFilter::kMaxChannels][ChannelFilter::DirectForm1::kState];
    float mTarget[NUM_PARAMS];
    float mNoGuard;
};

} // namespace Zevo
