// Transition timelines on the timeline ruler: a shown transition opens as a band at its owner's
// position, one band at a time; a press inside it moves the transition timeline's cursor; a
// drag of its end is one "Resize Transition" step, and a release near its start deletes it.
#include "EventEditorTestSupport.h"

#include "EditorSettings.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"

#include <QTimeLine>

#include <cmath>

namespace {

class TransitionRulerTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        EditorSettings::instance()->setSnapToRuler(false);
    }

    TimelineRulerWidget* ruler() const
    {
        return qobject_cast<TimelineRulerWidget*>(editor->parameterBar()->widget(0));
    }

    // Runs both band animations to their end, as the event loop would, and lets finished
    // painters go.
    void finishAnimations()
    {
        for (TransitionRulerPainter* painter :
            { static_cast<TransitionRulerPainter*>(ruler()->transitionTimelinePainter()), static_cast<TransitionRulerPainter*>(ruler()->destinationPainter()) }) {
            if (!painter)
                continue;
            QTimeLine* animation = painter->animation();
            // Reaching its end finishes a running animation.
            animation->setCurrentTime(
                animation->direction() == QTimeLine::Forward ? animation->duration() : 0);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void dragRuler(const QList<QPoint>& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(ruler(), Qt::LeftButton, modifiers, points.first());
        for (int i = 1; i < points.size(); ++i)
            moveWithButton(ruler(), points.at(i), modifiers);
        QTest::mouseRelease(ruler(), Qt::LeftButton, modifiers, points.last());
    }
};

TEST_F(TransitionRulerTest, AShownTransitionOpensABandAtItsPositionAndClosesWhenHidden)
{
    ASSERT_FALSE(event->markerTracks().isEmpty());
    TransitionMarker* marker = transition(1.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ASSERT_NE(ruler(), nullptr);
    EXPECT_EQ(ruler()->transitionTimelinePainter(), nullptr);

    edit([&] { marker->setTransitionTimelineVisible(true); });
    ASSERT_NE(ruler()->transitionTimelinePainter(), nullptr);
    ASSERT_NE(ruler()->destinationPainter(), nullptr);
    EXPECT_EQ(ruler()->transitionTimelinePainter()->progress(), 0.0) << "opens from nothing";
    finishAnimations();
    const double start = (1.0 - timelineRuler()->minimum()) / 0.01 - ruler()->leftValue();
    EXPECT_NEAR(ruler()->bandStartPixel(), start, 1e-6);
    EXPECT_NEAR(ruler()->bandEndPixel(), start + 50, 1e-6);

    // The band is green; left of it the timeline's own background.
    const QImage shot = ruler()->grab().toImage();
    // Above the band's tick labels, which the bold application font makes wide enough to cover its middle.
    const QColor inBand = shot.pixelColor(int(start + 25), 1);
    EXPECT_GT(inBand.green(), inBand.red() + 40);
    const QColor before = shot.pixelColor(int(start - 20), ruler()->height() / 2);
    EXPECT_LT(std::abs(before.green() - before.red()), 20);

    // A press inside the band moves the transition timeline's cursor, not the timeline's.
    const double cursor = event->timeline()->cursorPosition();
    QTest::mouseClick(ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(int(start) + 20, 10));
    EXPECT_NEAR(marker->transitionTimeline()->cursorPosition(), 0.2, 0.011);
    EXPECT_DOUBLE_EQ(event->timeline()->cursorPosition(), cursor);

    edit([&] { marker->setTransitionTimelineVisible(false); });
    finishAnimations();
    EXPECT_EQ(ruler()->transitionTimelinePainter(), nullptr);
    EXPECT_EQ(ruler()->destinationPainter(), nullptr);
}

TEST_F(TransitionRulerTest, EachPainterDrawsItsStretchOfTheAxisAndTheCursorOnlyWhereItIsActive)
{
    TransitionMarker* marker = transition(1.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ASSERT_NE(ruler(), nullptr);
    TimelineRulerPainter* main = ruler()->timelinePainter();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisibleValue(30.0)) << "no transition shown: the whole axis";
    EXPECT_FALSE(main->restrictsPlayhead());

    // A click left of the transition puts the timeline's cursor there; it shows as a light line.
    const auto lighter = [&](const QImage& shot, int x) {
        int count = 0;
        for (int y = 12; y < shot.height(); ++y)
            count += qGray(shot.pixel(x, y)) > qGray(shot.pixel(x + 4, y)) + 10;
        return count;
    };
    QTest::mouseClick(ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    ASSERT_NEAR(event->timeline()->cursorPosition(), 0.5 + ruler()->leftValue() * 0.01, 0.011);
    const int mainCursor = int(std::floor(main->pixelOf(event->timeline()->cursorPosition())));
    EXPECT_GT(lighter(ruler()->grab().toImage(), mainCursor), 3);

    edit([&] { marker->setTransitionTimelineVisible(true); });
    finishAnimations();
    TransitionTimelineRulerPainter* band = ruler()->transitionTimelinePainter();
    TransitionDestinationRulerPainter* resumed = ruler()->destinationPainter();
    ASSERT_NE(band, nullptr);
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(band->parameter(), marker->transitionTimeline());
    EXPECT_EQ(resumed->parameter(), event->timeline());
    EXPECT_DOUBLE_EQ(band->valueOffset(), 1.0);
    EXPECT_DOUBLE_EQ(band->startValue(), 1.0);
    EXPECT_DOUBLE_EQ(band->bandLength(), 0.5);
    EXPECT_TRUE(band->isVisibleValue(0.5));
    EXPECT_FALSE(band->isVisibleValue(0.51));
    EXPECT_TRUE(main->isVisibleValue(1.0));
    EXPECT_FALSE(main->isVisibleValue(1.01));
    EXPECT_TRUE(main->restrictsPlayhead());
    EXPECT_DOUBLE_EQ(resumed->valueOffset(), -marker->transitionTimeline()->destinationOffset());
    EXPECT_DOUBLE_EQ(resumed->bandLength(), -1.0);
    EXPECT_NEAR(resumed->pixelOf(1.5 + marker->transitionTimeline()->destinationOffset()), band->endPixel(), 1e-6)
        << "the timeline resumes at the band's end";

    // A click in the band moves the transition timeline's cursor, which becomes the active one:
    // the band draws it and the timeline's own cursor is no longer drawn.
    const int inBand = int(ruler()->bandStartPixel()) + 20;
    QTest::mouseClick(ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(inBand, 10));
    ASSERT_EQ(event->timeline()->activeCursorParameter(), marker->transitionTimeline());
    const QImage shot = ruler()->grab().toImage();
    EXPECT_GT(lighter(shot, int(std::floor(band->pixelOf(marker->transitionTimeline()->cursorPosition())))), 3);
    EXPECT_EQ(lighter(shot, mainCursor), 0);
}

TEST_F(TransitionRulerTest, DraggingTheBandsEndIsOneResizeTransitionStep)
{
    TransitionMarker* marker = transition(1.0, 0.5);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    finishAnimations();
    TransitionTimeline* timeline = marker->transitionTimeline();
    const QPoint end(int(ruler()->bandEndPixel()), 10);
    EXPECT_TRUE(ruler()->transitionHandle().contains(end));
    const int steps = undoStack()->count();
    dragRuler({ end, end + QPoint(10, 0), end + QPoint(30, 0), end + QPoint(40, 0) }, Qt::ControlModifier);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Resize Transition");
    EXPECT_NEAR(timeline->timelineLength(), 0.9, 0.011);
    undoStack()->undo();
    EXPECT_NEAR(timeline->timelineLength(), 0.5, 1e-9);
}

TEST_F(TransitionRulerTest, ReleasingTheEndNearTheStartDeletesTheTransitionTimelineInOneStep)
{
    TransitionMarker* marker = transition(1.0, 0.5);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    finishAnimations();
    const QPoint end(int(ruler()->bandEndPixel()), 10);
    const int start = int(ruler()->bandStartPixel());
    const int steps = undoStack()->count();
    QTest::mousePress(ruler(), Qt::LeftButton, Qt::NoModifier, end);
    moveWithButton(ruler(), QPoint(start + 1, 10));
    // While the drag goes on the band keeps one pixel's worth.
    ASSERT_NE(marker->transitionTimeline(), nullptr);
    EXPECT_GT(marker->transitionTimeline()->timelineLength(), 0.0);
    QTest::mouseRelease(ruler(), Qt::LeftButton, Qt::NoModifier, QPoint(start + 1, 10));
    EXPECT_EQ(marker->transitionTimeline(), nullptr);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Resize Transition");
    finishAnimations();
    EXPECT_EQ(ruler()->transitionTimelinePainter(), nullptr) << "the band folds away";

    undoStack()->undo();
    ASSERT_NE(marker->transitionTimeline(), nullptr);
    EXPECT_NEAR(marker->transitionTimeline()->timelineLength(), 0.5, 1e-9);
}

TEST_F(TransitionRulerTest, ASecondTransitionWaitsUntilTheFirstBandHasClosed)
{
    TransitionMarker* first = transition(1.0, 0.5);
    TransitionMarker* second = transition(3.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    edit([&] { first->setTransitionTimelineVisible(true); });
    finishAnimations();
    // Showing the second hides the first; its band is closing while the second waits.
    edit([&] { second->setTransitionTimelineVisible(true); });
    ASSERT_NE(ruler()->transitionTimelinePainter(), nullptr);
    EXPECT_EQ(ruler()->transitionTimelinePainter()->marker(), first);
    EXPECT_EQ(ruler()->pendingTransition(), second);
    finishAnimations();
    ASSERT_NE(ruler()->transitionTimelinePainter(), nullptr);
    EXPECT_EQ(ruler()->transitionTimelinePainter()->marker(), second);
    EXPECT_EQ(ruler()->pendingTransition(), nullptr);
}

} // namespace
