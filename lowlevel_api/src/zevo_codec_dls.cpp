/*
 * Opens a DLS collection by walking its RIFF chunks once, and afterwards serves each wave as a PCM
 * sub-sound straight from the file. The walk is recursive: parseChunks descends into lists and
 * hands plain chunks to readChunk, which stores them at the current instrument, region or wave.
 * Those indices are the shared state of the walk; they advance when the matching list ends, so the
 * order of chunks in the file decides where data lands. Sample data is not loaded, only its offset
 * is kept, and setPositionInternal turns that offset into a file position from which readInternal
 * continues. Everything allocated during the walk belongs to the codec until closeInternal, also
 * when opening fails.
 */
#include "zevo_codec_dls.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

namespace {

const char kOrigin[] = "CodecDLS::openInternal";

// Packs the characters lowest byte first, the same order le32 uses, so an id read from the file
// compares directly with a literal: "data" gives 0x61746164 on both sides. The casts through
// uint8_t keep a negative char from spreading its sign bits.
constexpr uint32_t fourcc(const char* s)
{
    return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16
        | (uint32_t)(uint8_t)s[3] << 24;
}

// Assembled byte by byte, so the result depends neither on the alignment of the pointer nor on the
// byte order of the host.
uint32_t le32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t le16(const unsigned char* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

// The casts go down the inheritance chain without a run-time check, so the state must be the base
// part of a real CodecDLS.
CodecDLS* dlsOf(ZEVO_CODEC_STATE* s)
{
    return static_cast<CodecDLS*>(static_cast<Codec*>(s));
}

// Adapts the C callback to the member function; the open mode and the extra info play no part in
// opening a collection.
ZEVO_RESULT dlsOpen(ZEVO_CODEC_STATE* s, unsigned int, void*)
{
    return dlsOf(s)->openInternal();
}
ZEVO_RESULT dlsClose(ZEVO_CODEC_STATE* s)
{
    return dlsOf(s)->closeInternal();
}
ZEVO_RESULT dlsRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return dlsOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT dlsSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return dlsOf(s)->setPositionInternal(subsound, position, unit);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    // Callbacks not assigned below, such as getlength and getposition, stay null.
    memset(&d, 0, sizeof(d));
    d.name = "Zevo DLS Codec";
    d.version = 0x00010100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = dlsOpen;
    d.close = dlsClose;
    d.read = dlsRead;
    d.setposition = dlsSetPosition;
    d.type = ZEVO_SOUND_TYPE_DLS;
    d.size = (int)sizeof(CodecDLS);
    return d;
}

// Bytes of one sample of the formats a wave can have; 0 for none.
int bytesPerSample(int format)
{
    // The range test comes first so that codecBytesPerSample is asked only about PCM formats. The
    // 0 for anything else is what callers test before they divide or read.
    return format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT
        ? codecBytesPerSample(format)
        : 0;
}

// Lists nest only so deep in a real collection; deeper ones are skipped rather than followed.
const int kMaxDepth = 16;

} // namespace

// The record is built on the first call and shared afterwards, so every caller gets the same
// pointer and a change through it is seen by all.
ZEVO_CODEC_DESCRIPTION* CodecDLS::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Checks the RIFF and form ids, then lets parseChunks collect the tables. The collection must
// yield at least one instrument; one without waves is accepted and has no sub-sounds.
ZEVO_RESULT CodecDLS::openInternal()
{
    mType = ZEVO_SOUND_TYPE_DLS;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "attempting to open as DLS..\n");
    numInstruments = currentInstrument = numWaves = currentWave = currentSubSound = currentRegion = 0;
    // Cleared before the first return, because closeInternal decides by these pointers what to
    // free.
    instruments = nullptr;
    waves = nullptr;
    waveFormats = nullptr;
    unsigned char header[12];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(header, 1, 8, &got));
    if (got < 8 || memcmp(header, "RIFF", 4) != 0)
        return ZEVO_ERR_FORMAT;
    ZEVO_CHECK_RESULT(fileRead(header + 8, 1, 4, &got));
    if (got < 4 || memcmp(header + 8, "DLS ", 4) != 0)
        return ZEVO_ERR_FORMAT;
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    // An unknown or empty size becomes 0. That makes the count limit in readChunk 0 as well, so no
    // instrument table is created and the open fails.
    fileSize = size > 0 ? (unsigned int)size : 0;
    uint32_t riffSize = le32(header + 4);
    // The RIFF size counts the 4 bytes of the form type, which have been read already, so the
    // chunk area is 4 smaller. The test keeps a size below 4 from wrapping to a huge value.
    ZEVO_RESULT result = parseChunks(fourcc("DLS "), riffSize >= 4 ? riffSize - 4 : 0, 0, 0);
    // A file that ends early is still usable: what was gathered before the end is kept, provided
    // there is an instrument table.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    if (numInstruments <= 0)
        return ZEVO_ERR_FORMAT;
    numsubsounds = numWaves;
    waveformat = waveFormats;
    return ZEVO_OK;
}

// Expects the file position at the first chunk of the list. Each pass seeks to an absolute offset
// from that start, so a chunk reader may consume as little or as much of its chunk as it likes.
// Fewer than 8 bytes left cannot hold a chunk header and end the loop quietly.
ZEVO_RESULT CodecDLS::parseChunks(uint32_t type, uint32_t size, uint32_t within, int depth)
{
    uint32_t used = 0;
    unsigned int start = 0;
    ZEVO_CHECK_RESULT(mFile->tell(&start));
    while (used + 8 <= size) {
        ZEVO_CHECK_RESULT(fileSeek(start + used));
        unsigned char chunk[8];
        unsigned int got = 0;
        ZEVO_RESULT result = fileRead(chunk, 1, 8, &got);
        if (result != ZEVO_OK || got < 8)
            return result == ZEVO_OK ? ZEVO_ERR_FILE_EOF : result;
        uint32_t id = le32(chunk);
        uint32_t chunkSize = le32(chunk + 4);
        // A chunk that claims more than the file holds ends the walk of this list.
        if ((unsigned long long)start + used + 8 + chunkSize > fileSize)
            chunkSize = fileSize > start + used + 8 ? fileSize - (start + used + 8) : 0;
        if (id == fourcc("LIST")) {
            unsigned char listType[4];
            result = fileRead(listType, 1, 4, &got);
            if (result != ZEVO_OK || got < 4)
                return result == ZEVO_OK ? ZEVO_ERR_FILE_EOF : result;
            uint32_t t = le32(listType);
            // A Level 2 region list holds what a Level 1 one does; its "art2" articulation is not read.
            if (t == fourcc("rgn2"))
                t = fourcc("rgn ");
            // Other lists pass the enclosing type on, so a "wsmp" chunk can be assigned to the
            // wave or region around it even through an intermediate list.
            uint32_t inner = (t == fourcc("wave") || t == fourcc("rgn ")) ? t : within;
            // The lower bound protects the subtraction: the list type takes 4 bytes of the chunk,
            // and a smaller size would wrap. A list that is not entered is still stepped over by
            // its full size.
            if (depth < kMaxDepth && chunkSize >= 4) {
                result = parseChunks(t, chunkSize - 4, inner, depth + 1);
                if (result != ZEVO_OK)
                    return result;
            }
            // The index moves only after the contents have been parsed, so while a list is being
            // read it names the entry to fill. Once it equals the count, readers find no entry and
            // ignore further data of that kind.
            if (t == fourcc("wave") && currentWave < numWaves)
                currentWave++;
            else if (t == fourcc("ins ") && currentInstrument < numInstruments)
                currentInstrument++;
            else if (t == fourcc("rgn ") && currentInstrument < numInstruments
                && (uint32_t)currentRegion < instruments[currentInstrument].regionCount)
                currentRegion++;
        } else {
            result = readChunk(id, chunkSize, within);
            if (result != ZEVO_OK)
                return result;
        }
        // Chunks are padded to an even length: 5 bytes of data advance by 8 + 5 + 1 = 14. The sum
        // is 64-bit so that a huge chunk size cannot wrap and send the walk backwards.
        uint64_t advance = 8ull + chunkSize + (chunkSize & 1);
        // Also ends the walk normally when the last chunk lacks its pad byte: 13 bytes left
        // against an advance of 14.
        if (used + advance > size)
            break;
        used += (uint32_t)advance;
    }
    (void)type;
    return ZEVO_OK;
}

// Reads up to 36 bytes, a 20-byte head and one 16-byte loop. A shorter chunk leaves the remaining
// fields zero, since the buffer is cleared first; further loops are not read.
ZEVO_RESULT CodecDLS::readWaveSample(uint32_t size, DLSWaveSample* out)
{
    unsigned char b[36];
    memset(b, 0, sizeof(b));
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(b, 1, size < 36 ? size : 36, &got));
    out->size = le32(b);
    out->unityNote = le16(b + 4);
    out->fineTune = (int16_t)le16(b + 6);
    out->attenuation = (int32_t)le32(b + 8);
    out->options = le32(b + 12);
    out->loopCount = le32(b + 16);
    out->loopSize = le32(b + 20);
    out->loopType = le32(b + 24);
    out->loopStart = le32(b + 28);
    out->loopLength = le32(b + 32);
    // A record read whole is never marked absent, whatever its own size field says.
    if (!out->size)
        out->size = got;
    return ZEVO_OK;
}

// Stores the connections at the current region while one is open, and at the instrument once the
// region index has reached the region count or when there are no regions.
ZEVO_RESULT CodecDLS::readArticulation(uint32_t size)
{
    if (currentInstrument >= numInstruments)
        return ZEVO_OK;
    unsigned char h[8];
    unsigned int got = 0;
    if (size < 8)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(fileRead(h, 1, 8, &got));
    uint32_t headerSize = le32(h);
    uint32_t count = le32(h + 4);
    if (headerSize < 8 || headerSize > size)
        return ZEVO_OK;
    // The count is bounded by what the chunk holds.
    uint32_t room = (size - headerSize) / 12;
    if (count > room)
        count = room;
    // Skips header bytes beyond the two known fields, so a longer header does not shift the
    // connections.
    if (headerSize > 8)
        ZEVO_CHECK_RESULT(fileSeek(mFile->mCurrentPosition + (headerSize - 8)));
    DLSInstrument& ins = instruments[currentInstrument];
    bool toRegion = (uint32_t)currentRegion < ins.regionCount;
    uint32_t* outCount = toRegion ? &ins.regions[currentRegion].articulationCount : &ins.articulationCount;
    DLSConnection** out = toRegion ? &ins.regions[currentRegion].articulation : &ins.articulation;
    // The first list wins. Replacing the pointer would lose the only reference to the earlier
    // block.
    if (*out || count == 0)
        return ZEVO_OK;
    DLSConnection* list = (DLSConnection*)ZEVO_Memory_Calloc(sizeof(DLSConnection) * count);
    if (!list)
        return ZEVO_ERR_MEMORY;
    for (uint32_t i = 0; i < count; i++) {
        unsigned char c[12];
        ZEVO_RESULT result = fileRead(c, 1, 12, &got);
        if (result != ZEVO_OK || got < 12) {
            // A short read keeps the complete connections before it; the partial one is dropped.
            count = i;
            break;
        }
        list[i].source = le16(c);
        list[i].control = le16(c + 2);
        list[i].destination = le16(c + 4);
        list[i].transform = le16(c + 6);
        list[i].scale = (int32_t)le32(c + 8);
    }
    *out = list;
    *outCount = count;
    return ZEVO_OK;
}

// Called with the file position just behind the chunk header. Unknown ids are ignored, and so are
// chunks with no open entry to go to. "colh", "ptbl" and "insh" create the tables the other chunks
// write into, so those must come first.
ZEVO_RESULT CodecDLS::readChunk(uint32_t id, uint32_t size, uint32_t within)
{
    unsigned char b[40];
    memset(b, 0, sizeof(b));
    unsigned int got = 0;
    // Counts are bounded by the file: a list entry takes at least a chunk header of 8 bytes.
    const uint32_t maxCount = fileSize / 8;
    if (id == fourcc("colh")) {
        if (instruments)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(fileRead(b, 1, 4, &got));
        uint32_t n = le32(b);
        if (n > maxCount)
            n = maxCount;
        if (n == 0)
            return ZEVO_OK;
        instruments = (DLSInstrument*)ZEVO_Memory_Calloc(sizeof(DLSInstrument) * n);
        if (!instruments)
            return ZEVO_ERR_MEMORY;
        // Set only after the allocation succeeded, so the count never promises entries that do not
        // exist.
        numInstruments = (int)n;
    } else if (id == fourcc("ptbl")) {
        if (waves)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(fileRead(b, 1, 8, &got));
        uint32_t n = le32(b + 4);
        if (n > maxCount)
            n = maxCount;
        if (n == 0)
            return ZEVO_OK;
        waves = (DLSWave*)ZEVO_Memory_Calloc(sizeof(DLSWave) * n);
        waveFormats = (ZEVO_CODEC_WAVEFORMAT*)ZEVO_Memory_Calloc(sizeof(ZEVO_CODEC_WAVEFORMAT) * n);
        // The two blocks may fail separately. Whichever succeeded stays in its member for
        // closeInternal, while the wave count remains 0.
        if (!waves || !waveFormats)
            return ZEVO_ERR_MEMORY;
        numWaves = (int)n;
        for (uint32_t i = 0; i < n; i++)
            waveFormats[i].name = waves[i].name;
    } else if (id == fourcc("insh")) {
        if (currentInstrument >= numInstruments)
            return ZEVO_OK;
        DLSInstrument& ins = instruments[currentInstrument];
        // A repeated header is ignored, which keeps the regions already filled from being lost.
        if (ins.regions)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(fileRead(b, 1, 12, &got));
        uint32_t n = le32(b);
        ins.bank = le32(b + 4);
        ins.program = le32(b + 8);
        if (n > maxCount)
            n = maxCount;
        if (n) {
            ins.regions = (DLSRegion*)ZEVO_Memory_Calloc(sizeof(DLSRegion) * n);
            if (!ins.regions)
                return ZEVO_ERR_MEMORY;
        }
        ins.regionCount = n;
        // Regions are numbered per instrument, so counting restarts with each header.
        currentRegion = 0;
    } else if (id == fourcc("rgnh") || id == fourcc("wlnk")) {
        if (currentInstrument >= numInstruments
            || (uint32_t)currentRegion >= instruments[currentInstrument].regionCount)
            return ZEVO_OK;
        DLSRegion& r = instruments[currentInstrument].regions[currentRegion];
        ZEVO_CHECK_RESULT(fileRead(b, 1, size < 12 ? size : 12, &got));
        if (id == fourcc("rgnh")) {
            r.keyLow = le16(b);
            r.keyHigh = le16(b + 2);
            r.velocityLow = le16(b + 4);
            r.velocityHigh = le16(b + 6);
            r.options = le16(b + 8);
            r.keyGroup = le16(b + 10);
        } else {
            r.linkOptions = le16(b);
            r.phaseGroup = le16(b + 2);
            r.channel = le32(b + 4);
            r.tableIndex = le32(b + 8);
        }
    } else if (id == fourcc("wsmp")) {
        // The same record occurs in waves and regions, and `within` tells which one is meant. Only
        // a wave's loop reaches the wave format; a region's copy stays in the region.
        if (within == fourcc("wave") && currentWave < numWaves) {
            DLSWave& w = waves[currentWave];
            ZEVO_CHECK_RESULT(readWaveSample(size, &w.waveSample));
            if (w.waveSample.loopCount) {
                waveFormats[currentWave].mode = ZEVO_LOOP_FORWARD;
                waveFormats[currentWave].loopstart = w.waveSample.loopStart;
                // Converts a length to an inclusive end: start 100 and length 50 give 149.
                waveFormats[currentWave].loopend = w.waveSample.loopStart + w.waveSample.loopLength - 1;
            }
        } else if (within == fourcc("rgn ") && currentInstrument < numInstruments
            && (uint32_t)currentRegion < instruments[currentInstrument].regionCount) {
            ZEVO_CHECK_RESULT(
                readWaveSample(size, &instruments[currentInstrument].regions[currentRegion].waveSample));
        }
    } else if (id == fourcc("art1")) {
        return readArticulation(size);
    } else if (id == fourcc("fmt ")) {
        if (currentWave >= numWaves)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(fileRead(b, 1, size < 40 ? size : 40, &got));
        ZEVO_CODEC_WAVEFORMAT& wf = waveFormats[currentWave];
        uint16_t tag = le16(b);
        uint16_t bits = le16(b + 14);
        wf.channels = le16(b + 2);
        wf.frequency = (int)le32(b + 4);
        // The format tag matters only at 32 bits, where 3 means floating point. Any other depth,
        // including the 0 of a chunk too short to hold one, gives no format, and readInternal then
        // refuses the wave.
        wf.format = bits == 8 ? ZEVO_SOUND_FORMAT_PCM8
            : bits == 16      ? ZEVO_SOUND_FORMAT_PCM16
            : bits == 24      ? ZEVO_SOUND_FORMAT_PCM24
            : bits == 32      ? (tag == 3 ? ZEVO_SOUND_FORMAT_PCMFLOAT : ZEVO_SOUND_FORMAT_PCM32)
                              : ZEVO_SOUND_FORMAT_NONE;
    } else if (id == fourcc("data")) {
        if (currentWave >= numWaves)
            return ZEVO_OK;
        ZEVO_CODEC_WAVEFORMAT& wf = waveFormats[currentWave];
        // Needs the "fmt " chunk to have come before; without a valid format the length in frames
        // is not computed, though the byte length and offset are still recorded.
        int bps = bytesPerSample(wf.format);
        if (wf.channels > 0 && bps > 0)
            wf.lengthpcm = size / (unsigned int)bps / (unsigned int)wf.channels;
        wf.lengthbytes = size;
        unsigned int at = 0;
        ZEVO_CHECK_RESULT(mFile->tell(&at));
        waves[currentWave].dataOffset = at;
    } else if (id == fourcc("INAM")) {
        // An instrument takes the name as long as the instrument index is below the count; waves
        // get theirs after the last instrument list has ended.
        char* name = currentInstrument < numInstruments ? instruments[currentInstrument].name
            : currentWave < numWaves                    ? waves[currentWave].name
                                                        : nullptr;
        if (!name)
            return ZEVO_OK;
        // Names longer than the field are cut.
        uint32_t n = size < 255 ? size : 255;
        ZEVO_CHECK_RESULT(fileRead(name, 1, n, &got));
        // At most 255 bytes were read, so the terminator still fits the 256-byte field.
        name[got] = 0;
    }
    return ZEVO_OK;
}

// Reads from wherever the file stands; setPositionInternal has to select the wave and seek first.
// A partial read still delivers its data and frame count together with the end-of-file result.
ZEVO_RESULT CodecDLS::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!waveFormats || currentSubSound < 0 || currentSubSound >= numWaves)
        return ZEVO_ERR_INVALID_PARAM;
    const ZEVO_CODEC_WAVEFORMAT& wf = waveFormats[currentSubSound];
    int bps = bytesPerSample(wf.format);
    if (bps <= 0 || wf.channels <= 0)
        return ZEVO_ERR_FORMAT;
    unsigned long long bytes = (unsigned long long)samples * (unsigned)bps * (unsigned)wf.channels;
    // Limits the request to whole frames. For 24-bit stereo, 6 bytes a frame, the cap is
    // 2147483646 rather than 2147483647, so no frame is split.
    if (bytes > 0x7FFFFFFF)
        bytes
            = 0x7FFFFFFF / ((unsigned)bps * (unsigned)wf.channels) * ((unsigned)bps * (unsigned)wf.channels);
    unsigned int got = 0;
    ZEVO_RESULT result = fileRead(buffer, 1, (unsigned int)bytes, &got);
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    // RIFF stores 8-bit samples unsigned around 128. Flipping the top bit makes them signed: 0x80
    // becomes 0 and 0xFF becomes 127.
    if (wf.format == ZEVO_SOUND_FORMAT_PCM8) {
        unsigned char* p = (unsigned char*)buffer;
        for (unsigned int i = 0; i < got; i++)
            p[i] ^= 0x80;
    }
    if (samplesRead)
        *samplesRead = got / (unsigned)bps / (unsigned)wf.channels;
    return got < bytes ? ZEVO_ERR_FILE_EOF : result;
}

// The time unit is ignored because the description offers PCM only, so `position` counts frames
// within the wave.
ZEVO_RESULT CodecDLS::setPositionInternal(int subsound, unsigned int position, unsigned int)
{
    if (subsound < 0 || (numsubsounds != 0 && subsound >= numsubsounds))
        return ZEVO_ERR_INVALID_POSITION;
    if (!fileCanSeek())
        return ZEVO_OK;
    // Needed besides the first test, which sets no upper bound when the sub-sound count is 0; the
    // wave tables are indexed right after.
    if (subsound >= numWaves)
        return ZEVO_ERR_INVALID_POSITION;
    currentSubSound = subsound;
    const ZEVO_CODEC_WAVEFORMAT& wf = waveFormats[subsound];
    // Frame 100 of a 16-bit stereo wave lies 100 * 2 * 2 = 400 bytes after its data offset. The
    // 64-bit product lets the check below catch positions a 32-bit seek cannot express.
    unsigned long long at = waves[subsound].dataOffset
        + (unsigned long long)position * (unsigned)bytesPerSample(wf.format)
            * (unsigned)(wf.channels > 0 ? wf.channels : 0);
    if (at > 0xFFFFFFFFull)
        return ZEVO_ERR_INVALID_POSITION;
    return fileSeek((unsigned int)at);
}

// Frees from the inside out, since articulation blocks can be reached only through their regions
// and regions only through their instrument. Pointers and counts are reset, so a second call finds
// nothing to free.
ZEVO_RESULT CodecDLS::closeInternal()
{
    if (waveFormats)
        ZEVO_Memory_Free(waveFormats);
    waveFormats = nullptr;
    // The state's pointer refers to the same array as `waveFormats` and would dangle otherwise.
    waveformat = nullptr;
    for (int i = 0; instruments && i < numInstruments; i++) {
        DLSInstrument& ins = instruments[i];
        for (uint32_t r = 0; ins.regions && r < ins.regionCount; r++)
            if (ins.regions[r].articulation)
                ZEVO_Memory_Free(ins.regions[r].articulation);
        if (ins.regions)
            ZEVO_Memory_Free(ins.regions);
        if (ins.articulation)
            ZEVO_Memory_Free(ins.articulation);
    }
    if (instruments)
        ZEVO_Memory_Free(instruments);
    instruments = nullptr;
    numInstruments = 0;
    if (waves)
        ZEVO_Memory_Free(waves);
    waves = nullptr;
    numWaves = 0;
    return ZEVO_OK;
}

} // namespace Zevo
