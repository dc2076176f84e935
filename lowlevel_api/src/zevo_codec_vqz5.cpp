/*
 * Opens a bank container holding many sub-sounds behind one header, and plays one of them at a
 * time. Opening checks the main header, walks the sub-sound words with their metadata chunks, and
 * keeps the parsed areas in a reference-counted record that further opens on the same system can
 * share. Later queries decode those areas again through `mOffsets` instead of keeping a table of
 * formats. Seeking selects the current sub-sound with its format and end, and reading continues
 * from there along a path chosen by the container's format. Opening and closing touch the shared
 * records under the container lock when the system has one.
 */
#include "zevo_codec_vqz5.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_vorbis_setups.h"
#include "zevo_zadpcm.h"

#include <string.h>

namespace Zevo {

namespace {

const char* const FN_OPEN = "CodecVQZ5::openInternal";
const char* const FN_HEADER = "CodecVQZ5::readHeader";
const char* const FN_CHUNK = "CodecVQZ5::readSubSoundChunk";
/// Mode bit that leaves the names area unread.
const unsigned int kModeSkipNames = 0x8000000u;

CodecVQZ5* vqzOf(ZEVO_CODEC_STATE* state) { return static_cast<CodecVQZ5*>(static_cast<Codec*>(state)); }

ZEVO_RESULT openCallback(ZEVO_CODEC_STATE* s, unsigned int mode, void* exinfo)
{
    return vqzOf(s)->openInternal(mode, exinfo);
}
ZEVO_RESULT closeCallback(ZEVO_CODEC_STATE* s) { return vqzOf(s)->closeInternal(); }
ZEVO_RESULT readCallback(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return vqzOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT setPositionCallback(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return vqzOf(s)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT soundCreateCallback(ZEVO_CODEC_STATE* s, int subsound, void* sound)
{
    return vqzOf(s)->soundCreateInternal(subsound, sound);
}
ZEVO_RESULT getWaveFormatCallback(ZEVO_CODEC_STATE* s, int index, ZEVO_CODEC_WAVEFORMAT* wf)
{
    return vqzOf(s)->getWaveFormatInternal(index, wf, nullptr);
}
ZEVO_RESULT resetCallback(ZEVO_CODEC_STATE* s) { return vqzOf(s)->resetInternal(); }
ZEVO_RESULT canPointCallback(ZEVO_CODEC_STATE* s) { return vqzOf(s)->canPointInternal(); }
ZEVO_RESULT getMetaDataCallback(ZEVO_CODEC_STATE* s, int subsound, void** data, unsigned int* length)
{
    return vqzOf(s)->getMetaDataInternal(subsound, data, length);
}

// The decoder kind stays 0 here because it depends on the container's format; `openLocked` sets it
// in the object's own `mDescription`.
ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo VQZ Codec";
    d.version = 0x20000;
    d.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES;
    d.open = openCallback;
    d.close = closeCallback;
    d.read = readCallback;
    d.setposition = setPositionCallback;
    d.soundcreate = soundCreateCallback;
    d.getwaveformat = getWaveFormatCallback;
    d.type = ZEVO_SOUND_TYPE_VQZ;
    d.size = (int)sizeof(CodecVQZ5);
    d.reset = resetCallback;
    d.canpoint = canPointCallback;
    d.getmetadata = getMetaDataCallback;
    return d;
}

bool isPcmFormat(uint32_t format) { return format == 0 || format == ZEVO_SOUND_FORMAT_PCM16; }
bool isZadpcm(uint32_t format) { return format == ZEVO_SOUND_FORMAT_ZADPCM; }
bool isVorbis(uint32_t format) { return format == ZEVO_SOUND_FORMAT_VORBIS; }
bool isMpeg(uint32_t format) { return format == ZEVO_SOUND_FORMAT_MPEG; }

/// PCM frames an MPEG sub-sound is read in: one layer II or MPEG-1 layer III frame.
const unsigned int kMpegBlockSamples = 1152;

/// Bytes of a sub-sound's frames in the data area: PCM frames, or whole frames of ZADPCM blocks.
uint64_t encodedBytes(uint32_t format, uint64_t frames, int channels)
{
    // Vorbis packets and MPEG frames have no fixed size: the data runs to the next sub-sound.
    if (isVorbis(format) || isMpeg(format))
        return 0;
    // Frames are rounded up to whole blocks, so one frame more than a full block costs another
    // block for each channel. Plain PCM needs no rounding: 100 stereo frames take 100 * 2 * 2 =
    // 400 bytes.
    if (isZadpcm(format))
        return (frames + Zadpcm::kBlockSamples - 1) / Zadpcm::kBlockSamples * Zadpcm::kBlockBytes * (unsigned)channels;
    return frames * (unsigned)channels * 2u;
}

/// Most PCM frames one byte of MPEG frames can carry: MPEG-2 layer III at 8 kbit/s and 24 kHz, 576 frames in 24
/// bytes.
const uint64_t kMpegFramesPerByte = 24;
/// Bytes of the smallest Vorbis packet in the data area: its 16-bit length alone.
const uint64_t kVorbisPacketLeastBytes = 2;

/// Whether `bytes` of the format's data can hold `frames` PCM frames: exactly for PCM and ZADPCM, at the densest
/// coding the format allows for Vorbis packets and MPEG frames.
bool framesFit(uint32_t format, uint64_t frames, int channels, uint64_t bytes)
{
    // This is an upper bound, not the true length: 24 bytes may claim up to 24 * 24 = 576 frames.
    if (isMpeg(format))
        return frames <= bytes * kMpegFramesPerByte;
    if (isVorbis(format)) {
        // Every packet hands out at most half a long block.
        const uint64_t perPacket = (uint64_t)packedCodecSetupMaxLongBlock() / 2;
        // For example, 10 bytes hold at most 5 packets; if the longest block were 2048, they could
        // yield at most 5 * 1024 = 5120 frames.
        return frames <= (bytes / kVorbisPacketLeastBytes) * perPacket;
    }
    return encodedBytes(format, frames, channels) <= bytes;
}

// Nothing is returned, so a caller that has to refuse the file must test the condition itself, as
// `readHeader` does for its counts and sizes.
void sizeRule(bool holds, const char* rule)
{
    if (!holds)
        ZEVO_ASSERT_FAILED(rule);
}

/// Logs the size rule of a known chunk type when the payload breaks it.
void checkChunkSize(unsigned int type, unsigned int size)
{
    switch (type) {
    case Vqz5::CHUNK_LENGTH:
    case Vqz5::CHUNK_FREQUENCY:
    case Vqz5::CHUNK_PEAK:
    case Vqz5::CHUNK_CHANNELS: sizeRule(size == 4, "metaLengthBytes == 4"); break;
    case Vqz5::CHUNK_CHANNELS8:
    case Vqz5::CHUNK_SPEAKERMAP: sizeRule(size == 1, "metaLengthBytes == 1"); break;
    case Vqz5::CHUNK_LOOP: sizeRule(size == 8, "metaLengthBytes == 8"); break;
    case Vqz5::CHUNK_SYNC:
        sizeRule(size % Vqz5::kSyncRecordBytes == 0, "metaLengthBytes % sizeof(SYNCDATA) == 0");
        break;
    case Vqz5::CHUNK_SYNC_NONAME:
        sizeRule(size % Vqz5::kSyncNoNameRecordBytes == 0, "metaLengthBytes % sizeof(SYNCDATA_NONAME) == 0");
        break;
    case Vqz5::CHUNK_XMA_SEEK:
        sizeRule(size % 4 == 0, "metaLengthBytes % sizeof(int) == 0");
        sizeRule(size >= 12, "metaLengthBytes >= (3 * sizeof(int))");
        break;
    case Vqz5::CHUNK_AT9_SETUP: break;
    case Vqz5::CHUNK_VORBIS_SETUP: sizeRule(size >= 8, "metaLengthBytes >= sizeof(VQZ_VORBIS_CODEC_SETUP2)"); break;
    default:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, FN_CHUNK, "VQZ contains unknown meta-data type %d, skipping.\n",
                 (int)type);
        break;
    }
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecVQZ5::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Reads from the current file position and leaves the file just behind the main header. A foreign
// magic gives ZEVO_ERR_FORMAT, while a recognised container that cannot be used gives a version,
// support or bad-file error. `dataStart` is written only on success.
ZEVO_RESULT CodecVQZ5::readHeader(Vqz5::MainHeader* header, unsigned int* dataStart)
{
    uint8_t raw[Vqz5::kMainHeaderBytes];
    unsigned int got = 0;
    ZEVO_RESULT result = fileRead(raw, 1, sizeof(raw), &got);
    if (result != ZEVO_OK)
        return result;
    if (got != sizeof(raw))
        return ZEVO_ERR_FILE_EOF;
    Vqz5::unpackMainHeader(raw, header);
    if (memcmp(header->magic, "VQZ4", 4) == 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER, "Header check failed. VQZ4 deprecated\n");
        return ZEVO_ERR_FILE_VERSION;
    }
    if (memcmp(header->magic, "VQZ5", 4) != 0) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_HEADER, "Header check failed. Not an VQZ5\n");
        return ZEVO_ERR_FORMAT;
    }
    if (header->subVersion == 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER,
                 "Header check failed. VQZ5 sub-version %d is deprecated\n", (int)header->subVersion);
        return ZEVO_ERR_FILE_VERSION;
    }
    if (header->subVersion != Vqz5::kSubVersion) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER, "Header check failed. VQZ5 sub-version %d is unknown\n",
                 (int)header->subVersion);
        return ZEVO_ERR_FILE_VERSION;
    }
    // The sum is made in 64 bits because three 32-bit sizes could wrap. The final check limits it
    // to 32 bits, so the narrowing into `dataStart` loses nothing.
    uint64_t start = (uint64_t)Vqz5::kMainHeaderBytes + header->headerChunkSize + header->namesChunkSize;
    sizeRule(header->numSubSounds > 0, "header->numSubSounds > 0");
    sizeRule(header->headerChunkSize > 0, "header->headerChunkSize > 0");
    sizeRule(header->dataChunkSize > 0, "header->dataChunkSize > 0");
    if (header->format == ZEVO_SOUND_FORMAT_VORBIS && header->dataVersion != 1) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER,
                 "Header check failed. VQZ5 data version %d is unsupported\n", (int)header->dataVersion);
        return ZEVO_ERR_FILE_VERSION;
    }
    if (header->flags & Vqz5::FLAG_NON_INTERLEAVED) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER,
                 "Header check failed. Cannot open legacy non interleaved VQZ data.\n");
        return ZEVO_ERR_FILE_VERSION;
    }
    // This switch sorts out formats that get an error of their own. Values above 14 pass through
    // it and are judged by the decoder test in `openLocked`.
    switch (header->format) {
    case 0:
    case ZEVO_SOUND_FORMAT_PCM16:
    case 7:
    case 11: break;
    case 10:
    case 13:
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER,
                 "Header check failed. Cannot open compression format %d on this platform.\n", (int)header->format);
        return ZEVO_ERR_UNSUPPORTED;
    default:
        if (header->format <= 14) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_HEADER,
                     "Header check failed. Cannot open legacy compression format %d.\n", (int)header->format);
            return ZEVO_ERR_FILE_VERSION;
        }
        break;
    }
    // Every count and size is checked against the file before anything is allocated from it.
    if (header->numSubSounds <= 0 || header->headerChunkSize == 0
        || (uint64_t)header->numSubSounds * Vqz5::kWordBytes > header->headerChunkSize
        || (filesize && start + header->dataChunkSize > filesize) || start > 0xFFFFFFFFull)
        return ZEVO_ERR_FILE_BAD;
    *dataStart = (unsigned int)start;
    return ZEVO_OK;
}

// Loads the header area and records where each sub-sound's word starts. The words have no fixed
// spacing, since a word may be followed by a chain of chunks, so the offsets can only be found by
// walking the area from its beginning.
ZEVO_RESULT CodecVQZ5::readSubSoundChunk()
{
    const unsigned int size = mHeader.headerChunkSize;
    const int count = mHeader.numSubSounds;
    // Both blocks go straight into members, so after a failure further down `closeInternal` can
    // still find and free them.
    mHeaderChunk = (unsigned char*)ZEVO_Memory_Alloc(size);
    mOffsets = (unsigned int*)ZEVO_Memory_Alloc(sizeof(unsigned int) * (size_t)count);
    if (!mHeaderChunk || !mOffsets)
        return ZEVO_ERR_MEMORY;
    unsigned int got = 0;
    ZEVO_RESULT result = fileRead(mHeaderChunk, 1, size, &got);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    if (got != size)
        return ZEVO_ERR_FILE_EOF;

    // `at` never exceeds `size`, so the tests below subtract, which cannot wrap, instead of adding
    // an untrusted length to `at`.
    unsigned int at = 0;
    unsigned int lastOffset = 0;
    for (int i = 0; i < count; i++) {
        if (size - at < Vqz5::kWordBytes)
            return ZEVO_ERR_FILE_BAD;
        mOffsets[i] = at;
        Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + at));
        at += Vqz5::kWordBytes;
        // Data offsets ascend and stay inside the data area.
        uint64_t dataAt = (uint64_t)word.dataOffsetUnits * Vqz5::kDataAlign;
        // Equal offsets are allowed, and so is one exactly at the end of the data area. The
        // ascending order keeps the subtraction of neighbouring offsets in `getWaveFormatInternal`
        // from going below zero.
        if (word.dataOffsetUnits < lastOffset || dataAt > mHeader.dataChunkSize)
            return ZEVO_ERR_FILE_BAD;
        lastOffset = word.dataOffsetUnits;
        bool more = word.hasChunks;
        while (more) {
            if (size - at < Vqz5::kChunkHeadBytes)
                return ZEVO_ERR_FILE_BAD;
            Vqz5::ChunkHead head = Vqz5::unpackChunkHead(Vqz5::getLE32(mHeaderChunk + at));
            at += Vqz5::kChunkHeadBytes;
            if (size - at < head.size)
                return ZEVO_ERR_FILE_BAD;
            checkChunkSize(head.type, head.size);
            // These words are stored big-endian and are rewritten in place in native order: bytes
            // 00 00 01 02 become 258. An open that finds a cached record does not come here, so
            // the words are not converted twice.
            if (head.type == Vqz5::CHUNK_XMA_SEEK)
                for (unsigned int k = 0; k + 4 <= head.size; k += 4) {
                    unsigned char* p = mHeaderChunk + at + k;
                    uint32_t v = ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
                    memcpy(p, &v, 4);
                }
            at += head.size;
            more = head.more;
        }
    }
    return ZEVO_OK;
}

// Expects the file to stand right behind the header area. An empty area is no error: `mNamesChunk`
// stays null and the wave formats carry no name.
ZEVO_RESULT CodecVQZ5::readNamesChunk()
{
    const unsigned int size = mHeader.namesChunkSize;
    if (size == 0)
        return ZEVO_OK;
    const unsigned int count = (unsigned int)mHeader.numSubSounds;
    // The area begins with one 4-byte offset per sub-sound, so 3 sub-sounds need 12 bytes before
    // the first name can start.
    if ((uint64_t)count * 4 > size)
        return ZEVO_ERR_FILE_BAD;
    mNamesChunk = (char*)ZEVO_Memory_Alloc(size);
    if (!mNamesChunk)
        return ZEVO_ERR_MEMORY;
    unsigned int got = 0;
    ZEVO_RESULT result = fileRead(mNamesChunk, 1, size, &got);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    if (got != size)
        return ZEVO_ERR_FILE_EOF;
    // Every name starts after the offset table and ends inside the area.
    for (unsigned int i = 0; i < count; i++) {
        unsigned int offset = Vqz5::getLE32((const uint8_t*)mNamesChunk + 4 * i);
        // The search for a terminating zero inside the area lets `getWaveFormatInternal` hand out
        // a plain pointer as a C string.
        if (offset < count * 4 || offset >= size || !memchr(mNamesChunk + offset, 0, size - offset))
            return ZEVO_ERR_FILE_BAD;
    }
    return ZEVO_OK;
}

ZEVO_RESULT CodecVQZ5::openInternal(unsigned int mode, void* exinfoPtr)
{
    // The shared header list and its reference counts are the container lock's, for the whole open.
    SystemI* system = mSystem;
    const bool lock = system && system->mCrit[ZEVO_CRIT_SAMPLEBANK_CODEC];
    if (lock)
        system->enterCrit(ZEVO_CRIT_SAMPLEBANK_CODEC);
    // All the early returns are inside `openLocked`, so the lock is given back here whatever the
    // result.
    ZEVO_RESULT result = openLocked(mode, exinfoPtr);
    if (lock)
        system->leaveCrit(ZEVO_CRIT_SAMPLEBANK_CODEC);
    return result;
}

// Looks for a record with the same packed header whose names were loaded or skipped in the same
// way. The count is not raised; that is left to the caller, who must hold the container lock. Null
// means the container has to be parsed.
Vqz5HeaderCache* CodecVQZ5::findCached(const uint8_t packed[Vqz5::kMainHeaderBytes], bool skipNames)
{
    static const uint8_t kNoIdentity[16] = {};
    if (!mSystem || memcmp(packed + 44, kNoIdentity, 16) == 0)
        return nullptr;
    for (Vqz5HeaderCache* c = mSystem->mVqz5Headers; c; c = c->next) {
        if (memcmp(c->packedHeader, packed, Vqz5::kMainHeaderBytes) != 0)
            continue;
        // A record made without names shows a null area although the header gives it a size. It
        // cannot serve an open that wants names, nor the other way round; a container with no
        // names area suits both.
        const bool namesSkipped = c->namesChunk == nullptr && c->header.namesChunkSize != 0;
        if (c->header.namesChunkSize != 0 && skipNames != namesSkipped)
            continue;
        if (skipNames || c->header.namesChunkSize == 0)
            return c;
        // The identity does not cover the names: two containers with equal headers may name their sub-sounds
        // differently, so this file's names must be the cached ones.
        const unsigned int size = c->header.namesChunkSize;
        char* names = (char*)ZEVO_Memory_Alloc(size);
        if (!names)
            return nullptr;
        unsigned int got = 0;
        // This comparison moves the file position, which is why `openLocked` seeks back before it
        // parses. A read error counts as a mismatch and the search goes on.
        bool same = fileSeek(Vqz5::kMainHeaderBytes + c->header.headerChunkSize) == ZEVO_OK
            && fileRead(names, 1, size, &got) == ZEVO_OK && got == size && memcmp(names, c->namesChunk, size) == 0;
        ZEVO_Memory_Free(names);
        if (same)
            return c;
    }
    return nullptr;
}

// Drops this codec's hold on the record, and with the last hold frees the record and its areas.
// The caller must hold the container lock, because the count and the list are shared.
void CodecVQZ5::releaseCache()
{
    Vqz5HeaderCache* c = mCache;
    // The area pointers are copies of those in the record, so they are cleared whether or not the
    // record survives. Otherwise this codec could read or free memory it no longer holds.
    mCache = nullptr;
    mHeaderChunk = nullptr;
    mOffsets = nullptr;
    mNamesChunk = nullptr;
    if (!c || --c->references > 0)
        return;
    releaseVorbisSetups(c);
    // A record that never entered the list also has a null `previous`. Without this test it would
    // be taken for the head, and the system's list would be overwritten.
    if (c->linked) {
        if (c->previous)
            c->previous->next = c->next;
        else if (mSystem)
            mSystem->mVqz5Headers = c->next;
        if (c->next)
            c->next->previous = c->previous;
    }
    void* owned[3] = { c->offsets, c->headerChunk, c->namesChunk };
    for (void* p : owned)
        if (p)
            ZEVO_Memory_Free(p);
    ZEVO_Memory_Free(c);
}

// Does the open itself, with the container lock held by `openInternal`. On failure it leaves what
// it has gathered in the members, for `closeInternal` to release.
ZEVO_RESULT CodecVQZ5::openLocked(unsigned int mode, void* exinfoPtr)
{
    ZEVO_CREATESOUNDEXINFO* exinfo = (ZEVO_CREATESOUNDEXINFO*)exinfoPtr;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "attempting to open as VQZ5..\n");
    mType = ZEVO_SOUND_TYPE_VQZ;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    waveformat = nullptr;

    ZEVO_RESULT result = readHeader(&mHeader, &mDataStart);
    if (result != ZEVO_OK)
        return result;
    if (!isPcmFormat(mHeader.format) && !isZadpcm(mHeader.format) && !isVorbis(mHeader.format)
        && !isMpeg(mHeader.format)) {
        // The decoders of the compressed container formats are not bound to this codec yet.
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_OPEN, "No decoder for VQZ5 format %d.\n",
                 (int)mHeader.format);
        return ZEVO_ERR_UNSUPPORTED;
    }
    uint8_t packed[Vqz5::kMainHeaderBytes];
    // The header is packed back into its byte form, which serves as the key of the cache and is
    // compared as a whole.
    Vqz5::packMainHeader(mHeader, packed);
    const bool skipNames = (mode & kModeSkipNames) != 0;
    Vqz5HeaderCache* cache = findCached(packed, skipNames);
    if (cache) {
        cache->references++;
    } else {
        // Needed because `findCached` may have read the names of this file while comparing them.
        ZEVO_CHECK_RESULT(fileSeek(Vqz5::kMainHeaderBytes));
        ZEVO_CHECK_RESULT(readSubSoundChunk());
        if (!skipNames)
            ZEVO_CHECK_RESULT(readNamesChunk());
        // Until this allocation succeeds the areas belong to the members; from then on they belong
        // to the record. The zeroed memory also leaves the links null and `linked` false.
        cache = (Vqz5HeaderCache*)ZEVO_Memory_Calloc(sizeof(Vqz5HeaderCache));
        if (!cache)
            return ZEVO_ERR_MEMORY;
        memcpy(cache->packedHeader, packed, sizeof(packed));
        cache->header = mHeader;
        cache->references = 1;
        cache->dataStart = mDataStart;
        cache->offsets = mOffsets;
        cache->headerChunk = mHeaderChunk;
        cache->namesChunk = mNamesChunk;
        if (isVorbis(mHeader.format)) {
            // The record is attached to the codec during this call, so that if a setup cannot be
            // added, closing releases the record through `releaseCache`. It is not yet in the
            // list, so no other open can find it half built.
            mCache = cache;
            ZEVO_CHECK_RESULT(addVorbisSetups(cache));
            mCache = nullptr;
        }
        // A container without identity is parsed again by every open.
        static const uint8_t kNoIdentity[16] = {};
        if (mSystem && memcmp(packed + 44, kNoIdentity, 16) != 0) {
            // The new record becomes the head of the list. Linking comes last, when its areas and
            // setups are complete.
            cache->next = mSystem->mVqz5Headers;
            if (cache->next)
                cache->next->previous = cache;
            mSystem->mVqz5Headers = cache;
            cache->linked = true;
        }
    }
    mCache = cache;
    mOffsets = cache->offsets;
    mHeaderChunk = cache->headerChunk;
    mNamesChunk = cache->namesChunk;

    // The list is used only if its length equals the requested number of sub-sounds; otherwise the
    // container opens with all of them. A list of 5 and 2 makes a sound with sub-sounds 0 and 1,
    // which stand for container entries 5 and 2.
    if (exinfo && exinfo->inclusionlist && exinfo->inclusionlistnum
        && exinfo->inclusionlistnum == exinfo->numsubsounds) {
        // The whole list is checked before it is copied, since `containerIndex` returns its
        // entries without testing them again.
        for (int i = 0; i < exinfo->inclusionlistnum; i++) {
            int entry = exinfo->inclusionlist[i];
            if (entry < 0 || entry >= mHeader.numSubSounds) {
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_OPEN,
                         "Invalid inclusion list, index %d outside range of 0 to %d.\n", entry, mHeader.numSubSounds);
                return ZEVO_ERR_INVALID_PARAM;
            }
        }
        mInclusion = (int*)ZEVO_Memory_Alloc(sizeof(int) * (size_t)exinfo->inclusionlistnum);
        if (!mInclusion)
            return ZEVO_ERR_MEMORY;
        memcpy(mInclusion, exinfo->inclusionlist, sizeof(int) * (size_t)exinfo->inclusionlistnum);
        mNumInclusion = exinfo->inclusionlistnum;
        numsubsounds = mNumInclusion;
        // The caller's structure is changed here: it loses the list, and the private copy does the
        // mapping from now on.
        exinfo->inclusionlist = nullptr;
        exinfo->inclusionlistnum = 0;
    } else {
        numsubsounds = mHeader.numSubSounds;
    }

    if ((mHeader.flags & Vqz5::FLAG_BIG_ENDIAN) && mFile)
        mFile->setFlag(ZEVO_FILE_FLAG_SWAPENDIAN, true);
    // PCM keeps kind 0, so that the engine reads it as plain frames.
    if (isZadpcm(mHeader.format))
        mDescription.decoderkind = ZEVO_DECODER_ZADPCM;
    if (isVorbis(mHeader.format))
        mDescription.decoderkind = ZEVO_DECODER_VORBIS;
    if (isMpeg(mHeader.format))
        mDescription.decoderkind = ZEVO_DECODER_MPEG;
    mFlags |= CODEC_FLAG_IN_CONTAINER;
    mDataOffset = mDataStart;
    // Every wave format must be readable before a sound is made of it.
    int maxChannels = 1;
    // One bad sub-sound fails the whole open. The largest channel count is gathered on the way, so
    // that a single decoder state can serve whichever sub-sound is selected later.
    for (int i = 0; i < numsubsounds; i++) {
        ZEVO_CODEC_WAVEFORMAT wf;
        ZEVO_CHECK_RESULT(getWaveFormatInternal(i, &wf, nullptr));
        if (wf.channels > maxChannels)
            maxChannels = wf.channels;
    }
    if (isVorbis(mHeader.format))
        ZEVO_CHECK_RESULT(createVorbisState(maxChannels));
    if (isMpeg(mHeader.format) && !mDecoder)
        ZEVO_CHECK_RESULT(createMpegDecoder(maxChannels));
    // The first sub-sound becomes the current one. `mSubSoundEnd` first receives its data offset
    // and then grows by the encoded size; for Vorbis and MPEG that size is 0, and
    // `setPositionInternal` sets the end from the byte length.
    ZEVO_CHECK_RESULT(getWaveFormatInternal(0, &mWaveFormat, &mSubSoundEnd));
    mSubSoundEnd += (unsigned int)encodedBytes(mHeader.format, mWaveFormat.lengthpcm, mWaveFormat.channels);
    mFrame = 0;
    waveformat = &mWaveFormat;
    return ZEVO_OK;
}

// Also handles a partly completed open, so each member may still be null. The inclusion list and
// the decoding state belong to this codec alone and are freed outside the lock; the header record
// may be shared and is released inside it.
ZEVO_RESULT CodecVQZ5::closeInternal()
{
    if (mInclusion)
        ZEVO_Memory_Free(mInclusion);
    mInclusion = nullptr;
    freeVorbisState();
    SystemI* system = mSystem;
    const bool lock = system && system->mCrit[ZEVO_CRIT_SAMPLEBANK_CODEC];
    if (lock)
        system->enterCrit(ZEVO_CRIT_SAMPLEBANK_CODEC);
    if (mCache) {
        releaseCache();
    } else {
        // Headers read by an open that failed before they were cached.
        void* owned[3] = { mOffsets, mHeaderChunk, mNamesChunk };
        for (void* p : owned)
            if (p)
                ZEVO_Memory_Free(p);
        mOffsets = nullptr;
        mHeaderChunk = nullptr;
        mNamesChunk = nullptr;
    }
    if (lock)
        system->leaveCrit(ZEVO_CRIT_SAMPLEBANK_CODEC);
    waveformat = nullptr;
    return ZEVO_OK;
}

// Translates a sub-sound number of this sound into an entry of the container, or gives -1 when it
// is out of range. The per-sub-sound functions must go through it, because with an inclusion list
// the two numberings differ.
int CodecVQZ5::containerIndex(int subsound) const
{
    if (mInclusion)
        return subsound >= 0 && subsound < mNumInclusion ? mInclusion[subsound] : -1;
    return subsound >= 0 && subsound < mHeader.numSubSounds ? subsound : -1;
}

// The chunks lie between a sub-sound's own word and the next one's; the last entry runs to the end
// of the header area. `index` must be a valid container index, as it is not checked here.
void CodecVQZ5::chunkRange(int index, unsigned int* begin, unsigned int* end) const
{
    *begin = mOffsets[index] + Vqz5::kWordBytes;
    *end = index + 1 < mHeader.numSubSounds ? mOffsets[index + 1] : mHeader.headerChunkSize;
}

// Rebuilds the format from the packed header at each call. The word supplies channels, rate and
// length, and chunks may then replace them, a later chunk overriding an earlier one. The name
// points into the names area and is valid only while this codec holds its record.
ZEVO_RESULT CodecVQZ5::getWaveFormatInternal(int subsound, ZEVO_CODEC_WAVEFORMAT* wf, unsigned int* dataOffset)
{
    if (!wf || !mOffsets)
        return ZEVO_ERR_INVALID_PARAM;
    int index = containerIndex(subsound);
    if (index < 0) {
        ZEVO_ASSERT_FAILED("index < mCache->mNumSubSounds");
        return ZEVO_ERR_INVALID_PARAM;
    }
    Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[index]));
    memset(wf, 0, sizeof(*wf));
    wf->format = ZEVO_SOUND_FORMAT_PCM16;
    wf->channels = Vqz5::channelsOfCode(word.channelCode);
    if (word.rateCode > 10)
        ZEVO_ASSERT_FAILED("value <= 10");
    wf->frequency = Vqz5::rateOfCode(word.rateCode);
    wf->lengthpcm = word.length;
    bool hasLoop = false;

    unsigned int at, end;
    chunkRange(index, &at, &end);
    bool more = word.hasChunks;
    while (more && end - at >= Vqz5::kChunkHeadBytes) {
        Vqz5::ChunkHead head = Vqz5::unpackChunkHead(Vqz5::getLE32(mHeaderChunk + at));
        const unsigned char* p = mHeaderChunk + at + Vqz5::kChunkHeadBytes;
        at += Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
        // A chunk shorter than its fields is skipped; its size rule was logged when the area was read.
        switch (head.type) {
        case Vqz5::CHUNK_LENGTH:
            if (head.size >= 4)
                wf->lengthpcm = Vqz5::getLE32(p);
            break;
        case Vqz5::CHUNK_CHANNELS8:
            // The byte is read as signed, so a value from 128 up turns negative and is refused by
            // the check behind the loop.
            if (head.size >= 1)
                wf->channels = (signed char)p[0];
            break;
        case Vqz5::CHUNK_FREQUENCY:
            if (head.size >= 4)
                wf->frequency = (int)Vqz5::getLE32(p);
            break;
        case Vqz5::CHUNK_LOOP:
            if (head.size >= 8) {
                wf->loopstart = Vqz5::getLE32(p);
                wf->loopend = Vqz5::getLE32(p + 4);
                hasLoop = true;
            }
            break;
        case Vqz5::CHUNK_SPEAKERMAP:
            // The stored values 0, 1 and 2 become channel orders 3, 4 and 2. Other values leave
            // the order at 0.
            if (head.size >= 1 && p[0] < 3)
                wf->channelorder = p[0] == 0 ? 3 : p[0] == 1 ? 4 : 2;
            break;
        case Vqz5::CHUNK_PEAK:
            if (head.size >= 4) {
                float peak;
                memcpy(&peak, p, 4);
                // The peak is kept above zero. The comparison is also false for a NaN, so that too
                // is replaced by the small floor value.
                wf->peakvolume = peak > 1.1920929e-7f ? peak : 1.1920929e-7f;
            }
            break;
        case Vqz5::CHUNK_CHANNELS:
            if (head.size >= 4)
                wf->channels = (int)Vqz5::getLE32(p);
            break;
        default: break;
        }
    }
    if (wf->channels <= 0 || wf->frequency <= 0)
        return ZEVO_ERR_FILE_BAD;
    // The loop end is the last frame played, not the one after it: with a length of 1000 it may be
    // at most 999.
    if (hasLoop && (wf->loopstart > wf->loopend || wf->loopend >= wf->lengthpcm))
        return ZEVO_ERR_FILE_BAD;

    // The size is not stored; it is the distance to the next sub-sound's data, or to the end of
    // the data area for the last one, and so includes padding. Two entries with the same offset
    // give the first 0 bytes, which passes the check below only if its length is 0 as well.
    uint64_t own = (uint64_t)word.dataOffsetUnits * Vqz5::kDataAlign;
    uint64_t next = mHeader.dataChunkSize;
    if (index + 1 < mHeader.numSubSounds)
        next = (uint64_t)Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[index + 1])).dataOffsetUnits
            * Vqz5::kDataAlign;
    wf->lengthbytes = (unsigned int)(next - own);
    // The frames must lie inside the sub-sound's data: a length its bytes cannot hold is no sub-sound.
    if (!framesFit(mHeader.format, wf->lengthpcm, wf->channels, wf->lengthbytes))
        return ZEVO_ERR_FILE_BAD;
    wf->blocksize = isZadpcm(mHeader.format) ? Zadpcm::kBlockSamples : isMpeg(mHeader.format) ? kMpegBlockSamples : 0;
    if (mNamesChunk)
        wf->name = mNamesChunk + Vqz5::getLE32((const uint8_t*)mNamesChunk + 4u * (unsigned int)index);
    // The offset returned is a position in the file, not in the data area.
    if (dataOffset)
        *dataOffset = mDataStart + (unsigned int)own;
    return ZEVO_OK;
}

// Reads from the current sub-sound at the current position; `samples` counts frames. The PCM path
// below takes its position from the file itself, whereas ZADPCM keeps a frame counter.
ZEVO_RESULT CodecVQZ5::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!buffer || !waveformat)
        return ZEVO_ERR_INVALID_PARAM;
    if (isZadpcm(mHeader.format))
        return readZadpcm((int16_t*)buffer, samples, samplesRead);
    if (isVorbis(mHeader.format))
        return readVorbis((int16_t*)buffer, samples, samplesRead);
    if (isMpeg(mHeader.format))
        return readMpeg((int16_t*)buffer, samples, samplesRead);
    const unsigned int frameSize = 2u * (unsigned int)mWaveFormat.channels;
    unsigned int position = 0;
    ZEVO_CHECK_RESULT(fileTell(&position));
    if (position >= mSubSoundEnd)
        return ZEVO_ERR_FILE_EOF;
    uint64_t wanted = (uint64_t)samples * frameSize;
    // A request past the end is shortened to whole frames. With 100 stereo frames left and 150
    // wanted, 600 bytes are cut to 400, read as 200 two-byte units, and reported as 100 frames.
    bool pastEnd = wanted > mSubSoundEnd - position;
    uint64_t bytes = pastEnd ? mSubSoundEnd - position : wanted;
    bytes -= bytes % frameSize;
    unsigned int got = 0;
    ZEVO_RESULT result = ZEVO_OK;
    if (bytes) {
        result = fileRead(buffer, 2, (unsigned int)(bytes / 2), &got);
        got *= 2;
    }
    if (samplesRead)
        *samplesRead = got / frameSize;
    // The end of the data is reported together with the frames that were still read, so the caller
    // has to look at `samplesRead` even when this error comes back.
    if (pastEnd && result == ZEVO_OK)
        return ZEVO_ERR_FILE_EOF;
    return result;
}

// Decodes one block per channel, and so gives at most one block of frames per call, however many
// were asked for. The file must stand at a block boundary.
ZEVO_RESULT CodecVQZ5::readZadpcm(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    // A whole block is always decoded into the buffer, so a smaller request is refused rather than
    // written past its end.
    if (samples < Zadpcm::kBlockSamples) {
        ZEVO_ASSERT_FAILED("samples_in % BLOCK_SIZE == 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mFrame >= mWaveFormat.lengthpcm)
        return ZEVO_ERR_FILE_EOF;
    const int channels = mWaveFormat.channels;
    uint8_t block[Zadpcm::kBlockBytes];
    for (int c = 0; c < channels; c++) {
        unsigned int got = 0;
        ZEVO_RESULT result = fileRead(block, 1, sizeof(block), &got);
        if (result != ZEVO_OK || got != sizeof(block))
            return ZEVO_TRACE(result != ZEVO_OK ? result : ZEVO_ERR_FILE_EOF);
        // Each channel has a block of its own. Starting at `buffer + c` and stepping by the
        // channel count interleaves them into frames.
        Zadpcm::decodeBlock(block, buffer + c, channels);
    }
    // The last block's padding past the length is not handed out.
    unsigned int left = mWaveFormat.lengthpcm - mFrame;
    unsigned int frames = left < Zadpcm::kBlockSamples ? left : Zadpcm::kBlockSamples;
    // The counter advances by a full block even when the last one is shorter, so it reaches or
    // passes the length and the next call reports the end.
    mFrame += Zadpcm::kBlockSamples;
    if (samplesRead)
        *samplesRead = frames;
    return ZEVO_OK;
}

// Selects a sub-sound and moves to a position in it, given in PCM frames or, except for Vorbis, in
// raw bytes. It replaces the current format, data offset and end, which the read functions rely
// on.
ZEVO_RESULT CodecVQZ5::setPositionInternal(int subsound, unsigned int position, unsigned int timeunit)
{
    unsigned int dataAt = 0;
    ZEVO_CODEC_WAVEFORMAT wf;
    ZEVO_CHECK_RESULT(getWaveFormatInternal(subsound, &wf, &dataAt));
    // The new sub-sound is taken over before the file is moved, so it stays selected even if the
    // seek then fails.
    mWaveFormat = wf;
    mDataOffset = dataAt;
    const unsigned int pcmBytes = (unsigned int)encodedBytes(mHeader.format, wf.lengthpcm, wf.channels);
    mSubSoundEnd = dataAt + pcmBytes;
    if (isVorbis(mHeader.format)) {
        mSubSoundEnd = dataAt + wf.lengthbytes;
        if (timeunit != ZEVO_TIMEUNIT_PCM)
            return ZEVO_ERR_FORMAT;
        return seekVorbis(subsound, dataAt, wf.lengthbytes, position);
    }
    if (isMpeg(mHeader.format)) {
        mSubSoundEnd = dataAt + wf.lengthbytes;
        if (timeunit == ZEVO_TIMEUNIT_PCM)
            return seekMpeg(wf, dataAt, position);
        if (timeunit != ZEVO_TIMEUNIT_RAWBYTES)
            ZEVO_ASSERT_FAILED("positionType == ZEVO_TIMEUNIT_RAWBYTES");
        // The compressed bytes, read as they are for a compressed sample.
        return ZEVO_TRACE(fileSeek(dataAt + (position < wf.lengthbytes ? position : wf.lengthbytes)));
    }
    uint64_t offset = position;
    if (timeunit == ZEVO_TIMEUNIT_PCM && isZadpcm(mHeader.format)) {
        if (position % Zadpcm::kBlockSamples)
            ZEVO_ASSERT_FAILED("position % BLOCK_SIZE == 0");
        // A block can only be decoded from its beginning, so the position is rounded down. If a
        // block held 64 samples, position 200 would set `mFrame` to 192 and skip 3 blocks of each
        // channel.
        mFrame = position - position % Zadpcm::kBlockSamples;
        offset = (uint64_t)(position / Zadpcm::kBlockSamples) * (unsigned int)wf.channels * Zadpcm::kBlockBytes;
    } else if (timeunit == ZEVO_TIMEUNIT_PCM) {
        // A byte offset would be used unchanged; a PCM frame is scaled, so frame 1000 in stereo
        // lies 4000 bytes into the data.
        offset = (uint64_t)position * (unsigned int)wf.channels * 2u;
    }
    else if (timeunit != ZEVO_TIMEUNIT_RAWBYTES)
        ZEVO_ASSERT_FAILED("positionType == ZEVO_TIMEUNIT_RAWBYTES");
    // A position past the end is moved to the end instead of failing, and the next PCM read there
    // returns ZEVO_ERR_FILE_EOF.
    if (offset > pcmBytes)
        offset = pcmBytes;
    return ZEVO_TRACE(fileSeek(dataAt + (unsigned int)offset));
}

// Walks the sub-sound's chunks and turns its sync records into sync points of the new sound. If
// adding one fails, the call returns at once and the points added before it remain.
ZEVO_RESULT CodecVQZ5::soundCreateInternal(int subsound, void* soundPtr)
{
    SoundI* sound = (SoundI*)soundPtr;
    int index = containerIndex(subsound);
    if (!sound || index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[index]));
    unsigned int at, end;
    chunkRange(index, &at, &end);
    bool more = word.hasChunks;
    bool added = false;
    while (more && end - at >= Vqz5::kChunkHeadBytes) {
        Vqz5::ChunkHead head = Vqz5::unpackChunkHead(Vqz5::getLE32(mHeaderChunk + at));
        const unsigned char* p = mHeaderChunk + at + Vqz5::kChunkHeadBytes;
        at += Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
        if (head.type == Vqz5::CHUNK_SYNC) {
            // A record holds a 4-byte position in frames followed by a name field. An incomplete
            // record at the end of the chunk is ignored.
            for (unsigned int k = 0; k + Vqz5::kSyncRecordBytes <= head.size; k += Vqz5::kSyncRecordBytes) {
                char name[Vqz5::kSyncNameBytes];
                memcpy(name, p + k + 4, sizeof(name));
                // The stored name may fill its whole field, so the last byte is forced to zero to
                // end the string.
                name[sizeof(name) - 1] = 0;
                ZEVO_CHECK_RESULT(sound->addSyncPoint(Vqz5::getLE32(p + k), ZEVO_TIMEUNIT_PCM, name, nullptr,
                                                      subsound, false));
                added = true;
            }
        } else if (head.type == Vqz5::CHUNK_SYNC_NONAME) {
            for (unsigned int k = 0; k + 4 <= head.size; k += 4) {
                ZEVO_CHECK_RESULT(
                    sound->addSyncPoint(Vqz5::getLE32(p + k), ZEVO_TIMEUNIT_PCM, nullptr, nullptr, subsound, false));
                added = true;
            }
        }
    }
    // Reindexing is done once after all points are in, and not at all when there were none.
    if (added)
        sound->reindexSyncPoints();
    return ZEVO_OK;
}

// Discards what the inner decoder has buffered, so that old samples do not appear after a jump,
// and then passes the reset on if that decoder offers one. Without an inner decoder there is
// nothing to do.
ZEVO_RESULT CodecVQZ5::resetInternal()
{
    if (mDecoder) {
        mDecoder->mPCMBufferPosition = 0;
        if (mDecoder->mPCMBuffer)
            memset(mDecoder->mPCMBuffer, 0, mDecoder->mPCMBufferBytes);
        if (mDecoder->mDescription.reset)
            return mDecoder->mDescription.reset(mDecoder);
    }
    return ZEVO_OK;
}

// Tells whether the sound may play directly from the caller's memory. That leaves no step in which
// samples could be decoded or their bytes swapped, so both cases are refused.
ZEVO_RESULT CodecVQZ5::canPointInternal()
{
    if (!isPcmFormat(mHeader.format)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVQZ5::canPointInternal",
                 "Cannot ZEVO_OPENMEMORY_POINT non-PCM data.\n");
        return ZEVO_ERR_MEMORY_POINT;
    }
    if (mHeader.flags & Vqz5::FLAG_BIG_ENDIAN) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVQZ5::canPointInternal",
                 "Cannot ZEVO_OPENMEMORY_POINT big endian PCM data on little endian platform or vice versa.\n");
        return ZEVO_ERR_MEMORY_POINT;
    }
    return ZEVO_OK;
}

// Finds the first chunk whose type is in the mask, in the order in which they are stored. The
// result points into the header area and is not a copy; without a match the outputs stay as they
// were.
bool CodecVQZ5::findChunk(int index, uint32_t typeMask, const unsigned char** data, unsigned int* length) const
{
    Vqz5::SubSoundWord word = Vqz5::unpackSubSoundWord(Vqz5::getLE64(mHeaderChunk + mOffsets[index]));
    unsigned int at, end;
    chunkRange(index, &at, &end);
    bool more = word.hasChunks;
    while (more && end - at >= Vqz5::kChunkHeadBytes) {
        Vqz5::ChunkHead head = Vqz5::unpackChunkHead(Vqz5::getLE32(mHeaderChunk + at));
        // Types from 32 up are ruled out first, because shifting a 32-bit value that far is
        // undefined.
        if (head.type < 32 && (typeMask & (1u << head.type))) {
            *data = mHeaderChunk + at + Vqz5::kChunkHeadBytes;
            *length = head.size;
            return true;
        }
        at += Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
    }
    return false;
}

// Gives a decoder the codec-specific record of a sub-sound; `CodecVorbis::initFromParent` gets its
// setup record through this callback. The data is borrowed and lasts only while this codec holds
// its header record, so the caller must not free it.
ZEVO_RESULT CodecVQZ5::getMetaDataInternal(int subsound, void** data, unsigned int* length)
{
    int index = containerIndex(subsound);
    if (index < 0 || !data || !length)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned char* found = nullptr;
    const uint32_t codecChunks
        = (1u << Vqz5::CHUNK_XMA_SEEK) | (1u << Vqz5::CHUNK_AT9_SETUP) | (1u << Vqz5::CHUNK_VORBIS_SETUP);
    if (findChunk(index, codecChunks, &found, length)) {
        *data = (void*)found;
        return ZEVO_OK;
    }
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVQZ5::getMetaDataInternal", "Cannot find required metadata.\n");
    return ZEVO_ERR_FORMAT;
}

} // namespace Zevo
