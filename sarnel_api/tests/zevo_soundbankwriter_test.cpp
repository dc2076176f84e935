/*
 * Exercises a SoundBankWriter, which sorts waveforms into pending sound banks by format, and the
 * OffsetStream that a container is written through. The writer tests share one path: recordOf
 * builds a settings record, assignWaveform copies it into a bank and stores the bank and subsound
 * numbers in the waveform, and the tests read both sides back. Two tests also compare the memory
 * pool's level before and after, so anything still held by the writer shows up as a difference.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_resourcemodel.h"
#include "zevo_soundbankwriter.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace Zevo;
using RuntimeAPI::SubSoundRecord;

namespace {

using SoundBanks = RuntimeTest::ModelsFixture;

// The record only borrows the name array, so the caller's array has to stay alive until
// assignWaveform has copied it.
SubSoundRecord recordOf(const char* const* names, uint32_t count, int32_t quality)
{
    SubSoundRecord record;
    record.fileNames = names;
    record.fileCount = count;
    record.flags = 0;
    record.quality = quality;
    record.sampleRate = 22050.0f;
    return record;
}

TEST_F(SoundBanks, WaveformsAreGroupedByFormatAndNumberedInOrder)
{
    SoundBankWriter writer(nullptr);
    BankWaveformResourceModel w[3];
    const char* names[3] = { "a.wav", "b.wav", "c.wav" };
    const uint32_t formats[3] = { 5, 7, 5 };
    // The quality 40 + i gives each record its own mark: the 42 found later can only have come
    // from the third waveform, "c.wav".
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(writer.assignWaveform(&w[i], formats[i], recordOf(&names[i], 1, 40 + i)), ZEVO_OK);

    // The third waveform has format 5 again, so it joins bank 0 as subsound 1 instead of opening a
    // third bank.
    struct Expected
    {
        uint32_t soundBank, subsound;
    } expected[3] = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w[i].mSource.mSoundBankIndex, expected[i].soundBank);
        EXPECT_EQ(w[i].mSource.mSubsoundIndex, expected[i].subsound);
    }
    ASSERT_EQ(writer.count(), 2);
    PendingSoundBank* first = writer.soundBank(0);
    PendingSoundBank* second = writer.soundBank(1);
    EXPECT_EQ(first->mFormat, 5u);
    EXPECT_EQ(first->mSoundBankIndex, 0);
    EXPECT_EQ(first->mEntryCount, 2);
    EXPECT_EQ(second->mFormat, 7u);
    EXPECT_EQ(second->mSoundBankIndex, 1);
    EXPECT_EQ(second->mEntryCount, 1);
    EXPECT_EQ(first->mTableSlotPosition, 0u);

    // The entries are copies: their names live in the writer, the settings pass through unchanged.
    const SubSoundRecord* c = first->entry(1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->fileCount, 1u);
    EXPECT_STREQ(c->fileNames[0], "c.wav");
    // Both levels have to differ from the caller's: the array of pointers and the text it points
    // at. A copy of the array alone would pass the first check and still depend on the caller's
    // string.
    EXPECT_NE(c->fileNames, &names[2]);
    EXPECT_NE(c->fileNames[0], names[2]);
    EXPECT_EQ(c->quality, 42);
    EXPECT_EQ(c->sampleRate, 22050.0f);
    // Two entries mean indices 0 and 1; the index one past the end gives null.
    EXPECT_EQ(first->entry(2), nullptr);
}

TEST_F(SoundBanks, AnAddedSampleBankTakesTheNextIndexButAssignmentKeepsToTheFirstOfAFormat)
{
    SoundBankWriter writer(nullptr);
    BankWaveformResourceModel a, b;
    const char* name = "a.wav";
    ASSERT_EQ(writer.assignWaveform(&a, 5, recordOf(&name, 1, 0)), ZEVO_OK);
    PendingSoundBank* table = nullptr;
    // Unlike assignWaveform, addSoundBank opens a new bank even though one of format 5 exists, so
    // two banks now share the format.
    ASSERT_EQ(writer.addSoundBank(5, &table), ZEVO_OK);
    EXPECT_EQ(table->mSoundBankIndex, 1);
    EXPECT_EQ(table->mList, &writer);
    ASSERT_EQ(writer.assignWaveform(&b, 5, recordOf(&name, 1, 0)), ZEVO_OK);
    EXPECT_EQ(b.mSource.mSoundBankIndex, 0u);
    EXPECT_EQ(b.mSource.mSubsoundIndex, 1u);
    // The second waveform went to bank 0 as subsound 1, so the added bank stays empty.
    EXPECT_EQ(table->mEntryCount, 0);

    ASSERT_EQ(writer.setNoSampleData(&b), ZEVO_OK);
    // The index fields are unsigned; the cast makes the "no sample data" mark readable as -1.
    EXPECT_EQ((int32_t)b.mSource.mSoundBankIndex, -1);
    EXPECT_EQ((int32_t)b.mSource.mSubsoundIndex, -1);
}

TEST_F(SoundBanks, ClearingGivesBackEveryCopy)
{
    // Taken before the writer exists, so that whatever the writer allocates counts as growth.
    const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
    SoundBankWriter writer(nullptr);
    BankWaveformResourceModel w;
    const char* names[2] = { "left.wav", "right.wav" };
    for (uint32_t format = 0; format < 4; format++)
        ASSERT_EQ(writer.assignWaveform(&w, format, recordOf(names, 2, 0)), ZEVO_OK);
    // Four distinct formats, 0 included, give four banks, each holding its own copies of both
    // names.
    ASSERT_EQ(writer.count(), 4);
    EXPECT_GT(gGlobals->mMemPool->getCurrentAlloced(), start);
    writer.clear();
    EXPECT_EQ(writer.count(), 0);
    EXPECT_EQ(writer.soundBank(0), nullptr);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    // The writer can be filled again after clearing, numbering from 0.
    ASSERT_EQ(writer.assignWaveform(&w, 9, recordOf(names, 1, 0)), ZEVO_OK);
    EXPECT_EQ(w.mSource.mSoundBankIndex, 0u);
}

TEST_F(SoundBanks, AllocationFailuresGive38WithTheirAssertionAndLeakNothing)
{
    // Allocations of one assignment into a new sample bank: the bank, the name array, each name, the node.
    struct Case
    {
        // From the second allocation on, the bank is already listed when the failure strikes,
        // hence a count of 1, but its entry count must still be 0.
        int failAt;
        const char* assertion;
        int soundBanks;
    } cases[] = {
        { 1, "_memory", 0 },
        { 2, "fileNames", 1 },
        { 3, "fileNames[i]", 1 },
        { 4, "fileNames[i]", 1 },
        { 5, "_memory", 1 },
    };
    const char* names[2] = { "left.wav", "right.wav" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        const unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        {
            // The writer lives in this inner scope, so a bank left behind by a failed assignment
            // is given back by its destructor before the pool level is compared.
            SoundBankWriter writer(nullptr);
            BankWaveformResourceModel w;
            ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
            RuntimeTest::PoolSpy spy;
            spy.failAt(c.failAt);
            EXPECT_EQ(writer.assignWaveform(&w, 3, recordOf(names, 2, 0)), ZEVO_ERR_MEMORY);
            EXPECT_TRUE(spy.failed());
            EXPECT_TRUE(log.contains(std::string("assertion: '") + c.assertion + "' failed"));
            EXPECT_EQ(writer.count(), c.soundBanks);
            if (c.soundBanks) {
                EXPECT_EQ(writer.soundBank(0)->mEntryCount, 0);
            }
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

TEST_F(SoundBanks, TheWindowStreamCountsFromTheContainersFirstByte)
{
    MemorySerializer output;
    const uint8_t head[40] = {};
    ASSERT_EQ(output.write(head, sizeof(head)), ZEVO_OK);
    // The window starts at byte 40 of the output, right behind the head, so its own position
    // begins at 0.
    OffsetStream window(&output, 40);
    uint64_t at = 99;
    ASSERT_EQ(window.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, 0u);
    const uint8_t body[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    ASSERT_EQ(window.write(body, sizeof(body)), ZEVO_OK);
    ASSERT_EQ(window.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, 8u);

    ASSERT_EQ(window.seek(2, 0), ZEVO_OK);
    unsigned int raw = 0;
    ASSERT_EQ(output.tell(&raw), ZEVO_OK);
    // Window position 2 is byte 40 + 2 = 42 of the output underneath.
    EXPECT_EQ(raw, 42u);
    // Mode 1 moves relative to the current position: 2 + 3 = 5, and the next step back by 4 ends
    // at 1.
    ASSERT_EQ(window.seek(3, 1), ZEVO_OK);
    ASSERT_EQ(window.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, 5u);
    ASSERT_EQ(window.seek(-4, 1), ZEVO_OK);
    ASSERT_EQ(window.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, 1u);
    // Before the file's start: refused, not wrapped.
    EXPECT_NE(window.seek(-100, 0), ZEVO_OK);

    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    EXPECT_EQ(window.seek(0, 2), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("assertion: 'mode != 2' failed"));
    // Neither refused seek has moved the stream: it still stands at 1.
    ASSERT_EQ(window.tell(&at), ZEVO_OK);
    EXPECT_EQ(at, 1u);
}

} // namespace
