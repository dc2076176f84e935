/*
 * Loads and saves the two lookup tables of a bank, the string table in "STDT" and the sound table
 * in "STBL". Each chunk is either empty, meaning that there is no table, or starts with a type
 * number that selects the layout of the rest. Reading hangs a new table on the bank before filling
 * it, so an error halfway leaves it owned by the bank. Unknown higher types are logged and passed
 * over, and the load goes on.
 */
#include "zevo_chunks_strings.h"

#include "zevo_bankmodel.h"
#include "zevo_radixtree.h"
#include "zevo_soundtable.h"

namespace Zevo {

namespace {

const uint32_t ID_STDT = RIFF::fourCC("STDT");
const uint32_t ID_STBL = RIFF::fourCC("STBL");
const int STRING_TYPE_1_VERSION = 47;
const int SOUND_TABLE_VERSION = 45;
// Marks "no index" in the 24-bit form, where all bits are set.
const uint32_t NO_INDEX = 0xFFFFFF;

template <typename Stream> ZEVO_RESULT serializeNode(Stream* stream, PackedNode* node)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&node->keyInfo));
    return ZEVO_TRACE(stream->serializeU32(&node->childInfo));
}

// Gives `serializeGuid` the free function form that `serializeArray` takes as its element
// callback.
template <typename Stream> ZEVO_RESULT serializeGuidElement(Stream* stream, ZEVO_GUID* id)
{
    return ZEVO_TRACE(stream->serializeGuid(id));
}

// Type 0 keeps index runs as i32 with -1 for none; in memory they are 24-bit.
ZEVO_RESULT readLegacyIndices(RIFF::ReadStream* stream, DynamicArray<U24>* indices)
{
    // Masking keeps the low 24 bits: 5 stays 5, and -1 (0xFFFFFFFF) becomes 0xFFFFFF, which is
    // `NO_INDEX`.
    DynamicArray<int32_t> wide;
    ZEVO_CHECK_RESULT(stream->serializeRun(&wide));
    ZEVO_CHECK_RESULT(indices->resize(wide.count()));
    for (int i = 0; i < wide.count(); i++)
        (*indices)[i].set((uint32_t)wide[i] & 0xFFFFFFu);
    return ZEVO_OK;
}

ZEVO_RESULT writeLegacyIndices(RIFF::WriteStream* stream, DynamicArray<U24>* indices)
{
    DynamicArray<int32_t> wide;
    ZEVO_CHECK_RESULT(wide.resize(indices->count()));
    for (int i = 0; i < indices->count(); i++) {
        uint32_t v = (*indices)[i].get();
        // The reverse of the mask: 0xFFFFFF has to be turned back into -1, since a plain cast
        // would store 16777215.
        wide[i] = v == NO_INDEX ? -1 : (int32_t)v;
    }
    return ZEVO_TRACE(stream->serializeRun(&wide));
}

} // namespace

ZEVO_RESULT serializeStringData(RIFF::ReadStream* stream, RuntimeBankModel* bank)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_STDT));
    // An empty chunk leaves `mStringTable` as it is.
    if (chunk.mSize != 0) {
        uint32_t type = 0;
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        // Types 0 and 1 differ only in the last two runs, 32-bit indices against 24-bit ones;
        // nodes, GUIDs and text come first in both.
        if (type <= 1) {
            StringTable* table = allocModel<StringTable>(ZEVO_SRC, __LINE__);
            if (!table) {
                ZEVO_ASSERT_FAILED("_memory");
                return ZEVO_ERR_MEMORY;
            }
            bank->mStringTable = table; // the bank frees it whatever happens next
            ZEVO_CHECK_RESULT(stream->serializeArray(&table->mNodes, serializeNode<RIFF::ReadStream>, true));
            ZEVO_CHECK_RESULT(stream->serializeArray(&table->mGuids, serializeGuidElement<RIFF::ReadStream>, true));
            ZEVO_CHECK_RESULT(stream->serializeRun(&table->mBlob));
            if (type == 1) {
                ZEVO_CHECK_RESULT(stream->serializeRun(&table->mLeafIndices));
                ZEVO_CHECK_RESULT(stream->serializeRun(&table->mParentIndices));
            } else {
                ZEVO_CHECK_RESULT(readLegacyIndices(stream, &table->mLeafIndices));
                ZEVO_CHECK_RESULT(readLegacyIndices(stream, &table->mParentIndices));
            }
            // The checks run on the complete table and before `indexLeaves`, so the leaf index is
            // built only from data that passed them.
            ZEVO_CHECK_RESULT(table->verify());
            ZEVO_CHECK_RESULT(table->indexLeaves());
        } else {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "RuntimeBankModel::serializeStringData",
                     "Skipping unknown string table type (%d) and continuing loading.\n", (int)type);
        }
    }
    // Also closes a chunk of unknown type, of which only the type number was read.
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

ZEVO_RESULT serializeStringData(RIFF::WriteStream* stream, RuntimeBankModel* bank)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_STDT));
    StringTable* table = bank->mStringTable;
    // A missing table and one without nodes are both written as an empty chunk, so after loading
    // neither gives a table.
    if (table && table->nodeCount() > 0) {
        // Version 46 gets type 0 and version 47 type 1. In memory the indices are 24-bit in either
        // case, and only the older type needs the conversion.
        uint32_t type = stream->fileVersion() >= STRING_TYPE_1_VERSION ? 1 : 0;
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        ZEVO_CHECK_RESULT(stream->serializeArray(&table->mNodes, serializeNode<RIFF::WriteStream>, true));
        ZEVO_CHECK_RESULT(stream->serializeArray(&table->mGuids, serializeGuidElement<RIFF::WriteStream>, true));
        ZEVO_CHECK_RESULT(stream->serializeRun(&table->mBlob));
        if (type == 1) {
            ZEVO_CHECK_RESULT(stream->serializeRun(&table->mLeafIndices));
            ZEVO_CHECK_RESULT(stream->serializeRun(&table->mParentIndices));
        } else {
            ZEVO_CHECK_RESULT(writeLegacyIndices(stream, &table->mLeafIndices));
            ZEVO_CHECK_RESULT(writeLegacyIndices(stream, &table->mParentIndices));
        }
    }
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

ZEVO_RESULT serializeSoundTable(RIFF::ReadStream* stream, RuntimeBankModel* bank)
{
    // Older files have no "STBL" at all, so the function must return before trying to open one.
    if (stream->fileVersion() < SOUND_TABLE_VERSION)
        return ZEVO_OK;
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_STBL));
    if (chunk.mSize != 0) {
        uint32_t type = 0;
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        // Type 0 stops the load with an error, unlike types above 1, which are only skipped with a
        // warning.
        if (type == 0) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "RuntimeBankModel::serializeSoundTable",
                     "Unsupported sound table type (%d)\n", (int)type);
            return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
        }
        if (type == 1) {
            SoundTable* table = allocModel<SoundTable>(ZEVO_SRC, __LINE__);
            if (!table) {
                ZEVO_ASSERT_FAILED("_memory");
                return ZEVO_ERR_MEMORY;
            }
            bank->mSoundTable = table;
            ZEVO_CHECK_RESULT(stream->serializeU32(&table->mSoundBankIndex));
            // Keys are 8 bytes: a run of them is read as twice as many 4-byte halves.
            uint32_t keys = 0;
            ZEVO_CHECK_RESULT(stream->serializeX16(&keys));
            // The count comes from the file and is checked before memory is reserved for it. The
            // product needs 64 bits: 0x20000000 keys of 8 bytes make 2^32, which would wrap to 0
            // in 32 bits and pass the test.
            if ((uint64_t)keys * 8 > stream->reader()->remaining())
                return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
            ZEVO_CHECK_RESULT(table->mKeys.resize((int)keys));
            if (keys)
                ZEVO_CHECK_RESULT(stream->serializeBytes(table->mKeys.data(), keys * 8));
            ZEVO_CHECK_RESULT(stream->serializeRun(&table->mIndices));
            // Keys and indices belong together by position, so a file whose two runs differ in
            // length is rejected.
            if (table->mKeys.count() != table->mIndices.count()) {
                ZEVO_ASSERT_FAILED("mKeys.count() == mIndices.count()");
                return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
            }
        } else {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "RuntimeBankModel::serializeSoundTable",
                     "Skipping unknown sound table type (%d) and continuing loading.\n", (int)type);
        }
    }
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

ZEVO_RESULT serializeSoundTable(RIFF::WriteStream* stream, RuntimeBankModel* bank)
{
    if (stream->fileVersion() < SOUND_TABLE_VERSION)
        return ZEVO_OK;
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_STBL));
    SoundTable* table = bank->mSoundTable;
    // An empty table is treated like none, and the chunk is written without even a type.
    if (table && !table->isEmpty()) {
        // The one type that the reader loads.
        uint32_t type = 1;
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        ZEVO_CHECK_RESULT(stream->serializeU32(&table->mSoundBankIndex));
        // The count and the raw key bytes are written by hand here, matching the reader, which
        // needs the count on its own for its size check.
        uint32_t keys = (uint32_t)table->mKeys.count();
        ZEVO_CHECK_RESULT(stream->serializeX16(&keys));
        if (keys)
            ZEVO_CHECK_RESULT(stream->serializeBytes(table->mKeys.data(), keys * 8));
        ZEVO_CHECK_RESULT(stream->serializeRun(&table->mIndices));
    }
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

} // namespace Zevo
