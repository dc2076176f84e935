// Vorbis sub-sounds of the sample-bank container: the process-wide cache of unpacked setups, shared by CRC and
// reference-counted by the container sub-sounds that use them.
#pragma once

#include "zevo_common.h"
#include "zevo_vorbis_decoder.h"

namespace Zevo {

/// Largest packet a sub-sound may store: max(6144, 1024 x channels) bytes.
inline int vorbisPacketLimit(int channels) { return channels * 1024 > 6144 ? channels * 1024 : 6144; }

namespace CodecVorbis {

/// Makes the setup of a CRC available: raises the count of a cached one, else unpacks it from the table.
/// 0, 38 out of memory, 69 for a CRC not in the table, 28 when the packet does not unpack.
ZEVO_RESULT addCodecSetup(int channels, int rate, uint32_t crc);
/// Lowers the count; the last release frees the setup. 28 for a CRC that is not cached.
ZEVO_RESULT releaseCodecSetup(uint32_t crc);
/// The cached setup of a CRC (borrowed; the count does not change), or null.
const VorbisSetup* findCodecSetup(uint32_t crc);
/// Number of cached setups (for tests).
int cachedCodecSetupCount();

/// Unpacks a setup packet (with its 7-byte prefix) into a new block: measure, allocate, unpack. The block is
/// returned in `memory` (free with free()); `unused` receives the bytes the unpack left. 0, 28 or 38.
ZEVO_RESULT unpackSetupPacket(const uint8_t* packet, uint32_t bytes, int channels, int shortBlock, int longBlock,
                              VorbisSetup** setup, void** memory, size_t* unused);

} // namespace CodecVorbis

} // namespace Zevo
