// Laying out a deck row: GraphicsLinearLayout over 1,000 items of which 100 are hidden, against
// Qt's QGraphicsLinearLayout holding the 900 visible ones. Every hidden item is skipped on each
// pass, so the goal is at most the time of Qt's layout over the visible items (1.0x).
#include "Controls/GraphicsLinearLayout.h"

#include <benchmark/benchmark.h>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsWidget>

namespace {

constexpr int ItemCount = 1000;
constexpr int HiddenEvery = 10; // 100 of 1,000

QGraphicsWidget* stripOf(int index)
{
    auto* strip = new QGraphicsWidget;
    strip->setMinimumSize(20, 100);
    strip->setPreferredSize(40 + index % 7, 200);
    strip->setMaximumSize(40 + index % 7, 10000);
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return strip;
}

// Lays out the items in a row (the hidden ones only when kept), alternating between two geometries so
// that every pass moves every item.
template <typename Layout> void layOut(benchmark::State& state, Layout* layout, bool keepHidden)
{
    QGraphicsScene scene;
    auto* host = new QGraphicsWidget;
    scene.addItem(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    host->setLayout(layout);
    for (int i = 0; i < ItemCount; ++i) {
        const bool hidden = i % HiddenEvery == 0;
        if (hidden && !keepHidden)
            continue;
        QGraphicsWidget* strip = stripOf(i);
        layout->addItem(strip);
        if (hidden)
            strip->hide();
    }
    const QRectF wide(0, 0, 60000, 300);
    const QRectF tall(0, 0, 60000, 320);
    bool which = false;
    for (auto _ : state) {
        layout->setGeometry(which ? wide : tall);
        which = !which;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void BM_GraphicsLinearLayoutWithHiddenItems(benchmark::State& state)
{
    layOut(state, new GraphicsLinearLayout(Qt::Horizontal), true);
}
BENCHMARK(BM_GraphicsLinearLayoutWithHiddenItems);

void BM_QtLinearLayoutWithTheVisibleItems(benchmark::State& state)
{
    layOut(state, new QGraphicsLinearLayout(Qt::Horizontal), false);
}
BENCHMARK(BM_QtLinearLayoutWithTheVisibleItems);

} // namespace
