// The engine's Vorbis packet decoder on whatever packets come, against the setups of its own table. The first
// byte chooses the table entry (with the next) and the channel count; the rest is a run of packets, each a u16
// length and its bytes. Each packet is decoded fully, or every third one for its flags only, and its output
// written out and consumed.
#include "zevo_codec_vorbis.h"
#include "zevo_vorbis_decoder.h"
#include "zevo_vorbis_setups.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zevo;
    if (size < 2 || packedCodecSetupCount() == 0)
        return 0;
    const int index = (data[0] | (data[1] << 8)) % packedCodecSetupCount();
    const int channels = 1 + (data[0] >> 5) % 8;
    // Unpacked setups are kept (reachable) across inputs: unpacking is not what this target is about.
    // The blocks themselves are kept, in a map never destroyed, so that they stay reachable to the end.
    static auto* unpacked = new std::map<int, std::pair<VorbisSetup*, void*>>;
    std::pair<VorbisSetup*, void*>& kept = (*unpacked)[index * 16 + channels];
    if (!kept.first) {
        const PackedCodecSetup& entry = *packedCodecSetup(index);
        std::vector<uint8_t> packet(entry.length);
        assemblePackedCodecSetup(entry, packet.data());
        if (CodecVorbis::unpackSetupPacket(packet.data(), entry.length, channels, entry.shortBlock, entry.longBlock,
                                           &kept.first, &kept.second, nullptr)
            != ZEVO_OK)
            return 0; // a setup this channel count cannot use
    }
    VorbisSetup* setup = kept.first;
    // A coupled setup needs its own channel count; the others serve any.
    if (!vorbisSetupFitsChannels(setup, channels))
        return 0;
    std::vector<uint8_t> state(VorbisDecoder::memoryNeeded(channels, setup->blockSizes[1]));
    VorbisDecoder decoder;
    decoder.layout(setup, channels, state.data());
    std::vector<int16_t> out((size_t)setup->blockSizes[1] * (size_t)channels);
    size_t at = 2;
    int count = 0;
    while (size - at >= 2) {
        const size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        // The packet in a buffer of its own size, so that a read past it is caught.
        std::vector<uint8_t> bytes(data + at, data + at + take);
        at += take;
        VorbisBitReader reader(bytes.data(), (uint32_t)bytes.size());
        VorbisBitReader probe(bytes.data(), (uint32_t)bytes.size());
        vorbisPacketBlockSize(setup, &probe);
        decoder.decodePacket(&reader, ++count % 3 != 0);
        const int pending = decoder.pcmOut(nullptr, 0);
        const int written = decoder.pcmOut(out.data(), pending);
        if (written != pending || decoder.pcmConsume(written) != 0)
            abort();
    }
    return 0;
}
