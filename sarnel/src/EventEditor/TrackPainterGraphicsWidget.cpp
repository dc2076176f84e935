/*
 * Provides an item that keeps its parent's size and a painter that caches wide content in pixmap
 * tiles. A paint call widens the exposed range, has ensureTiles render missing or dirty tiles
 * through the derived class's paintTile, then draws the tiles under the exposed area. The
 * invalidate calls only change the cache: new pixels appear at the next paint, which the caller
 * has to request.
 */
#include "EventEditor/TrackPainterGraphicsWidget.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

// --- TrackPainterGraphicsWidget

TrackPainterGraphicsWidget::TrackPainterGraphicsWidget(QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
{
    connect(parent, &QGraphicsWidget::geometryChanged, this, &TrackPainterGraphicsWidget::updateSize);
    // geometryChanged reports later changes only, so the present size is taken once here; the
    // parent must not be null.
    resize(parent->size());
}

void TrackPainterGraphicsWidget::updateSize()
{
    if (auto* owner = parentWidget())
        resize(owner->size());
}

// --- TrackTilePainter

void TrackTilePainter::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, const QRectF& rect)
{
    const QRectF exposed = option ? option->exposedRect : QRectF();
    if (!exposed.isValid())
        return;
    mFont = painter->font();
    // An 800 px exposure gains (2000 - 800) / 2 = 600 px on each side, so short scrolls find their
    // tiles ready. A 2000 px range touches at most 11 tiles, which fits in the 12 kept.
    const double widen = std::max(0.0, (PreparedWidth - exposed.width()) / 2);
    QRectF range = exposed.adjusted(-widen, 0, widen, 0);
    // Tiles span the full height, so exposing part of it does not produce cut tiles.
    range.setTop(rect.top());
    range.setBottom(rect.bottom());
    range = range.intersected(rect);
    ensureTiles(range);

    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int i = int(exposed.left() / mTileWidth); exposed.right() > i * mTileWidth; ++i) {
        const auto found = mTiles.find(i);
        if (found == mTiles.end())
            continue;
        painter->drawPixmap(QRect(int(i * mTileWidth), int(rect.top()), int(mTileWidth), int(rect.height())),
            found->second.pixmap);
    }
}

void TrackTilePainter::ensureTiles(const QRectF& range)
{
    for (int b = int(range.left() / mTileWidth); range.right() > b * 200.0; ++b) {
        const auto found = mTiles.find(b);
        if (found != mTiles.end()) {
            // A tile of another height (the track was resized) is out of date too.
            if (found->second.dirty || found->second.pixmap.height() != int(std::lround(range.height())))
                renderTile(b, range);
            continue;
        }
        // Moved by assignment: a QPixmap has no move constructor, and a second reference to a
        // spare pixmap would make the render allocate a new one.
        Tile& tile = mTiles[b];
        if (!mSpareTiles.empty()) {
            tile = std::move(mSpareTiles.back());
            mSpareTiles.pop_back();
        }
        renderTile(b, range);
        // With tiles 0 to 11 held, adding 12 for a range ending at 2500 makes 13; the last tile
        // starts at 2400, inside the range, so tile 0 goes.
        if (int(mTiles.size()) > MaximumTiles) {
            // Scrolling left keeps the left tiles, scrolling right the right ones.
            auto evicted = mTiles.rbegin()->first * 200.0 > range.right() ? std::prev(mTiles.end()) : mTiles.begin();
            mSpareTiles.push_back(std::move(evicted->second));
            mTiles.erase(evicted);
        }
    }
}

void TrackTilePainter::renderTile(int index, const QRectF& range)
{
    Tile& tile = mTiles[index];
    const QSize wanted(int(std::lround(mTileWidth)), int(std::lround(range.height())));
    if (tile.pixmap.size() != wanted)
        tile.pixmap = QPixmap(int(mTileWidth), int(range.height()));
    tile.dirty = false;
    const QRectF tileRect(index * mTileWidth, range.top(), mTileWidth, range.height());
    // A reused pixmap still holds its old picture.
    tile.pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&tile.pixmap);
    painter.setFont(mFont);
    painter.translate(-tileRect.topLeft());
    paintTile(&painter, tileRect);
    ++mRendered;
}

void TrackTilePainter::invalidate(double left, double right)
{
    // The range is half open: 350 to 600 marks tiles 1 and 2 but not 3, which starts at 600.
    for (int i = int(left / mTileWidth); right > i * 200.0; ++i) {
        const auto found = mTiles.find(i);
        if (found != mTiles.end())
            found->second.dirty = true;
    }
}

void TrackTilePainter::invalidateAll()
{
    for (auto& entry : mTiles)
        mSpareTiles.push_back(std::move(entry.second));
    mTiles.clear();
}
