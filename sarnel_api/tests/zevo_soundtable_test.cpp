// The audio table builder: sorting by key, the 24-bit index limit and the announced count.
#include "runtime_test_support.h"

#include "zevo_hash.h"
#include "zevo_soundtable.h"

using namespace Zevo;

TEST(SoundTableTest, FinalizeSortsKeysWithTheirIndices)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    SoundTable::Builder builder;
    ASSERT_EQ(builder.begin(4), ZEVO_OK);
    ASSERT_EQ(builder.add(5, 0), ZEVO_OK);
    ASSERT_EQ(builder.add(1, 1), ZEVO_OK);
    ASSERT_EQ(builder.add(3, 2), ZEVO_OK);
    // The key has its top bit set, so it sorts last only if keys are compared as unsigned; as a
    // signed number it would come first. Its index is the largest that fits in 24 bits.
    ASSERT_EQ(builder.add(0x8000000000000000ull, 0xFFFFFF), ZEVO_OK);
    SoundTable table;
    ASSERT_EQ(builder.finalize(7, &table), ZEVO_OK);
    EXPECT_EQ(table.mSoundBankIndex, 7u);
    ASSERT_EQ(table.count(), 4);
    const uint64_t keys[] = { 1, 3, 5, 0x8000000000000000ull };
    // The indices travel with their keys: key 1 was added second with index 1, and key 5 first
    // with index 0.
    const uint32_t indices[] = { 1, 2, 0, 0xFFFFFF };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(table.mKeys[i], keys[i]);
        EXPECT_EQ(table.mIndices[i].get(), indices[i]);
    }
    EXPECT_EQ(table.mIndices[3].b[0], 0xFF);
    EXPECT_EQ(table.mIndices[3].b[1], 0xFF);
    EXPECT_EQ(table.mIndices[3].b[2], 0xFF);
    EXPECT_EQ(table.verify(), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Writing audio table with 4 entries."));
    // Finalizing also empties the builder, both its entries and its write position.
    EXPECT_EQ(builder.mEntries.count(), 0);
    EXPECT_EQ(builder.mNextEntry, 0);
}

TEST(SoundTableTest, RefusedPairsWriteNothing)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    SoundTable::Builder builder;
    ASSERT_EQ(builder.begin(2), ZEVO_OK);
    // 0x1000000 is one more than 24 bits can hold. A refused index must not use up one of the two
    // announced places.
    EXPECT_EQ(builder.add(9, 0x1000000), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(builder.add(9, -1), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(builder.mNextEntry, 0);
    EXPECT_EQ(builder.add(hashString64("a"), 0), ZEVO_OK);
    EXPECT_EQ(builder.add(hashString64("b"), 1), ZEVO_OK);
    // begin announced two entries, so a third is refused although its index is valid, and the
    // first two remain usable.
    EXPECT_EQ(builder.add(hashString64("c"), 2), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(builder.mNextEntry, 2);
    EXPECT_TRUE(capture.contains("mNextEntry < mEntries.count()"));
    SoundTable table;
    ASSERT_EQ(builder.finalize(0, &table), ZEVO_OK);
    EXPECT_EQ(table.count(), 2);
}

TEST(SoundTableTest, EmptyBuilderLeavesTheTableEmptyAndLogs)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    SoundTable::Builder builder;
    ASSERT_EQ(builder.begin(0), ZEVO_OK);
    SoundTable table;
    EXPECT_EQ(builder.finalize(3, &table), ZEVO_OK);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(capture.contains("Writing audio table with 0 entries."));

    SoundTable broken;
    // A key without a matching index leaves the two arrays with different lengths, which verify
    // reports as a bad file.
    broken.mKeys.add(1);
    EXPECT_EQ(broken.verify(), ZEVO_ERR_FILE_BAD);
}
