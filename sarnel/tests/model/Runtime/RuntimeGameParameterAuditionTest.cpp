// Game parameter twins against the audition instance: the layout joining the runtime event, the
// cursor applied to the instance (at once when it does not play, also for a held parameter with
// a seek speed), and the built-in kinds moving the audition around the listener.
#include "RuntimeEventTestSupport.h"

#include "Model/Runtime/RuntimeParameter.h"

#include "zevo_playback_parameter.h"

#include <QSignalSpy>

#include <cmath>

namespace {

class RuntimeGameParameterAuditionTest : public RuntimeEventTest
{
protected:
    // A twin of the kind on the event, valid.
    std::unique_ptr<RuntimeGameParameter> builtIn(int kind)
    {
        auto parameter = std::make_unique<RuntimeGameParameter>(QUuid::createUuid(), kind, event);
        parameter->setOwner(twin);
        EXPECT_TRUE(parameter->isValid());
        return parameter;
    }
};

} // namespace

TEST_F(RuntimeGameParameterAuditionTest, TheLayoutJoinsTheEventAndTheCursorReachesTheInstance)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    ASSERT_NE(speed, nullptr);
    RuntimeGameParameter* parameter = speed->runtimeGameParameter();
    ASSERT_TRUE(parameter->isValid());
    recorder->take();
    parameter->setHeldInvalid(true);
    const Lines torn = recorder->take();
    EXPECT_EQ(lineAt(torn, "remove layout"), 0) << ::testing::PrintToString(torn);
    parameter->setHeldInvalid(false);
    const Lines built = recorder->take();
    EXPECT_LT(lineAt(built, "create parameter layout"), lineAt(built, "add layout"));
    EXPECT_LT(lineAt(built, "add layout"), std::ptrdiff_t(built.size()));

    parameter->setCursorPosition(3.0);
    twin->acquireEventInstance();
    ASSERT_NE(parameter->parameterInstance(), nullptr);
    EXPECT_FLOAT_EQ(parameter->parameterInstance()->currentValue(), 3.0f) << "a new instance takes the cursor";

    // A held parameter that glides still jumps while the audition is stopped.
    parameter->setIsHeld(true);
    parameter->setSeekSpeed(1.0);
    QSignalSpy reported(parameter, &RuntimeParameter::playheadPositionChanged);
    parameter->setCursorPosition(7.0);
    EXPECT_FLOAT_EQ(parameter->parameterInstance()->currentValue(), 7.0f);
    ASSERT_GE(reported.count(), 1);
    EXPECT_DOUBLE_EQ(reported.last().at(0).toDouble(), 7.0);
    EXPECT_TRUE(parameter->isHeld());
    EXPECT_EQ(parameter->seekSpeed(), 1.0);
    twin->releaseEventInstance();
}

TEST_F(RuntimeGameParameterAuditionTest, BuiltInKindsMoveTheAuditionAroundTheListener)
{
    auto direction = builtIn(4);
    direction->setCursorPosition(200.0);
    EXPECT_EQ(twin->attributes3D().azimuth, 0.0f) << "without an audition the cursor is only kept";
    EXPECT_EQ(direction->playheadPosition(), 200.0);

    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    direction->setCursorPosition(-20.0);
    direction->setCursorPosition(200.0);
    EXPECT_FLOAT_EQ(twin->attributes3D().azimuth, 179.9f);
    EXPECT_FLOAT_EQ(twin->attributes3D().radialDistance, 0.01f) << "the event leaves the listener's place";

    // From the listener's place, an elevation puts the event 0.01 away at that angle.
    twin->set3DPosition(0.0f, 0.0f, 0.0f, 0.0f);
    auto elevation = builtIn(5);
    elevation->setCursorPosition(30.0);
    const RuntimeEvent3DAttributes& at = twin->attributes3D();
    EXPECT_NEAR(std::hypot(at.radialDistance, at.height), 0.01f, 1e-6f);
    EXPECT_NEAR(at.elevation, 30.0f, 1e-3f);

    auto orientation = builtIn(3);
    orientation->setCursorPosition(-500.0);
    EXPECT_FLOAT_EQ(twin->attributes3D().rotation, -179.9f);

    auto distance = builtIn(1);
    twin->set3DPosition(1.0f, 0.0f, 1.0f, 0.0f);
    distance->setCursorPosition(10.0);
    EXPECT_NEAR(twin->attributes3D().radialDistance, 10.0f * std::cos(0.785398f), 1e-4f);
    EXPECT_NEAR(twin->attributes3D().height, 10.0f * std::sin(0.785398f), 1e-4f);
    twin->releaseEventInstance();
}
