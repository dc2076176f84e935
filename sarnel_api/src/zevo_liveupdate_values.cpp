/*
 * Converts live-update command properties to and from their wire form. write sends the fields in a
 * fixed order that measure reads back, so the two must change together. A text only reports the
 * memory it needs in measure, and a second pass through read copies it into the block; the other
 * kinds here hold their value once measure returns. Counts and lengths from the payload are
 * compared with the bytes left before they size anything. A set that could not copy leaves
 * copyFailed raised, and the later write then fails.
 */
#include "zevo_liveupdate_values.h"

namespace Zevo {

const ZEVO_GUID& singletonId()
{
    static const ZEVO_GUID sId = { 0xFFFFFFFFu, 0xFFFF, 0xFFFF, { 'S', 'N', 'G', 'L', 'T', 'O', 'N', 0 } };
    return sId;
}

ZEVO_RESULT readEnumValue(ChunkFileReader* reader, int32_t* value, int32_t range)
{
    // The value is stored before it is tested. With a range of 3, the values 0 to 2 pass, while -1
    // and 3 are refused.
    ZEVO_CHECK_RESULT(reader->readInt(value));
    if (!ZEVO_ASSERT(*value >= 0 && *value < range))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}

ZEVO_RESULT TimeSignatureProperty::write(Serializer* s)
{
    ZEVO_CHECK_RESULT(s->writeInt(numerator));
    return s->writeInt(denominator);
}

ZEVO_RESULT TimeSignatureProperty::measure(ChunkFileReader* r, uint64_t*)
{
    ZEVO_CHECK_RESULT(r->readInt(&numerator));
    return ZEVO_TRACE(r->readInt(&denominator));
}

ZEVO_RESULT BytesProperty::write(Serializer* s)
{
    // An empty array in place of bytes that could not be copied would tell the peer something false.
    if (copyFailed)
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    ZEVO_CHECK_RESULT(s->writeInt(value.count()));
    return value.count() ? s->write(value.data(), (unsigned int)value.count()) : ZEVO_OK;
}

ZEVO_RESULT BytesProperty::measure(ChunkFileReader* r, uint64_t*)
{
    int32_t count = 0;
    ZEVO_CHECK_RESULT(r->readInt(&count));
    // A negative count is reported as bad data, a count larger than the payload as end of file.
    if (!ZEVO_ASSERT(count >= 0))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // The count comes from the peer: more bytes than are left cannot be there, so nothing is allocated.
    if ((uint64_t)count > r->bytesLeft())
        return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
    if (count > 0x3FFFFFFF || value.resize(count) != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("newData");
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    }
    return ZEVO_TRACE(r->read(value.data(), (unsigned int)count));
}

ZEVO_RESULT BytesProperty::set(const void* data, int length)
{
    // A negative length never reaches resize. The flag is worked out afresh on each call, so a
    // later successful set makes the property writable again.
    copyFailed = length < 0 || value.resize(length) != ZEVO_OK;
    if (copyFailed) {
        value.clear();
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    }
    // With length 0 the source may be null, which memcpy does not allow even for zero bytes.
    if (length)
        memcpy(value.data(), data, (size_t)length);
    return ZEVO_OK;
}

ZEVO_RESULT StringProperty::write(Serializer* s)
{
    const char* t = text();
    if (!ZEVO_ASSERT(t))
        return ZEVO_ERR_INTERNAL;
    // The terminator is counted and sent: "abc" travels as length 4 and an empty text as length 1,
    // which is why measure refuses length 0.
    const uint32_t length = (uint32_t)strlen(t) + 1;
    ZEVO_CHECK_RESULT(s->writeU32(length));
    return s->write(t, length);
}

ZEVO_RESULT StringProperty::measure(ChunkFileReader* r, uint64_t* memoryNeeded)
{
    uint32_t length = 0;
    ZEVO_CHECK_RESULT(r->readU32(&length));
    if (length == 0) {
        ZEVO_ASSERT_FAILED("length > 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (length > r->bytesLeft())
        return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
    ZEVO_CHECK_RESULT(r->skip(length));
    *memoryNeeded = length;
    return ZEVO_OK;
}

// Starts again at the length field, so the reader must be back at the start of this property. The
// length must match the one measured, because the block was sized from it.
ZEVO_RESULT StringProperty::read(ChunkFileReader* r, void* memory)
{
    uint32_t length = 0;
    ZEVO_CHECK_RESULT(r->readU32(&length));
    if (!ZEVO_ASSERT(length == mMemoryNeeded))
        return ZEVO_ERR_INTERNAL;
    char* into = (char*)memory;
    ZEVO_CHECK_RESULT(r->read(into, length));
    // The text is used as a C string: one whose last byte is not its terminator is refused.
    if (into[length - 1] != 0)
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // Set only after all checks; from here text() prefers this pointer into the block, which must
    // outlive its use.
    received = into;
    return ZEVO_OK;
}

ZEVO_RESULT PropertyHandleProperty::write(Serializer* s)
{
    ZEVO_CHECK_RESULT(s->writeGuid(value.id()));
    return s->writeInt(value.propertyIndex());
}

ZEVO_RESULT PropertyHandleProperty::measure(ChunkFileReader* r, uint64_t*)
{
    ZEVO_GUID owner = NULL_GUID;
    int32_t index = -1;
    ZEVO_CHECK_RESULT(r->readGuid(&owner));
    // Stored before the index is read, so a failed readInt leaves the owner with index -1.
    value = PropertyHandle(owner, r->mLookup, -1);
    ZEVO_CHECK_RESULT(r->readInt(&index));
    value = PropertyHandle(owner, r->mLookup, index);
    return ZEVO_OK;
}

ZEVO_RESULT SyncManagerProperty::measure(ChunkFileReader* r, uint64_t*)
{
    ZEVO_GUID id = NULL_GUID;
    ZEVO_CHECK_RESULT(r->readGuid(&id));
    value
        = r->mLookup ? static_cast<LiveUpdateSyncManager*>(r->mLookup->lookupSyncManager(id, true)) : nullptr;
    // A miss is logged but is no read error, so the properties that follow can still be read.
    if (!value)
        logLookupFailure("LiveUpdate SyncManager", id);
    return ZEVO_OK;
}

ZEVO_RESULT HashRecordListProperty::write(Serializer* s)
{
    if (copyFailed)
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    ZEVO_CHECK_RESULT(s->writeInt(value.count()));
    for (int i = 0; i < value.count(); i++)
        ZEVO_CHECK_RESULT(s->writeBankHash(value[i]));
    return ZEVO_OK;
}

ZEVO_RESULT HashRecordListProperty::measure(ChunkFileReader* r, uint64_t*)
{
    // The size test below is done in 64 bits, since a large count times 28 overflows 32 bits. A
    // count of 3 needs at least 84 bytes left.
    int32_t count = 0;
    ZEVO_CHECK_RESULT(r->readInt(&count));
    if (!ZEVO_ASSERT(count >= 0))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // Each record takes at least 28 bytes: a count the rest cannot hold is refused before allocating.
    if ((uint64_t)count * 28u > r->bytesLeft())
        return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
    ZEVO_CHECK_RESULT(value.resize(count));
    // The 28-byte test is only a lower bound: with 224 bytes left a count of 8 passes it, yet
    // 32-byte records would need 256, so each read is still checked.
    for (int32_t i = 0; i < count; i++)
        ZEVO_CHECK_RESULT(r->readBankHash(&value[i]));
    return ZEVO_OK;
}

ZEVO_RESULT HashRecordListProperty::set(const BankHashRecord* records, int count)
{
    copyFailed = count < 0 || value.resize(count) != ZEVO_OK;
    if (copyFailed) {
        value.clear();
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    }
    for (int i = 0; i < count; i++)
        value[i] = records[i];
    return ZEVO_OK;
}

} // namespace Zevo
