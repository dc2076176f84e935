// Reading one Vorbis sub-sound: packets of a u16 length and the packet's bytes (no Ogg framing), decoded in
// order, and seeks through the sub-sound's per-second table. Shared by the container codec (streams and
// samples) and the Vorbis decoder codec (compressed samples); the file is read through the owning codec.
#pragma once

#include "zevo_common.h"
#include "zevo_vorbis_decoder.h"

namespace Zevo {

class Codec;

struct VorbisStream
{
    VorbisDecoder decoder;
    uint8_t* packet = nullptr; // vorbisPacketLimit(channels) bytes and 16 behind them
    void* memory = nullptr;    // the block the decoder and the packet buffer are laid out in
    const VorbisSetup* setup = nullptr;
    int channels = 0;
    int rate = 0;
    const uint8_t* seekTable = nullptr;
    uint32_t seekEntries = 0;
    unsigned int dataAt = 0;    // file offset of the first packet
    unsigned int dataBytes = 0; // bytes of the sub-sound's data
    unsigned int length = 0;    // frames of the sub-sound
    unsigned int next = 0;      // data offset of the next packet
    unsigned int frame = 0;     // next frame handed out

    /// Memory for the decoder of up to `channels` channels (any setup of the table) and its packet buffer.
    static size_t memoryNeeded(int channels);
    /// Binds a sub-sound: its setup (by the record's CRC), record (CRC, table size, entries), data and length.
    /// `block` holds memoryNeeded(channels) bytes. 28 for a CRC without a cached setup, 13 for a bad record.
    ZEVO_RESULT bind(int channels, int rate, const uint8_t* record, unsigned int recordBytes, unsigned int dataAt,
                     unsigned int dataBytes, unsigned int length, void* block);
    /// Restarts the decoder at a frame.
    ZEVO_RESULT seek(Codec* io, unsigned int target);
    /// Interleaved PCM16 frames up to the length; EOF at the end. A packet that does not decode gives 13.
    ZEVO_RESULT read(Codec* io, int16_t* out, unsigned int samples, unsigned int* samplesRead);

private:
    ZEVO_RESULT packetLengthAt(Codec* io, unsigned int at, unsigned int* length);
    ZEVO_RESULT decodePacketAt(Codec* io, unsigned int at, bool full, unsigned int* nextAt);
};

} // namespace Zevo
