/*
 * Allocates sample memory with a guard area of 8 frames on either side of uncompressed data, and
 * fills the area at a loop's end with the frames playback meets next. create lays out the block;
 * setMode, setLoopPoints and unlock then end in prepareLoopGuard, which saves the bytes at the
 * loop end before overwriting them. restoreLoopGuard puts them back, and has to run before the
 * loop moves or a caller touches those bytes. mGuardSaveOffset ties these steps together: it is
 * the byte offset of the overwritten area, and 0 means the data are whole.
 */
#include "zevo_sample_software.h"

#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// prepareLoopGuard tests these bits in the order bidi, normal, off, so the first one found decides
// when several are set.
enum
{
    MODE_LOOP_OFF = 0x1,
    MODE_LOOP_NORMAL = 0x2,
    MODE_LOOP_BIDI = 0x4
};

// Formats outside PCM count as 1 byte here, where soundBytesPerSample gives 0; create sizes
// compressed samples by lengthbytes instead.
int bytesPerSample(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return 1;
    case ZEVO_SOUND_FORMAT_PCM16: return 2;
    case ZEVO_SOUND_FORMAT_PCM24: return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 1;
    }
}

int bitsPerSample(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM16: return 16;
    case ZEVO_SOUND_FORMAT_PCM24: return 24;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT: return 32;
    default: return 8;
    }
}

// Relies on the PCM format values being contiguous from PCM8 to PCMFLOAT.
bool isPcm(int format) { return format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT; }

} // namespace

SampleSoftware::SampleSoftware()
    : mRawBlock(nullptr), mGuardSave(nullptr), mGuardInline(), mGuardSaveOffset(0), mGuardBytes(0)
{
    mIsSample = true;
}

// The bits of one sample equal the bytes of 8 samples, so 16-bit stereo gives 16 * 2 = 32 bytes,
// which is 8 frames of 4 bytes.
unsigned int SampleSoftware::guardSize() const
{
    if (mMode & ZEVO_CREATECOMPRESSEDSAMPLE)
        return 0;
    return (unsigned int)(bitsPerSample(mFormat) * (mChannels > 0 ? mChannels : 1));
}

ZEVO_RESULT SampleSoftware::create(SystemI* system, unsigned int mode, const ZEVO_CODEC_WAVEFORMAT* format,
                                   SampleSoftware** sample, bool clearData)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputSoftware::createSample",
             "lengthpcm %d, lengthbytes %d, channels %d, format %d, freq %d, mode %08x\n",
             format ? (int)format->lengthpcm : 0, format ? (int)format->lengthbytes : 0, format ? format->channels : 0,
             format ? format->format : 0, format ? format->frequency : 0, mode);
    if (!sample)
        return ZEVO_ERR_INVALID_PARAM;
    // A failure releases the sample only if this call made it; one passed in stays with the
    // caller.
    bool made = false;
    SampleSoftware* s = *sample;
    if (!s) {
        s = ZEVO_NEW(SampleSoftware);
        if (!s)
            return ZEVO_ERR_MEMORY;
        made = true;
    }
    s->mSystem = system;
    if (!format) {
        *sample = s;
        return ZEVO_OK;
    }
    s->mMode = mode;
    s->mFormat = format->format;
    s->mChannels = format->channels;
    const int channels = format->channels > 0 ? format->channels : 1;
    unsigned long long bytes;
    unsigned int guard;
    if (mode & ZEVO_CREATECOMPRESSEDSAMPLE) {
        bytes = format->lengthbytes;
        guard = 0;
    } else {
        // Multiplied in 64 bits so that a large lengthpcm does not wrap in 32; the limit below
        // then rejects it, and what passes fits mDataBytes.
        bytes = (unsigned long long)format->lengthpcm * (unsigned int)bytesPerSample(format->format)
                * (unsigned int)channels;
        guard = (unsigned int)(bitsPerSample(format->format) * channels);
    }
    auto fail = [&]() {
        if (made)
            s->release();
        return ZEVO_ERR_MEMORY;
    };
    if (bytes > 0x7FFFFF00ull)
        return fail();
    s->mGuardBytes = guard;
    // The 8 inline bytes hold the guard of 8-bit mono (8 * 1); 16-bit mono already needs 16 and
    // takes a block of its own.
    if (guard && guard <= sizeof(s->mGuardInline)) {
        s->mGuardSave = s->mGuardInline;
    } else if (guard) {
        s->mGuardSave = (uint8_t*)ZEVO_Memory_Alloc(guard);
        if (!s->mGuardSave)
            return fail();
    }
    s->mDataBytes = (unsigned int)bytes;
    s->mLength = format->lengthpcm;
    s->mLengthBytes = format->lengthbytes;
    // mData stays null until setData supplies the caller's memory, and the null mRawBlock keeps
    // clearDataFrom and prepareLoopGuard from writing to it.
    if (mode & ZEVO_OPENMEMORY_POINT) {
        s->mData = nullptr;
        s->mRawBlock = nullptr;
        s->mDataIsUserMemory = true;
        *sample = s;
        return ZEVO_OK;
    }
    const unsigned int type = mode & ZEVO_CREATESTREAM ? 2u : 4u;
    const unsigned long long total = bytes + 2ull * guard + 16;
    s->mRawBlock = clearData ? ZEVO_Memory_CallocType(total, type) : ZEVO_Memory_AllocType(total, type);
    if (!s->mRawBlock)
        return fail();
    // Rounding up to 16 bytes still leaves a full guard on both sides: with a guard of 32 and a
    // block at 0x1008, the data start at 0x1030, 40 bytes in. The 16 spare bytes in the total
    // cover the at most 15 lost here.
    s->mData = (void*)(((uintptr_t)s->mRawBlock + guard + 15) & ~(uintptr_t)15);
    if (!clearData) {
        // Zeroing sample memory that the load overwrites at once costs a first touch of every page; only the
        // guard areas (and the alignment padding) around the data are cleared here.
        uint8_t* raw = (uint8_t*)s->mRawBlock;
        uint8_t* dataEnd = (uint8_t*)s->mData + bytes;
        memset(raw, 0, (size_t)((uint8_t*)s->mData - raw));
        memset(dataEnd, 0, (size_t)(raw + total - dataEnd));
    }
    // The sound's own release must not free memory inside the raw block.
    s->mDataIsUserMemory = true;
    *sample = s;
    return ZEVO_OK;
}

void SampleSoftware::clearDataFrom(unsigned int offset)
{
    if (mRawBlock && mData && offset < mDataBytes)
        memset((uint8_t*)mData + offset, 0, mDataBytes - offset);
}

// SoundI::release frees the object itself, so the sample's own blocks go first and no member may
// be used after it.
ZEVO_RESULT SampleSoftware::release()
{
    // A non-blocking load still writing into the memory finishes first.
    waitForOpen();
    if (mRawBlock)
        ZEVO_Memory_Free(mRawBlock);
    mRawBlock = nullptr;
    if (mGuardSave && mGuardSave != mGuardInline)
        ZEVO_Memory_Free(mGuardSave);
    mGuardSave = nullptr;
    mData = nullptr;
    return SoundI::release();
}

// The offset is cleared only after the copy, so a reader that sees 0 finds the original bytes back
// in place. A second call returns at once.
void SampleSoftware::restoreLoopGuard()
{
    const unsigned int offset = __atomic_load_n(&mGuardSaveOffset, __ATOMIC_RELAXED);
    if (!offset || !mGuardSave || !mData)
        return;
    memcpy((uint8_t*)mData + offset, mGuardSave, mGuardBytes);
    __atomic_store_n(&mGuardSaveOffset, 0u, __ATOMIC_RELEASE);
}

// The acquire load pairs with the release stores of the offset: whoever sees a new offset also
// sees the bytes saved before it. The outputs are set only on true.
bool SampleSoftware::savedLoopGuard(const uint8_t** bytes, unsigned int* offset, unsigned int* length) const
{
    // The mixer asks while the stream service may be refreshing the guard of a decode buffer.
    const unsigned int saved = __atomic_load_n(&mGuardSaveOffset, __ATOMIC_ACQUIRE);
    if (!saved || !mGuardSave || !mData)
        return false;
    *bytes = mGuardSave;
    *offset = saved;
    *length = mGuardBytes;
    return true;
}

// Works from the current mode and loop points, so it runs after either changes. Each branch
// restores first; otherwise, with an unchanged loop end, guard bytes would be saved as if they
// were the original data.
void SampleSoftware::prepareLoopGuard()
{
    if (!isPcm(mFormat) || !mGuardSave || !mData || !mGuardBytes)
        return;
    // Memory the caller owns (a point sound) has no guard areas and is never written: the wave table reads
    // across its loop and its ends by position instead.
    if (!mRawBlock)
        return;
    const unsigned int channels = (unsigned int)(mChannels > 0 ? mChannels : 1);
    const unsigned int sampleBytes = (unsigned int)bytesPerSample(mFormat);
    const unsigned int frameBytes = sampleBytes * channels;
    // First byte past the loop: 50 frames from frame 100 in 16-bit stereo end at 150 * 4 = 600.
    const unsigned int end = (mLoopStart + mLoopLength) * frameBytes;
    const unsigned int g = mGuardBytes;
    uint8_t* data = (uint8_t*)mData;
    // The area at the loop end lies inside the data or its trailing guard.
    if (end > mDataBytes)
        return;
    if (mMode & MODE_LOOP_BIDI) {
        restoreLoopGuard();
        memcpy(mGuardSave, data + end, g);
        __atomic_store_n(&mGuardSaveOffset, end, __ATOMIC_RELEASE);
        const unsigned int e = end / sampleBytes;
        for (unsigned int i = 0; i < 8 * channels; i++) {
            // Signed, so that running past the start of the data is noticed: in mono with e = 3, i
            // = 3 gives -1 and the copying stops.
            const long long from = (long long)e - channels - i;
            if (from < 0)
                break;
            memmove(data + (size_t)(e + i) * sampleBytes, data + (size_t)from * sampleBytes, sampleBytes);
        }
    } else if (mMode & MODE_LOOP_NORMAL) {
        restoreLoopGuard();
        memcpy(mGuardSave, data + end, g);
        __atomic_store_n(&mGuardSaveOffset, end, __ATOMIC_RELEASE);
        // Interpolation across the loop end then reads the start of the next pass. A loop shorter
        // than 8 frames makes the ranges overlap, hence memmove.
        memmove(data + end, data + mLoopStart * frameBytes, g);
        // Only a loop from frame 0 has the leading guard right before it, so only then does its
        // tail go there. The test against g keeps the source from starting before the data.
        if (mLoopStart == 0 && end >= g)
            memcpy(data - g, data + end - g, g);
    } else if (mMode & MODE_LOOP_OFF) {
        restoreLoopGuard();
    }
}

// Takes only the loop bits, and keeps the old ones when `mode` has none.
ZEVO_RESULT SampleSoftware::setMode(unsigned int mode)
{
    const unsigned int loopBits = MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI;
    if (mode & loopBits)
        mMode = (mMode & ~loopBits) | (mode & loopBits);
    prepareLoopGuard();
    return ZEVO_OK;
}

ZEVO_RESULT SampleSoftware::setLoopPoints(unsigned int start, unsigned int length)
{
    // The old guard comes off while the data around it are still to be kept. If the base refuses
    // the new points, the old ones stand and the guard is rebuilt for them.
    restoreLoopGuard();
    // The base takes an inclusive end: start 100 with length 50 passes 149, and length 0 passes 0
    // for the last frame.
    ZEVO_RESULT result = SoundI::setLoopPoints(start, length ? start + length - 1 : 0);
    prepareLoopGuard();
    return result;
}

ZEVO_RESULT SampleSoftware::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2,
                                 unsigned int* len1, unsigned int* len2)
{
    if (!ptr1 || !ptr2 || !len1 || !len2)
        return ZEVO_ERR_INVALID_PARAM;
    // A range that touches the guard gets the original bytes back first; otherwise the caller
    // would read loop copies, and a later restore would overwrite what it wrote.
    const unsigned int saved = __atomic_load_n(&mGuardSaveOffset, __ATOMIC_RELAXED);
    if (saved && (unsigned long long)offset < (unsigned long long)saved + mGuardBytes
        && (unsigned long long)offset + length > saved)
        restoreLoopGuard();
    // With 1000 bytes of data, offset 900 and length 300 give 100 bytes at the end and 200 from
    // the start.
    if (mData && offset < mDataBytes && length <= mDataBytes) {
        *ptr1 = (uint8_t*)mData + offset;
        if ((unsigned long long)offset + length > mDataBytes) {
            *len1 = mDataBytes - offset;
            *ptr2 = mData;
            *len2 = length - *len1;
        } else {
            *len1 = length;
            *ptr2 = nullptr;
            *len2 = 0;
        }
        return ZEVO_OK;
    }
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    return ZEVO_ERR_INVALID_PARAM;
}

// The arguments are not needed: the guard is rebuilt from the loop points and whatever the data
// now hold.
ZEVO_RESULT SampleSoftware::unlock(void*, void*, unsigned int, unsigned int)
{
    prepareLoopGuard();
    return ZEVO_OK;
}

// Only the pointer changes; the length and byte count stay as create set them, so the memory has
// to hold that much.
ZEVO_RESULT SampleSoftware::setData(void* data)
{
    mData = data;
    mDataIsUserMemory = true;
    return ZEVO_OK;
}

} // namespace Zevo
