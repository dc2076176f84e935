// ASF codec: Windows Media audio decoded by the platform's media-format runtime through AsfReader. Lengths
// and seekability come from the header attributes, markers become sync points, seeks go by milliseconds.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class AsfReader;

struct AsfMarker
{
    unsigned int offset;
    char name[256];
};

class CodecASF : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal();
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    ZEVO_RESULT soundCreateInternal(int subsound, void* sound);

    AsfReader* mReader;
    uint16_t mAudioStream;
    bool mSeekable;
    int mMarkerCount;
    AsfMarker* mMarkers;
    unsigned int mSkipBytes;
    /// The rest of a decoded sample that did not fit the last read.
    const unsigned char* mPending;
    unsigned int mPendingBytes;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
};

/// UTF-16 to UTF-8 into `out` of `size` bytes (terminator included), cut at a character boundary.
void asfNameToUtf8(const uint16_t* name, unsigned int chars, char* out, unsigned int size);

} // namespace Zevo
