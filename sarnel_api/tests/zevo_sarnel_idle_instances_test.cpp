// Created instances that are not started, on the example project's banks: the engine does not walk their
// channel groups while they play nothing, so what the game sets on them meanwhile must hold once they start.
// The fountain (the example's event with a spatializer) placed while idle is heard as far as one placed as it
// starts, and moved while it plays, its voice follows.
#include "public_api_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zevo::Sarnel;

namespace {

const double IdleWaitSeconds = 30.0;

/// The first voice below `group`, or null.
Zevo::Channel* firstVoiceBelow(Zevo::ChannelGroup* group)
{
    int count = 0;
    if (group->getNumChannels(&count) == ZEVO_OK && count > 0) {
        Zevo::Channel* channel = nullptr;
        if (group->getChannel(0, &channel) == ZEVO_OK && channel)
            return channel;
    }
    if (group->getNumGroups(&count) != ZEVO_OK)
        return nullptr;
    for (int i = 0; i < count; i++) {
        Zevo::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) != ZEVO_OK || !child)
            continue;
        if (Zevo::Channel* found = firstVoiceBelow(child))
            return found;
    }
    return nullptr;
}

ZEVO_3D_ATTRIBUTES aheadAt(float distance)
{
    // The listener stands at the origin, facing +z.
    return ZEVO_3D_ATTRIBUTES { { 0.0f, 0.0f, distance }, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
}

class IdleInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = traffic::exampleFolder();
        ASSERT_FALSE(folder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
        ASSERT_EQ(System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(
            mSystem->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_MIX_FROM_UPDATE, nullptr),
            ZEVO_OK);
        for (const char* name : { "Master Bank", "Master Bank.strings", "Ambience" }) {
            Bank* bank = nullptr;
            const std::string file = folder + "/Build/Desktop/" + name + ".bank";
            ASSERT_EQ(mSystem->loadBankFile(file.c_str(), 0, &bank), ZEVO_OK) << file;
        }
        ASSERT_EQ(mSystem->getEvent("event:/Ambience/Fountain", &mFountain), ZEVO_OK);
        const ZEVO_3D_ATTRIBUTES listener = aheadAt(0.0f);
        ASSERT_EQ(mSystem->setListenerAttributes(0, &listener), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
        mSystem = nullptr;
    }

    template <typename Done> bool updateUntil(Done done)
    {
        return PublicApiTest::updateUntil(mSystem, done, IdleWaitSeconds);
    }

    /// The voice of a started fountain, once it plays.
    Zevo::Channel* voiceOf(EventInstance* instance)
    {
        Zevo::Channel* voice = nullptr;
        EXPECT_TRUE(updateUntil([&] {
            Zevo::ChannelGroup* group = nullptr;
            voice = instance->getChannelGroup(&group) == ZEVO_OK && group ? firstVoiceBelow(group) : nullptr;
            return voice != nullptr;
        })) << "the fountain does not play";
        return voice;
    }

    float audibilityOf(Zevo::Channel* voice)
    {
        float audibility = -1.0f;
        EXPECT_EQ(voice->getAudibility(&audibility), ZEVO_OK);
        return audibility;
    }

    /// A fountain at `distance`: placed while it is created and not started (its channel group there and the
    /// placement carried out before it starts) or placed in the frame it starts in. Gives its voice's
    /// audibility in the first update that has the voice.
    float heardAt(float distance, bool placedWhileIdle, EventInstance** out = nullptr)
    {
        EventInstance* instance = nullptr;
        EXPECT_EQ(mFountain->createInstance(&instance), ZEVO_OK);
        if (!instance)
            return -1.0f;
        const ZEVO_3D_ATTRIBUTES at = aheadAt(distance);
        if (placedWhileIdle) {
            Zevo::ChannelGroup* group = nullptr;
            EXPECT_TRUE(updateUntil([&] { return instance->getChannelGroup(&group) == ZEVO_OK && group; }));
            EXPECT_EQ(instance->set3DAttributes(&at), ZEVO_OK);
            EXPECT_EQ(mSystem->flushCommands(), ZEVO_OK);
            EXPECT_EQ(instance->start(), ZEVO_OK);
        } else {
            EXPECT_EQ(instance->start(), ZEVO_OK);
            EXPECT_EQ(instance->set3DAttributes(&at), ZEVO_OK);
        }
        Zevo::Channel* voice = voiceOf(instance);
        const float audibility = voice ? audibilityOf(voice) : -1.0f;
        if (out) {
            *out = instance;
        } else {
            EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
            EXPECT_EQ(instance->release(), ZEVO_OK);
            EXPECT_TRUE(updateUntil([&] { return !isValidHandle(instance); }));
        }
        return audibility;
    }

    System* mSystem = nullptr;
    EventDescription* mFountain = nullptr;
};

TEST_F(IdleInstances, AFountainPlacedWhileIdleIsHeardWhereItStands)
{
    // Within the spatializer's least distance, between its least and greatest, and beyond the greatest.
    const float near = 0.5f;
    float previous = 2.0f;
    for (float distance : { near, 6.0f, 14.0f, 40.0f }) {
        SCOPED_TRACE("at " + std::to_string(distance));
        const float whenStarted = heardAt(distance, false);
        const float whileIdle = heardAt(distance, true);
        EXPECT_FLOAT_EQ(whileIdle, whenStarted);
        EXPECT_LT(whileIdle, previous) << "farther is quieter";
        previous = whileIdle;
    }
    EXPECT_GT(heardAt(near, true), 0.0f);
}

TEST_F(IdleInstances, AFountainThatStartedAfterIdlingFollowsItsPlace)
{
    const float atSix = heardAt(6.0f, false);
    const float atFourteen = heardAt(14.0f, false);
    ASSERT_GT(atSix, atFourteen);
    EventInstance* instance = nullptr;
    ASSERT_NE(heardAt(14.0f, true, &instance), -1.0f);
    Zevo::Channel* voice = voiceOf(instance);
    ASSERT_NE(voice, nullptr);
    const ZEVO_3D_ATTRIBUTES closer = aheadAt(6.0f);
    ASSERT_EQ(instance->set3DAttributes(&closer), ZEVO_OK);
    EXPECT_TRUE(updateUntil([&] { return audibilityOf(voice) == atSix; }))
        << "moved closer while it plays, it is heard as one started there: " << audibilityOf(voice)
        << " against " << atSix;
    EXPECT_EQ(instance->release(), ZEVO_OK);
}

// An instance kept for reuse: started, stopped (with its fade-out, or at once) until it reports STOPPED (its
// master track then leaves the mix, as before its first start), placed while stopped and started again, at each
// distance it is heard as a fresh one placed as it starts; every round trip the same.
TEST_F(IdleInstances, AFountainStartedAgainAfterItStoppedIsHeardWhereItStands)
{
    for (float distance : { 0.5f, 6.0f, 14.0f }) {
        SCOPED_TRACE("at " + std::to_string(distance));
        const float fresh = heardAt(distance, false);
        EventInstance* instance = nullptr;
        ASSERT_EQ(mFountain->createInstance(&instance), ZEVO_OK);
        ASSERT_EQ(instance->setCallback(&PublicApiTest::CallbackLog::callback, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED),
                  ZEVO_OK);
        const ZEVO_3D_ATTRIBUTES far = aheadAt(40.0f);
        ASSERT_EQ(instance->set3DAttributes(&far), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_NE(voiceOf(instance), nullptr);
        const int stops[] = { ZEVO_SARNEL_STOP_ALLOWFADEOUT, ZEVO_SARNEL_STOP_IMMEDIATE, ZEVO_SARNEL_STOP_ALLOWFADEOUT };
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE("round " + std::to_string(round));
            PublicApiTest::CallbackLog& log = PublicApiTest::CallbackLog::reset();
            ASSERT_EQ(instance->stop(stops[round]), ZEVO_OK);
            ASSERT_TRUE(updateUntil([&] {
                const std::vector<uint32_t> types = log.types();
                return std::find(types.begin(), types.end(), ZEVO_SARNEL_EVENT_CALLBACK_STOPPED) != types.end();
            })) << "the stop ends";
            const ZEVO_3D_ATTRIBUTES at = aheadAt(distance);
            ASSERT_EQ(instance->set3DAttributes(&at), ZEVO_OK);
            ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
            Zevo::Channel* voice = voiceOf(instance);
            ASSERT_NE(voice, nullptr);
            EXPECT_FLOAT_EQ(audibilityOf(voice), fresh);
        }
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
        EXPECT_TRUE(updateUntil([&] { return !isValidHandle(instance); }));
    }
}

} // namespace
