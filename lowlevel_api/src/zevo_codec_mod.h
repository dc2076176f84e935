// MOD codec: 4-byte-signature Amiga modules (31 samples, 128-entry order list, 64-row patterns of 4-byte cells)
// loaded into a tracker song, with the MOD row and tick processing.
#pragma once

#include "zevo_music.h"

namespace Zevo {

class CodecMOD : public TrackerSong
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();
    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    /// Channel count of a signature at offset 1080 (0 when it is not one).
    static int channelsOfSignature(const uint8_t* signature);
};

} // namespace Zevo
