// The DSP command queue: reservation, overflow, corrupt packets and packets added while it runs.
#include "graph_test_support.h"

#include "zevo_channelgroupi.h"
#include "zevo_dsp_queue.h"
#include "zevo_os_misc.h"
#include "zevo_test_support.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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

// Another thread holds engine locks as the mixer does while it runs a block, until `letGo` (or the end).
class HeldLocks
{
public:
    HeldLocks(SystemI* system, std::vector<int> locks) : mSystem(system), mLocks(std::move(locks))
    {
        mThread = std::thread([this] {
            for (int lock : mLocks)
                mSystem->enterCrit(lock);
            std::unique_lock<std::mutex> guard(mMutex);
            mHeld = true;
            mChanged.notify_all();
            mChanged.wait(guard, [this] { return mRelease; });
            for (auto lock = mLocks.rbegin(); lock != mLocks.rend(); ++lock)
                mSystem->leaveCrit(*lock);
        });
        std::unique_lock<std::mutex> guard(mMutex);
        mChanged.wait(guard, [this] { return mHeld; });
    }
    ~HeldLocks() { letGo(); }
    void letGo()
    {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mRelease = true;
            mChanged.notify_all();
        }
        if (mThread.joinable())
            mThread.join();
    }

private:
    SystemI* mSystem;
    std::vector<int> mLocks;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mRelease = false;
};

// Runs `work` on a thread of its own while `held` holds its locks: true when it ended within the bound (the
// locks are let go either way, so that a writer that waits for them ends too).
template <typename Work> bool endsWhileHeld(HeldLocks& held, Work work)
{
    std::future<void> done = std::async(std::launch::async, work);
    const bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    held.letGo();
    done.get();
    return ended;
}

// While another thread holds the graph (the mixer in its block), a full queue takes on room instead of making
// the writer wait for the block to end: its packets run in the order written once the graph is free, and the
// room is used again by the next round rather than taken anew. A writer that can take the graph at once still
// runs the full queue itself (above).
TEST_F(Queue, AFullQueueTakesOnRoomWhileTheGraphIsHeldAndRunsInOrder)
{
    TestUnit config;
    DSPI* unit = makeUnit(gainDescription(), &config);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // Three buffers' worth of positions, each a 24-byte packet.
    const unsigned int count = 3 * (65536 / 24);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        config.positions.clear();
        HeldLocks mixer(s, { ZEVO_CRIT_MIXER, ZEVO_CRIT_DSP_CONNECTION });
        bool written = true;
        ASSERT_TRUE(endsWhileHeld(mixer, [&] {
            for (unsigned int i = 0; i < count; i++)
                written = written && unit->setPosition(i, true) == ZEVO_OK;
        })) << "the writer waited for the graph";
        ASSERT_TRUE(written);
        EXPECT_TRUE(config.positions.empty()) << "a packet ran while the graph was held";
        EXPECT_EQ(s->mDSPQueueChunkCount, 2);
        ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
        ASSERT_EQ(config.positions.size(), (size_t)count);
        for (unsigned int i = 0; i < count; i++)
            ASSERT_EQ(config.positions[i], i) << "packet " << i << " ran out of order";
        EXPECT_EQ(s->mDSPQueueCmdOffset, 0);
        EXPECT_EQ(s->mDSPQueueTail, nullptr);
    }
}

// What a burst of new groups asks of the graph while the mixer holds it through its block (its graph and
// connection locks): groups made (each placed under the master group), a unit connected below one, its format
// set and a queue's worth of edits more. None of it waits for the block; once the graph is free the edits run,
// one group moves under the other, and the tree is connected as asked, the unit in its format.
TEST_F(Queue, AGroupTreeJoinsWithoutWaitingWhileTheGraphIsHeld)
{
    TestUnit config;
    DSPI* unit = makeUnit(gainDescription(), &config);
    // The master group has played: its clock has moved on, as a running mixer's has.
    for (int block = 0; block < 2; block++)
        mix(((ChannelGroupI*)s->mMasterChannelGroup)->mDSPHead, 256);
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ChannelGroupI* outerGroup = nullptr;
    ChannelGroupI* innerGroup = nullptr;
    ZEVO_RESULT results[5] = { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL,
                               ZEVO_ERR_INTERNAL };
    {
        HeldLocks mixer(s, { ZEVO_CRIT_MIXER, ZEVO_CRIT_MIXER_GRAPH, ZEVO_CRIT_DSP_CONNECTION });
        ASSERT_TRUE(endsWhileHeld(mixer, [&] {
            results[0] = system->createChannelGroup("outer", &outer);
            results[1] = system->createChannelGroup("inner", &inner);
            if (results[0] != ZEVO_OK || results[1] != ZEVO_OK
                || ChannelGroupI::validate(outer, &outerGroup, nullptr) != ZEVO_OK
                || ChannelGroupI::validate(inner, &innerGroup, nullptr) != ZEVO_OK)
                return;
            results[2] = innerGroup->mDSPTail->addInput(unit, nullptr, 0, false, nullptr);
            results[3] = unit->setChannelFormat(0, 2, 0);
            for (unsigned int i = 0; i < 65536 / 24 + 1; i++)
                unit->setPosition(i, true);
        })) << "a step waited for the graph";
    }
    results[4] = outer->addGroup(inner, true, nullptr);
    for (ZEVO_RESULT result : results)
        EXPECT_EQ(result, ZEVO_OK);
    ASSERT_TRUE(outerGroup && innerGroup);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(unit->mClass.mChannels, 2);
    const std::pair<DSPI*, DSPI*> links[] = { { s->mMasterChannelGroup->mDSPTail, outerGroup->mDSPHead },
        { outerGroup->mDSPTail, innerGroup->mDSPHead }, { innerGroup->mDSPTail, unit } };
    for (const auto& link : links) {
        int count = 0;
        ASSERT_EQ(link.first->getNumInputs(&count, false, true), ZEVO_OK);
        bool found = false;
        for (int i = 0; i < count; i++) {
            DSPI* input = nullptr;
            ASSERT_EQ(link.first->getInput(i, &input, nullptr, false, true), ZEVO_OK);
            found = found || input == link.second;
        }
        EXPECT_TRUE(found) << link.second->getName() << " does not feed " << link.first->getName();
    }
    // Joined on the clock their parents had: the master's, as it was left by its last block.
    const unsigned long long masterClock = s->mMasterChannelGroup->mDSPTail->mDSPClock;
    EXPECT_GT(masterClock, 0u);
    EXPECT_EQ(outerGroup->mDSPHead->mDSPClock, masterClock);
    EXPECT_EQ(innerGroup->mDSPHead->mDSPClock, masterClock);
    EXPECT_EQ(config.positions.size(), 65536u / 24 + 1);
    EXPECT_EQ(inner->release(), ZEVO_OK);
    EXPECT_EQ(outer->release(), ZEVO_OK);
}

// Edits of units the mix may reach while the mixer holds its graph through a block wait for the block: a
// group that has joined a parent (its units may be in the mixer's job list until the queue removes their
// connection) moving under another, whether or not it still has a parent; the format of a unit that feeds the
// graph; and the format of a Return, which the mixer reaches through its sends and which sets its own width
// as the mixer clocks it. Each is done once the graph is free.
TEST_F(Queue, EditsOfUnitsTheMixMayReachWaitForTheGraph)
{
    TestUnit config;
    DSPI* fed = makeUnit(gainDescription(), &config);
    DSPI* returnUnit = nullptr;
    ASSERT_EQ(s->createDSPByType(ZEVO_DSP_TYPE_RETURN, &returnUnit), ZEVO_OK);
    ChannelGroup* bus = nullptr;
    ChannelGroup* moved = nullptr;
    ChannelGroup* orphan = nullptr;
    ChannelGroupI* orphanGroup = nullptr;
    // The master group has played: its clock has moved on, as a running mixer's has.
    for (int block = 0; block < 2; block++)
        mix(((ChannelGroupI*)s->mMasterChannelGroup)->mDSPHead, 256);
    ASSERT_EQ(system->createChannelGroup("bus", &bus), ZEVO_OK);
    ASSERT_EQ(system->createChannelGroup("orphan", &orphan), ZEVO_OK);
    ASSERT_EQ(ChannelGroupI::validate(orphan, &orphanGroup, nullptr), ZEVO_OK);
    ASSERT_EQ(s->mMasterChannelGroup->mDSPTail->addInput(fed, nullptr, 0, false, nullptr), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // A group left without a parent and cut from it, as the children of a group released with no master left
    // are: its head feeds nothing.
    orphanGroup->mNode.removeNode();
    orphanGroup->mParent = nullptr;
    ASSERT_EQ(orphanGroup->mDSPHead->disconnectAll(false, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    ASSERT_TRUE(orphanGroup->mDSPHead->mOutputs.isEmpty());
    // Joined the master, its connection still in the queue: its head feeds nothing yet.
    ASSERT_EQ(system->createChannelGroup("moved", &moved), ZEVO_OK);
    struct Step
    {
        const char* what;
        std::function<ZEVO_RESULT()> run;
    };
    const Step steps[] = {
        { "a group that joined the master moves under a bus", [&] { return bus->addGroup(moved, true, nullptr); } },
        { "a group that lost its parent joins a bus", [&] { return bus->addGroup(orphan, true, nullptr); } },
        { "a unit that feeds the graph takes a format", [&] { return fed->setChannelFormat(0, 2, 0); } },
        { "a Return takes a format", [&] { return returnUnit->setChannelFormat(0, 2, 0); } },
    };
    for (const Step& step : steps) {
        HeldLocks mixer(s, { ZEVO_CRIT_MIXER, ZEVO_CRIT_MIXER_GRAPH, ZEVO_CRIT_DSP_CONNECTION });
        std::future<ZEVO_RESULT> done = std::async(std::launch::async, step.run);
        // A step that waits cannot end while the locks are held, however loaded the machine.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << step.what << ": it went ahead while the mixer held the graph";
        mixer.letGo();
        EXPECT_EQ(done.get(), ZEVO_OK);
    }
    EXPECT_EQ(fed->mClass.mChannels, 2);
    EXPECT_EQ(returnUnit->mClass.mChannels, 2);
    ChannelGroupI* busGroup = nullptr;
    ASSERT_EQ(ChannelGroupI::validate(bus, &busGroup, nullptr), ZEVO_OK);
    EXPECT_EQ(busGroup->mGroupHead.count(), 2);
    EXPECT_EQ(moved->release(), ZEVO_OK);
    EXPECT_EQ(orphan->release(), ZEVO_OK);
    EXPECT_EQ(bus->release(), ZEVO_OK);
    EXPECT_EQ(returnUnit->release(), ZEVO_OK);
}

} // namespace
