#include "test_ids.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_event_queries.h"
#include "zevo_eventmodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// A tool runtime whose effects bind the engine's parameter descriptions.
class EventDistances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Manager::create(true, &mManager), ZEVO_OK);
        ASSERT_EQ(mManager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mManager->init(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
        EventHandle event;
        MasterBusHandle track;
        ASSERT_EQ(mManager->createEvent(guid(100), &event), ZEVO_OK);
        ASSERT_EQ(mManager->createMasterBus(guid(101), false, &track), ZEVO_OK);
        mEvent = lookup()->get<EventModel>(guid(100));
        mEvent->mMasterTrack = guid(101);
    }
    void TearDown() override
    {
        if (mManager) {
            EXPECT_EQ(mManager->release(), ZEVO_OK);
        }
    }
    ObjectLookup* lookup() { return mManager->models().lookup(); }
    /// A built-in effect on the event's master track with the given float parameter values.
    BuiltInEffectModel* addEffect(uint32_t n, uint32_t type, std::vector<std::pair<int, float>> values)
    {
        BuiltInEffectHandle handle;
        EXPECT_EQ(mManager->createBuiltInEffect(guid(n), type, &handle), ZEVO_OK);
        BuiltInEffectModel* effect = lookup()->get<BuiltInEffectModel>(guid(n));
        for (const auto& v : values) {
            EXPECT_LT(v.first, effect->parameterCount());
            EXPECT_EQ(effect->parameter(v.first)->type(), (uint32_t)ZEVO_DSP_PARAMETER_TYPE_FLOAT);
            static_cast<EffectParameterFloat*>(effect->parameter(v.first))->mValue = v.second;
        }
        EXPECT_EQ(lookup()->get<BusModel>(guid(101))->mPreFaderEffects.add(guid(n)), ZEVO_OK);
        return effect;
    }

    Manager* mManager = nullptr;
    EventModel* mEvent = nullptr;
};

TEST_F(EventDistances, ThreeDPannersGiveTheSmallestAndLargestDistance)
{
    float minimum = -1.0f, maximum = -1.0f;
    ASSERT_EQ(EventQueries::minimumDistance(mEvent, lookup(), &minimum), ZEVO_OK);
    ASSERT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_OK);
    EXPECT_EQ(minimum, 0.0f) << "no panner";
    EXPECT_EQ(maximum, 0.0f);

    // A pan that is not 3D (blend 0) counts for nothing, nor does an effect that is no panner.
    addEffect(200, ZEVO_DSP_TYPE_PAN, { { 12, 0.5f }, { 13, 100.0f }, { 17, 0.0f } });
    addEffect(201, ZEVO_DSP_TYPE_PAN, { { 12, 2.0f }, { 13, 30.0f }, { 17, 1.0f } });
    addEffect(202, ZEVO_DSP_TYPE_PAN, { { 12, 4.0f }, { 13, 40.0f }, { 17, 0.5f } });
    addEffect(203, ZEVO_DSP_TYPE_ECHO, {});
    ASSERT_EQ(EventQueries::minimumDistance(mEvent, lookup(), &minimum), ZEVO_OK);
    ASSERT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_OK);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 40.0f);

    // A master track that cannot be found is an inconsistency.
    mEvent->mMasterTrack = guid(999);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("masterTrack != 0"));
    EXPECT_EQ(maximum, 0.0f);
    mEvent->mMasterTrack = guid(101);
}

} // namespace
