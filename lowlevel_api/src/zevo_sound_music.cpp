/*
 * Forwards music channel and tempo calls to optional callbacks in the codec's description and
 * returns their results unchanged. A sound without a codec, or whose codec lacks the callback,
 * gets ZEVO_ERR_FORMAT.
 */
#include "zevo_codec.h"
#include "zevo_sound.h"

namespace Zevo {

ZEVO_RESULT SoundI::getMusicChannelCount(int* count)
{
    if (!mCodec || !mCodec->mDescription.getmusicnumchannels)
        return ZEVO_ERR_FORMAT;
    return mCodec->mDescription.getmusicnumchannels(mCodec, count);
}

ZEVO_RESULT SoundI::setMusicChannelLevel(int channel, float level)
{
    if (!mCodec || !mCodec->mDescription.setmusicchannelvolume)
        return ZEVO_ERR_FORMAT;
    return mCodec->mDescription.setmusicchannelvolume(mCodec, channel, level);
}

ZEVO_RESULT SoundI::getMusicChannelLevel(int channel, float* level)
{
    if (!mCodec || !mCodec->mDescription.getmusicchannelvolume)
        return ZEVO_ERR_FORMAT;
    return mCodec->mDescription.getmusicchannelvolume(mCodec, channel, level);
}

ZEVO_RESULT SoundI::setMusicTempoScale(float scale)
{
    // Out-of-range scales are adjusted rather than refused: 0 or -2 reaches the codec as 0.01, 250
    // as 100.
    if (scale < 0.01f)
        scale = 0.01f;
    else if (scale > 100.0f)
        scale = 100.0f;
    if (!mCodec || !mCodec->mDescription.setmusicspeed)
        return ZEVO_ERR_FORMAT;
    return mCodec->mDescription.setmusicspeed(mCodec, scale);
}

ZEVO_RESULT SoundI::getMusicTempoScale(float* scale)
{
    if (!mCodec || !mCodec->mDescription.getmusicspeed) {
        // Unlike the channel getters, which leave their output untouched on this error, this one
        // zeroes it; 0 lies below the setter's minimum.
        if (scale)
            *scale = 0.0f;
        return ZEVO_ERR_FORMAT;
    }
    return mCodec->mDescription.getmusicspeed(mCodec, scale);
}

} // namespace Zevo
