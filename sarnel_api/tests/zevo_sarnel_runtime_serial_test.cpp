// Handles of a released runtime kept by the game: the next runtime (made in the same slot) refuses every one
// of them, of each type, and nothing of its own changes through them.
#include "public_api_support.h"
#include "public_event_fixture.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zevo;

/// One handle of each type the public header declares, taken from a runtime on the test bank.
struct Handles
{
    Sarnel::System* system = nullptr;
    Sarnel::Bank* bank = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::EventInstance* instance = nullptr;
    Sarnel::ParameterInstance* parameter = nullptr;
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
};

void take(const std::string& bankPath, Handles* h)
{
    h->system = PublicApiTest::startSystem(false, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE);
    ASSERT_NE(h->system, nullptr);
    ASSERT_EQ(h->system->loadBankFile(bankPath.c_str(), 0, &h->bank), ZEVO_OK);
    ASSERT_EQ(h->system->getEvent("event:/Test", &h->description), ZEVO_OK);
    ASSERT_EQ(h->description->createInstance(&h->instance), ZEVO_OK);
    ASSERT_EQ(h->instance->getParameter("Speed", &h->parameter), ZEVO_OK);
    ASSERT_EQ(h->system->getBus("bus:/Group", &h->bus), ZEVO_OK);
    ASSERT_EQ(h->system->getVCA("vca:/Fader", &h->vca), ZEVO_OK);
    ASSERT_EQ(h->instance->start(), ZEVO_OK);
    ASSERT_EQ(h->system->update(), ZEVO_OK);
}

TEST(RuntimeSerial, EveryHandleOfAReleasedRuntimeIsRefusedByTheNextAndTouchesNothingOfIt)
{
    ZevoTest::TempFolder folder;
    PublicApiTest::TestBank bank;
    ASSERT_TRUE(PublicApiTest::writeTestBank(folder.path(), 4800, &bank, true));
    Handles old;
    take(bank.bankPath, &old);
    ASSERT_EQ(old.system->release(), ZEVO_OK);

    Handles fresh;
    take(bank.bankPath, &fresh);
    const void* olds[]
        = { old.system, old.bank, old.description, old.instance, old.parameter, old.bus, old.vca };
    const void* freshes[] = { fresh.system, fresh.bank, fresh.description, fresh.instance, fresh.parameter,
        fresh.bus, fresh.vca };
    for (size_t i = 0; i < sizeof(olds) / sizeof(olds[0]); i++) {
        SCOPED_TRACE(i);
        EXPECT_NE(olds[i], freshes[i]) << "the new runtime's handle carries another serial";
        // The system handle names a runtime, no object of the handle table.
        if (i > 0) {
            EXPECT_FALSE(Sarnel::isValidHandle(olds[i]));
            EXPECT_TRUE(Sarnel::isValidHandle(freshes[i]));
        }
    }
    ZevoTest::LogCapture quiet(0);
    // Calls that would change the new runtime's objects, had the handles reached them.
    EXPECT_EQ(old.system->update(), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(old.bank->unload(), ZEVO_ERR_INVALID_HANDLE);
    Sarnel::EventInstance* made = nullptr;
    EXPECT_EQ(old.description->createInstance(&made), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(old.instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(old.instance->setPaused(true), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(old.parameter->setValue(7.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(old.bus->setVolume(0.5f), ZEVO_ERR_INVALID_HANDLE);
    // A stale bus's stop of its events is refused by the update (through the error callback), not at once.
    ZevoTest::ErrorCapture errors;
    EXPECT_EQ(old.bus->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    EXPECT_EQ(old.vca->setVolume(0.5f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(old.system->release(), ZEVO_ERR_INVALID_HANDLE);
    ASSERT_EQ(fresh.system->update(), ZEVO_OK);
    bool stopRefused = false;
    for (const ZevoTest::ErrorReport& report : errors.reports())
        stopRefused = stopRefused
            || (report.function == "Bus::stopAllEvents" && report.result == ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(stopRefused);

    // The new runtime's objects are as it left them.
    int state = -1;
    EXPECT_EQ(fresh.bank->getLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
    int banks = 0;
    EXPECT_EQ(fresh.system->getBankCount(&banks), ZEVO_OK);
    EXPECT_EQ(banks, 1);
    int count = 0;
    EXPECT_EQ(fresh.description->getInstanceCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    bool paused = true;
    EXPECT_EQ(fresh.instance->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);
    float volume = 0.0f;
    float value = 0.0f;
    EXPECT_EQ(fresh.parameter->getValue(&value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 2.0f) << "the parameter's default";
    EXPECT_EQ(fresh.bus->getVolume(&volume), ZEVO_OK);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    EXPECT_EQ(fresh.vca->getVolume(&volume), ZEVO_OK);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    EXPECT_EQ(fresh.system->release(), ZEVO_OK);
}

} // namespace
