// The cost the editor stacks' application-wide key and drop filters add to events they do not
// handle, and an overview repaint whose cached miniatures are all clean, still and while the
// main view scrolls, against drawing one pixmap of the overview's size.
#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int kEvents = 100000;
constexpr int kCachedItems = 500;

// Receives the events sent in the benchmark and counts them, so none is optimised away.
class Receiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++received;
        return true;
    }
    int received = 0;
};

// Any scroll area grabs the pan gesture, and from then on the application hands every event to
// its gesture manager until the process ends. Every window of the tool holds scroll areas, so
// both benchmarks start from that state: neither then depends on what ran before it.
void routeEventsThroughTheGestureManager()
{
    QWidget grabber;
    grabber.grabGesture(Qt::PanGesture);
}

void sendUnrelatedEvents(benchmark::State& state, int editorWindows)
{
    routeEventsThroughTheGestureManager();
    std::vector<std::unique_ptr<EditorView>> windows;
    for (int i = 0; i < editorWindows; ++i) {
        windows.push_back(std::make_unique<EditorView>(nullptr));
        new EditorWidget(windows.back().get(), windows.back().get());
    }
    Receiver receiver;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
        }
    }
    benchmark::DoNotOptimize(receiver.received);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_UnrelatedEventsWithoutEditorFilters(benchmark::State& state)
{
    sendUnrelatedEvents(state, 0);
}
BENCHMARK(BM_UnrelatedEventsWithoutEditorFilters)->Unit(benchmark::kMillisecond);

void BM_UnrelatedEventsWithFourEditorWindows(benchmark::State& state)
{
    sendUnrelatedEvents(state, 4);
}
BENCHMARK(BM_UnrelatedEventsWithFourEditorWindows)->Unit(benchmark::kMillisecond);

class CachedMiniature : public QGraphicsObject, public BirdsEyeCachedPainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyeCachedPainter)
public:
    explicit CachedMiniature(const QRectF& bounds)
        : mBounds(bounds)
    {
    }
    QRectF boundingRect() const override { return mBounds; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    void paintBirdsEyeCached(QPainter* painter) override { painter->fillRect(mBounds, Qt::darkCyan); }

private:
    QRectF mBounds;
};

class StillOverview : public BirdsEyeGraphicsView
{
public:
    QRectF visibleArea() const override { return QRectF(left, 2, 200, 36); }
    qreal left = 100;
};

// One pixmap of the overview's size, drawn on every repaint.
class PixmapStrip : public QWidget
{
public:
    explicit PixmapStrip(const QSize& size)
        : mPixmap(size)
    {
        mPixmap.fill(Qt::darkCyan);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, mPixmap);
    }

private:
    QPixmap mPixmap;
};

constexpr QSize kStrip(1200, 40);

void repaintOverview(benchmark::State& state, bool scrolling)
{
    QGraphicsScene scene(0, 0, 50000, 400);
    for (int i = 0; i < kCachedItems; ++i) {
        auto* item = new CachedMiniature(QRectF(0, 0, 90, 400));
        item->setPos(i * 100.0, 0);
        scene.addItem(item);
    }
    StillOverview overview;
    overview.setFrameShape(QFrame::NoFrame);
    overview.resize(kStrip);
    overview.setBirdsEyeScene(&scene);
    // Rendered into an image, so that every repaint really paints, shown or not.
    QImage target(kStrip, QImage::Format_ARGB32_Premultiplied);
    overview.viewport()->render(&target);
    for (auto _ : state) {
        if (scrolling)
            overview.left = overview.left == 100 ? 101 : 100;
        overview.viewport()->render(&target);
    }
    state.counters["cacheBuilds"] = overview.cacheBuilds();
}

void BM_OverviewRepaintWith500CleanCachedPainters(benchmark::State& state)
{
    repaintOverview(state, false);
}
BENCHMARK(BM_OverviewRepaintWith500CleanCachedPainters)->Unit(benchmark::kMicrosecond);

// As the main view scrolls: the navigator moves by a pixel before every repaint.
void BM_OverviewRepaintWith500CleanCachedPaintersWhileScrolling(benchmark::State& state)
{
    repaintOverview(state, true);
}
BENCHMARK(BM_OverviewRepaintWith500CleanCachedPaintersWhileScrolling)->Unit(benchmark::kMicrosecond);

void BM_RepaintOfOnePixmapOfTheOverviewsSize(benchmark::State& state)
{
    PixmapStrip strip(kStrip);
    QImage target(kStrip, QImage::Format_ARGB32_Premultiplied);
    strip.render(&target);
    for (auto _ : state)
        strip.render(&target);
}
BENCHMARK(BM_RepaintOfOnePixmapOfTheOverviewsSize)->Unit(benchmark::kMicrosecond);

} // namespace

#include "EditorFrameBenchmark.moc"
