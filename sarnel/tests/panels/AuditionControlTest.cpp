#include "PanelsTestSupport.h"

#include "Model/SpatialEffects.h"
#include "Panels/AuditionControl.h"
#include "Panels/Event3DAudition.h"

#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

namespace {

const double Pi = 3.14159265358979323846;

// The projection written out once more: a screen radius fraction for a distance and height
// seen from the knee k above the listener with the rim at M.
double radiusFraction(double d, double h, double k, double m)
{
    return h >= k ? 1.0 : std::clamp(std::atan(d / (k - h)) / std::atan(m / k), -1.0, 1.0);
}

} // namespace

TEST(RadarWidgetTest, TheScaleFollowsTheMaximumDistance)
{
    RadarWidget radar;
    radar.setViewSize(180);
    EXPECT_EQ(radar.minimumSize(), QSize(180, 180));
    radar.setMaximumDistance(0.5f);
    EXPECT_FLOAT_EQ(radar.maximumDistance(), 1.0f);
    EXPECT_FLOAT_EQ(radar.scaleKnee(), 0.25f);
    EXPECT_NEAR(radar.ringStepDistance(), 0.1f, 1e-6);
    const std::vector<std::pair<float, float>> steps { { 20, 2 }, { 100, 10 }, { 200, 20 }, { 15, 1 }, { 40, 5 } };
    for (const auto& [maximum, step] : steps)
        EXPECT_NEAR(RadarWidget::ringStep(maximum, 15), step, 1e-5) << maximum;
}

TEST(RadarWidgetTest, PointsLieWhereThePerspectiveProjectionPutsThem)
{
    RadarWidget radar;
    radar.setViewSize(180);
    radar.resize(180, 180);
    radar.setMaximumDistance(20);
    const double r = (180 - 15) / 2.0;
    const QPointF c(90, 90);
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-3; };
    // On the ground at the maximum distance: the rim; at half of it atan 2 / atan 4 of R.
    EXPECT_TRUE(near(radar.polarToPoint(20, 0, 0), c + QPointF(0, -r)));
    EXPECT_TRUE(near(radar.polarToPoint(10, 90, 0), c + QPointF(r * std::atan(2.0) / std::atan(4.0), 0)));
    EXPECT_TRUE(near(radar.polarToPoint(5, 180, 1), c + QPointF(0, r * radiusFraction(5, 1, 5, 20))));
    // At or above the knee the point is on the rim whatever its distance.
    EXPECT_FLOAT_EQ(radar.normalizedRadius(0.1f, 5), 1.0f);
    // Within reach of the rim (a raised point reaches it before the maximum distance).
    for (float d : { 0.0f, 1.0f, 7.5f, 12.0f }) {
        for (float h : { -2.0f, 0.0f, 2.0f }) {
            const float n = radar.normalizedRadius(d, h);
            EXPECT_NEAR(radar.distanceForRadius(n, h), d, 1e-3) << d << " " << h;
            EXPECT_NEAR(radar.heightForRadius(n, d, 99), d == 0 ? 99 : h, 1e-3) << d << " " << h;
        }
    }
}

class AuditionControlTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        control = new AuditionControl;
        control->setFixedSize(180, 180);
        showPane(control, nullptr);
        control->setMaximumDistance(20);
    }

    // Where the projection puts a position, written out apart from the widget's own code.
    QPointF pointFor(double d, double azimuth, double h) const
    {
        const double n = radiusFraction(d, h, 5, 20) * (180 - 15) / 2.0;
        const double a = azimuth * Pi / 180.0;
        return QPointF(90 + std::sin(a) * n, 90 - std::cos(a) * n);
    }
    void press(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(control, Qt::LeftButton, modifiers, at.toPoint());
    }
    void moveTo(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(control, &move);
    }
    void release(QPointF at) { QTest::mouseRelease(control, Qt::LeftButton, {}, at.toPoint()); }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent turn(QPointF(90, 90), control->mapToGlobal(QPoint(90, 90)), QPoint(), QPoint(0, delta),
            Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &turn);
    }

    AuditionControl* control = nullptr;
};

TEST_F(AuditionControlTest, PressAndDragPlaceTheSourceThroughTheProjection)
{
    QSignalSpy pressed(control, &AuditionControl::mousePressed);
    QSignalSpy released(control, &AuditionControl::mouseReleased);
    // A press away from the marker (at the centre) jumps the source to the pointer.
    press(QPointF(90, 90 - 41));
    EXPECT_NEAR(control->azimuth(), 0, 1e-4);
    const double n = 41.0 / ((180 - 15) / 2.0);
    EXPECT_NEAR(control->radialDistance(), 5 * std::tan(n * std::atan(4.0)), 1e-3);
    // Outside the disc the distance stays at the maximum and the azimuth follows.
    moveTo(QPointF(90 + 150, 90));
    EXPECT_NEAR(control->radialDistance(), 20, 1e-4);
    EXPECT_NEAR(control->azimuth(), 90, 1e-4);
    moveTo(QPointF(90 - 150, 90 + 150));
    EXPECT_NEAR(control->azimuth(), -135, 1e-4);
    release(QPointF(90 - 150, 90 + 150));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);

    // A press 3 pixels off the marker grabs it: the source does not jump to the pointer.
    control->setPosition(10, 90, 0, 0);
    const QPointF marker = pointFor(10, 90, 0);
    press(marker + QPointF(0, 3));
    EXPECT_NEAR(control->radialDistance(), 10, 0.05);
    EXPECT_NEAR(control->azimuth(), 90, 0.5);
    release(marker);
}

TEST_F(AuditionControlTest, CtrlDragRaisesTheSourceOnlyOnceItIsAwayFromTheListener)
{
    // At the listener, Ctrl-drag still moves the distance.
    press(QPointF(90, 50), Qt::ControlModifier);
    EXPECT_GT(control->radialDistance(), 0);
    EXPECT_EQ(control->height(), 0);
    release(QPointF(90, 50));
    const float distance = control->radialDistance();
    press(QPointF(90, 30), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(control->radialDistance(), distance);
    // The height that puts the marker at the pointer's radius at the same ground distance.
    const double n = 60.0 / ((180 - 15) / 2.0);
    EXPECT_NEAR(control->height(), 5 - distance / std::tan(n * std::atan(4.0)), 1e-3);
    release(QPointF(90, 30));
}

TEST_F(AuditionControlTest, DoubleClickAndWheelResetAndTurnTheSource)
{
    QSignalSpy changed(control, &AuditionControl::positionChanged);
    control->setPosition(8, 45, 2, 30);
    EXPECT_EQ(changed.count(), 1);
    control->setPosition(8, 45, 2, 30);
    EXPECT_EQ(changed.count(), 1);

    wheel(120);
    EXPECT_FLOAT_EQ(control->rotation(), 45);
    wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(control->rotation(), 40);
    // A touchpad's small step still turns; many notches are not wrapped.
    wheel(12);
    EXPECT_FLOAT_EQ(control->rotation(), 41.5);
    for (int i = 0; i < 30; ++i)
        wheel(120);
    EXPECT_FLOAT_EQ(control->rotation(), 491.5);

    QTest::mouseDClick(control, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    EXPECT_FLOAT_EQ(control->height(), 0);
    EXPECT_FLOAT_EQ(control->radialDistance(), 8);
    EXPECT_FLOAT_EQ(control->rotation(), 491.5);
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FLOAT_EQ(control->radialDistance(), 0);
    EXPECT_FLOAT_EQ(control->azimuth(), 0);
    EXPECT_FLOAT_EQ(control->rotation(), 0);

    control->setEnabled(false);
    wheel(120);
    press(QPointF(90, 20));
    EXPECT_FLOAT_EQ(control->rotation(), 0);
    EXPECT_FLOAT_EQ(control->radialDistance(), 0);
}

TEST_F(AuditionControlTest, TheSpreadFollowsSizeDistanceAndMinimumExtent)
{
    EXPECT_FLOAT_EQ(AuditionControl::spreadFor(4, 0), 360);
    EXPECT_FLOAT_EQ(AuditionControl::spreadFor(4, 2), 180);
    EXPECT_FLOAT_EQ(AuditionControl::spreadFor(4, 20), 0);
    EXPECT_FLOAT_EQ(AuditionControl::spreadFor(0, 0), 0);
    control->setSoundSize(0);
    control->setMinimumExtent(90);
    control->setPosition(10, 0, 0, 0);
    EXPECT_FLOAT_EQ(control->extent(), 90);

    // The full-alpha arc of the minimum extent, centred on the azimuth, on the circle of
    // diameter 177 around the centre moved one pixel right and down.
    const auto arcPixel = [&](double azimuth) {
        const double a = azimuth * Pi / 180.0;
        const double radius = 177 / 2.0;
        const QPoint at(int(std::floor(91 + std::sin(a) * radius)), int(std::floor(91 - std::cos(a) * radius)));
        return control->grab().toImage().pixelColor(at);
    };
    EXPECT_GT(arcPixel(0).lightness(), 200);
    EXPECT_GT(arcPixel(40).lightness(), 200);
    EXPECT_LT(arcPixel(60).lightness(), 120);
    EXPECT_LT(arcPixel(180).lightness(), 120);
    control->setPosition(10, 180, 0, 0);
    EXPECT_GT(arcPixel(180).lightness(), 200);
    EXPECT_LT(arcPixel(0).lightness(), 120);
}

class Event3DAuditionTest : public PanelsTest
{
protected:
    // Three events with a spatialiser on their master bus, so they respond to 3D position.
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        events.clear();
        for (int i = 0; i < 3; ++i) {
            UndoMacroScope macro(QStringLiteral("Add Event"));
            auto* made = project->make<Event>("Event");
            ASSERT_NE(made, nullptr);
            made->objectCreated();
            made->setUpNewEvent(project->workspace, false);
            events << made;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.last()->respondsTo3DPosition(); }, 5000));
        panel = new Event3DAudition;
        showPane(panel, panel);
        showEvent(events.first());
    }

    Event3DAudition* panel = nullptr;
};

TEST_F(Event3DAuditionTest, DraggingTheRadarMovesEveryEditedEventsAuditionPosition)
{
    ASSERT_TRUE(panel->isEnabled());
    ASSERT_NE(panel->spatialEffect(), nullptr);
    auto* spatial = qobject_cast<SpatialEffect*>(panel->spatialEffect());
    ASSERT_NE(spatial, nullptr);
    // The spatialiser's settings reach the radar, and follow their changes: in the automatic
    // extent mode the size is twice the minimum distance, in the user mode its own value.
    EXPECT_FLOAT_EQ(panel->auditionControl()->soundSize(), 2 * spatial->minimumDistance());
    edit([&] {
        spatial->setPropertyValue("extentMode", int(SpatialEffect::ExtentUser));
        spatial->setSoundSize(6);
        spatial->setMinimumExtent(30);
    });
    EXPECT_FLOAT_EQ(panel->auditionControl()->soundSize(), 6);
    EXPECT_FLOAT_EQ(panel->auditionControl()->minimumExtent(), 30);

    bulkEditAll();
    AuditionControl* radar = panel->auditionControl();
    const QPoint at = radar->rect().center() + QPoint(40, 0);
    QTest::mousePress(radar, Qt::LeftButton, {}, at);
    QTest::mouseRelease(radar, Qt::LeftButton, {}, at);
    ASSERT_GT(radar->radialDistance(), 0);
    EXPECT_NEAR(radar->azimuth(), 90, 1);
    for (Event* each : events) {
        const RuntimeEvent3DAttributes& placed = each->runtimeEvent()->attributes3D();
        EXPECT_FLOAT_EQ(placed.radialDistance, radar->radialDistance());
        EXPECT_FLOAT_EQ(placed.azimuth, radar->azimuth());
    }
    // The twin's own change comes back to the radar.
    events.first()->runtimeEvent()->set3DPosition(3, -45, 0, 10);
    EXPECT_FLOAT_EQ(radar->radialDistance(), 3);
    EXPECT_FLOAT_EQ(radar->azimuth(), -45);
}
