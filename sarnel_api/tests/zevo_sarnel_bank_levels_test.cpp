// Levels of a game: a bank loaded one way or another, its events played and the bank unloaded while they
// play, over and over. Once the first levels have grown the engine's pool to what a level needs, later levels
// leave it where it was, whichever way the bank is loaded, with the loader threads and without.
#include "sample_bank_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using RuntimeTest::guid;

namespace {

// Length of each of the two waveforms in the generated bank, in frames.
const uint32_t Frames = 24000;
const double WaitSeconds = 30.0;
// The level whose pool reading is the baseline. Growth in the first ten levels is accepted; the
// twenty after it must add up to next to nothing.
const int MarkedLevel = 10;
const int Levels = 30;

enum class Way
{
    File,
    FileNonBlocking,
    MemoryCopy,
    MemoryInPlace,
    FileAndSampleData
};

struct Case
{
    const char* name;
    Way way;
};

int enginePool()
{
    int current = 0;
    EXPECT_EQ(Zevo::getMemoryStats(&current, nullptr, true), ZEVO_OK);
    return current;
}

class BankLevels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = 2;
        spec.frames = Frames;
        spec.events = true;
        mBytes = SampleBankTest::sampleBankFile(spec);
        // mkstemp overwrites the trailing X characters in place, so it gets the string's own
        // writable buffer, and mPath takes the name afterwards.
        std::string pathText = zevoTempPath("zevo_bank_levels_XXXXXX");
        char* path = &pathText[0];
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, mBytes.data(), mBytes.size()), (ssize_t)mBytes.size());
        close(fd);
        mPath = path;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 32: 100 bytes give 131 / 32 = 4 blocks, 128 bytes.
        mAligned = static_cast<char*>(std::aligned_alloc(32, (mBytes.size() + 31) / 32 * 32));
        std::memcpy(mAligned, mBytes.data(), mBytes.size());
    }
    void TearDown() override
    {
        // Non-null here when an assertion left play() early. The system goes before mAligned is
        // freed, because a bank loaded in place may still read that buffer.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
        mSystem = nullptr;
        std::remove(mPath.c_str());
        std::free(mAligned);
    }

    // Updates at least once, then until the condition holds or the wall-clock limit passes. The
    // condition is tested after each update, so it may rely on that update's work.
    template <typename Done> bool updateUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        do {
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            if (done())
                return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    Zevo::Sarnel::Bank* load(Way way)
    {
        Zevo::Sarnel::Bank* bank = nullptr;
        switch (way) {
        case Way::File:
        case Way::FileAndSampleData:
            EXPECT_EQ(mSystem->loadBankFile(mPath.c_str(), 0, &bank), ZEVO_OK);
            break;
        case Way::FileNonBlocking:
            EXPECT_EQ(
                mSystem->loadBankFile(mPath.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &bank), ZEVO_OK);
            // The handle arrives before the load is done. A load that ends in the error state does
            // not meet the condition, so it shows up as a failed wait after 30 seconds.
            EXPECT_TRUE(updateUntil([&] {
                int state = 0;
                return bank && bank->getLoadingState(&state) == ZEVO_OK
                    && state == ZEVO_SARNEL_LOADING_STATE_LOADED;
            }));
            break;
        case Way::MemoryCopy:
            EXPECT_EQ(mSystem->loadBankMemory(
                          (const char*)mBytes.data(), (int)mBytes.size(), ZEVO_SARNEL_LOAD_MEMORY, 0, &bank),
                ZEVO_OK);
            break;
        case Way::MemoryInPlace:
            EXPECT_EQ(mSystem->loadBankMemory(
                          mAligned, (int)mBytes.size(), ZEVO_SARNEL_LOAD_MEMORY_POINT, 0, &bank),
                ZEVO_OK);
            break;
        }
        // Here the sample data is in memory before an event starts; the other ways leave it to the
        // started instances.
        if (bank && way == Way::FileAndSampleData) {
            EXPECT_EQ(bank->loadSampleData(), ZEVO_OK);
            EXPECT_EQ(mSystem->flushSampleLoading(), ZEVO_OK);
        }
        return bank;
    }

    /// One level; false once something failed.
    bool level(Way way)
    {
        Zevo::Sarnel::Bank* bank = load(way);
        if (!bank)
            return false;
        std::vector<Zevo::Sarnel::EventInstance*> playing;
        for (uint32_t w = 0; w < 2; w++) {
            // Ids 2000 and 2004: one event for each waveform of the bank.
            const ZEVO_GUID id = guid(2000 + 4 * w);
            Zevo::Sarnel::EventDescription* description = nullptr;
            Zevo::Sarnel::EventInstance* instance = nullptr;
            if (mSystem->getEventByID(&id, &description) == ZEVO_OK
                && description->createInstance(&instance) == ZEVO_OK && instance->start() == ZEVO_OK
                && instance->release() == ZEVO_OK)
                playing.push_back(instance);
        }
        EXPECT_EQ(playing.size(), 2u);
        // Playing when their bank goes: the instances' sample data is loaded (the event reports them loading
        // no more) before the unload.
        EXPECT_TRUE(updateUntil([&] {
            for (uint32_t w = 0; w < 2; w++) {
                const ZEVO_GUID id = guid(2000 + 4 * w);
                Zevo::Sarnel::EventDescription* description = nullptr;
                int state = 0;
                if (mSystem->getEventByID(&id, &description) != ZEVO_OK
                    || description->getSampleLoadingState(&state) != ZEVO_OK
                    || state == ZEVO_SARNEL_LOADING_STATE_LOADING)
                    return false;
            }
            return true;
        }));
        EXPECT_EQ(mSystem->update(), ZEVO_OK);
        EXPECT_EQ(bank->unload(), ZEVO_OK);
        // Carries the unload out before the next level loads a bank with the same ids.
        EXPECT_EQ(mSystem->flushCommands(), ZEVO_OK);
        // HasFailure looks at the whole test, so a pool comparison that failed in an earlier case
        // also stops the next case at its first level.
        return !HasFailure();
    }

    void play(const Case& c, bool loaderThreads)
    {
        unsigned int flags = ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;
        if (!loaderThreads)
            flags |= ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
        ASSERT_EQ(Zevo::Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        // The output is chosen on the engine between create and initialize.
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->initialize(64, flags, 0, nullptr), ZEVO_OK);
        int marked = -1;
        for (int n = 1; n <= Levels; n++) {
            ASSERT_TRUE(level(c.way)) << "level " << n;
            if (n == MarkedLevel)
                marked = enginePool();
        }
        const int last = enginePool();
        // The allowance is one percent in whole numbers, either way: a baseline of 5000000 allows
        // 50000, and one below 100 allows no change.
        EXPECT_LE(std::abs(last - marked), marked / 100)
            << "pool at level " << MarkedLevel << ": " << marked << ", at level " << Levels << ": " << last;
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
        // Tells TearDown that the system is already released.
        mSystem = nullptr;
    }

    std::vector<uint8_t> mBytes;
    std::string mPath;
    // Owned by the fixture and shared by all cases. In-place banks point into it, so it has to
    // outlive the system.
    char* mAligned = nullptr;
    Zevo::Sarnel::System* mSystem = nullptr;
};

TEST_F(BankLevels, LaterLevelsLeaveThePoolWhereEarlierOnesLeftIt)
{
    const Case Cases[] = { { "file, waiting", Way::File }, { "file, not waiting", Way::FileNonBlocking },
        { "memory, copied", Way::MemoryCopy }, { "memory, in place", Way::MemoryInPlace },
        { "file, sample data loaded with the bank", Way::FileAndSampleData } };
    for (const Case& c : Cases) {
        for (bool loaderThreads : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (loaderThreads ? ", loader threads" : ", no loader threads"));
            play(c, loaderThreads);
            // An assertion inside play() returns from play() alone, so the loop has to stop
            // itself. TearDown then releases the system.
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
