// Emulated channel: produces no audio, only advances position and loops in step with time, so that a
// virtual voice can continue where it would have been.
#pragma once

#include "zevo_channel_real.h"

namespace Zevo {

class ChannelEmulated : public ChannelReal
{
public:
    ChannelEmulated();
    ~ChannelEmulated() override;

    ZEVO_RESULT init(int index, SystemI* system, Output* output) override;
    ZEVO_RESULT update(int elapsedMs) override;
    ZEVO_RESULT start() override;
    ZEVO_RESULT stop() override;
    ZEVO_RESULT isVirtual(bool* isVirtual) override;

private:
    /// An update found the voice paused: the time the next update counts was spent paused, up to the unpause
    /// that came before it, so that update does not move the position on.
    bool mPausedAtUpdate = false;
};

} // namespace Zevo
