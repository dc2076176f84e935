/*
 * Plays ASF files through a reader object that does the parsing and hands back blocks of PCM.
 * Opening checks the file's first bytes, obtains the reader from a replaceable factory and
 * collects the audio stream number, output format, length and markers from it. Reading drains one
 * block at a time and keeps what does not fit for the next call. Seeking throws that rest away and
 * may leave a byte count for reading to discard first. Markers are held only until they are handed
 * to the created sound as sync points.
 */
#include "zevo_codec_asf.h"

#include "zevo_asf_reader.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_sound.h"

#include <string.h>

namespace Zevo {

namespace {

const char kOpen[] = "CodecASF::openInternal";
const unsigned char kHeaderGuid[16]
    = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };

// Null until asfSetRuntime is called. It is consulted at each open, so a change affects codecs
// opened afterwards and not readers that already exist.
AsfCreateReader sRuntimeOverride = nullptr;

CodecASF* asfOf(ZEVO_CODEC_STATE* s)
{
    return static_cast<CodecASF*>(static_cast<Codec*>(s));
}
ZEVO_RESULT asfOpen(ZEVO_CODEC_STATE* s, unsigned int, void*)
{
    return asfOf(s)->openInternal();
}
ZEVO_RESULT asfClose(ZEVO_CODEC_STATE* s)
{
    return asfOf(s)->closeInternal();
}
ZEVO_RESULT asfRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return asfOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT asfSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return asfOf(s)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT asfSoundCreate(ZEVO_CODEC_STATE* s, int subsound, void* sound)
{
    return asfOf(s)->soundCreateInternal(subsound, sound);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo ASF Codec";
    d.version = 0x10100;
    // Positions therefore arrive in milliseconds, which the arithmetic in setPositionInternal
    // depends on.
    d.timeunits = ZEVO_TIMEUNIT_MS;
    d.open = asfOpen;
    d.close = asfClose;
    d.read = asfRead;
    d.setposition = asfSetPosition;
    d.soundcreate = asfSoundCreate;
    d.type = ZEVO_SOUND_TYPE_ASF;
    d.size = (int)sizeof(CodecASF);
    return d;
}

// Also receives ASF_OK when the factory succeeded without giving a reader; that case ends up as a
// format error.
ZEVO_RESULT readerResult(AsfStatus status)
{
    return status == ASF_OUT_OF_MEMORY ? ZEVO_ERR_MEMORY : ZEVO_ERR_FORMAT;
}

// At least 1 even before a format is known, because zero channels count as one and unknown formats
// as one byte; callers can divide by it.
int bytesPerFrame(const ZEVO_CODEC_WAVEFORMAT& wf)
{
    return codecBytesPerSample(wf.format) * (wf.channels > 0 ? wf.channels : 1);
}

} // namespace

AsfCreateReader asfRuntime()
{
    // The media-format runtime ("libwmvcore.so") has no build for this platform: nothing to load.
    return sRuntimeOverride;
}

void asfSetRuntime(AsfCreateReader create)
{
    sRuntimeOverride = create;
}

// Converts up to `chars` UTF-16 units, stopping early at a zero unit. The output is terminated
// whenever `size` is not zero; with a zero size nothing is written.
void asfNameToUtf8(const uint16_t* name, unsigned int chars, char* out, unsigned int size)
{
    unsigned int used = 0;
    for (unsigned int i = 0; i < chars && name[i]; ++i) {
        uint32_t c = name[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra increment consumes the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // Half a pair on its own becomes the replacement character, so the result stays valid
            // UTF-8.
            c = 0xFFFD;
        }
        unsigned char bytes[4];
        unsigned int n;
        if (c < 0x80) {
            bytes[0] = (unsigned char)c;
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = (unsigned char)(0xC0 | c >> 6);
            bytes[1] = (unsigned char)(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = (unsigned char)(0xE0 | c >> 12);
            bytes[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = (unsigned char)(0xF0 | c >> 18);
            bytes[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = (unsigned char)(0x80 | (c & 0x3F));
            n = 4;
        }
        // A character that does not fit whole ends the name.
        if (used + n + 1 > size)
            break;
        memcpy(out + used, bytes, n);
        used += n;
    }
    // The fit check reserved one byte beyond each character, so the terminator always has room.
    if (size)
        out[used] = 0;
}

ZEVO_CODEC_DESCRIPTION* CodecASF::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Error returns after the reader is created leave it and the markers in place; closeInternal
// releases them, so it has to run after a failed open too.
ZEVO_RESULT CodecASF::openInternal()
{
    mType = ZEVO_SOUND_TYPE_ASF;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    waveformat = nullptr;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOpen, "attempting to open as ASF..\n");
    unsigned char guid[16];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(guid, 1, 16, &got));
    if (got < 16)
        return ZEVO_ERR_FILE_EOF;
    if (memcmp(guid, kHeaderGuid, 16) != 0)
        return ZEVO_ERR_FORMAT;
    mSeekable = true;
    mMarkerCount = 0;
    mMarkers = nullptr;
    AsfCreateReader create = asfRuntime();
    // Tested after the identifier, so files of other kinds report a format error and only a
    // matching file reports the absent runtime.
    if (!create)
        return ZEVO_ERR_PLUGIN_RESOURCE;

    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    mWaveFormat.lengthbytes = (unsigned int)size;
    // The identifier check consumed 16 bytes, and the reader is to see the file from its start.
    ZEVO_CHECK_RESULT(fileSeek(0));

    AsfStatus status = create(&mReader);
    if (status != ASF_OK || !mReader) {
        // Keeps closeInternal from releasing something a failed creation may have left in the
        // pointer.
        mReader = nullptr;
        return readerResult(status);
    }
    if (mReader->openStream(mFile) != ASF_OK)
        return ZEVO_ERR_FORMAT;

    int streams = 0;
    if (mReader->streamCount(&streams) != ASF_OK)
        return ZEVO_ERR_FILE_BAD;
    // With several audio streams the last one listed wins; with none the number stays 0 and
    // selectStream decides the outcome.
    mAudioStream = 0;
    for (int i = 0; i < streams; ++i) {
        uint16_t number = 0;
        bool audio = false;
        if (mReader->stream(i, &number, &audio) != ASF_OK)
            return ZEVO_ERR_FILE_BAD;
        if (audio)
            mAudioStream = number;
    }
    if (mReader->setRange(0) != ASF_OK || mReader->selectStream(mAudioStream) != ASF_OK)
        return ZEVO_ERR_FORMAT;

    int outputs = 0;
    if (mReader->outputCount(&outputs) != ASF_OK)
        return ZEVO_ERR_FORMAT;
    unsigned int largest = 0;
    for (int i = 0; i < outputs; ++i) {
        AsfOutputFormat format;
        memset(&format, 0, sizeof(format));
        if (mReader->outputFormat(i, &format) != ASF_OK)
            return ZEVO_ERR_FORMAT;
        // Counted before the format test, so outputs without a wave format still enlarge the block
        // size. The channels, rate and width come from the last output that has one.
        largest = format.sampleSize > largest ? format.sampleSize : largest;
        if (!format.waveFormat)
            continue;
        mWaveFormat.format = codecFormatFromBits(format.bitsPerSample);
        if (mWaveFormat.format == ZEVO_SOUND_FORMAT_NONE)
            return ZEVO_ERR_FORMAT;
        mWaveFormat.channels = format.channels;
        mWaveFormat.frequency = format.rate;
    }

    uint64_t duration = 0, seekable = 0;
    if (mReader->attribute("Duration", &duration) != ASF_OK)
        return ZEVO_ERR_FORMAT;
    // Durations count 10,000,000 units a second: 25,000,000 at 44100 Hz is 2.5 s, or 110250
    // frames. Multiplying first, in 64 bits, keeps the fraction of a second.
    mWaveFormat.lengthpcm
        = (unsigned int)((uint64_t)(unsigned int)mWaveFormat.frequency * duration / 10000000u);
    if (mReader->attribute("Seekable", &seekable) != ASF_OK)
        return ZEVO_ERR_FORMAT;
    mSeekable = (uint32_t)seekable != 0;

    int markers = 0;
    if (mReader->markerCount(&markers) != ASF_OK)
        return ZEVO_ERR_FORMAT;
    if (markers > 0) {
        mMarkers = (AsfMarker*)ZEVO_Memory_Calloc((size_t)markers * sizeof(AsfMarker));
        if (!mMarkers)
            return ZEVO_ERR_MEMORY;
        // Set only once the array exists, so the count never promises markers that are not there.
        mMarkerCount = markers;
        for (int i = 0; i < markers; ++i) {
            uint16_t name[256];
            // Goes in as the capacity of the name buffer and comes back as a length, which is
            // clamped below because the conversion reads up to that many units.
            unsigned int chars = 256;
            uint64_t time = 0;
            // A marker whose name cannot be fetched stays unnamed; a fetched name is cut to the record.
            if (mReader->marker(i, name, &chars, &time) == ASF_OK)
                asfNameToUtf8(name, chars < 256 ? chars : 256, mMarkers[i].name, sizeof(mMarkers[i].name));
            else
                mMarkers[i].name[0] = 0;
            // Uses the same time unit as the duration: 15,000,000 at 48000 Hz is frame 72000.
            mMarkers[i].offset
                = (unsigned int)((uint64_t)(unsigned int)mWaveFormat.frequency * time / 10000000u);
        }
    }

    const int frameBytes = bytesPerFrame(mWaveFormat);
    if (mWaveFormat.channels)
        mWaveFormat.blocksize = (largest ? largest : 65536u) / (unsigned int)frameBytes;
    mDataOffset = 0;
    numsubsounds = 0;
    return ZEVO_OK;
}

// Can be called repeatedly, since each pointer is cleared once released. The pending pointer is
// not freed, as it refers to memory handed out by the reader.
ZEVO_RESULT CodecASF::closeInternal()
{
    if (mReader) {
        mReader->release();
        mReader = nullptr;
    }
    if (mMarkers) {
        ZEVO_Memory_Free(mMarkers);
        mMarkers = nullptr;
    }
    mMarkerCount = 0;
    mPending = nullptr;
    mPendingBytes = 0;
    return ZEVO_OK;
}

// Delivers from at most one reader block per call, so fewer frames than asked for does not mean
// the end; that is reported as ZEVO_ERR_FILE_EOF with a count of zero. A null buffer consumes the
// data without copying.
ZEVO_RESULT CodecASF::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!mReader)
        return ZEVO_ERR_FILE_EOF;
    const unsigned int frameBytes = (unsigned int)bytesPerFrame(mWaveFormat);
    const unsigned int room = samples * frameBytes;
    // Passes over empty blocks and those lying wholly inside the skip left by a seek. With 10000
    // bytes to skip and blocks of 4096, two are dropped, 1808 bytes remain to skip and the third
    // block yields 2288.
    while (!mPendingBytes) {
        const unsigned char* data = nullptr;
        unsigned int length = 0;
        const AsfStatus status = mReader->nextSample(mAudioStream, &data, &length);
        if (status == ASF_NO_MORE_SAMPLES)
            return ZEVO_ERR_FILE_EOF;
        if (status != ASF_OK)
            return ZEVO_ERR_FILE_BAD;
        if (mSkipBytes < length) {
            mPending = data + mSkipBytes;
            mPendingBytes = length - mSkipBytes;
            mSkipBytes = 0;
        } else {
            mSkipBytes -= length;
        }
    }
    // A sample larger than the read's room keeps its rest for the next read.
    unsigned int bytes = mPendingBytes < room ? mPendingBytes : room - room % frameBytes;
    if (bytes == 0)
        bytes = mPendingBytes < frameBytes ? mPendingBytes : 0;
    if (buffer && bytes)
        memcpy(buffer, mPending, bytes);
    // The rest stays uncopied in the reader's block, so a new block may be requested only once
    // nothing is pending, as the loop above ensures.
    mPending += bytes;
    mPendingBytes -= bytes;
    if (samplesRead)
        *samplesRead = bytes / frameBytes;
    return ZEVO_OK;
}

ZEVO_RESULT CodecASF::setPositionInternal(int subsound, unsigned int position, unsigned int timeunit)
{
    if (!mSeekable || !mReader)
        return ZEVO_ERR_FILE_NOSEEK;
    // Pending data and any earlier skip belong to the old position and would otherwise be heard or
    // discarded after the seek.
    mSkipBytes = 0;
    mPending = nullptr;
    mPendingBytes = 0;
    const unsigned int lengthMs = mWaveFormat.frequency
        ? (unsigned int)((float)mWaveFormat.lengthpcm / (float)mWaveFormat.frequency * 1000.0f)
        : 0;
    // Wraps to a huge value when the sound is shorter than 2 s, so the branch below is passed over
    // and the seek goes directly to the position: 1500 ms gives 4294966796.
    const unsigned int nearEnd = lengthMs - 2000u;
    if (position > nearEnd) {
        // Seeks close to the end land 2 s before it and drop the rest of the way in decoded data.
        const unsigned int frames
            = (unsigned int)((float)(position - nearEnd) * 0.001f * (float)mWaveFormat.frequency);
        // Whole frames keep the channels aligned. In a 10 s sound, a seek to 9500 ms lands at 8000
        // and skips 1.5 s, which at 48000 Hz in 16-bit stereo is 72000 frames or 288000 bytes.
        mSkipBytes = frames * (unsigned int)bytesPerFrame(mWaveFormat);
        position = nearEnd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A millisecond is 10000 reader units; without the 64-bit product, positions past about 7
        // minutes would overflow. Each refusal moves the target 100 ms later, up to 9.9 s beyond
        // the first try.
        if (mReader->setRange((uint64_t)position * 10000u) == ASF_OK)
            return ZEVO_OK;
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecASF::setPositionInternal",
            "ERROR %08x subsound %d position %d postype %d.\n", 0x80004005u, subsound, (int)position,
            (int)timeunit);
        position += 100;
    }
    return ZEVO_ERR_OUTPUT_DRIVER_CALL;
}

// Passes the markers on once and frees them even when no sound is given, so a second call finds
// none and adds no duplicates.
ZEVO_RESULT CodecASF::soundCreateInternal(int, void* soundPtr)
{
    if (!mMarkers)
        return ZEVO_OK;
    SoundI* sound = (SoundI*)soundPtr;
    if (sound) {
        for (int i = 0; i < mMarkerCount; ++i)
            sound->addSyncPoint(mMarkers[i].offset, ZEVO_TIMEUNIT_PCM, mMarkers[i].name, nullptr, -1, true);
    }
    ZEVO_Memory_Free(mMarkers);
    mMarkers = nullptr;
    mMarkerCount = 0;
    return ZEVO_OK;
}

} // namespace Zevo
