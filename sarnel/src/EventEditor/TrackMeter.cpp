/*
 * Builds the meter shown for an audio track and feeds it live bus levels or levels recorded by a
 * profiler session. createTrackMeterWidget picks the delegate by the track's kind and hands it to
 * a TrackMeter, which owns it, repaints on levelsChanged and leaves the drawing to it. For a
 * profiler track, updateLevels chooses the source at each update: the inherited live path, or
 * currentData turned into linear levels by levelsAt.
 */
#include "EventEditor/TrackMeter.h"

#include "Controls/MeterChannels.h"
#include "Model/AudioTrack.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerStrip.h"
#include "Profiler/ProfilerTrack.h"
#include "Profiler/ProfilerGraphMetrics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int LevelsGraph = 2;
constexpr double SilenceDecibels = -80.0;

// The linear level of the series' sample at or before t, or 0 without one or at silence.
float levelOf(const std::vector<ProfilerLevelData::Sample>& series, double t)
{
    // upper_bound finds the first sample later than t, so the one before it is in force: with
    // samples at 0, 1 and 2, both t = 1 and t = 1.5 give the sample at 1. The series has to be in
    // time order. An empty series, or a t before the first sample, stops at begin() and reads as
    // 0.
    const auto after = std::upper_bound(series.begin(), series.end(), t,
        [](double time, const ProfilerLevelData::Sample& sample) { return time < sample.time; });
    if (after == series.begin())
        return 0.0f;
    const double decibels = std::prev(after)->value;
    // -20 dB becomes 10^(-20/20) = 0.1; exactly -80 dB already counts as silence.
    return decibels > SilenceDecibels ? float(std::pow(10.0, decibels / 20.0)) : 0.0f;
}

} // namespace

TrackMeter::TrackMeter(BusMeterDelegate* meterDelegate, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mMeterDelegate(meterDelegate)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setPreferredWidth(8);
    if (mMeterDelegate)
        connect(mMeterDelegate, &MeterDelegate::levelsChanged, this, &TrackMeter::redrawMeters);
}

TrackMeter::~TrackMeter()
{
    // The meters made below have no parent, so this delete is what frees them, and a profiler
    // meter's metrics with them.
    delete mMeterDelegate;
}

void TrackMeter::redrawMeters()
{
    update();
}

void TrackMeter::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (!mMeterDelegate)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    mMeterDelegate->paint(*painter, rect());
}

QGraphicsWidget* createTrackMeterWidget(AudioTrack* track)
{
    // A null track, a track without a bus and a bus of another class all end at the placeholder.
    auto* bus = track ? qobject_cast<MixerBus*>(track->bus()) : nullptr;
    if (!bus) {
        auto* placeholder = new QGraphicsWidget;
        placeholder->setPreferredWidth(8);
        placeholder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        return placeholder;
    }
    BusMeterDelegate* meter = nullptr;
    if (auto* profiled = qobject_cast<ProfilerTrack*>(track))
        meter = new ProfilerCompactMeter(profiled);
    else
        meter = new CompactMeter(1, 8.0);
    DecibelPropertyDescriptor* volume = MixerStrip::volumeDescriptor();
    meter->setScale(volume ? volume->valueCurve() : CurveStrategyPointer());
    meter->setMixerBus(bus);
    return new TrackMeter(meter);
}

ProfilerCompactMeter::ProfilerCompactMeter(ProfilerTrack* track)
    : CompactMeter(1, 15.0)
    , mTrack(track)
    , mMetrics(ProfilerGraphMetrics::create(track, LevelsGraph))
{
    mMetrics->setParent(this);
}

QPair<float, float> ProfilerCompactMeter::levelsAt(const ProfilerLevelData& data, double t)
{
    // A default-made ProfilerLevelData ends at -1, before its start at 0, so missing data covers
    // no time. Both ends of a real range count as covered.
    const bool covers = data.maximumValue >= data.minimumValue && data.endTime >= data.startTime
        && data.startTime <= t && t <= data.endTime;
    if (!covers)
        return { 0.0f, 0.0f };
    return { levelOf(data.first, t), levelOf(data.second, t) };
}

ProfilerLevelData ProfilerCompactMeter::currentData() const
{
    ProfilerLevelData levels;
    if (!mMetrics)
        return levels;
    const ProfilerGraphData data = mMetrics->graphData();
    levels.startTime = data.timeStart;
    levels.endTime = data.timeEnd;
    levels.minimumValue = data.minValue;
    levels.maximumValue = data.maxValue;
    const auto copy = [](const ProfilerSeries& series, std::vector<ProfilerLevelData::Sample>& to) {
        to.reserve(size_t(series.count()));
        for (const ProfilerSample& sample : series.samples())
            to.push_back({ sample.time, double(sample.value) });
    };
    // The levels graph lists its peak line first and the RMS area last.
    copy(data.lastSeries().samples, levels.first);
    copy(data.firstSeries().samples, levels.second);
    return levels;
}

bool ProfilerCompactMeter::isPlayingBack() const
{
    // A session has no transport of its own yet: it never plays back, so the bus's live level
    // is shown.
    return false;
}

void ProfilerCompactMeter::updateLevels(int milliseconds)
{
    if (!isPlayingBack()) {
        CompactMeter::updateLevels(milliseconds);
        return;
    }
    const QPair<float, float> levels = levelsAt(currentData(), 0.0);
    meterChannel().updateRms(levels.first, milliseconds);
    meterChannel().updatePeak(levels.second, milliseconds);
    // The override hides the base's overload without arguments, so the call has to name
    // MeterDelegate.
    MeterDelegate::updateLevels();
}
