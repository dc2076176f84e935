// Speaker layout of one speaker mode, as the engine core builds and hands it out. The pan laws that
// turn a layout into mix matrices belong to the channel layer.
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

class Pan
{
public:
    Pan();
    /// More than 32 channels gives 31.
    ZEVO_RESULT init(const PanLayoutDescription* description, int index);
    void release();

    int getChannels() const { return mChannels; }
    const char* getName() const { return mName; }
    int getIndex() const { return mIndex; }
    /// Fills `matrix` toward `target`; needs the pan laws of the channel layer (68 until then).
    ZEVO_RESULT getMatrix(const Pan* target, float gain, int matrixHop, float* matrix) const;

private:
    const char* mName;
    int mChannels;
    int mIndex;
    int mKinds[ZEVO_MAX_CHANNEL_WIDTH];
    float mAngles[ZEVO_MAX_CHANNEL_WIDTH];
};

} // namespace Zevo
