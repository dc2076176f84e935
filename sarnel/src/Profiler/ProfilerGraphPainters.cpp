/*
 * Draws a profiler session's recorded data inside track items: value series as stepped graphs,
 * event instances as bars in rows, and captured audio as a waveform. A shared base converts
 * between time and x through the track's ruler, marks tiles stale when data, scale or geometry
 * change, and remembers the hover position. In the painters with metrics, paint() first lets the
 * tile painter call paintTile() for the lane, then draws the hover readout on top, so moving the
 * mouse leaves the tiles as they are. The overview takes a separate path: paintBirdsEyeCached()
 * draws a heat strip whose dirty marks are rate-limited while data streams in.
 */
#include "Profiler/ProfilerGraphPainters.h"

#include "Editor/ProfilerView.h"
#include "EventEditor/TrackGraphicsView.h"
#include "Framework/TextUtilities.h"
#include "Framework/WidgetUtilities.h"
#include "Model/MixerInput.h"
#include "Model/Ruler.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerTrack.h"
#include "Profiler/ProfilerTrackItems.h"
#include "ProfilerSession.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QTransform>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor kHighlight(216, 216, 63);
// In item coordinates. It serves both as the reach around a lifespan bar and as the reach around a
// marker on that bar, so changing it affects both.
const double kHitDistance = 7.0;

} // namespace

// Base painter.

ProfilerGraphPainter::ProfilerGraphPainter(ProfilerTrack* track, TrackGraphicsWidget* parent)
    : TrackPainterGraphicsWidget(parent)
    , mTrack(track)
    , mTrackItem(parent)
{
    // Both the y scale and the bars' row heights come from the item's size, so a new geometry
    // makes all the tiles stale, not just those at the edge.
    connect(this, &QGraphicsWidget::geometryChanged, this, &ProfilerGraphPainter::updateEntireGraph);
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::scaleChanged, this, &ProfilerGraphPainter::updateEntireGraph);
    // The session is looked up once for these connections, so the track needs its session when the
    // painter is constructed for new data to trigger redraws. The drawing code looks it up again
    // each time.
    if (ProfilerSessionData* data = sessionData()) {
        connect(data, &ProfilerSessionData::uiDataAdded, this, &ProfilerGraphPainter::updateGraphRegion);
        connect(data, &ProfilerSessionData::uiDataAdded, this, &ProfilerGraphPainter::markBirdsEyeDirtyForData);
    }
    if (parent)
        connect(
            parent, &TrackGraphicsWidget::highlightedChanged, this, &ProfilerGraphPainter::markBirdsEyeDirty);
    // Hover is wanted for the readout, but presses are not: with no accepted button they go on to
    // the items beneath. A subclass that handles clicks has to turn its button on after this
    // constructor has run.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);
    // Without this flag Qt hands paint() the whole bounding rectangle as the exposed area rather
    // than the part that needs drawing.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
}

ProfilerTrack* ProfilerGraphPainter::track() const
{
    return qobject_cast<ProfilerTrack*>(mTrack.data());
}

// Null when the track is gone, is of another type or has no session, so callers test the result
// before use.
ProfilerSessionData* ProfilerGraphPainter::sessionData() const
{
    ProfilerTrack* shown = track();
    ProfilerSession* session = shown ? shown->profilerSession() : nullptr;
    return session ? session->sessionData() : nullptr;
}

Ruler* ProfilerGraphPainter::ruler() const
{
    return mTrackItem ? mTrackItem->ruler() : nullptr;
}

// The scale ratio is time per unit of x. With a minimum of 10 and a ratio of 0.5, time 12 lands at
// (12 - 10) / 0.5 = 4, and timeOfX(4) gives 4 * 0.5 + 10 = 12 again. Without a ruler both methods
// return their argument, so they stay inverse to each other.
double ProfilerGraphPainter::xOfTime(double time) const
{
    const Ruler* scale = ruler();
    return scale ? (time - scale->minimum()) / scale->scaleRatio() : time;
}

double ProfilerGraphPainter::timeOfX(double x) const
{
    const Ruler* scale = ruler();
    return scale ? x * scale->scaleRatio() + scale->minimum() : x;
}

double ProfilerGraphPainter::yOfValue(const ProfilerGraphData& data, double value) const
{
    // y grows downward, so the lane's zero line is its bottom. With a height of 100, a bottom
    // margin of 10 and a top margin of 20, y0 is 90 and the span 70; a height fraction of 0.5
    // gives y = 55.
    const double y0 = size().height() - data.bottomMargin;
    const double span = y0 - data.topMargin;
    return y0 - span * data.heightFraction(value);
}

// A painter that doesn't override this adds nothing to the overview.
void ProfilerGraphPainter::paintBirdsEyeCached(QPainter* painter)
{
    Q_UNUSED(painter);
}

void ProfilerGraphPainter::adoptMetrics(ProfilerGraphMetrics* metrics)
{
    if (!metrics)
        return;
    // As a QObject child the metrics live as long as the painter, which is why the subclasses can
    // hold them by plain pointer.
    metrics->setParent(this);
    connect(
        metrics, &ProfilerGraphMetrics::valueRangeChanged, this, &ProfilerGraphPainter::updateEntireGraph);
}

bool ProfilerGraphPainter::paintTilesWithRange(ProfilerGraphMetrics* metrics, QPainter* painter,
    const QStyleOptionGraphicsItem* option, ProfilerGraphData& data)
{
    if (!metrics)
        return false;
    // The data is handed back to the caller so that the hover readout works from the same copy
    // that passed the range test. It is filled even when the result is false because of an empty
    // range.
    data = metrics->graphData();
    // An empty range (nothing recorded) draws nothing at all.
    if (!data.hasRange())
        return false;
    TrackTilePainter::paint(painter, option, boundingRect());
    return true;
}

void ProfilerGraphPainter::markBirdsEyeDirty()
{
    setBirdsEyeDirty(true);
}

// The first data marks at once, later data at most once per interval. If a mark is made at 0 ms
// and data arrives at 200 ms, the timer is set for the remaining 800 ms; data at 400 ms finds it
// running and changes nothing, so a steady stream can't push the mark back.
void ProfilerGraphPainter::markBirdsEyeDirtyForData()
{
    if (!mBirdsEyeDataMarked.isValid() || mBirdsEyeDataMarked.elapsed() >= kBirdsEyeDataMs) {
        mBirdsEyeDataMarked.start();
        setBirdsEyeDirty(true);
        return;
    }
    // The data that came in between shows once the interval is over, recording or not by then.
    if (!mBirdsEyeDataDue) {
        mBirdsEyeDataDue = new QTimer(this);
        mBirdsEyeDataDue->setSingleShot(true);
        connect(mBirdsEyeDataDue, &QTimer::timeout, this, [this] {
            mBirdsEyeDataMarked.start();
            setBirdsEyeDirty(true);
            // The timer fires outside the data signal, whose other slot asks for a repaint, so
            // this one has to ask for its own.
            update();
        });
    }
    if (!mBirdsEyeDataDue->isActive())
        mBirdsEyeDataDue->start(int(std::max<qint64>(1, kBirdsEyeDataMs - mBirdsEyeDataMarked.elapsed())));
}

void ProfilerGraphPainter::updateEntireGraph()
{
    invalidateAll();
    update();
}

void ProfilerGraphPainter::updateGraphRegion(double start, double end)
{
    // The signal carries session times while the tiles are addressed by x. Only the tiles under
    // the new span become stale, so a long recording isn't redrawn for each addition.
    invalidate(xOfTime(start), xOfTime(end));
    update();
}

void ProfilerGraphPainter::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    mHoverPosition = event->pos();
    // Only a repaint is requested, with no invalidation: the readout lies over the tiles and isn't
    // part of them.
    update();
}

void ProfilerGraphPainter::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    Q_UNUSED(event);
    // An invalid QVariant stands for "no hover"; the paint methods test isValid() before they draw
    // a readout.
    mHoverPosition = QVariant();
    update();
}

void ProfilerGraphPainter::drawReadout(
    QPainter* painter, const QPointF& point, const QString& text, const ProfilerGraphData& data) const
{
    QFont small = painter->font();
    small.setPixelSize(10);
    painter->setFont(small);
    const QSizeF textSize = QFontMetricsF(small).size(0, text);
    QRectF box(QPointF(0, 0), textSize);
    // The text's bottom left corner starts 8 to the right of the point and 4 above it, clear of
    // the dot. Near the lane's edges the box is then pushed back between the top and bottom
    // margins, so it may come to lie over the point.
    box.moveBottomLeft(point + QPointF(8, -4));
    const QRectF bounds = boundingRect().adjusted(0, data.topMargin, 0, -data.bottomMargin);
    box = constrainRectInto(box, bounds);
    painter->save();
    painter->setClipRect(boundingRect());
    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setOpacity(0.8);
    painter->drawText(box, Qt::AlignLeft, text);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->setOpacity(0.6);
    painter->drawEllipse(point, 2.5, 2.5);
    painter->setOpacity(0.15);
    painter->drawEllipse(point, 7.5, 7.5);
    painter->restore();
}

void ProfilerGraphPainter::paintHeatStrip(QPainter* painter, const ProfilerGraphData& data)
{
    // Graph lanes stay out of the overview: only the tracks' summaries appear there.
    if (qobject_cast<ProfilerGraphGraphicsWidget*>(mTrackItem))
        return;
    // Kept in a local because the samples are used by reference until the end of the method and
    // need an owner that lives that long.
    const ProfilerGraphSeries first = data.firstSeries();
    const ProfilerSamples& samples = first.samples.samples();
    const double peak = data.rangeSeries.maxValue();
    // The strip covers the whole track item, not just this painter's lane. Mapping through the
    // scene gives the item's rectangle in this painter's own coordinates.
    const QRectF strip
        = mTrackItem ? mapFromScene(mTrackItem->sceneBoundingRect()).boundingRect() : boundingRect();
    const bool highlighted = mTrackItem && mTrackItem->isHighlighted();
    painter->save();
    // Neighbouring rectangles share their edges; with antialiasing those edges would blend and
    // show as faint seams.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    QColor lit = kHighlight;
    lit.setAlpha(102);
    if (highlighted)
        painter->fillRect(strip, lit);
    // The ramp's colours at each of its thousand and one steps, worked out once.
    static const std::array<QVector<QColor>, 2> ramps = [] {
        std::array<QVector<QColor>, 2> made;
        for (int kind = 0; kind < 2; ++kind) {
            QColor dim = kHighlight;
            dim.setAlpha(102);
            // The animation is never started and serves only to interpolate: with a duration of
            // 1000, setting the current time to a step gives the eased colour at step / 1000.
            QVariantAnimation ramp;
            ramp.setDuration(1000);
            ramp.setEasingCurve(QEasingCurve::OutInCirc);
            ramp.setKeyValueAt(0.0, kind ? dim : QColor(Qt::black));
            ramp.setKeyValueAt(1.0, kind ? QColor(kHighlight) : QColor(Qt::white));
            for (int step = 0; step <= 1000; ++step) {
                ramp.setCurrentTime(step);
                made[size_t(kind)].append(ramp.currentValue().value<QColor>());
            }
        }
        return made;
    }();
    const QVector<QColor>& ramp = ramps[highlighted ? 1 : 0];
    // Half the peak already reaches the ramp's end. With a peak of 0.8, a value of 0.2 gives 0.2 /
    // 0.4 = 0.5 and step 500, while 0.4 and above give step 1000. Zero over a peak of zero is NaN,
    // which fails the f > 0.0 test and so gives step 0 instead of an undefined conversion to int.
    const auto rampIndex = [&](float value) {
        const double f = std::min(double(value) / (peak * 0.5), 1.0);
        return f > 0.0 ? int(1000.0 * f) : 0;
    };
    const auto colourOf = [&](float value) { return ramp.at(rampIndex(value)); };
    // Each sample holds until the next one. The strip is drawn column by column of the device, each
    // column in the colour of the sample that holds at its centre (the one that would be drawn last
    // over it, sample by sample): the overview costs its width, not the session's length.
    const QTransform toDevice = painter->combinedTransform();
    QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // Working by columns needs x to depend on the column alone and to grow with it, so only
    // translation and positive horizontal scaling qualify. Other transforms, a missing device and
    // fewer than two samples take the plain loop below.
    if (samples.size() >= 2 && device && toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0.0) {
        const QTransform toItem = toDevice.inverted();
        // Columns are physical pixels while the painter's device coordinates are logical ones. At
        // a ratio of 2, column 20 is logical x 10, which is then mapped back into the item.
        const auto itemX = [&](double column) { return toItem.map(QPointF(column / ratio, 0.0)).x(); };
        const double firstColumn = toDevice.map(QPointF(xOfTime(samples.first().time), 0.0)).x() * ratio;
        const double lastColumn = toDevice.map(QPointF(xOfTime(samples.last().time), 0.0)).x() * ratio;
        // One column of slack on each side catches samples whose edge falls inside a pixel. The
        // range is cut to the viewport, so it can end up empty, with `to` below `from`, when the
        // recording lies outside it.
        const int from = std::max(0, int(std::floor(firstColumn)) - 1);
        const int columns = int(std::ceil(painter->viewport().right() * ratio)) + 1;
        const int to = std::min(columns, int(std::ceil(lastColumn)) + 1);
        // The last sample strictly before the time; -1 when there is none.
        const auto lastBefore = [&](double time) {
            int low = 0;
            int high = samples.size();
            while (low < high) {
                const int middle = low + (high - low) / 2;
                if (samples.at(middle).time < time)
                    low = middle + 1;
                else
                    high = middle;
            }
            return low - 1;
        };
        const auto columnTime = [&](int column) { return timeOfX(itemX(column + 0.5)); };
        // The columns of the last drawing are kept while the mapping, the scale of the ramp and the
        // samples up to the one before the last drawing's last stay the same (a recording appends,
        // and may replace its last sample): only the columns after that sample are worked out again.
        HeatColumns& heat = mHeatColumns;
        const int count = samples.size();
        // With ten samples at the last drawing this is index 8: the tenth may have been replaced
        // since, the ninth not. Before the first drawing the count is 0 and this is -2, which the
        // kept >= 0 test turns down.
        const int kept = heat.samples - 2;
        int valid = from;
        // The times of columns 0 and 1 fix the linear mapping, origin and step together. The
        // doubles are compared exactly on purpose: the slightest difference only costs working the
        // columns out again. The kept sample's time and value stand for all the samples before it,
        // so this holds only as long as those aren't changed in place.
        if (heat.firstTime == columnTime(0) && heat.nextTime == columnTime(1) && heat.from == from
            && heat.highlighted == highlighted && heat.peak == peak && kept >= 0 && kept < count
            && samples.at(kept).time == heat.keptTime && samples.at(kept).value == heat.keptValue) {
            // The first column whose centre lies after the kept sample.
            int low = from;
            // Columns beyond the last drawing's end were never worked out, so the reusable part
            // can't reach past heat.to.
            int high = std::min(heat.to, to);
            while (low < high) {
                const int middle = low + (high - low) / 2;
                // A column centred at or before the kept sample takes its colour from an earlier
                // sample, as lastBefore() is strict, so later samples can't change it. The columns
                // after it may change.
                if (columnTime(middle) <= heat.keptTime)
                    low = middle + 1;
                else
                    high = middle;
            }
            valid = low;
        }
        // resize() keeps the leading entries, and those are the columns being reused. They still
        // sit at the right index because reuse requires an unchanged `from`. The size is held at
        // zero for an empty range, which would otherwise become a huge unsigned number.
        heat.ramp.resize(size_t(std::max(0, to - from)));
        for (int column = valid; column < to; ++column) {
            const int index = lastBefore(columnTime(column));
            // Before the first sample and from the last one on nothing is drawn.
            const bool shown = index >= 0 && index + 1 < count;
            heat.ramp[size_t(column - from)] = shown ? short(rampIndex(samples.at(index).value)) : short(-1);
        }
        // Stored only after the columns are worked out, since the reuse test above needs the last
        // drawing's values.
        heat.firstTime = columnTime(0);
        heat.nextTime = columnTime(1);
        heat.from = from;
        heat.to = to;
        heat.highlighted = highlighted;
        heat.peak = peak;
        heat.samples = count;
        heat.keptTime = count >= 2 ? samples.at(count - 2).time : 0.0;
        heat.keptValue = count >= 2 ? samples.at(count - 2).value : 0.0f;
        int runStart = from;
        int runSample = -1;
        QColor runColour;
        // Fills the run that ends before the given column. A run with step -1 is a gap and fills
        // nothing, so whatever lies beneath stays visible there.
        const auto endRun = [&](int end) {
            if (runSample >= 0 && end > runStart) {
                const double left = itemX(runStart);
                painter->fillRect(QRectF(left, strip.top(), itemX(end) - left, strip.height()), runColour);
            }
        };
        // Neighbouring columns of one colour become a single rectangle. For the steps 5, 5, -1, 7
        // from column 0, the run of 5 is filled over columns 0 and 1 when column 2 is reached,
        // column 2 stays empty, and 7 starts a new run that the call after the loop fills.
        for (int column = from; column < to; ++column) {
            const int shown = heat.ramp[size_t(column - from)];
            const QColor colour = shown >= 0 ? ramp.at(shown) : QColor();
            if (shown < 0 && runSample < 0)
                continue;
            // Colours are compared rather than steps, because different steps of the ramp can
            // round to the same colour and then need no separate rectangle.
            if (runSample >= 0 && shown >= 0 && colour == runColour)
                continue;
            endRun(column);
            runStart = column;
            runSample = shown;
            runColour = colour;
        }
        endRun(to);
    } else {
        // Each sample is filled up to the next one; the last has no successor and draws nothing,
        // as in the column drawing.
        for (int i = 0; i + 1 < samples.size(); ++i) {
            const double left = xOfTime(samples.at(i).time);
            const double right = xOfTime(samples.at(i + 1).time);
            painter->fillRect(QRectF(left, strip.top(), right - left, strip.height()), colourOf(samples.at(i).value));
        }
    }
    painter->restore();
}

// Series graphs.

ProfilerSeriesGraphPainter::ProfilerSeriesGraphPainter(
    ProfilerGraphMetrics* metrics, TrackGraphicsWidget* parent)
    : ProfilerGraphPainter(metrics ? metrics->track() : nullptr, parent)
    , mMetrics(metrics)
{
    adoptMetrics(mMetrics);
}

void ProfilerSeriesGraphPainter::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    ProfilerGraphData data;
    // When this call returns true the metrics exist, so the readout below can use them without
    // another test.
    if (!paintTilesWithRange(mMetrics, painter, option, data) || !hoverPosition().isValid())
        return;
    const QPointF hover = hoverPosition().toPointF();
    const double t = timeOfX(hover.x());
    // The readout appears only over recorded time; a reversed range means there is no such time.
    if (data.timeStart > data.timeEnd || t < data.timeStart || t > data.timeEnd)
        return;
    // The marker sits on the first series' curve even when the lane shows several.
    const QPointF point(hover.x(), yOfValue(data, data.firstSeries().samples.valueAt(t)));
    drawReadout(painter, point, mMetrics->readoutText(t, data), data);
}

void ProfilerSeriesGraphPainter::paintTile(QPainter* painter, const QRectF& tile)
{
    const ProfilerGraphData data = mMetrics->graphData();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double y0 = size().height() - data.bottomMargin;
    for (const ProfilerGraphSeries& series : data.series) {
        QLinearGradient gradient = series.gradient;
        // The gradient spans the whole item rather than the tile, so the colours run on without a
        // break from one tile to the next.
        gradient.setStart(boundingRect().topLeft());
        gradient.setFinalStop(boundingRect().bottomLeft());
        if (series.filled) {
            painter->setBrush(gradient);
            painter->setPen(Qt::NoPen);
        } else {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(
                QPen(QBrush(gradient), data.lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        }
        painter->setOpacity(series.opacity);
        const ProfilerSamples& samples = series.samples.samples();
        if (samples.isEmpty())
            continue;
        // The samples whose steps reach into the tile, widened by the pen.
        const double margin = data.lineWidth + 1.0;
        // The range runs from the sample holding at the tile's left edge to just past the one
        // holding at its right edge, so a step that starts outside the tile is still drawn through
        // it.
        const int first = series.samples.indexAt(timeOfX(tile.left() - margin));
        const int end = series.samples.indexAt(timeOfX(tile.right() + margin)) + 1;
        // Before the first sample the lane starts at the recording's start; a step holds until the
        // next sample, the last one until the recorded end. While a recording runs the recorded end
        // may lie before the newest samples: the path never runs back from them.
        const double startX = first == 0 ? std::min(xOfTime(data.timeStart), xOfTime(samples.at(0).time))
                                          : xOfTime(samples.at(first).time);
        const double stopX = end < samples.size()
            ? xOfTime(samples.at(end).time)
            : xOfTime(std::max(data.timeEnd, samples.constLast().time));
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // A filled graph starts on the baseline and rises at its first sample. A line graph starts
        // at its first value, otherwise the pen would draw a rise from the bottom that was never
        // recorded.
        double y = series.filled ? y0 : yOfValue(data, samples.at(first).value);
        path.moveTo(startX, y);
        // Each sample adds a horizontal line at the old height up to its x and then a vertical one
        // to its own height. Joining the samples directly would draw slopes instead of held
        // values.
        for (int i = first; i < end; ++i) {
            const double x = xOfTime(samples.at(i).time);
            path.lineTo(x, y);
            y = yOfValue(data, samples.at(i).value);
            path.lineTo(x, y);
        }
        path.lineTo(stopX, y);
        if (series.filled) {
            path.lineTo(stopX, y0);
            path.closeSubpath();
        }
        painter->drawPath(path);
    }
}

void ProfilerSeriesGraphPainter::paintBirdsEyeCached(QPainter* painter)
{
    if (mMetrics)
        paintHeatStrip(painter, mMetrics->graphData());
}

// Lifespans.

ProfilerInstanceLifespanPainter::ProfilerInstanceLifespanPainter(
    ProfilerGraphMetrics* metrics, TrackGraphicsWidget* parent)
    : ProfilerGraphPainter(metrics ? metrics->track() : nullptr, parent)
    , mMetrics(metrics)
{
    adoptMetrics(mMetrics);
    // The base constructor turned all buttons off; the left one is needed here to select an
    // instance.
    setAcceptedMouseButtons(Qt::LeftButton);
}

QString ProfilerInstanceLifespanPainter::markerText(int kind)
{
    switch (kind) {
    case WaitingForSampleData:
        return QStringLiteral("Waiting for sample data");
    case SampleDataLoaded:
        return QStringLiteral("Sample data loaded");
    case EventRestarted:
        return QStringLiteral("Event restarted");
    default:
        return QString();
    }
}

// Recomputed on each call, so drawing, hover and clicks all work with the same layout of the
// current data. Returns an empty list when the metrics, rows, event or session are missing.
QList<ProfilerLifespanBar> ProfilerInstanceLifespanPainter::layoutBars() const
{
    QList<ProfilerLifespanBar> bars;
    if (!mMetrics)
        return bars;
    ProfilerGraphData data = mMetrics->graphData();
    // The series' maximum is taken as the number of rows, one for each instance that plays at the
    // same time.
    const int rows = int(data.maxValue);
    // No instance played at all: there are no rows to lay bars into.
    if (rows < 1)
        return bars;
    const double height = size().height();
    const double rowHeight = (height - data.bottomMargin - data.topMargin) / rows;
    const int middle = (rows - 1) / 2;
    const ProfilerView* view = profilerViewFor(this);
    const EventInstanceSelection selection = view ? view->eventSelection() : EventInstanceSelection();
    ProfilerTrack* shown = track();
    auto* input = qobject_cast<MixerInput*>(shown ? shown->mixerStrip() : nullptr);
    ManagedObject* event = input ? input->eventObject() : nullptr;
    ProfilerSessionData* session = sessionData();
    if (!event || !session)
        return bars;
    const auto found = session->events().constFind(event->id());
    if (found == session->events().constEnd())
        return bars;
    // Maps each taken slot to the end time of the instance in it. Slots are freed by comparing
    // with the current instance's start, so the instances have to come in order of their start
    // times; otherwise a slot could be freed while its bar still overlaps a later one.
    QMap<int, double> occupied;
    QList<ProfilerLifespanBar> selectedBars;
    for (auto it = found->instances.cbegin(); it != found->instances.cend(); ++it) {
        const ProfilerInstanceData& instance = it.value();
        for (auto slot = occupied.begin(); slot != occupied.end();) {
            // Strictly earlier: a bar that ends exactly where the next one starts keeps its slot,
            // so the two don't run together in one row.
            if (slot.value() < instance.startTime)
                slot = occupied.erase(slot);
            else
                ++slot;
        }
        int slot = 0;
        while (slot < rows && occupied.contains(slot))
            ++slot;
        occupied.insert(slot, instance.endTime);
        // Even slots go down from the middle row and odd ones go up. With five rows the middle is
        // 2, and slots 0 to 4 take rows 2, 3, 1, 4 and 0. Row 0 is the lowest, as the next line
        // subtracts from the lane's bottom.
        const int row = slot % 2 == 0 ? middle - slot / 2 : middle + 1 + slot / 2;
        const double y = (height - data.bottomMargin) - rowHeight / 2.0 - row * rowHeight;
        ProfilerLifespanBar bar;
        const double left = xOfTime(instance.startTime);
        const double right = xOfTime(instance.endTime);
        bar.rect = QRectF(QPointF(left, y), QPointF(right, y));
        bar.instanceIndex = it.key();
        bar.selected = selection.event() == event && selection.instance() == it.key();
        bar.topLevel = instance.parentEventId.isNull();
        // qBound needs its lower limit first, so the two ends are sorted in case the end lies left
        // of the start. Clamping keeps a marker on its bar when its sample lies outside the
        // instance's time.
        const auto clamp = [&](double x) { return qBound(std::min(left, right), x, std::max(left, right)); };
        for (const ProfilerSample& sample : instance.waitingForSampleData.samples()) {
            if (sample.value == 1.0f)
                bar.markers.insert(clamp(xOfTime(sample.time)), WaitingForSampleData);
            else if (sample.value == 0.0f && sample.time > instance.startTime)
                bar.markers.insert(clamp(xOfTime(sample.time)), SampleDataLoaded);
        }
        for (const ProfilerSample& sample : instance.restarted.samples()) {
            if (sample.value == 1.0f)
                bar.markers.insert(clamp(xOfTime(sample.time)), EventRestarted);
        }
        if (bar.selected)
            selectedBars << bar;
        else
            bars << bar;
    }
    // Selected bars come last, so they are painted over the others and win ties in hitTest().
    return bars + selectedBars;
}

int ProfilerInstanceLifespanPainter::hitTest(const QList<ProfilerLifespanBar>& bars, const QPointF& point)
{
    double best = kHitDistance;
    int hit = -1;
    for (int i = 0; i < bars.size(); ++i) {
        const QRectF& rect = bars.at(i).rect;
        const double distance = std::abs(rect.top() - point.y());
        // Only a greater distance is rejected, so the later of two equally close bars wins. For
        // bars at y 20 and 30 and a point at y 26 the distances are 6 and 4, and the second is
        // hit.
        if (distance > best)
            continue;
        // A bar of no length has a null rectangle, which holds no point.
        if (rect.isNull())
            continue;
        // The rectangle has no height, so it is widened above and below to become reachable. It
        // also grows to the left, where the start circle sticks out, but not to the right.
        const QRectF area = rect.adjusted(-kHitDistance, -kHitDistance, 0, kHitDistance);
        if (!area.contains(point))
            continue;
        best = distance;
        hit = i;
    }
    return hit;
}

void ProfilerInstanceLifespanPainter::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    ProfilerGraphData data;
    if (!paintTilesWithRange(mMetrics, painter, option, data) || !hoverPosition().isValid())
        return;
    const QPointF hover = hoverPosition().toPointF();
    const QList<ProfilerLifespanBar> bars = layoutBars();
    const int hit = hitTest(bars, hover);
    if (hit < 0)
        return;
    const ProfilerLifespanBar& bar = bars.at(hit);
    QString text = QStringLiteral("Instance %1").arg(alphabeticLabel(bar.instanceIndex));
    // The hit area reaches left of the bar, so the point is held at the bar's start at the least.
    QPointF point(std::max(hover.x(), bar.rect.left()), bar.rect.top());
    // The markers come in order of x and the first one within reach is taken, even if a later one
    // is closer. The point then snaps to that marker.
    for (auto it = bar.markers.cbegin(); it != bar.markers.cend(); ++it) {
        if (std::abs(it.key() - hover.x()) <= kHitDistance) {
            text += QStringLiteral(": %1").arg(markerText(it.value()));
            point.setX(it.key());
            break;
        }
    }
    drawReadout(painter, point, text, data);
}

void ProfilerInstanceLifespanPainter::paintTile(QPainter* painter, const QRectF& tile)
{
    // The layout depends on all instances, so each tile draws all the bars.
    Q_UNUSED(tile);
    const ProfilerGraphData data = mMetrics->graphData();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double tick = 2.625;
    for (const ProfilerLifespanBar& bar : layoutBars()) {
        const QBrush brush = bar.selected ? QBrush(kHighlight) : QBrush(data.firstSeries().gradient);
        painter->setPen(QPen(brush, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const double left = bar.rect.left();
        const double right = bar.rect.right();
        const double y = bar.rect.top();
        const QRectF circle(left - 3.5, y - 3.5, 7, 7);
        if (bar.topLevel) {
            painter->setBrush(brush);
            painter->drawEllipse(circle);
        } else {
            painter->setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
            // This is the left half of the circle, open towards the bar, for an instance that has
            // a parent event.
            painter->drawArc(circle.translated(0, -0.5), 90 * 16, 180 * 16);
        }
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QPoint(int(left), int(y)), QPoint(int(right), int(y)));
        painter->drawLine(QPoint(int(right), int(y + tick)), QPoint(int(right), int(y - tick)));
        for (auto it = bar.markers.cbegin(); it != bar.markers.cend(); ++it) {
            const double x = it.key();
            // An upward-pointing chevron 6 to 9 below the bar, centred on the marker's x.
            const QPointF chevron[] = { { x + 3, y + 9 }, { x, y + 6 }, { x - 3, y + 9 } };
            painter->drawPolyline(chevron, 3);
        }
    }
}

void ProfilerInstanceLifespanPainter::paintBirdsEyeCached(QPainter* painter)
{
    if (mMetrics)
        paintHeatStrip(painter, mMetrics->graphData());
}

void ProfilerInstanceLifespanPainter::setCurrentSelection()
{
    // Makes the tiles stale but calls no update() of its own, unlike updateEntireGraph().
    invalidateAll();
}

void ProfilerInstanceLifespanPainter::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ProfilerView* view = profilerViewFor(this);
    ProfilerTrack* shown = track();
    auto* input = qobject_cast<MixerInput*>(shown ? shown->mixerStrip() : nullptr);
    if (view && input) {
        const QList<ProfilerLifespanBar> bars = layoutBars();
        const int hit = hitTest(bars, event->pos());
        if (hit >= 0) {
            view->setEventSelection(EventInstanceSelection(input->eventObject(), bars.at(hit).instanceIndex));
            event->accept();
            return;
        }
    }
    // A press that hits no bar gets the base class's handling.
    ProfilerGraphPainter::mousePressEvent(event);
}

void ProfilerInstanceLifespanPainter::polishEvent()
{
    // A unique connection keeps a repeated polish from connecting twice; Qt supports that for
    // member functions but not for lambdas. The slot is named through this class because it is a
    // protected member of the base.
    if (ProfilerView* view = profilerViewFor(this))
        connect(view, &ProfilerView::eventSelectionChanged, this,
            &ProfilerInstanceLifespanPainter::updateEntireGraph, Qt::UniqueConnection);
    ProfilerGraphPainter::polishEvent();
}

// Waveform.

ProfilerWaveformRecordingPainter::ProfilerWaveformRecordingPainter(
    ProfilerTrack* track, TrackGraphicsWidget* parent)
    : ProfilerGraphPainter(track, parent)
{
}

void ProfilerWaveformRecordingPainter::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    // There are no metrics here, so there is no range to test and no hover readout.
    TrackTilePainter::paint(painter, option, boundingRect());
}

void ProfilerWaveformRecordingPainter::paintTile(QPainter* painter, const QRectF& tile)
{
    ProfilerSessionData* data = sessionData();
    const Ruler* scale = ruler();
    if (!data || !scale)
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::black);
    const double height = size().height();
    const double middle = height / 2.0;
    for (ProfilerAudioCapture* capture : data->audioCaptures()) {
        // The rate is a divisor below, and a capture without one has no length in time.
        if (capture->sampleRate() <= 0)
            continue;
        const double x0 = xOfTime(capture->startTime());
        const double width = (double(capture->frameCount()) / capture->sampleRate()) / scale->scaleRatio();
        if (x0 + width < tile.left() || x0 > tile.right())
            continue;
        // Both limits count from the capture's start and not from the tile's, so a given column
        // covers the same peaks whichever tile draws it.
        const double from = std::max(tile.left() - x0, 0.0);
        const double to = std::min(width, tile.right() - x0);
        const QVector<ProfilerCapturePeak> peaks = capture->peaks();
        if (peaks.isEmpty() || width <= 0.0)
            continue;
        const double framesPerPixel = scale->scaleRatio() * capture->sampleRate();
        // At 48000 frames per second and 0.01 seconds per pixel a column covers 480 frames. If a
        // peak held 120 frames, that would be 4 peaks, and column 10 would read peaks 40 to 43.
        const double peaksPerPixel = framesPerPixel / ProfilerAudioCapture::kFramesPerPeak;
        for (int column = int(std::floor(from)); column < int(std::ceil(to)); ++column) {
            const int first = int(column * peaksPerPixel);
            // Zoomed in, several columns share a peak: at 0.25 peaks per pixel columns 0 to 3 all
            // read peak 0. The lower bound of one peak keeps them from coming out empty.
            const int last = std::max(first + 1, int((column + 1) * peaksPerPixel));
            // The frame count can run ahead of the finished peaks. The index never falls as the
            // columns go on, so no later column can have data either.
            if (first >= peaks.size())
                break;
            // Starting both at zero makes each line touch the middle, so silence still shows as a
            // flat line.
            qint16 low = 0;
            qint16 high = 0;
            for (int i = first; i < std::min(last, peaks.size()); ++i) {
                low = std::min(low, peaks.at(i).minimum);
                high = std::max(high, peaks.at(i).maximum);
            }
            const double x = x0 + column;
            // 32768 is full scale for 16-bit samples. With a middle of 50, a high of 16384 is
            // drawn at 50 - 0.5 * 50 = 25.
            painter->drawLine(
                QPointF(x, middle - high / 32768.0 * middle), QPointF(x, middle - low / 32768.0 * middle));
        }
    }
}
