/*
 * Opens MPEG audio, bare or inside a RIFF WAVE file, and decodes it to 16-bit PCM a block at a
 * time. Opening finds the first believable frame, reads an optional Xing tag, decodes one frame
 * for its sample count and works out the length. Reading decodes enough frames to cover the
 * sound's channels, and seeking picks a byte offset, then decodes and drops samples up to the
 * target. All of this goes through mDecoderStates, one state per pair of channels: a temporary one
 * during open, later the memory given to initFromParent or a block made by ensureStates.
 */
#include "zevo_codec_mpeg.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#include <string.h>

namespace Zevo {

namespace {

const char kOpen[] = "CodecMPEG::openInternal";
const int kTagTypeEngine = 9;
// Counts rejected start positions, not bytes read.
const unsigned int kSearchLimit = 4096;
// Entries by which the frame table grows at a time.
const unsigned int kTableStep = 1000;
// The smallest frame any header describes: layer III of MPEG-2 at 8 kbit/s and 24 kHz.
const unsigned int kMinFrameBytes = 24;
// The 16 extra bytes leave room for alignedStates to move the start up to a 16-byte boundary.
const unsigned int kStateBytes = (unsigned int)sizeof(MPEGDecoderState) + 16;

CodecMPEG* mpegOf(ZEVO_CODEC_STATE* s)
{
    return static_cast<CodecMPEG*>(static_cast<Codec*>(s));
}

ZEVO_RESULT mpegOpen(ZEVO_CODEC_STATE* s, unsigned int mode, void*)
{
    return mpegOf(s)->openInternal(mode);
}
ZEVO_RESULT mpegClose(ZEVO_CODEC_STATE* s)
{
    return mpegOf(s)->closeInternal();
}
ZEVO_RESULT mpegRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return mpegOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT mpegSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return mpegOf(s)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT mpegSoundCreate(ZEVO_CODEC_STATE* s, int subsound, void* sound)
{
    return mpegOf(s)->soundCreateInternal(subsound, sound);
}
ZEVO_RESULT mpegReset(ZEVO_CODEC_STATE* s)
{
    return mpegOf(s)->resetInternal();
}
// The parent arrives as the base type and is converted to Codec here; initFromParent tests its
// type before treating it as an MPEG codec.
ZEVO_RESULT mpegInitFromParent(
    ZEVO_CODEC_STATE* s, int channels, int frequency, int, void* memory, ZEVO_CODEC_STATE* parent, void*)
{
    return mpegOf(s)->initFromParent(
        channels, frequency, memory, parent ? static_cast<Codec*>(parent) : nullptr);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    // Zeroing first leaves the callbacks not assigned below null.
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo MPEG Codec";
    d.version = 0x00010100;
    d.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES;
    d.open = mpegOpen;
    d.close = mpegClose;
    d.read = mpegRead;
    d.setposition = mpegSetPosition;
    d.soundcreate = mpegSoundCreate;
    d.type = ZEVO_SOUND_TYPE_MPEG;
    d.size = (int)sizeof(CodecMPEG);
    d.decoderkind = ZEVO_DECODER_MPEG;
    d.reset = mpegReset;
    d.getcontextinfo = CodecMPEG::getContextInfo;
    d.initfromparent = mpegInitFromParent;
    return d;
}

// The casts come before the shifts: a byte of 0x80 or more moved up 24 bits would overflow a
// signed int.
uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Rounds up to a multiple of 16, so 0x1009 becomes 0x1010. The block needs 15 spare bytes, and it
// is the raw pointer, not this one, that must be freed.
MPEGDecoderState* alignedStates(void* memory)
{
    return (MPEGDecoderState*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
}

// The temporary decoder state of an open call.
struct OpenState
{
    void* raw = nullptr;
    MPEGDecoderState* state = nullptr;
    // Frees the raw block at the end of open, after which state, and a member set from it, no
    // longer points to valid memory.
    ~OpenState()
    {
        if (raw)
            ZEVO_Memory_Free(raw);
    }
};

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecMPEG::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Collects what the codec knows about the sound for the header and frame decoders. It is a
// snapshot, so it must be filled again after the format changes, as openInternal does once the
// channel count is known.
void CodecMPEG::decodeContext(MPEGDecodeContext* context) const
{
    context->container = (mFlags & CODEC_FLAG_IN_CONTAINER) != 0;
    context->soundChannels = waveformat ? waveformat->channels : 0;
    context->givenChannels = mChannels;
}

// Tries byte positions from mDataOffset on and leaves the accepted one in mDataOffset. frameBytes
// includes the 4 header bytes. The state is changed by rejected candidates too, so the caller
// resets it afterwards.
ZEVO_RESULT CodecMPEG::findFirstFrame(MPEGDecoderState* state, unsigned int length, unsigned int mode,
    int* rate, int* channels, int* frameBytes)
{
    MPEGDecodeContext context;
    decodeContext(&context);
    // Without the search flag, at most 4096 rejected positions are tolerated, or the length if
    // that is smaller; with it, as many as the length.
    const unsigned int limit = (mode & ZEVO_MPEGSEARCH) || length <= kSearchLimit ? length : kSearchLimit;
    unsigned int failures = 0;
    unsigned int position = mDataOffset;
    while (failures < limit) {
        ZEVO_RESULT result = fileSeek(position);
        // An unseekable position counts as a failure instead of ending the open, so the loop still
        // runs into its limit.
        if (result == ZEVO_ERR_FILE_NOSEEK) {
            ++failures;
            ++position;
            continue;
        }
        ZEVO_CHECK_RESULT(result);
        unsigned char header[4];
        unsigned int got = 0;
        ZEVO_CHECK_RESULT(fileRead(header, 1, 4, &got));
        if (got < 4)
            return ZEVO_ERR_FILE_EOF;
        // Cleared for a fresh candidate, but left as the first decode set it while the header that
        // follows is checked.
        state->firstLayer = 0;
        // Counts the bytes after the header: a frame of 417 bytes has size 413, and the next
        // header lies at position + 4 + 413.
        int size = 0;
        if (mpegDecodeHeader(state, context, header, rate, channels, &size) != ZEVO_OK) {
            ++failures;
            ++position;
            continue;
        }
        // A candidate counts when the header after it agrees, or when it is the file's last frame.
        ZEVO_CHECK_RESULT(fileSeek(position + 4 + (unsigned int)size));
        unsigned char next[4];
        result = fileRead(next, 1, 4, &got);
        if (result == ZEVO_OK && got < 4)
            result = ZEVO_ERR_FILE_EOF;
        if (result == ZEVO_ERR_FILE_EOF) {
            mDataOffset = position;
            *frameBytes = size + 4;
            return ZEVO_OK;
        }
        ZEVO_CHECK_RESULT(result);
        int rate2 = 0, channels2 = 0;
        // Requiring the same rate and channel count weeds out sound data that happens to look like
        // a header.
        if (mpegDecodeHeader(state, context, next, &rate2, &channels2, nullptr) == ZEVO_OK && rate2 == *rate
            && channels2 == *channels) {
            mDataOffset = position;
            *frameBytes = size + 4;
            return ZEVO_OK;
        }
        // This kind of rejection moves on one byte without counting towards the limit.
        ++position;
    }
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOpen, "failed to open as mpeg\n");
    return ZEVO_ERR_FORMAT;
}

// Runs in a fixed order: container, byte length, first frame, tag, trial decode, then the PCM
// length, which needs the results of all the earlier steps.
ZEVO_RESULT CodecMPEG::openInternal(unsigned int mode)
{
    mFlags |= CODEC_FLAG_SEEKS_BY_LENGTH;
    mType = ZEVO_SOUND_TYPE_MPEG;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOpen, "attempting to open as MPEG..\n");

    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    mDataOffset = 0;
    unsigned char head[12];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(head, 1, 8, &got));
    bool riffData = false;
    if (got == 8 && memcmp(head, "RIFF", 4) == 0) {
        ZEVO_CHECK_RESULT(fileRead(head + 8, 1, 4, &got));
        if (got == 4 && memcmp(head + 8, "WAVE", 4) == 0) {
            // Marks the data offset as unset, so that after parseRIFF it shows whether sample data
            // were found.
            mDataOffset = 0xFFFFFFFFu;
            const unsigned int riffSize = (unsigned int)head[4] | (unsigned int)head[5] << 8
                | (unsigned int)head[6] << 16 | (unsigned int)head[7] << 24;
            const ZEVO_RESULT parsed = parseRIFF(riffSize);
            if (parsed == ZEVO_OK && mSrcFormat && mDataOffset != 0xFFFFFFFFu) {
                const unsigned int tag = mSrcFormat->Format.wFormatTag;
                // A readable WAVE file in another format is refused at once, not searched for
                // chance frame headers.
                if (tag != WAVE_FORMAT_MPEG && tag != WAVE_FORMAT_MPEGLAYER3)
                    return ZEVO_ERR_FORMAT;
                riffData = true;
            } else {
                // A RIFF file that could not be parsed is treated as a bare stream; the zero
                // length makes the code below use the file's size.
                mDataOffset = 0;
                mWaveFormat.lengthbytes = 0;
            }
        }
    }
    if (!riffData)
        mDataOffset = 0;

    bool lengthFromFile = false;
    // A nonzero length came from the RIFF data. Otherwise the file's size is used, and
    // lengthFromFile records that it still includes the bytes before the first frame.
    if (!mWaveFormat.lengthbytes) {
        int size = 0;
        if (mFile)
            ZEVO_CHECK_RESULT(mFile->getSize(&size));
        else
            size = (int)filesize;
        mWaveFormat.lengthbytes = (unsigned int)size;
        lengthFromFile = true;
    }
    const unsigned int length = mWaveFormat.lengthbytes;

    OpenState open;
    open.state = alignedStates(open.raw = ZEVO_Memory_Alloc(kStateBytes));
    if (!open.raw)
        return ZEVO_ERR_MEMORY;
    mpegResetState(open.state);
    // buildFrameTable decodes headers through this member, not through a parameter.
    mDecoderStates = open.state;

    int rate = 0, channels = 0, frameBytes = 0;
    ZEVO_RESULT result = findFirstFrame(open.state, length, mode, &rate, &channels, &frameBytes);
    if (result != ZEVO_OK) {
        mDecoderStates = nullptr;
        return result;
    }
    mWaveFormat.frequency = rate;
    mWaveFormat.channels = channels;
    // The search left traces of its candidates in the state, so the trial decode starts from a
    // clean one.
    mpegResetState(open.state);
    mpegBuildTables();

    // A first frame with a Xing tag carries no audio: decoding starts after it.
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));
    ZEVO_CHECK_RESULT(fileRead(mFrame, 1, (unsigned int)frameBytes, &got));
    if (parseXing(mFrame, got) == ZEVO_OK)
        mDataOffset += (unsigned int)frameBytes;

    // Decode one frame to learn how many samples a frame holds.
    MPEGDecodeContext context;
    // Filled here, after waveformat received its channel count.
    decodeContext(&context);
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));
    mSamplesPerFrame = 0;
    memset(mFrame, 0, sizeof(mFrame));
    if (fileRead(mFrame, 1, 4, &got) == ZEVO_OK && got == 4) {
        int readSize = 0;
        if (mpegDecodeHeader(open.state, context, mFrame, nullptr, nullptr, &readSize) == ZEVO_OK) {
            // The payload overwrites the header in mFrame; the header's fields are kept in the
            // state. A null output asks mpegDecodeFrame for the sample count alone.
            fileRead(mFrame, 1, (unsigned int)readSize, &got);
            unsigned int samples = 0;
            if (mpegDecodeFrame(open.state, context, mFrame, nullptr, channels, &samples) == ZEVO_OK)
                mSamplesPerFrame = (int)samples;
        }
    }
    // A frame that could not be read or decoded does not fail the open; 1152 is assumed.
    if (mSamplesPerFrame == 0)
        mSamplesPerFrame = 1152;
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));

    // Frame size rounded up to even, so 417 becomes 418. In the estimate below, 418000 bytes give
    // 1000 frames plus one spare, 1001 * 1152 = 1153152 samples.
    const unsigned int even = ((unsigned int)frameBytes + 1) & ~1u;
    // From exact to rough: counted frames, unknown length, the tag's count, and last the estimate
    // from the first frame's size.
    if ((mode & ZEVO_ACCURATETIME) && fileCanSeek()) {
        unsigned int lengthPcm = 0;
        result = buildFrameTable(length, &lengthPcm);
        if (result != ZEVO_OK) {
            mDecoderStates = nullptr;
            return result;
        }
        mWaveFormat.lengthpcm = lengthPcm;
    } else if (length == 0xFFFFFFFFu) {
        mWaveFormat.lengthpcm = 0xFFFFFFFFu;
    } else if (mHasXingFrames
        && (unsigned long long)mFrameCount <= (length > mDataOffset ? length - mDataOffset : 0) / kMinFrameBytes + 1) {
        // The tag counts frames; MPEG-2 and 2.5 layer III frames hold 576 samples, not 1152. A count that the
        // file's bytes cannot hold is not believed: the length is estimated as without a tag.
        mWaveFormat.lengthpcm = mFrameCount * (unsigned int)mSamplesPerFrame;
    } else {
        mWaveFormat.lengthpcm = ((length + even - 1) / even + 1) * (unsigned int)mSamplesPerFrame;
        mFlags &= ~(unsigned int)CODEC_FLAG_CREATED;
    }
    // A length from the file loses what lies before the first audio frame. One from the RIFF data
    // is kept.
    if (lengthFromFile && length != 0xFFFFFFFFu)
        mWaveFormat.lengthbytes = length > mDataOffset ? length - mDataOffset : 0;
    // Without accurate time no table may remain, since setPositionInternal prefers it to the other
    // ways of seeking. The count survives if it came from the tag.
    if (!(mode & ZEVO_ACCURATETIME)) {
        if (mFrameTable)
            ZEVO_Memory_Free(mFrameTable);
        mFrameTable = nullptr;
        mFrameTableCapacity = 0;
        if (!mHasXingFrames)
            mFrameCount = 0;
    }
    mWaveFormat.format = ZEVO_SOUND_FORMAT_PCM16;
    mWaveFormat.blocksize = 1152;
    mWaveFormat.loopstart = mLoopStart;
    mWaveFormat.loopend = mLoopEnd;
    // The temporary state is freed on return; a null member makes ensureStates allocate one on the
    // first read.
    mDecoderStates = nullptr;
    return ZEVO_OK;
}

// ZEVO_OK means a tag was found, even if it is cut short: fields that do not fit in the frame are
// left out and their flags stay unset. The caller skips the frame either way.
ZEVO_RESULT CodecMPEG::parseXing(const unsigned char* frame, unsigned int frameBytes)
{
    if (frameBytes < 4)
        return ZEVO_ERR_FORMAT;
    const bool mpeg1 = (frame[1] & 0x08) != 0;
    const bool mono = (frame[3] & 0xC0) == 0xC0;
    // The tag sits behind the 4 header bytes and the side information, which is 32 or 17 bytes in
    // MPEG-1 (stereo, mono) and 17 or 9 in MPEG-2, hence 36, 21, 21 and 13.
    const unsigned int at = mpeg1 ? (mono ? 21u : 36u) : (mono ? 13u : 21u);
    if (at + 8 > frameBytes)
        return ZEVO_ERR_FORMAT;
    // "Info" is the tag's name in constant-bitrate files.
    if (memcmp(frame + at, "Xing", 4) != 0 && memcmp(frame + at, "Info", 4) != 0)
        return ZEVO_ERR_FORMAT;
    const uint32_t flags = be32(frame + at + 4);
    // Fields present follow one another in flag order, so p must step over each even if its value
    // is not used. In a stereo MPEG-1 frame with all of them, the frame count is at 44, the byte
    // count at 48 and the seek table at 52.
    unsigned int p = at + 8;
    if (flags & 1) {
        if (p + 4 > frameBytes)
            return ZEVO_OK;
        mFrameCount = be32(frame + p);
        mHasXingFrames = true;
        p += 4;
    }
    if (flags & 2)
        p += 4;
    if ((flags & 4) && p + 100 <= frameBytes) {
        memcpy(mXingTOC, frame + p, 100);
        mHasXingTOC = true;
    }
    return ZEVO_OK;
}

// Walks the headers without decoding audio and notes where each frame starts, relative to
// mDataOffset. It replaces a count taken from a Xing tag and puts the file position back at the
// end.
ZEVO_RESULT CodecMPEG::buildFrameTable(unsigned int dataLength, unsigned int* lengthPcm)
{
    unsigned int remembered = 0;
    ZEVO_CHECK_RESULT(fileTell(&remembered));
    MPEGDecodeContext context;
    decodeContext(&context);
    *lengthPcm = 0;
    mFrameCount = 0;
    unsigned int position = mDataOffset;
    // If the sum wraps, the end is set to the largest offset.
    const unsigned int end = mDataOffset + dataLength < mDataOffset ? 0xFFFFFFFFu : mDataOffset + dataLength;
    for (;;) {
        if (fileSeek(position) != ZEVO_OK)
            break;
        unsigned char header[4];
        unsigned int got = 0;
        if (fileRead(header, 1, 4, &got) != ZEVO_OK || got < 4)
            break;
        int size = 0;
        // Junk between frames, or a frame reaching past the end, moves the scan on by one byte. It
        // stops when four bytes can no longer be read.
        if (mpegDecodeHeader(mDecoderStates, context, header, nullptr, nullptr, &size) != ZEVO_OK
            || (unsigned long long)position + 4 + (unsigned int)size > end) {
            ++position;
            mDecoderStates->firstLayer = 0;
            continue;
        }
        if (mFrameCount == mFrameTableCapacity) {
            // The member is replaced after the result is checked, so a failed allocation does not
            // lose the pointer to the old table.
            unsigned int* grown = (unsigned int*)ZEVO_Memory_Realloc(
                mFrameTable, (size_t)(mFrameTableCapacity + kTableStep) * sizeof(unsigned int));
            if (!grown)
                return ZEVO_ERR_MEMORY;
            mFrameTable = grown;
            mFrameTableCapacity += kTableStep;
        }
        mFrameTable[mFrameCount++] = position - mDataOffset;
        *lengthPcm += (unsigned int)mSamplesPerFrame;
        position += 4 + (unsigned int)size;
    }
    mDecoderStates->firstLayer = 0;
    return fileSeek(remembered);
}

// Frees the table and the states the codec allocated itself. mDecoderStates may point into memory
// passed to initFromParent, so it is cleared but not freed. The base class closes last.
ZEVO_RESULT CodecMPEG::closeInternal()
{
    if (mFrameTable)
        ZEVO_Memory_Free(mFrameTable);
    mFrameTable = nullptr;
    mFrameTableCapacity = 0;
    mFrameCount = 0;
    if (mOwnStatesRaw)
        ZEVO_Memory_Free(mOwnStatesRaw);
    mOwnStatesRaw = nullptr;
    mDecoderStates = nullptr;
    return CodecWav::closeInternal();
}

// Tells how much state memory a decoder needs: one state per channel pair, so 6 channels take 3
// and a single channel takes 1. Either output may be null.
ZEVO_RESULT CodecMPEG::getContextInfo(
    ZEVO_CODEC_STATE*, int channels, unsigned int* memory, unsigned int* blocksize, unsigned int*, void*)
{
    mpegBuildTables();
    if (memory)
        *memory = (unsigned int)((channels + 1) / 2) * kStateBytes;
    if (blocksize)
        *blocksize = 1152;
    return ZEVO_OK;
}

// Prepares a decoder on memory that stays the caller's. An instance that was opened keeps its own
// format; the other kind copies the parent's, including the lengths and Xing data that seeking
// uses, but not the frame table.
ZEVO_RESULT CodecMPEG::initFromParent(int channels, int frequency, void* memory, Codec* parent)
{
    // A decoder of a compressed sample was never opened: it takes the sound's format, its data starting at 0.
    if (!waveformat) {
        waveformat = &mWaveFormat;
        if (parent && parent->mType == ZEVO_SOUND_TYPE_MPEG) {
            const CodecMPEG* source = static_cast<const CodecMPEG*>(parent);
            mWaveFormat = source->mWaveFormat;
            memcpy(mXingTOC, source->mXingTOC, sizeof(mXingTOC));
            mHasXingTOC = source->mHasXingTOC;
            mHasXingFrames = source->mHasXingFrames;
            mFrameCount = source->mHasXingFrames ? source->mFrameCount : 0;
        }
        mWaveFormat.channels = channels;
        mWaveFormat.frequency = frequency;
        mWaveFormat.format = ZEVO_SOUND_FORMAT_PCM16;
        mWaveFormat.blocksize = 1152;
        mDataOffset = 0;
    }
    // Null memory is allowed: the reset below then does nothing and ensureStates allocates later.
    mDecoderStates = memory ? alignedStates(memory) : nullptr;
    // Set before the reset below, which derives the number of states from it.
    mChannels = channels;
    // MPEG-2 and 2.5 layer III frames hold 576 samples: the sound's codec knows.
    mSamplesPerFrame = parent && parent->mType == ZEVO_SOUND_TYPE_MPEG && parent != this
        ? static_cast<const CodecMPEG*>(parent)->mSamplesPerFrame
        : 1152;
    if (mSamplesPerFrame <= 0)
        mSamplesPerFrame = 1152;
    resetDecoderStates();
    return ZEVO_OK;
}

// The number of states follows mChannels, then the format, then a default of 2. It must not exceed
// what the memory behind mDecoderStates was sized for.
void CodecMPEG::resetDecoderStates()
{
    if (!mDecoderStates)
        return;
    const int channels = mChannels ? mChannels : (waveformat ? waveformat->channels : 2);
    const int pairs = (channels + 1) / 2;
    for (int i = 0; i < (pairs > 0 ? pairs : 1); ++i)
        mpegResetState(&mDecoderStates[i]);
}

// Clears decoding history alone; the file position stays where it is.
ZEVO_RESULT CodecMPEG::resetInternal()
{
    resetDecoderStates();
    return ZEVO_OK;
}

// Does nothing once states exist, so readInternal and setPositionInternal can both call it first.
// The raw pointer is kept for closeInternal to free.
ZEVO_RESULT CodecMPEG::ensureStates()
{
    if (mDecoderStates)
        return ZEVO_OK;
    // Plain streams and samples get no decoder memory from the engine: the codec keeps its own.
    const int channels = waveformat && waveformat->channels > 0 ? waveformat->channels : 2;
    const int pairs = (channels + 1) / 2;
    mOwnStatesRaw = ZEVO_Memory_Alloc((size_t)pairs * sizeof(MPEGDecoderState) + 16);
    if (!mOwnStatesRaw)
        return ZEVO_ERR_MEMORY;
    mOwnStatesPairs = pairs;
    mDecoderStates = alignedStates(mOwnStatesRaw);
    mpegBuildTables();
    for (int i = 0; i < pairs; ++i)
        mpegResetState(&mDecoderStates[i]);
    return ZEVO_OK;
}

// Decodes one block whatever number of samples is asked for, so a buffer must have room for a
// whole frame on all channels. A null buffer decodes without output, which seeking uses. Sounds of
// more than two channels take several frames in turn, each advancing channel by its own count. On
// a read error the samples gathered so far are still reported.
ZEVO_RESULT CodecMPEG::readInternal(void* buffer, unsigned int, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    ZEVO_CHECK_RESULT(ensureStates());
    MPEGDecodeContext context;
    decodeContext(&context);
    const int soundChannels = waveformat->channels > 0 ? waveformat->channels : 1;
    const int pairs = (soundChannels + 1) / 2;
    unsigned int total = 0;
    int channel = 0;
    while (channel < soundChannels) {
        MPEGDecoderState* state = &mDecoderStates[channel / 2];
        int readSize = 0, rate = 0;
        unsigned char header[4];
        // Looks for the next header. The first attempt accepts a header that decodes; later ones,
        // and pre-roll reads, also look at the frame after it if the file can seek.
        for (int attempt = 0;; ++attempt) {
            unsigned int got = 0;
            ZEVO_RESULT result = fileRead(header, 1, 4, &got);
            if (result == ZEVO_OK && got < 4)
                result = ZEVO_ERR_FILE_EOF;
            if (result != ZEVO_OK) {
                if (samplesRead)
                    *samplesRead = total;
                return result;
            }
            if (attempt > 0)
                state->firstLayer = 0;
            bool valid = mpegDecodeHeader(state, context, header, &rate, nullptr, &readSize) == ZEVO_OK;
            if (valid && (attempt > 0 || (mFlags & CODEC_FLAG_PREROLL)) && fileCanSeek()) {
                // Resynchronised frames and pre-roll frames must be followed by another frame of their layer.
                unsigned int here = 0;
                ZEVO_CHECK_RESULT(fileTell(&here));
                unsigned char next[4];
                unsigned int nextGot = 0;
                const ZEVO_RESULT seekResult = fileSeek(here + (unsigned int)state->header.frameSize);
                ZEVO_RESULT nextResult = seekResult == ZEVO_OK ? fileRead(next, 1, 4, &nextGot) : seekResult;
                if (nextResult == ZEVO_OK && nextGot < 4)
                    nextResult = ZEVO_ERR_FILE_EOF;
                // Running into the end of the file here keeps the frame valid, as it may be the
                // last.
                if (nextResult == ZEVO_OK) {
                    // The layer bits run backwards: 1 stands for layer III (4 - 1 = 3) and 3 for
                    // layer I.
                    const int layer = 4 - ((next[1] >> 1) & 3);
                    valid = next[0] == 0xFF && (next[1] & 0xE0) == 0xE0 && layer == state->header.layer;
                } else if (nextResult != ZEVO_ERR_FILE_EOF) {
                    return nextResult;
                }
                // Back to the payload, which is read next.
                ZEVO_CHECK_RESULT(fileSeek(here));
            }
            if (valid)
                break;
            state->frameSizeToDecode = 0;
            unsigned int here = 0;
            ZEVO_CHECK_RESULT(fileTell(&here));
            // An ID3v1 tag is 128 bytes long: 4 have been read, 124 are skipped. Otherwise
            // stepping back 3 of the 4 bytes moves the search on by one.
            if (memcmp(header, "TAG", 3) == 0)
                ZEVO_CHECK_RESULT(fileSeek(here + 124));
            else
                ZEVO_CHECK_RESULT(fileSeek(here - 3));
        }
        unsigned int got = 0;
        ZEVO_RESULT result = fileRead(mFrame, 1, (unsigned int)readSize, &got);
        // A last frame cut short is padded with zeros, so no bytes of the previous frame are
        // decoded with it.
        if (result == ZEVO_OK && got < (unsigned int)readSize)
            memset(mFrame + got, 0, (size_t)readSize - got);
        if (result != ZEVO_OK) {
            if (samplesRead)
                *samplesRead = total;
            return result;
        }
        const int frameChannels = state->header.channels;
        // A stereo frame where one channel is left would write past the sound's channels: dropped like a
        // frame that does not decode.
        if (channel + frameChannels > soundChannels) {
            state->frameSizeToDecode = 0;
            break;
        }
        // From three channels on, samples are spaced by the sound's channel count: in a
        // six-channel sound the second stereo frame starts at slot 2 and steps by 6.
        const int stride = soundChannels >= 3 ? soundChannels : frameChannels;
        short* out = buffer ? (short*)buffer + channel : nullptr;
        unsigned int samples = 0;
        // A frame that fails to decode ends the block without an error; total holds what came
        // before it.
        if (mpegDecodeFrame(state, context, mFrame, out, stride, &samples) != ZEVO_OK)
            break;
        // Mono frames in a sound of more channels take a channel each: the block never exceeds one frame.
        total += samples / (unsigned int)pairs;
        // Three stereo frames of a six-channel sound add 384 each, 1152 in all. Two mono frames in
        // a stereo sound add 1152 each and are cut back to 1152.
        if (total > samples)
            total = samples;
        // Storing the new rate keeps the change from being announced again for the frames that
        // follow.
        if (rate && rate != waveformat->frequency) {
            float value = (float)rate;
            metaData(
                kTagTypeEngine, "Sample Rate Change", &value, sizeof(value), ZEVO_TAGDATATYPE_FLOAT, true);
            waveformat->frequency = rate;
        }
        channel += frameChannels;
    }
    if (samplesRead)
        *samplesRead = total;
    return ZEVO_OK;
}

// Decodes the header at an offset from the data start. Too few bytes make it invalid, not an
// error. Needs mDecoderStates to exist and moves the file position, so callers must seek
// afterwards.
ZEVO_RESULT CodecMPEG::containerHeaderAt(unsigned int at, int* readSize, bool* valid)
{
    *valid = false;
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset + at));
    unsigned char header[4];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(header, 1, 4, &got));
    MPEGDecodeContext context;
    decodeContext(&context);
    // The states are reset before the seek decodes anything.
    MPEGDecoderState* state = mDecoderStates;
    state->firstLayer = 0;
    int channels = 0;
    *valid = got == 4 && mpegDecodeHeader(state, context, header, nullptr, &channels, readSize) == ZEVO_OK;
    state->frameSizeToDecode = 0;
    return ZEVO_OK;
}

// Sets the frame size from the first header: 576 samples for layer III at the low sampling
// frequencies, 1152 otherwise. An invalid header leaves the earlier value.
ZEVO_RESULT CodecMPEG::learnContainerFrameSamples()
{
    int readSize = 0;
    bool valid = false;
    ZEVO_CHECK_RESULT(containerHeaderAt(0, &readSize, &valid));
    if (valid)
        mSamplesPerFrame = mDecoderStates->header.layer == 3 && mDecoderStates->header.lsf ? 576 : 1152;
    return ZEVO_OK;
}

// Finds a frame's byte offset by stepping from header to header, so the cost grows with the frame
// number. It stops early at an invalid header or with fewer than 4 bytes left and returns the
// offset reached. Testing length first keeps length - 4 from wrapping.
ZEVO_RESULT CodecMPEG::containerFrameOffset(unsigned int frame, unsigned long long* offset)
{
    const unsigned int length = waveformat->lengthbytes;
    unsigned int at = 0;
    for (unsigned int k = 0; k < frame && length >= 4 && at <= length - 4; ++k) {
        int readSize = 0;
        bool valid = false;
        ZEVO_CHECK_RESULT(containerHeaderAt(at, &readSize, &valid));
        if (!valid)
            break;
        at += 4 + (unsigned int)readSize;
    }
    *offset = at;
    return ZEVO_OK;
}

// Raw byte positions are a plain seek. PCM positions start some frames early, because layer III
// frames depend on earlier ones, and the surplus is decoded and dropped.
ZEVO_RESULT CodecMPEG::setPositionInternal(int, unsigned int position, unsigned int timeunit)
{
    if (timeunit == ZEVO_TIMEUNIT_RAWBYTES)
        return fileSeek(mDataOffset + position);
    ZEVO_CHECK_RESULT(ensureStates());
    const bool container = (mFlags & CODEC_FLAG_IN_CONTAINER) != 0;
    if (container && position > 0)
        ZEVO_CHECK_RESULT(learnContainerFrameSamples());
    const unsigned int spf = mSamplesPerFrame > 0 ? (unsigned int)mSamplesPerFrame : 1152;
    // Container data: the time of three 1152-sample frames, so six frames of 576 (MPEG-2 and 2.5 layer III,
    // whose reservoir reaches back over more of their smaller frames).
    unsigned int preroll = container ? 3 * 1152 / spf : 9;
    // Near the start there are fewer frames to go back over; decoding then begins at frame 0 and
    // skip equals position.
    if (position / spf < preroll)
        preroll = position / spf;
    // Bare stream, 1152 samples per frame, position 20000: that is frame 17 plus 416 samples. Nine
    // frames back gives frame 8 and a skip of 416 + 10368 = 10784.
    const unsigned int skip = position % spf + spf * preroll;
    const unsigned int frame = position / spf - preroll;
    const ZEVO_CODEC_WAVEFORMAT& wf = *waveformat;

    unsigned long long offset = 0;
    if (position == 0) {
        offset = 0;
    } else if (mFrameTable && mFrameCount) {
        // Frames past the end of the table use its last entry.
        offset = mFrameTable[frame < mFrameCount ? frame : mFrameCount - 1];
    } else if (mHasXingTOC && wf.lengthpcm) {
        // The percentage is that of the pre-roll's start, not of the target.
        double percent = skip < position ? (double)(position - skip) / wf.lengthpcm * 100.0 : 0.0;
        percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        const int whole = (int)percent;
        const int i = whole < 99 ? whole : 99;
        const double a = mXingTOC[i];
        const double b = whole > 98 ? 256.0 : mXingTOC[i + 1];
        // Entries are 256ths of the data, interpolated between whole percents. At 25.5 percent
        // with entries 60 and 64 the value is 62, which is 248000 of 1024000 bytes.
        offset = (unsigned long long)(((percent - i) * (b - a) + a) / 256.0 * wf.lengthbytes);
        if (whole >= 1)
            offset += (unsigned long long)spf * (unsigned int)wf.channels * 2;
    } else if (skip < position && container && wf.channels <= 2) {
        // Walking the headers is limited to one or two channels; container sounds with more use
        // the average below.
        ZEVO_CHECK_RESULT(containerFrameOffset(frame, &offset));
    } else if (skip < position && wf.lengthpcm >= spf) {
        // The length test above keeps this from being zero. With 1000000 bytes and 2395 frames the
        // average is 417 in a container, rounded down, and 418 elsewhere, rounded up.
        const unsigned int frames = wf.lengthpcm / spf;
        const unsigned long long average = container
            ? wf.lengthbytes / frames
            : ((unsigned long long)wf.lengthbytes + frames - 1) / frames;
        offset = (unsigned long long)frame * average;
    }
    // Seeks stay inside the data.
    if (offset >= wf.lengthbytes)
        offset = 0;
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset + (unsigned int)offset));
    // Must follow the header probes, which use the same states, and precede the pre-roll, so
    // nothing decoded at the old position carries over.
    resetDecoderStates();

    // Makes readInternal confirm each pre-roll header by the frame after it, since an estimated
    // offset can land inside a frame.
    if (!container)
        mFlags |= CODEC_FLAG_PREROLL;
    ZEVO_RESULT result = ZEVO_OK;
    unsigned int left = skip;
    while (left > 0) {
        // Without mPCMBuffer a rest smaller than one frame is not skipped.
        if (!mPCMBuffer && left < spf)
            break;
        const unsigned int chunk = left < 1152 ? left : 1152;
        unsigned int got = 0;
        result = read(nullptr, chunk, &got);
        if (result != ZEVO_OK || got == 0)
            break;
        // A read may return more than was left; the clamp keeps the unsigned count from wrapping.
        left -= got < left ? got : left;
    }
    // Cleared however the loop ended, so ordinary reads go back to the shorter check.
    mFlags &= ~(unsigned int)CODEC_FLAG_PREROLL;
    return result;
}

} // namespace Zevo
