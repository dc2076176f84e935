// The overview strip keeps the track area's instruments, lanes and marker lines in a picture:
// while the event plays only the playhead moves over it, and an edit shows in it.
#include "EventEditorTestSupport.h"

#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "EventEditor/RuleLines.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/Marker.h"
#include "EventEditor/SoundGraphicsWidget.h"

#include <QGraphicsScene>
#include <QImage>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The overview as it drew before it kept a picture: every item on every repaint.
class ItemByItemOverview : public MultiTrackBirdsEyeGraphicsView
{
public:
    ItemByItemOverview() { setItemsInPicture(false); }
};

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
        settle();
    }

    // Until the editor's late layout and repaints are over: the scene stays still for 300 ms.
    void settle()
    {
        QSignalSpy changed(audioView()->scene(), &QGraphicsScene::changed);
        QElapsedTimer waited;
        waited.start();
        while (changed.wait(300) && waited.elapsed() < 5000)
            changed.clear();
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
    // An automated volume, whose value at the playhead moves as it plays.
    AutomationTrack* volume = automate(group(0));
    edit([&] {
        ManagedObjectPtr curve = createNewObject(volume, QStringLiteral("AutomationCurve"), [&](ManagedObject* made) {
            qobject_cast<AutomationCurve*>(made)->setParameterAndAutomationTrack(event->timeline(), volume);
        });
        held.append(curve);
        auto* points = qobject_cast<AutomationCurve*>(curve.data());
        for (int p = 0; p < 4; ++p) {
            ManagedObjectPtr point = createNewObject(points, QStringLiteral("AutomationPoint"), [&](ManagedObject* made) {
                auto* at = qobject_cast<AutomationPoint*>(made);
                at->setPosition(p * 6.0);
                at->setValue(p % 2 ? -30.0f : 0.0f);
                points->addAutomationPoint(at);
            });
            held.append(point);
        }
    });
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

// What the overview draws again for a repaint in the track area: nothing for the play lines of an
// asynchronous instrument (they have no miniature) nor for the scene's reports without a place,
// its picture for a change of the instrument itself and for an item that gets its size.
TEST_F(OverviewPictureTest, OnlyAChangeOfAMiniatureDrawsThePictureAgain)
{
    SingleSound* sound = instrument(group(0), 1.0, 4.0, QStringLiteral("Green"));
    edit([&] { sound->setPropertyValue("isAsync", true); });
    showOverview();
    if (HasFatalFailure())
        return;
    auto* item = qobject_cast<SoundGraphicsWidget*>(itemOf(sound));
    ASSERT_NE(item, nullptr);
    QGraphicsScene* scene = audioView()->scene();
    PaintWitness* sized = nullptr;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    const Case cases[] = {
        { "the play lines step", [&] { item->playLinesItem()->update(); }, false },
        { "a report without a place", [&] { emit scene->changed({}); }, false },
        { "the instrument repaints", [&] { item->update(); }, true },
        { "an item comes", [&] {
              sized = new PaintWitness;
              sized->setPos(item->scenePos());
              scene->addItem(sized);
          }, true },
        { "the play lines step again", [&] { item->playLinesItem()->update(); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        const int builds = overview.pictureBuilds();
        c.change();
        // The scene's reports come queued; a repaint then draws a stale picture at once, its last
        // drawing being long enough ago.
        QApplication::processEvents();
        overview.viewport()->repaint();
        EXPECT_EQ(overview.pictureBuilds() > builds, c.redraws);
    }
    delete sized;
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

// A studio's event: 64 tracks, 500 instruments over 30 minutes, 20 automated volumes, 300
// markers. Its overview from the picture looks as it does drawn item by item.
TEST_F(OverviewPictureTest, ABigEventsPictureLooksAsItsItemsDrawnOneByOne)
{
    constexpr double kSeconds = 1800.0;
    edit([&] {
        while (event->groupTracks().size() < 64)
            event->addGroupTrack(QString());
    });
    const QList<GroupTrack*> tracks = event->groupTracks();
    ASSERT_EQ(tracks.size(), 64);
    const QStringList colours { QStringLiteral("Blue"), QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("Green") };
    edit([&] {
        for (int i = 0; i < 500; ++i) {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(made);
            auto* sound = qobject_cast<SingleSound*>(made.data());
            sound->setAudioTrack(tracks.at(i % 64), false);
            sound->setParameter(event->timeline(), false);
            sound->setStart((i / 64) * kSeconds / 8 + (i % 5) * 20.0, false);
            sound->setLength(120.0 + (i % 7) * 15.0, false);
            sound->setColor(colours.at(i % colours.size()));
        }
        for (int i = 0; i < 20; ++i) {
            GroupTrack* track = tracks.at(i * 3);
            ManagedObjectPtr object = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* made) {
                made->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
                made->addRelationshipDestination("audioTrack", track);
                made->addRelationshipDestination("objectBeingAutomated", track->bus());
            });
            held.append(object);
            auto* automation = qobject_cast<AutomationTrack*>(object.data());
            ManagedObjectPtr curve = createNewObject(automation, QStringLiteral("AutomationCurve"), [&](ManagedObject* made) {
                qobject_cast<AutomationCurve*>(made)->setParameterAndAutomationTrack(event->timeline(), automation);
            });
            held.append(curve);
            auto* points = qobject_cast<AutomationCurve*>(curve.data());
            for (int p = 0; p < 12; ++p) {
                ManagedObjectPtr point = createNewObject(points, QStringLiteral("AutomationPoint"), [&](ManagedObject* made) {
                    auto* at = qobject_cast<AutomationPoint*>(made);
                    at->setPosition(p * kSeconds / 11);
                    at->setValue(float(-40.0 + 38.0 * std::abs(std::sin(p * 0.7 + i))));
                    points->addAutomationPoint(at);
                });
                held.append(point);
            }
            track->setUiAutomationTracksVisible(true);
        }
        for (int i = 0; i < 300; ++i) {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("NamedMarker"));
            held.append(made);
            auto* marker = qobject_cast<Marker*>(made.data());
            marker->addRelationshipDestination("markerTrack", event->markerTracks().first());
            event->timeline()->addMarker(marker);
            marker->setPosition((i + 0.5) * kSeconds / 300);
        }
    });
    openEditor(QSize(1400, 700));
    // Zoomed to fit, as the event opens.
    audioView()->zoomToFit();
    QApplication::processEvents();
    auto itemByItem = std::make_unique<ItemByItemOverview>();
    for (MultiTrackBirdsEyeGraphicsView* strip : std::initializer_list<MultiTrackBirdsEyeGraphicsView*> { &overview, itemByItem.get() }) {
        strip->setFrameShape(QFrame::NoFrame);
        strip->setNavigatorColor(QColor(0x80, 0x80, 0x80));
        strip->resize(1200, 40);
        strip->setView(audioView());
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip));
    }
    event->timeline()->setPlayheadPosition(600.0);
    // Pixels that differ between the strip from the picture and the one drawn item by item.
    QImage pictured;
    QImage drawn;
    const auto differing = [&] {
        QApplication::processEvents();
        pictured = shown();
        drawn = itemByItem->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor a = pictured.pixelColor(x, y);
                const QColor b = drawn.pixelColor(x, y);
                count += std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2
                    || std::abs(a.blue() - b.blue()) > 2;
            }
        }
        return count;
    };
    const int allowed = 1200 * 40 / 1000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return overview.pictureBuilds() > 0 && differing() <= allowed; }, 10000))
        << differing() << " pixels differ between the picture and the items drawn one by one";
    const QString folder = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER);
    ASSERT_TRUE(pictured.save(folder + QStringLiteral("/event_editor_overview_big_event_after.png")));
    ASSERT_TRUE(drawn.save(folder + QStringLiteral("/event_editor_overview_big_event_before.png")));
    int lit = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            lit += qGray(drawn.pixel(x, y)) > 40 ? 1 : 0;
    EXPECT_GT(lit, drawn.width() * drawn.height() / 10) << "the strip shows the event";
}

} // namespace

#include "OverviewPictureTest.moc"
