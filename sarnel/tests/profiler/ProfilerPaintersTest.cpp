// The painters of recorded data in the session's rows and lanes: tiles at the computed heights,
// only new data's tiles drawn again, lifespan slots, hits and readouts, the growing waveform,
// and the rows' painters and recording markers.
#include "ProfilerViewTestSupport.h"

#include "Framework/SelectionTint.h"

#include "Editor/ProfilerView.h"
#include "Model/Marker.h"
#include "Model/Ruler.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "Profiler/ProfilerGraphPainters.h"
#include "Profiler/ProfilerTrackItems.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>
#include <random>

namespace {

// 10 ms per pixel: one second is 100 pixels.
const double kScale = 0.01;

// Maps the area one to one onto the image, with the area's top left corner at pixel (0, 0). Pixel
// coordinates therefore equal scene coordinates only for an area that starts at the origin; for a
// lane at y 200 they are relative to that lane. The fill matters because a new QImage holds
// undefined pixels.
QImage renderScene(QGraphicsScene& scene, const QRectF& area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// Transparent and grey pixels have equal blue and red, so they fail the test; the margin of 40
// also keeps out a background with only a slight tint.
bool isBluish(QRgb pixel)
{
    return qBlue(pixel) - qRed(pixel) > 40;
}

} // namespace

// Fixture that puts rows and lanes straight into a graphics scene, without the session's editor
// around them. It fixes the ruler's scale so that x() can turn recorded seconds into pixels, and
// the tests then probe the rendered image at those places.
class ProfilerPaintersTest : public ProfilerViewTest
{
protected:
    void SetUp() override
    {
        ProfilerViewTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would go on with a session that may not exist.
        if (HasFatalFailure())
            return;
        // Rows start without a summary graph; a test that wants one sets the type itself, so the
        // outcome doesn't depend on the setting's default.
        settings->setDefaultProfilerGraphType(ProfilerGraph::None);
        Ruler* ruler = session->timeline()->ruler();
        ASSERT_NE(ruler, nullptr);
        ruler->setScaleRatio(kScale);
        origin = ruler->minimum();
    }

    // The scene is a member and would otherwise live until the fixture is destroyed, which is
    // after this function has torn the project down.
    void TearDown() override
    {
        // The items hold their tracks: they go before the project.
        scene.clear();
        ProfilerViewTest::TearDown();
    }

    // Gives the first graph of that type, or null when the track has none.
    ProfilerGraph* graphOf(ProfilerTrack* track, int type)
    {
        for (ProfilerGraph* graph : track->profilerGraphs()) {
            if (graph->graphType() == type)
                return graph;
        }
        return nullptr;
    }

    // The scene takes ownership of the item, so callers keep plain pointers and don't delete them.
    // Only the width is set; the height stays the item's own, which the pixel rows in the tests
    // depend on.
    template <typename Item> Item* place(Item* item, double width)
    {
        scene.addItem(item);
        item->resize(width, item->size().height());
        return item;
    }

    // With an origin of 0, 1.5 s lies at pixel 150. It uses the constant scale and not the ruler's
    // current one, so it no longer holds once a test changes the ruler.
    double x(double seconds) const { return (seconds - origin) / kScale; }

    QGraphicsScene scene;
    double origin = 0.0;
};

TEST_F(ProfilerPaintersTest, SeriesTilesFillUpToTheValuesHeight)
{
    record();
    frame(kRate, 10.0f, 5.0f, 4096);
    frame(2 * kRate, 10.0f, 5.0f, 8192);
    // The repeated value adds no step; it carries the recording on to 2 s, so that the second
    // level has a stretch of one second to be probed in.
    frame(3 * kRate, 10.0f, 5.0f, 8192);
    stop();
    auto* lane = place(new ProfilerGraphGraphicsWidget(graphOf(masterTrack(), ProfilerGraph::Memory)), 400);
    ASSERT_NE(lane->graphPainter(), nullptr);
    // The rows probed below are worked out for a lane of 100 pixels, so another height has to stop
    // the test here.
    ASSERT_EQ(lane->size().height(), 100.0);
    const QImage image = renderScene(scene, QRectF(0, 0, 400, 100));
    // 4096 of 0..8192 through OutQuad is 0.75 of the 97 pixels above the base line: y 27.25.
    const int first = int(x(0.5));
    // The probes at 32 and 22 lie about five pixels to either side of the computed edge, which
    // leaves room for antialiasing and an outline.
    EXPECT_TRUE(isBluish(image.pixel(first, 32)));
    EXPECT_TRUE(isBluish(image.pixel(first, 95)));
    EXPECT_FALSE(isBluish(image.pixel(first, 22)));
    // 8192 fills up to the top margin.
    const int second = int(x(1.5));
    // The full height of 97 pixels ends at y 3, so 5 is inside the fill and 1 is above it.
    EXPECT_TRUE(isBluish(image.pixel(second, 5)));
    EXPECT_FALSE(isBluish(image.pixel(second, 1)));
    // The last level holds to the recorded end and no further.
    EXPECT_TRUE(isBluish(image.pixel(int(x(data()->endTime())) - 2, 50)));
    EXPECT_FALSE(isBluish(image.pixel(int(x(data()->endTime())) + 3, 50)));
}

TEST_F(ProfilerPaintersTest, TilesDrawnWhileRecordingFillUnderEveryStepAndHoldTheLastToTheRecordedEnd)
{
    // Memory rises each second over three tiles of 200 pixels; only system frames have come in,
    // so the recorded end still lies at the start.
    record();
    const int steps = 6;
    for (int k = 1; k <= steps; ++k)
        frame(uint64_t(k) * kRate, 10.0f, 5.0f, quint64(4096 * k));
    ASSERT_EQ(data()->endTime(), 0.0);
    auto* lane = place(new ProfilerGraphGraphicsWidget(graphOf(masterTrack(), ProfilerGraph::Memory)), 800);
    ASSERT_NE(lane->graphPainter(), nullptr);
    ASSERT_EQ(lane->size().height(), 100.0);
    // Runs on both renderings, so the steps must look the same before and after the recorded end
    // moves; `when` names the rendering in a failure message.
    const auto checkSteps = [&](const QImage& image, const char* when) {
        // Step k (from k - 1 s) fills from the base line up to its value: 97 pixels above the
        // base line through OutQuad.
        for (int k = 1; k < steps; ++k) {
            const double v = double(k) / steps;
            // For k = 3, v is 0.5 and the fill covers 0.75 of 97 pixels, so top is 27.25. The
            // probes are then at row 31, inside, and at row 23, above. The column is the middle of
            // the step, away from its edges.
            const double top = 100.0 - 97.0 * (1.0 - (1.0 - v) * (1.0 - v));
            const int column = int(x(k - 0.5));
            EXPECT_TRUE(isBluish(image.pixel(column, 95))) << when << ", step " << k;
            EXPECT_TRUE(isBluish(image.pixel(column, int(top) + 4))) << when << ", step " << k;
            EXPECT_FALSE(isBluish(image.pixel(column, int(top) - 4))) << when << ", step " << k;
        }
    };
    const QImage recording = renderScene(scene, QRectF(0, 0, 800, 100));
    checkSteps(recording, "while recording");
    // The newest sample (5 s, mid-tile) is the end of what is drawn.
    for (int y : { 5, 50, 95 })
        EXPECT_FALSE(isBluish(recording.pixel(int(x(steps - 1)) + 20, y))) << y;

    // An event packet moves the recorded end on: the last level holds up to it and no further.
    events(uint64_t(steps + 2) * kRate, footstep->id(), {});
    ASSERT_DOUBLE_EQ(data()->endTime(), steps + 1.0);
    // The same lane draws again, so tiles kept from the first rendering must be renewed where the
    // level now reaches further.
    const QImage later = renderScene(scene, QRectF(0, 0, 800, 100));
    checkSteps(later, "after the event packet");
    EXPECT_TRUE(isBluish(later.pixel(int(x(steps + 0.5)), 50)));
    // The newest value is the maximum and fills up to y 3, so row 5 is inside the fill right up to
    // the end at x 700.
    EXPECT_TRUE(isBluish(later.pixel(int(x(steps + 1.0)) - 2, 5)));
    EXPECT_FALSE(isBluish(later.pixel(int(x(steps + 1.0)) + 3, 50)));
    stop();
}

TEST_F(ProfilerPaintersTest, WhenTheRecordedEndMovesTheStretchItMovedOverIsDrawnAgain)
{
    // Levels that never change, with no event packet: the recorded end stays at the start until
    // the stop moves it to the last packet (5 s), and the one RMS sample at 0 then holds up to it.
    record();
    for (uint64_t k = 1; k <= 6; ++k) {
        frame(k * kRate, 10.0f, 5.0f);
        levels(k * kRate, { { mixer()->masterBus()->id(), { 0.5f, 0.25f } } });
    }
    ProfilerGraph* graph = graphOf(masterTrack(), ProfilerGraph::Levels);
    auto* live = place(new ProfilerGraphGraphicsWidget(graph), 800);
    ASSERT_NE(live->graphPainter(), nullptr);
    // Drawn before the stop so that the lane holds tiles from the time when the end was still at
    // 0. Without this rendering it would have nothing outdated to renew and the comparison would
    // prove nothing.
    renderScene(scene, QRectF(0, 0, 800, 100));
    stop();
    ASSERT_DOUBLE_EQ(data()->endTime(), 5.0);
    const QImage cached = renderScene(scene, QRectF(0, 0, 800, 100));
    // A lane made after the stop draws everything afresh.
    auto* fresh = place(new ProfilerGraphGraphicsWidget(graph), 800);
    // Moved down so that the two lanes don't overlap and each can be rendered alone.
    fresh->setPos(0, 200);
    const QImage drawn = renderScene(scene, QRectF(0, 200, 800, 100));
    // x 520 lies past the recorded end, so this pixel shows the lane without any fill.
    const QRgb background = drawn.pixel(int(x(5.0)) + 20, 95);
    for (double t : { 0.5, 2.5, 4.5 }) {
        // First shows that the fresh lane has a fill at this place; otherwise two empty lanes
        // would count as equal.
        EXPECT_NE(drawn.pixel(int(x(t)), 95), background) << "the RMS fill at " << t;
        EXPECT_EQ(cached.pixel(int(x(t)), 95), drawn.pixel(int(x(t)), 95)) << t;
    }
    EXPECT_TRUE(cached == drawn) << "the cached lane matches a lane drawn afresh";
}

TEST_F(ProfilerPaintersTest, AnEmptyRangePaintsNothing)
{
    auto* lane = place(new ProfilerGraphGraphicsWidget(graphOf(masterTrack(), ProfilerGraph::Memory)), 400);
    ASSERT_NE(lane->graphPainter(), nullptr);
    renderScene(scene, QRectF(0, 0, 400, 100));
    // The painter exists all the same; with no range it returns without rendering a tile.
    EXPECT_EQ(lane->graphPainter()->renderedTileCount(), 0);
}

TEST_F(ProfilerPaintersTest, NewDataRedrawsOnlyItsTiles)
{
    record();
    frame(kRate, 10.0f, 5.0f);
    frame(2 * kRate, 12.0f, 5.0f);
    auto* lane = place(new ProfilerGraphGraphicsWidget(graphOf(masterTrack(), ProfilerGraph::CPU)), 1000);
    ProfilerGraphPainter* painter = lane->graphPainter();
    ASSERT_NE(painter, nullptr);
    renderScene(scene, QRectF(0, 0, 1000, 100));
    // Tiles are 200 pixels wide, so 1000 pixels take five. The count adds up over the painter's
    // life, which is why the expectations below only grow.
    EXPECT_EQ(painter->renderedTileCount(), 5);
    renderScene(scene, QRectF(0, 0, 1000, 100));
    EXPECT_EQ(painter->renderedTileCount(), 5) << "cached tiles are not drawn again";
    // A packet that keeps the range: only the tile of its stretch (x 100 to 150) is dirty.
    frame(kRate * 5 / 2, 12.0f, 5.0f);
    renderScene(scene, QRectF(0, 0, 1000, 100));
    EXPECT_EQ(painter->renderedTileCount(), 6);
    // A scale change drops every tile.
    session->timeline()->ruler()->setScaleRatio(kScale * 2);
    renderScene(scene, QRectF(0, 0, 1000, 100));
    EXPECT_EQ(painter->renderedTileCount(), 11);
    stop();
}

// Adds one finished recording with three instances of an event and a row that shows them as
// lifespan bars. Its tests share these bars, so a change to the packets moves the expected
// positions in all of them.
class ProfilerLifespansTest : public ProfilerPaintersTest
{
protected:
    void SetUp() override
    {
        ProfilerPaintersTest::SetUp();
        if (HasFatalFailure())
            return;
        eventTrack = trackFor(footstep->mixerInput());
        // A plays 0..2, B 2..3 (starting as A ends), C only at 4.
        record();
        // Each packet lists the instances playing at that moment, and a span runs from the first
        // to the last packet that lists its key. Keys 1 and 2 meet in the packet at 2 s and so
        // overlap there; key 3 appears in a single packet and gets a span of no length.
        events(kRate, footstep->id(), { playing(1) });
        events(2 * kRate, footstep->id(), { playing(1) });
        events(3 * kRate, footstep->id(), { playing(1), playing(2) });
        events(4 * kRate, footstep->id(), { playing(2) });
        events(5 * kRate, footstep->id(), { playing(3) });
        events(6 * kRate, footstep->id(), {});
        stop();
        settings->setDefaultProfilerGraphType(ProfilerGraph::Lifespans);
        // The row is made after the type is set and picks its painter from the setting; the cast
        // then checks that it is the lifespan painter.
        row = place(new ProfilerTrackGraphicsWidget(eventTrack), 800);
        lifespans = dynamic_cast<ProfilerInstanceLifespanPainter*>(row->graphPainter());
        ASSERT_NE(lifespans, nullptr);
    }

    ProfilerTrack* eventTrack = nullptr;
    // Owned by the scene, as is the painter below; both are gone once TearDown has cleared it.
    ProfilerTrackGraphicsWidget* row = nullptr;
    ProfilerInstanceLifespanPainter* lifespans = nullptr;
};

// A takes the first slot. B starts in the packet in which A is last seen, so it needs a second
// slot, and this makes two rows. By the time C starts, the first slot is free again, so C shares
// the lower row with A.
TEST_F(ProfilerLifespansTest, InstancesTakeSlotsOutwardFromTheMiddleRow)
{
    const QList<ProfilerLifespanBar> bars = lifespans->layoutBars();
    ASSERT_EQ(bars.size(), 3);
    // Two rows of (100 - 6) / 2 = 47 pixels; row 0 is the lower one.
    const double lower = 97.0 - 23.5;
    const double upper = lower - 47.0;
    const struct
    {
        double left;
        double right;
        double y;
    } expected[] = { { x(0), x(2), lower }, { x(2), x(3), upper }, { x(4), x(4), lower } };
    // C's left and right are equal: a span of no length still gets a bar, so indices and slots
    // stay complete.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bars[i].instanceIndex, i);
        EXPECT_DOUBLE_EQ(bars[i].rect.left(), expected[i].left) << i;
        EXPECT_DOUBLE_EQ(bars[i].rect.right(), expected[i].right) << i;
        EXPECT_DOUBLE_EQ(bars[i].rect.top(), expected[i].y) << i;
        EXPECT_TRUE(bars[i].topLevel);
        EXPECT_FALSE(bars[i].selected);
    }
}

// A hit may miss the bar by up to 7 pixels above, below and to the left, but not beyond its right
// end. The two rows are 47 pixels apart, so a point can't be within reach of both.
TEST_F(ProfilerLifespansTest, HitsReachSevenPixelsAndNeverABarOfNoLength)
{
    const QList<ProfilerLifespanBar> bars = lifespans->layoutBars();
    const double lower = bars[0].rect.top();
    const double upper = bars[1].rect.top();
    const struct
    {
        QPointF point;
        int hit;
    } cases[] = {
        { { x(1), lower }, 0 }, { { x(1), lower + 6.5 }, 0 }, { { x(1), lower + 8 }, -1 },
        { { x(2) - 6, upper + 3 }, 1 }, // left of B, within 7 pixels
        { { x(2) - 8, upper }, -1 }, { { x(3) + 2, upper }, -1 }, // not widened to the right
        { { x(4), lower }, -1 }, // C starts and ends at once
    };
    // -1 stands for no hit. The last row lies exactly on C and still misses, because a bar without
    // length can't be hit at all.
    for (const auto& c : cases)
        EXPECT_EQ(ProfilerInstanceLifespanPainter::hitTest(bars, c.point), c.hit)
            << c.point.x() << "," << c.point.y();
}

// Needs a real view, since the click has to travel from a viewport through the scene to the
// painter. The graphics view is a child of the profiler view, and profilerViewFor must find that
// view from the painter before a click can change its selection.
TEST_F(ProfilerLifespansTest, AClickOnABarSelectsItsInstanceInTheProfilerView)
{
    QMainWindow window;
    auto* view = new ProfilerView(project.get());
    // The window owns the view and with it the graphics view, so both go at the end of the test,
    // while the scene and the project still exist.
    window.setCentralWidget(view);
    auto* graphics = new QGraphicsView(&scene, view);
    graphics->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    graphics->setSceneRect(0, 0, 800, 100);
    graphics->resize(820, 120);
    window.resize(900, 700);
    window.show();
    // Synthetic mouse events need a window that is on screen, so the click waits until it is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(profilerViewFor(lifespans), view);

    // B spans 2 s to 3 s, so 2.5 s on the upper row is its middle and far from the other bars.
    const double upper = lifespans->layoutBars()[1].rect.top();
    const QPoint on = graphics->mapFromScene(lifespans->mapToScene(QPointF(x(2.5), upper)));
    QTest::mouseClick(graphics->viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(view->eventSelection(), EventInstanceSelection(footstep, 1));
    // The selected bar is laid out last, so it is drawn on top.
    const QList<ProfilerLifespanBar> bars = lifespans->layoutBars();
    EXPECT_TRUE(bars.last().selected);
    // Selecting changes the order of the list but not the instance index, so callers must identify
    // a bar by instanceIndex and not by its place.
    EXPECT_EQ(bars.last().instanceIndex, 1);
    // A click beside every bar leaves the selection.
    QTest::mouseClick(graphics->viewport(), Qt::LeftButton, Qt::NoModifier,
        graphics->mapFromScene(lifespans->mapToScene(QPointF(x(6), 50))));
    EXPECT_EQ(view->eventSelection(), EventInstanceSelection(footstep, 1));
}

TEST_F(ProfilerLifespansTest, TheHoverReadoutNamesTheInstanceAndItsMarker)
{
    EXPECT_EQ(ProfilerInstanceLifespanPainter::markerText(WaitingForSampleData),
        QStringLiteral("Waiting for sample data"));
    EXPECT_EQ(
        ProfilerInstanceLifespanPainter::markerText(SampleDataLoaded), QStringLiteral("Sample data loaded"));
    EXPECT_EQ(ProfilerInstanceLifespanPainter::markerText(EventRestarted), QStringLiteral("Event restarted"));
    // A readout draws white text beside the bar: the hovered row turns lighter.
    QGraphicsView graphics(&scene);
    graphics.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    graphics.setSceneRect(0, 0, 800, 100);
    graphics.resize(820, 120);
    graphics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graphics));
    // Taken before the mouse moves, as the reference for the comparison below.
    const QImage before = renderScene(scene, QRectF(0, 0, 800, 100));
    const double upper = lifespans->layoutBars()[1].rect.top();
    // Five pixels left of B's start is outside the bar but within the reach of a hit, so the
    // readout must appear there too.
    QTest::mouseMove(graphics.viewport(), graphics.mapFromScene(QPointF(x(2) - 5, upper)));
    // Hover events arrive through the event loop, so the test waits for the position to become
    // valid before it renders.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lifespans->hoverPosition().isValid(); }, 2000));
    const QImage after = renderScene(scene, QRectF(0, 0, 800, 100));
    int lighter = 0;
    // Looks at 60 by 12 pixels from the bar's start, rows 10 to 21 for a bar at 26.5. Only pixels
    // at least 61 grey levels lighter count, which leaves out small changes of the background
    // under the mouse.
    for (int px = int(x(2)); px < int(x(2)) + 60; ++px) {
        for (int py = int(upper) - 16; py < int(upper) - 4; ++py)
            lighter += qGray(after.pixel(px, py)) > qGray(before.pixel(px, py)) + 60 ? 1 : 0;
    }
    EXPECT_GT(lighter, 10) << "the readout's text sits at the bar's start, above the bar";
}

// The rows stay in the scene while the setting changes, so each must swap its summary painter by
// itself. The waveform painter is independent of the setting and must outlive every swap.
TEST_F(ProfilerPaintersTest, TheDefaultGraphTypeReplacesEveryRowsSummaryPainter)
{
    settings->setDefaultProfilerGraphType(ProfilerGraph::CPU);
    auto* master = place(new ProfilerTrackGraphicsWidget(masterTrack()), 400);
    auto* event = place(new ProfilerTrackGraphicsWidget(trackFor(footstep->mixerInput())), 400);
    EXPECT_NE(dynamic_cast<ProfilerSeriesGraphPainter*>(master->graphPainter()), nullptr);
    EXPECT_NE(master->waveformPainter(), nullptr);
    EXPECT_EQ(event->waveformPainter(), nullptr) << "only the master track shows the output audio";
    settings->setDefaultProfilerGraphType(ProfilerGraph::None);
    EXPECT_EQ(master->graphPainter(), nullptr);
    EXPECT_EQ(event->graphPainter(), nullptr);
    EXPECT_NE(master->waveformPainter(), nullptr) << "the waveform stays without a summary graph";
    settings->setDefaultProfilerGraphType(ProfilerGraph::Lifespans);
    EXPECT_NE(dynamic_cast<ProfilerInstanceLifespanPainter*>(event->graphPainter()), nullptr);
    // The summary is stacked above the waveform.
    EXPECT_GT(master->childItems().indexOf(master->graphPainter()),
        master->childItems().indexOf(master->waveformPainter()));
    EXPECT_EQ(
        master->backgroundColor(), styleColor(QStringLiteral("EventEditor.MultiTrack.Track.Background")));
    master->setHighlighted(true);
    EXPECT_EQ(master->backgroundColor(),
        styleColor(QStringLiteral("EventEditor.MultiTrack.Track.Background.Highlighted")));
}

// Row and lane show the same track and the same graph type, so the different result comes only
// from where the painter is used.
TEST_F(ProfilerPaintersTest, OnlyTrackSummariesPaintTheOverviewsHeatStrip)
{
    record();
    frame(kRate, 10.0f, 5.0f);
    frame(2 * kRate, 30.0f, 5.0f);
    frame(3 * kRate, 30.0f, 5.0f);
    stop();
    settings->setDefaultProfilerGraphType(ProfilerGraph::CPU);
    auto* row = place(new ProfilerTrackGraphicsWidget(masterTrack()), 400);
    auto* lane = place(new ProfilerGraphGraphicsWidget(graphOf(masterTrack(), ProfilerGraph::CPU)), 400);
    for (auto* painter : { row->graphPainter(), lane->graphPainter() }) {
        ASSERT_NE(painter, nullptr);
        EXPECT_TRUE(painter->isBirdsEyeDirty()) << "dirty after construction";
    }
    // Samples 40 columns of row 50 on a transparent image, so any opacity there means that the
    // strip was painted. The recording covers 2 s or 200 pixels, about 20 of the sampled columns;
    // more than 5 is a loose lower bound.
    const auto strip = [](ProfilerGraphPainter* painter) {
        QImage image(400, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter on(&image);
        painter->paintBirdsEyeCached(&on);
        // Ends the painter before the image is read, so that its drawing is complete.
        on.end();
        int painted = 0;
        for (int px = 0; px < 400; px += 10)
            painted += qAlpha(image.pixel(px, 50)) > 0 ? 1 : 0;
        return painted;
    };
    EXPECT_GT(strip(row->graphPainter()), 5);
    EXPECT_EQ(strip(lane->graphPainter()), 0);
}

// A recording grows by every game update; the overview draws every graph's miniature anew when one
// is marked, so new data marks it at most once a second, and what came in between is marked
// once that time is over, whether the recording goes on or not.
TEST_F(ProfilerPaintersTest, NewDataMarksTheOverviewsMiniatureAtMostOnceASecondAndItsLastDataAfter)
{
    settings->setDefaultProfilerGraphType(ProfilerGraph::CPU);
    record();
    frame(kRate, 10.0f, 5.0f);
    auto* row = place(new ProfilerTrackGraphicsWidget(masterTrack()), 400);
    ProfilerGraphPainter* painter = row->graphPainter();
    ASSERT_NE(painter, nullptr);
    const int interval = ProfilerGraphPainter::kBirdsEyeDataMs;
    uint64_t clock = 2 * kRate;
    // In the first pass the recording stays open after the burst. In the second it stops, so no
    // later packet can bring the pending mark and it has to come by itself.
    for (const bool recording : { true, false }) {
        SCOPED_TRACE(recording ? "the recording going on" : "the recording stopped after the burst");
        // A quiet interval, and the overview drew the miniature: clean until new data marks it.
        QTest::qWait(interval + 50);
        // Must follow the wait: a mark still pending from earlier data can arrive during it and
        // would otherwise be taken for the answer to the next frame.
        painter->setBirdsEyeDirty(false);
        QElapsedTimer since;
        since.start();
        frame(clock += kRate / 2, 20.0f, 5.0f);
        EXPECT_TRUE(painter->isBirdsEyeDirty()) << "data after a quiet interval marks it at once";
        // Takes back the first mark, so that any later one can be seen.
        painter->setBirdsEyeDirty(false);
        // A burst of updates, each past the step at which new data is announced, as fast as they come:
        // none marks it again within the interval.
        for (int update = 1; update <= 25; ++update) {
            // The value rises with every update, so none of them can be dropped as unchanged.
            frame(clock += kRate / 2, 20.0f + float(update), 5.0f);
            // On a slow machine the burst may outlast the interval, and a mark is then correct.
            // The check therefore applies only in the first four fifths of it.
            if (since.elapsed() < interval * 4 / 5) {
                EXPECT_FALSE(painter->isBirdsEyeDirty()) << "marked again by update " << update;
            }
        }
        if (!recording)
            stop();
        // The burst's data is marked once the interval is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return painter->isBirdsEyeDirty(); }, 30000))
            << "the burst's data never marked the miniature";
        // The mark must not come early either; the same four fifths allow for a timer that fires a
        // little ahead.
        EXPECT_GE(since.elapsed(), interval * 4 / 5);
    }
}

TEST_F(ProfilerPaintersTest, TheHeatStripShowsEachSampleUntilTheNextAtEveryScaleOfTheOverview)
{
    // Uneven steps and values, some repeated, over about 22 seconds.
    std::mt19937 random(20261231);
    std::uniform_real_distribution<double> step(0.02, 0.2);
    std::uniform_int_distribution<int> level(0, 8);
    record();
    double seconds = 0.0;
    for (int k = 0; k < 200; ++k) {
        // One clock rate is added so that the first frame has the same clock as in the other
        // tests. Levels 0 to 8 become 0 to 40 percent, few enough values for neighbours to repeat.
        frame(kRate + uint64_t(seconds * double(kRate)), 5.0f * float(level(random)), 1.0f);
        seconds += step(random);
    }
    stop();
    settings->setDefaultProfilerGraphType(ProfilerGraph::CPU);
    auto* row = place(new ProfilerTrackGraphicsWidget(masterTrack()), x(seconds) + 10.0);
    auto* painter = dynamic_cast<ProfilerSeriesGraphPainter*>(row->graphPainter());
    ASSERT_NE(painter, nullptr);
    const ProfilerSamples samples = painter->metrics()->graphData().firstSeries().samples.samples();
    // Repeated values are merged into one sample, so fewer than the 200 frames remain; the bound
    // makes sure that enough are left to compare.
    ASSERT_GT(samples.size(), 50);
    const double middle = row->size().height() / 2.0;
    // The strip in `width` columns under the transform, as the overview paints it.
    const auto strip = [&](const QTransform& transform, int width) {
        QImage image(width, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter on(&image);
        on.setTransform(transform * QTransform::fromTranslate(0, -middle));
        painter->paintBirdsEyeCached(&on);
        return image;
    };
    // Each sample's colour, where its stretch is sixteen columns wide.
    QVector<QRgb> colours;
    // The last sample has no next one to end its stretch and is left out. The others are moved to
    // column 0 and stretched to sixteen columns, a stretch of 10 pixels by 1.6, and read at column
    // 8, far from both edges.
    for (int i = 0; i + 1 < samples.size(); ++i) {
        const double left = x(samples.at(i).time);
        const double scale = 16.0 / (x(samples.at(i + 1).time) - left);
        colours << strip(QTransform::fromTranslate(-left, 0) * QTransform::fromScale(scale, 1.0), 16).pixel(8, 0);
    }
    // The heat rises with the value.
    for (int i = 0; i < colours.size(); ++i) {
        // Compares all pairs and not only neighbours, since the samples are ordered by time. Equal
        // greys pass, because close values may round to the same colour.
        for (int j = 0; j < colours.size(); ++j) {
            if (samples.at(i).value < samples.at(j).value) {
                ASSERT_LE(qGray(colours[i]), qGray(colours[j])) << samples.at(i).value << " " << samples.at(j).value;
            }
        }
    }
    struct Scale
    {
        double scale;
        double offset;
    };
    // At 0.013 the roughly 2200 pixels shrink to about 29 columns, so several samples fall into
    // one column. At 2.5 with an offset of -1500.25 the image starts about 6 s into the recording,
    // so the strip has to begin in the middle of the data.
    const Scale scales[] = { { 0.013, 0.0 }, { 0.1, 3.3 }, { 0.37, -20.5 }, { 1.0, 0.0 }, { 2.5, -1500.25 } };
    for (const Scale& c : scales) {
        SCOPED_TRACE(c.scale);
        const QTransform transform = QTransform::fromScale(c.scale, 1.0) * QTransform::fromTranslate(c.offset, 0);
        // Eight columns past the data check that nothing is painted beyond the end; the cap of
        // 1600 bounds the image at the large scale.
        const int width = std::min(1600, int(std::ceil(x(seconds) * c.scale + c.offset)) + 8);
        ASSERT_GT(width, 8);
        // Every sample drawn over the ones before it, from its time to the next one's.
        QImage expected(width, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it is finished before the image is
            // compared.
            QPainter reference(&expected);
            reference.setTransform(transform * QTransform::fromTranslate(0, -middle));
            reference.setPen(Qt::NoPen);
            for (int i = 0; i + 1 < samples.size(); ++i) {
                const double left = x(samples.at(i).time);
                reference.fillRect(QRectF(left, 0.0, x(samples.at(i + 1).time) - left, row->size().height()),
                    QColor::fromRgba(colours[i]));
            }
        }
        // Counts the differing columns instead of stopping at the first, so the message shows how
        // far off the strip is.
        const QImage drawn = strip(transform, width);
        int differing = 0;
        for (int column = 0; column < width; ++column)
            differing += drawn.pixel(column, 0) != expected.pixel(column, 0) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "of " << width << " columns";
    }
}

// The overview's heat strip of a growing recording is drawn from the columns its last drawing
// worked out; after each growth it shows what a painter drawing the same data for the first time
// shows: through the recording's appended updates, a new peak, a highlight, a new scale and offset
// of the overview and a narrower overview.
TEST_F(ProfilerPaintersTest, AGrowingRecordingsHeatStripShowsWhatAFirstDrawingOfItsDataShows)
{
    settings->setDefaultProfilerGraphType(ProfilerGraph::CPU);
    std::mt19937 random(20270101);
    std::uniform_real_distribution<double> step(0.01, 0.3);
    std::uniform_int_distribution<int> level(0, 6);
    std::uniform_int_distribution<int> burst(1, 12);
    record();
    // Starts at 1 s so that the first clock is kRate, time 0 of the recording.
    double seconds = 1.0;
    // `seconds` and the generator are shared by all calls, so clocks keep rising from step to
    // step. The default top of 30 equals the highest level, 6 * 5, and cuts nothing off.
    const auto grow = [&](int updates, float top = 30.0f) {
        for (int k = 0; k < updates; ++k) {
            frame(uint64_t(seconds * double(kRate)), std::min(top, 5.0f * float(level(random))), 1.0f);
            seconds += step(random);
        }
    };
    grow(3);
    auto* row = place(new ProfilerTrackGraphicsWidget(masterTrack()), 4000);
    ASSERT_NE(row->graphPainter(), nullptr);
    const double middle = row->size().height() / 2.0;
    // Three pixels high, with the row's middle on the centre one; the comparison reads that pixel
    // row.
    const auto strip = [&](ProfilerGraphPainter* painter, const QTransform& transform, int width) {
        QImage image(width, 3, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter on(&image);
        on.setTransform(transform * QTransform::fromTranslate(0, 1 - middle));
        painter->paintBirdsEyeCached(&on);
        return image;
    };
    // `change` runs first; scale, offset and width then describe the overview that the strip is
    // drawn for. Steps build on one another, so their order is part of the test.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        double scale;
        double offset;
        int width;
    };
    // From one row to the next mostly a single thing changes, so a failing trace points at its
    // cause. The unchanged step draws again without new data.
    const Step steps[] = {
        { "appended updates", [&] { grow(burst(random)); }, 0.05, 0.0, 900 },
        { "appended updates again", [&] { grow(burst(random)); }, 0.05, 0.0, 900 },
        { "a single update", [&] { grow(1); }, 0.05, 0.0, 900 },
        { "a new peak",
            [&] {
                // Until this step the plotted sum is at most 30 + 1; this frame lifts it to 91, so
                // the colour of every earlier column changes as well. In later rounds the range
                // already includes it.
                frame(uint64_t(seconds * double(kRate)), 90.0f, 1.0f);
                seconds += 0.2;
                grow(2);
            },
            0.05, 0.0, 900 },
        { "highlighted", [&] { row->setHighlighted(true); grow(2); }, 0.05, 0.0, 900 },
        { "no longer highlighted", [&] { row->setHighlighted(false); }, 0.05, 0.0, 900 },
        { "a new scale", [&] { grow(burst(random)); }, 0.031, 0.0, 900 },
        { "an offset", [&] { grow(burst(random)); }, 0.031, -7.25, 900 },
        { "a narrower overview", [&] { grow(burst(random)); }, 0.031, -7.25, 300 },
        { "unchanged", [] {}, 0.031, -7.25, 300 },
        { "many updates", [&] { grow(200); }, 0.02, 0.0, 1200 },
    };
    // Further rounds also cover the way back, from 1200 columns at scale 0.02 to 900 at 0.05, with
    // columns left over from the round before.
    for (int round = 0; round < 3; ++round) {
        for (const Step& c : steps) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(round);
            c.change();
            const QTransform transform = QTransform::fromScale(c.scale, 1.0) * QTransform::fromTranslate(c.offset, 0);
            // Only this row lives through all the steps, so it is the one that draws from what it
            // kept.
            const QImage drawn = strip(row->graphPainter(), transform, c.width);
            auto* fresh = place(new ProfilerTrackGraphicsWidget(masterTrack()), 4000);
            // The new row starts without a highlight, so it takes over the old one's state for the
            // two to be comparable.
            fresh->setHighlighted(row->isHighlighted());
            ASSERT_NE(fresh->graphPainter(), nullptr);
            const QImage expected = strip(fresh->graphPainter(), transform, c.width);
            // The item leaves the scene when it is deleted; otherwise 33 rows would pile up over
            // the rounds and each would follow the recording.
            delete fresh;
            int differing = 0;
            int painted = 0;
            for (int column = 0; column < c.width; ++column) {
                differing += drawn.pixel(column, 1) != expected.pixel(column, 1) ? 1 : 0;
                painted += qAlpha(expected.pixel(column, 1)) > 0 ? 1 : 0;
            }
            // Without some painted columns two blank strips would match.
            EXPECT_GT(painted, 10);
            EXPECT_EQ(differing, 0) << "of " << c.width << " columns";
        }
    }
    stop();
}

// The event does play during the recording, yet the lane belongs to a bus, which has no instances
// of its own. The painter is still created and has to cope with an empty layout.
TEST_F(ProfilerPaintersTest, ALifespanLaneOnABusTrackDrawsNothing)
{
    ProfilerTrack* group = trackFor(music);
    ProfilerGraph* graph = newGraph(group, music, ProfilerGraph::Lifespans);
    record();
    events(kRate, footstep->id(), { playing(1) });
    stop();
    auto* lane = place(new ProfilerGraphGraphicsWidget(graph), 400);
    auto* painter = dynamic_cast<ProfilerInstanceLifespanPainter*>(lane->graphPainter());
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->layoutBars().isEmpty());
    renderScene(scene, QRectF(0, 0, 400, 100));
    EXPECT_EQ(painter->renderedTileCount(), 0);
    EXPECT_EQ(
        lane->backgroundColor(), styleColor(QStringLiteral("EventEditor.MultiTrack.MasterTrack.Background")));
}

TEST_F(ProfilerPaintersTest, TheWaveformGrowsWhileItsCaptureIsWritten)
{
    auto* row = place(new ProfilerTrackGraphicsWidget(masterTrack()), 800);
    ASSERT_NE(row->waveformPainter(), nullptr);
    saveProject();
    record();
    // The frame at clock 0 puts the start of the recording at the first sample of the sound.
    frame(0, 1.0f, 1.0f);
    // Half a second of a loud constant, then the drawn width is 50 pixels.
    sound16(0, 24000, QVector<qint16>(24000, 30000));
    ASSERT_EQ(data()->audioCaptures().size(), 1);
    ProfilerAudioCapture* capture = data()->audioCaptures().first();
    // The sound is written in the background, so the test waits for the frame count. It accepts
    // 100 frames less than were sent, about a fifth of a pixel at 480 frames a pixel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->frameCount() >= 23900; }, 10000));
    // The signal is constant, so the waveform has the same height in every column and one pixel
    // row tells whether a column is covered.
    const auto darkColumns = [&] {
        const QImage image = renderScene(scene, QRectF(0, 0, 800, 100));
        int columns = 0;
        for (int px = 0; px < 800; ++px)
            columns += qGray(image.pixel(px, 30)) < 20 ? 1 : 0;
        return columns;
    };
    const int before = darkColumns();
    EXPECT_NEAR(before, 50, 3);
    sound16(24000, 24000, QVector<qint16>(24000, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->frameCount() >= 47900; }, 10000));
    // Emitted by hand, since no frame or event packet follows the sound here to announce new data;
    // the painter then draws the longer capture while it is still being written.
    emit data()->uiDataAdded(0.0, 1.0);
    EXPECT_NEAR(darkColumns(), 100, 3) << "the capture still being written grows on screen";
    stop();
    EXPECT_FALSE(capture->isWriting());
    // Adding one less than the divisor rounds up, so a last block that isn't full has a peak too.
    // After the stop all 48000 frames count, not only the 47900 waited for.
    EXPECT_EQ(capture->peaks().size(),
        (48000 + ProfilerAudioCapture::kFramesPerPeak - 1) / ProfilerAudioCapture::kFramesPerPeak);
}

TEST_F(ProfilerPaintersTest, ARecordingMarkerIsANotchedFlagThatTheMouseCannotMove)
{
    auto* timeline = qobject_cast<Timeline*>(session->timeline());
    ASSERT_NE(timeline, nullptr);
    edit([&] { session->addRecordingMarker(); });
    const QList<Marker*> markers = timeline->markers().values();
    ASSERT_EQ(markers.size(), 1);
    auto* marker = qobject_cast<ProfilerRecordingMarker*>(markers.first());
    ASSERT_NE(marker, nullptr);
    // The flag needs a parent item; the scene owns the holder and deletes the flag along with it.
    QGraphicsWidget* holder = new QGraphicsWidget;
    scene.addItem(holder);
    MarkerGraphicsWidget* made = MarkerGraphicsWidget::create(marker, holder);
    // create returns the general marker widget type, so the cast checks that a recording marker
    // got its own class.
    auto* flag = dynamic_cast<ProfilerRecordingMarkerGraphicsWidget*>(made);
    ASSERT_NE(flag, nullptr);
    // The points below are chosen for this size and would miss the notch and the point at another.
    flag->resize(60, 23);
    EXPECT_FALSE(flag->isEnabled());
    EXPECT_FALSE(flag->isSelectable());
    const QPainterPath shape = flag->shape();
    const double w = flag->size().width();
    EXPECT_TRUE(shape.contains(QPointF(2, 2)));
    EXPECT_TRUE(shape.contains(QPointF(w / 2, 17)));
    EXPECT_TRUE(shape.contains(QPointF(w - 1, 1)));
    // At row 9 the notch reaches between 1 and 6 pixels in from the right edge: this point is
    // outside and the one at w - 6 is inside again.
    EXPECT_FALSE(shape.contains(QPointF(w - 1, 9))) << "the notch";
    EXPECT_TRUE(shape.contains(QPointF(w - 6, 9)));
    EXPECT_TRUE(shape.contains(QPointF(1, 20))) << "the point below the body";
    EXPECT_FALSE(shape.contains(QPointF(w / 2, 21)));
    // Read before the drag, as the value that must survive it.
    const double position = marker->position();
    QGraphicsView graphics(&scene);
    graphics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graphics));
    // (20, 8) lies in the body of the flag, so the press does land on it; a press beside it would
    // leave the position alone for the wrong reason.
    const QPoint at = graphics.mapFromScene(flag->mapToScene(QPointF(20, 8)));
    QTest::mousePress(graphics.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(graphics.viewport(), at + QPoint(40, 0));
    QTest::mouseRelease(graphics.viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 0));
    EXPECT_DOUBLE_EQ(marker->position(), position);
    EXPECT_FALSE(flag->isSelected());
}
