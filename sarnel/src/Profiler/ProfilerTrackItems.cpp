#include "Profiler/ProfilerTrackItems.h"

#include "Commands/ProjectOf.h"
#include "EditorSettings.h"
#include "Framework/SelectionTint.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/Parameter.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "Profiler/ProfilerGraphPainters.h"
#include "Profiler/ProfilerTrack.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"

#include <QGraphicsLayout>
#include <QPainterPath>

namespace {

Parameter* timelineOf(ProfilerTrack* track)
{
    ProfilerSession* session = track ? track->profilerSession() : nullptr;
    return session ? session->timeline() : nullptr;
}

bool showsMasterBus(ProfilerTrack* track)
{
    MixerStrip* strip = track ? track->mixerStrip() : nullptr;
    Mixer* mixer = projectMixerOf(strip);
    return strip && mixer && strip == mixer->masterBus();
}

} // namespace

ProfilerGraphPainter* createProfilerGraphPainter(
    ProfilerGraphMetrics* metrics, int graphType, TrackGraphicsWidget* item)
{
    if (!metrics)
        return nullptr;
    if (graphType == ProfilerGraph::Lifespans)
        return new ProfilerInstanceLifespanPainter(metrics, item);
    return new ProfilerSeriesGraphPainter(metrics, item);
}

// Track rows.

ProfilerTrackGraphicsWidget::ProfilerTrackGraphicsWidget(ProfilerTrack* track, QGraphicsItem* parent)
    : AudioTrackGraphicsWidget(track, timelineOf(track), parent)
{
    // The master track shows the recorded output audio.
    if (showsMasterBus(track))
        mWaveformPainter = new ProfilerWaveformRecordingPainter(track, this);
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::defaultProfilerGraphTypeChanged, this,
            &ProfilerTrackGraphicsWidget::refreshGraphPainter);
    refreshGraphPainter();
}

ProfilerTrack* ProfilerTrackGraphicsWidget::profilerTrack() const
{
    return qobject_cast<ProfilerTrack*>(track());
}

void ProfilerTrackGraphicsWidget::refreshGraphPainter()
{
    delete mGraphPainter;
    mGraphPainter = nullptr;
    EditorSettings* settings = EditorSettings::instance();
    const int type = settings ? settings->defaultProfilerGraphType() : int(ProfilerGraph::None);
    mGraphPainter
        = createProfilerGraphPainter(ProfilerGraphMetrics::create(profilerTrack(), type), type, this);
}

QColor ProfilerTrackGraphicsWidget::backgroundColor() const
{
    return styleColor(isHighlighted() ? QStringLiteral("EventEditor.MultiTrack.Track.Background.Highlighted")
                                      : QStringLiteral("EventEditor.MultiTrack.Track.Background"));
}

// Graph lanes.

ProfilerGraphGraphicsWidget::ProfilerGraphGraphicsWidget(ProfilerGraph* graph, QGraphicsItem* parent)
    : AutomationTrackGraphicsWidget(
        graph, timelineOf(graph ? qobject_cast<ProfilerTrack*>(graph->audioTrack()) : nullptr), parent)
{
    mGraphPainter = createProfilerGraphPainter(
        ProfilerGraphMetrics::createForGraph(graph), graph ? graph->graphType() : -1, this);
}

ProfilerGraph* ProfilerGraphGraphicsWidget::graph() const
{
    return qobject_cast<ProfilerGraph*>(track());
}

QColor ProfilerGraphGraphicsWidget::backgroundColor() const
{
    return styleColor(isHighlighted()
            ? QStringLiteral("EventEditor.MultiTrack.MasterTrack.Background.Highlighted")
            : QStringLiteral("EventEditor.MultiTrack.MasterTrack.Background"));
}

// Recording markers.

ProfilerRecordingMarkerGraphicsWidget::ProfilerRecordingMarkerGraphicsWidget(
    Marker* marker, QGraphicsItem* parent)
    : NamedMarkerGraphicsWidget(marker, parent)
{
    setEnabled(false);
    if (QGraphicsLayout* flag = layout())
        flag->setContentsMargins(6, 3, 10, 3);
}

QPainterPath ProfilerRecordingMarkerGraphicsWidget::shape() const
{
    const double w = size().width();
    QPainterPath flag;
    flag.moveTo(0, 0);
    flag.lineTo(w, 0);
    flag.lineTo(w - 4, 9);
    flag.lineTo(w, 18);
    flag.lineTo(4, 18);
    flag.lineTo(0, 23);
    flag.closeSubpath();
    return flag;
}
