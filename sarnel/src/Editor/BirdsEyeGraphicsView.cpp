/*
 * Draws a scene's miniature strip in layers and redraws as little as it can. A scene change asks
 * for a repaint and, unless only overlay or neutral items changed, marks the item lists and the
 * picture stale. The paint event then works in a fixed order: item lists, cache and picture, the
 * frame made from both, direct items, navigator. When no direct item is to be drawn, a navigator
 * that stays put is kept composed with the frame. The stacked widget at the end hands the current
 * editor's view to one of two such overviews.
 */
#include "Editor/BirdsEyeGraphicsView.h"

#include "Editor/EditorContext.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Mixer/MixerBirdsEyeGraphicsView.h"

#include <QAbstractSlider>
#include <QImage>
#include <QGraphicsObject>
#include <QPainter>
#include <QScrollBar>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// The columns at each end of the strip that hold its rounded corners (radius 6).
constexpr int kCornerColumns = 6;
// The longest a changed picture waits to be drawn again, however long its drawing takes.
constexpr qint64 kLongestPictureWaitNs = 500'000'000;

} // namespace

BirdsEyeGraphicsView::BirdsEyeGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    // In this mode the view schedules no repaints of its own, so the methods here ask for them
    // through viewport()->update().
    setViewportUpdateMode(NoViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setInteractive(false);
    // The mouse drags the view over the editor; no key acts here, so the keyboard's focus stays
    // in the panes it moves through.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // The strip paints every pixel inside its rounded corners; outside them the pane shows.
    viewport()->setAutoFillBackground(false);
    // The timeout only asks for a repaint; updatePicture decides there whether the wait is over.
    // If the timer fires a little early, it is simply started again.
    mPictureDelay.setSingleShot(true);
    connect(&mPictureDelay, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

BirdsEyeGraphicsView::~BirdsEyeGraphicsView() = default;

void BirdsEyeGraphicsView::setNavigatorColor(const QColor& color)
{
    mNavigatorColor = color;
    viewport()->update();
}

void BirdsEyeGraphicsView::setBirdsEyeScene(QGraphicsScene* scene)
{
    // Without this, a scene that is no longer shown would go on marking the lists stale and
    // changing the transform.
    if (mScene)
        disconnect(mScene, nullptr, this, nullptr);
    mScene = scene;
    // Set by hand, because the new scene need not report a change before its first repaint.
    mItemListsStale = true;
    mPictureStale = true;
    setScene(scene);
    updateViewportTransform();
    if (!scene)
        return;
    connect(scene, &QGraphicsScene::changed, this, &BirdsEyeGraphicsView::sceneChanged);
    connect(scene, &QGraphicsScene::changed, this, &QGraphicsView::updateScene);
    connect(scene, &QGraphicsScene::sceneRectChanged, this, [this] { viewport()->update(); });
    connect(scene, &QGraphicsScene::sceneRectChanged, this, &BirdsEyeGraphicsView::updateViewportTransform);
}

void BirdsEyeGraphicsView::setItemsInPicture(bool pictures)
{
    // The mode decides which items count as direct, so they are sorted anew. Dropping the pixmap
    // makes its size differ from the viewport's, which lets updatePicture draw at once without its
    // wait.
    mPictures = pictures;
    mItemListsStale = true;
    mPictureStale = true;
    mPicture = QPixmap();
    viewport()->update();
}

bool BirdsEyeGraphicsView::isOverlayItem(QGraphicsObject*) const
{
    // With no overlay items, turning pictures on sends every accepted item into the picture and
    // leaves none to draw directly.
    return false;
}

void BirdsEyeGraphicsView::sceneChanged(const QList<QRectF>& regions)
{
    // With pictures, a report without a place changes nothing drawn: the scene sends one after
    // each report it already delivered, and for an item that has no size yet (which draws
    // nothing until its size comes, reported with its place).
    if (mPictures && regions.isEmpty())
        return;
    // Asked for before the overlay test: a playhead that moved needs its repaint even though the
    // lists and the picture stay valid.
    viewport()->update();
    if (mItemListsStale)
        return;
    if (mPictures && onlyOverlayItemsChanged(regions))
        return;
    // A change elsewhere may mean that an item was added, removed or restacked, so the lists go
    // stale along with the picture.
    mItemListsStale = true;
    mPictureStale = true;
}

// Relies on mDirectItems holding just the overlay items, which is so only with pictures on. An
// item 2 wide that moves from x 100 to 110 gives the places 99 to 103 and 109 to 113. A region
// inside either one passes; a single region from 99 to 113 lies in neither and counts as a change
// elsewhere.
bool BirdsEyeGraphicsView::onlyOverlayItemsChanged(const QList<QRectF>& regions)
{
    // The scene reports the place an item left and the place it took, each a little grown.
    QVarLengthArray<QRectF, 8> places;
    for (int i = 0; i < mDirectItems.size(); ++i) {
        QGraphicsObject* object = mDirectItems.at(i);
        // An item that was deleted or left the scene makes the lists wrong, so the answer sends
        // the caller to mark them stale.
        if (!object || object->scene() != scene())
            return false;
        const QRectF now = object->sceneBoundingRect().adjusted(-1, -1, 1, 1);
        places.append(mOverlayPlaces.at(i));
        places.append(now);
        // Noted even if a later region fails the test: the lists are then made again, and the
        // places with them.
        mOverlayPlaces[i] = now;
    }
    for (const QPointer<QGraphicsObject>& object : qAsConst(mNeutralItems)) {
        if (!object || object->scene() != scene())
            return false;
        // Only the present place of a neutral item is known. A region it has left counts as a
        // change elsewhere unless another place covers it.
        if (object->isVisible())
            places.append(object->sceneBoundingRect().adjusted(-1, -1, 1, 1));
    }
    for (const QRectF& region : regions) {
        const bool overlay = std::any_of(places.cbegin(), places.cend(), [&](const QRectF& place) {
            return place.contains(region);
        });
        if (!overlay)
            return false;
    }
    return true;
}

bool BirdsEyeGraphicsView::acceptsItem(QGraphicsObject* object) const
{
    return object && qobject_cast<BirdsEyePainter*>(object);
}

// An accepted item without this interface draws nothing here, so a subclass that widens
// acceptsItem must also override this method.
void BirdsEyeGraphicsView::paintItem(QGraphicsObject* object, QPainter* painter)
{
    if (auto* painterItem = qobject_cast<BirdsEyePainter*>(object))
        painterItem->paintBirdsEye(painter);
}

// Width and height are scaled separately, so that the scene's size matches the strip's. A scene of
// 2000 by 500 in a viewport of 400 by 50 is scaled by 0.2 across and 0.1 down.
void BirdsEyeGraphicsView::updateViewportTransform()
{
    if (QGraphicsScene* shown = scene()) {
        const QRectF sceneRect = shown->sceneRect();
        QTransform transform;
        transform.translate(0, 0);
        // An empty scene rectangle would mean a division by zero; the transform stays the identity
        // then.
        if (sceneRect.width() > 0 && sceneRect.height() > 0)
            transform.scale(viewport()->width() / sceneRect.width(), viewport()->height() / sceneRect.height());
        setTransform(transform);
    }
    viewport()->update();
}

void BirdsEyeGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateViewportTransform();
}

void BirdsEyeGraphicsView::paintEvent(QPaintEvent*)
{
    // Held beyond the painter's end, so that nothing it draws loads project files.
    const ManagedObjectDataSetRegistry::PaintScope painting;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(viewport()->rect());
    if (!scene()) {
        QPainterPath rounded;
        rounded.addRoundedRect(whole, 6, 6);
        painter.setClipPath(rounded);
        painter.fillRect(viewport()->rect(), Qt::black);
        return;
    }
    // Must come first: updateCache walks the cached and pictured items, and the test after it
    // walks the direct ones.
    if (mItemListsStale)
        refreshItemLists();
    updateCache();
    if (!hasDirectItemsToPaint()) {
        // Nothing is drawn between the cache and the navigator, so they come in one picture.
        paintFrameWithNavigator(painter);
        return;
    }
    // The background and the cached items come in one picture.
    drawStrip(painter, mFrame);
    // Direct items lie over the cached ones whatever their stacking order in the scene, and the
    // navigator lies over both.
    paintDirectItems(painter, whole);
    paintNavigator(painter);
}

BirdsEyeGraphicsView::Strip BirdsEyeGraphicsView::splitStrip(const QImage& whole)
{
    const int width = whole.width();
    const int height = whole.height();
    // A strip 300 wide gets ends at 0 to 5 and 294 to 299. One only 8 wide gets two ends of 4 and
    // no middle to draw, so the ends never overlap.
    const int ends = std::min(kCornerColumns, width / 2);
    Strip strip;
    strip.ends[0] = whole.copy(0, 0, ends, height);
    strip.ends[1] = whole.copy(width - ends, 0, ends, height);
    // Between the corners every pixel is opaque, so the middle needs no alpha.
    strip.middle = whole.convertToFormat(QImage::Format_RGB32);
    return strip;
}

void BirdsEyeGraphicsView::drawStrip(QPainter& painter, const Strip& strip) const
{
    const int left = strip.ends[0].width();
    const QRect middle(left, 0, strip.middle.width() - left - strip.ends[1].width(), strip.middle.height());
    painter.drawImage(middle, strip.middle, middle);
    painter.drawImage(0, 0, strip.ends[0]);
    painter.drawImage(strip.pieceLeft(2), 0, strip.ends[1]);
}

// Makes the same test as paintDirectItems, so the frame and navigator are joined only when that
// method would draw nothing.
bool BirdsEyeGraphicsView::hasDirectItemsToPaint() const
{
    for (const QPointer<QGraphicsObject>& object : mDirectItems) {
        if (object && object->isVisible() && !object->boundingRect().isEmpty())
            return true;
    }
    return false;
}

// Expects the painter to carry the view's transform already. Only the item's position is taken
// over, not a rotation or scale of its own. Callers save and restore the painter around it.
void BirdsEyeGraphicsView::applyItemTransform(QPainter& painter, QGraphicsItem* item)
{
    // Comes before the clipping, because the clip paths below are in the item's own coordinates.
    // They are intersected, so a clip the caller has set stays in force.
    painter.translate(item->scenePos());
    if (!item->isClipped())
        return;
    if (item->flags() & QGraphicsItem::ItemClipsToShape) {
        painter.setClipPath(item->clipPath(), Qt::IntersectClip);
        return;
    }
    // The search stops at the nearest ancestor that clips its children, even if that one's path is
    // empty.
    for (QGraphicsItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
            const QPainterPath clip = ancestor->clipPath();
            if (!clip.isEmpty())
                painter.setClipPath(item->mapFromItem(ancestor, clip), Qt::IntersectClip);
            return;
        }
    }
}

void BirdsEyeGraphicsView::refreshItemLists()
{
    mCachedItems.clear();
    mDirectItems.clear();
    mPicturedItems.clear();
    mOverlayPlaces.clear();
    mNeutralItems.clear();
    mItemListsStale = false;
    mCachedItemsUnchecked = true;
    mPictureStale = true;
    if (!scene())
        return;
    // The default order gives the topmost item first, and the painting loops would then stack the
    // miniatures upside down.
    for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder)) {
        QGraphicsObject* object = item->toGraphicsObject();
        if (!object)
            continue;
        // Taken out before the interface tests, so a neutral item enters no painting list whatever
        // interfaces it offers.
        if (item->type() == BirdsEyeNeutralItemType) {
            if (mPictures)
                mNeutralItems.append(object);
            continue;
        }
        // An object may offer both interfaces: it is then drawn into the cache and still sorted
        // below as a direct item.
        if (auto* cachedPainter = qobject_cast<BirdsEyeCachedPainter*>(object))
            mCachedItems.append({ object, cachedPainter });
        if (!acceptsItem(object))
            continue;
        if (mPictures && !isOverlayItem(object)) {
            mPicturedItems.append(object);
        } else {
            // Appended in pairs: onlyOverlayItemsChanged uses one index for both lists.
            mDirectItems.append(object);
            mOverlayPlaces.append(object->sceneBoundingRect().adjusted(-1, -1, 1, 1));
        }
    }
}

bool BirdsEyeGraphicsView::updateCache()
{
    const QSize size = viewport()->size();
    const unsigned marks = BirdsEyeCachedPainter::dirtyMarks();
    bool dirty = mCache.size() != size;
    // The count is shared by all cached painters, so a mark on an item of another scene costs this
    // view one walk that finds nothing dirty.
    if (!dirty && (mCachedItemsUnchecked || marks != mCheckedDirtyMarks)) {
        for (const CachedItem& item : qAsConst(mCachedItems)) {
            // The painter is a bare pointer into the same object, so the guarded pointer has to be
            // tested before it is used.
            if (item.object && item.painter->isBirdsEyeDirty()) {
                dirty = true;
                break;
            }
        }
    }
    mCheckedDirtyMarks = marks;
    mCachedItemsUnchecked = false;
    // Runs before the early return, so that a change of the cache and one of the picture end up in
    // one new frame. It is false while the picture waits for its delay, and the last picture stays
    // in use.
    const bool pictured = mPictures && updatePicture();
    if (!dirty && !pictured)
        return false;
    // A new picture alone is combined with the kept cache, which spares the expensive miniatures.
    if (dirty)
        rebuildCache();
    // The new number tells paintFrameWithNavigator that its composed image rests on an old frame.
    ++mFrameBuilds;
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter framePainter(&whole);
        framePainter.setRenderHint(QPainter::Antialiasing);
        // One outline clips the background, the cache and the picture, so the last two need no
        // rounded corners of their own.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
        framePainter.setClipPath(rounded);
        framePainter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
        framePainter.drawPixmap(0, 0, mCache);
        if (mPictures)
            framePainter.drawPixmap(0, 0, mPicture);
    }
    mFrame = splitStrip(whole);
    return true;
}

void BirdsEyeGraphicsView::rebuildCache()
{
    const QSize size = viewport()->size();
    if (mCache.size() != size)
        mCache = QPixmap(size);
    ++mCacheBuilds;
    mCache.fill(Qt::transparent);
    {
        QPainter cachePainter(&mCache);
        cachePainter.setTransform(transform());
        for (const CachedItem& item : qAsConst(mCachedItems)) {
            if (!item.object)
                continue;
            // Cleared before the item paints: if it marks itself dirty while drawing, the mark
            // survives. The count stored by updateCache was read before this, so the next repaint
            // notices.
            item.painter->setBirdsEyeDirty(false);
            cachePainter.save();
            applyItemTransform(cachePainter, item.object);
            item.painter->paintBirdsEyeCached(&cachePainter);
            cachePainter.restore();
        }
    }
}

bool BirdsEyeGraphicsView::updatePicture()
{
    const QSize size = viewport()->size();
    const bool fits = mPicture.size() == size;
    // The transform is compared too, since a zoom needs a new picture even if no item changed.
    if (fits && !mPictureStale && mPictureTransform == transform())
        return false;
    if (fits && mSincePicture.isValid()) {
        // Changed (or zoomed) again soon after the last drawing: drawn once the wait is over,
        // with every change made by then. A new size cannot wait.
        const qint64 wait = std::min(4 * mPictureNanoseconds, kLongestPictureWaitNs) - mSincePicture.nsecsElapsed();
        // If the last drawing took 30 ms, the wait is 120 ms; with 50 ms gone, 70 ms remain and
        // the timer gets 71, as the cut to whole milliseconds is made up by one. A drawing of 200
        // ms would ask for 800 ms and is held to 500.
        if (wait > 0) {
            // A running timer is left alone, or a steady stream of changes would put the drawing
            // off again and again. The picture stays stale, so the repaint after the timeout tries
            // once more.
            if (!mPictureDelay.isActive())
                mPictureDelay.start(int(wait / 1'000'000) + 1);
            return false;
        }
    }
    mPictureDelay.stop();
    QElapsedTimer drawing;
    drawing.start();
    if (mPicture.size() != size)
        mPicture = QPixmap(size);
    mPicture.fill(Qt::transparent);
    {
        QPainter picturePainter(&mPicture);
        picturePainter.setRenderHint(QPainter::Antialiasing);
        picturePainter.setTransform(transform());
        paintPicturedItems(picturePainter);
    }
    mPictureTransform = transform();
    mPictureStale = false;
    ++mPictureBuilds;
    mPictureNanoseconds = drawing.nsecsElapsed();
    // Started after the drawing, so the wait is counted from its end and not from its beginning.
    mSincePicture.start();
    return true;
}

void BirdsEyeGraphicsView::paintPicturedItems(QPainter& painter)
{
    // The frame clips the picture to the strip's rounded outline; only the items' own clips apply.
    for (const QPointer<QGraphicsObject>& object : qAsConst(mPicturedItems)) {
        if (!object || !object->isVisible() || object->boundingRect().isEmpty())
            continue;
        // Keeps one item's translation and clip from reaching the next.
        painter.save();
        applyItemTransform(painter, object);
        paintItem(object, &painter);
        painter.restore();
    }
}

void BirdsEyeGraphicsView::paintDirectItems(QPainter& painter, const QRectF& whole)
{
    bool clipped = false;
    for (const QPointer<QGraphicsObject>& object : qAsConst(mDirectItems)) {
        if (!object || !object->isVisible() || object->boundingRect().isEmpty())
            continue;
        if (!clipped) {
            // The rounded clip, in scene coordinates once the view's transform applies.
            QPainterPath rounded;
            rounded.addRoundedRect(whole, 6, 6);
            // Done only once there is an item to draw; the flag pairs it with the restore after
            // the loop.
            painter.save();
            // Set while the painter still works in widget coordinates. After the transform the
            // same rectangle would be scaled down with the scene.
            painter.setClipPath(rounded);
            painter.setTransform(transform());
            clipped = true;
        }
        const QPainterPath clip = painter.clipPath();
        painter.save();
        painter.setClipPath(clip);
        applyItemTransform(painter, object);
        paintItem(object, &painter);
        painter.restore();
    }
    if (clipped)
        painter.restore();
}

QRect BirdsEyeGraphicsView::placeNavigator()
{
    const QRectF bounds = QRectF(viewport()->rect()).adjusted(1, 1, -1, -1);
    const QRectF navigator = constrainRectInto(visibleArea().adjusted(-1, -1, 1, 1), bounds);
    // Rounds outwards, so the size depends on the position: 50.2 wide at 10.4 covers 10 to 61 and
    // becomes 51, while at 10.9 it covers 10 to 62 and becomes 52. A sliding navigator may
    // therefore need a new pixmap now and then.
    const QRect placed = navigator.toAlignedRect();
    if (placed.isEmpty())
        return QRect();
    if (mNavigator.isNull() || mNavigatorSize != placed.size() || mNavigatorPixmapColor != mNavigatorColor) {
        // Drawn with a 1 px margin, since the pen reaches half its width outside the rectangle.
        mNavigator = QPixmap(placed.size() + QSize(2, 2));
        mNavigator.fill(Qt::transparent);
        QPainter navigatorPainter(&mNavigator);
        navigatorPainter.setRenderHint(QPainter::Antialiasing);
        drawNavigatorShape(navigatorPainter, QRectF(QPointF(1, 1), navigator.size()));
        mNavigatorSize = placed.size();
        mNavigatorPixmapColor = mNavigatorColor;
    }
    // The margin moves the pixmap up and left: a navigator placed at 10, 4 with 50 by 20 pixels
    // gives 9, 3 and 52 by 22.
    return QRect(placed.topLeft() - QPoint(1, 1), mNavigator.size());
}

void BirdsEyeGraphicsView::paintNavigator(QPainter& painter)
{
    const QRect place = placeNavigator();
    if (place.isEmpty())
        return;
    painter.setClipping(false);
    painter.drawPixmap(place.topLeft(), mNavigator);
}

void BirdsEyeGraphicsView::paintFrameWithNavigator(QPainter& painter)
{
    const QRect place = placeNavigator();
    if (place.isEmpty()) {
        drawStrip(painter, mFrame);
        return;
    }
    // The cache key changes when the pixmap is drawn anew, so a new colour counts as a change even
    // at the same place.
    const NavigatorOnFrame now { place, mNavigator.cacheKey(), mFrameBuilds };
    // At a new place, the first repaint draws frame and navigator separately, the second composes
    // them, and later ones draw the composed image as long as nothing changes.
    const bool stays = now == mPreviousRepaint;
    mPreviousRepaint = now;
    if (!(now == mComposed)) {
        // While the navigator moves, every repaint draws it on the frame as it is.
        if (!stays) {
            drawStrip(painter, mFrame);
            painter.setClipping(false);
            painter.drawPixmap(place.topLeft(), mNavigator);
            return;
        }
        if (mComposed.frameBuild != mFrameBuilds) {
            // The images share their pixels until one is written to, so composing below leaves
            // mFrame as it was. The empty place means that there is no old navigator to remove.
            mFrameWithNavigator = mFrame;
            mComposed.place = QRect();
        }
        // The frame comes back where the navigator was, and the navigator is drawn where it is
        // now, unclipped: over the corners it blends with what lies under the strip, as it does
        // when drawn on the frame.
        for (int index = 0; index < Strip::kPieces; ++index) {
            QImage& image = mFrameWithNavigator.piece(index);
            const QImage& frame = mFrame.piece(index);
            const int left = mFrame.pieceLeft(index);
            // Places are in widget coordinates and each piece has its own. In a strip 300 wide the
            // right end starts at 294, so a place from 280 to 299 becomes -14 to 5 there and is
            // cut to 0 to 5.
            const QRect restored = mComposed.place.translated(-left, 0) & image.rect();
            const QRect drawn = place.translated(-left, 0) & image.rect();
            if (!restored.isEmpty()) {
                // Both formats hold four bytes a pixel.
                for (int y = restored.top(); y <= restored.bottom(); ++y) {
                    // Copied and not painted, because painting would blend the half-transparent
                    // corner pixels over the old navigator instead of replacing it.
                    std::memcpy(image.scanLine(y) + restored.left() * 4,
                        frame.constScanLine(y) + restored.left() * 4, size_t(restored.width()) * 4);
                }
            }
            // Drawn after the copying, since the old and new places may overlap.
            if (!drawn.isEmpty()) {
                QPainter composer(&image);
                composer.drawPixmap(place.topLeft() - QPoint(left, 0), mNavigator);
            }
        }
        mComposed = now;
    }
    drawStrip(painter, mFrameWithNavigator);
}

void BirdsEyeGraphicsView::drawNavigatorShape(QPainter& painter, const QRectF& rect) const
{
    QColor fill = mNavigatorColor;
    fill.setAlphaF(0.25);
    painter.setPen(QPen(mNavigatorColor, 2));
    painter.setBrush(fill);
    // Applies to outline and fill alike: the fill ends up at 0.25 times 0.7, or 0.175.
    painter.setOpacity(0.7);
    painter.drawRoundedRect(rect, 4, 4);
}

void centreScrollBarOn(QAbstractSlider* scrollBar, double fraction)
{
    if (!scrollBar)
        return;
    // For a range that starts at 0 this is the content's whole length. With a page of 200 and a
    // maximum of 800 it is 1000, and a fraction of 0.5 scrolls to 400, which shows 400 to 600.
    // Near the ends setValue holds the result within the range.
    const double total = scrollBar->pageStep() + scrollBar->maximum();
    scrollBar->setValue(int(fraction * total - scrollBar->pageStep() / 2.0));
}

EditorBirdsEyeWidget::EditorBirdsEyeWidget(QWidget* parent)
    : QStackedWidget(parent)
    , mMultiTrack(new MultiTrackBirdsEyeGraphicsView(this))
    , mMixer(new MixerBirdsEyeGraphicsView(this))
{
    const QColor navigator = styleColor(QStringLiteral("BirdsEyeView.SceneNavigator.Color"));
    mMultiTrack->setNavigatorColor(navigator);
    mMixer->setNavigatorColor(navigator);
    // The order matters: updateView selects the multitrack overview as page 0 and the mixer as
    // page 1.
    addWidget(mMultiTrack);
    addWidget(mMixer);
}

void EditorBirdsEyeWidget::setEditorContext(EditorContext* context)
{
    if (mContext)
        disconnect(mContext, nullptr, this, nullptr);
    mContext = context;
    if (context) {
        connect(context, &EditorContext::graphicsViewInViewChanged, this, &EditorBirdsEyeWidget::updateView);
        connect(context, &EditorContext::editorTypeInViewChanged, this, &EditorBirdsEyeWidget::updateView);
    }
    // The signals report only later changes, so the context's present state is taken over here.
    updateView();
}

void EditorBirdsEyeWidget::updateView()
{
    if (!mContext) {
        mMultiTrack->setView(nullptr);
        mMixer->setView(nullptr);
        return;
    }
    // The overview that is not shown gets no view. An editor type other than these two leaves the
    // page and both views as they were.
    if (mContext->editorTypeInView() == EditorContext::MultiTrackEditor) {
        setCurrentIndex(0);
        mMixer->setView(nullptr);
        mMultiTrack->setView(mContext->graphicsViewInView());
    } else if (mContext->editorTypeInView() == EditorContext::MixingDeskEditor) {
        setCurrentIndex(1);
        mMultiTrack->setView(nullptr);
        mMixer->setView(mContext->graphicsViewInView());
    }
}

EditorContext* EditorBirdsEyeWidget::editorContext() const
{
    return mContext;
}
