// Vorbis sub-sounds of the sample-bank container: their setups in the engine's shared cache, held for as long
// as the container's headers are, and their packets read through the container's own decoder.
#include "zevo_codec_vorbis.h"
#include "zevo_codec_vqz5.h"
#include "zevo_memory.h"
#include "zevo_vorbis_stream.h"

#include <new>
#include <string.h>

namespace Zevo {

/// The decoder of one container codec and the sub-sound it is bound to.
struct Vqz5VorbisState
{
    // Constructed by placement new in createVorbisState and destroyed explicitly in
    // freeVorbisState, because the struct itself sits in raw engine memory.
    VorbisStream stream;
    // Working memory handed to the stream at bind, sized for maxChannels channels.
    void* memory;
    int maxChannels;
    // Set once a sub-sound has been bound; while it is false, readVorbis binds sub-sound 0 itself.
    bool bound;
    int subsound;
};

// The chunk type is passed as a bit mask. The minimum of 8 bytes lets addVorbisSetups read the
// 4-byte CRC at the start without a further length check.
ZEVO_RESULT CodecVQZ5::findVorbisRecord(int index, const unsigned char** data, unsigned int* length) const
{
    // The CRC and the table size come first; a record without them cannot be played.
    if (!findChunk(index, 1u << Vqz5::CHUNK_VORBIS_SETUP, data, length) || *length < 8)
        return ZEVO_ERR_FILE_BAD;
    return ZEVO_OK;
}

// The array goes into the cache before the loop, and its count grows only after a setup has been
// added. When a sub-sound fails midway, the cache therefore lists exactly the setups taken, and
// releaseVorbisSetups can undo them. Two sub-sounds with the same CRC are listed twice and
// released twice.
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
        // Channels and rate as the sub-sound's chunks give them.
        ZEVO_CODEC_WAVEFORMAT wf;
        ZEVO_CHECK_RESULT(getWaveFormatInternal(i, &wf, nullptr));
        const uint32_t crc = Vqz5::getLE32(record);
        ZEVO_CHECK_RESULT(CodecVorbis::addCodecSetup(wf.channels, wf.frequency, crc));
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
    // Clearing the pointer and the count makes a second call return at once.
    cache->vorbisCrcs = nullptr;
    cache->vorbisCrcCount = 0;
}

ZEVO_RESULT CodecVQZ5::createVorbisState(int channels)
{
    freeVorbisState();
    Vqz5VorbisState* s = (Vqz5VorbisState*)ZEVO_Memory_Calloc(sizeof(Vqz5VorbisState));
    if (!s)
        return ZEVO_ERR_MEMORY;
    new (&s->stream) VorbisStream();
    s->maxChannels = channels;
    s->memory = ZEVO_Memory_Calloc(VorbisStream::memoryNeeded(channels));
    // Stored before the second allocation is checked, so that freeVorbisState can release the
    // struct after a failure.
    mVorbis = s;
    return s->memory ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

void CodecVQZ5::freeVorbisState()
{
    if (!mVorbis)
        return;
    if (mVorbis->memory)
        ZEVO_Memory_Free(mVorbis->memory);
    mVorbis->stream.~VorbisStream();
    ZEVO_Memory_Free(mVorbis);
    mVorbis = nullptr;
}

ZEVO_RESULT CodecVQZ5::seekVorbis(int subsound, unsigned int dataAt, unsigned int dataBytes, unsigned int target)
{
    Vqz5VorbisState* s = mVorbis;
    if (!s)
        return ZEVO_ERR_INTERNAL;
    const int index = containerIndex(subsound);
    if (index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    // The working memory was sized for maxChannels, so a sub-sound with more channels must not
    // reach bind.
    if (mWaveFormat.channels > s->maxChannels)
        return ZEVO_ERR_FILE_BAD;
    const unsigned char* record;
    unsigned int recordBytes;
    ZEVO_CHECK_RESULT(findVorbisRecord(index, &record, &recordBytes));
    ZEVO_CHECK_RESULT(s->stream.bind(mWaveFormat.channels, mWaveFormat.frequency, record, recordBytes, dataAt,
                                     dataBytes, mWaveFormat.lengthpcm, s->memory));
    s->bound = true;
    s->subsound = subsound;
    ZEVO_CHECK_RESULT(s->stream.seek(this, target));
    mFrame = s->stream.frame;
    return ZEVO_OK;
}

ZEVO_RESULT CodecVQZ5::readVorbis(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    Vqz5VorbisState* s = mVorbis;
    if (!s)
        return ZEVO_ERR_INTERNAL;
    if (!s->bound) {
        unsigned int dataAt = 0;
        ZEVO_CODEC_WAVEFORMAT wf;
        ZEVO_CHECK_RESULT(getWaveFormatInternal(0, &wf, &dataAt));
        // seekVorbis takes channels, rate and length from mWaveFormat, so it must be filled first.
        mWaveFormat = wf;
        ZEVO_CHECK_RESULT(seekVorbis(0, dataAt, wf.lengthbytes, 0));
    }
    ZEVO_RESULT result = s->stream.read(this, buffer, samples, samplesRead);
    mFrame = s->stream.frame;
    return result;
}

} // namespace Zevo
