#include "zevo_autocleanup.h"
#include "zevo_errors.h"
#include "zevo_systemi.h"
#include "zevo_thread.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zevo::Thread;

TEST(EngineThread, OneShotRunsOnceAndIsCollected)
{
    static std::atomic<int> runs;
    static std::atomic<uint64_t> runId;
    runs = 0;
    Thread thread;
    auto body = [](void* data) {
        runs++;
        uint64_t id = 0;
        ZEVO_OS_Thread_GetCurrentID(&id);
        runId = id;
        *(int*)data = 42;
    };
    int value = 0;
    ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
    ASSERT_EQ(thread.initThread("zevo one shot", body, &value, 0, 0, 65536, false, 0, nullptr, false), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Init zevo one shot. Priority: 0, Stack Size: 65536, Semaphore: No, Sleep Time: 0, Looping: No."));
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(value, 42);
    EXPECT_NE(runId.load(), 0u);
    EXPECT_TRUE(capture.contains("zevo one shot finished."));
    EXPECT_EQ(thread.closeThread(), ZEVO_OK) << "closing twice is harmless";
}

// Thread-local storage of this executable: the C library places it on every thread's stack, as it
// does an allocator's or a plug-in's, and it is more than the smallest budgets leave beside the thread.
thread_local char tLargeLocalStorage[64 * 1024];

TEST(EngineThread, ASmallStackBudgetStartsBesideLargeThreadLocalStorage)
{
    static std::atomic<int> runs;
    runs = 0;
    auto body = [](void*) {
        // Through a volatile access: storage that is never read may be left out of the program.
        *static_cast<volatile char*>(&tLargeLocalStorage[sizeof(tLargeLocalStorage) - 1]) = 1;
        runs++;
    };
    // The budgets of the file and stream threads.
    for (unsigned int stack : { 16384u, 32768u }) {
        Thread thread;
        ASSERT_EQ(thread.initThread("zevo small stack", body, nullptr, 0, 0, stack, false, 0, nullptr, false), ZEVO_OK)
            << stack;
        ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    }
    EXPECT_EQ(runs.load(), 2);
}

// A thread has all of its budget for its own frames, whatever thread-local storage the C library puts beside it
// (this executable's is larger than the smallest budgets): measured from the thread's frame down to the end of its
// stack, for budgets between the file thread's and the runtime's.
TEST(EngineThread, EveryBudgetIsRoomForTheThreadsOwnFrames)
{
    static std::atomic<size_t> room;
    auto body = [](void*) {
        *static_cast<volatile char*>(&tLargeLocalStorage[0]) = 1;
        pthread_attr_t attr;
        void* lowest = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &lowest, &size);
            pthread_attr_destroy(&attr);
        }
        room = lowest ? (size_t)((char*)__builtin_frame_address(0) - (char*)lowest) : 0;
    };
    for (unsigned int budget = 16384; budget <= 512 * 1024; budget += 8192) {
        SCOPED_TRACE(budget);
        room = 0;
        Thread thread;
        ASSERT_EQ(thread.initThread("zevo budget", body, nullptr, 0, 0, budget, false, 0, nullptr, false), ZEVO_OK);
        ASSERT_EQ(thread.closeThread(), ZEVO_OK);
        // The body's frame lies below the few frames of the thread's start.
        EXPECT_GE(room.load() + 4096, (size_t)budget);
    }
}

TEST(EngineThread, NeverStartedClosesAtOnce)
{
    Thread thread;
    EXPECT_EQ(thread.closeThread(), ZEVO_OK);
}

TEST(EngineThread, LoopingThreadWithWakeSemaphoreRunsOnePassPerWake)
{
    struct Shared
    {
        std::mutex mutex;
        int passes = 0;
        ZEVO_OS_SEMAPHORE passed = ZEVO_OS_SEMAPHORE_NONE;
    } shared;
    ASSERT_EQ(ZEVO_OS_Semaphore_Create(&shared.passed), ZEVO_OK);
    Thread thread;
    auto body = [](void* data) {
        Shared* s = (Shared*)data;
        {
            std::lock_guard<std::mutex> g(s->mutex);
            s->passes++;
        }
        ZEVO_OS_Semaphore_Signal(s->passed);
    };
    ASSERT_EQ(thread.initThread("zevo looping", body, &shared, 0, 2, 65536, true, 0, nullptr, true), ZEVO_OK);
    EXPECT_TRUE(thread.isRunning());
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(thread.wake(), ZEVO_OK);
        ZEVO_OS_Semaphore_Wait(shared.passed);
    }
    {
        std::lock_guard<std::mutex> g(shared.mutex);
        EXPECT_EQ(shared.passes, 3);
    }
    // Closing wakes the waiting pass, which sees the stop request and ends without running.
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    EXPECT_EQ(shared.passes, 3);
    ZEVO_OS_Semaphore_Free(shared.passed);
}

// A thread that pauses between its passes (the mixer thread of a polled output, the stream thread, the loaders)
// keeps its pace while it runs, and closing it does not wait out the pause: a release of the engine waits for
// no pause of any of its threads.
TEST(EngineThread, ClosingAThreadInItsPauseEndsThePauseAndThePauseHoldsBetweenPasses)
{
    struct Shared
    {
        std::atomic<int> passes { 0 };
        ZEVO_OS_SEMAPHORE passed = ZEVO_OS_SEMAPHORE_NONE;
    };
    auto body = [](void* data) {
        Shared* s = (Shared*)data;
        s->passes++;
        ZEVO_OS_Semaphore_Signal(s->passed);
    };
    const int pause = 4000;
    for (bool looping : { true, false }) {
        SCOPED_TRACE(looping ? "looping" : "one pass");
        Shared shared;
        ASSERT_EQ(ZEVO_OS_Semaphore_Create(&shared.passed), ZEVO_OK);
        Thread thread;
        ASSERT_EQ(thread.initThread("zevo pausing", body, &shared, 0, 0, 65536, false, pause, nullptr, looping), ZEVO_OK);
        // Its first pass ran: it is in its pause.
        ZEVO_OS_Semaphore_Wait(shared.passed);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(thread.closeThread(), ZEVO_OK);
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(waited, pause / 2) << "closing waited (ms)";
        EXPECT_EQ(shared.passes.load(), 1);
        ZEVO_OS_Semaphore_Free(shared.passed);
    }
    // Passes 50 ms apart: 300 ms hold at most seven of them (without the pause, thousands).
    Shared shared;
    ASSERT_EQ(ZEVO_OS_Semaphore_Create(&shared.passed), ZEVO_OK);
    Thread thread;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(thread.initThread("zevo paced", body, &shared, 0, 0, 65536, false, 50, nullptr, true), ZEVO_OK);
    ZEVO_OS_Semaphore_Wait(shared.passed);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(300));
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    const auto held = std::chrono::steady_clock::now() - start;
    EXPECT_LE(shared.passes.load(), 1 + (int)(held / std::chrono::milliseconds(50)));
    EXPECT_GE(shared.passes.load(), 1);
    ZEVO_OS_Semaphore_Free(shared.passed);
}

TEST(EngineThread, RecordsItsIdInTheInstanceTableAndReportsStartAndEnd)
{
    struct Notice
    {
        uint32_t type;
        std::string name;
    };
    static std::vector<Notice> notices;
    notices.clear();
    auto cb = [](ZEVO_SYSTEM* system, uint32_t type, void*, void* name, void*) -> ZEVO_RESULT {
        EXPECT_EQ(system, nullptr);
        notices.push_back({ type, (const char*)name });
        return ZEVO_OK;
    };
    Zevo::setErrorCallback(cb, ZEVO_CALLBACK_TYPE_THREADCREATED | ZEVO_CALLBACK_TYPE_THREADDESTROYED, nullptr);

    Zevo::SystemI* system = ZEVO_NEW(Zevo::SystemI);
    ASSERT_NE(system, nullptr);
    static std::atomic<uint64_t> seen;
    static Zevo::SystemI* sSystem;
    sSystem = system;
    seen = 0;
    Thread thread;
    auto body = [](void*) {
        seen = sSystem->mThreadIds[3];
        EXPECT_TRUE(Zevo::isEngineThread(sSystem->mThreadIds));
    };
    ASSERT_EQ(thread.initThread("zevo slot", body, nullptr, 3, 0, 65536, false, 0, system, false), ZEVO_OK);
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    uint64_t self = 0;
    ZEVO_OS_Thread_GetCurrentID(&self);
    EXPECT_NE(seen.load(), 0u);
    EXPECT_NE(seen.load(), self);
    EXPECT_EQ(system->mThreadIds[3], 0u) << "cleared when the thread ends";
    EXPECT_FALSE(Zevo::isEngineThread(system->mThreadIds));
    Zevo::setErrorCallback(nullptr, 0, nullptr);
    ZEVO_DELETE(system);

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].type, ZEVO_CALLBACK_TYPE_THREADCREATED);
    EXPECT_EQ(notices[0].name, "zevo slot");
    EXPECT_EQ(notices[1].type, ZEVO_CALLBACK_TYPE_THREADDESTROYED);
}

TEST(EngineThread, MissingNameAndStackAreAsserted)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    Thread thread;
    ASSERT_EQ(thread.initThread(nullptr, [](void*) {}, nullptr, 0, 0, 0, false, 0, nullptr, false), ZEVO_OK);
    thread.closeThread();
    EXPECT_TRUE(capture.contains("assertion: 'name' failed"));
    EXPECT_TRUE(capture.contains("assertion: 'stacksize' failed"));
}

} // namespace

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

TEST(EngineThread, LowestPriorityLowersTheThread)
{
    static std::atomic<int> niceness;
    niceness = -100;
    Zevo::Thread thread;
    auto body = [](void*) { niceness = getpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid)); };
    ASSERT_EQ(thread.initThread("zevo low", body, nullptr, 0, ZEVO_THREAD_PRIORITY_LOWEST, 65536, false, 0, nullptr,
                                false),
              ZEVO_OK);
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
    // Lowering to 10 is always allowed (a process already nicer than that may keep its own value).
    EXPECT_GE(niceness.load(), 10);
}

} // namespace

#include <pthread.h>

namespace {

// Whether this test itself is built with a sanitizer, told the way each compiler tells it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEVO_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVO_TEST_SANITIZED 1
#endif

// An engine thread gets the stack it asks for; a sanitizer build, whose frames are far larger, eight times
// as much (under clang as under gcc).
TEST(EngineThread, StacksAreEnlargedUnderEitherCompilersSanitizers)
{
    static std::atomic<size_t> stack;
    stack = 0;
    Zevo::Thread thread;
    auto body = [](void*) {
        pthread_attr_t attr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_destroy(&attr);
        }
        stack = size;
    };
    const unsigned int asked = 256 * 1024;
    ASSERT_EQ(thread.initThread("zevo stack", body, nullptr, 0, 0, asked, false, 0, nullptr, false), ZEVO_OK);
    ASSERT_EQ(thread.closeThread(), ZEVO_OK);
#ifdef ZEVO_TEST_SANITIZED
    EXPECT_GE(stack.load(), (size_t)asked * 8);
#else
    EXPECT_GE(stack.load(), (size_t)asked);
    EXPECT_LT(stack.load(), (size_t)asked * 2);
#endif
}

} // namespace
