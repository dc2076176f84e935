// An event's instance count through the public interface, against the instances its list holds, over every way
// instances come and go: created, started, released before or after they play, all released at once, their
// bank unloaded and loaded again; with the update thread and without it. The count is kept beside the list, so
// each way must keep the two together.
#include "public_event_fixture.h"
#include "zevo_test_support.h"

#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace InstanceCountTest {

struct CountCase
{
    std::string name;
    bool realTime; // an engine mixing on its own thread, and the runtime's update thread
    unsigned int flags;
    /// Acts on the fixture's instances (the fixture's own and `extra` more, none started) and tells how many of
    /// the event's instances live once the runtime has carried it out.
    std::function<int(class InstanceCount&)> act;
};

class InstanceCount : public PublicEvent, public ::testing::WithParamInterface<CountCase>
{
public:
    static const int extra = 7;
    // For the cases' steps.
    using PublicEvent::mBank;
    using PublicEvent::mDescription;
    using PublicEvent::mLoaded;
    using PublicEvent::mSystem;

    /// As the fixture's start, on a real-time output when the case asks for one.
    void begin()
    {
        ASSERT_TRUE(writeTestBank(mFolder.path(), mFrames, &mBank, mMixer, false, mEffects));
        mSystem = startSystem(GetParam().realTime, GetParam().flags);
        ASSERT_EQ(mSystem->loadBankFile(mBank.bankPath.c_str(), 0, &mLoaded), ZEVO_OK);
        ASSERT_EQ(mSystem->getEvent("event:/Test", &mDescription), ZEVO_OK);
        ASSERT_EQ(mDescription->createInstance(&mInstance), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }

    /// The count, checked against the list the runtime hands out.
    int count()
    {
        int counted = -1;
        EXPECT_EQ(mDescription->getInstanceCount(&counted), ZEVO_OK);
        std::vector<Sarnel::EventInstance*> list(size_t(extra) + 8, nullptr);
        int listed = -1;
        EXPECT_EQ(mDescription->getInstanceList(list.data(), int(list.size()), &listed), ZEVO_OK);
        EXPECT_EQ(counted, listed) << "the count and the list agree";
        return counted;
    }
    /// Updates until the count is `expected`, within the wall-time bound of the helpers.
    bool settlesAt(int expected)
    {
        return updateUntil(mSystem, [&] {
            int counted = -1;
            return mDescription->getInstanceCount(&counted) == ZEVO_OK && counted == expected;
        });
    }
    std::vector<Sarnel::EventInstance*> mMore;
};

TEST_P(InstanceCount, AgreesWithTheListAsInstancesComeAndGo)
{
    ASSERT_NO_FATAL_FAILURE(begin());
    EXPECT_EQ(count(), 1);
    for (int i = 0; i < extra; i++) {
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(mDescription->createInstance(&instance), ZEVO_OK);
        mMore.push_back(instance);
    }
    // Counted at once, before the runtime has made them.
    EXPECT_EQ(count(), 1 + extra);
    ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
    EXPECT_EQ(count(), 1 + extra);
    const int expected = GetParam().act(*this);
    EXPECT_TRUE(settlesAt(expected)) << "the count reaches " << expected;
    EXPECT_EQ(count(), expected);
    // New instances join the count kept so far.
    Sarnel::EventInstance* later = nullptr;
    ASSERT_EQ(mDescription->createInstance(&later), ZEVO_OK);
    EXPECT_EQ(count(), expected + 1);
    ASSERT_EQ(later->release(), ZEVO_OK);
    EXPECT_TRUE(settlesAt(expected));
}

std::vector<CountCase> countCases()
{
    const struct
    {
        const char* name;
        bool realTime;
        unsigned int flags;
    } modes[] = { { "Threaded", true, 0u }, { "Synchronous", false, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE } };
    const struct
    {
        const char* name;
        std::function<int(InstanceCount&)> act;
    } ways[] = {
        { "ReleasedUnstarted",
          [](InstanceCount& t) {
              for (Sarnel::EventInstance* i : t.mMore)
                  EXPECT_EQ(i->release(), ZEVO_OK);
              return 1;
          } },
        { "StartedAndReleasedPlayOut",
          [](InstanceCount& t) {
              for (Sarnel::EventInstance* i : t.mMore) {
                  EXPECT_EQ(i->start(), ZEVO_OK);
                  EXPECT_EQ(i->release(), ZEVO_OK);
              }
              return 1;
          } },
        { "StoppedThenReleased",
          [](InstanceCount& t) {
              for (Sarnel::EventInstance* i : t.mMore)
                  EXPECT_EQ(i->start(), ZEVO_OK);
              EXPECT_EQ(t.mSystem->flushCommands(), ZEVO_OK);
              for (Sarnel::EventInstance* i : t.mMore) {
                  EXPECT_EQ(i->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
                  EXPECT_EQ(i->release(), ZEVO_OK);
              }
              return 1;
          } },
        { "AllReleasedAtOnce",
          [](InstanceCount& t) {
              EXPECT_EQ(t.mMore[0]->start(), ZEVO_OK);
              EXPECT_EQ(t.mDescription->releaseAllInstances(), ZEVO_OK);
              return 0;
          } },
        { "BankUnloadedAndLoadedAgain",
          [](InstanceCount& t) {
              EXPECT_EQ(t.mMore[0]->start(), ZEVO_OK);
              EXPECT_EQ(t.mLoaded->unload(), ZEVO_OK);
              EXPECT_EQ(t.mSystem->flushCommands(), ZEVO_OK);
              EXPECT_EQ(t.mSystem->loadBankFile(t.mBank.bankPath.c_str(), 0, &t.mLoaded), ZEVO_OK);
              EXPECT_EQ(t.mSystem->getEvent("event:/Test", &t.mDescription), ZEVO_OK);
              return 0;
          } },
    };
    std::vector<CountCase> cases;
    for (const auto& mode : modes)
        for (const auto& way : ways)
            cases.push_back(CountCase { std::string(way.name) + mode.name, mode.realTime, mode.flags, way.act });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, InstanceCount, ::testing::ValuesIn(countCases()),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

} // namespace InstanceCountTest
