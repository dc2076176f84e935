// Curve points and their shape handles through the mouse: placement on the segment, the 6 px
// rule, vertical-only drags bounded by the extreme shapes, and the double click that toggles the
// S-curve and keeps the handle grabbed.

#include "CurveShape.h"
#include "EventEditor/CurvePointGraphicsItem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A curve point that keeps its shape in itself, as a curve editor's model would.
class PlainCurvePoint : public CurvePointGraphicsItem
{
public:
    using CurvePointGraphicsItem::CurvePointGraphicsItem;

    bool isSCurve() const override { return sCurve; }
    void setSCurve(bool on) override
    {
        sCurve = on;
        shape = 0.0f;
        emit curveShapeChanged();
    }
    float curveShape() const override { return shape; }
    void setCurveShape(float s) override
    {
        shape = s;
        ++shapeWrites;
        emit curveShapeChanged();
    }
    CurveShape effectiveCurveShape() const override { return CurveShape(shape, sCurve); }

    bool sCurve = false;
    float shape = 0.0f;
    int shapeWrites = 0;
};

class CurvePointItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setScene(&scene);
        view.setFixedSize(320, 220);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scene.setSceneRect(0, 0, 300, 200);
        first = new PlainCurvePoint();
        second = new PlainCurvePoint(QColor(10, 200, 30));
        scene.addItem(first);
        scene.addItem(second);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Places the points by their centres and links the segment.
    void place(const QPointF& from, const QPointF& to)
    {
        first->setCenterPos(from);
        second->setCenterPos(to);
        first->setNextPoint(second);
    }

    static QPointF centreOf(const QGraphicsItem* item)
    {
        return item->mapToScene(item->boundingRect().center());
    }
    QPoint viewportPoint(const QPointF& scenePos) const { return view.mapFromScene(scenePos); }

    void moveWithButton(const QPoint& pos)
    {
        QWidget* port = view.viewport();
        QMouseEvent move(
            QEvent::MouseMove, pos, port->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
    }

    // The height fraction of the drawn segment at the horizontal fraction x.
    double curveFractionAt(double x) const { return first->effectiveCurveShape().valueAt(float(x)); }

    QGraphicsScene scene;
    QGraphicsView view;
    PlainCurvePoint* first = nullptr;
    PlainCurvePoint* second = nullptr;
};

TEST_F(CurvePointItemsTest, APlainSegmentHasOneHandleOnTheCurveAndAnSCurveTwo)
{
    const QPointF a(20, 20), b(220, 120);
    place(a, b);
    ControlPoint* handle = first->firstControlPoint();
    EXPECT_TRUE(handle->isVisible());
    EXPECT_FALSE(first->secondControlPoint()->isVisible());
    EXPECT_EQ(centreOf(handle), QPointF(120, 70)) << "half-way along a straight segment";

    // A bent plain segment: the handle stays at half the width, on the curve.
    first->setCurveShape(0.6f);
    first->setNextPoint(second);
    EXPECT_DOUBLE_EQ(centreOf(handle).x(), 120.0);
    EXPECT_NEAR(centreOf(handle).y(), 20 + 100 * curveFractionAt(0.5), 1e-4);

    // An S-curve: the first handle at a quarter, the second at three quarters, mirrored.
    first->setSCurve(true);
    first->setNextPoint(second);
    ControlPoint* mirrored = first->secondControlPoint();
    EXPECT_TRUE(handle->isVisible());
    EXPECT_TRUE(mirrored->isVisible());
    EXPECT_EQ(centreOf(handle), QPointF(70, 45));
    EXPECT_EQ(centreOf(mirrored), QPointF(170, 95));
    first->setCurveShape(0.4f);
    first->setNextPoint(second);
    EXPECT_NEAR(centreOf(handle).y(), 20 + 100 * curveFractionAt(0.25), 1e-3);
    EXPECT_NEAR(centreOf(mirrored).y(), 20 + 100 * curveFractionAt(0.75), 1e-3);

    // Without a next point the handles go.
    first->setNextPoint(nullptr);
    EXPECT_FALSE(handle->isVisible());
    EXPECT_FALSE(mirrored->isVisible());
}

TEST_F(CurvePointItemsTest, HandlesNeedASegmentAtLeastSixPixelsTall)
{
    const struct
    {
        double height;
        bool shown;
    } cases[] = { { 6, true }, { -6, true }, { 5, false }, { -5, false }, { 0, false }, { 40, true } };
    for (const auto& c : cases) {
        place(QPointF(20, 100), QPointF(200, 100 + c.height));
        EXPECT_EQ(first->firstControlPoint()->isVisible(), c.shown) << "height " << c.height;
    }
}

TEST_F(CurvePointItemsTest, ADragMovesTheHandleOnlyVerticallyAndStopsAtTheExtremeShapes)
{
    place(QPointF(20, 180), QPointF(220, 20));
    ControlPoint* handle = first->firstControlPoint();
    const QPointF start = centreOf(handle);
    QWidget* port = view.viewport();

    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, viewportPoint(start));
    moveWithButton(viewportPoint(start + QPointF(10, 10)));
    moveWithButton(viewportPoint(start + QPointF(40, 30)));
    EXPECT_DOUBLE_EQ(centreOf(handle).x(), start.x()) << "sideways movement is dropped";
    EXPECT_NEAR(centreOf(handle).y(), start.y() + 30, 1e-6);
    // The shape written is the one whose curve passes through the handle.
    EXPECT_GT(first->shapeWrites, 0);
    EXPECT_NEAR(180 - 160 * curveFractionAt(0.5), centreOf(handle).y(), 0.01);

    // Far beyond the extremes: the handle stops at the height of shape -1 or 1.
    moveWithButton(viewportPoint(start + QPointF(0, 400)));
    const double lowest = centreOf(handle).y();
    EXPECT_NEAR(lowest, 180 - 160 * CurveShape(1.0f, false).valueAt(0.5f), 1e-3);
    EXPECT_NEAR(first->shape, 1.0f, 1e-4);
    moveWithButton(viewportPoint(start + QPointF(0, -400)));
    EXPECT_NEAR(centreOf(handle).y(), 180 - 160 * CurveShape(-1.0f, false).valueAt(0.5f), 1e-3);
    EXPECT_NEAR(first->shape, -1.0f, 1e-4);

    // While dragging, repositioning from the model does not make the handle jump.
    const QPointF held = centreOf(handle);
    first->setNextPoint(second);
    EXPECT_EQ(centreOf(handle), held);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, viewportPoint(held));
    EXPECT_FALSE(handle->isDragging());
}

TEST_F(CurvePointItemsTest, ADoubleClickTogglesTheSCurveAndKeepsTheFirstHandleGrabbed)
{
    place(QPointF(20, 20), QPointF(220, 120));
    ControlPoint* handle = first->firstControlPoint();
    QWidget* port = view.viewport();

    // Plain to S-curve.
    QPoint at = viewportPoint(centreOf(handle));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(first->sCurve);
    first->setNextPoint(second);
    EXPECT_TRUE(first->secondControlPoint()->isVisible());

    // S-curve back to plain: the first handle still holds the mouse and drags at once.
    first->shapeWrites = 0;
    at = viewportPoint(centreOf(handle));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(first->sCurve);
    EXPECT_EQ(scene.mouseGrabberItem(), handle);
    EXPECT_TRUE(handle->isDragging());
    moveWithButton(at + QPoint(0, 12));
    EXPECT_GT(first->shapeWrites, 0);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 12));
    first->setNextPoint(second);
    EXPECT_FALSE(first->secondControlPoint()->isVisible());
    EXPECT_DOUBLE_EQ(centreOf(handle).x(), 120.0) << "back at half the width";
}

TEST_F(CurvePointItemsTest, PointsAndHandlesAreDrawnInTheirColour)
{
    place(QPointF(30, 30), QPointF(230, 130));
    EXPECT_EQ(first->color(), QColor(255, 0, 77, 255)) << "the default colour";
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200));
    }
    EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 0, 77));
    EXPECT_EQ(image.pixelColor(230, 130), QColor(10, 200, 30));
    // The diamond's outline, not its inside.
    const QPointF handle = centreOf(first->firstControlPoint());
    EXPECT_EQ(image.pixelColor(handle.toPoint()), QColor(Qt::black));
    const QColor edge = image.pixelColor(int(handle.x()), int(handle.y() - 3.5));
    EXPECT_GT(edge.red(), 150) << "outlined in the point's colour";
}

} // namespace
