// A game that serves the runtime's files through the engine's asynchronous file system (the example's banks
// and their streamed sound) and then stops completing reads, or completes them late: the runtime's release
// returns within one read of the game's and leaves no read it started neither completed nor cancelled.
#include "traffic_game.h"
#include "io/zevo_game_read_queue.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace SarnelGameFileSystemTest {

using namespace Zevo;
using Sarnel::Bank;
using Sarnel::EventDescription;
using Sarnel::EventInstance;
using Clock = std::chrono::steady_clock;
using ZevoTest::Serve;

// Delay given to each late read. The test's other time limits are built from it: 250 + 250 = 500
// ms of updates, and at most 250 + 1000 = 1250 ms for the release.
constexpr int kLateMs = 250;
// Set as the network timeout during the test. It lies well above the 1250 ms allowed for the
// release, so a release that sat out this timeout would fail the check.
constexpr int kTimeoutMs = 3000;

// The game's disk: files opened with stdio, each read completed by a thread of the game's; a cancel of a late
// read waits its time.
struct GameDisk : ZevoTest::GameReadQueue
{
    GameDisk()
    {
        lateMs = kLateMs;
        cancelHastensLateRead = false;
    }
    // Serving stops here, not in the base destructor, because the serving thread calls the fill
    // override, which is gone once this destructor has finished.
    ~GameDisk() override { stopServing(); }

protected:
    ZEVO_RESULT fill(AsyncReadInfo* info) override
    {
        FILE* file = (FILE*)info->handle;
        size_t got = 0;
        // A failed seek leaves got at 0, so the read is reported as end of file with no bytes.
        if (fseek(file, (long)info->offset, SEEK_SET) == 0)
            got = fread(info->buffer, 1, info->sizebytes, file);
        info->bytesread = (unsigned int)got;
        // A short read still reports what it got: with 2048 bytes asked for and 500 left in the
        // file, bytesread is 500 and the result is ZEVO_ERR_FILE_EOF.
        return got < info->sizebytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
};

// Lets the plain callback functions reach the disk of the running test. It must be set before the
// first read and stay set until the release has returned, since the release may still cancel
// reads.
GameDisk* gDisk = nullptr;

ZEVO_RESULT diskOpen(const char* name, unsigned int* size, void** handle, void*)
{
    FILE* file = fopen(name, "rb");
    if (!file)
        return ZEVO_ERR_FILE_NOTFOUND;
    // The position is left at the end of the file, which does no harm because fill seeks before
    // each read.
    fseek(file, 0, SEEK_END);
    *size = (unsigned int)ftell(file);
    *handle = file;
    return ZEVO_OK;
}
ZEVO_RESULT diskClose(void* handle, void*)
{
    fclose((FILE*)handle);
    return ZEVO_OK;
}
ZEVO_RESULT diskRead(AsyncReadInfo* info, void*)
{
    return gDisk->read(info);
}
ZEVO_RESULT diskCancel(AsyncReadInfo* info, void*)
{
    return gDisk->cancel(info);
}

struct Case
{
    Serve serve;
    // Selects the non-real-time output, synchronous updates and mixing from update together; false
    // leaves the plain no-sound output and default flags.
    bool synchronous;
};

class SarnelGameFileSystem : public ::testing::TestWithParam<Case>
{
};

TEST_P(SarnelGameFileSystem, TheReleaseReturnsWithinOneReadOfTheGameAndLeavesNoReadOpen)
{
    const Case c = GetParam();
    int timeoutBefore = 0;
    ASSERT_EQ(getNetworkTimeout(&timeoutBefore), ZEVO_OK);
    ASSERT_EQ(setNetworkTimeout(kTimeoutMs), ZEVO_OK);
    GameDisk disk;
    gDisk = &disk;
    const std::string folder = traffic::exampleFolder() + "/Build/Desktop/";

    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(
        engine->setOutput(c.synchronous ? ZEVO_OUTPUTTYPE_NOSOUND_NRT : ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(
        engine->setFileSystem(diskOpen, diskClose, nullptr, nullptr, diskRead, diskCancel, 2048), ZEVO_OK);
    ASSERT_EQ(system->initialize(64, c.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u,
                  c.synchronous ? ZEVO_INIT_MIX_FROM_UPDATE : 0u, nullptr),
        ZEVO_OK);
    for (const char* name : { "Master Bank", "Master Bank.strings", "Ambience" }) {
        Bank* bank = nullptr;
        ASSERT_EQ(system->loadBankFile((folder + name + ".bank").c_str(), 0, &bank), ZEVO_OK) << name;
    }
    EventDescription* wind = nullptr;
    ASSERT_EQ(system->getEvent("event:/Ambience/Wind", &wind), ZEVO_OK);
    EventInstance* instance = nullptr;
    ASSERT_EQ(wind->createInstance(&instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    // The stream opens and reads through the game's callbacks.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    // Counted after the banks are loaded, so their reads don't pass for the stream's.
    const int readsBefore = disk.readCount();
    for (;;) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        // Leaves once three more reads have been counted: from 10, at 13. The wait below uses the
        // same threshold but is kept to 5 ms so that updates go on.
        if (disk.readCount() > readsBefore + 2)
            break;
        ASSERT_LT(Clock::now(), until) << "the streamed event read nothing through the game's callbacks";
        disk.waitForReads(readsBefore + 3, std::chrono::milliseconds(5));
    }
    // Changed only now, because loading the banks and starting the stream need reads that
    // complete.
    disk.setServe(c.serve);
    // No update waits for the stream's reads, on the non-real-time output either.
    double longest = 0;
    // Lasts 500 ms, twice the late delay, so a late read started early in the loop falls due while
    // updates are still being timed.
    const Clock::time_point framesEnd = Clock::now() + std::chrono::milliseconds(kLateMs + 250);
    while (Clock::now() < framesEnd) {
        const Clock::time_point frame = Clock::now();
        ASSERT_EQ(system->update(), ZEVO_OK);
        // Taken before the sleep, so only the update itself is measured.
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - frame).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(longest, 50.0) << "an update waited on the game's read";
    RecordProperty("longest update ms", std::to_string(longest));

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(system->release(), ZEVO_OK);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_LE(ms, kLateMs + 1000.0) << "the release waited on the game";
    RecordProperty("release ms", std::to_string(ms));
    // Checked after the release, which is what has to settle the remaining reads.
    EXPECT_EQ(disk.outstanding(), 0u) << "a read the engine started was neither completed nor cancelled";
    gDisk = nullptr;
    // The timeout is set through a free function, not on this system, so the old value is put back
    // for later tests.
    setNetworkTimeout(timeoutBefore);
}

INSTANTIATE_TEST_SUITE_P(Reads, SarnelGameFileSystem,
    ::testing::Values(Case { Serve::AtOnce, true }, Case { Serve::Late, true }, Case { Serve::Never, true },
        Case { Serve::AtOnce, false }, Case { Serve::Late, false }, Case { Serve::Never, false }),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Builds a distinct name for each of the six cases, such as LateSynchronous or
        // NeverUpdateThread.
        const char* serve = info.param.serve == Serve::AtOnce ? "AtOnce"
            : info.param.serve == Serve::Late                 ? "Late"
                                                              : "Never";
        return std::string(serve) + (info.param.synchronous ? "Synchronous" : "UpdateThread");
    });

} // namespace SarnelGameFileSystemTest
