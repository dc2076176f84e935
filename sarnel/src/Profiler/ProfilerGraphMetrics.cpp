/*
 * Turns a track's recorded session data into the series, value range, colours and texts of one
 * graph. create or createForGraph picks the subclass, and graphData hands a fresh
 * ProfilerGraphData to its buildGraphData, which finds the track's strip, looks up the matching
 * records and adds series. addSeries prepends, so the summaries that read the first and last
 * series depend on the order in which buildGraphData added them. readoutText takes data that
 * graphData has built. State that outlives a call is limited to static gradients and empty
 * records, and the last value range kept by a metrics object.
 */
#include "Profiler/ProfilerGraphMetrics.h"

#include "AppStyleProperties.h"
#include "Commands/ProjectOf.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "Model/AutomatableObject.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerStrip.h"
#include "Model/Parameter.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"

#include <QLocale>

#include <cmath>

namespace {

// Stands in when nothing is recorded. It is static because the lookups return references, so
// callers can read the series straight away without a null test.
const ProfilerEventData& emptyEventData()
{
    static const ProfilerEventData empty;
    return empty;
}

const ProfilerBusData& emptyBusData()
{
    static const ProfilerBusData empty;
    return empty;
}

// An invalid bottom colour leaves only stop 0 set, which paints one flat colour; the single-colour
// graphs depend on this.
QLinearGradient twoStops(const QColor& top, const QColor& bottom = QColor())
{
    QLinearGradient gradient;
    gradient.setColorAt(0.0, top);
    if (bottom.isValid())
        gradient.setColorAt(1.0, bottom);
    return gradient;
}

// Gradients are process-wide, built the first time their type builds its data.
QLinearGradient gradientOf(const char* top, const char* bottom = nullptr)
{
    static QHash<QByteArray, QLinearGradient> gradients;
    // The slash separates the two colour names, so a flat grey gets the key "#a0a0a0/". The hash
    // has no lock, so calls must stay on one thread. A copy is returned, which keeps the cached
    // gradient from being altered by callers.
    const QByteArray key = QByteArray(top) + '/' + (bottom ? bottom : "");
    auto found = gradients.find(key);
    if (found == gradients.end())
        found = gradients.insert(key, twoStops(QColor(top), bottom ? QColor(bottom) : QColor()));
    return *found;
}

// Maps a value to its relative place between the curve's X ends. The ends may be in either order,
// so the smaller one counts as 0: with ends 2 and 0, a position of 0.5 gives 0.25. The result is
// not clamped, and a curve of zero width gives 0 instead of a division by zero.
float normalisedCurvePosition(const CurveStrategy& curve, float value)
{
    const float low = std::min(curve.startX(), curve.endX());
    const float high = std::max(curve.startX(), curve.endX());
    if (high == low)
        return 0.0f;
    return (curve.positionAt(value) - low) / (high - low);
}

// Null without a volume descriptor, so callers test the pointer as well as isValid.
CurveStrategyPointer volumeCurve()
{
    DecibelPropertyDescriptor* volume = MixerStrip::volumeDescriptor();
    return volume ? volume->valueCurve() : CurveStrategyPointer();
}

// The meter's colours from clip at the top to low at the bottom, at the style table's thresholds.
const QLinearGradient& meterGradient()
{
    static QLinearGradient gradient;
    // An unset gradient reports Qt's two default stops, so the first call goes on to build. Stops
    // at equal positions replace one another: without a usable curve the thresholds all map to
    // 1.0, fewer than eight stops remain, and the next call builds again.
    if (gradient.stops().size() >= 8)
        return gradient;
    const CurveStrategyPointer curve = volumeCurve();
    const auto mapped = [&curve](const char* key) {
        // A missing key, or text that does not parse as a whole number, counts as a threshold of
        // 0.
        const double threshold = appStyleStringOr(QString::fromLatin1(key), QStringLiteral("0")).toInt();
        const double position
            = curve && curve->isValid() ? normalisedCurvePosition(*curve, float(threshold)) : 0.0;
        // Gradient positions run downwards from the top while curve positions run upwards, hence
        // the flip: a threshold at 0.75 of the curve lands at stop 0.25.
        return 1.0 - position;
    };
    const double low = mapped("Mixer.Meter.StandardMeter.LowThreshold");
    const double medium = mapped("Mixer.Meter.StandardMeter.MediumThreshold");
    const double high = mapped("Mixer.Meter.StandardMeter.HighThreshold");
    // A factor for QColor::darker, where 100 leaves the colour unchanged. It grows towards the
    // bottom: position 0 gives 100, 0.5 gives 135 and 1 gives 170, which matches the factor of the
    // lowest stop.
    const auto darkness = [](double p) { return int(70.0 * p + 100.0); };
    const QColor lowColor = styleColor(QStringLiteral("Mixer.Meter.LowColor"));
    const QColor mediumColor = styleColor(QStringLiteral("Mixer.Meter.MediumColor"));
    const QColor highColor = styleColor(QStringLiteral("Mixer.Meter.HighColor"));
    const QColor clipColor = styleColor(QStringLiteral("Mixer.Meter.ClipColor"));
    QGradientStops stops;
    // Each threshold has two stops 0.001 apart, the lower band's colour at the threshold and the
    // next band's just above it. That makes a hard edge between bands, while the shared darkness
    // factor keeps the shading continuous across it.
    stops << QGradientStop(1.0, lowColor.darker(170)) << QGradientStop(low, lowColor.darker(darkness(low)))
          << QGradientStop(low - 0.001, mediumColor.darker(darkness(low)))
          << QGradientStop(medium, mediumColor.darker(darkness(medium)))
          << QGradientStop(medium - 0.001, highColor.darker(darkness(medium)))
          << QGradientStop(high, highColor.darker(darkness(high)))
          << QGradientStop(high - 0.001, clipColor.darker(darkness(high))) << QGradientStop(0.0, clipColor);
    // Subtracting 0.001 from a threshold at 0, or one beyond the curve's extent, would leave the 0
    // to 1 range, and QGradient refuses such stops with a warning.
    for (QGradientStop& stop : stops)
        stop.first = qBound(0.0, stop.first, 1.0);
    gradient.setStops(stops);
    return gradient;
}

// Two inverted ranges count as equal whatever their numbers, as both mean nothing to draw. A new
// metrics object starts with such a range, so a first build without a range emits no signal.
bool sameRange(double min1, double max1, double min2, double max2)
{
    const bool empty1 = max1 < min1;
    const bool empty2 = max2 < min2;
    if (empty1 || empty2)
        return empty1 && empty2;
    const auto close = [](double a, double b) {
        // The tolerance is relative, about 1e-12 of the smaller magnitude, so against 0 only an
        // exact 0 matches. The plain equality also covers equal infinities, whose difference is
        // not a number.
        return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)) || a == b;
    };
    return close(min1, min2) && close(max1, max2);
}

QString fixed(float value, int decimals)
{
    return QString::number(double(value), 'f', decimals);
}

} // namespace

// Graph data.

double ProfilerGraphData::heightFraction(double value) const
{
    // The curve's result bypasses the easing and the clamp below, and minValue and maxValue play
    // no part in it.
    if (valueCurve && valueCurve->isValid())
        return normalisedCurvePosition(*valueCurve, float(value));
    const double span = maxValue - minValue;
    // A range of a single value puts everything at the bottom. Otherwise the value is clamped to
    // the range and then eased: with a range of 0 to 10 and the default OutQuad, 5 becomes 0.5 and
    // then 0.75.
    const double normalised = span == 0.0 ? 0.0 : (value - minValue) / span;
    return easing.valueForProgress(qBound(0.0, normalised, 1.0));
}

void ProfilerGraphData::addSeries(const QString& name, const ProfilerSeries& samples,
    const QLinearGradient& gradient, bool filled, double opacity)
{
    // The list's state before the insertion decides the default, so the call order matters: the
    // first filled series gets 0.8 and later ones 0.35. An unfilled series added earlier also
    // counts as the first.
    if (opacity == 0.0)
        opacity = !filled ? 1.0 : (series.isEmpty() ? 0.8 : 0.35);
    ProfilerGraphSeries added;
    added.name = name;
    added.samples = samples;
    added.gradient = gradient;
    added.opacity = opacity;
    added.filled = filled;
    // Callers add the smallest quantity first, so the widest one ends up at index 0, is drawn
    // first and stays behind the others.
    series.prepend(added);
}

ProfilerGraphSeries ProfilerGraphData::firstSeries() const
{
    return seriesAt(0);
}

ProfilerGraphSeries ProfilerGraphData::lastSeries() const
{
    return seriesAt(series.size() - 1);
}

// An index outside the list gives a default series. lastSeries relies on this, as it passes -1 for
// an empty list.
ProfilerGraphSeries ProfilerGraphData::seriesAt(int index) const
{
    return index >= 0 && index < series.size() ? series.at(index) : ProfilerGraphSeries();
}

// Metrics base.

ProfilerGraphMetrics::ProfilerGraphMetrics(ProfilerTrack* track)
    : mTrack(track)
{
}

ProfilerGraphMetrics::~ProfilerGraphMetrics() = default;

// The new object has no QObject parent, so the caller must own and delete it. ParameterValue also
// ends in null here, because its metrics need the graph itself and not just the track.
ProfilerGraphMetrics* ProfilerGraphMetrics::create(ProfilerTrack* track, int graphType)
{
    switch (graphType) {
    case ProfilerGraph::CPU:
        return new ProfilerCpuMetrics(track);
    case ProfilerGraph::Memory:
        return new ProfilerMemoryMetrics(track);
    case ProfilerGraph::Levels:
        return new ProfilerLevelsMetrics(track);
    case ProfilerGraph::VoicesTotal:
        return new ProfilerVoicesMetrics(track);
    case ProfilerGraph::InstancesTotal:
        return new ProfilerInstancesMetrics(track, true);
    case ProfilerGraph::Lifespans:
        return new ProfilerLifespansMetrics(track);
    case ProfilerGraph::VoicesSelf:
        return new ProfilerVoicesSelfMetrics(track);
    case ProfilerGraph::InstancesSelf:
        return new ProfilerInstancesMetrics(track, false);
    case ProfilerGraph::FileIO:
        return new ProfilerFileIOMetrics(track);
    default:
        return nullptr;
    }
}

ProfilerGraphMetrics* ProfilerGraphMetrics::createForGraph(ProfilerGraph* graph)
{
    if (!graph)
        return nullptr;
    // Null when the graph's track is of another class. The metrics object is still created, but it
    // then finds no session and builds from empty records.
    auto* track = qobject_cast<ProfilerTrack*>(graph->audioTrack());
    if (graph->graphType() == ProfilerGraph::ParameterValue)
        return new ProfilerParameterValueMetrics(track, graph);
    return create(track, graph->graphType());
}

ProfilerTrack* ProfilerGraphMetrics::track() const
{
    return qobject_cast<ProfilerTrack*>(mTrack.data());
}

ProfilerSessionData* ProfilerGraphMetrics::sessionData() const
{
    // Null at any missing link of the chain from track to session to data, so each use has to test
    // the result.
    ProfilerTrack* shown = track();
    ProfilerSession* session = shown ? shown->profilerSession() : nullptr;
    return session ? session->sessionData() : nullptr;
}

ProfilerGraphData ProfilerGraphMetrics::graphData()
{
    ProfilerGraphData data;
    buildGraphData(data);
    if (!sameRange(data.minValue, data.maxValue, mLastMin, mLastMax)) {
        // The new range is stored before the signal goes out. A slot that calls graphData again
        // then sees an unchanged range and does not emit a second time, which would otherwise
        // recurse.
        mLastMin = data.minValue;
        mLastMax = data.maxValue;
        emit valueRangeChanged();
    }
    return data;
}

QString ProfilerGraphMetrics::valueLabel(float value, bool precise) const
{
    // Both parts are virtual, so a subclass changes its labels by overriding formatValue or
    // unitSuffix alone.
    return QStringLiteral("%1%2").arg(formatValue(value, precise), unitSuffix());
}

QString ProfilerGraphMetrics::readoutText(double time, const ProfilerGraphData& data) const
{
    QStringList lines;
    bool anySamples = false;
    for (int i = 0; i < data.series.size(); ++i) {
        const ProfilerGraphSeries& series = data.series.at(i);
        anySamples = anySamples || !series.samples.isEmpty();
        float value = series.samples.valueAt(time);
        // Takes the next series out of a cumulative one. For file totals of 300, 200 and 50 in
        // list order, the lines show 100, 150 and 50; the last series has nothing to subtract.
        if (data.stacked && i + 1 < data.series.size())
            value -= data.series.at(i + 1).samples.valueAt(time);
        // An exact comparison: a series resting at the minimum gets no line, so idle quantities do
        // not crowd the text.
        if (double(value) == data.minValue)
            continue;
        const QString label = valueLabel(value, true);
        lines << (series.name.isEmpty() ? label : QStringLiteral("%1 %2").arg(series.name, label));
    }
    // Reached when every series was skipped. One line with the minimum then stands for them all,
    // or "No Data" if none has samples. A graph without series gives an empty text.
    if (lines.isEmpty() && !data.series.isEmpty())
        lines << (anySamples ? valueLabel(float(data.minValue), true) : QStringLiteral("No Data"));
    return lines.join(QLatin1Char('\n'));
}

QString ProfilerGraphMetrics::formatValue(float value, bool precise) const
{
    return fixed(value, precise ? 2 : 0);
}

QString ProfilerGraphMetrics::unitSuffix() const
{
    return QString();
}

QStringList ProfilerGraphMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    Q_UNUSED(time);
    Q_UNUSED(data);
    return QStringList();
}

ProfilerGraphMetrics::StripKind ProfilerGraphMetrics::stripKind() const
{
    ProfilerTrack* shown = track();
    MixerStrip* strip = shown ? shown->mixerStrip() : nullptr;
    Mixer* mixer = projectMixerOf(strip);
    // Tested before the input cast, so the master bus is recognised by identity and not by class.
    // A missing track or strip ends as BusStrip, for which several graphs add no series.
    if (strip && mixer && strip == mixer->masterBus())
        return MasterStrip;
    if (qobject_cast<MixerInput*>(strip))
        return EventStrip;
    return BusStrip;
}

// Goes from the strip to its event and looks that up by id, so it finds something for mixer inputs
// only. The reference leads into the session's records or to the static empty one; read it at once
// and do not keep it across a change of the session data.
const ProfilerEventData& ProfilerGraphMetrics::eventData() const
{
    ProfilerTrack* shown = track();
    auto* input = qobject_cast<MixerInput*>(shown ? shown->mixerStrip() : nullptr);
    ManagedObject* event = input ? input->eventObject() : nullptr;
    ProfilerSessionData* data = sessionData();
    if (!event || !data)
        return emptyEventData();
    const auto found = data->events().constFind(event->id());
    return found == data->events().constEnd() ? emptyEventData() : *found;
}

// Keyed by the strip's own id, so it also serves event inputs, whose DSP load is recorded under
// their bus.
const ProfilerBusData& ProfilerGraphMetrics::busData() const
{
    ProfilerTrack* shown = track();
    MixerStrip* strip = shown ? shown->mixerStrip() : nullptr;
    ProfilerSessionData* data = sessionData();
    if (!strip || !data)
        return emptyBusData();
    const auto found = data->buses().constFind(strip->id());
    return found == data->buses().constEnd() ? emptyBusData() : *found;
}

// Subclasses call this first and may then replace the minimum and maximum, while the range series
// and time span stay. Without a session the end of -1 lies before the start, which marks an empty
// time span.
void ProfilerGraphMetrics::setCommonRange(ProfilerGraphData& data, const ProfilerSeries& range) const
{
    data.rangeSeries = range;
    data.timeStart = 0.0;
    ProfilerSessionData* session = sessionData();
    data.timeEnd = session ? session->endTime() : -1.0;
    data.minValue = range.minValue();
    data.maxValue = range.maxValue();
}

namespace {

const ProfilerGlobalData& globalOf(ProfilerSessionData* data)
{
    static const ProfilerGlobalData empty;
    return data ? data->global() : empty;
}

} // namespace

// CPU.

void ProfilerCpuMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    // The session's total load sets the range for every strip kind, so CPU lanes of different
    // tracks share one scale and can be compared.
    setCommonRange(data, global.cpuTotal);
    const QLinearGradient gradient = gradientOf("#b6d94b", "#6cb223");
    switch (stripKind()) {
    case MasterStrip:
        // DSP goes in first and so becomes the last series, the smaller part in front of the
        // total. summaryLines depends on this order.
        data.addSeries(QStringLiteral("DSP"), global.cpuDsp, gradient, true, 0.0);
        data.addSeries(QStringLiteral("Events"), global.cpuTotal, gradient, true, 0.0);
        break;
    case EventStrip: {
        // The event's own input bus.
        data.addSeries(QStringLiteral("DSP"), busData().cpuTotal, gradient, true, 0.0);
        break;
    }
    case BusStrip:
        data.addSeries(QStringLiteral("DSP (Self)"), busData().cpuSelf, gradient, true, 0.0);
        data.addSeries(QStringLiteral("DSP (Total)"), busData().cpuTotal, gradient, true, 0.0);
        break;
    }
}

QString ProfilerCpuMetrics::unitSuffix() const
{
    return QStringLiteral("%");
}

QStringList ProfilerCpuMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    const float last = data.lastSeries().samples.valueAt(time);
    const float first = data.firstSeries().samples.valueAt(time);
    // The first series holds the total including DSP, so the events' share is the difference: a
    // total of 12.5 and DSP of 4 give "Events 8.50%". With a single series both reads return the
    // same samples and the difference is 0.
    return { QStringLiteral("DSP %1").arg(valueLabel(last, true)),
        QStringLiteral("Events %1").arg(valueLabel(first - last, true)) };
}

// Memory.

void ProfilerMemoryMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    setCommonRange(data, global.memory);
    // Memory is recorded for the whole session only, so other strips get a range but no series.
    if (stripKind() == MasterStrip)
        data.addSeries(QStringLiteral("RAM"), global.memory, gradientOf("#4ccdd9", "#248fb2"), true, 0.0);
}

QString ProfilerMemoryMetrics::formatValue(float value, bool precise) const
{
    Q_UNUSED(precise);
    // The fixed English locale groups thousands with commas whatever the system's language:
    // 2097152 becomes "2,048".
    return QLocale(QLocale::English).toString(double(value) / 1024.0, 'f', 0);
}

QString ProfilerMemoryMetrics::unitSuffix() const
{
    return QStringLiteral(" KB");
}

QStringList ProfilerMemoryMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    Q_UNUSED(data);
    // The memory and file graphs share one summary, built by the file metrics. That one calls
    // readoutText on a temporary memory object, not its summaryLines, so the two do not call each
    // other endlessly.
    ProfilerFileIOMetrics files(track());
    return files.summaryLines(time, files.graphData());
}

// Levels.

void ProfilerLevelsMetrics::buildGraphData(ProfilerGraphData& data)
{
    ProfilerTrack* shown = track();
    Mixer* mixer = projectMixerOf(shown ? shown->mixerStrip() : nullptr);
    ProfilerSessionData* session = sessionData();
    MixerMaster* master = mixer ? mixer->masterBus() : nullptr;
    ProfilerSeries masterPeak;
    if (session && master) {
        const auto found = session->buses().constFind(master->id());
        if (found != session->buses().constEnd())
            masterPeak = found->peakLevel;
    }
    // The master's peak supplies the range series and time span for every track. The value range
    // it sets is overwritten below.
    setCommonRange(data, masterPeak);
    const ProfilerBusData& bus = busData();
    data.addSeries(QStringLiteral("RMS"), bus.rmsLevel, meterGradient(), true, 0.0);
    data.addSeries(QStringLiteral("Peak"), bus.peakLevel, meterGradient(), false, 1.0);
    // The last series is RMS, as it was added first. With samples the scale is a fixed -80 to 10
    // dB, whatever was recorded; without them an inverted range marks the graph as empty.
    if (!data.lastSeries().samples.isEmpty()) {
        data.minValue = -80.0;
        data.maxValue = 10.0;
    } else {
        data.minValue = 0.0;
        data.maxValue = -1.0;
    }
    // The meter gradient places its thresholds with this same curve, so a sample reaches a colour
    // band at the height where its level belongs.
    data.valueCurve = volumeCurve();
    data.lineWidth = 0.0;
}

QString ProfilerLevelsMetrics::unitSuffix() const
{
    return QStringLiteral(" dB");
}

QStringList ProfilerLevelsMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    return { QStringLiteral("RMS %1").arg(valueLabel(data.lastSeries().samples.valueAt(time), true)),
        QStringLiteral("Peak %1").arg(valueLabel(data.firstSeries().samples.valueAt(time), true)) };
}

// Counts: voices, instances, lifespans.

namespace {

QString count(float value)
{
    return fixed(value, 0);
}

// Expects the active count to have been added first and the total last, and gives one line such as
// "3 / 8". A series between them, like the playing instances, is left out.
QStringList activeAgainstTotal(ProfilerGraphMetrics& metrics, double time, const ProfilerGraphData& data)
{
    return { QStringLiteral("%1 / %2%3")
                 .arg(metrics.formatValue(data.lastSeries().samples.valueAt(time), true),
                     metrics.formatValue(data.firstSeries().samples.valueAt(time), true),
                     metrics.unitSuffix()) };
}

} // namespace

void ProfilerVoicesMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    setCommonRange(data, global.voices);
    const QLinearGradient gradient
        = self() ? gradientOf("#ed6693", "#b22c43") : gradientOf("#e55cb1", "#b22c59");
    // For the master strip self changes only the colours, as the session-wide counts are not
    // split. The range is session-wide for events too, so their lanes share a scale.
    switch (stripKind()) {
    case MasterStrip:
        data.addSeries(QStringLiteral("Active"), global.realVoices, gradient, true, 0.0);
        data.addSeries(QStringLiteral("Total"), global.voices, gradient, true, 0.0);
        break;
    case EventStrip: {
        const ProfilerEventData& event = eventData();
        data.addSeries(QStringLiteral("Active"), self() ? event.realVoicesSelf : event.realVoicesTotal,
            gradient, true, 0.0);
        data.addSeries(
            QStringLiteral("Total"), self() ? event.voicesSelf : event.voicesTotal, gradient, true, 0.0);
        break;
    }
    case BusStrip:
        break;
    }
}

QString ProfilerVoicesMetrics::formatValue(float value, bool precise) const
{
    Q_UNUSED(precise);
    return count(value);
}

QStringList ProfilerVoicesMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    return activeAgainstTotal(*this, time, data);
}

ProfilerInstancesMetrics::ProfilerInstancesMetrics(ProfilerTrack* track, bool total)
    : ProfilerGraphMetrics(track)
    , mTotal(total)
{
}

void ProfilerInstancesMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    setCommonRange(data, global.totalInstances);
    // Active and playing share a gradient and differ by opacity, 0.8 against 0.35. The total has
    // its own colour, since it would have the same opacity as playing.
    const QLinearGradient counted
        = mTotal ? gradientOf("#d9ad4c", "#b27024") : gradientOf("#d9b94c", "#b27c24");
    const QLinearGradient all = gradientOf("#4c79d9", "#2451b2");
    switch (stripKind()) {
    case MasterStrip:
        data.addSeries(QStringLiteral("Active"), global.realInstances, counted, true, 0.0);
        data.addSeries(QStringLiteral("Playing"), global.instances, counted, true, 0.0);
        data.addSeries(QStringLiteral("Total"), global.totalInstances, all, true, 0.0);
        break;
    case EventStrip: {
        const ProfilerEventData& event = eventData();
        data.addSeries(QStringLiteral("Active"), mTotal ? event.realInstancesTotal : event.realInstancesSelf,
            counted, true, 0.0);
        data.addSeries(QStringLiteral("Playing"), mTotal ? event.instancesTotal : event.instancesSelf,
            counted, true, 0.0);
        data.addSeries(QStringLiteral("Total"), mTotal ? event.totalInstancesTotal : event.totalInstancesSelf,
            all, true, 0.0);
        break;
    }
    case BusStrip:
        break;
    }
}

QString ProfilerInstancesMetrics::formatValue(float value, bool precise) const
{
    Q_UNUSED(precise);
    return count(value);
}

QStringList ProfilerInstancesMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    return activeAgainstTotal(*this, time, data);
}

void ProfilerLifespansMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    setCommonRange(data, global.instances);
    // Drops the session-wide range just set, so a bus strip ends with nothing to draw. The other
    // cases set their own.
    data.minValue = 0.0;
    data.maxValue = -1.0;
    const QLinearGradient grey = gradientOf("#a0a0a0");
    switch (stripKind()) {
    case MasterStrip:
        data.minValue = global.instances.minValue();
        data.maxValue = global.instances.maxValue();
        data.addSeries(QStringLiteral("Active"), global.realInstances, grey, true, 0.0);
        data.addSeries(QStringLiteral("Playing"), global.instances, grey, true, 0.0);
        break;
    case EventStrip: {
        const ProfilerEventData& event = eventData();
        // An event is scaled to its own instance count here, unlike the voices and instances
        // graphs, while the range series remains session-wide.
        data.minValue = event.instancesSelf.minValue();
        data.maxValue = event.instancesSelf.maxValue();
        data.addSeries(QStringLiteral("Active"), event.realInstancesSelf, grey, true, 0.0);
        data.addSeries(QStringLiteral("Playing"), event.instancesSelf, grey, true, 0.0);
        break;
    }
    case BusStrip:
        break;
    }
    data.bottomMargin = 3.0;
    data.topMargin = 3.0;
    // Linear, so that each further instance adds the same height; the default easing would squeeze
    // the upper ones.
    data.easing = QEasingCurve(QEasingCurve::Linear);
}

QString ProfilerLifespansMetrics::formatValue(float value, bool precise) const
{
    Q_UNUSED(precise);
    return count(value);
}

QStringList ProfilerLifespansMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    return activeAgainstTotal(*this, time, data);
}

// File I/O.

void ProfilerFileIOMetrics::buildGraphData(ProfilerGraphData& data)
{
    const ProfilerGlobalData& global = globalOf(sessionData());
    setCommonRange(data, global.fileTotal);
    if (stripKind() == MasterStrip) {
        // The recorded series are treated as cumulative, and the one named "Bank" holds the full
        // total; a readout turns it into the remainder by subtraction. Full opacity keeps a larger
        // series from showing through the smaller ones drawn over it.
        data.addSeries(QStringLiteral("Sample"), global.fileSample, gradientOf("#3fcc7e"), true, 1.0);
        data.addSeries(QStringLiteral("Stream"), global.fileSampleStream, gradientOf("#3fb2cc"), true, 1.0);
        data.addSeries(QStringLiteral("Bank"), global.fileTotal, gradientOf("#c73fcc"), true, 1.0);
    }
    // Stacked bands need a linear scale, or a band's thickness would depend on how high it sits.
    data.easing = QEasingCurve(QEasingCurve::Linear);
    data.stacked = true;
}

QString ProfilerFileIOMetrics::formatValue(float value, bool precise) const
{
    Q_UNUSED(precise);
    return QLocale(QLocale::English).toString(double(value) / 1024.0, 'f', 0);
}

QString ProfilerFileIOMetrics::unitSuffix() const
{
    return QStringLiteral(" KB/s");
}

QStringList ProfilerFileIOMetrics::summaryLines(double time, const ProfilerGraphData& data)
{
    // A temporary on the same track, used for its readout only. The first series of the given data
    // is the file total, so "Disk" shows the whole rate and not just the bank part.
    ProfilerMemoryMetrics memory(track());
    return { memory.readoutText(time, memory.graphData()),
        QStringLiteral("Disk %1").arg(valueLabel(data.firstSeries().samples.valueAt(time), true)) };
}

// Parameter values of one event instance.

ProfilerParameterValueMetrics::ProfilerParameterValueMetrics(ProfilerTrack* track, ProfilerGraph* graph)
    : ProfilerGraphMetrics(track)
    , mGraph(graph)
{
}

void ProfilerParameterValueMetrics::buildGraphData(ProfilerGraphData& data)
{
    // The event comes from the automated parameter and not from the track's strip; the track only
    // leads to the session. A missing link anywhere leaves the default instance and an empty
    // series in place.
    auto* graph = qobject_cast<ProfilerGraph*>(mGraph.data());
    auto* parameter = graph ? qobject_cast<Parameter*>(graph->objectBeingAutomated()) : nullptr;
    ManagedObject* event = parameter ? parameter->relationshipDestinations("event").value(0) : nullptr;
    ProfilerSessionData* session = sessionData();
    ProfilerInstanceData instance;
    if (event && session) {
        const auto found = session->events().constFind(event->id());
        if (found != session->events().constEnd())
            instance = found->instances.value(graph->instanceId());
    }
    const ProfilerSeries values
        = parameter ? instance.parameterValues.value(parameter->id()) : ProfilerSeries();
    // Static, so the style colour is read once, at the first build, and kept for the life of the
    // process.
    static const QLinearGradient curve
        = twoStops(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor")));
    // The empty name makes the readout show the bare value, and the opacity of 0 resolves to 1.0
    // because the series is a line.
    data.addSeries(QString(), values, curve, false, 0.0);
    // The time span is the instance's own and not the session's, so setCommonRange is not called
    // and the range series stays empty.
    data.timeStart = instance.startTime;
    data.timeEnd = instance.endTime;
    if (parameter) {
        // The parameter's declared range gives a fixed vertical scale, however little of it was
        // recorded. Without a parameter the default inverted range remains and nothing is drawn.
        const Parameter::Range range = parameter->range();
        data.minValue = range.first;
        data.maxValue = range.second;
    }
    data.bottomMargin = 3.0;
    data.topMargin = 3.0;
}
