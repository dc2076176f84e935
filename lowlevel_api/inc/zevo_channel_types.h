// Public types of voices and channel groups: the special indices of a DSP chain and the user callback.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Special chain indices accepted wherever an index is taken.
enum
{
    ZEVO_CHANNELCONTROL_DSP_HEAD = -1,
    ZEVO_CHANNELCONTROL_DSP_FADER = -2,
    ZEVO_CHANNELCONTROL_DSP_TAIL = -3
};

/// User callback of a voice or group.
typedef ZEVO_RESULT (*ZEVO_CHANNELCONTROL_CALLBACK)(void* channelControl, int controlType, int callbackType,
                                                   void* commandData1, void* commandData2);

} // namespace Zevo
