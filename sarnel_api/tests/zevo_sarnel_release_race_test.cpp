// A second game thread calls the public interface in a loop while the owner releases the runtime: every call
// either ends before the release tears anything down or is refused (30), in both update modes; none crashes,
// reads freed memory or waits for ever, and after the release every handle of the runtime is refused.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_errors.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// The objects of one runtime that the other thread's calls reach.
struct Game
{
    // These pointers are filled by startGame before the second thread exists and are not written
    // again during the run, so that thread reads them without a lock. What races is the runtime
    // behind the handles, not this struct.
    Sarnel::System* system = nullptr;
    Sarnel::Bank* bank = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::EventInstance* instance = nullptr;
    Sarnel::ParameterInstance* parameter = nullptr;
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
};

// One row of the table. The name goes only into fault texts; the result of run is what the test
// judges, so run must hand back the interface's own code.
struct Call
{
    const char* name;
    std::function<ZEVO_RESULT(const Game&)> run;
};

/// A call of each kind of every public class: blocking ones (update, flushCommands), ones that queue a
/// command, ones that read the shadow state, and ones that make and end objects.
std::vector<Call> calls()
{
    return {
        { "System::update", [](const Game& g) { return g.system->update(); } },
        { "System::flushCommands", [](const Game& g) { return g.system->flushCommands(); } },
        { "System::getBankCount",
            [](const Game& g) {
                int n = 0;
                return g.system->getBankCount(&n);
            } },
        { "System::setNumListeners", [](const Game& g) { return g.system->setNumListeners(1); } },
        { "System::getListenerAttributes",
            [](const Game& g) {
                ZEVO_3D_ATTRIBUTES at;
                return g.system->getListenerAttributes(0, &at);
            } },
        { "System::getLowLevelSystem",
            [](const Game& g) {
                Zevo::System* e = nullptr;
                return g.system->getLowLevelSystem(&e);
            } },
        { "Bank::getLoadingState",
            [](const Game& g) {
                int s = 0;
                return g.bank->getLoadingState(&s);
            } },
        { "Bank::getEventCount",
            [](const Game& g) {
                int n = 0;
                return g.bank->getEventCount(&n);
            } },
        { "EventDescription::getInstanceCount",
            [](const Game& g) {
                int n = 0;
                return g.description->getInstanceCount(&n);
            } },
        { "EventDescription::createInstance",
            [](const Game& g) {
                Sarnel::EventInstance* made = nullptr;
                // Each step runs only if the one before gave ZEVO_OK, and the first other result
                // is returned. A release that lands between two steps therefore shows up as a
                // refusal of the whole entry.
                ZEVO_RESULT result = g.description->createInstance(&made);
                if (result == ZEVO_OK && (result = made->start()) == ZEVO_OK)
                    result = made->release();
                return result;
            } },
        { "EventInstance::setVolume", [](const Game& g) { return g.instance->setVolume(0.5f); } },
        { "EventInstance::getPaused",
            [](const Game& g) {
                bool p = false;
                return g.instance->getPaused(&p);
            } },
        { "EventInstance::setParameterValue",
            [](const Game& g) { return g.instance->setParameterValue("Speed", 3.0f); } },
        { "ParameterInstance::getValue",
            [](const Game& g) {
                float v = 0;
                return g.parameter->getValue(&v);
            } },
        { "Bus::setPaused", [](const Game& g) { return g.bus->setPaused(false); } },
        { "Bus::getVolume",
            [](const Game& g) {
                float v = 0;
                return g.bus->getVolume(&v);
            } },
        { "VCA::setVolume", [](const Game& g) { return g.vca->setVolume(0.8f); } },
        { "isValidHandle",
            [](const Game& g) {
                // A bool answer is turned into the two results the loop accepts, so that a dead
                // handle counts as refused like in the other entries.
                return Sarnel::isValidHandle(g.instance) ? ZEVO_OK : ZEVO_ERR_INVALID_HANDLE;
            } },
    };
}

// Fills the game in dependency order: runtime, bank, then the objects looked up in it. A failed
// ASSERT only returns from this function, leaving later pointers null, so the caller has to check
// for fatal failures before using them.
void startGame(const TestBank& testBank, unsigned int flags, Game* game)
{
    ASSERT_EQ(Sarnel::System::create(&game->system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(game->system->getLowLevelSystem(&engine), ZEVO_OK);
    // The output is chosen between create and initialize, before the engine starts.
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(game->system->initialize(32, flags, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(game->system->loadBankFile(testBank.bankPath.c_str(), 0, &game->bank), ZEVO_OK);
    ASSERT_EQ(game->system->getEvent("event:/Test", &game->description), ZEVO_OK);
    ASSERT_EQ(game->description->createInstance(&game->instance), ZEVO_OK);
    ASSERT_EQ(game->instance->start(), ZEVO_OK);
    ASSERT_EQ(game->instance->getParameter("Speed", &game->parameter), ZEVO_OK);
    ASSERT_EQ(game->system->getBus("bus:/Group", &game->bus), ZEVO_OK);
    ASSERT_EQ(game->system->getVCA("vca:/Fader", &game->vca), ZEVO_OK);
    ASSERT_EQ(game->system->update(), ZEVO_OK);
}

int runsPerMode()
{
    // An unset variable, text that is not a number, zero or a negative value all give 100 runs;
    // "250" gives 250.
    const char* text = std::getenv("ZEVO_RELEASE_RACE_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : 100;
}

} // namespace

// The parameter is the flags value passed to initialize, which selects the update mode.
class ReleaseRace : public ::testing::TestWithParam<unsigned int>
{
};

TEST_P(ReleaseRace, EveryCallOfAnotherThreadDuringTheReleaseEndsOrIsRefusedAndNoneWaitsForEver)
{
    ZevoTest::TempFolder folder;
    TestBank testBank;
    // The bank is written once and loaded again by the fresh runtime of each run.
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &testBank, true));
    const std::vector<Call> table = calls();
    const int runs = runsPerMode();
    // The loop stops at the first run with a failure, so one fault is not repeated by the
    // remaining runs.
    for (int run = 0; run < runs && !HasFailure(); run++) {
        Game game;
        ASSERT_NO_FATAL_FAILURE(startGame(testBank, GetParam(), &game));

        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
        std::atomic<int> passes { 0 };
        std::atomic<bool> released { false };
        std::vector<std::string> faults;
        int refusedAfterRelease = 0;
        // Each run lets the release meet the calls at another point of the table.
        std::thread other([&] {
            // Faults are gathered in a local and published once at the end. Taking the mutex for
            // each call would add synchronisation that could hide the races looked for.
            std::vector<std::string> found;
            int refused = 0;
            for (int pass = 0; found.empty(); pass++) {
                // Read once, before the pass. If the release ends halfway through a pass, after
                // stays false and a mix of answers and refusals is accepted; only the next pass
                // must be refused throughout.
                const bool after = released.load();
                bool allRefused = true;
                for (size_t i = 0; i < table.size(); i++) {
                    // The start moves by one entry per run and wraps round. With the 18 entries
                    // here, run 2 begins at getBankCount, run 17 at isValidHandle followed by
                    // System::update, and run 18 at System::update again.
                    const Call& call = table[(i + (size_t)run) % table.size()];
                    const ZEVO_RESULT result = call.run(game);
                    if (result != ZEVO_ERR_INVALID_HANDLE)
                        allRefused = false;
                    // Any result other than ZEVO_OK or a refusal is a fault at any time; ZEVO_OK
                    // is a fault only in a pass begun after the release.
                    if (result != ZEVO_OK && result != ZEVO_ERR_INVALID_HANDLE)
                        found.push_back(std::string(call.name) + " gave " + std::to_string((int)result));
                    else if (after && result != ZEVO_ERR_INVALID_HANDLE)
                        found.push_back(std::string(call.name) + " was answered after the release");
                }
                // Tells the owner that a whole pass has been made, so the release meets a thread
                // that is already calling.
                passes++;
                // One whole pass begun after the release ended: every call of it refused.
                if (after) {
                    refused = allRefused ? 1 : 0;
                    break;
                }
            }
            // The results and the flag are set under the mutex that the owner's wait uses, so it
            // cannot miss the notification between testing finished and going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            faults = found;
            refusedAfterRelease = refused;
            finished = true;
            changed.notify_all();
        });
        // The wait is bounded: if the first pass hangs, the owner still goes on to release, and
        // the later timed wait reports the thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (passes.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        const auto releaseStart = std::chrono::steady_clock::now();
        const ZEVO_RESULT releasedResult = game.system->release();
        const double releaseSeconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - releaseStart).count();
        // Set only once release has returned, so a pass that reads true lies wholly after it.
        released = true;
        bool ended = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers a thread that finished before this wait began as well as
            // spurious wake-ups; false means 30 seconds passed without finished being set.
            ended = changed.wait_for(lock, std::chrono::seconds(30), [&] { return finished; });
        }
        if (!ended) {
            // The thread waits for ever: nothing more can be told, and it cannot be joined.
            std::fprintf(stderr,
                "run %d (flags %u): the other thread's call never returned after the release\n", run,
                GetParam());
            // Leaving the scope instead would destroy a joinable std::thread, which terminates the
            // program anyway, along with locals the thread still refers to.
            std::abort();
        }
        // With finished set the thread has only its last steps left, so the join is short, and
        // faults can be read afterwards without the lock.
        other.join();
        EXPECT_EQ(releasedResult, ZEVO_OK) << "run " << run;
        EXPECT_LT(releaseSeconds, 20.0) << "run " << run;
        for (const std::string& fault : faults)
            ADD_FAILURE() << "run " << run << ": " << fault;
        // It stays 0 when the thread stopped on a fault, so such a run fails here too, beside the
        // fault's own message.
        EXPECT_EQ(refusedAfterRelease, 1) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(BothUpdateModes, ReleaseRace,
    ::testing::Values(ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0u),
    [](const ::testing::TestParamInfo<unsigned int>& info) {
        // Names the test by its flags: a non-zero value gives "Synchronous", 0 gives
        // "UpdateThread".
        return std::string(info.param ? "Synchronous" : "UpdateThread");
    });
