#pragma once

#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AudioTrackHeadGraphicsWidget.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/TrackHeadsGraphicsView.h"

#include "CurveStrategy.h"

#include <QEasingCurve>

#include <memory>

class ProfilerGraph;
class SimpleLabelGraphicsItem;
class ProfilerGraphMetrics;
class ProfilerGraphPainter;
class ProfilerTrack;
class ProfilerWaveformRecordingPainter;

// The row of a profiler track: the summary graph of the tool's default graph type, and on the
// master-bus track the recorded output waveform below it.
class ProfilerTrackGraphicsWidget : public AudioTrackGraphicsWidget
{
    Q_OBJECT
public:
    ProfilerTrackGraphicsWidget(ProfilerTrack* track, QGraphicsItem* parent = nullptr);

    ProfilerTrack* profilerTrack() const;
    // The summary painter, or null for a graph type without metrics.
    ProfilerGraphPainter* graphPainter() const { return mGraphPainter; }
    ProfilerWaveformRecordingPainter* waveformPainter() const { return mWaveformPainter; }
    QColor backgroundColor() const override;

private slots:
    void refreshGraphPainter();

private:
    ProfilerGraphPainter* mGraphPainter = nullptr;
    ProfilerWaveformRecordingPainter* mWaveformPainter = nullptr;
};

// The head of a profiler track: the name block, naming the recorded strip by its place in the
// project, and the track's level meter.
class ProfilerTrackHeadGraphicsWidget : public AudioTrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    ProfilerTrackHeadGraphicsWidget(ProfilerTrack* track, QGraphicsItem* parent = nullptr);

    QGraphicsWidget* meterWidget() const { return mMeterWidget; }

public slots:
    void updateTrackHeight(int height) override;

private:
    QGraphicsWidget* mMeterWidget;
};

// The lane of one graph of a profiler track.
class ProfilerGraphGraphicsWidget : public AutomationTrackGraphicsWidget
{
    Q_OBJECT
public:
    ProfilerGraphGraphicsWidget(ProfilerGraph* graph, QGraphicsItem* parent = nullptr);

    ProfilerGraph* graph() const;
    ProfilerGraphPainter* graphPainter() const { return mGraphPainter; }
    QColor backgroundColor() const override;

private:
    ProfilerGraphPainter* mGraphPainter = nullptr;
};

// The head of a graph lane: the graph's name in an automation head's two lines, and a value
// band at its right edge with the graph's grid lines, labelled with the ends of the graph's
// current value range and redrawn as the range changes while data arrives.
class ProfilerGraphTrackHeadGraphicsWidget : public TrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    ProfilerGraphTrackHeadGraphicsWidget(ProfilerGraph* graph, QGraphicsItem* parent = nullptr);
    ~ProfilerGraphTrackHeadGraphicsWidget() override;

    ProfilerGraph* graph() const;
    SimpleLabelGraphicsItem* ownerLabel() const { return mOwnerLabel; }
    SimpleLabelGraphicsItem* propertyLabel() const { return mPropertyLabel; }
    // An automation head's colours.
    QColor backgroundColor() const override;
    // The labels of the range's top and bottom; empty while the graph has no range.
    QString maxLabel() const;
    QString minLabel() const;
    // Where the band's grid lines are drawn, bottom up, as heights within the band.
    QList<double> bandLines() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateTrackName(const QString& name);
    void redrawRuler();
    void updateTrackHeight(int height) override;

private slots:
    void refreshRange();

private:
    QRectF band() const;

    SimpleLabelGraphicsItem* mOwnerLabel;
    SimpleLabelGraphicsItem* mPropertyLabel;
    std::unique_ptr<ProfilerGraphMetrics> mMetrics;
    double mMinValue = 0.0;
    double mMaxValue = -1.0;
    CurveStrategyPointer mValueCurve;
    QEasingCurve mEasing;
};

// A recording's start on the marker track: a notched flag that cannot be selected or moved.
class ProfilerRecordingMarkerGraphicsWidget : public NamedMarkerGraphicsWidget
{
    Q_OBJECT
public:
    ProfilerRecordingMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent);

    bool isSelectable() const override { return false; }
    bool isLocked() const override { return true; }
    QString typeName() const override { return QStringLiteral("Recording Marker"); }
    QPainterPath shape() const override;
};

// The painter of a graph type for the track and its item: lifespan bars or a series graph;
// null for a type without metrics.
ProfilerGraphPainter* createProfilerGraphPainter(
    ProfilerGraphMetrics* metrics, int graphType, TrackGraphicsWidget* item);
