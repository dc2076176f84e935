// S3M codec: "SCRM" modules loaded into a tracker song, with the lettered effects, global volume and stereo
// samples.
#pragma once

#include "zevo_music.h"

namespace Zevo {

class CodecS3M : public TrackerSong
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();
    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
};

} // namespace Zevo
