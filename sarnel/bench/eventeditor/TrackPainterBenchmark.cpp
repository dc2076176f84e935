// The track painter's tile cache: repainting a 1,200 px view of a data-heavy track after new data
// marked 200 px out of date (starting 500 px into the view, across two tiles, or 400 px, on one),
// against the same repaint after every tile was dropped.
#include "EventEditor/TrackPainterGraphicsWidget.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr int kViewport = 1200;
constexpr int kHeight = 100;
constexpr int kSamplesPerPixel = 8;

// A graph of a dense signal, as the profiler draws its levels: one polyline vertex every eighth
// of a pixel, drawn antialiased.
class GraphPainter : public TrackPainterGraphicsWidget, public TrackTilePainter
{
public:
    explicit GraphPainter(QGraphicsWidget* parent)
        : TrackPainterGraphicsWidget(parent)
    {
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        Q_UNUSED(widget);
        TrackTilePainter::paint(painter, option, rect());
    }

protected:
    void paintTile(QPainter* painter, const QRectF& tileRect) override
    {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QColor(0x58, 0xee, 0x3a), 1.2));
        QPainterPath path;
        const int first = int(std::floor(tileRect.left())) * kSamplesPerPixel;
        const int last = int(std::ceil(tileRect.right())) * kSamplesPerPixel;
        for (int i = first; i <= last; ++i) {
            const double x = double(i) / kSamplesPerPixel;
            const double y = tileRect.center().y() + std::sin(x * 0.05) * std::cos(x * 0.31) * tileRect.height() * 0.45;
            if (i == first)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter->drawPath(path);
    }
};

struct Fixture
{
    Fixture()
        : track(new QGraphicsWidget)
        , image(kViewport, kHeight, QImage::Format_ARGB32_Premultiplied)
    {
        track->resize(20 * kViewport, kHeight);
        graph = new GraphPainter(track.get());
        option.exposedRect = QRectF(4 * kViewport, 0, kViewport, kHeight);
        repaint();
    }

    void repaint()
    {
        QPainter painter(&image);
        painter.translate(-option.exposedRect.left(), 0);
        graph->paint(&painter, &option, nullptr);
    }

    std::unique_ptr<QGraphicsWidget> track;
    GraphPainter* graph = nullptr;
    QStyleOptionGraphicsItem option;
    QImage image;
};

// New data for 200 px: across a tile boundary (two tiles) and on one tile.
void BM_RepaintAfterInvalidating200Pixels(benchmark::State& state)
{
    Fixture fixture;
    const double left = fixture.option.exposedRect.left() + double(state.range(0));
    for (auto _ : state) {
        fixture.graph->invalidate(left, left + 200);
        fixture.repaint();
    }
}
BENCHMARK(BM_RepaintAfterInvalidating200Pixels)->Arg(500)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_RepaintAfterInvalidatingAll(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.graph->invalidateAll();
        fixture.repaint();
    }
}
BENCHMARK(BM_RepaintAfterInvalidatingAll)->Unit(benchmark::kMillisecond);

} // namespace
