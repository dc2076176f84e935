#pragma once

#include "CurveStrategy.h"
#include "ManagedObjectPtr.h"
#include "Profiler/ProfilerSessionData.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QStringList>

class ProfilerGraph;
class ProfilerTrack;

// One drawn series of a graph: its samples, colours and fill.
struct ProfilerGraphSeries
{
    QString name;
    ProfilerSeries samples;
    // Stop 0 is drawn at the top of the lane, stop 1 at its bottom.
    QLinearGradient gradient;
    double opacity = 1.0;
    bool filled = false;
};

// Everything a painter or readout needs to draw one graph of a session's current data.
struct ProfilerGraphData
{
    // Drawn and read in list order; the last series added is the first.
    QList<ProfilerGraphSeries> series;
    // Its extent defines the value range and scales the overview's heat strip.
    ProfilerSeries rangeSeries;
    double timeStart = 0.0;
    double timeEnd = -1.0;
    // A maximum below the minimum means there is nothing to draw.
    double minValue = 0.0;
    double maxValue = -1.0;
    // Replaces the easing curve when set and usable.
    CurveStrategyPointer valueCurve;
    QEasingCurve easing { QEasingCurve::OutQuad };
    // Each series includes the ones after it; readouts subtract.
    bool stacked = false;
    double bottomMargin = 0.0;
    double topMargin = 3.0;
    // 0 gives a one-pixel cosmetic pen.
    double lineWidth = 2.0;

    bool hasRange() const { return maxValue >= minValue; }
    // 0 at the bottom margin, 1 at the top margin.
    double heightFraction(double value) const;
    // An opacity of 0 picks 1.0 for a line, 0.8 for the first filled series and 0.35 after it.
    void addSeries(const QString& name, const ProfilerSeries& samples, const QLinearGradient& gradient,
        bool filled, double opacity);
    ProfilerGraphSeries firstSeries() const;
    ProfilerGraphSeries lastSeries() const;
    ProfilerGraphSeries seriesAt(int index) const;
};

// Which recorded series a graph type shows for a track, with its colours, value range, value
// mapping and texts. Holds no data of its own: every request rebuilds the graph data.
class ProfilerGraphMetrics : public QObject
{
    Q_OBJECT
public:
    explicit ProfilerGraphMetrics(ProfilerTrack* track);
    ~ProfilerGraphMetrics() override;

    // A metrics object of the graph type (0 to 8) for the track; null for any other type.
    static ProfilerGraphMetrics* create(ProfilerTrack* track, int graphType);
    // For a parameter-value graph its own metrics, else those of its type on its track.
    static ProfilerGraphMetrics* createForGraph(ProfilerGraph* graph);

    ProfilerTrack* track() const;
    ProfilerSessionData* sessionData() const;

    // Builds the data and emits valueRangeChanged when its range differs from the last one seen.
    ProfilerGraphData graphData();
    QString valueLabel(float value, bool precise) const;
    // The hover text at the time: one line per series that differs from the minimum.
    QString readoutText(double time, const ProfilerGraphData& data) const;

    virtual QString formatValue(float value, bool precise) const;
    virtual QString unitSuffix() const;
    // The transport summary's lines at the time.
    virtual QStringList summaryLines(double time, const ProfilerGraphData& data);

signals:
    void valueRangeChanged();

protected:
    virtual void buildGraphData(ProfilerGraphData& data) = 0;

    // The strip kinds that decide a graph's series.
    enum StripKind
    {
        MasterStrip,
        EventStrip,
        BusStrip
    };
    StripKind stripKind() const;
    // The recorded data of the strip's event and of the strip itself (empty when absent).
    const ProfilerEventData& eventData() const;
    const ProfilerBusData& busData() const;
    // Range from the series, time span from 0 to the recorded end.
    void setCommonRange(ProfilerGraphData& data, const ProfilerSeries& range) const;

private:
    ManagedObjectPtr mTrack;
    double mLastMin = 0.0;
    double mLastMax = -1.0;
};

class ProfilerCpuMetrics : public ProfilerGraphMetrics
{
public:
    using ProfilerGraphMetrics::ProfilerGraphMetrics;
    QString unitSuffix() const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
};

class ProfilerMemoryMetrics : public ProfilerGraphMetrics
{
public:
    using ProfilerGraphMetrics::ProfilerGraphMetrics;
    QString formatValue(float value, bool precise) const override;
    QString unitSuffix() const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
};

class ProfilerLevelsMetrics : public ProfilerGraphMetrics
{
public:
    using ProfilerGraphMetrics::ProfilerGraphMetrics;
    QString unitSuffix() const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
};

class ProfilerVoicesMetrics : public ProfilerGraphMetrics
{
public:
    explicit ProfilerVoicesMetrics(ProfilerTrack* track)
        : ProfilerGraphMetrics(track)
    {
    }
    QString formatValue(float value, bool precise) const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
    virtual bool self() const { return false; }
};

class ProfilerVoicesSelfMetrics : public ProfilerVoicesMetrics
{
public:
    explicit ProfilerVoicesSelfMetrics(ProfilerTrack* track)
        : ProfilerVoicesMetrics(track)
    {
    }

protected:
    bool self() const override { return true; }
};

class ProfilerInstancesMetrics : public ProfilerGraphMetrics
{
public:
    ProfilerInstancesMetrics(ProfilerTrack* track, bool total);
    QString formatValue(float value, bool precise) const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;

private:
    bool mTotal;
};

class ProfilerLifespansMetrics : public ProfilerGraphMetrics
{
public:
    using ProfilerGraphMetrics::ProfilerGraphMetrics;
    QString formatValue(float value, bool precise) const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
};

class ProfilerFileIOMetrics : public ProfilerGraphMetrics
{
public:
    using ProfilerGraphMetrics::ProfilerGraphMetrics;
    QString formatValue(float value, bool precise) const override;
    QString unitSuffix() const override;
    QStringList summaryLines(double time, const ProfilerGraphData& data) override;

protected:
    void buildGraphData(ProfilerGraphData& data) override;
};

class ProfilerParameterValueMetrics : public ProfilerGraphMetrics
{
public:
    ProfilerParameterValueMetrics(ProfilerTrack* track, ProfilerGraph* graph);

protected:
    void buildGraphData(ProfilerGraphData& data) override;

private:
    ManagedObjectPtr mGraph;
};
