// User codec: stands behind sounds whose samples the caller's read callback produces; it only describes the
// format and length.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecUser : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);

    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
};
} // namespace Zevo
