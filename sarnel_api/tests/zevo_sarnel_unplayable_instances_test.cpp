// Instances of events that cannot play, on the example project's banks: with the master bank and its strings
// unloaded (the event banks kept), and with the master bank of another project in their place (its buses are
// not those the events route to). Each instance started gets START_FAILED and DESTROYED (a creation refused
// names why), and the game is told which bus is missing.
#include "example_game_support.h"
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zevo::Sarnel;

namespace {

const double UnplayableWaitSeconds = 20.0;

struct UnplayableWatch
{
    std::string path;
    int startFailed = 0;
    int started = 0;
    int destroyed = 0;
};

ZEVO_RESULT unplayableCallback(uint32_t type, EventInstance* instance, void*)
{
    void* data = nullptr;
    if (instance->getUserData(&data) != ZEVO_OK || !data)
        return ZEVO_OK;
    UnplayableWatch& w = *static_cast<UnplayableWatch*>(data);
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
        w.startFailed++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED)
        w.started++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)
        w.destroyed++;
    return ZEVO_OK;
}

enum class Missing
{
    MasterBank,
    ForeignMasterBank
};

TEST(UnplayableInstances, EveryExampleEventWithoutItsBusesGetsStartFailedAndDestroyed)
{
    // Created while the unload is still queued (the instance is made, then cannot play), and once it is done
    // (the creation is refused).
    for (bool unloaded : { false, true })
    for (Missing missing : { Missing::MasterBank, Missing::ForeignMasterBank }) {
        const char* what = missing == Missing::MasterBank ? "the master bank unloaded" : "another master bank";
        SCOPED_TRACE(std::string(what) + (unloaded ? ", created after the unload" : ", created before the unload"));
        System* system = nullptr;
        std::vector<Bank*> banks;
        ASSERT_EQ(ExampleGame::start(&system, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, &banks), "");
        // The descriptions are found by path while the strings are there.
        std::vector<std::pair<const traffic::EventInfo*, EventDescription*>> descriptions;
        for (const traffic::EventInfo& info : traffic::events()) {
            if (info.bank < 2)
                continue; // the master bank's own (snapshots)
            EventDescription* description = nullptr;
            ASSERT_EQ(system->getEvent(info.path, &description), ZEVO_OK) << info.path;
            descriptions.push_back({ &info, description });
        }
        ASSERT_EQ(banks[1]->unload(), ZEVO_OK);
        ASSERT_EQ(banks[0]->unload(), ZEVO_OK);
        if (unloaded) {
            ASSERT_TRUE(PublicApiTest::updateUntil(
                system, [&] { return !isValidHandle(banks[0]) && !isValidHandle(banks[1]); }, UnplayableWaitSeconds));
        }
        ZevoTest::TempFolder folder;
        PublicApiTest::TestBank foreign;
        if (missing == Missing::ForeignMasterBank) {
            ASSERT_TRUE(PublicApiTest::writeTestBank(folder.path(), 4800, &foreign));
            Bank* bank = nullptr;
            ASSERT_EQ(system->loadBankFile(foreign.bankPath.c_str(), 0, &bank), ZEVO_OK);
        }
        std::vector<std::unique_ptr<UnplayableWatch>> watches;
        std::vector<EventInstance*> instances;
        int refused = 0;
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        ZevoTest::ErrorCapture errors;
        for (const auto& entry : descriptions) {
            EventInstance* instance = nullptr;
            const ZEVO_RESULT created = entry.second->createInstance(&instance);
            // Once the mix is known to be missing (the foreign bank's load waits for the unload), the creation is
            // refused and says why.
            if (unloaded || missing == Missing::ForeignMasterBank) {
                EXPECT_EQ(created, ZEVO_ERR_NOT_LOADED) << entry.first->path;
                refused++;
                continue;
            }
            ASSERT_EQ(created, ZEVO_OK) << entry.first->path;
            watches.emplace_back(new UnplayableWatch);
            watches.back()->path = entry.first->path;
            ASSERT_EQ(instance->setUserData(watches.back().get()), ZEVO_OK);
            ASSERT_EQ(instance->setCallback(unplayableCallback), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
            ASSERT_EQ(instance->release(), ZEVO_OK);
            instances.push_back(instance);
        }
        // Each refusal is reported, and the log names the bus that is missing.
        EXPECT_EQ(refused > 0, unloaded || missing == Missing::ForeignMasterBank);
        EXPECT_EQ(log.count("cannot play: its bus {"), refused);
        int reported = 0;
        for (const ZevoTest::ErrorReport& report : errors.reports())
            reported += report.result == ZEVO_ERR_NOT_LOADED && report.function == "EventDescription::createInstance";
        EXPECT_EQ(reported, refused);
        const bool ended = PublicApiTest::updateUntil(
            system,
            [&] {
                for (const std::unique_ptr<UnplayableWatch>& w : watches)
                    if (!w->destroyed)
                        return false;
                return true;
            },
            UnplayableWaitSeconds);
        EXPECT_TRUE(ended) << "instances never got DESTROYED";
        for (const std::unique_ptr<UnplayableWatch>& w : watches) {
            EXPECT_EQ(w->started, 0) << w->path;
            EXPECT_EQ(w->startFailed, 1) << w->path;
            EXPECT_EQ(w->destroyed, 1) << w->path;
        }
        EXPECT_EQ(system->release(), ZEVO_OK);
        for (const std::unique_ptr<UnplayableWatch>& w : watches)
            EXPECT_EQ(w->destroyed, 1) << w->path << ", after the release";
    }
}

} // namespace
