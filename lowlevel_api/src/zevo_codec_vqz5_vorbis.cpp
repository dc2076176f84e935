// Vorbis sub-sounds of the sample-bank container: their setups in the engine's shared cache, packet reading
// (a u16 length and the packet, no Ogg framing), and seeks through the per-second seek table.
#include "zevo_codec_vorbis.h"
#include "zevo_codec_vqz5.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_vorbis_setups.h"

#include <new>
#include <string.h>

namespace Zevo {

/// The decoder of one container codec and the sub-sound it is bound to.
struct Vqz5VorbisState
{
    VorbisDecoder decoder;
    void* decoderMemory;
    uint8_t* packet;     // packet buffer: the limit plus room behind it
    int maxChannels;
    bool bound;
    int subsound;
    int channels;
    int rate;
    uint32_t crc;
    const uint8_t* seekTable;
    uint32_t seekEntries;
    unsigned int dataAt;    // file offset of the sub-sound's first packet
    unsigned int dataBytes; // bytes of the sub-sound's data
    unsigned int next;      // data offset of the next packet to read
};

namespace {

const char* const FN_READ = "CodecVorbis::readInternal";

} // namespace

ZEVO_RESULT CodecVQZ5::findVorbisRecord(int index, const unsigned char** data, unsigned int* length) const
{
    Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[index]));
    unsigned int at, end;
    chunkRange(index, &at, &end);
    bool more = word.hasChunks;
    while (more && end - at >= Vqz5::kChunkHeadBytes) {
        Vqz5::ChunkHead head = Vqz5::unpackChunkHead(Vqz5::getLE32(mHeaderChunk + at));
        if (head.type == Vqz5::CHUNK_VORBIS_SETUP) {
            // The CRC and the table size come first; a record without them cannot be played.
            if (head.size < 8)
                return ZEVO_ERR_FILE_BAD;
            *data = mHeaderChunk + at + Vqz5::kChunkHeadBytes;
            *length = head.size;
            return ZEVO_OK;
        }
        at += Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
    }
    return ZEVO_ERR_FILE_BAD;
}

ZEVO_RESULT CodecVQZ5::addVorbisSetups(Vqz5HeaderCache* cache)
{
    const int count = mHeader.numSubSounds;
    cache->vorbisCrcs = (uint32_t*)ZEVO_Memory_Calloc(sizeof(uint32_t) * (size_t)count);
    if (!cache->vorbisCrcs)
        return ZEVO_ERR_MEMORY;
    for (int i = 0; i < count; i++) {
        const unsigned char* record;
        unsigned int length;
        ZEVO_CHECK_RESULT(findVorbisRecord(i, &record, &length));
        Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[i]));
        const uint32_t crc = Vqz5::getLE32(record);
        ZEVO_RESULT result =
            CodecVorbis::addCodecSetup(Vqz5::channelsOfCode(word.channelCode), Vqz5::rateOfCode(word.rateCode), crc);
        if (result != ZEVO_OK)
            return result;
        cache->vorbisCrcs[cache->vorbisCrcCount++] = crc;
    }
    return ZEVO_OK;
}

void CodecVQZ5::releaseVorbisSetups(Vqz5HeaderCache* cache)
{
    if (!cache->vorbisCrcs)
        return;
    for (int i = 0; i < cache->vorbisCrcCount; i++)
        CodecVorbis::releaseCodecSetup(cache->vorbisCrcs[i]);
    ZEVO_Memory_Free(cache->vorbisCrcs);
    cache->vorbisCrcs = nullptr;
    cache->vorbisCrcCount = 0;
}

ZEVO_RESULT CodecVQZ5::createVorbisState(int channels)
{
    freeVorbisState();
    const int longBlock = packedCodecSetupMaxLongBlock();
    const size_t decoderBytes = VorbisDecoder::memoryNeeded(channels, longBlock);
    Vqz5VorbisState* s = (Vqz5VorbisState*)ZEVO_Memory_Calloc(sizeof(Vqz5VorbisState));
    if (!s)
        return ZEVO_ERR_MEMORY;
    new (&s->decoder) VorbisDecoder();
    s->maxChannels = channels;
    s->decoderMemory = ZEVO_Memory_Calloc(decoderBytes);
    s->packet = (uint8_t*)ZEVO_Memory_Calloc((size_t)vorbisPacketLimit(channels) + 16);
    mVorbis = s;
    if (!s->decoderMemory || !s->packet)
        return ZEVO_ERR_MEMORY;
    return ZEVO_OK;
}

void CodecVQZ5::freeVorbisState()
{
    if (!mVorbis)
        return;
    if (mVorbis->decoderMemory)
        ZEVO_Memory_Free(mVorbis->decoderMemory);
    if (mVorbis->packet)
        ZEVO_Memory_Free(mVorbis->packet);
    ZEVO_Memory_Free(mVorbis);
    mVorbis = nullptr;
}

namespace {

/// Reads one packet's length field at a data offset; EOF at the end of the sub-sound's data, 28 above the limit.
ZEVO_RESULT packetLengthAt(Codec* codec, const Vqz5VorbisState& s, unsigned int at, unsigned int* length)
{
    if (at + 2 > s.dataBytes)
        return ZEVO_ERR_FILE_EOF;
    uint8_t bytes[2];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(codec->fileSeek(s.dataAt + at));
    ZEVO_RESULT result = codec->fileRead(bytes, 1, 2, &got);
    if (result != ZEVO_OK)
        return result;
    if (got != 2)
        return ZEVO_ERR_FILE_EOF;
    *length = bytes[0] | (bytes[1] << 8);
    const int limit = vorbisPacketLimit(s.channels);
    if ((int)*length > limit) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_READ, "Packet length %d exceeds buffer size of %d.\n",
                 (int)*length, limit);
        return ZEVO_ERR_INTERNAL;
    }
    // A packet must lie inside the sub-sound's data.
    if (at + 2 + *length > s.dataBytes)
        return ZEVO_ERR_FILE_BAD;
    return ZEVO_OK;
}

/// Reads and decodes the packet at a data offset; `next` receives the offset behind it.
ZEVO_RESULT decodePacketAt(Codec* codec, Vqz5VorbisState& s, unsigned int at, bool full, unsigned int* next)
{
    unsigned int length = 0;
    ZEVO_CHECK_RESULT(packetLengthAt(codec, s, at, &length));
    unsigned int got = 0;
    // Without the audio only the mode and window flags are needed: the first two bytes at most.
    const unsigned int take = full ? length : (length < 2 ? length : 2);
    if (take) {
        ZEVO_RESULT result = codec->fileRead(s.packet, 1, take, &got);
        if (result != ZEVO_OK)
            return result;
        if (got != take)
            return ZEVO_ERR_FILE_EOF;
    }
    *next = at + 2 + length;
    VorbisBitReader reader(s.packet, take);
    return s.decoder.decodePacket(&reader, full) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_BAD;
}

} // namespace

ZEVO_RESULT CodecVQZ5::seekVorbis(int subsound, unsigned int dataAt, unsigned int dataBytes, unsigned int target)
{
    Vqz5VorbisState* s = mVorbis;
    if (!s)
        return ZEVO_ERR_INTERNAL;
    const int index = containerIndex(subsound);
    if (index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned char* record;
    unsigned int recordBytes;
    ZEVO_CHECK_RESULT(findVorbisRecord(index, &record, &recordBytes));
    const uint32_t crc = Vqz5::getLE32(record);
    const VorbisSetup* setup = CodecVorbis::findCodecSetup(crc);
    if (!setup) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVorbis::resetDecoder",
                 "Codec setup with hash 0x%08x hasn't been allocated.\n", crc);
        return ZEVO_ERR_INTERNAL;
    }
    if (!s->bound || s->subsound != subsound) {
        if (mWaveFormat.channels > s->maxChannels || mWaveFormat.channels != setup->channels)
            return ZEVO_ERR_FILE_BAD;
        if (s->decoder.layout(setup, mWaveFormat.channels, s->decoderMemory) != 0)
            return ZEVO_ERR_INTERNAL;
    }
    s->bound = true;
    s->subsound = subsound;
    s->channels = mWaveFormat.channels;
    s->rate = mWaveFormat.frequency;
    s->crc = crc;
    s->dataAt = dataAt;
    s->dataBytes = dataBytes;
    // Seek entries: the declared size bounded by the record.
    const uint32_t declared = Vqz5::getLE32(record + 4) / 8;
    const uint32_t fits = (recordBytes - 8) / 8;
    s->seekTable = record + 8;
    s->seekEntries = declared < fits ? declared : fits;
    if (target > mWaveFormat.lengthpcm)
        target = mWaveFormat.lengthpcm;

    s->decoder.restart();
    unsigned int at = 0;
    uint64_t sum = 0;
    const unsigned int rate = (unsigned int)s->rate;
    if (target > rate && s->seekEntries > 0) {
        uint32_t k = target / rate - 1;
        if (k >= s->seekEntries)
            k = s->seekEntries - 1;
        const uint32_t position = Vqz5::getLE32(s->seekTable + 8 * k);
        const uint32_t offset = Vqz5::getLE32(s->seekTable + 8 * k + 4);
        if (offset >= dataBytes || position > target)
            return ZEVO_ERR_FILE_BAD;
        at = offset;
        sum = position;
    }
    const int longBlock = setup->blockSizes[1];
    int prev = 0;
    // Skip packets whose output, and the next one's, ends before the target: only their flags are read.
    for (;;) {
        unsigned int length = 0;
        ZEVO_CHECK_RESULT(packetLengthAt(this, *s, at, &length));
        uint8_t first[2] = {};
        unsigned int got = 0;
        const unsigned int take = length < 2 ? length : 2;
        if (take)
            ZEVO_CHECK_RESULT(fileRead(first, 1, take, &got));
        VorbisBitReader probe(first, got);
        const int size = vorbisPacketBlockSize(setup, &probe);
        if (size < 0) {
            at += 2 + length;
            continue;
        }
        const uint64_t counted = prev ? (uint64_t)(prev + size) / 4 : 0;
        if (sum + counted + (uint64_t)(size + longBlock) / 4 < target) {
            sum += counted;
            unsigned int next;
            ZEVO_CHECK_RESULT(decodePacketAt(this, *s, at, false, &next));
            s->decoder.pcmConsume(s->decoder.pending());
            prev = size;
            at = next;
            continue;
        }
        break;
    }
    // Decode fully from here, discarding up to the target.
    while (sum < target) {
        const int pending = s->decoder.pending();
        const uint64_t want = target - sum;
        const int drop = (uint64_t)pending < want ? pending : (int)want;
        s->decoder.pcmConsume(drop);
        sum += (uint64_t)drop;
        if (sum < target) {
            unsigned int next;
            ZEVO_RESULT result = decodePacketAt(this, *s, at, true, &next);
            if (result != ZEVO_OK && result != ZEVO_ERR_FILE_BAD)
                return ZEVO_TRACE(result);
            at = next;
        }
    }
    mFrame = target;
    s->next = at;
    return ZEVO_OK;
}

ZEVO_RESULT CodecVQZ5::readVorbis(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    Vqz5VorbisState* s = mVorbis;
    if (!s)
        return ZEVO_ERR_INTERNAL;
    if (samples == 0)
        return ZEVO_OK;
    if (!s->bound) {
        unsigned int dataAt = 0;
        ZEVO_CODEC_WAVEFORMAT wf;
        ZEVO_CHECK_RESULT(getWaveFormatInternal(0, &wf, &dataAt));
        mWaveFormat = wf;
        ZEVO_CHECK_RESULT(seekVorbis(0, dataAt, wf.lengthbytes, 0));
    }
    if (mFrame >= mWaveFormat.lengthpcm)
        return ZEVO_ERR_FILE_EOF;
    // The last packet's output past the length is not handed out.
    const unsigned int left = mWaveFormat.lengthpcm - mFrame;
    const unsigned int wanted = samples < left ? samples : left;
    unsigned int written = 0;
    unsigned int at = s->next;
    while (written < wanted) {
        const int pending = s->decoder.pending();
        if (pending > 0) {
            const int take = (unsigned int)pending < wanted - written ? pending : (int)(wanted - written);
            s->decoder.pcmOut(buffer + (size_t)written * (size_t)s->channels, take);
            s->decoder.pcmConsume(take);
            written += (unsigned int)take;
            continue;
        }
        unsigned int next;
        ZEVO_RESULT result = decodePacketAt(this, *s, at, true, &next);
        if (result != ZEVO_OK)
            return result;
        at = next;
        s->next = at;
    }
    mFrame += written;
    if (samplesRead)
        *samplesRead = written;
    return ZEVO_OK;
}

} // namespace Zevo
