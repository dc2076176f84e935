// Automation curve twins on a game parameter: the order in which the automated property, its
// track, the curve's controller and its points reach the runtime and leave it again, and the
// runtime index of each point.
#include "RuntimeEditRecorder.h"
#include "RuntimeTwinTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeParameter.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

// The twins form a chain through their link targets: the curve points to the parameter and the
// track, the track to the property, and the property to its owner and scale. Holding the owner
// invalid therefore reaches the curve three links away, which is how the first test takes the
// whole chain down and brings it back.
class RuntimeAutomationCurveTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        MixerGroup* model = modelObject("Curve");
        event = std::make_unique<LinkedTwin>("event", model, nullptr, 0);
        owner = std::make_unique<BusOwnerTwin>(model);
        scale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), model);
        scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 0.0f, 10.0f, 10.0f));
        property = std::make_unique<RuntimeAutomatableObjectProperty>(QStringLiteral("volume"), model);
        property->mOwner.setTarget(owner.get());
        property->mScale.setTarget(scale.get());
        property->setCombiningBehaviour(0);
        track = std::make_unique<RuntimeAutomationTrack>(QUuid::createUuid(), model);
        track->mAutomatableObjectProperty.setTarget(property.get());
        parameter = std::make_unique<RuntimeGameParameter>(QUuid::createUuid(), 0, model);
        parameter->setRange(0.0, 10.0);
        parameter->setOwner(event.get());
        curve = std::make_unique<RuntimeAutomationCurve>(QUuid::createUuid(), model);
        curve->mParameter.setTarget(parameter.get());
        curve->mAutomationTrack.setTarget(track.get());
        // The recorder comes last, once the links are in place. The tests still call take() before
        // the part they measure, to drop whatever was recorded up to then.
        recorder = std::make_unique<RuntimeEditRecorder>(sound->runtime());
    }
    void TearDown() override
    {
        // This is the exact reverse of SetUp, so a twin goes before the ones it points to. The
        // recorder was given the runtime and must be gone before the base class tears down.
        recorder.reset();
        curve.reset();
        parameter.reset();
        track.reset();
        property.reset();
        scale.reset();
        owner.reset();
        event.reset();
        RuntimeTwinTest::TearDown();
    }

    std::unique_ptr<LinkedTwin> event;
    std::unique_ptr<BusOwnerTwin> owner;
    std::unique_ptr<RuntimeAutomationScale> scale;
    std::unique_ptr<RuntimeAutomatableObjectProperty> property;
    std::unique_ptr<RuntimeAutomationTrack> track;
    std::unique_ptr<RuntimeGameParameter> parameter;
    std::unique_ptr<RuntimeAutomationCurve> curve;
    std::unique_ptr<RuntimeEditRecorder> recorder;
};

} // namespace

TEST_F(RuntimeAutomationCurveTest, OwnerPropertyControllerAndPointsBuildInOrderAndLeaveInReverse)
{
    ASSERT_TRUE(curve->isValid());
    // The point is added once, here. It stays with the curve while the owner is invalid, and is
    // inserted again at the end of the list below without a second addPoint().
    curve->addPoint(QUuid::createUuid(), 1.5, 4.0f, 0.0f, false);
    owner->setHeldInvalid(true);
    EXPECT_FALSE(curve->isValid());
    // Drops the lines of the first build and its removal, so that the next take() holds the
    // rebuild alone.
    recorder->take();

    owner->setHeldInvalid(false);
    ASSERT_TRUE(curve->isValid());
    // The whole list is compared, so an extra, missing or swapped edit fails.
    const Lines built { "create group bus", "method 2", "type 0", "assign mapping", "create controller",
        "add controller to property", "add controller to owner", "insert curve point 1.5 4" };
    EXPECT_EQ(recorder->take(), built);

    owner->setHeldInvalid(true);
    const Lines torn = recorder->take();
    // Gives the place of the first matching line, or torn.size() when there is none.
    const auto at = [&](const char* line) { return std::find(torn.begin(), torn.end(), line) - torn.begin(); };
    EXPECT_LT(at("remove curve point 0"), at("destroy controller"));
    EXPECT_LT(at("destroy controller"), at("destroy group bus"));
    // A missing "destroy group bus" would give torn.size() and still pass the comparison above, so
    // its presence is checked here. The two strict comparisons already require the other two lines
    // to exist.
    EXPECT_LT(at("destroy group bus"), std::ptrdiff_t(torn.size()));
}

TEST_F(RuntimeAutomationCurveTest, PointsTakeTheirRuntimeIndexAndMoveByRemovalAndInsertion)
{
    ASSERT_TRUE(curve->isValid());
    const QUuid ids[3] = { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
    recorder->take();
    // Positions 2, 0, 1 in that order.
    curve->addPoint(ids[2], 2.0, 0.2f, 0.0f, false);
    curve->addPoint(ids[0], 0.0, 0.0f, 0.0f, false);
    curve->addPoint(ids[1], 1.0, 0.1f, 0.0f, true);
    // The order follows the position, not the order of the calls.
    EXPECT_EQ(curve->pointOrder(), (std::vector<QUuid> { ids[0], ids[1], ids[2] }));
    // An insertion is recorded with the point's position and value, a removal with its index.
    // "insert curve point 2 0.2" is position 2.0 with value 0.2.
    EXPECT_EQ(recorder->take(), (Lines { "insert curve point 2 0.2", "insert curve point 0 0", "insert curve point 1 0.1" }));

    // Only the value changes, from 0 to 0.5, yet the point is still removed at index 0 and
    // inserted anew.
    curve->updatePoint(ids[0], 0.0, 0.5f, 0.0f, false);
    EXPECT_EQ(recorder->take(), (Lines { "remove curve point 0", "insert curve point 0 0.5" }));
    // ids[1] was added second to last in position, at index 1. With it gone, ids[2] moves from
    // index 2 to index 1.
    curve->removePoint(ids[1]);
    EXPECT_EQ(recorder->take(), Lines { "remove curve point 1" });
    EXPECT_EQ(curve->pointOrder(), (std::vector<QUuid> { ids[0], ids[2] }));
}
