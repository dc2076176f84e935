#include "zevo_pan.h"

namespace Zevo {

Pan::Pan() : mName(""), mChannels(0), mIndex(0), mKinds(), mAngles() { }

ZEVO_RESULT Pan::init(const PanLayoutDescription* description, int index)
{
    if (!description || description->mChannels < 0 || description->mChannels > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_INVALID_PARAM;
    mName = description->mName;
    mChannels = description->mChannels;
    mIndex = index;
    for (int i = 0; i < mChannels; i++) {
        mKinds[i] = description->mKinds ? description->mKinds[i] : 0;
        mAngles[i] = description->mAngles ? description->mAngles[i] : 0.0f;
    }
    return ZEVO_OK;
}

void Pan::release() { mChannels = 0; }

ZEVO_RESULT Pan::getMatrix(const Pan*, float, int, float*) const { return ZEVO_ERR_UNSUPPORTED; }

} // namespace Zevo
