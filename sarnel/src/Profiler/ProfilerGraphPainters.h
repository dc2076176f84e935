#pragma once

#include "Editor/BirdsEyeGraphicsView.h"
#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>
#include <QMap>
#include <QPixmap>
#include <QVariant>

class ProfilerGraphMetrics;
struct ProfilerGraphData;
class ProfilerSessionData;
class ProfilerTrack;
class QStyleOptionGraphicsItem;
class Ruler;
class TrackGraphicsWidget;

// A child of a track item that always covers it.
class TrackPainterGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit TrackPainterGraphicsWidget(QGraphicsWidget* parent);

public slots:
    void updateSize();
};

// Drawing cached in 200-pixel-wide tiles: only missing or dirty tiles are drawn again.
class CachedTrackPainter
{
public:
    static constexpr int kTileWidth = 200;

    virtual ~CachedTrackPainter() = default;

    // Draws the tiles over the exposed part of the item (widened to 2000 pixels at least),
    // rendering those that are missing or dirty first.
    void paintCachedTiles(QPainter* painter, const QStyleOptionGraphicsItem* option, const QRectF& itemRect);
    void invalidateAllTiles() { mTiles.clear(); }
    // Marks dirty the existing tiles that cover x from x0 to x1.
    void invalidateTiles(double x0, double x1);
    // How many tiles were rendered so far (a tile drawn again counts again).
    int renderedTileCount() const { return mRendered; }
    int cachedTileCount() const { return mTiles.size(); }

protected:
    // The painter is translated so that item coordinates apply; `tile` is in item coordinates.
    virtual void paintTile(QPainter* painter, const QRectF& tile) = 0;

private:
    struct Tile
    {
        QPixmap pixmap;
        bool dirty = false;
    };
    QMap<int, Tile> mTiles;
    int mRendered = 0;
};

// The base of the items that draw a profiler session's recorded data inside a track item: time
// maps to x through the track's ruler; new data redraws only its tiles.
class ProfilerGraphPainter : public TrackPainterGraphicsWidget,
                             public CachedTrackPainter,
                             public BirdsEyeCachedPainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyeCachedPainter)
public:
    ProfilerGraphPainter(ProfilerTrack* track, TrackGraphicsWidget* parent);

    ProfilerTrack* track() const;
    ProfilerSessionData* sessionData() const;
    TrackGraphicsWidget* trackItem() const { return mTrackItem; }
    Ruler* ruler() const;
    double xOfTime(double time) const;
    double timeOfX(double x) const;
    QVariant hoverPosition() const { return mHoverPosition; }

    void paintBirdsEyeCached(QPainter* painter) override;

protected slots:
    void markBirdsEyeDirty();
    void updateEntireGraph();
    void updateGraphRegion(double start, double end);

protected:
    // Keeps the metrics as a child and redraws when their range changes.
    void adoptMetrics(ProfilerGraphMetrics* metrics);
    // Fills `data` from the metrics and draws the tiles; false (nothing drawn) without a range.
    bool paintTilesWithRange(ProfilerGraphMetrics* metrics, QPainter* painter,
        const QStyleOptionGraphicsItem* option, ProfilerGraphData& data);
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    // The readout text beside a marker at the point, kept inside the track item.
    void drawReadout(
        QPainter* painter, const QPointF& point, const QString& text, const ProfilerGraphData& data) const;
    // The overview's heat strip of the data's first series.
    void paintHeatStrip(QPainter* painter, const ProfilerGraphData& data);
    // The y of a value in the data's lane.
    double yOfValue(const ProfilerGraphData& data, double value) const;

private:
    ManagedObjectPtr mTrack;
    TrackGraphicsWidget* mTrackItem;
    QVariant mHoverPosition;
};

// A series graph: filled steps or step lines, with a hover readout of every series.
class ProfilerSeriesGraphPainter : public ProfilerGraphPainter
{
public:
    ProfilerSeriesGraphPainter(ProfilerGraphMetrics* metrics, TrackGraphicsWidget* parent);

    ProfilerGraphMetrics* metrics() const { return mMetrics; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEyeCached(QPainter* painter) override;

protected:
    void paintTile(QPainter* painter, const QRectF& tile) override;

private:
    ProfilerGraphMetrics* mMetrics;
};

// What happened on a lifespan bar, by the readout's texts.
enum ProfilerLifespanMarkerKind
{
    WaitingForSampleData = 0,
    SampleDataLoaded = 1,
    EventRestarted = 2,
};

// One laid-out instance of an event.
struct ProfilerLifespanBar
{
    // Zero height: from the start's x to the end's x on the row's centre line.
    QRectF rect;
    int instanceIndex = -1;
    bool selected = false;
    bool topLevel = true;
    QMap<double, int> markers;
};

// The instances of a track's event as bars in rows, filling outward from the middle row; a
// click selects an instance in the profiler view.
class ProfilerInstanceLifespanPainter : public ProfilerGraphPainter
{
    Q_OBJECT
public:
    ProfilerInstanceLifespanPainter(ProfilerGraphMetrics* metrics, TrackGraphicsWidget* parent);

    ProfilerGraphMetrics* metrics() const { return mMetrics; }
    QList<ProfilerLifespanBar> layoutBars() const;
    // The index in `bars` of the bar at the point, or -1.
    static int hitTest(const QList<ProfilerLifespanBar>& bars, const QPointF& point);
    static QString markerText(int kind);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEyeCached(QPainter* painter) override;

public slots:
    void setCurrentSelection();

protected:
    void paintTile(QPainter* painter, const QRectF& tile) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void polishEvent() override;

private:
    ProfilerGraphMetrics* mMetrics;
};

// The recorded output audio of the session's captures, growing while a capture is written.
class ProfilerWaveformRecordingPainter : public ProfilerGraphPainter
{
public:
    ProfilerWaveformRecordingPainter(ProfilerTrack* track, TrackGraphicsWidget* parent);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEyeCached(QPainter* painter) override { Q_UNUSED(painter); }

protected:
    void paintTile(QPainter* painter, const QRectF& tile) override;
};
