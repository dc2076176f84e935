#pragma once

#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/TrackPainterGraphicsWidget.h"
#include "ManagedObjectPtr.h"

#include <QElapsedTimer>
#include <QGraphicsWidget>
#include <QMap>
#include <QPixmap>
#include <QVariant>

#include <vector>

class ProfilerGraphMetrics;
struct ProfilerGraphData;
class ProfilerSessionData;
class ProfilerTrack;
class QStyleOptionGraphicsItem;
class QTimer;
class Ruler;
class TrackGraphicsWidget;

// The base of the items that draw a profiler session's recorded data inside a track item: time
// maps to x through the track's ruler; new data redraws only its tiles.
class ProfilerGraphPainter : public TrackPainterGraphicsWidget,
                             public TrackTilePainter,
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

    // How often new data marks the overview's miniature at most. A recording announces new data
    // five times a second, and each mark makes the overview draw every graph's miniature of the
    // whole recording anew, while a miniature of minutes gains a pixel only every few seconds.
    static constexpr int kBirdsEyeDataMs = 1000;

protected slots:
    void markBirdsEyeDirty();
    // New data: marked now, or when the interval since the last mark has passed.
    void markBirdsEyeDirtyForData();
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
    QElapsedTimer mBirdsEyeDataMarked;
    QTimer* mBirdsEyeDataDue = nullptr;
    // The heat strip's columns of its last drawing: the ramp's step of each (-1: none), from the
    // column `from`, with what they were worked out from.
    struct HeatColumns
    {
        double firstTime = 0.0;
        double nextTime = 0.0;
        int from = 0;
        int to = 0;
        bool highlighted = false;
        double peak = 0.0;
        int samples = 0;
        double keptTime = 0.0;
        float keptValue = 0.0f;
        std::vector<short> ramp;
    };
    HeatColumns mHeatColumns;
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
