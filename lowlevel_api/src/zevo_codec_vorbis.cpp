/*
 * Connects a Vorbis stream decoder to the engine's codec callbacks. The decoder is not opened on a
 * file but bound to one sub-sound of a parent container, which supplies the setup record and the
 * wave format. After binding, reads and seeks pass straight to `mStream`, which gets this codec as
 * its source of bytes, so `initFromParent` must succeed before either is used.
 */
#include "zevo_codec_vorbis.h"

#include "zevo_debug.h"

#include <string.h>

namespace Zevo {

namespace {

CodecVorbis* vorbisOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecVorbis*>(static_cast<Codec*>(s)); }

/// The codec never opens a file: its parent container binds it to a sub-sound.
ZEVO_RESULT openCallback(ZEVO_CODEC_STATE*, unsigned int, void*) { return ZEVO_ERR_FORMAT; }
ZEVO_RESULT closeCallback(ZEVO_CODEC_STATE*) { return ZEVO_OK; }
ZEVO_RESULT readCallback(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return vorbisOf(s)->readInternal((int16_t*)buffer, samples, samplesRead);
}
ZEVO_RESULT setPositionCallback(ZEVO_CODEC_STATE* s, int, unsigned int position, unsigned int unit)
{
    return vorbisOf(s)->setPositionInternal(position, unit);
}
/// Memory for the decoder of a channel count and any setup of the table; the engine's block length.
ZEVO_RESULT contextInfo(ZEVO_CODEC_STATE*, int channels, unsigned int* memory, unsigned int* blocksize,
                        unsigned int* memorytype, void*)
{
    // A count of zero or less is measured as one channel, so the memory request is made for a
    // valid count. Each output pointer may be null.
    if (memory)
        *memory = (unsigned int)VorbisStream::memoryNeeded(channels > 0 ? channels : 1);
    if (blocksize)
        *blocksize = 0;
    if (memorytype)
        *memorytype = 0;
    return ZEVO_OK;
}
ZEVO_RESULT initFromParentCallback(ZEVO_CODEC_STATE* s, int channels, int, int subsound, void* memory,
                                   ZEVO_CODEC_STATE* parent, void*)
{
    return vorbisOf(s)->initFromParent(channels, subsound, memory, static_cast<Codec*>(parent));
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo Vorbis Codec";
    d.version = 0x00010100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = openCallback;
    d.close = closeCallback;
    d.read = readCallback;
    d.setposition = setPositionCallback;
    d.type = ZEVO_SOUND_TYPE_VORBIS;
    d.size = (int)sizeof(CodecVorbis);
    d.decoderkind = ZEVO_DECODER_VORBIS;
    d.getcontextinfo = contextInfo;
    d.initfromparent = initFromParentCallback;
    return d;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecVorbis::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Collects what the stream needs in order: the parent's setup record, then its wave format for
// rate and length, then the binding into the caller's memory. `memory` must be large enough for
// the channel count, as `contextInfo` reports it.
ZEVO_RESULT CodecVorbis::initFromParent(int channels, int subsound, void* memory, Codec* parent)
{
    const char* const fn = "CodecVorbis::initFromParent";
    // The callback is tested as well because a parent codec need not provide metadata.
    if (!parent || !memory || !parent->mDescription.getmetadata)
        return ZEVO_ERR_INVALID_PARAM;
    void* record = nullptr;
    unsigned int recordBytes = 0;
    ZEVO_RESULT result = parent->mDescription.getmetadata(parent, subsound, &record, &recordBytes);
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, fn, "No Vorbis record for sub-sound %d.\n", subsound);
        return ZEVO_TRACE(result);
    }
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    ZEVO_CHECK_RESULT(parent->getWaveFormat(subsound, &wf));
    // The compressed sample's bytes are this codec's file, from its first packet on.
    result = mStream.bind(channels, wf.frequency, (const uint8_t*)record, recordBytes, 0, filesize, wf.lengthpcm,
                          memory);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // The stream is placed at frame 0 at once, so a first read needs no seek before it. An error
    // here fails the whole binding.
    return mStream.seek(this, 0);
}

ZEVO_RESULT CodecVorbis::readInternal(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return mStream.read(this, buffer, samples, samplesRead);
}

ZEVO_RESULT CodecVorbis::setPositionInternal(unsigned int position, unsigned int timeunit)
{
    // Positions are PCM frames; a byte position is refused.
    if (timeunit != ZEVO_TIMEUNIT_PCM)
        return ZEVO_ERR_FORMAT;
    return mStream.seek(this, position);
}

} // namespace Zevo
