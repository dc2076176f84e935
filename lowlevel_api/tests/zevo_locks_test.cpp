/*
 * Checks the engine's locks through the internal system interface: the numbered sections, the main
 * update lock that API methods take, and the record of the thread inside a user callback. The
 * fixture creates and initialises a system before a test body and releases it afterwards; derived
 * fixtures change just the init flags. Tests pair internal enter and leave calls with a public
 * method such as getDriver to see whether that method runs, waits or is refused. Where ownership
 * matters, a second thread asks the same question, and its answer comes back through an atomic.
 */
#include "zevo.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

using Zevo::SystemI;

SystemI* internal(Zevo::System* system) { return (SystemI*)system; }

/// Scheduler state letter of thread `tid` of this process ('R' running, 'S' sleeping...); 0 when it is gone.
char threadState(pid_t tid)
{
    // The file is opened anew on every call because a proc entry is a snapshot. Once the thread
    // has exited the path is gone, the read fails and 0 comes back.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The command name in parentheses may hold spaces; the state follows its closing parenthesis.
    size_t close = line.rfind(')');
    // For "42 (a b) S 1" the last ')' is at index 7, so index 9 holds 'S'. Searching from the
    // right keeps a ')' inside the name from ending it early.
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

/// Waits until thread `tid` sleeps (blocked in the kernel), at most 5 s.
bool waitUntilAsleep(pid_t tid)
{
    // The steady clock keeps the limit at 5 s even when the wall clock is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // 'S' tells that the thread sleeps, not what it waits for; the caller has to check
        // separately that it got no further.
        if (threadState(tid) == 'S')
            return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(EngineLocks, BeforeInit)
{
    Zevo::System* system = nullptr;
    // With no init call the sections do not exist yet: a numbered enter or leave fails, while the
    // main update and callback calls succeed without them.
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    SystemI* s = internal(system);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(s->enterCrit(5), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(s->leaveCrit(5), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'mCrit[crit]' failed"));
    EXPECT_EQ(s->enterMainUpdateLock(), ZEVO_OK);
    EXPECT_EQ(s->leaveMainUpdateLock(), ZEVO_OK);
    EXPECT_EQ(s->enterUserCallback(true), ZEVO_OK);
    EXPECT_EQ(s->leaveUserCallback(), ZEVO_OK);
    // Without locks, API methods run unlocked.
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

class InitialisedSystem : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, yet TearDown still runs. That is why TearDown
    // tests the pointer first, and why a system that was created but not initialised is still
    // released.
    void SetUp() override
    {
        ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->init(16, flags(), nullptr), ZEVO_OK);
        s = internal(system);
    }
    void TearDown() override
    {
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    // SetUp runs after construction, so the override of a derived fixture is the one called; from
    // the base constructor it would not be.
    virtual unsigned int flags() const { return ZEVO_INIT_NORMAL; }
    Zevo::System* system = nullptr;
    SystemI* s = nullptr;
};

TEST_F(InitialisedSystem, OnlyLocksTwoAndThreeTrackTheMixerThread)
{
    EXPECT_FALSE(s->isInMixerThread());
    ASSERT_EQ(s->enterCrit(Zevo::ZEVO_CRIT_DSP_CONNECTION), ZEVO_OK);
    ASSERT_EQ(s->enterCrit(Zevo::ZEVO_CRIT_DSP_CONNECTION), ZEVO_OK);
    // Entering twice and leaving once must keep the record: the lock is recursive, and the thread
    // stops counting as the mixer thread at the outermost leave.
    ASSERT_EQ(s->leaveCrit(Zevo::ZEVO_CRIT_DSP_CONNECTION), ZEVO_OK);
    EXPECT_TRUE(s->isInMixerThread());
    // Starts as true, so a false afterwards proves that the other thread ran and stored its
    // answer.
    std::atomic<bool> other { true };
    std::thread([&] { other = s->isInMixerThread(); }).join();
    EXPECT_FALSE(other.load());
    ASSERT_EQ(s->leaveCrit(Zevo::ZEVO_CRIT_DSP_CONNECTION), ZEVO_OK);
    EXPECT_FALSE(s->isInMixerThread());

    ASSERT_EQ(s->enterCrit(Zevo::ZEVO_CRIT_MIXER_GRAPH), ZEVO_OK);
    EXPECT_TRUE(s->isInMixerThread());
    ASSERT_EQ(s->leaveCrit(Zevo::ZEVO_CRIT_MIXER_GRAPH), ZEVO_OK);

    // The counter-example: this section is held just like the two before it, but leaves the mixer
    // thread record alone.
    ASSERT_EQ(s->enterCrit(Zevo::ZEVO_CRIT_STREAM_STATE), ZEVO_OK);
    EXPECT_FALSE(s->isInMixerThread());
    ASSERT_EQ(s->leaveCrit(Zevo::ZEVO_CRIT_STREAM_STATE), ZEVO_OK);

    EXPECT_EQ(s->lockDSPGraph(), ZEVO_OK);
    EXPECT_TRUE(s->isInMixerThread());
    EXPECT_EQ(s->unlockDSPGraph(), ZEVO_OK);
    EXPECT_FALSE(s->isInMixerThread());
}

TEST_F(InitialisedSystem, ApiLockExcludesOtherThreads)
{
    ASSERT_EQ(s->enterMainUpdateLock(), ZEVO_OK);
    std::atomic<int> stage { 0 };
    std::atomic<pid_t> otherId { 0 };
    std::thread other([&] {
        // The id is stored before the stage, so whoever sees stage 1 also sees a valid thread id.
        otherId = gettid();
        stage = 1;
        int driver = -1;
        EXPECT_EQ(system->getDriver(&driver), ZEVO_OK); // waits for the lock
        stage = 2;
    });
    while (stage.load() == 0)
        std::this_thread::yield();
    // The other thread cannot finish while this one holds the API lock: it goes to sleep on the lock.
    EXPECT_TRUE(waitUntilAsleep(otherId.load()));
    // Sleeping alone would not prove much; stage 1 adds that getDriver has not returned.
    EXPECT_EQ(stage.load(), 1);
    // The lock must be left before the join, otherwise each thread would wait for the other.
    ASSERT_EQ(s->leaveMainUpdateLock(), ZEVO_OK);
    other.join();
    EXPECT_EQ(stage.load(), 2);
}

TEST_F(InitialisedSystem, NonBlockingCallbackRefusesApiLockOnItsThread)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    ASSERT_EQ(s->enterUserCallback(true), ZEVO_OK);
    int driver = -1;
    EXPECT_EQ(system->getDriver(&driver), ZEVO_ERR_INVALID_THREAD);
    // The refused call leaves its output untouched.
    EXPECT_EQ(driver, -1);
    EXPECT_TRUE(capture.contains("Cannot call blocking API commands from the callback on this thread."));
    // Lock-free methods still work.
    float dsp = -1;
    EXPECT_EQ(system->getCPUUsage(&dsp, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    // Another thread is not affected.
    std::atomic<ZEVO_RESULT> fromOther { ZEVO_ERR_INTERNAL };
    std::thread([&] {
        int d = 0;
        fromOther = system->getDriver(&d);
    }).join();
    EXPECT_EQ(fromOther.load(), ZEVO_OK);
    // A callback inside a callback is refused and leaves the record as it was.
    EXPECT_EQ(s->enterUserCallback(false), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'mUserCallbackThreadId == 0' failed"));
    ASSERT_EQ(s->leaveUserCallback(), ZEVO_OK);
    EXPECT_EQ(system->getDriver(&driver), ZEVO_OK);
    // The record was cleared by the leave above, so a second leave has nothing to end and is
    // refused.
    EXPECT_EQ(s->leaveUserCallback(), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'mUserCallbackThreadId != 0' failed"));
}

TEST_F(InitialisedSystem, BlockingCallbackMayCallTheApi)
{
    ASSERT_EQ(s->enterMainUpdateLock(), ZEVO_OK); // the firing thread holds the API lock
    // The argument false marks a callback that may block, so the same getDriver call that is
    // refused after enterUserCallback(true) goes through here.
    ASSERT_EQ(s->enterUserCallback(false), ZEVO_OK);
    int driver = -1;
    EXPECT_EQ(system->getDriver(&driver), ZEVO_OK) << "re-enters the API lock";
    ASSERT_EQ(s->leaveUserCallback(), ZEVO_OK);
    ASSERT_EQ(s->leaveMainUpdateLock(), ZEVO_OK);
}

// Mixing from update: the runtime layer's hook is installed with no mixer thread reading it.
class InitialisedSystemMixingFromUpdate : public InitialisedSystem
{
protected:
    unsigned int flags() const override { return ZEVO_INIT_MIX_FROM_UPDATE; }
};

TEST_F(InitialisedSystemMixingFromUpdate, UserCallbackNotifiesTheRuntimeLayer)
{
    // A lambda converted to a plain function pointer cannot capture locals, hence the static. It
    // is cleared because it keeps its contents if the test is repeated in one process.
    static std::vector<unsigned int> types;
    types.clear();
    s->mInternalCallback = [](SystemI*, unsigned int type, void*, void*, void*) -> ZEVO_RESULT {
        types.push_back(type);
        return ZEVO_OK;
    };
    ASSERT_EQ(s->enterUserCallback(false), ZEVO_OK);
    ASSERT_EQ(s->leaveUserCallback(), ZEVO_OK);
    s->mInternalCallback = [](SystemI*, unsigned int, void*, void*, void*) -> ZEVO_RESULT { return ZEVO_ERR_PLUGIN; };
    EXPECT_EQ(s->enterUserCallback(false), ZEVO_ERR_PLUGIN);
    EXPECT_EQ(s->mUserCallbackThreadId, 0u) << "a refused enter leaves no record";
    // The refusing hook is removed before TearDown releases the system.
    s->mInternalCallback = nullptr;
    // Just the first enter and leave pair is listed, as the second hook records nothing.
    EXPECT_EQ(types, (std::vector<unsigned int> { INTERNALCALLBACK_USER_ENTER, INTERNALCALLBACK_USER_LEAVE }));
}

TEST_F(InitialisedSystem, HolderMisuseIsAsserted)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    Zevo::AutoUpdateLock lock;
    // The refused null leaves the holder empty, which is why the next set succeeds.
    EXPECT_EQ(lock.set(nullptr), ZEVO_ERR_INTERNAL);
    ASSERT_EQ(lock.set(s), ZEVO_OK);
    EXPECT_EQ(lock.set(s), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'mSystem == 0 && system != 0' failed"));
    SystemI* out = nullptr;
    // validate wants to fill the holder itself, so one that is already set makes it fail.
    EXPECT_EQ(SystemI::validate(s, &out, &lock), ZEVO_ERR_INTERNAL);
}

class ThreadUnsafeSystem : public InitialisedSystem
{
protected:
    unsigned int flags() const override { return ZEVO_INIT_THREAD_UNSAFE; }
};

TEST_F(ThreadUnsafeSystem, SkipsOnlyTheSoundLock)
{
    Zevo::AutoApiLock soundLock;
    EXPECT_EQ(soundLock.set(s), ZEVO_OK);
    // No sound lock taken: another thread can take lock 10 at once.
    std::atomic<bool> entered { false };
    // soundLock is still in scope here. If it did hold the section, this join would hang instead
    // of reporting a failed expectation.
    std::thread([&] {
        entered = s->enterCrit(Zevo::ZEVO_CRIT_SOUND) == ZEVO_OK;
        s->leaveCrit(Zevo::ZEVO_CRIT_SOUND);
    }).join();
    EXPECT_TRUE(entered.load());
    // The API lock is still taken by API methods.
    Zevo::AutoUpdateLock apiLock;
    ASSERT_EQ(apiLock.set(s), ZEVO_OK);
    bool owner = false;
    // The query answers for the calling thread, so it has to run on the thread that set apiLock.
    ZEVO_OS_CriticalSection_IsOwner(s->mCrit[Zevo::ZEVO_CRIT_MAIN_UPDATE], &owner);
    EXPECT_TRUE(owner);
}

} // namespace
