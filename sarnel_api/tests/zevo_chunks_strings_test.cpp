#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_chunks_strings.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_radixtree.h"
#include "zevo_soundtable.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

U24 u24(uint32_t v)
{
    U24 u;
    u.set(v);
    return u;
}

/// A bank whose path table holds "ab" for guid(1) and "ac" for guid(2), and a two-entry sound table.
RuntimeBankModel* makeBank()
{
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, nullptr);
    StringTable* t = allocModel<StringTable>(ZEVO_SRC, __LINE__);
    // Root 0 -> node 1 "a" -> nodes 2 "b" (guid 0) and 3 "c" (guid 1).
    t->mNodes.add(PackedNode{ 0xFFFFFFu, (1u << 24) | 1u });
    t->mNodes.add(PackedNode{ ((uint32_t)'a' << 24) | 0u, (2u << 24) | 2u });
    // The id run is sorted: guid(2) sorts before guid(1).
    t->mNodes.add(PackedNode{ ((uint32_t)'b' << 24) | 2u, 1u });
    t->mNodes.add(PackedNode{ ((uint32_t)'c' << 24) | 4u, 0u });
    t->mGuids.add(guid(2));
    t->mGuids.add(guid(1));
    t->mBlob.append("a\0b\0c\0", 6);
    t->mLeafIndices.add(u24(3));
    t->mLeafIndices.add(u24(2));
    for (uint32_t parent : { 0xFFFFFFu, 0u, 1u, 1u })
        t->mParentIndices.add(u24(parent));
    bank->mStringTable = t;
    SoundTable* s = allocModel<SoundTable>(ZEVO_SRC, __LINE__);
    s->mSoundBankIndex = 2;
    s->mKeys.add(0x10);
    s->mKeys.add(0xFFFFFFFF00000000ull);
    s->mIndices.add(u24(7));
    s->mIndices.add(u24(0xFFFFFF));
    bank->mSoundTable = s;
    return bank;
}

Bytes write(RuntimeBankModel* bank, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    EXPECT_EQ(serializeStringData(&stream, bank), ZEVO_OK);
    EXPECT_EQ(serializeSoundTable(&stream, bank), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, RuntimeBankModel* bank)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    ZEVO_CHECK_RESULT(serializeStringData(&stream, bank));
    return serializeSoundTable(&stream, bank);
}

std::string pathOf(RuntimeBankModel* bank, uint32_t n)
{
    char buffer[32] = {};
    int needed = 0;
    if (!bank->mStringTable || bank->mStringTable->lookupPath(guid(n), buffer, sizeof(buffer), &needed) != ZEVO_OK)
        return "?";
    return buffer;
}

TEST(StringDataChunks, RoundTripAtEveryVersion)
{
    RuntimeBankModel* original = makeBank();
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        Bytes first = write(original, version);
        RuntimeBankModel back(nullptr);
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        EXPECT_EQ(write(&back, version), first);
        EXPECT_EQ(pathOf(&back, 1), "ab");
        EXPECT_EQ(pathOf(&back, 2), "ac");
        EXPECT_EQ(back.mStringTable->mParentIndices[0].get(), 0xFFFFFFu) << "none survives the i32 form";
        if (version < 45) {
            EXPECT_EQ(back.mSoundTable, nullptr);
            continue;
        }
        ASSERT_NE(back.mSoundTable, nullptr);
        EXPECT_EQ(back.mSoundTable->mSoundBankIndex, 2u);
        ASSERT_EQ(back.mSoundTable->mKeys.count(), 2);
        EXPECT_EQ(back.mSoundTable->mKeys[1], 0xFFFFFFFF00000000ull);
        EXPECT_EQ(back.mSoundTable->mIndices[1].get(), 0xFFFFFFu);
    }
    destroyModel(original);
}

TEST(StringDataChunks, EmptyTablesAreEmptyChunks)
{
    RuntimeBankModel empty(nullptr);
    Bytes file = write(&empty, 88);
    EXPECT_EQ(file, riff("QRX ", join({ fmt(88, 86), chunk("STDT", {}), chunk("STBL", {}) })));
    RuntimeBankModel back(nullptr);
    ASSERT_EQ(read(file, &back), ZEVO_OK);
    EXPECT_EQ(back.mStringTable, nullptr);
    EXPECT_EQ(back.mSoundTable, nullptr);
    EXPECT_EQ(write(&empty, 44), riff("QRX ", join({ fmt(44, 44), chunk("STDT", {}) }))) << "no STBL before 45";
}

TEST(StringDataChunks, DamageAndUnknownTypes)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    RuntimeBankModel* original = makeBank();
    Bytes good = write(original, 88);
    destroyModel(original);
    auto find = [&](const char* id) {
        for (size_t i = 0; i + 4 <= good.size(); i++)
            if (memcmp(&good[i], id, 4) == 0)
                return i + 8; // the chunk's data
        return (size_t)0;
    };
    const size_t stdt = find("STDT"), stbl = find("STBL");
    // STDT: type 4, nodes control 2 + prefix 2 + 4 x 8, guids control 2 + prefix 2 + 2 x 16, blob count 2 + 6.
    const size_t blobCount = stdt + 4 + 4 + 32 + 4 + 32;
    const size_t firstKeyInfo = stdt + 4 + 4 + 8; // node 1's key offset, low byte
    // STBL: type 4, bank index 4, key count 2 + 16, index count 2.
    const size_t indexCount = stbl + 4 + 4 + 2 + 16;
    struct Case
    {
        const char* name;
        size_t offset;
        uint8_t value;
        ZEVO_RESULT result;
        const char* logged;
    } cases[] = {
        { "unknown string table type", stdt, 7, ZEVO_OK, "Skipping unknown string table type (7) and continuing loading.\n" },
        { "unknown sound table type", stbl, 5, ZEVO_OK, "Skipping unknown sound table type (5) and continuing loading.\n" },
        { "sound table type 0", stbl, 0, ZEVO_ERR_FILE_BAD, "Unsupported sound table type (0)\n" },
        { "key and index counts differ", indexCount, 1, ZEVO_ERR_FILE_BAD, "mKeys.count() == mIndices.count()" },
        { "key offset past the blob", firstKeyInfo, 6, ZEVO_ERR_FILE_BAD, "node->keyOffset() <" },
        { "blob longer than its chunk", blobCount + 1, 0x40, ZEVO_ERR_FILE_CHUNK_END, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Bytes file = good;
        file[c.offset] = c.value;
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            RuntimeBankModel back(nullptr);
            EXPECT_EQ(read(file, &back), c.result);
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

} // namespace
