// Instrument fades over the body: sized from the model on zoom and point moves without writing
// the model back, one "Change Fade Shape" step per shape-handle gesture, the S-curve toggle, and
// the fade drawn between opposite corners of the body.
#include "EventEditorTestSupport.h"

#include "CurveShape.h"
#include "EventEditor/FadeCurveGraphicsWidget.h"
#include "Model/AutomationPoint.h"

namespace {

class FadeCurvesTest : public EventEditorTest
{
protected:
    // A 2 s instrument at 1 s with a fade-in to 1.5 s and a fade-out from 2.4 s, at 100 px/s.
    void SetUp() override
    {
        EventEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        sound = instrument(group(0), 1.0, 2.0);
        edit([&] {
            sound->setFadeInEnd(1.5);
            sound->setFadeOutStart(2.4);
            group(0)->setUiTrackHeight(100);
        });
        openEditor();
        timelineRuler()->setScaleRatio(0.01);
        item = itemOf(sound);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->fadeInItem(), nullptr);
        ASSERT_NE(item->fadeOutItem(), nullptr);
    }

    AutomationPoint* fadeInStart() const { return sound->fadeInCurve()->startPoint(); }

    QPoint portPointOf(QGraphicsItem* target) const
    {
        return viewportPoint(target, target->boundingRect().center());
    }

    SingleSound* sound = nullptr;
    ModuleGraphicsWidget* item = nullptr;
};

TEST_F(FadeCurvesTest, FadesSpanTheirLengthAtTheBodysEdgesAndFollowTheScaleWithoutWritingTheModel)
{
    FadeCurveGraphicsWidget* in = item->fadeInItem();
    FadeCurveGraphicsWidget* out = item->fadeOutItem();
    QGraphicsWidget* body = item->contentWidget();
    EXPECT_EQ(in->parentItem(), body);
    EXPECT_NEAR(in->size().width(), 50.0, 1e-6);
    EXPECT_EQ(in->pos(), QPointF(0, 0));
    EXPECT_NEAR(out->size().width(), 60.0, 1e-6);
    EXPECT_NEAR(out->pos().x() + out->size().width(), body->size().width(), 1e-6)
        << "ends at the body's right edge";
    EXPECT_DOUBLE_EQ(in->size().height(), body->size().height());

    // Zoom in twice as far: both fades and the instrument double; nothing is written.
    const int steps = undoStack()->count();
    timelineRuler()->setScaleRatio(0.005);
    EXPECT_NEAR(in->size().width(), 100.0, 1e-6);
    EXPECT_NEAR(out->size().width(), 120.0, 1e-6);
    EXPECT_NEAR(out->pos().x() + out->size().width(), body->size().width(), 1e-6);
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_DOUBLE_EQ(sound->fadeInEnd(), 1.5);
    EXPECT_DOUBLE_EQ(sound->fadeOutStart(), 2.4);

    // A taller lane makes taller fades.
    edit([&] { group(0)->setUiTrackHeight(200); });
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(in->size().height(), body->size().height());
    EXPECT_GT(body->size().height(), 150.0);

    // Moving the end point in the model resizes the fade.
    edit([&] { sound->setFadeInEnd(1.25); });
    EXPECT_NEAR(in->size().width(), 50.0, 1e-6);

    // The handles sit on opposite corners: a fade-in rises, a fade-out falls.
    const QRectF r = in->rect().adjusted(0, 1, 0, -1);
    EXPECT_EQ(
        in->startPointItem()->mapToParent(in->startPointItem()->boundingRect().center()), r.bottomLeft());
    EXPECT_EQ(in->endPointItem()->mapToParent(in->endPointItem()->boundingRect().center()), r.topRight());
    const QRectF o = out->rect().adjusted(0, 1, 0, -1);
    EXPECT_EQ(
        out->startPointItem()->mapToParent(out->startPointItem()->boundingRect().center()), o.topLeft());
    EXPECT_EQ(
        out->endPointItem()->mapToParent(out->endPointItem()->boundingRect().center()), o.bottomRight());
    // Only the start point owns a segment.
    EXPECT_TRUE(in->startPointItem()->firstControlPoint()->isVisible());
    EXPECT_FALSE(in->endPointItem()->firstControlPoint()->isVisible());
}

TEST_F(FadeCurvesTest, AZeroLengthFadeIsZeroWideWithItsHandlesAboveEachOther)
{
    // A fade this short is kept only when its points are placed directly.
    edit([&] { sound->fadeInCurve()->setPositions(1.0, 1.0); });
    FadeCurveGraphicsWidget* in = item->fadeInItem();
    ASSERT_NE(in, nullptr);
    EXPECT_DOUBLE_EQ(in->size().width(), 0.0);
    const QPointF start = in->startPointItem()->mapToParent(in->startPointItem()->boundingRect().center());
    const QPointF end = in->endPointItem()->mapToParent(in->endPointItem()->boundingRect().center());
    EXPECT_DOUBLE_EQ(start.x(), 0.0);
    EXPECT_DOUBLE_EQ(end.x(), 0.0);
    EXPECT_LT(end.y(), start.y());
}

TEST_F(FadeCurvesTest, DraggingTheShapeHandleBackAndForthIsOneChangeFadeShapeStep)
{
    ControlPoint* handle = item->fadeInItem()->startPointItem()->firstControlPoint();
    ASSERT_TRUE(handle->isVisible());
    const int steps = undoStack()->count();
    const QPoint from = portPointOf(handle);
    dragThrough(
        { from, from + QPoint(0, 5), from + QPoint(0, 15), from + QPoint(0, -10), from + QPoint(0, 8) });
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Change Fade Shape");
    const float bent = fadeInStart()->curveShape();
    EXPECT_NE(bent, 0.0f);
    // The handle is on the drawn curve: below the straight line, as it was dragged down.
    const QPointF centre = handle->mapToItem(item->fadeInItem(), handle->boundingRect().center());
    const QRectF r = item->fadeInItem()->rect().adjusted(0, 1, 0, -1);
    EXPECT_NEAR(
        centre.y(), r.bottom() - r.height() * fadeInStart()->effectiveCurveShape().valueAt(0.5f), 0.05);
    EXPECT_GT(centre.y(), r.center().y());

    undoStack()->undo();
    EXPECT_EQ(fadeInStart()->curveShape(), 0.0f);
    EXPECT_NEAR(
        handle->mapToItem(item->fadeInItem(), handle->boundingRect().center()).y(), r.center().y(), 1e-6)
        << "the handle follows the undo";
}

TEST_F(FadeCurvesTest, ADoubleClickTogglesTheSCurveAsOneStepEach)
{
    edit([&] { fadeInStart()->setCurveShape(-0.3f); });
    ControlPoint* handle = item->fadeInItem()->startPointItem()->firstControlPoint();
    QWidget* port = audioView()->viewport();
    const int steps = undoStack()->count();

    QPoint at = portPointOf(handle);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(fadeInStart()->isSCurve());
    EXPECT_FLOAT_EQ(fadeInStart()->curveShape(), 0.5f);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Change Fade Shape");
    EXPECT_TRUE(item->fadeInItem()->startPointItem()->secondControlPoint()->isVisible());

    at = portPointOf(handle);
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(fadeInStart()->isSCurve());
    EXPECT_FLOAT_EQ(fadeInStart()->curveShape(), 0.0f);
    EXPECT_EQ(undoStack()->count(), steps + 2);

    undoStack()->undo();
    undoStack()->undo();
    EXPECT_FALSE(fadeInStart()->isSCurve());
    EXPECT_FLOAT_EQ(fadeInStart()->curveShape(), -0.3f);
}

TEST_F(FadeCurvesTest, TheFadeIsDrawnFromTheSilentCornerAndGoesWithItsCurve)
{
    QApplication::processEvents();
    const QImage shot = audioView()->viewport()->grab().toImage();
    FadeCurveGraphicsWidget* in = item->fadeInItem();
    const QRectF r = in->rect().adjusted(0, 1, 0, -1);
    // The brightest red of the pixels around an item point.
    const auto brightestNear = [&](const QPointF& local) {
        const QPoint at = audioView()->mapFromScene(in->mapToScene(local));
        int best = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                best = std::max(best, shot.pixelColor(at + QPoint(dx, dy)).red());
        return best;
    };
    // A straight fade-in: a quarter of the way along, the line is on the diagonal in the fade
    // colour; below it, at the same x, is the darker lane.
    const QPointF onLine(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.25);
    EXPECT_GT(brightestNear(onLine), 180);
    EXPECT_LT(brightestNear(onLine + QPointF(0, 12)), 150);
    EXPECT_LT(brightestNear(onLine - QPointF(0, 12)), 150);

    // Removing the fade takes its item away.
    // A fade shortened to nothing goes.
    edit([&] { sound->setFadeOutStart(sound->end()); });
    ASSERT_EQ(sound->fadeOutCurve(), nullptr);
    EXPECT_EQ(item->fadeOutItem(), nullptr);
}

} // namespace
