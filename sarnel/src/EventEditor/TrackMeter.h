#pragma once

#include "Controls/BusMeters.h"
#include "EventEditor/Retained.h"

#include <QGraphicsWidget>

#include <vector>

class AudioTrack;
class ProfilerGraphMetrics;
class ProfilerTrack;

// The thin level meter at the right end of an audio track's head; it repaints whenever its
// delegate's levels move.
class TrackMeter : public QGraphicsWidget
{
    Q_OBJECT
public:
    // Takes ownership of the delegate.
    TrackMeter(BusMeterDelegate* meterDelegate, QGraphicsItem* parent = nullptr);
    ~TrackMeter() override;

    BusMeterDelegate* meterDelegate() const { return mMeterDelegate; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void redrawMeters();

private:
    BusMeterDelegate* mMeterDelegate;
};

// A head's meter: a meter of the track's bus, or an empty 8-pixel placeholder without a bus, so
// that every head keeps the meter's column.
QGraphicsWidget* createTrackMeterWidget(AudioTrack* track);

// The levels a profiler session recorded: two series (RMS, then peak) of (time, decibels)
// samples in time order, over the recorded time and value ranges.
struct ProfilerLevelData
{
    struct Sample
    {
        double time = 0.0;
        double value = 0.0;
    };
    double startTime = 0.0;
    double endTime = -1.0;
    double minimumValue = 0.0;
    double maximumValue = -1.0;
    std::vector<Sample> first;
    std::vector<Sample> second;
};

// A profiler track's meter: the recorded level at the playhead while its session plays back,
// else the bus's live level.
class ProfilerCompactMeter : public CompactMeter
{
    Q_OBJECT
public:
    explicit ProfilerCompactMeter(ProfilerTrack* track);

    // The linear levels (RMS, peak) the data holds at time t: each series' sample at or before
    // t, silent at -80 dB or below; both 0 when the data does not cover t.
    static QPair<float, float> levelsAt(const ProfilerLevelData& data, double t);
    // What the session recorded of the track's levels.
    ProfilerLevelData currentData() const;

protected slots:
    void updateLevels(int milliseconds) override;

private:
    bool isPlayingBack() const;

    Retained<ProfilerTrack> mTrack;
    ProfilerGraphMetrics* mMetrics;
};
