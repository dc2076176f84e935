/*
 * Exercises the string table of a tool bank model: sorting by id, ownership of the path text, and
 * the state left behind when an allocation fails. Entries go in through addString, which marks the
 * table dirty; sortStrings and clearStrings take that mark away. Leaks show up as a difference
 * between the global pool's allocated byte count and one taken earlier.
 */
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace Zevo;
using RuntimeTest::guid;
using RuntimeTest::guidFromWords;

namespace {

using ToolBankStrings = RuntimeTest::ModelsFixture;

TEST_F(ToolBankStrings, SortingFollowsTheIdsBytesNotTheirPrintedForm)
{
    ToolBankModel bank(guid(1));
    // Printed, 00000100-... comes after 00000001-...; stored lowest byte first, it comes before.
    const ZEVO_GUID printedLater = guidFromWords(0x00000100u, 0, 0, 0);
    const ZEVO_GUID printedEarlier = guidFromWords(0x00000001u, 0, 0, 0);
    // 0xFF is the highest first byte, so this id must come last. A comparison of signed bytes
    // would read it as -1 and put it first.
    const ZEVO_GUID high = guidFromWords(0x000000FFu, 0, 0, 0); // first byte 0xFF
    // The strings are added in exactly the reverse of the sorted order, so a sort that moves
    // nothing fails below.
    ASSERT_EQ(bank.addString(high, "event:/c"), ZEVO_OK);
    ASSERT_EQ(bank.addString(printedEarlier, "event:/b"), ZEVO_OK);
    ASSERT_EQ(bank.addString(printedLater, "event:/a"), ZEVO_OK);
    EXPECT_TRUE(bank.mStringsDirty);

    ASSERT_EQ(bank.sortStrings(), ZEVO_OK);
    EXPECT_FALSE(bank.mStringsDirty);
    ASSERT_EQ(bank.mStrings.count(), 3);
    EXPECT_EQ(memcmp(&bank.mStrings[0].id, &printedLater, sizeof(ZEVO_GUID)), 0);
    EXPECT_STREQ(bank.mStrings[0].path, "event:/a");
    EXPECT_EQ(memcmp(&bank.mStrings[1].id, &printedEarlier, sizeof(ZEVO_GUID)), 0);
    EXPECT_STREQ(bank.mStrings[1].path, "event:/b");
    EXPECT_STREQ(bank.mStrings[2].path, "event:/c");
}

TEST_F(ToolBankStrings, PathsAreCopiesThatClearingAndDestructionGiveBack)
{
    const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
    {
        ToolBankModel bank(guid(1));
        char path[] = "bus:/music";
        ASSERT_EQ(bank.addString(guid(2), path), ZEVO_OK);
        path[0] = 'X';
        EXPECT_STREQ(bank.mStrings[0].path, "bus:/music");
        EXPECT_NE(bank.mStrings[0].path, path);

        ASSERT_EQ(bank.clearStrings(), ZEVO_OK);
        EXPECT_EQ(bank.mStrings.count(), 0);
        EXPECT_FALSE(bank.mStringsDirty);
        // The count was taken before the bank was constructed, so equality here means a live,
        // cleared bank holds no pool memory: the array's storage has gone back along with the path
        // copy.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);

        // Clearing an empty table succeeds and leaves it clean.
        bank.mStringsDirty = true;
        EXPECT_EQ(bank.clearStrings(), ZEVO_OK);
        EXPECT_FALSE(bank.mStringsDirty);

        // This string and the event are left in place so that the destructor has something to
        // free.
        ASSERT_EQ(bank.addString(guid(3), "vca:/dialogue"), ZEVO_OK);
        ASSERT_EQ(bank.mEvents.add(guid(4)), ZEVO_OK);
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
}

TEST_F(ToolBankStrings, AFailedCopyOrGrowthAddsNothing)
{
    ToolBankModel bank(guid(1));
    const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
    // Adding to an empty table allocates twice, for the path copy and for the array's growth.
    // Checking spy.failed() proves that the second allocation really took place.
    for (int failAt : { 1, 2 }) {
        SCOPED_TRACE(failAt);
        RuntimeTest::PoolSpy spy;
        spy.failAt(failAt);
        EXPECT_EQ(bank.addString(guid(2), "event:/x"), ZEVO_ERR_MEMORY);
        EXPECT_TRUE(spy.failed());
        EXPECT_EQ(bank.mStrings.count(), 0);
        EXPECT_FALSE(bank.mStringsDirty);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

} // namespace
