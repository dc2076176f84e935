// Auto-mapping and trigger condition twins on a running runtime: the identity controller from
// the parent parameter onto a property, rebuilt when its range changes, and conditions placing
// an instrument on the parameter over their range.
#include "InstrumentTwinTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeParameterAutoMapping.h"
#include "Model/Runtime/RuntimeParameterCondition.h"
#include "Model/Runtime/RuntimeSingleSound.h"

#include "zevo_curvemodel.h"

namespace {

class RuntimeConditionTest : public InstrumentTwinTest
{
protected:
    void SetUp() override
    {
        InstrumentTwinTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        owner = std::make_unique<BusOwnerTwin>(holder);
        scale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), holder);
        // An identity scale wide enough for every range below: curve values read back as given.
        scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(-100.0f, -100.0f, 100.0f, 100.0f));
        property = std::make_unique<RuntimeAutomatableObjectProperty>(QStringLiteral("volume"), holder);
        property->mOwner.setTarget(owner.get());
        property->mScale.setTarget(scale.get());
        property->setCombiningBehaviour(0);
        ASSERT_TRUE(property->isValid());
    }
    void TearDown() override
    {
        mapping.reset();
        property.reset();
        scale.reset();
        owner.reset();
        InstrumentTwinTest::TearDown();
    }
    // The controller's curve points as (position, value).
    std::vector<std::pair<float, float>> curve() const
    {
        std::vector<std::pair<float, float>> points;
        const Zevo::ControllerHandle& controller = mapping->controllerHandle();
        const Zevo::CurveModel* m = Zevo::CurveHandle(controller.id(), controller.lookup()).model();
        for (int i = 0; m && i < int(m->mPoints.count()); ++i)
            points.emplace_back(m->mPoints[i].mPosition, m->mPoints[i].mValue);
        return points;
    }

    // The values pass through the property's mapping, so they compare within a float's rounding.
    void expectCurve(const std::vector<std::pair<float, float>>& expected) const
    {
        const std::vector<std::pair<float, float>> points = curve();
        ASSERT_EQ(points.size(), expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].first, expected[i].first) << i;
            EXPECT_NEAR(points[i].second, expected[i].second, 1e-4) << i;
        }
    }

    std::unique_ptr<BusOwnerTwin> owner;
    std::unique_ptr<RuntimeAutomationScale> scale;
    std::unique_ptr<RuntimeAutomatableObjectProperty> property;
    std::unique_ptr<RuntimeParameterAutoMapping> mapping;
};

} // namespace

TEST_F(RuntimeConditionTest, AnAutoMappingMapsTheParentParametersRangeOntoItself)
{
    mapping = std::make_unique<RuntimeParameterAutoMapping>(QUuid::createUuid(), holder);
    mapping->mTarget.setTarget(property.get());
    mapping->setParameterForAutoMapping(parameter.get());
    ASSERT_TRUE(mapping->isValid());
    ASSERT_NE(mapping->controllerHandle().model(), nullptr);
    expectCurve({ { 0.0f, 0.0f }, { 10.0f, 10.0f } });


    // The parameter's range changes: the curve follows.
    parameter->setRange(-5.0, 20.0);
    expectCurve({ { -5.0f, -5.0f }, { 20.0f, 20.0f } });

    // Disabled (automation drawn on the position), the controller goes; enabled, it comes back.
    const Zevo::ControllerHandle built = mapping->controllerHandle();
    mapping->setEnabled(false);
    EXPECT_FALSE(mapping->isValid());
    EXPECT_EQ(Zevo::ControllerHandle(built).model(), nullptr);
    mapping->setEnabled(true);
    ASSERT_TRUE(mapping->isValid());
    expectCurve({ { -5.0f, -5.0f }, { 20.0f, 20.0f } });

    // Pointed at the same parameter again, it is rebuilt: still one controller on the layout.
    mapping->setParameterForAutoMapping(parameter.get());
    ASSERT_TRUE(mapping->isValid());
    EXPECT_EQ(curve().size(), 2u);
    mapping->setParameterForAutoMapping(nullptr);
    EXPECT_FALSE(mapping->isValid());
    EXPECT_EQ(Zevo::ControllerHandle(built).model(), nullptr);
}

TEST_F(RuntimeConditionTest, AnInstrumentsConditionPlacesItOverTheRangeAndMovesWithIt)
{
    auto* sound = make<RuntimeSingleSound>();
    place(sound);
    ASSERT_TRUE(sound->isValid());
    RuntimeParameterCondition condition(holder);
    condition.setMinimum(2.0);
    condition.setMaximum(5.0);
    recorder->take();
    condition.mOwner.setTarget(sound);
    condition.mParameter.setTarget(parameter.get());
    ASSERT_TRUE(condition.isValid());
    EXPECT_EQ(recorder->take(), Lines { "add to layout 2 3" });
    condition.setMaximum(6.0);
    EXPECT_EQ(recorder->take(), Lines { "reposition 2 3 to 2 4" });
    condition.setMinimum(1.0);
    EXPECT_EQ(recorder->take(), Lines { "reposition 2 4 to 1 5" });
    // Torn down, it removes exactly what it placed.
    condition.mParameter.setTarget(nullptr);
    EXPECT_EQ(recorder->take(), Lines { "remove from layout 1 5" });
    // Changed while invalid, only stored.
    condition.setMaximum(9.0);
    EXPECT_TRUE(recorder->take().empty());
    condition.mParameter.setTarget(parameter.get());
    EXPECT_EQ(recorder->take(), Lines { "add to layout 1 8" });
    condition.mOwner.setTarget(nullptr);
}
