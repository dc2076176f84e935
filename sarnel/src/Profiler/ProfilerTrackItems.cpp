/*
 * Draws the rows, graph lanes, graph heads and recording markers of a profiler session. Rows and
 * lanes obtain metrics for a graph type and pass them to a painter picked by that type; with no
 * metrics they have no graph painter. A row follows the editor's default graph type and rebuilds
 * its painter when that changes, while a lane picks its painter once, from its own graph. A graph
 * head holds separate metrics and keeps only the range, curve and easing, from which it draws its
 * ruler and labels.
 */
#include "Profiler/ProfilerTrackItems.h"
#include "AppStyleProperties.h"

#include "EventEditor/AudioTrackHeadLabel.h"

#include "Commands/EffectCommands.h"
#include "Commands/ProjectOf.h"
#include "Entity.h"
#include "EventEditor/TrackMeter.h"
#include "EditorSettings.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Framework/SelectionTint.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/Parameter.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "Profiler/ProfilerGraphPainters.h"
#include "Profiler/ProfilerTrack.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"

#include <QGraphicsLayout>
#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

Parameter* timelineOf(ProfilerTrack* track)
{
    // A track without a session, or no track at all, gives no timeline.
    ProfilerSession* session = track ? track->profilerSession() : nullptr;
    return session ? session->timeline() : nullptr;
}

bool showsMasterBus(ProfilerTrack* track)
{
    MixerStrip* strip = track ? track->mixerStrip() : nullptr;
    Mixer* mixer = projectMixerOf(strip);
    // The test of strip keeps a track without a strip from being equal to a mixer without a master
    // bus.
    return strip && mixer && strip == mixer->masterBus();
}

} // namespace

ProfilerGraphPainter* createProfilerGraphPainter(
    ProfilerGraphMetrics* metrics, int graphType, TrackGraphicsWidget* item)
{
    if (!metrics)
        return nullptr;
    // Lifespans alone has its own painter; every other type is drawn as a series.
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
    // The first painter is built the same way as the later ones, so both follow the same setting.
    refreshGraphPainter();
}

ProfilerTrack* ProfilerTrackGraphicsWidget::profilerTrack() const
{
    return qobject_cast<ProfilerTrack*>(track());
}

void ProfilerTrackGraphicsWidget::refreshGraphPainter()
{
    // The old painter goes first and the pointer is cleared, so it never points to a deleted
    // object while the metrics are made. The new one may be null, which leaves the row without a
    // graph.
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
    // The type is read once, here; a lane does not follow the default graph type as the rows do.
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

// Graph heads.

ProfilerGraphTrackHeadGraphicsWidget::ProfilerGraphTrackHeadGraphicsWidget(ProfilerGraph* graph, QGraphicsItem* parent)
    : TrackHeadGraphicsWidget(graph, parent)
    , mOwnerLabel(new SimpleLabelGraphicsItem(this))
    , mPropertyLabel(new SimpleLabelGraphicsItem(this))
    , mMetrics(ProfilerGraphMetrics::createForGraph(graph))
{
    if (mMetrics) {
        connect(mMetrics.get(), &ProfilerGraphMetrics::valueRangeChanged, this, &ProfilerGraphTrackHeadGraphicsWidget::redrawRuler);
        if (ProfilerSessionData* data = mMetrics->sessionData())
            // Queued: the profiler tells of new data before it has stored it, possibly from
            // the mixer thread.
            connect(data, &ProfilerSessionData::uiDataAdded, this, &ProfilerGraphTrackHeadGraphicsWidget::refreshRange,
                Qt::QueuedConnection);
    }
    addAutomationHeadLabels(this, mOwnerLabel, mPropertyLabel);
    if (graph) {
        connect(graph, &AutomationTrack::nameChanged, this, &ProfilerGraphTrackHeadGraphicsWidget::updateTrackName);
        // The signal reports later changes only, so the present name and height are applied by
        // hand.
        updateTrackName(graph->name());
        updateTrackHeight(graph->uiTrackHeight());
    }
    // Fetches the first range; the queued connection brings only what is added from now on.
    refreshRange();
}

ProfilerGraphTrackHeadGraphicsWidget::~ProfilerGraphTrackHeadGraphicsWidget() = default;

ProfilerGraph* ProfilerGraphTrackHeadGraphicsWidget::graph() const
{
    return qobject_cast<ProfilerGraph*>(track());
}

QColor ProfilerGraphTrackHeadGraphicsWidget::backgroundColor() const
{
    const QString key = QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.Background");
    return styleColor(isHighlighted() ? key + QStringLiteral(".Highlighted") : key);
}

void ProfilerGraphTrackHeadGraphicsWidget::updateTrackName(const QString& name)
{
    setAutomationHeadName(mOwnerLabel, mPropertyLabel, name);
    // A new name can need different room, so the labels are fitted again at the height the head
    // already has.
    updateTrackHeight(int(preferredHeight()));
}

void ProfilerGraphTrackHeadGraphicsWidget::updateTrackHeight(int height)
{
    TrackHeadGraphicsWidget::updateTrackHeight(height);
    fitAutomationHeadLabels(this, mOwnerLabel, mPropertyLabel, height);
}

void ProfilerGraphTrackHeadGraphicsWidget::redrawRuler()
{
    // Repaints from the values refreshRange() stored last; it does not fetch the data again.
    update();
}

void ProfilerGraphTrackHeadGraphicsWidget::refreshRange()
{
    if (!mMetrics)
        return;
    // The range, the value curve and the easing of the data now; the head keeps no series.
    const ProfilerGraphData data = mMetrics->graphData();
    mMinValue = data.minValue;
    mMaxValue = data.maxValue;
    mValueCurve = data.valueCurve;
    mEasing = data.easing;
}

QString ProfilerGraphTrackHeadGraphicsWidget::maxLabel() const
{
    // A maximum below the minimum counts as no range and gives no label. Equal ends are still a
    // range: 0 to 0 is labelled.
    return mMetrics && mMaxValue >= mMinValue ? mMetrics->valueLabel(float(mMaxValue), false) : QString();
}

QString ProfilerGraphTrackHeadGraphicsWidget::minLabel() const
{
    return mMetrics && mMaxValue >= mMinValue ? mMetrics->valueLabel(float(mMinValue), false) : QString();
}

QRectF ProfilerGraphTrackHeadGraphicsWidget::band() const
{
    // A strip 5 wide at the right edge, 3 short of the top and the bottom. A head of 200 by 60
    // gives x 195, y 3, width 5, height 54. A head no higher than 6 leaves no height, which
    // bandLines() and paint() test for.
    return QRectF(size().width() - 5, 3, 5, size().height() - 6);
}

QList<double> ProfilerGraphTrackHeadGraphicsWidget::bandLines() const
{
    // The results are distances up from the bottom of the band, not painter coordinates; paint()
    // turns them over.
    const QRectF area = band();
    QList<double> lines;
    if (area.height() <= 0)
        return lines;
    // A valid value curve takes precedence and sets the lines itself; the easing serves only when
    // there is none.
    if (mValueCurve && mValueCurve->isValid()) {
        for (const auto& point : mValueCurve->pixelPoints(int(area.height())))
            lines.append(point.first);
        return lines;
    }
    // Quarter steps passed through the easing. On a band 54 high, an easing that returns its input
    // gives 0, 13.5, 27, 40.5 and 54; another easing moves the inner lines closer to one end.
    for (const double p : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        lines.append(area.height() * mEasing.valueForProgress(p));
    return lines;
}

void ProfilerGraphTrackHeadGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    TrackHeadGraphicsWidget::paint(painter, option, widget);
    const QRectF area = band();
    if (area.height() <= 0)
        return;
    painter->save();
    painter->setPen(QColor(0, 0, 0, 100));
    // Painter coordinates grow downwards, so each distance is taken from the bottom: in a band
    // from 3 to 57, a line at 13.5 is drawn at 43.5.
    for (const double line : bandLines())
        painter->drawLine(QPointF(area.left(), area.bottom() - line), QPointF(area.right(), area.bottom() - line));
    if (mMetrics && mMaxValue >= mMinValue) {
        painter->setPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.ValueText")));
        QFont small = font();
        small.setPixelSize(10);
        painter->setFont(small);
        // Ends 5 left of the band, so the right-aligned numbers do not touch its lines: in a head
        // 200 wide the text stops at 190. Both labels share this area, the minimum at its bottom
        // and the maximum at its top.
        const QRectF text(0, area.top(), area.left() - 5, area.height());
        painter->drawText(text, Qt::AlignRight | Qt::AlignBottom, minLabel());
        painter->drawText(text, Qt::AlignRight | Qt::AlignTop, maxLabel());
    }
    painter->restore();
}

// Recording markers.

ProfilerRecordingMarkerGraphicsWidget::ProfilerRecordingMarkerGraphicsWidget(
    Marker* marker, QGraphicsItem* parent)
    : NamedMarkerGraphicsWidget(marker, parent)
{
    // A disabled graphics item receives no mouse events, so the marker cannot be dragged.
    setEnabled(false);
    if (QGraphicsLayout* flag = layout())
        flag->setContentsMargins(6, 3, 10, 3);
}

QPainterPath ProfilerRecordingMarkerGraphicsWidget::shape() const
{
    // Only the width varies; the heights are fixed. At a width of 60 the right edge runs from 60,0
    // in to 56,9 and out to 60,18, then the lower edge goes back to 4,18 and down to the tip at
    // 0,23, on the marker's left edge.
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

// --- ProfilerTrackHeadGraphicsWidget

ProfilerTrackHeadGraphicsWidget::ProfilerTrackHeadGraphicsWidget(ProfilerTrack* track, QGraphicsItem* parent)
    : AudioTrackHeadGraphicsWidget(track, parent)
{
    QGraphicsLinearLayout* layout = createLabelRow();
    mMeterWidget = createTrackMeterWidget(track);
    mMeterWidget->setParentItem(this);
    layout->addItem(mMeterWidget);
    // Comes last, since it fits the label and the layout created above. Without a track the height
    // is 28.
    updateTrackHeight(track ? track->uiTrackHeight() : 28);
}

void ProfilerTrackHeadGraphicsWidget::updateTrackHeight(int height)
{
    AudioTrackHeadGraphicsWidget::updateTrackHeight(height);
    if (AudioTrackHeadLabel* name = label())
        name->updateLayoutForHeight(height);
    // The label may have changed its size for the new height, so the layout has to drop its cached
    // sizes and arrange the row anew.
    if (QGraphicsLayout* rows = layout())
        rows->invalidate();
}
