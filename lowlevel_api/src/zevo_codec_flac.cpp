/*
 * Decodes native FLAC through libFLAC and serves interleaved PCM to the engine. Opening starts a
 * stream decoder whose callbacks fetch file bytes and fill in the wave format; reads then drive it
 * block by block, and writeCallback puts a block either straight into the caller's memory or into
 * mBuffer for later reads. With a remote file the input also passes through held bytes, which
 * takeAtHand tops up and scans for frame headers to count the frames already there. A seek empties
 * both the decoded block and the held bytes, and release frees the lot.
 */
#include "zevo_codec_flac.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <emmintrin.h>
#include <string.h>

namespace Zevo {

namespace {

// Floor for the decode buffer, in frames; a stream announcing larger blocks gets a buffer of its
// own block size.
const unsigned int kMinBufferFrames = 8192;
// Bytes for one comment with its terminator, so a comment of 4096 bytes or more is skipped, not
// cut.
const unsigned int kCommentBuffer = 4096;
/// The largest block a frame can hold, and the bytes of a frame header without its coded number and CRC-8.
const unsigned long long kLargestBlock = 65535;
const unsigned long long kFrameHeaderBytes = 4;

/// Most frames `fileBytes` of FLAC can carry: every frame at the densest coding, a block of the largest size in
/// a header of 6 bytes, one constant subframe per channel (its header byte and one sample, a bit more for a side
/// channel counted as none) and the CRC-16.
unsigned long long mostFramesIn(unsigned long long fileBytes, unsigned int channels, unsigned int bitsPerSample,
                                unsigned int maxBlockSize)
{
    // For 16-bit stereo this is 4 + 2 + 2 * 24 / 8 + 2 = 14 bytes. The multiplication comes before
    // the division by 8, so the bits of all channels are summed first.
    const unsigned long long frameBytes = kFrameHeaderBytes + 2 + channels * (8ull + bitsPerSample) / 8 + 2;
    // An announced block size outside 16 to 65535 tells nothing, so the largest one stands in and
    // the limit stays an upper bound.
    const unsigned long long block = maxBlockSize >= 16 && maxBlockSize <= kLargestBlock ? maxBlockSize : kLargestBlock;
    // Rounds up to whole frames: 1400 bytes at 14 bytes a frame and 4096 per block give 100 * 4096
    // = 409600 frames.
    return (fileBytes + frameBytes - 1) / frameBytes * block;
}

// The state is cast down through Codec, step by step, so that the compiler applies any base class
// offset; a direct cast from a void pointer would not.
CodecFLAC* flacOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecFLAC*>(static_cast<Codec*>(s)); }
CodecFLAC* client(void* data) { return static_cast<CodecFLAC*>(data); }
FLAC__StreamDecoder* decoderOf(CodecFLAC* codec) { return static_cast<FLAC__StreamDecoder*>(codec->mDecoder); }

ZEVO_RESULT flacOpen(ZEVO_CODEC_STATE* s, unsigned int mode, void*) { return flacOf(s)->openInternal(mode); }
ZEVO_RESULT flacClose(ZEVO_CODEC_STATE* s) { return flacOf(s)->release(); }
ZEVO_RESULT flacRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int frames, unsigned int* framesRead)
{
    return flacOf(s)->readInternal(buffer, frames, framesRead);
}
ZEVO_RESULT flacSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return flacOf(s)->setPositionInternal(subsound, position, unit);
}
// Not part of the description: openInternal puts it in mTakeAtHand, and only for a remote file.
unsigned int flacTakeAtHand(Codec* codec, unsigned int wanted)
{
    return static_cast<CodecFLAC*>(codec)->takeAtHand(wanted);
}

// The most bytes one look at what the file has at hand takes in, and the most bytes held.
const unsigned int kAtHandBytes = 64 * 1024;
// The first limit bounds the work of one call, the second the memory that bytes taken ahead can
// use. Reads by the decoder itself may still grow the held bytes past it.
const unsigned int kMostHeldBytes = 256 * 1024;

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    // Callbacks and fields not set below stay zero.
    memset(&d, 0, sizeof(d));
    d.name = "Zevo FLAC Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = flacOpen;
    d.close = flacClose;
    d.read = flacRead;
    d.setposition = flacSetPosition;
    d.type = ZEVO_SOUND_TYPE_FLAC;
    d.size = (int)sizeof(CodecFLAC);
    return d;
}

// Room for `more` bytes after the held ones.
bool holdRoom(CodecFLAC* codec, unsigned int more)
{
    // The sum is made in 64 bits, since two 32-bit lengths could wrap and seem to fit.
    if (codec->mHeldLength + (unsigned long long)more <= codec->mHeldCapacity)
        return true;
    const unsigned long long wanted = (unsigned long long)codec->mHeldLength + more;
    // Also keeps the doubling below within 32 bits: starting from 16384 it reaches at most
    // 0x80000000.
    if (wanted > 0x7FFFFFFFull)
        return false;
    unsigned int capacity = codec->mHeldCapacity ? codec->mHeldCapacity : 16384;
    // With nothing held yet, a request for 20000 bytes goes from 16384 to 32768.
    while (capacity < wanted)
        capacity *= 2;
    // The old block is left as it was when this fails, so the bytes already held stay usable. On
    // success mHeld moves, and pointers into it must be worked out again.
    unsigned char* held = (unsigned char*)ZEVO_Memory_Alloc(capacity);
    if (!held)
        return false;
    if (codec->mHeld) {
        memcpy(held, codec->mHeld, codec->mHeldLength);
        ZEVO_Memory_Free(codec->mHeld);
    }
    codec->mHeld = held;
    codec->mHeldCapacity = capacity;
    return true;
}

// Gives libFLAC its next input bytes. Getting none is answered with an abort even at the end of
// the file, because libFLAC asks eofCallback before it reads and learns of a normal end there.
FLAC__StreamDecoderReadStatus readCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    CodecFLAC* codec = client(data);
    unsigned int got = 0;
    if (!codec->mHolding) {
        ZEVO_RESULT result = codec->fileRead(buffer, 1, (unsigned int)*bytes, &got);
        // The bytes a failed read gave are decoded first: the next read, which gives none, tells the failure.
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && !got)
            codec->mReadError = result;
        *bytes = got;
        return got ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    // The held bytes first; past them the file is read on into them.
    if (codec->mHanded >= codec->mHeldStart + codec->mHeldLength) {
        // A failure met by takeAtHand is passed on here, once the decoder has used up the bytes
        // that came before it.
        if (codec->mHeldFailure != ZEVO_OK) {
            codec->mReadError = codec->mHeldFailure;
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        const unsigned int want = (unsigned int)*bytes;
        if (!holdRoom(codec, want)) {
            codec->mReadError = ZEVO_ERR_MEMORY;
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        // The address is formed after holdRoom, which may have moved the block. The bytes are
        // appended to the held ones, so they can still be scanned for headers after the decoder
        // has buffered them.
        ZEVO_RESULT result = codec->fileRead(codec->mHeld + codec->mHeldLength, 1, want, &got);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && !got)
            codec->mReadError = result;
        codec->mHeldLength += got;
        if (!got) {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
    }
    // mHanded is a file offset, not an index. With mHeldStart 1000, mHeldLength 500 and mHanded
    // 1400, from is 400 and at most 100 bytes are given; mHanded becomes 1500 and the next call
    // goes to the file.
    const unsigned int from = codec->mHanded - codec->mHeldStart;
    const unsigned int n = std::min((unsigned int)*bytes, codec->mHeldLength - from);
    memcpy(buffer, codec->mHeld + from, n);
    codec->mHanded += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus seekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    CodecFLAC* codec = client(data);
    if (codec->fileSeek((unsigned int)offset) != ZEVO_OK)
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    // The held bytes must be one unbroken run of the file, so a jump drops them and starts an
    // empty run at the new offset. The memory is kept for reuse. An earlier failure or end
    // belonged to the old place and is forgotten as well.
    codec->mHeldLength = 0;
    codec->mHeldStart = codec->mHanded = (unsigned int)offset;
    codec->mHeldFailure = ZEVO_OK;
    codec->mHeldEnded = false;
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus tellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    CodecFLAC* codec = client(data);
    // The file itself may stand further on, past bytes taken in but not yet given to the decoder.
    // libFLAC derives its decode position from this answer, so it must be the decoder's own
    // offset.
    if (codec->mHolding) {
        *offset = codec->mHanded;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    unsigned int position = 0;
    if (codec->fileTell(&position) != ZEVO_OK)
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *offset = position;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus lengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    int size = 0;
    if (client(data)->mFile->getSize(&size) != ZEVO_OK)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    *length = (FLAC__uint64)(unsigned int)size;
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool eofCallback(const FLAC__StreamDecoder*, void* data)
{
    unsigned int position = 0;
    int size = 0;
    CodecFLAC* codec = client(data);
    // A file that cannot tell its position or size counts as ended, which stops the decoder.
    if (codec->fileTell(&position) != ZEVO_OK || codec->mFile->getSize(&size) != ZEVO_OK)
        return true;
    // Judged by the file's own position, the stream would end as soon as its last bytes were taken
    // in, and those still waiting among the held ones would be lost.
    if (codec->mHolding)
        position = codec->mHanded;
    return position >= (unsigned int)size;
}

// CRC-8 of a frame header (polynomial x^8 + x^2 + x + 1).
unsigned char headerCrc(const unsigned char* data, unsigned int length)
{
    // Starts from zero and works from the high bit down. The single byte 0x01 is shifted to 0x80
    // in seven steps, and the eighth gives 0x07.
    unsigned int crc = 0;
    for (unsigned int i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return (unsigned char)crc;
}

// What takeAtHand needs of a frame header: how many frames the block adds, and which number the
// next header must carry.
struct FrameHeader
{
    unsigned int blockSize;
    unsigned long long number; ///< The frame's number, or its first sample's for a stream of varying blocks.
    bool varying;
};

// The frame header at `data` (`length` bytes at hand): 1 if it is one, 0 if not, -1 if more bytes are needed.
int readFrameHeader(const unsigned char* data, unsigned int length, FrameHeader* header)
{
    if (length < 2)
        return -1;
    // The 14-bit sync code and a zero reserved bit: the second byte can be 0xF8 (fixed blocks) or
    // 0xF9 (varying blocks).
    if (data[0] != 0xFF || (data[1] & 0xFE) != 0xF8)
        return 0;
    // Four fixed bytes and the first byte of the coded number, which tells how long the number is.
    if (length < 5)
        return -1;
    const unsigned int sizeCode = data[2] >> 4, rateCode = data[2] & 0x0F;
    const unsigned int channels = data[3] >> 4, bits = (data[3] >> 1) & 0x07;
    // Reserved codes cannot stand in a real header. Turning them down early weeds out most chance
    // matches inside compressed data before the CRC is worked out.
    if (!sizeCode || rateCode == 0x0F || channels > 10 || bits == 3 || (data[3] & 1))
        return 0;
    header->varying = (data[1] & 1) != 0;
    // The frame's or sample's number, coded as UTF-8 is (up to 36 bits).
    unsigned int at = 4;
    const unsigned char lead = data[at++];
    unsigned int more = 0;
    unsigned long long number = 0;
    // The lead byte's high bits tell how many bytes follow. 0xC4 0x80 leaves 4 from the lead and
    // one more byte: (4 << 6) | 0 = 256. A lead of 0xFE, needed for 36-bit sample numbers, is
    // taken only with varying blocks.
    if (lead < 0x80)
        number = lead;
    else if ((lead & 0xE0) == 0xC0)
        number = lead & 0x1F, more = 1;
    else if ((lead & 0xF0) == 0xE0)
        number = lead & 0x0F, more = 2;
    else if ((lead & 0xF8) == 0xF0)
        number = lead & 0x07, more = 3;
    else if ((lead & 0xFC) == 0xF8)
        number = lead & 0x03, more = 4;
    else if ((lead & 0xFE) == 0xFC)
        number = lead & 0x01, more = 5;
    else if (lead == 0xFE && header->varying)
        number = 0, more = 6;
    else
        return 0;
    // Some codes put the value itself after the number: one or two bytes for the block size, then
    // one or two for the sample rate.
    const unsigned int extra = (sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0)
        + (rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0);
    // The last 1 is the CRC byte. Block size code 7, a plain rate code and the number 300 (two
    // bytes) need 5 + 1 + 2 + 1 = 9 bytes.
    if (length < at + more + extra + 1)
        return -1;
    for (unsigned int i = 0; i < more; i++) {
        const unsigned char c = data[at++];
        if ((c & 0xC0) != 0x80)
            return 0;
        number = (number << 6) | (c & 0x3F);
    }
    header->number = number;
    // Code 5 gives 576 << 3 = 4608 and code 12 gives 256 << 4 = 4096. Codes 6 and 7 store the size
    // less one, so the bytes 0x0F 0xFF also mean 4096.
    if (sizeCode == 1)
        header->blockSize = 192;
    else if (sizeCode <= 5)
        header->blockSize = 576u << (sizeCode - 2);
    else if (sizeCode == 6)
        header->blockSize = data[at] + 1u;
    else if (sizeCode == 7)
        header->blockSize = ((unsigned int)data[at] << 8 | data[at + 1]) + 1u;
    else
        header->blockSize = 256u << (sizeCode - 8);
    at += extra;
    // The CRC covers everything before its own byte, and at now stands on that byte.
    return headerCrc(data, at) == data[at] ? 1 : 0;
}

// One sample type's interleave: each channel's samples to every `channels`-th slot. The reader's buffer may have
// any alignment, so each sample is stored through memcpy (one plain store).
template <typename T>
inline void storeAs(unsigned char* at, FLAC__int32 value)
{
    const T v = (T)value;
    memcpy(at, &v, sizeof(v));
}

template <typename T>
void interleaveAs(unsigned char* out, const FLAC__int32* const samples[], unsigned int count, unsigned int channels)
{
    // Stereo is written in a single forward pass; other layouts go channel by channel with a
    // stride.
    if (channels == 2) {
        const FLAC__int32* left = samples[0];
        const FLAC__int32* right = samples[1];
        for (size_t i = 0; i < count; i++, out += 2 * sizeof(T)) {
            storeAs<T>(out, left[i]);
            storeAs<T>(out + sizeof(T), right[i]);
        }
        return;
    }
    // Six channels of 16 bits give a stride of 12 bytes, with the third channel starting at byte
    // 4.
    const size_t stride = (size_t)channels * sizeof(T);
    for (unsigned int c = 0; c < channels; c++) {
        const FLAC__int32* in = samples[c];
        unsigned char* to = out + c * sizeof(T);
        for (size_t i = 0; i < count; i++, to += stride)
            storeAs<T>(to, in[i]);
    }
}

// A block's channels to interleaved little-endian samples of `bytes` bytes (the low bytes of each value).
void interleave(unsigned char* out, const FLAC__int32* const samples[], unsigned int count, unsigned int channels,
                unsigned int bytes)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (bytes == 2 && channels == 2) {
        // Eight frames a step: each value's low 16 bits (sign-extended first, so that packing never
        // saturates), left and right interleaved.
        const FLAC__int32* left = samples[0];
        const FLAC__int32* right = samples[1];
        size_t i = 0;
        // Each step writes 32 bytes, so it runs only while eight whole frames remain. A block of
        // 4098 frames takes 512 steps and leaves two for the loop below.
        for (; i + 8 <= count; i += 8) {
            const __m128i l0 = _mm_loadu_si128((const __m128i*)(const void*)(left + i));
            const __m128i l1 = _mm_loadu_si128((const __m128i*)(const void*)(left + i + 4));
            const __m128i r0 = _mm_loadu_si128((const __m128i*)(const void*)(right + i));
            const __m128i r1 = _mm_loadu_si128((const __m128i*)(const void*)(right + i + 4));
            // The shift pair keeps the low 16 bits as a signed value: 0x00018000 becomes -32768,
            // which packs to 0x8000, where packing it directly would clamp it to 32767.
            const __m128i l = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(l0, 16), 16),
                                              _mm_srai_epi32(_mm_slli_epi32(l1, 16), 16));
            const __m128i r = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(r0, 16), 16),
                                              _mm_srai_epi32(_mm_slli_epi32(r1, 16), 16));
            _mm_storeu_si128((__m128i*)(void*)(out + 4 * i), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128((__m128i*)(void*)(out + 4 * i + 16), _mm_unpackhi_epi16(l, r));
        }
        for (; i < count; i++) {
            storeAs<int16_t>(out + 4 * i, left[i]);
            storeAs<int16_t>(out + 4 * i + 2, right[i]);
        }
        return;
    }
    if (bytes == 2) {
        interleaveAs<int16_t>(out, samples, count, channels);
        return;
    }
    if (bytes == 1) {
        interleaveAs<uint8_t>(out, samples, count, channels);
        return;
    }
    if (bytes == 4) {
        interleaveAs<int32_t>(out, samples, count, channels);
        return;
    }
#endif
    // Takes 24-bit samples, which have no integer type of their own, and every format on a
    // big-endian machine. Shifting puts the low byte first on either: -2 in 24 bits is stored as
    // FE FF FF.
    for (unsigned int i = 0; i < count; i++) {
        for (unsigned int c = 0; c < channels; c++) {
            const uint32_t v = (uint32_t)samples[c][i];
            for (unsigned int b = 0; b < bytes; b++)
                *out++ = (unsigned char)(v >> (8 * b));
        }
    }
}

// Receives each decoded block and records its length in one of three places: mCountedFrames during
// a count, mDirectFrames when it went to the caller, or mDecodedFrames when it waits in mBuffer.
FLAC__StreamDecoderWriteStatus writeCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                             const FLAC__int32* const samples[], void* data)
{
    CodecFLAC* codec = client(data);
    // The buffer and the caller's memory are laid out for the stream header's channel count; a
    // block with more channels would run past them.
    const unsigned int channels = frame->header.channels;
    if (channels != (unsigned int)codec->mWaveFormat.channels)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT; // a block that does not match the stream header
    unsigned int count = frame->header.blocksize;
    if (count > codec->mBufferFrames)
        count = codec->mBufferFrames;
    // Before the buffer is there the blocks are only counted.
    if (!codec->mBuffer) {
        codec->mCountedFrames += count;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    const unsigned int bytes = (unsigned int)codecBytesPerSample(codec->mWaveFormat.format);
    // Goes direct only when the whole block fits. A block that is only partly wanted must be
    // buffered, or its remaining frames would be lost to the next read.
    if (codec->mDirect && count <= codec->mDirectRoom) {
        interleave(codec->mDirect, samples, count, channels, bytes);
        codec->mDirectFrames = count;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    interleave(codec->mBuffer, samples, count, channels, bytes);
    codec->mDecodedFrames = count;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    CodecFLAC* codec = client(data);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        int format = 0;
        // For other sample sizes the wave format stays all zero, and openInternal takes zero
        // channels as a missing stream header.
        switch (info.bits_per_sample) {
        case 8:
            format = ZEVO_SOUND_FORMAT_PCM8;
            break;
        case 16:
            format = ZEVO_SOUND_FORMAT_PCM16;
            break;
        case 24:
            format = ZEVO_SOUND_FORMAT_PCM24;
            break;
        case 32:
            format = ZEVO_SOUND_FORMAT_PCM32;
            break;
        default:
            return; // the engine's format check rejects the sound
        }
        codec->mWaveFormat.format = format;
        codec->mWaveFormat.channels = (int)info.channels;
        codec->mWaveFormat.frequency = (int)info.sample_rate;
        codec->mDeclaredFrames = info.total_samples;
        codec->mBitsPerSample = info.bits_per_sample;
        codec->mMaxBlockSize = info.max_blocksize;
        codec->mDecodeFrames = info.max_blocksize;
    } else if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const FLAC__StreamMetadata_VorbisComment& comments = metadata->data.vorbis_comment;
        char text[kCommentBuffer];
        for (FLAC__uint32 i = 0; i < comments.num_comments; i++) {
            const FLAC__StreamMetadata_VorbisComment_Entry& entry = comments.comments[i];
            // An empty comment (no text at all) names nothing.
            if (!entry.entry || entry.length == 0 || entry.length >= kCommentBuffer)
                continue;
            // Entries are given by length, so the text is copied to be terminated and split.
            // TITLE=Song becomes the name TITLE and the value Song with length 4.
            memcpy(text, entry.entry, entry.length);
            text[entry.length] = 0;
            // Splits at the first equals sign, so a value may contain more of them; a comment
            // without one is skipped.
            char* equals = strchr(text, '=');
            if (!equals)
                continue;
            *equals = 0;
            const char* value = equals + 1;
            codec->metaData(ZEVO_TAGTYPE_VORBISCOMMENT, text, (void*)value, (unsigned int)strlen(value),
                            ZEVO_TAGDATATYPE_STRING_UTF8, false);
        }
    }
}

// libFLAC does not start without an error callback. Nothing needs doing here: after a damaged
// frame the decoder looks for the next sync code itself.
void errorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecFLAC::getDescription()
{
    // Built once, on the first call, and shared by later callers.
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Checks the signature, reads the metadata, settles the length and only then allocates the buffer.
// A failure on the way returns at once with whatever was made so far still in the members, for
// release to free.
ZEVO_RESULT CodecFLAC::openInternal(unsigned int mode)
{
    mFlags |= CODEC_FLAG_SEEKS_BY_LENGTH;
    mType = ZEVO_SOUND_TYPE_FLAC;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    waveformat = nullptr;
    mDataOffset = 0;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecFLAC::openInternal", "attempting to open as FLAC..\n");
    char signature[4];
    unsigned int got = 0;
    ZEVO_RESULT result = fileRead(signature, 1, 4, &got);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    if (got < 4)
        return ZEVO_ERR_FILE_BAD;
    if (memcmp(signature, "fLaC", 4) != 0)
        return ZEVO_ERR_FORMAT;
    // libFLAC wants to read the signature itself, so the file goes back to its start.
    ZEVO_CHECK_RESULT(fileSeek(0));

    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    mDecoder = decoder;
    // By default libFLAC reports the stream header alone, so Vorbis comments must be asked for,
    // and before the init call. The MD5 check is off, which spares hashing all decoded samples.
    if (!decoder || !FLAC__stream_decoder_set_md5_checking(decoder, false)
        || !FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT)
        || FLAC__stream_decoder_init_stream(decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                            eofCallback, writeCallback, metadataCallback, errorCallback, this)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return ZEVO_ERR_FILE_BAD;
    // These resets must come before the metadata is processed below, because metadataCallback
    // fills the same fields.
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    mReadPosition = 0;
    mDecodedFrames = 0;
    mMaxBlockSize = 0;
    mDeclaredFrames = 0;
    mBitsPerSample = 0;
    mBufferFrames = 0;
    // The outcome shows in what metadataCallback stored: a channel count still at zero means no
    // usable stream header came.
    FLAC__stream_decoder_process_until_end_of_metadata(decoder);
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    // Room for the largest block the stream announces, so that no block loses frames.
    mBufferFrames = mMaxBlockSize > kMinBufferFrames ? mMaxBlockSize : kMinBufferFrames;
    // The stream header's total is whatever the file says: never more frames than its bytes can carry, and a
    // total past the engine's 32-bit lengths (or none) counts as unknown.
    unsigned long long frames = mDeclaredFrames;
    if (mWaveFormat.channels > 0
        && frames > mostFramesIn((unsigned int)size, (unsigned int)mWaveFormat.channels, mBitsPerSample, mMaxBlockSize)) {
        // A total the bytes cannot carry is wrong: the blocks there are counted instead, and the stream goes back
        // to its first block.
        FLAC__uint64 firstBlock = 0;
        // With the metadata done, the decode position is the offset of the first frame. It has to
        // be taken before the count runs through the stream.
        if (!FLAC__stream_decoder_get_decode_position(decoder, &firstBlock))
            return ZEVO_ERR_FILE_BAD;
        mCountedFrames = 0;
        // Counting relies on mBuffer still being null, as writeCallback then adds up block lengths
        // without storing samples. mBufferFrames is already set, since it limits each length that
        // is added.
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "CodecFLAC::openInternal",
                 "Declared length %llu frames, %llu frames there.\n", frames, mCountedFrames);
        frames = mCountedFrames;
        // Both steps are needed: the seek moves the file back, and the flush throws away the input
        // libFLAC has buffered and lets it leave its end-of-stream state.
        ZEVO_CHECK_RESULT(fileSeek((unsigned int)firstBlock));
        if (!FLAC__stream_decoder_flush(decoder))
            return ZEVO_ERR_FILE_BAD;
    }
    // Without a stream header the codec gives no length at all and the engine refuses the stream.
    if (mWaveFormat.channels > 0)
        mWaveFormat.lengthpcm = frames && frames < 0xFFFFFFFFull ? (unsigned int)frames : 0xFFFFFFFFu;
    // 0xFFFFFFFF stands for an unknown length, which is accepted only when the sound is opened as
    // a stream.
    if (mWaveFormat.lengthpcm == 0xFFFFFFFFu && !(mode & ZEVO_CREATESTREAM)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecFLAC::openInternal",
                 "PCM length is unknown, file must be opened as ZEVO_CREATESTREAM.\n");
        return ZEVO_ERR_FILE_BAD;
    }
    mWaveFormat.lengthbytes = (unsigned int)size;
    const size_t channels = mWaveFormat.channels > 0 ? (size_t)mWaveFormat.channels : 0;
    const size_t bytes = (size_t)codecBytesPerSample(mWaveFormat.format);
    // The extra 16 bytes leave room for rounding the address up. 8192 frames of 16-bit stereo take
    // 32768 + 16 bytes.
    mBufferRaw = ZEVO_Memory_Alloc((size_t)mBufferFrames * channels * bytes + 16);
    if (!mBufferRaw)
        return ZEVO_ERR_MEMORY;
    // Rounds up to a multiple of 16: 0x1009 becomes 0x1010. mBufferRaw keeps the address that must
    // be freed.
    mBuffer = (unsigned char*)(((uintptr_t)mBufferRaw + 15) & ~(uintptr_t)15);
    // A remote source is read through held bytes from here on: the decoder holds what it read before itself.
    if (mFile->remote()) {
        unsigned int here = 0;
        ZEVO_CHECK_RESULT(fileTell(&here));
        // libFLAC may already have buffered bytes beyond the metadata, so this offset can lie past
        // its decode position. Until decoding gets here, takeAtHand cannot place the next frame
        // and may answer unknown.
        mHeldStart = mHanded = here;
        mHeldLength = 0;
        mHolding = true;
        mTakeAtHand = flacTakeAtHand;
    }
    return ZEVO_OK;
}

void CodecFLAC::dropDecodedBytes()
{
    FLAC__uint64 next = 0;
    if (!mHolding || !FLAC__stream_decoder_get_decode_position(decoderOf(this), &next) || next <= mHeldStart)
        return;
    // With mHeldStart 1000, 500 bytes held and the next frame at 1300, 300 bytes go and the other
    // 200 now start at 1300. mHanded is a file offset and needs no change.
    const unsigned int drop = (unsigned int)std::min<FLAC__uint64>(next - mHeldStart, mHeldLength);
    memmove(mHeld, mHeld + drop, mHeldLength - drop);
    mHeldLength -= drop;
    mHeldStart += drop;
}

// Tops up the held bytes, then counts frames without decoding. Answers kAtHandUnknown when it
// cannot tell, one less than that when nothing more will come from the source, and otherwise the
// frames left of the current block plus those of whole held frames.
unsigned int CodecFLAC::takeAtHand(unsigned int wanted)
{
    FLAC__StreamDecoder* decoder = decoderOf(this);
    if (!mHolding || !decoder || !mBuffer)
        return kAtHandUnknown;
    dropDecodedBytes();
    // What the file holds at hand joins the held bytes.
    bool unknown = false;
    for (unsigned int taken = 0; !mHeldEnded && mHeldFailure == ZEVO_OK && taken < kAtHandBytes
         && mHeldLength < kMostHeldBytes;) {
        bool ended = false;
        unsigned int n = mFile->bytesAtHand(&ended);
        if (ended)
            mHeldEnded = true;
        // What the source has beyond that it cannot tell: only the frames held count.
        if (n == File::kAtHandUnknown) {
            unknown = true;
            break;
        }
        // Keeps within both limits: after 60 KiB in this call with 100 KiB held, an offer of 10
        // KiB is cut to 4 KiB.
        n = std::min({ n, kAtHandBytes - taken, kMostHeldBytes - mHeldLength });
        if (!n || !holdRoom(this, n))
            break;
        unsigned int got = 0;
        const ZEVO_RESULT result = mFile->read(mHeld + mHeldLength, 1, n, &got);
        mHeldLength += got;
        mTakenAtHand += got;
        taken += got;
        // Only noted here; readCallback reports it after the bytes that came first have been
        // decoded.
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            mHeldFailure = result;
        // Fewer bytes than the source said it had are taken as its end.
        if (got < n || result != ZEVO_OK)
            mHeldEnded = true;
    }
    // A source with nothing more to come: the reads return at once.
    if (mHeldEnded || mHeldFailure != ZEVO_OK)
        return kAtHandUnknown - 1;
    // Frames of the current block not yet handed out: 4096 decoded and 1000 read leave 3096. If
    // they are enough, no scan is needed.
    unsigned int frames = mDecodedFrames > mReadPosition ? mDecodedFrames - mReadPosition : 0;
    if (frames >= wanted)
        return frames;
    // The whole frames from the one the decoder decodes next: each ends where the next one's header starts.
    FLAC__uint64 next = 0;
    // The scan needs a known frame start, so the decode position must fall within the held bytes.
    if (!FLAC__stream_decoder_get_decode_position(decoder, &next) || next < mHeldStart
        || next > mHeldStart + (unsigned long long)mHeldLength)
        return kAtHandUnknown;
    const unsigned char* held = mHeld;
    const unsigned int end = mHeldLength;
    unsigned int at = (unsigned int)(next - mHeldStart);
    FrameHeader frame;
    if (readFrameHeader(held + at, end - at, &frame) != 1)
        return unknown ? kAtHandUnknown : frames;
    while (frames < wanted) {
        // Fixed blocks number their frames, varying ones their samples: frame 7 is followed by 8,
        // while a varying block of 4096 at sample 8192 is followed by 12288.
        const unsigned long long following = frame.number + (frame.varying ? frame.blockSize : 1);
        unsigned int look = at + 2;
        FrameHeader after;
        bool found = false;
        while (look + 1 < end) {
            // The last held byte is left out of the search, as a sync code needs the byte after it
            // too.
            const unsigned char* sync = (const unsigned char*)memchr(held + look, 0xFF, end - look - 1);
            if (!sync)
                break;
            look = (unsigned int)(sync - held);
            const int r = readFrameHeader(held + look, end - look, &after);
            if (r < 0)
                break;
            // Compressed data can imitate a sync code and, now and then, even its CRC-8. Requiring
            // the exact next number and the same blocking rules out nearly all of these.
            if (r == 1 && after.varying == frame.varying && after.number == following) {
                found = true;
                break;
            }
            look++;
        }
        // Without a following header the frame may still be incomplete, so it is not counted. With
        // headers 10, 11 and 12 held and blocks of 4096, the count is 8192: frames 10 and 11.
        if (!found)
            break;
        frames += frame.blockSize;
        at = look;
        frame = after;
    }
    return unknown && frames < wanted ? kAtHandUnknown : frames;
}

// Hands out what is left of the current block, then decodes further ones. With blocks of 4096, a
// first read of 10000 gets two blocks directly and 1808 frames from a buffered third, whose other
// 2288 wait for the next read.
ZEVO_RESULT CodecFLAC::readInternal(void* destination, unsigned int frames, unsigned int* framesRead)
{
    FLAC__StreamDecoder* decoder = decoderOf(this);
    if (!decoder || !mBuffer)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned int frameBytes
        = (unsigned int)codecBytesPerSample(mWaveFormat.format) * (unsigned int)mWaveFormat.channels;
    // framesRead goes in as well as out: its incoming value is the number of frames already in
    // destination, and writing continues after them.
    unsigned int done = framesRead ? *framesRead : 0;
    unsigned int remaining = frames;
    while (remaining) {
        if (!mDecodedFrames) {
            mReadPosition = 0;
            // A block that fits what the read still wants goes straight to it.
            mDirect = destination ? (unsigned char*)destination + (size_t)done * frameBytes : nullptr;
            mDirectRoom = remaining;
            mDirectFrames = 0;
            // One call decodes at most one block and may give none, at the end or on a failure;
            // the loop then stops with what it has.
            FLAC__stream_decoder_process_single(decoder);
            // Cleared at once, because a later seek also delivers a block through writeCallback,
            // when the caller's memory may be gone.
            mDirect = nullptr;
            if (mDirectFrames) {
                done += mDirectFrames;
                remaining -= mDirectFrames;
                mDirectFrames = 0;
                continue;
            }
            if (!mDecodedFrames)
                break;
        }
        unsigned int take = mDecodedFrames - mReadPosition;
        if (remaining < take) {
            take = remaining;
        }
        // Without a destination the frames are skipped: positions and counts advance as usual.
        if (destination)
            memcpy((unsigned char*)destination + (size_t)done * frameBytes, mBuffer + (size_t)mReadPosition * frameBytes,
                   (size_t)take * frameBytes);
        mReadPosition += take;
        done += take;
        remaining -= take;
        if (mReadPosition >= mDecodedFrames)
            mDecodedFrames = 0;
    }
    if (framesRead)
        *framesRead = done;
    // Done after each read, so the held bytes do not pile up behind the decoder.
    dropDecodedBytes();
    // Returned with framesRead already set, so frames copied before the failure still count. The
    // error stays until setPositionInternal clears it.
    if (mReadError != ZEVO_OK)
        return mReadError;
    // The read that meets the end still hands out what it copied.
    if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM && !mDecodedFrames)
        return ZEVO_ERR_FILE_EOF;
    return ZEVO_OK;
}

ZEVO_RESULT CodecFLAC::setPositionInternal(int, unsigned int position, unsigned int)
{
    mReadError = ZEVO_OK;
    FLAC__StreamDecoder* decoder = decoderOf(this);
    if (!decoder)
        return ZEVO_ERR_INVALID_PARAM;
    // A source that cannot seek reports success and keeps its decoded block and place.
    if (!fileCanSeek())
        return ZEVO_OK;
    // Must come before the seek: libFLAC delivers the target block during it, cut to begin at the
    // wanted frame. With blocks of 4096, seeking to 10000 leaves 2288 frames in mBuffer, to be
    // read from index 0.
    mReadPosition = 0;
    mDecodedFrames = 0;
    // A seek or a read that stopped half way (its source failed or had not served yet) leaves the decoder
    // stopped: it takes up a new seek once flushed.
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
    if ((state == FLAC__STREAM_DECODER_ABORTED || state == FLAC__STREAM_DECODER_SEEK_ERROR)
        && !FLAC__stream_decoder_flush(decoder))
        return ZEVO_ERR_FILE_NOSEEK;
    return FLAC__stream_decoder_seek_absolute(decoder, position) ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
}

// Nulls each pointer it frees, so a second call finds nothing left to free.
ZEVO_RESULT CodecFLAC::release()
{
    if (FLAC__StreamDecoder* decoder = decoderOf(this)) {
        FLAC__stream_decoder_finish(decoder);
        FLAC__stream_decoder_delete(decoder);
        mDecoder = nullptr;
    }
    if (mBufferRaw) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "CodecFLAC::release", "Free PCM Buffer\n");
        // mBuffer points into this block, so both are cleared together; readInternal refuses to
        // run without mBuffer.
        ZEVO_Memory_Free(mBufferRaw);
        mBufferRaw = nullptr;
        mBuffer = nullptr;
    }
    mBufferFrames = 0;
    if (mHeld) {
        ZEVO_Memory_Free(mHeld);
        mHeld = nullptr;
    }
    // The capacity must go with the memory, or holdRoom would report room in a block that no
    // longer exists.
    mHeldCapacity = mHeldLength = 0;
    mHolding = false;
    mTakeAtHand = nullptr;
    waveformat = nullptr;
    return ZEVO_OK;
}

} // namespace Zevo
