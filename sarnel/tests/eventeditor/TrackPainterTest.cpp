// The track painter's tiles: which tiles a paint prepares and draws, what new data and a full
// invalidation render again, pixmap reuse and eviction in both scrolling directions.
#include "EventEditor/TrackPainterGraphicsWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <memory>
#include <set>

namespace {

constexpr int kHeight = 40;

// Fills each tile with a colour of its own and records the tiles it renders.
class RecordingPainter : public TrackPainterGraphicsWidget, public TrackTilePainter
{
public:
    explicit RecordingPainter(QGraphicsWidget* parent)
        : TrackPainterGraphicsWidget(parent)
    {
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        Q_UNUSED(widget);
        TrackTilePainter::paint(painter, option, rect());
    }

    static QColor colourOf(int index) { return QColor::fromHsv((index * 37) % 360, 255, 255).toRgb(); }

    QList<QRectF> rendered;

protected:
    void paintTile(QPainter* painter, const QRectF& tileRect) override
    {
        rendered.append(tileRect);
        painter->fillRect(tileRect, colourOf(int(tileRect.left() / 200)));
    }
};

class TrackPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        track = std::make_unique<QGraphicsWidget>();
        track->resize(10000, kHeight);
        graph = new RecordingPainter(track.get());
    }

    // Paints the exposed span [left, left + width) of the item into an image of that span.
    QImage paintSpan(double left, double width)
    {
        QImage image(int(width), kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-left, 0);
        QStyleOptionGraphicsItem option;
        option.exposedRect = QRectF(left, 0, width, kHeight);
        graph->rendered.clear();
        graph->paint(&painter, &option, nullptr);
        return image;
    }

    std::set<int> renderedIndexes() const
    {
        std::set<int> indexes;
        for (const QRectF& rect : graph->rendered)
            indexes.insert(int(rect.left() / 200));
        return indexes;
    }

    std::set<int> tileIndexes() const
    {
        std::set<int> indexes;
        for (const auto& entry : graph->tiles())
            indexes.insert(entry.first);
        return indexes;
    }

    static std::set<int> range(int first, int last)
    {
        std::set<int> indexes;
        for (int i = first; i <= last; ++i)
            indexes.insert(i);
        return indexes;
    }

    std::unique_ptr<QGraphicsWidget> track;
    RecordingPainter* graph = nullptr;
};

TEST_F(TrackPainterTest, APaintPreparesTwoThousandPixelsAroundTheExposedAreaAndDrawsOnlyWhatIsExposed)
{
    const struct
    {
        double left;
        double width;
        std::set<int> prepared;
    } cases[] = {
        // 100 px at 3000: 950 px either side, tiles 2050 to 4050.
        { 3000, 100, range(10, 20) },
        // Clipped to the item at its start.
        { 0, 150, range(0, 5) },
        // Wider than 2000 px: exactly the exposed width.
        { 1000, 2400, range(5, 16) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        graph->invalidateAll();
        paintSpan(c.left, c.width);
        EXPECT_EQ(renderedIndexes(), c.prepared);
        for (const QRectF& rect : graph->rendered)
            EXPECT_EQ(rect.height(), kHeight) << "a tile renders the item's full height";
    }

    // From 0, 150 px wide: tile 0 only; from 150 to 250: tiles 0 and 1, each where it belongs.
    graph->invalidateAll();
    QImage image = paintSpan(0, 150);
    EXPECT_EQ(image.pixelColor(10, 20).rgb(), RecordingPainter::colourOf(0).rgb());
    EXPECT_EQ(image.pixelColor(149, 20).rgb(), RecordingPainter::colourOf(0).rgb());
    image = paintSpan(150, 100);
    EXPECT_TRUE(graph->rendered.isEmpty()) << "both were prepared by the first paint";
    EXPECT_EQ(image.pixelColor(10, 20).rgb(), RecordingPainter::colourOf(0).rgb());
    EXPECT_EQ(image.pixelColor(60, 20).rgb(), RecordingPainter::colourOf(1).rgb());

    // An invalid exposed area paints and prepares nothing.
    graph->invalidateAll();
    QImage nothing(10, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&nothing);
    QStyleOptionGraphicsItem option;
    graph->rendered.clear();
    graph->paint(&painter, &option, nullptr);
    EXPECT_TRUE(graph->rendered.isEmpty());
    EXPECT_TRUE(graph->tiles().empty());
}

TEST_F(TrackPainterTest, NewDataRendersOnlyTheTilesItTouchesAndAFullInvalidationReusesThePixmaps)
{
    paintSpan(3000, 100);
    ASSERT_EQ(tileIndexes(), range(10, 20));

    // 2100 to 2300 touches tiles 10 and 11; a span over no rendered tile creates none.
    graph->invalidate(2100, 2300);
    graph->invalidate(8000, 8200);
    EXPECT_EQ(tileIndexes(), range(10, 20));
    paintSpan(3000, 100);
    EXPECT_EQ(renderedIndexes(), range(10, 11));
    // A span ending on a tile boundary does not reach the next tile.
    graph->invalidate(2400, 2600);
    paintSpan(3000, 100);
    EXPECT_EQ(renderedIndexes(), std::set<int>{ 12 });
    graph->invalidate(2000, 4200);
    for (const auto& entry : graph->tiles())
        EXPECT_TRUE(entry.second.dirty) << entry.first;
    paintSpan(3000, 100);
    EXPECT_EQ(renderedIndexes(), range(10, 20));

    std::set<qint64> pixmaps;
    for (const auto& entry : graph->tiles())
        pixmaps.insert(entry.second.pixmap.cacheKey() >> 32);
    const size_t count = graph->tiles().size();
    graph->invalidateAll();

    EXPECT_TRUE(graph->tiles().empty());
    EXPECT_EQ(graph->spareTiles().size(), count);
    paintSpan(3000, 100);
    EXPECT_EQ(renderedIndexes(), range(10, 20));
    EXPECT_TRUE(graph->spareTiles().empty());
    std::set<qint64> reused;
    for (const auto& entry : graph->tiles())
        reused.insert(entry.second.pixmap.cacheKey() >> 32);
    EXPECT_EQ(reused, pixmaps) << "the spare pixmaps are drawn into again";

    // A new height makes new pixmaps.
    track->resize(10000, kHeight + 10);
    graph->invalidateAll();
    QImage image(100, kHeight + 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(3000, 0, 100, kHeight + 10);
    graph->paint(&painter, &option, nullptr);
    for (const auto& entry : graph->tiles())
        EXPECT_EQ(entry.second.pixmap.height(), kHeight + 10);
}

TEST_F(TrackPainterTest, AThirteenthTileEvictsTheTileOnTheSideScrolledAwayFrom)
{
    paintSpan(0, 200);
    ASSERT_EQ(tileIndexes(), range(0, 5));
    // Scrolling right: tiles 5 to 15 are wanted, the leftmost go.
    paintSpan(2000, 200);
    EXPECT_EQ(tileIndexes(), range(4, 15));
    EXPECT_EQ(graph->spareTiles().size(), 1u) << "each new tile took the last evicted pixmap";
    // Scrolling left: tiles 0 to 6 are wanted, the rightmost go.
    paintSpan(200, 200);
    EXPECT_EQ(tileIndexes(), range(0, 11));
    EXPECT_EQ(renderedIndexes(), range(0, 3));
    EXPECT_EQ(graph->spareTiles().size(), 1u);
}

TEST_F(TrackPainterTest, ThePainterCoversItsParentWhateverItsGeometry)
{
    EXPECT_EQ(graph->size(), track->size());
    EXPECT_EQ(graph->parentItem(), track.get());
    track->resize(3210, 77);
    EXPECT_EQ(graph->size(), QSizeF(3210, 77));
}

} // namespace
