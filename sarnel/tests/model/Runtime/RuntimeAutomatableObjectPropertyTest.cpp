// Property twins: the order in which they build around their owner and scale, the automation
// method and property type of each combining behaviour, and what happens when the owner or
// the scale goes. Scales store their curve's points in the runtime mapping, mirrored when
// the curve falls.
#include "RuntimeEditRecorder.h"
#include "RuntimeTwinTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

class RuntimePropertyTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        model = modelObject("Owner");
        owner = std::make_unique<BusOwnerTwin>(model);
        scale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), model);
        scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 0.0f, 10.0f, 10.0f));
        property = std::make_unique<RuntimeAutomatableObjectProperty>(QStringLiteral("volume"), model);
        recorder = std::make_unique<RuntimeEditRecorder>(sound->runtime());
    }
    void TearDown() override
    {
        recorder.reset();
        property.reset();
        scale.reset();
        owner.reset();
        RuntimeTwinTest::TearDown();
    }

    void link(int behaviour)
    {
        property->mOwner.setTarget(owner.get());
        property->mScale.setTarget(scale.get());
        property->setCombiningBehaviour(behaviour);
    }

    MixerGroup* model = nullptr;
    std::unique_ptr<BusOwnerTwin> owner;
    std::unique_ptr<RuntimeAutomationScale> scale;
    std::unique_ptr<RuntimeAutomatableObjectProperty> property;
    std::unique_ptr<RuntimeEditRecorder> recorder;
};

} // namespace

TEST_F(RuntimePropertyTest, ThePropertyBuildsAfterItsOwnerAndGoesBeforeIt)
{
    owner->setHeldInvalid(true);
    link(1);
    EXPECT_FALSE(property->isValid());
    EXPECT_EQ(recorder->take(), Lines {});

    owner->setHeldInvalid(false);
    EXPECT_TRUE(property->isValid());
    EXPECT_EQ(recorder->take(), (Lines { "create group bus", "method 2", "type 1", "assign mapping" }));
    EXPECT_EQ(property->propertyHandle().id(), owner->bus.id());

    // The property belongs to the owner's runtime object and goes with it.
    owner->setHeldInvalid(true);
    EXPECT_FALSE(property->isValid());
    EXPECT_EQ(recorder->take(), Lines { "destroy group bus" });
}

TEST_F(RuntimePropertyTest, EachCombiningBehaviourSetsItsMethodAndType)
{
    const struct
    {
        int behaviour;
        Lines pushed;
    } cases[] = {
        { 0, { "method 2", "type 0" } },
        { 1, { "method 2", "type 1" } },
        { 2, { "method 1", "type 0" } },
        { 3, { "method 0", "type 0" } },
        { 4, { "method 3", "type 0" } },
        { 5, { "method 4", "type 0" } },
        { 6, {} },
    };
    link(6);
    ASSERT_TRUE(owner->isValid());
    recorder->take();
    // Each build assigns the mapping; the runtime reports only the first assignment, later
    // ones being of the same mapping.
    bool firstBuild = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        property->setCombiningBehaviour(6);
        recorder->take();
        property->setCombiningBehaviour(c.behaviour);
        EXPECT_EQ(property->isValid(), c.behaviour != 6);
        Lines expected = c.pushed;
        if (!expected.empty() && firstBuild)
            expected.push_back("assign mapping");
        firstBuild = firstBuild && expected.empty();
        EXPECT_EQ(recorder->take(), expected);
    }
    // Between two behaviours the twin stays valid; both values reach the runtime at once.
    property->setCombiningBehaviour(0);
    recorder->take();
    property->setCombiningBehaviour(1);
    EXPECT_EQ(recorder->take(), (Lines { "method 2", "type 1" }));
}

TEST_F(RuntimePropertyTest, WithoutScaleOwnerOrPlaybackInstanceThePropertyIsNotLive)
{
    property->mOwner.setTarget(owner.get());
    property->setCombiningBehaviour(0);
    EXPECT_FALSE(property->isValid()) << "no scale";
    property->mScale.setTarget(scale.get());
    EXPECT_TRUE(property->isValid());
    EXPECT_FALSE(property->currentValue().isValid()) << "the owner has no playback instance";

    // A scale that goes takes itself out of the property; so does an owner.
    scale.reset();
    EXPECT_EQ(property->mScale.target(), nullptr);
    EXPECT_FALSE(property->isValid());
    scale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), model);
    scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    property->mScale.setTarget(scale.get());
    ASSERT_TRUE(property->isValid());
    owner.reset();
    EXPECT_EQ(property->mOwner.target(), nullptr);
    EXPECT_FALSE(property->isValid());
}

TEST_F(RuntimePropertyTest, ScalesStoreTheirPointsRisingAndMirrorAFallingCurve)
{
    const struct
    {
        const char* what;
        float endValue;
        Lines points;
    } cases[] = {
        { "rising", 10.0f, { "insert mapping point 0 0", "insert mapping point 10 10" } },
        { "falling", -10.0f, { "insert mapping point 0 0", "insert mapping point -10 -10" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->take();
        scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 0.0f, 10.0f, c.endValue));
        EXPECT_EQ(recorder->take(), c.points);
    }
    // Without a valid curve the scale, and every property using it, is invalid.
    link(0);
    ASSERT_TRUE(property->isValid());
    recorder->take();
    scale->updateMappingPoints(nullptr);
    EXPECT_FALSE(scale->isValid());
    EXPECT_FALSE(property->isValid());
    EXPECT_EQ(recorder->take(), Lines { "destroy mapping" });
}
