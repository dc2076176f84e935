/*
 * Paints the events of a profiler track as dots around the listener at the session's record
 * position. radarItems() turns the recorded data into positioned and styled items; painting, hit
 * testing and the check for a needed repaint all work from that list. A click is only reported by
 * signal, and the selection comes back through setCurrentSelection(). ProfilerWorldRadar makes a
 * new radar for the master track whenever the editor context changes and connects it to the
 * profiler view's selection.
 */
#include "Panels/ProfilerWorldRadar.h"

#include "Commands/ProjectOf.h"
#include "Editor/EditorContext.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/Parameter.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerTrack.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QMultiMap>
#include <QPainter>
#include <QVBoxLayout>
#include <QVector3D>

#include <cmath>

namespace {

const QColor kYellow(216, 216, 63);
const QColor kWhite(255, 255, 255);

// Stands in where nothing is recorded yet: at the origin, at rest, facing +z.
ProfilerAttributes defaultAttributes()
{
    ProfilerAttributes attributes {};
    attributes[8] = 1.0f; // forward +z
    attributes[10] = 1.0f; // up +y
    return attributes;
}

ProfilerAttributes attributesAt(const Profiler3DSeries& series, double t)
{
    const int index = series.indexAt(t);
    // A negative index means there is no sample to use at t, for example in an empty series.
    return index < 0 ? defaultAttributes() : series.samples().at(index).attributes;
}

// Reads three consecutive floats. The offsets used here are 0 for the position, 6 for forward and
// 9 for up.
QVector3D vectorAt(const ProfilerAttributes& attributes, int offset)
{
    return QVector3D(
        attributes[size_t(offset)], attributes[size_t(offset + 1)], attributes[size_t(offset + 2)]);
}

// The position relative to the listener, in the runtime's convention: x to the right, y up,
// z forward.
QVector3D relativePosition(const ProfilerAttributes& listener, const ProfilerAttributes& instance)
{
    QVector3D forward = vectorAt(listener, 6);
    QVector3D up = vectorAt(listener, 9);
    // An all-zero direction would make every dot product with it 0 and flatten the radar, so the
    // default axes take its place.
    if (forward.isNull())
        forward = QVector3D(0, 0, 1);
    if (up.isNull())
        up = QVector3D(0, 1, 0);
    // With up +y and forward +z this gives +x. For a listener at the origin facing +x, right is
    // -z, and an event at (5, 0, 0) comes out as (0, 0, 5), straight ahead.
    const QVector3D right = QVector3D::crossProduct(up, forward);
    const QVector3D offset = vectorAt(instance, 0) - vectorAt(listener, 0);
    return QVector3D(QVector3D::dotProduct(right, offset), QVector3D::dotProduct(up, offset),
        QVector3D::dotProduct(forward, offset));
}

// Starts at 0, swings past 1 and settles at 1, so a new dot pops up and comes to rest at its full
// size.
const QEasingCurve& bounce()
{
    static const QEasingCurve curve = [] {
        QEasingCurve elastic(QEasingCurve::OutElastic);
        elastic.setAmplitude(1.6);
        return elastic;
    }();
    return curve;
}

QPen radarPen(const QColor& colour, int alpha, double width)
{
    QColor c = colour;
    c.setAlpha(alpha);
    QPen pen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

QBrush radarBrush(const QColor& colour, int alpha)
{
    QColor c = colour;
    c.setAlpha(alpha);
    return QBrush(c);
}

ProfilerSession* sessionOf(const ProfilerTrack* track)
{
    return track ? track->profilerSession() : nullptr;
}

} // namespace

ProfilerRadar::ProfilerRadar(ProfilerTrack* track, QWidget* parent)
    : RadarWidget(parent)
    , mTrack(track)
{
    // Lets the selection type travel through queued signals and QVariant.
    qRegisterMetaType<EventInstanceSelection>();
    ProfilerSession* session = sessionOf(track);
    if (Parameter* timeline = session ? session->timeline() : nullptr)
        connect(timeline, &Parameter::playheadPositionChanged, this, &ProfilerRadar::updateItems);
    setViewSize(170);
    setMinimumWidth(200);
    setMaximumDistance(50);
    const QSet<ManagedObject*> events = shownEvents();
    // With exactly one event the radar takes that event's own maximum distance and follows its
    // changes; otherwise the 50 above stays. The choice is made once, at construction.
    if (events.size() == 1) {
        if (auto* event = qobject_cast<Event*>(*events.cbegin())) {
            setMaximumDistance(event->maximumDistanceFor3DPositioning());
            connect(event, &Event::maximumDistanceFor3DPositioningChanged, this,
                &RadarWidget::setMaximumDistance);
        }
    }
}

// The event behind a track whose strip is an input; null for other strips.
ManagedObject* ProfilerRadar::trackEvent() const
{
    auto* input = qobject_cast<MixerInput*>(mTrack ? mTrack->mixerStrip() : nullptr);
    return input ? input->eventObject() : nullptr;
}

// For a group, the events of its inputs; inputs that are not a MixerInput add nothing. The set
// keeps an event that several inputs share from being drawn twice.
QSet<ManagedObject*> ProfilerRadar::shownEvents() const
{
    QSet<ManagedObject*> events;
    if (auto* group = qobject_cast<MixerGroup*>(mTrack ? mTrack->mixerStrip() : nullptr)) {
        for (MixerBus* bus : group->inputs()) {
            auto* input = qobject_cast<MixerInput*>(bus);
            if (ManagedObject* event = input ? input->eventObject() : nullptr)
                events.insert(event);
        }
    } else if (ManagedObject* event = trackEvent()) {
        events.insert(event);
    }
    return events;
}

// The result is in paint order, so later items lie on top. Instances that have stopped remain for
// eight seconds as fading outlines.
QList<RadarItem> ProfilerRadar::radarItems() const
{
    ProfilerSession* session = sessionOf(mTrack);
    if (!session)
        return {};
    const ProfilerSessionData* data = session->sessionData();
    const double t = session->recordPosition();
    const ProfilerAttributes listener = attributesAt(data->global().listener, t);
    ManagedObject* ownEvent = trackEvent();
    QMultiMap<double, RadarItem> sorted;
    for (ManagedObject* event : shownEvents()) {
        const auto found = data->events().constFind(event->id());
        if (found == data->events().constEnd())
            continue;
        for (auto it = found->instances.cbegin(); it != found->instances.cend(); ++it) {
            const ProfilerInstanceData& instance = it.value();
            // Only instances without a parent event are shown.
            if (!instance.parentEventId.isNull())
                continue;
            const double start = instance.startTime;
            const double end = instance.endTime;
            const bool within = end >= start && start <= t && t <= end;
            // The newest playing sample counts here, whatever t is, so an instance that is still
            // playing is active at any position.
            const bool active
                = (!instance.playing.isEmpty() && instance.playing.last().value == 1.0f) || within;
            if (!active && !(end >= start && start <= t && t <= end + 8.0))
                continue;
            // The real flag is taken at t; without a sample the instance counts as not real and is
            // drawn as an outline.
            const int realIndex = instance.real.indexAt(t);
            const bool real = realIndex >= 0 && instance.real.samples().at(realIndex).value != 0.0f;
            const QVector3D relative = relativePosition(listener, attributesAt(instance.position, t));
            RadarItem item;
            item.distance = std::hypot(relative.x(), relative.z());
            // The azimuth is 0 straight ahead and grows to the right: x = 1, z = 0 gives 90
            // degrees.
            item.azimuth = float(std::atan2(relative.x(), relative.z()) * 180.0 / M_PI);
            item.height = relative.y();
            item.event = event;
            item.instance = it.key();
            const bool selected = event == mSelection.event() && it.key() == mSelection.instance();
            // Marks the other instances of the selected event. It applies only to a track without
            // an event of its own; on an event's own track it would mark them all.
            const bool sameEvent = !ownEvent && event == mSelection.event();
            // Grows during the first second after the start and rests at 4.5.
            item.radius = bounce().valueForProgress(qBound(0.0, t - start, 1.0)) * 4.5;
            item.pen = Qt::NoPen;
            item.brush = Qt::NoBrush;
            if (active && real) {
                if (selected) {
                    item.brush = radarBrush(kYellow, 255);
                } else {
                    item.brush = radarBrush(kWhite, 128);
                    if (sameEvent)
                        item.pen = radarPen(kYellow, 255, 1.5);
                }
            } else {
                // An inactive item that gets this far has t between end and end + 8, so alpha runs
                // from 128 down to 0. Four seconds after the end it is 64, and 32 for an item that
                // is not selected.
                const int alpha = active ? 255 : int((1.0 - (t - end) * 0.125) * 128.0);
                if (selected)
                    item.pen = radarPen(kYellow, alpha, 2.5);
                else if (sameEvent)
                    item.pen = radarPen(kYellow, alpha / 2, 1.5);
                else
                    item.pen = radarPen(kWhite, alpha / 2, 1.5);
            }
            // Sorted by end time. The selected instance uses the recorded length instead, which
            // puts it on top of those that end earlier.
            sorted.insert(selected ? session->recordedLength() : end, item);
        }
    }
    return sorted.values();
}

void ProfilerRadar::updateItems()
{
    // A hidden radar paints nothing, so there is nothing to compare with.
    if (!isVisible())
        return;
    // Playhead moves that leave the items as they were last painted cause no repaint.
    if (mPaintedValid && radarItems() == mPainted)
        return;
    update();
}

// Keeps the background and grid as a pixmap and draws them again only when a value in the key
// changes. Whatever else comes to influence the two drawings has to join the key, or the old
// picture stays.
const QPixmap& ProfilerRadar::disc()
{
    const qreal ratio = devicePixelRatioF();
    const QVector<double> key { double(width()), double(height()), ratio, viewSize(), minimumDistance(),
        maximumDistance(), scaleKnee(), ringStepDistance() };
    if (key == mDiscKey && !mDisc.isNull())
        return mDisc;
    mDiscKey = key;
    // Sized in device pixels: a widget of 200 by 170 at ratio 2 gets 400 by 340. With the ratio
    // set before the painter opens, drawing still uses widget coordinates.
    mDisc = QPixmap(size() * ratio);
    mDisc.setDevicePixelRatio(ratio);
    mDisc.fill(Qt::transparent);
    QPainter painter(&mDisc);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(&painter);
    drawGrid(&painter);
    return mDisc;
}

void ProfilerRadar::setCurrentSelection(EventInstanceSelection selection)
{
    if (selection == mSelection)
        return;
    mSelection = selection;
    update();
}

void ProfilerRadar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // An empty widget would give disc() a null pixmap, which cannot be painted on.
    if (width() <= 0 || height() <= 0)
        return;
    const QPixmap& background = disc();
    QPainter painter(this);
    painter.drawPixmap(0, 0, background);
    painter.setRenderHint(QPainter::Antialiasing);
    mPainted = radarItems();
    mPaintedValid = true;
    for (const RadarItem& item : qAsConst(mPainted)) {
        const QPointF centre = polarToPoint(item.distance, item.azimuth, item.height) + QPointF(0.5, 0.5);
        const bool outlined = item.pen.style() != Qt::NoPen;
        // A pen is centred on the outline, so half its width comes off to keep the outer edge at
        // the item's radius: 4.5 with a pen of 2.5 gives 3.25.
        const double radius = outlined ? item.radius - item.pen.widthF() / 2.0 : item.radius;
        painter.setPen(item.pen);
        painter.setBrush(item.brush);
        painter.drawEllipse(centre, radius, radius);
    }
}

void ProfilerRadar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click beside all dots selects the track's own event, if it has one, with instance -1.
    EventInstanceSelection result(trackEvent(), -1);
    for (const RadarItem& item : radarItems()) {
        const QPointF offset = event->localPos() - polarToPoint(item.distance, item.azimuth, item.height);
        // The loop goes on after a hit, so among overlapping dots the last one, painted on top,
        // wins. The offset is measured as |x| + |y|: with radius 4.5, (2, 2) hits and (3, 2) does
        // not.
        if (offset.manhattanLength() <= item.radius)
            result = EventInstanceSelection(item.event.data(), item.instance);
    }
    emit eventInstanceSelected(result);
}

ProfilerWorldRadar::ProfilerWorldRadar(QWidget* parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
{
    mLayout->setContentsMargins(0, 12, 0, 12);
    mLayout->setSpacing(0);
    // Without a radar there is nothing to show: disabled, the overview hides the section.
    setEnabled(false);
}

void ProfilerWorldRadar::updateEditorContext(EditorContext* context)
{
    if (mRadar) {
        // The old radar lives on until the event loop deletes it, so the pointer is cleared at
        // once.
        mRadar->deleteLater();
        mRadar = nullptr;
    }
    auto* session = qobject_cast<ProfilerSession*>(context ? context->profilerSession() : nullptr);
    mSession = session;
    Mixer* mixer = session ? projectMixerOf(session) : nullptr;
    // A mixer is found only for a session, so the session is not null when it is used here.
    ProfilerTrack* master = mixer ? session->trackForStrip(mixer->masterBus()) : nullptr;
    setEnabled(master != nullptr);
    if (!master)
        return;
    mRadar = new ProfilerRadar(master, this);
    mLayout->addWidget(mRadar);
    if (ProfilerView* view = profilerViewFor(this)) {
        connect(mRadar, &ProfilerRadar::eventInstanceSelected, view, &ProfilerView::setEventSelection);
        connect(view, &ProfilerView::eventSelectionChanged, mRadar, &ProfilerRadar::setCurrentSelection);
        // The signal tells only of later changes, so the new radar is given the current selection
        // directly.
        mRadar->setCurrentSelection(view->eventSelection());
    }
}
