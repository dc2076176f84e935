#include "zevo_codec_tag.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_metadata.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

const unsigned char kAsfHeader[16] = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
const unsigned char kAsfContentDescription[16] = { 0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
const unsigned char kAsfExtendedContent[16] = { 0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50 };

/// Strings and names of ASF objects are converted in a scratch buffer of this size; longer ones are cut.
const unsigned int kScratch = 4096;

/// ID3v2 tags larger than this skip the frame (a large picture, for instance).
const unsigned int kMaxFrame = 1048575;

CodecTag* tagOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecTag*>(static_cast<Codec*>(s)); }
ZEVO_RESULT tagOpen(ZEVO_CODEC_STATE* s, unsigned int, void*) { return tagOf(s)->openInternal(); }

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo Tag Reader Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = tagOpen;
    d.type = ZEVO_SOUND_TYPE_TAGREADER;
    d.size = (int)sizeof(Codec);
    return d;
}

uint32_t le32(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint64_t le64(const unsigned char* p) { return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32; }
uint32_t syncsafe(const unsigned char* p)
{
    return (uint32_t)(p[0] & 0x7F) << 21 | (uint32_t)(p[1] & 0x7F) << 14 | (uint32_t)(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

/// Reads exactly `count` bytes: a short read is the end of the file.
ZEVO_RESULT readAll(Codec* codec, void* buffer, unsigned int count)
{
    unsigned int got = 0;
    ZEVO_RESULT result = codec->fileRead(buffer, 1, count, &got);
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    return got == count ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
}

/// Converts `units` UTF-16LE code units to 8-bit text when every one is below 0x80 (the text and the data type 3);
/// otherwise keeps the UTF-16 text without its terminator (data type 4). `out` holds at least `units` + 1 bytes.
void convertUtf16(const unsigned char* text, unsigned int units, char* out, const void** data, unsigned int* length,
                  int* dataType)
{
    // A terminator at the end is not part of the text.
    while (units && le16(text + (units - 1) * 2) == 0)
        units--;
    bool plain = true;
    for (unsigned int i = 0; i < units && plain; i++) {
        const uint16_t c = le16(text + i * 2);
        plain = c > 0 && c < 0x80;
    }
    if (plain) {
        for (unsigned int i = 0; i < units; i++)
            out[i] = (char)text[i * 2];
        out[units] = 0;
        *data = out;
        *length = units;
        *dataType = ZEVO_TAGDATATYPE_STRING;
    } else {
        *data = text;
        *length = units * 2;
        *dataType = ZEVO_TAGDATATYPE_STRING_UTF16;
    }
}

/// A tag name from UTF-16LE: characters outside 7-bit text become '?'.
void utf16Name(const unsigned char* text, unsigned int units, char* out)
{
    unsigned int n = 0;
    for (unsigned int i = 0; i < units; i++) {
        const uint16_t c = le16(text + i * 2);
        if (c == 0)
            break;
        out[n++] = c < 0x80 ? (char)c : '?';
    }
    out[n] = 0;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecTag::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

ZEVO_RESULT CodecTag::readFileTags(SystemI* system, File* file, Metadata** tags)
{
    *tags = nullptr;
    Codec* codec = nullptr;
    ZEVO_CHECK_RESULT(createCodecObject(getDescription(), &codec));
    codec->mSystem = system;
    codec->mFile = file;
    ZEVO_RESULT result = static_cast<CodecTag*>(codec)->openInternal();
    *tags = codec->mMetadata;
    codec->mMetadata = nullptr;
    codec->mFile = nullptr; // the caller's
    codec->release(true);
    return result;
}

ZEVO_RESULT CodecTag::openInternal()
{
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecTag::openInternal", "attempting to open ID3 or ASF tags..\n");
    unsigned int leadingEnd = 0;
    const ZEVO_RESULT scanned = scan(&leadingEnd);
    // Tags that do not read as tags are passed over; a read of the file's start that the source itself failed is
    // no fault of the tags and fails the open, as it would fail the codec's read.
    if (scanned != ZEVO_OK && scanned != ZEVO_ERR_FILE_EOF && mFile->sourceFailure() != ZEVO_OK)
        return scanned;
    if (scanned == ZEVO_OK && leadingEnd) {
        int length = 0;
        ZEVO_CHECK_RESULT(mFile->getSize(&length));
        // A tag that claims to run past the end of the file leaves the start where it was.
        if (leadingEnd <= (unsigned int)length)
            ZEVO_CHECK_RESULT(mFile->setStartOffset(mFile->mStartOffset + leadingEnd));
    }
    return fileSeek(0);
}

ZEVO_RESULT CodecTag::scan(unsigned int* leadingEnd)
{
    *leadingEnd = 0;
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    const unsigned int fileSize = size > 0 ? (unsigned int)size : 0;
    unsigned char id[16];

    // The end of the file: stacked ID3v1 tags in its last 128-byte blocks, or an appended ID3v2 tag (left unread
    // where the end comes only after the whole file, and where it cannot be had: a stream cut short, a read of it
    // that fails). Its data is read again as the file is, so nothing of it is lost there.
    unsigned int point = mFile->endAtHand() ? fileSize : 0;
    // The first byte of the file the look reads.
    unsigned int lookFrom = 0xFFFFFFFFu;
    for (;;) {
        if (point < 128 || fileSeek(point - 128) != ZEVO_OK)
            break;
        lookFrom = std::min(lookFrom, mFile->mCurrentPosition);
        if (readAll(this, id, 3) != ZEVO_OK)
            break;
        if (memcmp(id, "TAG", 3) == 0) {
            unsigned int position = 0;
            if (readID3v1() != ZEVO_OK || fileTell(&position) != ZEVO_OK || position <= 128)
                break;
            point -= 128;
            continue;
        }
        if (point < 10 || fileSeek(point - 10) != ZEVO_OK || readAll(this, id, 3) != ZEVO_OK)
            break;
        if (memcmp(id, "3DI", 3) == 0)
            readID3v2Footer(point - 10);
        break;
    }
    // A failure there leaves nothing behind: the codec reads those bytes again, and tells a failure that stays. One
    // before them (of a block filled ahead meanwhile) is the data's.
    if (mFile->sourceFailure() != ZEVO_OK && lookFrom != 0xFFFFFFFFu)
        mFile->forgetFailureFrom(lookFrom);

    // The start of the file: ID3v1 and ID3v2 tags one after the other, then possibly an ASF header.
    ZEVO_CHECK_RESULT(fileSeek(0));
    ZEVO_CHECK_RESULT(readAll(this, id, 16));
    unsigned int at = 0;
    for (;;) {
        if (memcmp(id, "TAG", 3) == 0) {
            ZEVO_CHECK_RESULT(fileSeek(at + 3));
            ZEVO_CHECK_RESULT(readID3v1());
        } else if (memcmp(id, "ID3", 3) == 0) {
            ZEVO_CHECK_RESULT(fileSeek(at + 3));
            ZEVO_CHECK_RESULT(readID3v2(at + 3));
        } else {
            break;
        }
        ZEVO_CHECK_RESULT(fileTell(&at));
        *leadingEnd = at;
        ZEVO_RESULT next = readAll(this, id, 16);
        if (next == ZEVO_ERR_FILE_EOF)
            break; // nothing but tags
        ZEVO_CHECK_RESULT(next);
    }
    if (memcmp(id, kAsfHeader, 16) == 0)
        ZEVO_CHECK_RESULT(readASF());
    return fileSeek(*leadingEnd);
}

ZEVO_RESULT CodecTag::readID3v1()
{
    static const char* const kNames[5] = { "TITLE", "ARTIST", "ALBUM", "YEAR", "COMMENT" };
    static const unsigned int kSizes[5] = { 30, 30, 30, 4, 30 };
    char comment[31] = {};
    for (int i = 0; i < 5; i++) {
        char field[31] = {};
        ZEVO_CHECK_RESULT(readAll(this, field, kSizes[i]));
        if (field[0])
            ZEVO_CHECK_RESULT(metaData(ZEVO_TAGTYPE_ID3V1, kNames[i], field, (unsigned int)strlen(field),
                                       ZEVO_TAGDATATYPE_STRING, false));
        if (i == 4)
            memcpy(comment, field, sizeof(comment));
    }
    char text[8];
    if (comment[28] == 0 && comment[29] != 0) {
        snprintf(text, sizeof(text), "%d", (unsigned char)comment[29]);
        ZEVO_CHECK_RESULT(metaData(ZEVO_TAGTYPE_ID3V1, "TRACK", text, (unsigned int)strlen(text),
                                   ZEVO_TAGDATATYPE_STRING, false));
    }
    unsigned char genre = 0;
    ZEVO_CHECK_RESULT(readAll(this, &genre, 1));
    snprintf(text, sizeof(text), "%d", genre);
    return metaData(ZEVO_TAGTYPE_ID3V1, "GENRE", text, (unsigned int)strlen(text), ZEVO_TAGDATATYPE_STRING, false);
}

ZEVO_RESULT CodecTag::readID3v2(unsigned int start)
{
    unsigned char header[7];
    ZEVO_CHECK_RESULT(readAll(this, header, 7));
    const unsigned int major = header[0];
    const unsigned int version = header[0] + 256u * header[1];
    unsigned int size = syncsafe(header + 3);
    if (header[2] & 0x10)
        size += 10; // a footer follows the frames
    const unsigned int tagEnd = start + 7 + size;
    const bool shortHeaders = version <= 2;
    const unsigned int frameHeader = shortHeaders ? 6 : 10;

    unsigned int offset = 10;
    do {
        // A frame header that would pass the end of the tag ends the walk.
        if (offset + frameHeader > size + 10)
            break;
        unsigned char fh[10];
        ZEVO_CHECK_RESULT(readAll(this, fh, frameHeader));
        char id[5] = {};
        unsigned int frameSize;
        if (shortHeaders) {
            memcpy(id, fh, 3);
            frameSize = (unsigned int)fh[3] << 16 | (unsigned int)fh[4] << 8 | fh[5];
        } else {
            memcpy(id, fh, 4);
            // Frame sizes of version 2.4 are syncsafe like the tag's own.
            frameSize = major >= 4 ? syncsafe(fh + 4)
                                   : (unsigned int)fh[4] << 24 | (unsigned int)fh[5] << 16 | (unsigned int)fh[6] << 8 | fh[7];
        }
        // Padding: no frame follows.
        if (id[0] == 0)
            break;
        // A frame whose body runs past the end of the tag ends the walk.
        if ((uint64_t)offset + frameHeader + frameSize > (uint64_t)size + 10)
            break;
        bool plain = true;
        for (unsigned int i = 0; i < (shortHeaders ? 3u : 4u); i++)
            plain = plain && (id[i] == 0 || (id[i] >= 0x20 && (unsigned char)id[i] <= 0x7F));
        if (plain && frameSize >= 1 && frameSize <= kMaxFrame) {
            unsigned char* body = (unsigned char*)ZEVO_Memory_Alloc(frameSize);
            if (!body) {
                fileSeek(tagEnd);
                return ZEVO_ERR_MEMORY;
            }
            ZEVO_RESULT result = readAll(this, body, frameSize);
            if (result == ZEVO_OK) {
                if (id[0] == 'T') {
                    static const int kTypes[4] = { ZEVO_TAGDATATYPE_STRING, ZEVO_TAGDATATYPE_STRING_UTF16,
                                                   ZEVO_TAGDATATYPE_STRING_UTF16BE, ZEVO_TAGDATATYPE_STRING_UTF8 };
                    const int type = body[0] < 4 ? kTypes[body[0]] : ZEVO_TAGDATATYPE_BINARY;
                    result = metaData(ZEVO_TAGTYPE_ID3V2, id, body + 1, frameSize - 1, type, false);
                } else {
                    result = metaData(ZEVO_TAGTYPE_ID3V2, id, body, frameSize, ZEVO_TAGDATATYPE_BINARY, false);
                }
            }
            ZEVO_Memory_Free(body);
            ZEVO_CHECK_RESULT(result);
        } else {
            unsigned int position = 0;
            ZEVO_CHECK_RESULT(fileTell(&position));
            ZEVO_CHECK_RESULT(fileSeek(position + frameSize));
        }
        offset += frameHeader + frameSize;
    } while (offset < size + 10);
    // A tag that claims to end past the end of the file is not skipped over: the data behind it are unknown.
    int fileSize = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&fileSize));
    if (fileSize < 0 || tagEnd > (unsigned int)fileSize)
        return ZEVO_ERR_FILE_EOF;
    return fileSeek(tagEnd);
}

ZEVO_RESULT CodecTag::readID3v2Footer(unsigned int footerStart)
{
    // The footer repeats the header: version, flags and size after "3DI". The tag's header lies `size` + 10
    // bytes before the footer.
    unsigned char footer[7];
    ZEVO_CHECK_RESULT(readAll(this, footer, 7));
    const unsigned int size = syncsafe(footer + 3);
    if ((uint64_t)size + 10 > footerStart)
        return ZEVO_ERR_FILE_BAD;
    const unsigned int headerStart = footerStart - size - 10;
    ZEVO_CHECK_RESULT(fileSeek(headerStart));
    unsigned char id[3];
    ZEVO_CHECK_RESULT(readAll(this, id, 3));
    if (memcmp(id, "ID3", 3) != 0)
        return ZEVO_ERR_FILE_BAD;
    return readID3v2(headerStart + 3);
}

ZEVO_RESULT CodecTag::readASF()
{
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    const uint64_t fileSize = size > 0 ? (uint64_t)size : 0;
    unsigned char* scratch = (unsigned char*)ZEVO_Memory_Alloc(kScratch * 2 + 2);
    if (!scratch)
        return ZEVO_ERR_MEMORY;
    char* text = (char*)scratch + kScratch;
    ZEVO_RESULT result = ZEVO_OK;
    // Reads up to `bytes` of a string into the scratch (cut at its size), then moves past the whole string.
    auto readString = [&](unsigned int bytes, unsigned int* kept) -> ZEVO_RESULT {
        unsigned int position = 0;
        ZEVO_CHECK_RESULT(fileTell(&position));
        *kept = bytes < kScratch ? bytes : kScratch;
        *kept &= ~1u;
        ZEVO_CHECK_RESULT(readAll(this, scratch, *kept));
        return fileSeek(position + bytes);
    };

    uint64_t offset = 0;
    while (result == ZEVO_OK && offset + 24 <= fileSize) {
        unsigned char object[24];
        if ((result = fileSeek((unsigned int)offset)) != ZEVO_OK || (result = readAll(this, object, 24)) != ZEVO_OK)
            break;
        const uint64_t objectSize = le64(object + 16);
        if (objectSize < 24)
            break;
        // An object that runs past the end of the file is walked up to that end, and the walk stops there. Sizes
        // are compared by what is left, so that a huge one cannot wrap the walk back to an earlier object.
        const bool pastEnd = objectSize > fileSize - offset;
        const uint64_t objectEnd = pastEnd ? fileSize : offset + objectSize;
        if (memcmp(object, kAsfHeader, 16) == 0) {
            unsigned char counts[6];
            if ((result = readAll(this, counts, 6)) != ZEVO_OK)
                break;
            const uint32_t children = le32(counts);
            uint64_t child = offset + 30;
            for (uint32_t i = 0; i < children && result == ZEVO_OK; i++) {
                // Header objects lie inside the Header Object.
                if (child + 24 > objectEnd || child + 24 > fileSize)
                    break;
                unsigned char head[24];
                if ((result = fileSeek((unsigned int)child)) != ZEVO_OK || (result = readAll(this, head, 24)) != ZEVO_OK)
                    break;
                const uint64_t childSize = le64(head + 16);
                if (childSize < 24 || childSize > objectEnd - child)
                    break;
                const uint64_t childEnd = child + childSize;
                if (memcmp(head, kAsfContentDescription, 16) == 0) {
                    static const char* const kNames[5] = { "TITLE", "AUTHOR", "COPYRIGHT", "DESCRIPTION", "RATING" };
                    unsigned char lengths[10];
                    if ((result = readAll(this, lengths, 10)) != ZEVO_OK)
                        break;
                    for (int s = 0; s < 5 && result == ZEVO_OK; s++) {
                        const unsigned int bytes = le16(lengths + s * 2);
                        if (!bytes)
                            continue;
                        unsigned int position = 0;
                        if ((result = fileTell(&position)) != ZEVO_OK)
                            break;
                        if (position + (uint64_t)bytes > childEnd)
                            break; // a string that would pass its object is not read
                        unsigned int kept = 0;
                        if ((result = readString(bytes, &kept)) != ZEVO_OK)
                            break;
                        const void* data = nullptr;
                        unsigned int length = 0;
                        int type = 0;
                        convertUtf16(scratch, kept / 2, text, &data, &length, &type);
                        result = metaData(ZEVO_TAGTYPE_ASF, kNames[s], (void*)data, length, type, false);
                    }
                } else if (memcmp(head, kAsfExtendedContent, 16) == 0) {
                    unsigned char count[2];
                    if ((result = readAll(this, count, 2)) != ZEVO_OK)
                        break;
                    for (unsigned int d = 0; d < le16(count) && result == ZEVO_OK; d++) {
                        unsigned char two[2];
                        if ((result = readAll(this, two, 2)) != ZEVO_OK)
                            break;
                        unsigned int position = 0;
                        if ((result = fileTell(&position)) != ZEVO_OK)
                            break;
                        const unsigned int nameBytes = le16(two);
                        if (position + (uint64_t)nameBytes + 4 > childEnd)
                            break;
                        unsigned int kept = 0;
                        if ((result = readString(nameBytes, &kept)) != ZEVO_OK)
                            break;
                        char name[kScratch / 2 + 1];
                        utf16Name(scratch, kept / 2, name);
                        unsigned char typeAndLength[4];
                        if ((result = readAll(this, typeAndLength, 4)) != ZEVO_OK)
                            break;
                        const unsigned int valueType = le16(typeAndLength);
                        const unsigned int valueBytes = le16(typeAndLength + 2);
                        if ((result = fileTell(&position)) != ZEVO_OK)
                            break;
                        // A value is taken only when it lies inside its object.
                        if (position + (uint64_t)valueBytes > childEnd)
                            break;
                        unsigned char* value = (unsigned char*)ZEVO_Memory_Alloc(valueBytes ? valueBytes : 1);
                        if (!value) {
                            result = ZEVO_ERR_MEMORY;
                            break;
                        }
                        result = readAll(this, value, valueBytes);
                        if (result == ZEVO_OK) {
                            if (valueType == 0) {
                                const unsigned int units = (valueBytes < kScratch ? valueBytes : kScratch) / 2;
                                const void* data = nullptr;
                                unsigned int length = 0;
                                int type = 0;
                                convertUtf16(value, units, text, &data, &length, &type);
                                result = metaData(ZEVO_TAGTYPE_ASF, name, (void*)data, length, type, false);
                            } else {
                                const int type = valueType == 2 ? ZEVO_TAGDATATYPE_BINARY
                                                 : valueType >= 3 && valueType <= 5 ? ZEVO_TAGDATATYPE_INT
                                                                                     : ZEVO_TAGDATATYPE_STRING;
                                result = metaData(ZEVO_TAGTYPE_ASF, name, value, valueBytes, type, false);
                            }
                        }
                        ZEVO_Memory_Free(value);
                    }
                }
                child = childEnd;
            }
        }
        if (pastEnd) {
            if (result == ZEVO_OK)
                result = ZEVO_ERR_FILE_EOF;
            break;
        }
        offset = objectEnd;
    }
    ZEVO_Memory_Free(scratch);
    return result;
}

} // namespace Zevo
