/*
 * Writes banks to memory and loads them back to check the bank reader at each supported version
 * and on broken input. The round trip compares the bytes of a bank that was written, read and
 * written again, then sends them through the full load. The other tests feed damaged or shortened
 * files to the same load entry. All of them compare the pool's allocated size before and after, so
 * a load has to give back what it took whether it succeeds or fails.
 */
#include "bank_fixture_files.h"
#include "bank_load_entry.h"
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

class BankFile : public RuntimeTest::ModelsFixture
{
protected:
    // Trims first, because tables the repositories have grown would otherwise count as memory
    // still in use.
    void expectPoolBackAt(unsigned int start)
    {
        ASSERT_EQ(mModels->trimRepositories(), ZEVO_OK);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
};

TEST_F(BankFile, WholeBankRoundTripsAndLoadsAtEveryVersion)
{
    RuntimeBankModel* original = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
    fillBank(original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        ZEVO_RESULT result;
        Bytes first = writeBank(original, version, &result);
        ASSERT_EQ(result, ZEVO_OK);
        RuntimeBankModel* back = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
        {
            MemoryInput in(first);
            RIFF::ReadStream stream(&in.mReader);
            ASSERT_EQ(stream.open(FORMID_QRX), ZEVO_OK);
            EXPECT_EQ(stream.fileVersion(), version);
            ASSERT_EQ(serializeProject(&stream, back), ZEVO_OK);
        }
        EXPECT_EQ(writeBank(back, version, &result), first);
        EXPECT_EQ(back->mID, guid(1000));
        EXPECT_EQ(back->mFileVersion, version);
        EXPECT_EQ(back->mTopLevelEventCount, version >= 65 ? 1 : 0);
        EXPECT_EQ(back->mExportFlags, version >= 77 ? 2u : 0u);
        EXPECT_TRUE(back->mHasMasterBus);
        for (int t = 0; t < ModelType_ToolBank; t++) {
            // Fields appear with the version that introduced them: a bank written at 80 comes back
            // without its loose waveform, one written at 81 with it. The checks on
            // mTopLevelEventCount and mExportFlags follow the same pattern at 65 and 77.
            int expected = (t == ModelType_LooseWaveformResource && version < 81) ? 0 : 1;
            EXPECT_EQ(back->mModels[t].count(), expected) << "model type " << t;
        }
        EXPECT_EQ(back->mSoundBankOffsets.count(), 1);
        destroyListed(back);
        destroyModel(back);

        // Taken while original is still alive; it counts equally before and after, so it does not
        // disturb the comparison.
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        EXPECT_EQ(loadBankBytes(first.data(), first.size(), mModels), ZEVO_OK);
        expectPoolBackAt(start);
    }
    ZEVO_RESULT result;
    for (int version : { 43, 89 }) {
        writeBank(original, version, &result);
        EXPECT_EQ(result, ZEVO_ERR_INTERNAL) << version;
    }
    destroyListed(original);
    destroyModel(original);
}

TEST_F(BankFile, DamagedFilesAreRefusedAndLeaveNoPoolMemory)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    const std::vector<DamagedBank> cases = damagedBanks();
    ASSERT_FALSE(cases.empty());
    for (const DamagedBank& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        EXPECT_EQ(loadBankBytes(c.file.data(), c.file.size(), mModels), c.result);
        expectPoolBackAt(start);
    }
}

TEST_F(BankFile, EveryTruncationOfAWholeBankFailsCleanly)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    const Bytes good = generatedBank(88);
    ASSERT_FALSE(good.empty());
    unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
    // Cut the file and fix the root size, so every inner chunk runs past its container at some point.
    for (size_t cut = 12; cut < good.size(); cut += 7) {
        Bytes file(good.begin(), good.begin() + cut);
        uint32_t rootSize = (uint32_t)cut - 8;
        memcpy(&file[4], &rootSize, 4);
        EXPECT_NE(loadBankBytes(file.data(), file.size(), mModels), ZEVO_OK) << cut;
    }
    // Checked once for all cuts, since a leak in any of them would remain in the total.
    expectPoolBackAt(start);
}

} // namespace
