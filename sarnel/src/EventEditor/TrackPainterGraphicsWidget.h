#pragma once

#include <QFont>
#include <QGraphicsWidget>
#include <QPixmap>

#include <map>
#include <vector>

class QPainter;
class QStyleOptionGraphicsItem;

// A painter item over the whole area of its parent track item, resized with it.
class TrackPainterGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit TrackPainterGraphicsWidget(QGraphicsWidget* parent);

public slots:
    void updateSize();
};

// Paints data-heavy content from 200 px wide pixmap tiles, so that a repaint while scrolling or
// while new data arrives renders only the tiles that are missing or out of date. Tiles are
// rendered over the exposed area widened to 2000 px; at most 12 stay, and the pixmaps of those
// that go are kept for reuse.
class TrackTilePainter
{
public:
    struct Tile
    {
        QPixmap pixmap;
        bool dirty = false;
    };

    static constexpr int MaximumTiles = 12;
    static constexpr double PreparedWidth = 2000.0;

    TrackTilePainter() = default;
    virtual ~TrackTilePainter() = default;

    // From the derived item's paint, with the item's own rectangle.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, const QRectF& rect);
    // Marks the rendered tiles over the pixel range [left, right) out of date.
    void invalidate(double left, double right);
    // Drops every tile, keeping the pixmaps for reuse.
    void invalidateAll();

    double tileWidth() const { return mTileWidth; }
    // How many tiles were rendered so far (a tile rendered again counts again).
    int renderedTileCount() const { return mRendered; }
    const std::map<int, Tile>& tiles() const { return mTiles; }
    const std::vector<Tile>& spareTiles() const { return mSpareTiles; }

protected:
    // Draws what lies in the tile rectangle (item coordinates); the painter is translated so that
    // the rectangle's top-left corner is the pixmap's origin.
    virtual void paintTile(QPainter* painter, const QRectF& tileRect) = 0;

private:
    void ensureTiles(const QRectF& range);
    void renderTile(int index, const QRectF& range);

    std::map<int, Tile> mTiles;
    std::vector<Tile> mSpareTiles;
    double mTileWidth = 200.0;
    QFont mFont;
    int mRendered = 0;
};
