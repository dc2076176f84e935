// Vorbis sub-sounds of the sample-bank container: the decoder codec of their compressed samples and the
// process-wide cache of unpacked setups, shared by CRC and reference-counted by the sub-sounds that use them.
#pragma once

#include "zevo_codec.h"
#include "zevo_vorbis_stream.h"

namespace Zevo {

/// Largest packet a sub-sound may store: max(6144, 1024 x channels) bytes.
inline int vorbisPacketLimit(int channels) { return channels * 1024 > 6144 ? channels * 1024 : 6144; }

/// Decoder of Vorbis sub-sounds for compressed samples (decoder kind 5): never opens a file itself; the decoder
/// pool binds it to a sub-sound of its parent container. Also the home of the shared setup cache.
class CodecVorbis : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    /// Makes the setup of a CRC available: raises the count of a cached one, else unpacks it from the table.
    /// 0, 38 out of memory, 69 for a CRC not in the table, 28 when the packet does not unpack.
    static ZEVO_RESULT addCodecSetup(int channels, int rate, uint32_t crc);
    /// Lowers the count; the last release frees the setup. 28 for a CRC that is not cached.
    static ZEVO_RESULT releaseCodecSetup(uint32_t crc);
    /// The cached setup of a CRC (borrowed; the count does not change), or null.
    static const VorbisSetup* findCodecSetup(uint32_t crc);
    /// Number of cached setups.
    static int cachedCodecSetupCount();
    /// Unpacks a setup packet (with its 7-byte prefix) into a new block: measure, allocate, unpack. The block is
    /// returned in `memory` (free with free()); `unused` receives the bytes the unpack left. 0, 28 or 38.
    static ZEVO_RESULT unpackSetupPacket(const uint8_t* packet, uint32_t bytes, int channels, int shortBlock,
                                         int longBlock, VorbisSetup** setup, void** memory, size_t* unused);

    ZEVO_RESULT initFromParent(int channels, int subsound, void* memory, Codec* parent);
    ZEVO_RESULT readInternal(int16_t* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(unsigned int position, unsigned int timeunit);

    VorbisStream mStream;
};

} // namespace Zevo
