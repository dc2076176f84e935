#pragma once

#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

class EditorContext;
class MixerBirdsEyeGraphicsView;
class MultiTrackBirdsEyeGraphicsView;
class QAbstractSlider;
class QGraphicsObject;

// A scene item that draws its own miniature into the overview on every repaint.
class BirdsEyePainter
{
public:
    virtual ~BirdsEyePainter() = default;
    virtual void paintBirdsEye(QPainter* painter) = 0;
};
Q_DECLARE_INTERFACE(BirdsEyePainter, "BirdsEyePainter")

// The type of a scene item that has no miniature in the overview and changes often (the play lines
// of an instrument): its repaints leave the overview's picture as it is.
constexpr int BirdsEyeNeutralItemType = QGraphicsItem::UserType + 0x4e1;

// A scene item whose miniature is expensive: drawn into the overview's cache, and again only
// after it sets its dirty flag or the overview changes size.
class BirdsEyeCachedPainter
{
public:
    virtual ~BirdsEyeCachedPainter() = default;
    virtual void paintBirdsEyeCached(QPainter* painter) = 0;
    bool isBirdsEyeDirty() const { return mBirdsEyeDirty; }
    void setBirdsEyeDirty(bool dirty)
    {
        if (dirty)
            ++sDirtyMarks;
        mBirdsEyeDirty = dirty;
    }
    // How often any cached painter was marked dirty: while it stays the same, an overview knows
    // without asking its items that none of them was marked since it last looked.
    static unsigned dirtyMarks() { return sDirtyMarks; }

private:
    bool mBirdsEyeDirty = true;
    inline static unsigned sDirtyMarks = 0;
};
Q_DECLARE_INTERFACE(BirdsEyeCachedPainter, "BirdsEyeCachedPainter")

// The thin strip under an editor that shows the main view's whole scene in miniature, with a
// rounded rectangle around the part the main view shows. It paints only the items that offer a
// miniature and keeps the expensive ones in a cache.
class BirdsEyeGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit BirdsEyeGraphicsView(QWidget* parent = nullptr);
    ~BirdsEyeGraphicsView() override;

    QColor navigatorColor() const { return mNavigatorColor; }
    void setNavigatorColor(const QColor& color);
    // The main view's scene, or none.
    void setBirdsEyeScene(QGraphicsScene* scene);
    const QPixmap& cache() const { return mCache; }
    int cacheBuilds() const { return mCacheBuilds; }
    // How often the picture of the directly painted items was drawn (see setItemsInPicture).
    int pictureBuilds() const { return mPictureBuilds; }

    virtual bool acceptsItem(QGraphicsObject* object) const;
    virtual void paintItem(QGraphicsObject* object, QPainter* painter);
    // The part of the scene the main view shows, in this widget's coordinates.
    virtual QRectF visibleArea() const = 0;

public slots:
    virtual void updateViewportTransform();

protected:
    // With pictures on, the directly painted items other than the overlay items are drawn into a
    // picture of the scene's content, drawn again only after the scene changed somewhere other
    // than where an overlay item is or was (edits, zoom, new items) or the strip's size or scale
    // changed; changes that come faster than the picture is drawn are gathered. Only the overlay
    // items and the navigator are drawn on every repaint. Off, every direct item is drawn on every
    // repaint (the mixer's meters move all the time).
    void setItemsInPicture(bool pictures);
    // A direct item drawn on every repaint over the picture, such as a playhead.
    virtual bool isOverlayItem(QGraphicsObject* object) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A picture of the whole strip in three pieces: the two end columns that hold the rounded
    // corners, and the opaque rest, which needs no blending. The middle piece spans the whole
    // width, so that its rows line up with the target's, but only its part between the ends is
    // drawn.
    struct Strip
    {
        QImage middle;
        QImage ends[2];
        // The pieces from left to right, and the left edge of each in widget coordinates.
        static constexpr int kPieces = 3;
        QImage& piece(int index) { return index == 1 ? middle : ends[index / 2]; }
        const QImage& piece(int index) const { return index == 1 ? middle : ends[index / 2]; }
        int pieceLeft(int index) const { return index == 2 ? middle.width() - ends[1].width() : 0; }
    };
    static Strip splitStrip(const QImage& whole);
    void drawStrip(QPainter& painter, const Strip& strip) const;

    void sceneChanged(const QList<QRectF>& regions);
    // Whether every changed region lies where an overlay item was or is now; notes where each is.
    bool onlyOverlayItemsChanged(const QList<QRectF>& regions);
    void refreshItemLists();
    // Makes the frame again when the cache or the picture changed or the size did.
    bool updateCache();
    void rebuildCache();
    bool updatePicture();
    void paintPicturedItems(QPainter& painter);
    bool hasDirectItemsToPaint() const;
    void paintDirectItems(QPainter& painter, const QRectF& whole);
    // Where the navigator goes in widget coordinates (its pixmap's place), with its pixmap
    // drawn for the current size and colour; an empty rectangle when there is none to draw.
    QRect placeNavigator();
    void paintNavigator(QPainter& painter);
    void paintFrameWithNavigator(QPainter& painter);
    void drawNavigatorShape(QPainter& painter, const QRectF& rect) const;
    static void applyItemTransform(QPainter& painter, QGraphicsItem* item);

    QColor mNavigatorColor;
    QPixmap mCache;
    // The black rounded background with the cache drawn on it, remade with the cache.
    Strip mFrame;
    // The navigator drawn once for its size and colour.
    QPixmap mNavigator;
    QSize mNavigatorSize;
    QColor mNavigatorPixmapColor;
    // The frame with the navigator drawn on it, for repaints that paint no item directly, made
    // once the navigator stays put for a second repaint: again with the frame; when the
    // navigator has moved or changed, only where it was and is now.
    struct NavigatorOnFrame
    {
        QRect place;
        qint64 navigatorKey = 0;
        int frameBuild = -1;
        bool operator==(const NavigatorOnFrame& other) const
        {
            return place == other.place && navigatorKey == other.navigatorKey
                && frameBuild == other.frameBuild;
        }
    };
    Strip mFrameWithNavigator;
    NavigatorOnFrame mComposed;
    NavigatorOnFrame mPreviousRepaint;
    QPointer<QGraphicsScene> mScene;
    // The scene's cached painters and the items this view paints directly, bottom first; made
    // again after the scene changes, so that a repaint of a still scene casts no item.
    struct CachedItem
    {
        QPointer<QGraphicsObject> object;
        BirdsEyeCachedPainter* painter;
    };
    QList<CachedItem> mCachedItems;
    // The items drawn on every repaint: every direct item, or with pictures only the overlay ones.
    QList<QPointer<QGraphicsObject>> mDirectItems;
    // With pictures: the direct items in the picture, and where each overlay item was last seen.
    QList<QPointer<QGraphicsObject>> mPicturedItems;
    QList<QRectF> mOverlayPlaces;
    // With pictures: the items without a miniature whose repaints change no picture.
    QList<QPointer<QGraphicsObject>> mNeutralItems;
    bool mItemListsStale = true;
    bool mPictures = false;
    QPixmap mPicture;
    QTransform mPictureTransform;
    bool mPictureStale = true;
    int mPictureBuilds = 0;
    // The picture is drawn again no sooner than four times its last drawing's time after it, so
    // that a stream of changes (a drag) leaves the thread mostly to the editor.
    QElapsedTimer mSincePicture;
    qint64 mPictureNanoseconds = 0;
    QTimer mPictureDelay;
    // The frames made so far, so that the navigator's composition knows when its frame changed.
    int mFrameBuilds = 0;
    // The dirty marks counted when the cached items were last asked, and whether the item
    // lists were made again since (a new item starts dirty without being marked).
    unsigned mCheckedDirtyMarks = 0;
    bool mCachedItemsUnchecked = true;
    int mCacheBuilds = 0;
};

// Scrolls a main view so that a fraction of the overview's width (height) becomes its centre.
void centreScrollBarOn(QAbstractSlider* scrollBar, double fraction);

// The overview pane of an editor window: the multitrack overview or the mixer overview, as the
// editor type of the current editor context asks.
class EditorBirdsEyeWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit EditorBirdsEyeWidget(QWidget* parent = nullptr);

    MultiTrackBirdsEyeGraphicsView* multiTrackView() const { return mMultiTrack; }
    MixerBirdsEyeGraphicsView* mixerView() const { return mMixer; }
    EditorContext* editorContext() const;

public slots:
    void setEditorContext(EditorContext* context);

private slots:
    void updateView();

private:
    MultiTrackBirdsEyeGraphicsView* mMultiTrack;
    MixerBirdsEyeGraphicsView* mMixer;
    QPointer<EditorContext> mContext;
};
