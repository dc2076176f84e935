#include "zevo_asynccommand.h"
#include "zevo_asynccommandbuffer.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

using namespace Zevo;

namespace {

/// A record of `size` bytes whose payload is its sequence number.
void writeRecord(void* at, int size, int number)
{
    memset(at, 0, (size_t)size);
    memcpy(at, &size, sizeof(int));
    memcpy((char*)at + 8, &number, sizeof(int));
}

/// Reserves, writes and ends one record; false when it did not fit.
bool put(AsyncCommandBuffer& buffer, int size, int number, int endSize = -1)
{
    void* record = nullptr;
    void* filler = nullptr;
    int fillerSize = 0;
    if (buffer.beginWrite(size, &record, &filler, &fillerSize) != ZEVO_OK)
        return false;
    if (fillerSize > 0)
        writeRecord(filler, fillerSize, -1);
    writeRecord(record, endSize < 0 ? size : endSize, number);
    buffer.endWrite(endSize < 0 ? size : endSize);
    return true;
}

/// Every record of one read, fillers (number -1) left out.
std::vector<int> readAll(AsyncCommandBuffer& buffer)
{
    std::vector<int> numbers;
    AsyncCommandBuffer::ReadInfo read;
    int bytes = 0;
    if (!buffer.beginRead(&read, &bytes))
        return numbers;
    bool more = true;
    while (more) {
        int size = 0, number = 0;
        memcpy(&size, read.mStartPtr, sizeof(int));
        memcpy(&number, read.mStartPtr + 8, sizeof(int));
        if (number != -1)
            numbers.push_back(number);
        more = read.advance(size);
    }
    buffer.endRead();
    return numbers;
}

TEST(CommandBuffer, TheSizeMustBeAPowerOfTwo)
{
    AsyncCommandBuffer buffer;
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(buffer.init(1000), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("Command buffer size must be power of 2"));
    AsyncCommandBuffer good;
    EXPECT_EQ(good.init(1024), ZEVO_OK);
    EXPECT_EQ(good.capacity(), 1024);
    AsyncCommandBuffer::ReadInfo read;
    int bytes = 7;
    EXPECT_FALSE(good.beginRead(&read, &bytes)) << "nothing committed";
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(good.pendingReadCount(), 0);
}

TEST(CommandBuffer, ARecordThatDoesNotFitAtTheEndStartsAtZeroBehindAFiller)
{
    AsyncCommandBuffer buffer;
    ASSERT_EQ(buffer.init(1024), ZEVO_OK);
    // Write position 1008 with nothing unread.
    ASSERT_TRUE(put(buffer, 1008, 0));
    buffer.commitWrites();
    EXPECT_EQ(readAll(buffer), std::vector<int> { 0 });
    void* record = nullptr;
    void* filler = nullptr;
    int fillerSize = 0;
    ASSERT_EQ(buffer.beginWrite(32, &record, &filler, &fillerSize), ZEVO_OK);
    EXPECT_EQ(fillerSize, 16);
    EXPECT_EQ(filler, buffer.data() + 1008);
    EXPECT_EQ(record, buffer.data());
    writeRecord(filler, 16, -1);
    writeRecord(record, 32, 1);
    buffer.endWrite(32);
    EXPECT_EQ(buffer.curWriteCount(), 1008 + 48);
    buffer.commitWrites();
    EXPECT_EQ(readAll(buffer), std::vector<int> { 1 });
}

TEST(CommandBuffer, AReadAcrossTheEndHasTwoSpans)
{
    AsyncCommandBuffer buffer;
    ASSERT_EQ(buffer.init(1024), ZEVO_OK);
    ASSERT_TRUE(put(buffer, 992, 0));
    buffer.commitWrites();
    readAll(buffer);
    ASSERT_TRUE(put(buffer, 32, 1));
    ASSERT_TRUE(put(buffer, 48, 2));
    buffer.commitWrites();
    AsyncCommandBuffer::ReadInfo read;
    int bytes = 0;
    ASSERT_TRUE(buffer.beginRead(&read, &bytes));
    EXPECT_EQ(bytes, 80);
    EXPECT_EQ(read.mStartPtr, buffer.data() + 992);
    EXPECT_EQ(read.mEndPtr, buffer.data() + 1024);
    EXPECT_EQ(read.mWrapStartPtr, buffer.data());
    EXPECT_EQ(read.mWrapEndPtr, buffer.data() + 48);
    EXPECT_TRUE(read.advance(32));
    EXPECT_EQ(read.mStartPtr, buffer.data()) << "the second span";
    EXPECT_FALSE(read.advance(48));
    buffer.endRead();
}

TEST(CommandBuffer, AnEndedWriteSmallerThanItsReservationFreesTheRest)
{
    AsyncCommandBuffer buffer;
    ASSERT_EQ(buffer.init(1024), ZEVO_OK);
    ASSERT_TRUE(put(buffer, 544, 0, 48));
    ASSERT_TRUE(put(buffer, 960, 1, 64)) << "the 496 unused bytes are free again";
    EXPECT_EQ(buffer.curWriteCount(), 112);
    // A reservation that is never ended gives its bytes to the next one.
    void* record = nullptr;
    void* filler = nullptr;
    int fillerSize = 0;
    ASSERT_EQ(buffer.beginWrite(64, &record, &filler, &fillerSize), ZEVO_OK);
    void* again = nullptr;
    ASSERT_EQ(buffer.beginWrite(64, &again, &filler, &fillerSize), ZEVO_OK);
    EXPECT_EQ(again, record);
    buffer.commitWrites();
    EXPECT_EQ(readAll(buffer), (std::vector<int> { 0, 1 }));
}

TEST(CommandBuffer, AFullBufferRefusesUntilItGrowsAndGrowingKeepsTheUnpublishedTail)
{
    AsyncCommandBuffer buffer;
    ASSERT_EQ(buffer.init(1024), ZEVO_OK);
    // Start at 512 so that the data wraps.
    ASSERT_TRUE(put(buffer, 512, 100));
    buffer.commitWrites();
    readAll(buffer);
    int number = 0;
    for (; number < 8; number++)
        ASSERT_TRUE(put(buffer, 64, number));
    buffer.commitWrites(); // records 0 to 7 are published
    for (; number < 16; number++)
        ASSERT_TRUE(put(buffer, 64, number));
    void* record = nullptr;
    void* filler = nullptr;
    int fillerSize = 0;
    EXPECT_EQ(buffer.beginWrite(16, &record, &filler, &fillerSize), ZEVO_ERR_TRUNCATED) << "full";
    ASSERT_EQ(buffer.grow(), ZEVO_OK);
    EXPECT_EQ(buffer.capacity(), 2048);
    EXPECT_EQ(buffer.curReadCount(), 0);
    EXPECT_EQ(buffer.curWriteCount(), 1024);
    EXPECT_EQ(buffer.committedWriteCount(), 512);
    EXPECT_EQ(readAll(buffer), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 })) << "the unpublished half stays unseen";
    ASSERT_TRUE(put(buffer, 64, number));
    buffer.commitWrites();
    EXPECT_EQ(readAll(buffer), (std::vector<int> { 8, 9, 10, 11, 12, 13, 14, 15, 16 }));
}

// The writer grows a full buffer while the reader has a read open (the update carrying out its batch): the
// open read's records stay where the reader has them and read back whole, the records written meanwhile come
// in the next read, and the buffer goes on wrapping, each way the read and the wrap fall (grown once or
// twice during one read).
TEST(CommandBuffer, GrowingWhileAReadIsOpenLeavesTheReadsRecordsInPlace)
{
    for (int before : { 0, 512, 960 }) {
        for (int grows : { 1, 2 }) {
            SCOPED_TRACE(testing::Message() << before << " bytes read before, grown " << grows << " times");
            AsyncCommandBuffer buffer;
            ASSERT_EQ(buffer.init(1024), ZEVO_OK);
            if (before > 0) {
                ASSERT_TRUE(put(buffer, before, 100));
                buffer.commitWrites();
                readAll(buffer);
            }
            int number = 0;
            for (; number < 12; number++)
                ASSERT_TRUE(put(buffer, 64, number));
            buffer.commitWrites();
            AsyncCommandBuffer::ReadInfo read;
            int bytes = 0;
            ASSERT_TRUE(buffer.beginRead(&read, &bytes));
            EXPECT_EQ(bytes, 12 * 64);
            const AsyncCommandBuffer::ReadInfo opened = read;
            std::vector<int> written;
            for (int g = 0; g < grows; g++) {
                const int capacity = buffer.capacity();
                while (put(buffer, 64, number))
                    written.push_back(number++);
                ASSERT_EQ(buffer.grow(), ZEVO_OK);
                EXPECT_EQ(buffer.capacity(), 2 * capacity);
                ASSERT_TRUE(put(buffer, 64, number));
                written.push_back(number++);
            }
            // The reader's pointers still hold the records it opened, in order.
            std::vector<int> numbers;
            for (bool more = true; more;) {
                int size = 0, n = 0;
                memcpy(&size, read.mStartPtr, sizeof(int));
                memcpy(&n, read.mStartPtr + 8, sizeof(int));
                if (n != -1)
                    numbers.push_back(n);
                more = read.advance(size);
            }
            EXPECT_EQ(numbers, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
            EXPECT_NE(opened.mStartPtr, nullptr);
            buffer.endRead();
            buffer.commitWrites();
            EXPECT_EQ(readAll(buffer), written) << "what was written during the read comes next";
            // Filled to the end and wrapped again, nothing lost.
            std::vector<int> again;
            for (int round = 0; round < 3; round++) {
                again.clear();
                while (put(buffer, 64, number))
                    again.push_back(number++);
                buffer.commitWrites();
                EXPECT_EQ(readAll(buffer), again);
            }
        }
    }
}

} // namespace
