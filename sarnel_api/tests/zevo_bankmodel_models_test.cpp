/*
 * Checks how banks share models through the repositories and who gives them back. A test lists
 * models in one or two banks, calls createModels() to enter them, looks at the live model and its
 * count, then unloads the banks in turn. After createModels() a bank's list points to the live
 * model, not to the copy it brought along. Each test ends by comparing the pool with its size at
 * the start, which shows that surplus copies are gone too.
 */
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_globals.h"
#include "zevo_mappingmodel.h"
#include "zevo_memory.h"
#include "zevo_repository.h"
#include "zevo_resourcemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

class BankModels : public RuntimeTest::ModelsFixture
{
protected:
    void SetUp() override
    {
        ModelsFixture::SetUp();
        // Read after the base fixture has set itself up, so its allocations belong to the starting
        // size.
        mStart = gGlobals->mMemPool->getCurrentAlloced();
    }

    RuntimeBankModel* newBank()
    {
        RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
        EXPECT_NE(bank, nullptr);
        return bank;
    }

    void listMapping(RuntimeBankModel* bank, uint32_t n)
    {
        ASSERT_EQ(bank->mModels[ModelType_Mapping].add(allocModel<MappingModel>(ZEVO_SRC, __LINE__, guid(n))), ZEVO_OK);
    }

    // source becomes the bank of the waveform's own source; passing null builds the copy that
    // cannot be merged.
    BankWaveformResourceModel* listWaveform(RuntimeBankModel* bank, uint32_t n, RuntimeBankModel* source)
    {
        BankWaveformResourceModel* w = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
        w->mID = guid(n);
        w->mSource.mBank = source;
        EXPECT_EQ(bank->mModels[ModelType_BankWaveformResource].add(w), ZEVO_OK);
        return w;
    }

    MappingModel* liveMapping(uint32_t n) { return mModels->repository<MappingModel>().find(guid(n), true); }

    // The listed models are released while the bank still holds the list that names them; only
    // then is the bank destroyed.
    void unload(RuntimeBankModel* bank)
    {
        EXPECT_EQ(bank->releaseModels(), ZEVO_OK);
        destroyModel(bank);
    }

    /// Every model and copy gone; the repositories' grown tables are compacted first.
    void expectPoolAtStart()
    {
        ASSERT_EQ(mModels->trimRepositories(), ZEVO_OK);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), mStart);
    }

    unsigned int mStart = 0;
};

TEST_F(BankModels, SharedIdsAreCountedOncePerBankAndTheCopyIsDestroyed)
{
    RuntimeBankModel* a = newBank();
    RuntimeBankModel* b = newBank();
    listMapping(a, 1);
    listMapping(a, 2);
    listMapping(b, 2);
    listMapping(b, 2); // one bank naming an id twice holds it twice
    ASSERT_EQ(a->createModels(), ZEVO_OK);
    ASSERT_EQ(b->createModels(), ZEVO_OK);

    MappingModel* shared = liveMapping(2);
    ASSERT_NE(shared, nullptr);
    // One count for the entry in a and two for those in b. Unloading b gives back its two, which
    // leaves 1 below.
    EXPECT_EQ(shared->getRefCount(), 3);
    EXPECT_EQ(a->mModels[ModelType_Mapping][1], shared);
    EXPECT_EQ(b->mModels[ModelType_Mapping][0], shared);
    EXPECT_EQ(b->mModels[ModelType_Mapping][1], shared);
    EXPECT_EQ(liveMapping(1)->getRefCount(), 1);

    unload(b);
    EXPECT_EQ(liveMapping(2)->getRefCount(), 1);
    unload(a);
    EXPECT_EQ(liveMapping(1), nullptr);
    EXPECT_EQ(liveMapping(2), nullptr);
    expectPoolAtStart();
}

TEST_F(BankModels, ModelsNeverEnteredAreDestroyedByRelease)
{
    // createModels() is not called here, so the bank is still the only holder of these models and
    // its release has to destroy them.
    RuntimeBankModel* bank = newBank();
    listMapping(bank, 5);
    listMapping(bank, 6);
    unload(bank);
    EXPECT_EQ(liveMapping(5), nullptr);
    expectPoolAtStart();
}

TEST_F(BankModels, FailedMergeListsTheLiveModelSoUnloadGivesItsCountBack)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    RuntimeBankModel* a = newBank();
    RuntimeBankModel* b = newBank();
    listWaveform(a, 9, a);
    listWaveform(b, 9, nullptr); // a copy without a bank cannot be folded in
    ASSERT_EQ(a->createModels(), ZEVO_OK);
    EXPECT_EQ(b->createModels(), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("assertion: 'model->mSource.mBank != 0' failed"));

    BankWaveformResourceModel* live = mModels->repository<BankWaveformResourceModel>().find(guid(9), true);
    ASSERT_NE(live, nullptr);
    // The failed merge has still counted b, and b's list names the live model. Unloading b
    // therefore takes the count from 2 to 1 instead of leaving it too high.
    EXPECT_EQ(live->getRefCount(), 2);
    EXPECT_EQ(b->mModels[ModelType_BankWaveformResource][0], live);
    unload(b);
    EXPECT_EQ(live->getRefCount(), 1);
    unload(a);
    EXPECT_EQ(mModels->repository<BankWaveformResourceModel>().find(guid(9), true), nullptr);
    expectPoolAtStart();
}

TEST_F(BankModels, WaveformsSharedByBanksKeepTheOtherBanksSource)
{
    RuntimeBankModel* a = newBank();
    RuntimeBankModel* b = newBank();
    listWaveform(a, 3, a);
    listWaveform(b, 3, b);
    ASSERT_EQ(a->createModels(), ZEVO_OK);
    ASSERT_EQ(b->createModels(), ZEVO_OK);
    BankWaveformResourceModel* live = mModels->repository<BankWaveformResourceModel>().find(guid(3), true);
    ASSERT_NE(live, nullptr);
    // The live model came from a, and the entry in this list is the source b added. Once a is
    // unloaded, source() has to name b, or it would point to a destroyed bank.
    ASSERT_EQ(live->mSourceList.count(), 1);
    unload(a);
    ASSERT_NE(live->source(), nullptr);
    EXPECT_EQ(live->source()->mBank, b);
    unload(b);
    expectPoolAtStart();
}

} // namespace
