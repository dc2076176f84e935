// AIFF codec: uncompressed AIFF, and AIF-C with big-endian ("NONE") or little-endian ("sowt") samples, 8 to 32-bit
// integers, delivered in native byte order.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecAIFF : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal();
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);

    unsigned char mIsAIFC;
    unsigned char mLittleEndian;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
};

/// The value of an 80-bit IEEE 754 extended number stored big-endian (AIFF sample rates).
double aiffExtendedToFloat(const unsigned char bytes[10]);

} // namespace Zevo
