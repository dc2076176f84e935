/*
 * Opens uncompressed AIFF and AIF-C by walking the chunk list, then serves reads and seeks
 * straight from the file. The small callbacks in the description turn the state pointer back into
 * the codec object and forward to its methods. Opening fills the wave format, the byte order flag
 * and the data offset; reading and seeking compute with these, so a successful open has to come
 * first. Reading starts wherever the file stands, swaps big-endian samples inside the caller's
 * buffer and reports whole frames.
 */
#include "zevo_codec_aiff.h"

#include "zevo_debug.h"
#include "zevo_file.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

const char kOrigin[] = "CodecAIFF::openInternal";

CodecAIFF* aiffOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecAIFF*>(static_cast<Codec*>(s)); }

ZEVO_RESULT aiffOpen(ZEVO_CODEC_STATE* s, unsigned int, void*) { return aiffOf(s)->openInternal(); }
ZEVO_RESULT aiffClose(ZEVO_CODEC_STATE* s) { return aiffOf(s)->closeInternal(); }
ZEVO_RESULT aiffRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return aiffOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT aiffSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return aiffOf(s)->setPositionInternal(subsound, position, unit);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo AIFF Codec";
    d.version = 0x10100;
    // Frames are the one unit offered, which is why setPositionInternal can ignore its unit
    // argument.
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = aiffOpen;
    d.close = aiffClose;
    d.read = aiffRead;
    d.setposition = aiffSetPosition;
    d.type = ZEVO_SOUND_TYPE_AIFF;
    // The object is allocated with this many bytes, so it has to cover the derived class; the
    // downcast in aiffOf relies on that.
    d.size = (int)sizeof(CodecAIFF);
    return d;
}

uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint16_t be16(const unsigned char* p) { return (uint16_t)(p[0] << 8 | p[1]); }

char printable(unsigned char c) { return c == 0 || c > 127 ? '?' : (char)c; }

} // namespace

// Adds the two mantissa halves, each scaled by its own power of two: the bias is 16383, and the
// top half ends 31 bits below the leading bit, hence 16414, the low half 63 bits below, hence
// 16446. Bytes 40 0E AC 44 and six zeros give exponent 16398 and a high half of 44100 * 65536,
// scaled by 2^-16 to 44100.
double aiffExtendedToFloat(const unsigned char bytes[10])
{
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const uint32_t high = be32(bytes + 2);
    const uint32_t low = be32(bytes + 6);
    // Infinities and NaNs come back as 0 like a true zero, and the rate check in openInternal
    // refuses them as below 1.
    if ((exponent == 0 && high == 0 && low == 0) || exponent == 0x7FFF)
        return 0.0;
    double value = ldexp((double)high, exponent - 16414) + ldexp((double)low, exponent - 16446);
    return negative ? -value : value;
}

ZEVO_CODEC_DESCRIPTION* CodecAIFF::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Accepts COMM and SSND in either order while the file can seek. Without seeking the walk ends at
// SSND, so COMM must come first or the checks after the loop fail.
ZEVO_RESULT CodecAIFF::openInternal()
{
    mType = ZEVO_SOUND_TYPE_AIFF;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "attempting to open as AIFF..\n");
    unsigned char header[12];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(header, 1, 8, &got));
    if (got < 8 || memcmp(header, "FORM", 4) != 0)
        return ZEVO_ERR_FORMAT;
    ZEVO_CHECK_RESULT(fileRead(header + 8, 1, 4, &got));
    if (got < 4)
        return ZEVO_ERR_FORMAT;
    mIsAIFC = 0;
    mLittleEndian = 0;
    if (memcmp(header + 8, "AIFC", 4) == 0) {
        mIsAIFC = 1;
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "This AIFF is an AIF-C variation.\n");
    } else if (memcmp(header + 8, "AIFF", 4) != 0) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin,
                 "'FORM' or 'AIFF' ID check failed [%c%c%c%c] : [%c%c%c%c]\n", printable(header[0]),
                 printable(header[1]), printable(header[2]), printable(header[3]), printable(header[8]),
                 printable(header[9]), printable(header[10]), printable(header[11]));
        return ZEVO_ERR_FORMAT;
    }
    // This size leaves out the file's first 8 bytes, while chunk offsets count from the file
    // start. A chunk starting at or past it would have room for a bare header at most, so the loop
    // can stop there.
    const uint32_t formSize = be32(header + 4);

    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    int fileSize = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&fileSize));
    mWaveFormat.lengthbytes = (unsigned int)fileSize;
    mDataOffset = 0xFFFFFFFFu;

    int bytesPerSample = 0;
    uint32_t offset = 12;
    for (;;) {
        // Chunk bodies are read in part or not at all, so each pass goes to an absolute offset
        // instead of trusting the current position.
        ZEVO_CHECK_RESULT(fileSeek(offset));
        unsigned char chunk[8];
        ZEVO_CHECK_RESULT(fileRead(chunk, 1, 8, &got));
        if (got < 8)
            return ZEVO_ERR_FILE_EOF;
        const uint32_t size = be32(chunk + 4);
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "chunk : id %c%c%c%c size %d\n", printable(chunk[0]),
                 printable(chunk[1]), printable(chunk[2]), printable(chunk[3]), (int)size);
        bool stop = false;
        if (memcmp(chunk, "COMM", 4) == 0) {
            // The fields end at byte 18 (AIFF) or 22 with the compression type (AIF-C); the read stays inside
            // the chunk, so a short AIF-C header still opens.
            const unsigned int need = mIsAIFC ? 22u : 18u;
            if (size < need)
                return ZEVO_ERR_FORMAT;
            unsigned char comm[22];
            ZEVO_CHECK_RESULT(fileRead(comm, 1, need, &got));
            if (got < need)
                return ZEVO_ERR_FILE_EOF;
            if (mIsAIFC) {
                if (memcmp(comm + 18, "sowt", 4) == 0)
                    mLittleEndian = 1;
                else if (memcmp(comm + 18, "NONE", 4) != 0)
                    return ZEVO_ERR_FORMAT;
            }
            const double rate = aiffExtendedToFloat(comm + 8);
            // Keeps the cast to int in range; an exponent too large for a double arrives as
            // infinity and fails the upper bound.
            if (!(rate >= 1.0 && rate <= 2147483647.0))
                return ZEVO_ERR_FORMAT;
            mWaveFormat.frequency = (int)rate;
            // Read as signed, so a count above 32767 turns negative and is refused after the loop
            // together with zero.
            const int channels = (int16_t)be16(comm);
            const int sampleSize = (int16_t)be16(comm + 6);
            debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "channels %d samplesize %d\n", channels,
                     sampleSize);
            mWaveFormat.format = codecFormatFromBits(sampleSize);
            if (mWaveFormat.format == ZEVO_SOUND_FORMAT_NONE)
                return ZEVO_ERR_FORMAT;
            // Exact, because the widths that pass the format lookup are 8, 16, 24 and 32.
            bytesPerSample = sampleSize / 8;
            mWaveFormat.channels = channels;
        } else if (memcmp(chunk, "SSND", 4) == 0) {
            if (size < 8)
                return ZEVO_ERR_FILE_BAD;
            unsigned char ssnd[8];
            ZEVO_CHECK_RESULT(fileRead(ssnd, 1, 8, &got));
            if (got < 8)
                return ZEVO_ERR_FILE_EOF;
            // The first SSND chunk fixes the place of the data; later ones leave it alone.
            if (mDataOffset == 0xFFFFFFFFu) {
                unsigned int position = 0;
                ZEVO_CHECK_RESULT(fileTell(&position));
                mDataOffset = position;
                // Sample data are cut at the end of the file.
                const unsigned int available = (unsigned int)fileSize > position ? (unsigned int)fileSize - position : 0;
                // The subtraction cannot wrap, since sizes below 8 were refused above. A chunk of
                // 1008 bytes promises 1000 bytes of samples; with 600 left in the file the length
                // becomes 600.
                mWaveFormat.lengthbytes = size - 8 < available ? size - 8 : available;
            }
            if (!fileCanSeek())
                stop = true;
        }
        // A size with its top bit set gives no usable next offset, so the walk ends and the checks
        // below judge what was found.
        if ((int32_t)size < 0 || stop)
            break;
        // Bodies are padded to an even length: a 5-byte chunk at offset 12 is followed by one at
        // 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps large sizes from wrapping back into the file.
        const uint64_t next = (uint64_t)offset + 8 + size + (size & 1);
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "offset = %d / %d\n", (int)next, (int)formSize);
        if (next >= formSize || next == 0 || next > 0xFFFFFFFFull)
            break;
        offset = (uint32_t)next;
    }

    if (mDataOffset == 0xFFFFFFFFu) {
        mDataOffset = 0;
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "couldn't find a data chunk\n");
        return ZEVO_ERR_FILE_BAD;
    }
    // Also catches a missing COMM chunk, which leaves both values zero, and so guards the
    // divisions below.
    if (mWaveFormat.channels <= 0 || !bytesPerSample)
        return ZEVO_ERR_INVALID_PARAM;
    // Rounds down to whole frames: 1000 bytes of 24-bit stereo are 333 samples, or 166 frames.
    mWaveFormat.lengthpcm = mWaveFormat.lengthbytes / (unsigned int)bytesPerSample / (unsigned int)mWaveFormat.channels;
    numsubsounds = 0;
    return ZEVO_OK;
}

ZEVO_RESULT CodecAIFF::closeInternal()
{
    // It points into this object, so there is nothing to free.
    waveformat = nullptr;
    return ZEVO_OK;
}

// Does not stop at the end of the sample data by itself: a request must stay within lengthpcm, or
// chunks that follow would be delivered as samples.
ZEVO_RESULT CodecAIFF::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    const int bytes = codecBytesPerSample(mWaveFormat.format);
    const unsigned int frameBytes = (unsigned int)bytes * (unsigned int)mWaveFormat.channels;
    if (!buffer || !frameBytes)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int got = 0;
    // A failed read still gives the frames that came before the failure.
    ZEVO_RESULT result = fileRead(buffer, 1, samples * frameBytes, &got);
    // Drops an incomplete last frame, so 10 bytes of 16-bit stereo count as 8. It also keeps the
    // swap loops on whole samples, within the bytes that were read.
    got -= got % frameBytes;
    // The swap gives native order on a little-endian machine; 8-bit samples match none of the
    // widths and pass unchanged.
    if (!mLittleEndian) {
        unsigned char* p = (unsigned char*)buffer;
        unsigned char t;
        if (bytes == 2) {
            for (unsigned int i = 0; i < got; i += 2) {
                t = p[i];
                p[i] = p[i + 1];
                p[i + 1] = t;
            }
        } else if (bytes == 3) {
            for (unsigned int i = 0; i < got; i += 3) {
                t = p[i];
                p[i] = p[i + 2];
                p[i + 2] = t;
            }
        } else if (bytes == 4) {
            for (unsigned int i = 0; i < got; i += 4) {
                t = p[i];
                p[i] = p[i + 3];
                p[i + 3] = t;
                t = p[i + 1];
                p[i + 1] = p[i + 2];
                p[i + 2] = t;
            }
        }
    }
    if (samplesRead)
        *samplesRead = got / frameBytes;
    return result;
}

// Turns a frame into a file offset: frame 1000 of 16-bit stereo with data at 54 is 54 + 1000 * 4 =
// 4054. The 64-bit product lets the limit check see the true offset before it is narrowed.
ZEVO_RESULT CodecAIFF::setPositionInternal(int, unsigned int position, unsigned int)
{
    const uint64_t bytes = (uint64_t)mDataOffset
                           + (uint64_t)position * (unsigned)codecBytesPerSample(mWaveFormat.format)
                                 * (unsigned)(mWaveFormat.channels > 0 ? mWaveFormat.channels : 1);
    if (bytes > 0x7FFFFFFFu)
        return ZEVO_ERR_INVALID_POSITION;
    return fileSeek((unsigned int)bytes);
}

} // namespace Zevo
