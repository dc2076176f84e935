/*
 * Gives codecs common reading, seeking, tagging and teardown on top of the callbacks in their
 * descriptions. createCodecObject allocates the object, and initDefaults copies the description
 * and fills in default callbacks, which cast the state or handle back to Codec or File. read and
 * setPosition share a buffer of one decoded block: read passes whole blocks straight to the caller
 * and serves the rest from the buffer, while setPosition empties it, seeks to a block start and
 * reads the remaining frames away. release comes last and takes down a nested decoder before the
 * file the two may share.
 */
#include "zevo_codec.h"
#include "zevo_metadata.h"

#include "zevo_autocleanup.h"
#include "zevo_codec_aiff.h"
#include "zevo_codec_asf.h"
#include "zevo_codec_dls.h"
#include "zevo_codec_midi.h"
#include "zevo_codec_flac.h"
#include "zevo_codec_mod.h"
#include "zevo_codec_s3m.h"
#include "zevo_codec_it.h"
#include "zevo_codec_xm.h"
#include "zevo_codec_mpeg.h"
#include "zevo_codec_oggvorbis.h"
#include "zevo_codec_playlist.h"
#include "zevo_codec_raw.h"
#include "zevo_codec_user.h"
#include "zevo_codec_vqz5.h"
#include "zevo_codec_wav.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Plain plug-in descriptions get objects of the codec base's size.
const bool sCodecObjectSizeSet = (gCodecObjectSize = (int)sizeof(Codec), true);

} // namespace

// Formats outside the PCM family count as 1 byte, never 0, so sizes and divisors built from the
// result do not become zero because of the format.
int codecBytesPerSample(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8:
        return 1;
    case ZEVO_SOUND_FORMAT_PCM16:
        return 2;
    case ZEVO_SOUND_FORMAT_PCM24:
        return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 1;
    }
}

int codecBitsPerSample(int format) { return codecBytesPerSample(format) * 8; }

// Returns a 16-byte aligned pointer inside a larger block. Rounding up moves the pointer by at
// most 15 bytes, which the 16 extra bytes cover: a block that starts 8 past a boundary is used
// from its byte 8 on. Only the pointer stored in `raw` may be freed. On failure both pointers are
// null.
void* codecAllocAligned(unsigned int bytes, void** raw)
{
    void* mem = ZEVO_Memory_Alloc((size_t)bytes + 16);
    *raw = mem;
    if (!mem)
        return nullptr;
    return (void*)(((uintptr_t)mem + 15) & ~(uintptr_t)15);
}

// 32 bits map to integer PCM, so a caller with 32-bit float data must choose that format itself.
// Other widths give ZEVO_SOUND_FORMAT_NONE.
int codecFormatFromBits(int bits)
{
    switch (bits) {
    case 8:
        return ZEVO_SOUND_FORMAT_PCM8;
    case 16:
        return ZEVO_SOUND_FORMAT_PCM16;
    case 24:
        return ZEVO_SOUND_FORMAT_PCM24;
    case 32:
        return ZEVO_SOUND_FORMAT_PCM32;
    default:
        return ZEVO_SOUND_FORMAT_NONE;
    }
}

// Stops at the first registration that fails; the codecs registered before it stay registered.
ZEVO_RESULT registerBuiltinCodecs(PluginFactory* factory, unsigned int* wavHandle)
{
    if (!factory)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int handle = 0;
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecVQZ5::getDescription(), &handle, ZEVO_CODEC_PRIORITY_VQZ));
    // Overwrites the handle stored for the codec before it, so `wavHandle` receives the one of
    // CodecWav. The later registrations use `other` and leave it alone.
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecWav::getDescription(), &handle, ZEVO_CODEC_PRIORITY_WAV));
    if (wavHandle)
        *wavHandle = handle;
    unsigned int other = 0;
    ZEVO_CHECK_RESULT(
        factory->registerCodecEx(CodecOggVorbis::getDescription(), &other, ZEVO_CODEC_PRIORITY_OGGVORBIS));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecAIFF::getDescription(), &other, ZEVO_CODEC_PRIORITY_AIFF));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecFLAC::getDescription(), &other, ZEVO_CODEC_PRIORITY_FLAC));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecMOD::getDescription(), &other, ZEVO_CODEC_PRIORITY_MOD));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecS3M::getDescription(), &other, ZEVO_CODEC_PRIORITY_S3M));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecXM::getDescription(), &other, ZEVO_CODEC_PRIORITY_XM));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecIT::getDescription(), &other, ZEVO_CODEC_PRIORITY_IT));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecMIDI::getDescription(), &other, ZEVO_CODEC_PRIORITY_MIDI));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecDLS::getDescription(), &other, ZEVO_CODEC_PRIORITY_DLS));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecASF::getDescription(), &other, ZEVO_CODEC_PRIORITY_ASF));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecMPEG::getDescription(), &other, ZEVO_CODEC_PRIORITY_MPEG));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecPlaylist::getDescription(), &other, ZEVO_CODEC_PRIORITY_PLAYLIST));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecRaw::getDescription(), &other, ZEVO_CODEC_PRIORITY_RAW));
    ZEVO_CHECK_RESULT(factory->registerCodecEx(CodecUser::getDescription(), &other, ZEVO_CODEC_PRIORITY_USER));
    return ZEVO_OK;
}

ZEVO_RESULT createCodecObject(const ZEVO_CODEC_DESCRIPTION* description, Codec** codec)
{
    if (!description || !codec)
        return ZEVO_ERR_INVALID_PARAM;
    *codec = nullptr;
    // The description may ask for more room than Codec needs, for fields of its own behind the
    // base. Only the Codec constructor runs, so that extra tail holds just the zeros from the
    // calloc. A smaller size, or 0, is raised to sizeof(Codec).
    size_t size = description->size > (int)sizeof(Codec) ? (size_t)description->size : sizeof(Codec);
    void* mem = ZEVO_Memory_Calloc(size);
    if (!mem)
        return ZEVO_ERR_MEMORY;
    Codec* object = new (mem) Codec();
    object->initDefaults(description);
    *codec = object;
    return ZEVO_OK;
}

void Codec::initDefaults(const ZEVO_CODEC_DESCRIPTION* description)
{
    // The copy is shallow: strings and other data the description points to must outlive the
    // codec.
    memcpy(&mDescription, description, sizeof(mDescription));
    // With the default filled in, a plug-in without this callback is answered from its
    // `waveformat` array.
    if (!mDescription.getwaveformat)
        mDescription.getwaveformat = defaultGetWaveFormatCallback;
    mType = mDescription.type;
    fileread = defaultFileRead;
    fileseek = defaultFileSeek;
    metadata = defaultMetadata;
}

ZEVO_RESULT Codec::defaultFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    // An element size of 1 makes the count a byte count, which is what the plug-in interface
    // passes and expects back.
    return ((File*)handle)->read(buffer, 1, size, bytesRead);
}

ZEVO_RESULT Codec::defaultFileSeek(void* handle, unsigned int position)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    return ((File*)handle)->seek((int)position, 0);
}

ZEVO_RESULT Codec::defaultMetadata(ZEVO_CODEC_STATE* state, int tagtype, const char* name, void* data,
                                   unsigned int datalen, int datatype, int unique)
{
    // Valid only for a state that is the base part of a Codec, as createCodecObject makes them.
    // Only the value 1 means unique; any other number counts as not unique.
    return static_cast<Codec*>(state)->metaData(tagtype, name, data, datalen, datatype, unique == 1);
}

ZEVO_RESULT Codec::defaultGetWaveFormatCallback(ZEVO_CODEC_STATE* state, int index,
                                                ZEVO_CODEC_WAVEFORMAT* waveformat)
{
    return static_cast<Codec*>(state)->defaultGetWaveFormat(index, waveformat);
}

ZEVO_RESULT Codec::defaultGetWaveFormat(int index, ZEVO_CODEC_WAVEFORMAT* out)
{
    if (!waveformat) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Codec::defaultGetWaveFormat",
                 "CODEC ERROR : Plugin (%s) does not have a valid waveformat.\n",
                 mDescription.name ? mDescription.name : "");
        return ZEVO_ERR_PLUGIN;
    }
    // With `numsubsounds` 0 the codec holds a single sound, and only index 0 is valid. With 3,
    // indexes 0 to 2 are, and `waveformat` must point to at least that many entries.
    if (!out || index < 0 || (numsubsounds == 0 && index > 0) || (numsubsounds > 0 && index >= numsubsounds))
        return ZEVO_ERR_INVALID_PARAM;
    *out = waveformat[index];
    return ZEVO_OK;
}

ZEVO_RESULT Codec::getWaveFormat(int index, ZEVO_CODEC_WAVEFORMAT* out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mDescription.getwaveformat)
        return defaultGetWaveFormat(index, out);
    return mDescription.getwaveformat(this, index, out);
}

ZEVO_RESULT Codec::fileRead(void* buffer, unsigned int elementSize, unsigned int count, unsigned int* countRead)
{
    if (countRead)
        *countRead = 0;
    if (mFile) {
        // Multiplied in 64 bits so that a large request cannot wrap to a small one; the stored
        // maximum is capped at the largest 32-bit value.
        const unsigned long long bytes = (unsigned long long)elementSize * count;
        // The stream service reads it for its refill gate.
        if (bytes > __atomic_load_n(&mLargestRead, __ATOMIC_RELAXED))
            __atomic_store_n(&mLargestRead, bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)bytes, __ATOMIC_RELAXED);
        return mFile->read(buffer, elementSize, count, countRead);
    }
    // A codec without an engine file reads through the state's function (plug-in style, no byte swapping).
    if (!fileread || elementSize == 0)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int bytes = 0;
    ZEVO_RESULT result = fileread(filehandle, buffer, elementSize * count, &bytes);
    // Only whole elements count: 10 bytes read with an element size of 4 are reported as 2. The
    // division is why an element size of 0 is refused above.
    if (countRead)
        *countRead = bytes / elementSize;
    return result;
}

ZEVO_RESULT Codec::fileSeek(unsigned int position)
{
    if (mFile)
        return mFile->seek((int)position, 0);
    if (!fileseek)
        return ZEVO_ERR_INVALID_PARAM;
    return fileseek(filehandle, position);
}

ZEVO_RESULT Codec::fileTell(unsigned int* position)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mFile) {
        *position = 0;
        return ZEVO_ERR_INVALID_PARAM;
    }
    return mFile->tell(position);
}

bool Codec::fileCanSeek() const { return mFile && mFile->hasFlag(ZEVO_FILE_FLAG_SEEKABLE); }

// Tells how many frames could be read now, or kAtHandUnknown when the codec offers no such
// function or cannot say. kAtHandUnknown - 1 is the largest real answer: it passes through
// unchanged, and larger sums are capped to it so they cannot be mistaken for unknown.
unsigned int Codec::framesAtHand(unsigned int wanted)
{
    if (!mTakeAtHand)
        return kAtHandUnknown;
    const unsigned int decoded = mTakeAtHand(this, wanted);
    if (decoded == kAtHandUnknown)
        return kAtHandUnknown;
    if (!mPCMBuffer || !mPCMBufferBlock || decoded == kAtHandUnknown - 1)
        return decoded;
    // Reads through the block buffer decode whole blocks.
    const unsigned int held = mPCMBufferFilled > mPCMBufferPosition ? mPCMBufferFilled - mPCMBufferPosition : 0;
    // Frames left in the block buffer count in full, newly decodable ones only in whole blocks.
    // With a block of 1024, 24 frames held and 2500 decodable, the answer is 24 + 2048 = 2072.
    const unsigned long long frames = (unsigned long long)held + decoded / mPCMBufferBlock * mPCMBufferBlock;
    return frames >= kAtHandUnknown ? kAtHandUnknown - 1 : (unsigned int)frames;
}

// Counts in frames, one sample for each channel. `samplesRead` is valid on failure too: an error
// or end of file in a later pass returns its code together with the frames delivered before it. A
// null `buffer` discards the frames, which needs the block buffer; setPosition relies on this.
ZEVO_RESULT Codec::read(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!mDescription.read)
        return ZEVO_ERR_UNSUPPORTED;

    ZEVO_CODEC_WAVEFORMAT wf;
    ZEVO_CHECK_RESULT(getWaveFormat(numsubsounds ? mCurrentSubSound : 0, &wf));
    unsigned int frameSize = (unsigned int)(codecBytesPerSample(wf.format) * (wf.channels > 0 ? wf.channels : 1));

    unsigned char* dest = (unsigned char*)buffer;
    unsigned int total = 0;
    bool decoded = false;
    ZEVO_RESULT result = ZEVO_OK;
    while (samples > 0) {
        unsigned int got = 0;
        // Frames left over from an earlier call come first in the stream, so they must be drained
        // before anything is decoded straight into the caller's memory.
        bool holdsFrames = mPCMBufferPosition > 0 && mPCMBufferPosition < mPCMBufferFilled;
        // With a block of 1024 and an empty buffer, a request for 2500 frames decodes 2048
        // directly, then fills the buffer and takes 452 from it. The 572 left over are the first
        // frames of the next call.
        if (mPCMBuffer && (samples < mPCMBufferBlock || holdsFrames || !dest)) {
            // Position 0 means the buffer is empty: it is set back to 0 as soon as the last frame
            // is taken, and a partly used block has a position above 0.
            if (mPCMBufferPosition == 0) {
                unsigned int filled = 0;
                result = mDescription.read(this, mPCMBuffer, mPCMBufferBlock, &filled);
                if (result != ZEVO_OK)
                    break;
                decoded = true;
                // Limits what the codec reports to the size of the buffer, so the copy below
                // cannot run past its end.
                mPCMBufferFilled = filled < mPCMBufferBlock ? filled : mPCMBufferBlock;
            }
            unsigned int available = mPCMBufferFilled - mPCMBufferPosition;
            got = samples < available ? samples : available;
            if (dest && got)
                memcpy(dest, mPCMBuffer + (size_t)mPCMBufferPosition * frameSize, (size_t)got * frameSize);
            mPCMBufferPosition += got;
            if (mPCMBufferPosition >= mPCMBufferFilled) {
                mPCMBufferPosition = 0;
                mPCMBufferFilled = 0;
            }
        } else {
            // Rounded down to whole blocks; the loop comes back for the rest through the buffer.
            // Without a block size the codec is asked for everything at once.
            unsigned int want = mPCMBufferBlock ? (samples / mPCMBufferBlock) * mPCMBufferBlock : samples;
            result = mDescription.read(this, dest, want, &got);
            // A larger count would make `samples` wrap below zero and push `dest` past the
            // caller's buffer.
            if (got > want)
                got = want;
            if (result == ZEVO_OK)
                decoded = true;
            mPCMBufferPosition = 0;
            mPCMBufferFilled = 0;
        }
        if (dest)
            dest += (size_t)got * frameSize;
        samples -= got;
        total += got;
        // A pass that yields nothing ends the loop even when the codec reports success; otherwise
        // it would spin forever at the end of the data.
        if (got == 0 || result != ZEVO_OK)
            break;
    }
    // Decoding may have made the file come across new tags. The result is ignored, so trouble with
    // tags does not fail a read that delivered audio.
    if (decoded)
        readFileMetadata();
    if (samplesRead)
        *samplesRead = total;
    return result;
}

namespace {

// Expects one of the three units setPosition converts between, so what falls through to the end is
// PCM. For 16-bit stereo, 1000 samples are 1000 * 16 / 8 * 2 = 4000 bytes. A frequency of 0 gives
// 0 ms instead of a division by zero.
unsigned int samplesToUnit(unsigned long long samples, unsigned int unit, const ZEVO_CODEC_WAVEFORMAT& wf)
{
    int bits = codecBitsPerSample(wf.format);
    if (unit == ZEVO_TIMEUNIT_PCMBYTES)
        return (unsigned int)(samples * (unsigned long long)bits / 8 * (unsigned long long)wf.channels);
    if (unit == ZEVO_TIMEUNIT_MS)
        return wf.frequency > 0 ? (unsigned int)((float)samples / (float)wf.frequency * 1000.0f) : 0;
    return (unsigned int)samples;
}

} // namespace

// Seeks within `subsound`; a negative value means the current one, and a codec without sub-sounds
// uses 0. The position is first turned into a unit the codec accepts, then split into a block
// start to seek to and a remainder to decode and drop.
ZEVO_RESULT Codec::setPosition(int subsound, unsigned int position, unsigned int timeunit)
{
    if (numsubsounds > 0 && subsound >= numsubsounds)
        return ZEVO_ERR_INVALID_POSITION;
    if (!mDescription.setposition)
        return ZEVO_ERR_UNSUPPORTED;
    if (subsound < 0)
        subsound = mCurrentSubSound;
    if (numsubsounds == 0)
        subsound = 0;

    ZEVO_CODEC_WAVEFORMAT wf;
    ZEVO_CHECK_RESULT(getWaveFormat(subsound, &wf));

    // The nested decoder was set up for the old sub-sound, so it is let go, given the new format
    // and set up again. CODEC_FLAG_DECODER_READY is set only after initfromparent succeeds, so
    // after a failed setup release does not call releasefromparent for it.
    if (mDecoder && subsound != mCurrentSubSound) {
        if ((mDecoder->mFlags & CODEC_FLAG_DECODER_READY) && mDecoder->mDescription.releasefromparent) {
            mDecoder->mDescription.releasefromparent(mDecoder, nullptr);
            mDecoder->mFlags &= ~(unsigned int)CODEC_FLAG_DECODER_READY;
        }
        if (mDecoder->waveformat)
            *mDecoder->waveformat = wf;
        if (mDecoder->mDescription.initfromparent) {
            ZEVO_CHECK_RESULT(mDecoder->mDescription.initfromparent(mDecoder, wf.channels, wf.frequency, subsound,
                                                                    mDecoder->mContextMemory, this, nullptr));
            mDecoder->mFlags |= CODEC_FLAG_DECODER_READY;
        }
    }

    // PCM, decoded bytes and milliseconds convert into each other; other units pass through unchanged.
    unsigned int unit = timeunit;
    if (timeunit == ZEVO_TIMEUNIT_PCM || timeunit == ZEVO_TIMEUNIT_PCMBYTES || timeunit == ZEVO_TIMEUNIT_MS) {
        unsigned long long samples = position;
        if (timeunit == ZEVO_TIMEUNIT_PCMBYTES) {
            unsigned long long div = (unsigned long long)codecBitsPerSample(wf.format) * (unsigned)wf.channels;
            // Rounds down to a whole frame: byte 4003 of 16-bit stereo gives 4003 * 8 / 32 = 1000.
            // A format with no channels gives 0.
            samples = div ? (unsigned long long)position * 8 / div : 0;
        } else if (timeunit == ZEVO_TIMEUNIT_MS) {
            samples = (unsigned long long)(double)((float)position * 0.001f * (float)wf.frequency);
        }
        // The first unit the codec supports wins, with PCM preferred because it needs no further
        // conversion. If the codec takes only bytes, sample 48000 of 16-bit stereo becomes 192000.
        const unsigned int order[3] = { ZEVO_TIMEUNIT_PCM, ZEVO_TIMEUNIT_PCMBYTES, ZEVO_TIMEUNIT_MS };
        unit = 0;
        for (unsigned int candidate : order) {
            if (mDescription.timeunits & candidate) {
                unit = candidate;
                break;
            }
        }
        if (!unit)
            return ZEVO_ERR_FORMAT;
        position = samplesToUnit(samples, unit, wf);
    } else if (!(mDescription.timeunits & timeunit)) {
        return ZEVO_ERR_FORMAT;
    }

    unsigned int remainder = 0;
    if (unit == ZEVO_TIMEUNIT_PCM && position && wf.blocksize > 1 && mPCMBuffer) {
        // With a block size of 1152, position 5000 becomes a seek to 4608 and 392 frames to skip.
        // This is done only when there is a block buffer, since the skipping below passes read a
        // null destination.
        remainder = position % wf.blocksize;
        position -= remainder;
    }

    // The buffered frames belong to the old position. They must go before the skipping below, or
    // read would hand them out as if they came from the new one.
    mPCMBufferPosition = 0;
    mPCMBufferFilled = 0;
    ZEVO_RESULT result = mDescription.setposition(this, subsound, position, unit);
    // Reaching the end of the file is not treated as a failure, neither here nor while skipping.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return ZEVO_TRACE(result);

    while (remainder > 0) {
        unsigned int got = 0;
        result = read(nullptr, remainder, &got);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            return ZEVO_TRACE(result);
        if (got == 0)
            break;
        remainder -= got < remainder ? got : remainder;
    }
    // Changed only once the seek has succeeded; until then a negative `subsound` still refers to
    // the old one.
    mCurrentSubSound = subsound;
    return ZEVO_OK;
}

ZEVO_RESULT Codec::getPosition(unsigned int* position, unsigned int timeunit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    if (timeunit == ZEVO_TIMEUNIT_RAWBYTES) {
        *position = 0;
        if (mFile) {
            unsigned int pos = 0;
            ZEVO_RESULT result = mFile->tell(&pos);
            if (result != ZEVO_OK)
                return result;
            *position = pos - mDataOffset;
        }
    }
    if (!mDescription.getposition)
        return ZEVO_ERR_UNSUPPORTED;
    // Unlike setPosition, nothing is converted here: the unit must be one the codec lists.
    if (!(mDescription.timeunits & timeunit))
        return ZEVO_ERR_FORMAT;
    return mDescription.getposition(this, position, timeunit);
}

ZEVO_RESULT Codec::getLength(unsigned int* length, unsigned int timeunit)
{
    if (!length)
        return ZEVO_ERR_INVALID_PARAM;
    // Raw bytes are answered from the wave format of the current sub-sound, without asking the
    // codec. Other units go to its callback unchecked, so the callback must refuse those it does
    // not know.
    if (timeunit == ZEVO_TIMEUNIT_RAWBYTES) {
        ZEVO_CODEC_WAVEFORMAT wf;
        ZEVO_CHECK_RESULT(getWaveFormat(numsubsounds ? mCurrentSubSound : 0, &wf));
        *length = wf.lengthbytes;
        return ZEVO_OK;
    }
    if (!mDescription.getlength) {
        *length = 0;
        return ZEVO_ERR_UNSUPPORTED;
    }
    return mDescription.getlength(this, length, timeunit);
}

ZEVO_RESULT Codec::metaData(int tagtype, const char* name, void* data, unsigned int datalen, int datatype,
                            bool unique)
{
    // The list is created with the first tag, so mMetadata stays null for a codec without tags.
    if (!mMetadata)
        ZEVO_CHECK_RESULT(Metadata::create(&mMetadata));
    return mMetadata->addTag(tagtype, name, data, datalen, datatype, unique);
}

ZEVO_RESULT Codec::readFileMetadata()
{
    if (!mFile)
        return ZEVO_OK;
    void* tags = nullptr;
    ZEVO_RESULT result = mFile->getMetadata(&tags);
    // Finding no tags is the normal case, as this runs after each read that decoded something.
    if (result == ZEVO_ERR_TAG_NOTFOUND || (result == ZEVO_OK && !tags))
        return ZEVO_OK;
    if (result != ZEVO_OK)
        return result;
    // The file hands over a list of its own; this codec's list takes its tags.
    Metadata* fileTags = (Metadata*)tags;
    if (!mMetadata) {
        // Takes over the file's list as it is, so it must not be released here; release does that
        // later.
        mMetadata = fileTags;
        return ZEVO_OK;
    }
    result = mMetadata->merge(fileTags);
    // Released whether or not the merge succeeded, because this method owns the list the file
    // handed over.
    fileTags->release();
    return result;
}

// Tears down from the inside out: nested decoder, codec callback, file, then memory. Pass false
// for `freeThis` when the object's own memory must stay.
ZEVO_RESULT Codec::release(bool freeThis)
{
    if (mDecoder) {
        // A decoder on this codec's file must not close it, even when the file was taken from this codec first.
        if ((mDecoder->mFlags & CODEC_FLAG_PARENT_FILE) || mDecoder->mFile == mFile) {
            // With a null mFile, the decoder's own release skips the step that closes and deletes
            // the file.
            mDecoder->mFile = nullptr;
            mDecoder->filehandle = nullptr;
        }
        if ((mDecoder->mFlags & CODEC_FLAG_DECODER_READY) && mDecoder->mDescription.releasefromparent) {
            // Must run before the decoder's release, which frees the context memory that was given
            // to initfromparent.
            mDecoder->mDescription.releasefromparent(mDecoder, nullptr);
            mDecoder->mFlags &= ~(unsigned int)CODEC_FLAG_DECODER_READY;
        }
        mDecoder->release(true);
        mDecoder = nullptr;
    }
    // Called while the file and the buffers still exist, so the codec can use them to clean up.
    if (mDescription.close)
        mDescription.close(this);
    if (mFile) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "Codec::release", "Close file (mFile = %p)\n", (void*)mFile);
        mFile->close();
        ZEVO_DELETE(mFile);
        mFile = nullptr;
    }
    if (mPCMBufferRaw) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "Codec::release", "Free PCM Buffer\n");
        // The raw pointer is the one the allocator knows; mPCMBuffer may point a few bytes into
        // the block and is only cleared.
        ZEVO_Memory_Free(mPCMBufferRaw);
        mPCMBufferRaw = nullptr;
        mPCMBuffer = nullptr;
    }
    mPCMBufferBlock = 0;
    if (mMetadata) {
        mMetadata->release();
        mMetadata = nullptr;
    }
    if (mDecoderWaveFormat) {
        ZEVO_Memory_Free(mDecoderWaveFormat);
        mDecoderWaveFormat = nullptr;
    }
    if (mContextMemoryRaw) {
        ZEVO_Memory_Free(mContextMemoryRaw);
        mContextMemoryRaw = nullptr;
        mContextMemory = nullptr;
    }
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "Codec::release", "done\n");
    // Matches the ZEVO_Memory_Calloc in createCodecObject. No destructor runs, so whatever a codec
    // owns must be freed above or in its close callback.
    if (freeThis)
        ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

} // namespace Zevo
