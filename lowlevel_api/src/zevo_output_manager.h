// Record-driver cache of an engine instance: what the last enumeration of the output's record drivers found.
#pragma once

#include "zevo_common.h"

namespace Zevo {

struct RecordInfo;

/// Record-driver state bits.
enum
{
    ZEVO_RECORD_DRIVER_CONNECTED = 0x1,
    ZEVO_RECORD_DRIVER_DEFAULT = 0x2
};

/// One record driver of the cache.
struct RecordDriverEntry
{
    char* mName;
    int mIndex;
    int mRate;
    int mChannels;
    int mSpeakerMode;
    int mState;
    ZEVO_GUID mGuid;
    RecordInfo* mRecording;
};

} // namespace Zevo
