// Raw codec: presents a headerless file of PCM samples in the format the caller describes, and reads the PCM
// data of sample-bank containers as their decoder.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecRaw : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);

    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
};

} // namespace Zevo
