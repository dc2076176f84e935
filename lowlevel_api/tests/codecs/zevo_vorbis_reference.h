// Test-only Vorbis reference: packets made by libvorbisenc with the sample-bank encoder's configuration, an Ogg
// stream of them for libvorbisfile, libvorbisfile's decode, and the engine decoder's decode of the same packets.
// The engine itself never links these libraries.
#pragma once

#include "zevo_vorbis_decoder.h"

#include <stdint.h>
#include <vector>

namespace ZevoTest {

typedef std::vector<uint8_t> VorbisBytes;

struct Encoded
{
    VorbisBytes headers[3];
    std::vector<VorbisBytes> packets;
    uint32_t setupCrc = 0;
};

/// A tone per channel over deterministic noise, encoded at a sample-bank quality (1..100).
Encoded encode(int rate, int channels, int quality, int frames);
/// An Ogg stream of an identification header with the given block sizes, a comment, the setup and the
/// packets; granule positions count every packet's output.
VorbisBytes oggStream(const VorbisBytes& id, const VorbisBytes& setup, const std::vector<VorbisBytes>& packets,
                      int shortBlock, int longBlock);
/// libvorbisfile's output of an Ogg stream, interleaved floats.
std::vector<float> referenceDecode(const VorbisBytes& ogg, int channels);
/// Reads a whole Ogg stream with libvorbisfile's ov_read (16-bit little-endian) through a buffer; the bytes
/// decoded, or -1 when the stream does not open.
long ovReadAll(const VorbisBytes& ogg, std::vector<char>* buffer);
/// The engine decoder's output of the packets, interleaved PCM16 (an empty vector when a packet fails).
std::vector<int16_t> engineDecode(const Zevo::VorbisSetup* setup, int channels,
                                  const std::vector<VorbisBytes>& packets);

} // namespace ZevoTest
