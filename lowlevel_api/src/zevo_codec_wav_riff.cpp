// RIFF chunk reader shared by the codecs that read RIFF containers.
#include "zevo_codec_wav.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

namespace {

// Lists nest only a few levels in real files; deeper nesting is a crafted file that would exhaust the stack.
const int RIFF_MAX_DEPTH = 16;
// Largest `fmt ` chunk a wave format can have: the base format plus a 16-bit extra size.
const unsigned int RIFF_MAX_FORMAT_BYTES = 18 + 0xFFFF;
const unsigned int CUE_RECORD_BYTES = 24;
const unsigned int SMPL_BYTES = 60;

uint32_t readLE32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

bool isChunk(const unsigned char* id, const char* name) { return memcmp(id, name, 4) == 0; }

} // namespace

ZEVO_RESULT CodecWav::parseRIFF(unsigned int size)
{
    if (mRiffDepth >= RIFF_MAX_DEPTH)
        return ZEVO_ERR_FORMAT;
    mRiffDepth++;

    unsigned int start = 0;
    ZEVO_RESULT result = fileTell(&start);
    // The file's size when it knows it; chunks that claim to end beyond it stop the walk.
    int knownSize = -1;
    if (mFile)
        mFile->getSize(&knownSize);
    else if (filesize)
        knownSize = (int)filesize;

    ZEVO_CODEC_WAVEFORMAT* wf = waveformat ? &waveformat[numsubsounds ? mCurrentSubSound : 0] : nullptr;
    unsigned long long chunkStart = start;
    unsigned long long count = 4;
    bool stop = false;

    while (result == ZEVO_OK && !stop) {
        result = fileSeek((unsigned int)chunkStart);
        if (result != ZEVO_OK)
            break;
        unsigned char header[8];
        unsigned int got = 0;
        result = fileRead(header, 1, 8, &got);
        if (result != ZEVO_OK)
            break;
        unsigned int chunkSize = readLE32(header + 4);
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecWav::parseRIFF", "chunk : id %c%c%c%c size %d\n",
                 header[0], header[1], header[2], header[3], (int)chunkSize);

        if (isChunk(header, "fmt ")) {
            if (chunkSize > RIFF_MAX_FORMAT_BYTES) {
                result = ZEVO_ERR_FORMAT;
                break;
            }
            freeSourceFormat();
            unsigned int bytes = chunkSize > sizeof(WavFormatExtensible) ? chunkSize : sizeof(WavFormatExtensible);
            mSrcFormat = (WavFormatExtensible*)ZEVO_Memory_Calloc(bytes);
            if (!mSrcFormat) {
                result = ZEVO_ERR_MEMORY;
                break;
            }
            mSrcFormatBorrowed = false;
            result = fileRead(mSrcFormat, 1, chunkSize, &got);
        } else if (isChunk(header, "cue ")) {
            unsigned int cues = 0;
            result = fileRead(&cues, 4, 1, &got);
            if (result == ZEVO_OK && cues) {
                // Never more records than the chunk holds, nor than the bytes left in the file.
                size_t present = chunkSize >= 4 ? (size_t)chunkSize - 4 : 0;
                unsigned int at = 0;
                if (knownSize >= 0 && fileTell(&at) == ZEVO_OK) {
                    const size_t left = (unsigned int)knownSize > at ? (size_t)((unsigned int)knownSize - at) : 0;
                    if (left < present)
                        present = left;
                }
                const size_t room = present / CUE_RECORD_BYTES;
                if (cues > room)
                    cues = (unsigned int)room;
                if (mCues) {
                    ZEVO_Memory_Free(mCues);
                    mCues = nullptr;
                    mNumCues = 0;
                }
                if (cues) {
                    mCues = (WavCuePoint*)ZEVO_Memory_Calloc(sizeof(WavCuePoint) * (size_t)cues);
                    if (!mCues) {
                        result = ZEVO_ERR_MEMORY;
                        break;
                    }
                    unsigned int read = 0;
                    for (; read < cues; read++) {
                        unsigned char record[CUE_RECORD_BYTES];
                        WavCuePoint& cue = mCues[read];
                        cue.mName = cue.mNameBuffer;
                        if (fileRead(record, 1, CUE_RECORD_BYTES, &got) != ZEVO_OK || got != CUE_RECORD_BYTES)
                            break;
                        cue.mId = (uint16_t)readLE32(record);
                        int offset = (int)readLE32(record + 20);
                        cue.mOffset = offset < 0 ? 0 : (unsigned int)offset;
                    }
                    // Only the records read whole count.
                    mNumCues = (int)read;
                }
            }
            // A broken cue record leaves the rest of the walk untouched.
            result = ZEVO_OK;
        } else if (isChunk(header, "fact")) {
            unsigned int samples = 0;
            result = fileRead(&samples, 4, 1, &got);
            if (result == ZEVO_OK && wf)
                wf->lengthpcm = samples;
        } else if (isChunk(header, "LIST")) {
            unsigned char type[4];
            result = fileRead(type, 1, 4, &got);
            if (result == ZEVO_OK)
                result = parseRIFF(chunkSize);
        } else if (isChunk(header, "labl")) {
            if (mCues) {
                unsigned int id = 0;
                if (fileRead(&id, 4, 1, &got) == ZEVO_OK) {
                    for (int i = 0; i < mNumCues; i++) {
                        if (mCues[i].mId != (uint16_t)id)
                            continue;
                        unsigned int text = chunkSize >= 4 ? chunkSize - 4 : 0;
                        if (text > ZEVO_WAV_CUE_NAME_SIZE - 1)
                            text = ZEVO_WAV_CUE_NAME_SIZE - 1;
                        memset(mCues[i].mNameBuffer, 0, ZEVO_WAV_CUE_NAME_SIZE);
                        fileRead(mCues[i].mNameBuffer, 1, text, &got);
                        mCues[i].mNameBuffer[ZEVO_WAV_CUE_NAME_SIZE - 1] = 0;
                        break;
                    }
                }
            }
        } else if (isChunk(header, "smpl")) {
            unsigned char smpl[SMPL_BYTES];
            ZEVO_RESULT r = fileRead(smpl, 1, SMPL_BYTES, &got);
            if (r == ZEVO_OK && got == SMPL_BYTES && readLE32(smpl + 28) != 0) {
                mLoopStart = readLE32(smpl + 44);
                mLoopEnd = readLE32(smpl + 48);
            }
        } else if (isChunk(header, "data")) {
            if (mDataOffset == 0xFFFFFFFFu) {
                unsigned int offset = 0;
                result = fileTell(&offset);
                if (result != ZEVO_OK)
                    break;
                mDataOffset = offset;
                unsigned int length = chunkSize;
                if (knownSize >= 0 && (unsigned long long)offset + length > (unsigned long long)knownSize)
                    length = (unsigned int)knownSize > offset ? (unsigned int)knownSize - offset : 0;
                if (wf)
                    wf->lengthbytes = length;
            }
            if (!fileCanSeek())
                stop = true;
        }
        // A chunk that does not read as one is passed over; a read the source itself failed is no fault of the
        // chunk and fails the walk (else a sound would lose its loop or markers in silence).
        if (result == ZEVO_OK && mFile && mFile->sourceFailure() != ZEVO_OK)
            result = mFile->sourceFailure();
        if (result != ZEVO_OK)
            break;

        unsigned long long step = 8ull + chunkSize + (chunkSize & 1u);
        chunkStart += step;
        count += step;
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecWav::parseRIFF", "offset = %d / %d\n", (int)count,
                 (int)size);
        if (count >= size || count == 0)
            break;
        // A chunk that claims to run past the end of the file ends the walk.
        if (chunkStart > 0xFFFFFFFFull || (knownSize >= 0 && chunkStart >= (unsigned long long)knownSize))
            break;
    }

    mRiffDepth--;
    if (result == ZEVO_ERR_FILE_EOF)
        return ZEVO_OK;
    return result;
}

} // namespace Zevo
