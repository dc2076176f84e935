// The DSP command queue: reservation, overflow, corrupt packets and packets added while it runs.
#include "graph_test_support.h"

#include "zevo_dsp_queue.h"
#include "zevo_os_misc.h"
#include "zevo_test_support.h"

#include <thread>

using namespace Zevo;
using namespace GraphTest;

namespace {

class Queue : public GraphFixture
{
protected:
    // Reserves a packet of a type the executor has nothing to do for.
    void reserve(int size)
    {
        DSPQueueCommand* packet = nullptr;
        ASSERT_EQ(s->lockDSPQueueCmd(&packet, size, true), ZEVO_OK);
        packet->setType(DSPCMD_REGISTER_RETURN);
        ASSERT_EQ(s->unlockDSPQueueCmd(packet, true), ZEVO_OK);
    }
};

TEST_F(Queue, FullQueueIsExecutedBeforeANewPacketAndAnExactFitIsNot)
{
    ASSERT_EQ(s->mDSPQueueCmdOffset, 0);
    for (int i = 0; i < 65520 / 16; i++)
        reserve(16);
    ASSERT_EQ(s->mDSPQueueCmdOffset, 65520);
    reserve(40);
    EXPECT_EQ(s->mDSPQueueCmdOffset, 40) << "the queue ran, then the packet went to offset 0";

    for (int i = 0; i < (65496 - 40) / 16; i++)
        reserve(16);
    ASSERT_EQ(s->mDSPQueueCmdOffset, 65496);
    reserve(40);
    EXPECT_EQ(s->mDSPQueueCmdOffset, 65536) << "exactly full is allowed without running the queue";
}

// A batch holds the queue lock through its packets, whose reservations leave it held (the mixer cannot run the
// queue between them); a nested batch is refused; the end frees the lock for other threads.
TEST_F(Queue, ABatchHoldsTheLockThroughItsPacketsAndFreesItAtTheEnd)
{
    ZEVO_OS_CRITICALSECTION* lock = s->mCrit[ZEVO_CRIT_DSP];
    ASSERT_NE(lock, nullptr);
    auto held = [&] {
        bool owner = false;
        EXPECT_EQ(ZEVO_OS_CriticalSection_IsOwner(lock, &owner), ZEVO_OK);
        return owner;
    };
    ASSERT_FALSE(held());
    ASSERT_TRUE(s->beginDSPQueueBatch());
    EXPECT_TRUE(held());
    EXPECT_FALSE(s->beginDSPQueueBatch()) << "a batch inside a batch";
    for (int i = 0; i < 3; i++) {
        DSPQueueCommand* packet = nullptr;
        ASSERT_EQ(s->lockDSPQueueCmd(&packet, 16, true), ZEVO_OK);
        packet->setType(DSPCMD_REGISTER_RETURN);
        ASSERT_EQ(s->unlockDSPQueueCmd(packet, true), ZEVO_OK);
        EXPECT_TRUE(held()) << "packet " << i << " left the batch's hold";
    }
    EXPECT_EQ(s->mDSPQueueCmdOffset, 48);
    s->endDSPQueueBatch();
    ASSERT_FALSE(held()) << "the batch kept the lock";

    // Another thread's packet after the batch takes and leaves the lock itself.
    ZEVO_RESULT other = ZEVO_ERR_INTERNAL;
    std::thread thread([&] {
        DSPQueueCommand* packet = nullptr;
        other = s->lockDSPQueueCmd(&packet, 16, true);
        if (other == ZEVO_OK) {
            packet->setType(DSPCMD_REGISTER_RETURN);
            other = s->unlockDSPQueueCmd(packet, true);
        }
    });
    thread.join();
    EXPECT_EQ(other, ZEVO_OK);
    EXPECT_FALSE(held());
    EXPECT_EQ(s->mDSPQueueCmdOffset, 64);
}

TEST_F(Queue, CorruptHeaderIsReportedAndWalkedOver)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    DSPQueueCommand* packet = nullptr;
    ASSERT_EQ(s->lockDSPQueueCmd(&packet, 16, true), ZEVO_OK);
    packet->setType(20);
    EXPECT_EQ(s->unlockDSPQueueCmd(packet, true), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("Corrupt DSP command packet!  id = 20, size = 16"));
    reserve(24);
    EXPECT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(s->mDSPQueueCmdOffset, 0);
}

TEST_F(Queue, PositionReachesAThreeLevelInputTreeInOneExecution)
{
    TestUnit top, middle, leaf, sibling;
    DSPI* a = makeUnit(gainDescription(), &top);
    DSPI* b = makeUnit(gainDescription(), &middle);
    DSPI* c = makeUnit(gainDescription(), &leaf);
    DSPI* d = makeUnit(gainDescription(), &sibling);
    ASSERT_EQ(a->addInput(b, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(a->addInput(d, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(b->addInput(c, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    ASSERT_EQ(a->setPosition(4410, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    for (TestUnit* unit : { &top, &middle, &leaf, &sibling }) {
        ASSERT_EQ(unit->positions.size(), 1u);
        EXPECT_EQ(unit->positions[0], 4410u);
    }
    EXPECT_EQ(s->mDSPQueueCmdOffset, 0);
}

TEST_F(Queue, StateCommandsReachTheMixerSide)
{
    DSPI* unit = makeUnit(gainDescription(), nullptr);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(unit->mActive, 1);
    ASSERT_EQ(unit->setActive(false, true), ZEVO_OK);
    EXPECT_EQ(unit->mActive, 1) << "queued";
    ASSERT_EQ(unit->setPitch(2.0f, true), ZEVO_OK);
    EXPECT_EQ(unit->setDelay(100, 50, false), ZEVO_ERR_INVALID_PARAM) << "an end before the start";
    ASSERT_EQ(unit->setDelay(100, 200, true), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(unit->setPitch(300.0f, true), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("pitch >= 0 && pitch <= 256"));
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(unit->mActive, 0);
    EXPECT_EQ(unit->mRate, 0x200000u);
    unsigned long long start = 0, end = 0;
    bool stop = false;
    ASSERT_EQ(unit->getDelay(&start, &end, &stop), ZEVO_OK);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(end, 200u);
    EXPECT_TRUE(stop);
}

} // namespace
