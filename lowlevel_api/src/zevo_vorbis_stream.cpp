#include "zevo_vorbis_stream.h"

#include "zevo_codec.h"
#include "zevo_codec_vorbis.h"
#include "zevo_debug.h"
#include "zevo_vorbis_setups.h"

#include <string.h>

namespace Zevo {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

} // namespace

size_t VorbisStream::memoryNeeded(int channels)
{
    return VorbisDecoder::memoryNeeded(channels, packedCodecSetupMaxLongBlock()) + (size_t)vorbisPacketLimit(channels)
        + 32;
}

ZEVO_RESULT VorbisStream::bind(int channelCount, int sampleRate, const uint8_t* record, unsigned int recordBytes,
                               unsigned int dataStart, unsigned int bytes, unsigned int frames, void* block)
{
    if (!record || recordBytes < 8 || !block || channelCount <= 0 || sampleRate <= 0)
        return ZEVO_ERR_FILE_BAD;
    const uint32_t crc = le32(record);
    const VorbisSetup* found = CodecVorbis::findCodecSetup(crc);
    if (!found) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVorbis::resetDecoder",
                 "Codec setup with hash 0x%08x hasn't been allocated.\n", crc);
        return ZEVO_ERR_INTERNAL;
    }
    if (!vorbisSetupFitsChannels(found, channelCount))
        return ZEVO_ERR_FILE_BAD;
    if (found != setup || channelCount != channels || packet == nullptr || block != memory) {
        const size_t decoderBytes = VorbisDecoder::memoryNeeded(channelCount, packedCodecSetupMaxLongBlock());
        if (decoder.layout(found, channelCount, block) != 0)
            return ZEVO_ERR_INTERNAL;
        packet = (uint8_t*)(((uintptr_t)block + decoderBytes + 15) & ~(uintptr_t)15);
        memory = block;
    }
    setup = found;
    channels = channelCount;
    rate = sampleRate;
    // Seek entries: the declared size, bounded by the record.
    const uint32_t declared = le32(record + 4) / 8;
    const uint32_t fits = (recordBytes - 8) / 8;
    seekTable = record + 8;
    seekEntries = declared < fits ? declared : fits;
    dataAt = dataStart;
    dataBytes = bytes;
    length = frames;
    next = 0;
    frame = 0;
    decoder.restart();
    return ZEVO_OK;
}

ZEVO_RESULT VorbisStream::packetLengthAt(Codec* io, unsigned int at, unsigned int* bytes)
{
    if ((uint64_t)at + 2 > dataBytes)
        return ZEVO_ERR_FILE_EOF;
    uint8_t field[2];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(io->fileSeek(dataAt + at));
    ZEVO_RESULT result = io->fileRead(field, 1, 2, &got);
    if (result != ZEVO_OK)
        return result;
    if (got != 2)
        return ZEVO_ERR_FILE_EOF;
    *bytes = field[0] | (field[1] << 8);
    const int limit = vorbisPacketLimit(channels);
    if ((int)*bytes > limit) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVorbis::readInternal",
                 "Packet length %d exceeds buffer size of %d.\n", (int)*bytes, limit);
        return ZEVO_ERR_INTERNAL;
    }
    // A packet must lie inside the sub-sound's data.
    if ((uint64_t)at + 2 + *bytes > dataBytes)
        return ZEVO_ERR_FILE_BAD;
    return ZEVO_OK;
}

ZEVO_RESULT VorbisStream::decodePacketAt(Codec* io, unsigned int at, bool full, unsigned int* nextAt)
{
    *nextAt = at;
    unsigned int bytes = 0;
    ZEVO_CHECK_RESULT(packetLengthAt(io, at, &bytes));
    // Without the audio only the mode and window flags are needed: two bytes at most.
    const unsigned int take = full ? bytes : (bytes < 2 ? bytes : 2);
    if (take) {
        unsigned int got = 0;
        ZEVO_RESULT result = io->fileRead(packet, 1, take, &got);
        if (result != ZEVO_OK)
            return result;
        if (got != take)
            return ZEVO_ERR_FILE_EOF;
    }
    *nextAt = at + 2 + bytes;
    VorbisBitReader reader(packet, take);
    return decoder.decodePacket(&reader, full) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_BAD;
}

ZEVO_RESULT VorbisStream::seek(Codec* io, unsigned int target)
{
    if (!setup)
        return ZEVO_ERR_INTERNAL;
    if (target > length)
        target = length;
    decoder.restart();
    unsigned int at = 0;
    uint64_t sum = 0;
    const unsigned int perSecond = (unsigned int)rate;
    if (target > perSecond && seekEntries > 0) {
        // A target past the table uses its last entry.
        uint32_t k = target / perSecond - 1;
        if (k >= seekEntries)
            k = seekEntries - 1;
        const uint32_t position = le32(seekTable + 8 * k);
        const uint32_t offset = le32(seekTable + 8 * k + 4);
        if (offset >= dataBytes || position > target)
            return ZEVO_ERR_FILE_BAD;
        at = offset;
        sum = position;
    }
    const int longBlock = setup->blockSizes[1];
    int prev = 0;
    // Packets whose output, and the next one's, ends before the target: only their flags are read.
    for (;;) {
        unsigned int bytes = 0;
        ZEVO_CHECK_RESULT(packetLengthAt(io, at, &bytes));
        uint8_t first[2] = {};
        unsigned int got = 0;
        const unsigned int take = bytes < 2 ? bytes : 2;
        if (take)
            ZEVO_CHECK_RESULT(io->fileRead(first, 1, take, &got));
        VorbisBitReader probe(first, got);
        const int size = vorbisPacketBlockSize(setup, &probe);
        if (size < 0) {
            at += 2 + bytes;
            continue;
        }
        const uint64_t counted = prev ? (uint64_t)(prev + size) / 4 : 0;
        if (sum + counted + (uint64_t)(size + longBlock) / 4 >= target)
            break;
        sum += counted;
        unsigned int after;
        ZEVO_CHECK_RESULT(decodePacketAt(io, at, false, &after));
        decoder.pcmConsume(decoder.pending());
        prev = size;
        at = after;
    }
    // Decode fully from here, discarding up to the target.
    while (sum < target) {
        const int pending = decoder.pending();
        const uint64_t want = target - sum;
        const int drop = (uint64_t)pending < want ? pending : (int)want;
        decoder.pcmConsume(drop);
        sum += (uint64_t)drop;
        if (sum < target) {
            unsigned int after;
            ZEVO_RESULT result = decodePacketAt(io, at, true, &after);
            // A packet that does not decode only loses its output; one that cannot be read ends the seek.
            if (result != ZEVO_OK && (result != ZEVO_ERR_FILE_BAD || after == at))
                return ZEVO_TRACE(result);
            at = after;
        }
    }
    frame = target;
    next = at;
    // The file waits at the next packet: a compressed sample loaded from here takes the packets as they are.
    return io->fileSeek(dataAt + next);
}

ZEVO_RESULT VorbisStream::read(Codec* io, int16_t* out, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!setup)
        return ZEVO_ERR_INTERNAL;
    if (samples == 0)
        return ZEVO_OK;
    if (frame >= length)
        return ZEVO_ERR_FILE_EOF;
    // The last packet's output past the length is not handed out.
    const unsigned int left = length - frame;
    const unsigned int wanted = samples < left ? samples : left;
    unsigned int written = 0;
    while (written < wanted) {
        const int pending = decoder.pending();
        if (pending > 0) {
            const int take = (unsigned int)pending < wanted - written ? pending : (int)(wanted - written);
            decoder.pcmOut(out + (size_t)written * (size_t)channels, take);
            decoder.pcmConsume(take);
            written += (unsigned int)take;
            continue;
        }
        unsigned int after;
        ZEVO_CHECK_RESULT(decodePacketAt(io, next, true, &after));
        next = after;
    }
    frame += written;
    if (samplesRead)
        *samplesRead = written;
    return ZEVO_OK;
}

} // namespace Zevo
