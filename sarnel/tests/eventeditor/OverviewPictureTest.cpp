// The overview strip keeps the track area's instruments, lanes and marker lines in a picture:
// while the event plays only the playhead moves over it, and an edit shows in it.
#include "EventEditorTestSupport.h"

#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "EventEditor/RuleLines.h"
#include "ManagedObjectDataSetRegistry.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// An item of the track area's scene that notes whether its miniature is drawn inside a paint,
// where nothing may load project files.
class PaintWitness : public QGraphicsObject, public BirdsEyePainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyePainter)
public:
    QRectF boundingRect() const override { return QRectF(0, 0, 40, 40); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    void paintBirdsEye(QPainter*) override
    {
        ++drawn;
        outsidePaint += ManagedObjectDataSetRegistry::isPainting() ? 0 : 1;
    }
    int drawn = 0;
    int outsidePaint = 0;
};

class OverviewPictureTest : public EventEditorTest
{
protected:
    void showOverview()
    {
        openEditor(QSize(900, 420));
        switchSnappingOff();
        timelineRuler()->setScaleRatio(0.02);
        audioView()->resizeContainerWidgetsToScale();
        overview.resize(300, 60);
        overview.setView(audioView());
        overview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
        ASSERT_TRUE(QTest::qWaitFor([&] { return overview.pictureBuilds() > 0; }, 5000));
    }

    QImage shown() { return overview.viewport()->grab().toImage(); }

    // The overview column of a scene x.
    int columnOf(double sceneX) const { return int(overview.viewportTransform().map(QPointF(sceneX, 0)).x()); }

    // The overview's place of an instrument's block.
    QRectF blockOf(Module* module) const
    {
        ModuleGraphicsWidget* item = itemOf(module);
        return item ? overview.viewportTransform().mapRect(item->mapRectToScene(item->innerRect())) : QRectF();
    }

    // How far the pixel leans to blue (0) or red (1) over the other channels.
    static int lean(QRgb pixel, int channel)
    {
        return channel == 0 ? qBlue(pixel) - std::max(qRed(pixel), qGreen(pixel))
                            : qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel));
    }

    // Rows of the track rows where a column is lighter than the column 6 to its right.
    int litRows(const QImage& image, int column) const
    {
        AudioTrackContainerGraphicsWidget* rows = audioView()->audioContainer();
        const QRectF place = overview.viewportTransform().mapRect(rows->mapRectToScene(rows->rect()));
        int count = 0;
        for (int y = int(place.top()) + 1; y < std::min(image.height() - 1, int(place.bottom()) - 1); ++y)
            count += qGray(image.pixel(column, y)) > qGray(image.pixel(std::min(image.width() - 1, column + 6), y)) + 8;
        return count;
    }

    MultiTrackBirdsEyeGraphicsView overview;
};

TEST_F(OverviewPictureTest, ThePlayheadMovesOverAStillPictureAndAnEditRedrawsIt)
{
    SingleSound* blue = instrument(group(0), 2.0, 1.0, QStringLiteral("Blue"));
    // The rows reach as far as their last instrument, and the lines over them no further.
    instrument(group(0), 20.0, 1.0, QStringLiteral("Yellow"));
    showOverview();
    if (HasFatalFailure())
        return;
    PlayheadCursorBirdsEyePainter* playhead = audioView()->audioContainer()->playheadPainter();
    ASSERT_TRUE(playhead->isVisible());
    const QRectF was = blockOf(blue);
    ASSERT_GT(lean(shown().pixel(int(was.center().x()), int(was.center().y())), 0), 30) << "the blue block";

    // Playing: the runtime moves the playhead; each repaint draws it where it is now, over the
    // picture as it was.
    const int builds = overview.pictureBuilds();
    for (const double position : { 6.0, 9.5, 13.0 }) {
        SCOPED_TRACE(position);
        event->timeline()->setPlayheadPosition(position);
        QApplication::processEvents();
        const int column = columnOf(playhead->sceneBoundingRect().center().x());
        const QImage image = shown();
        EXPECT_GT(std::max({ litRows(image, column - 1), litRows(image, column), litRows(image, column + 1) }), 5)
            << "the playhead's column is light";
        EXPECT_GT(lean(image.pixel(int(was.center().x()), int(was.center().y())), 0), 30) << "the block stays";
    }
    EXPECT_EQ(overview.pictureBuilds(), builds) << "the picture was drawn again for the playhead alone";

    // A drag in the track view moves the instrument 200 px along; the overview follows.
    ModuleGraphicsWidget* item = itemOf(blue);
    ASSERT_NE(item, nullptr);
    const QPoint from = viewportPoint(item, item->innerRect().center());
    QList<QPoint> path { from };
    for (int dx = 5; dx <= 200; dx += 5)
        path << from + QPoint(dx, 0);
    dragThrough(path);
    ASSERT_NEAR(blue->start(), 2.0 + 200 * timelineRuler()->scaleRatio(), 2 * timelineRuler()->scaleRatio())
        << "the drag moved the instrument";
    const QRectF moved = blockOf(blue);
    ASSERT_GT(moved.left(), was.right() + 4);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage image = shown();
            return lean(image.pixel(int(moved.center().x()), int(moved.center().y())), 0) > 30
                && std::abs(lean(image.pixel(int(was.center().x()), int(was.center().y())), 0)) < 8;
        },
        5000))
        << "the block shows where the instrument went, and no longer where it was";
    EXPECT_GT(overview.pictureBuilds(), builds);

    // An instrument added by a command shows too.
    SingleSound* red = instrument(group(0), 14.0, 1.0, QStringLiteral("Red"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemOf(red) != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRectF added = blockOf(red);
            return lean(shown().pixel(int(added.center().x()), int(added.center().y())), 1) > 30;
        },
        5000))
        << "the red block of the added instrument";
}

TEST_F(OverviewPictureTest, EveryMiniatureIsDrawnInsideAPaintWhereNothingLoads)
{
    showOverview();
    if (HasFatalFailure())
        return;
    // One drawn into the picture, and the playhead drawn on every repaint.
    auto* witness = new PaintWitness;
    audioView()->scene()->addItem(witness);
    ASSERT_TRUE(QTest::qWaitFor([&] { return witness->drawn > 0; }, 5000));
    for (int turn = 0; turn < 3; ++turn) {
        event->timeline()->setPlayheadPosition(2.0 * (turn + 1));
        overview.viewport()->repaint();
    }
    EXPECT_EQ(witness->outsidePaint, 0);
    EXPECT_FALSE(ManagedObjectDataSetRegistry::isPainting()) << "the paint's scope ends with it";
    delete witness;
}

} // namespace

#include "OverviewPictureTest.moc"
