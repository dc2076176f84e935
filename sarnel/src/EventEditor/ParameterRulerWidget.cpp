#include "EventEditor/ParameterRulerWidget.h"

#include "BulkEditWatcher.h"
#include "Editor/EditorContext.h"
#include "EditorSettings.h"
#include "EventEditor/TrackGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "MergingUndoMacroCommand.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "MousePressCounter.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeLine>

#include <cmath>

static void initEventEditorIcons()
{
    Q_INIT_RESOURCE(EventEditorIcons);
}

void initEventEditorResources()
{
    static const bool done = (initEventEditorIcons(), true);
    Q_UNUSED(done);
}

namespace {

constexpr int CursorImageWidth = 19;
constexpr int CursorImageHeight = 10;

const QPixmap& cursorImage()
{
    initEventEditorResources();
    static const QPixmap image(QStringLiteral(":/MultiTrack/TimelineCursor.png"));
    return image;
}

} // namespace

namespace {

TransitionTimeline* transitionTimelineOf(const Marker* marker)
{
    if (auto* point = qobject_cast<const TransitionMarker*>(marker))
        return point->transitionTimeline();
    if (auto* region = qobject_cast<const TransitionRegion*>(marker))
        return region->transitionTimeline();
    return nullptr;
}

bool isTransitionTimelineShown(const Marker* marker)
{
    if (auto* point = qobject_cast<const TransitionMarker*>(marker))
        return point->isTransitionTimelineVisible();
    if (auto* region = qobject_cast<const TransitionRegion*>(marker))
        return region->isTransitionTimelineVisible();
    return false;
}

void fillParameterBarBackground(QPainter& painter, const QRectF& rect, bool tinted)
{
    QLinearGradient background(0, 0, 0, rect.height());
    background.setColorAt(0,
        selectionTint(styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StartColor")), tinted));
    background.setColorAt(1,
        selectionTint(styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StopColor")), tinted));
    painter.fillRect(rect, background);
}

ParameterRulerPainter* makeParameterPainter(Parameter* parameter, ParameterRulerWidget* widget)
{
    return new ParameterRulerPainter(parameter, widget);
}

ParameterRulerPainter* makeTimelinePainter(Parameter* parameter, ParameterRulerWidget* widget)
{
    return new TimelineRulerPainter(parameter, widget);
}

} // namespace

// --- ParameterRulerPainter

ParameterRulerPainter::ParameterRulerPainter(Parameter* parameter, ParameterRulerWidget* widget)
    : QObject(widget)
    , mParameter(parameter)
{
    if (!parameter)
        return;
    connect(parameter, &Parameter::cursorPositionChanged, this, &ParameterRulerPainter::update);
    connect(parameter, &Parameter::playheadPositionChanged, this, &ParameterRulerPainter::update);
    // The playhead's mark shows while the event plays: a stop where the playhead stays takes it away.
    if (Event* shown = parameter->event())
        connect(shown, &Event::playStateChanged, this, &ParameterRulerPainter::update);
    if (Ruler* scale = parameter->ruler()) {
        connect(scale, &Ruler::scaleChanged, this, &ParameterRulerPainter::update);
        connect(scale, &Ruler::rangeChanged, this, &ParameterRulerPainter::update);
        connect(scale, &Ruler::gridChanged, this, &ParameterRulerPainter::update);
    }
}

ParameterRulerPainter::~ParameterRulerPainter() = default;

ParameterRulerWidget* ParameterRulerPainter::widget() const
{
    return qobject_cast<ParameterRulerWidget*>(QObject::parent());
}

const Ruler* ParameterRulerPainter::ruler() const
{
    Parameter* shown = parameter();
    return shown ? shown->ruler() : nullptr;
}

void ParameterRulerPainter::update()
{
    if (ParameterRulerWidget* owner = widget())
        owner->update();
}

void ParameterRulerPainter::updateEditorContext(EditorContext* context)
{
    if (context)
        connect(context, &EditorContext::snappedChanged, this, &ParameterRulerPainter::update, Qt::UniqueConnection);
}

bool ParameterRulerPainter::isVisibleValue(double value) const
{
    Q_UNUSED(value);
    return true;
}

double ParameterRulerPainter::startValue() const
{
    const Ruler* scale = ruler();
    return scale ? scale->minimum() : 0.0;
}

void ParameterRulerPainter::paintBackground(QPainter& painter, const QRectF& rect) const
{
    ParameterRulerWidget* owner = widget();
    fillParameterBarBackground(painter, rect, owner && !owner->bulkEditWatcher()->equivalentObjects().isEmpty());
}

double ParameterRulerPainter::pixelOf(double value) const
{
    const Ruler* scale = ruler();
    return scale ? (value + valueOffset() - scale->minimum()) / scale->scaleRatio() - mLeftPixel : 0.0;
}

double ParameterRulerPainter::endPixel() const
{
    const Ruler* scale = ruler();
    return scale ? (bandLength() + valueOffset() - scale->minimum()) / scale->scaleRatio() - mLeftPixel : 0.0;
}

double ParameterRulerPainter::valueAtPixel(const QPoint& point) const
{
    const Ruler* scale = ruler();
    if (!scale)
        return 0.0;
    const double value = scale->scaleRatio() * point.x() + scale->minimum();
    if (EditorSettings::instance()->snapToRuler()
        && !QApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        return scale->snap(std::max(value, scale->minimum()), false);
    return value;
}

void ParameterRulerPainter::setCursorFromPixel(int x)
{
    Parameter* shown = parameter();
    const Ruler* scale = ruler();
    if (!shown || !scale)
        return;
    const double value = qBound(scale->minimum(),
        (mLeftPixel + x) * scale->scaleRatio() + scale->minimum() - valueOffset(), scale->maximum());
    QList<Parameter*> targets;
    ParameterRulerWidget* owner = widget();
    if (owner && shown->rootParameter() == shown) {
        for (ManagedObject* object : owner->bulkEditWatcher()->equivalentObjects()) {
            if (auto* equivalent = qobject_cast<Parameter*>(object); equivalent && equivalent != shown)
                targets.append(equivalent);
        }
    }
    targets.append(shown);
    for (Parameter* target : qAsConst(targets))
        target->setCursorPositionFromRuntime(value);
}

void ParameterRulerPainter::paintRuler(QPainter& painter) const
{
    ParameterRulerWidget* owner = widget();
    const Ruler* scale = ruler();
    if (!owner || !scale || !owner->autoScrollDelegate())
        return;
    const QRectF r = owner->rect();
    const double c = std::trunc((startValue() - scale->minimum()) / scale->scaleRatio() - mLeftPixel);
    const double right = bandLength() < 0.0 ? r.right() + 1 : c + bandLength() / scale->scaleRatio();
    const QRectF band = QRectF(c, r.top(), right - c, r.height()).intersected(r);
    if (band.isEmpty())
        return;
    const double shift = std::floor(valueOffset() / scale->scaleRatio() + 0.5);
    painter.save();
    painter.setClipRect(band);
    paintBackground(painter, r);
    owner->paintTicks(painter, scale, band, shift);
    painter.restore();
}

void ParameterRulerPainter::paintCursorMarker(QPainter& painter, double x) const
{
    if (ParameterRulerWidget* owner = widget())
        owner->paintCursorMarker(painter, x);
}

void ParameterRulerPainter::paintCursors(QPainter& painter) const
{
    Parameter* shown = parameter();
    ParameterRulerWidget* owner = widget();
    const Ruler* scale = ruler();
    if (!shown || !owner || !scale)
        return;
    Parameter* root = shown->rootParameter();
    const auto pixel = [&](double value) { return std::floor(pixelOf(value)); };
    painter.save();
    const double cursor = shown->cursorPosition();
    if (root && root->activeCursorParameter() == shown && isVisibleValue(cursor)) {
        painter.setOpacity(double(0.3f));
        paintCursorMarker(painter, pixel(cursor));
    }
    painter.setOpacity(1.0);
    const double playhead = shown->playheadPosition();
    if (((root && root->activePlayheadParameter() == shown) || !restrictsPlayhead()) && isVisibleValue(playhead)
        && playheadLineShown(shown->event()))
        paintCursorMarker(painter, std::round(pixelOf(playhead)));
    EditorContext* context = editorContext();
    // The snap position is one of the widget's own axis.
    if (context && context->snappedObject() && shown == owner->parameter()
        && isVisibleValue(context->snappedPosition())) {
        const double x = pixel(context->snappedPosition());
        if (x <= owner->width() + 6) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(styleColor(QStringLiteral("ControlStrip.Selection")), 2));
            if (owner->autoScrollDelegate())
                painter.drawEllipse(QPointF(x, owner->height() - 3), 3, 3);
            else
                painter.drawLine(QPointF(x, 0), QPointF(x, owner->height()));
        }
    }
    painter.restore();
}

// --- ParameterRulerWidget

ParameterRulerWidget::ParameterRulerWidget(
    Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : ParameterRulerWidget(parameter, delegate, parent, &makeParameterPainter)
{
}

ParameterRulerWidget::ParameterRulerWidget(Parameter* parameter, TrackItemAutoScrollDelegate* delegate,
    QWidget* parent, ParameterRulerPainter* (*makePainter)(Parameter*, ParameterRulerWidget*))
    : QWidget(parent)
    , mParameter(parameter)
    , mDelegate(delegate)
    , mWatcher(new BulkEditWatcher(this))
{
    mWatcher->setTarget(parameter);
    if (!delegate)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, [this] { update(); });
    mPainter = makePainter(parameter, this);
    addChild(mPainter);
}

ParameterRulerWidget::~ParameterRulerWidget() = default;

void ParameterRulerWidget::updateBulkEditModel(BulkEditModel* model)
{
    mWatcher->setBulkEditModel(model);
}

double ParameterRulerWidget::valueAt(int x) const
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return 0.0;
    return qBound(
        scale->minimum(), scale->minimum() + (mLeftPixel + x) * scale->scaleRatio(), scale->maximum());
}

TrackItemAutoScrollDelegate* ParameterRulerWidget::autoScrollDelegate() const
{
    return mDelegate;
}

void ParameterRulerWidget::setLeftValue(int value)
{
    mLeftPixel = value;
    for (ParameterRulerPainter* each : painters()) {
        if (each)
            each->setLeftPixel(value);
    }
    update();
    if (mPressing)
        dragAt(mLastMousePosition);
}

void ParameterRulerWidget::dragAt(const QPoint& pos)
{
    mLastMousePosition = pos;
    if (mDelegate)
        mDelegate->updateForPosition(QPointF(mLeftPixel + pos.x(), 0));
    setCursorFromPixel(pos);
}

void ParameterRulerWidget::setCursorFromPixel(const QPoint& pos)
{
    if (mPainter)
        mPainter->setCursorFromPixel(pos.x());
}

void ParameterRulerWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    beginCursorDrag();
    mPressing = true;
    if (mDelegate)
        mDelegate->setActive(true);
    dragAt(event->pos());
}

void ParameterRulerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        dragAt(event->pos());
}

void ParameterRulerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mPressing)
        return;
    mPressing = false;
    if (mDelegate)
        mDelegate->setActive(false);
    endCursorDrag();
}

void ParameterRulerWidget::paintCursorMarker(QPainter& painter, double x) const
{
    if (x > width() + CursorImageWidth)
        return;
    painter.setPen(styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor")));
    if (!mDelegate) {
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));
        return;
    }
    painter.drawLine(QPointF(x + 0.5, CursorImageHeight), QPointF(x + 0.5, height()));
    painter.drawPixmap(int(x) - CursorImageWidth / 2, 0, cursorImage());
}

void ParameterRulerWidget::paintTicks(
    QPainter& painter, const Ruler* scale, const QRectF& widgetBand, double shift) const
{
    painter.save();
    painter.setClipRect(widgetBand, Qt::IntersectClip);
    painter.translate(shift - mLeftPixel, 0);
    const QRectF band = widgetBand.translated(mLeftPixel - shift, 0);
    const int h = painter.fontMetrics().height() + 2;
    painter.setPen(QColor(0, 0, 0, 48));
    scale->drawGrid(&painter, QRectF(band.left(), band.top() + 2, band.width(), h), 50);
    scale->drawGrid(
        &painter, QRectF(band.left(), band.top() + h + 3, band.width(), band.height() - h - 3), 10);
    painter.setPen(styleColor(QStringLiteral("EventEditor.ParameterBar.Text")));
    scale->drawLabels(&painter, QRectF(band.left(), band.top() + h, band.width(), band.height() - h));
    painter.restore();
}

void ParameterRulerWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QList<ParameterRulerPainter*> shown = painters();
    for (ParameterRulerPainter* each : shown) {
        if (each)
            each->paintRuler(painter);
    }
    for (ParameterRulerPainter* each : shown) {
        if (each)
            each->paintCursors(painter);
    }
}

// --- TimelineRulerPainter

TimelineRulerPainter::TimelineRulerPainter(Parameter* timeline, ParameterRulerWidget* widget)
    : ParameterRulerPainter(timeline, widget)
{
}

void TimelineRulerPainter::setTransitionMarker(Marker* marker)
{
    mTransitionMarker.reset(marker);
    update();
}

bool TimelineRulerPainter::isVisibleValue(double value) const
{
    return !mTransitionMarker || value <= mTransitionMarker->position();
}

// --- TransitionRulerPainter

TransitionRulerPainter::TransitionRulerPainter(Marker* marker, Parameter* parameter, ParameterRulerWidget* widget)
    : ParameterRulerPainter(parameter, widget)
    , mMarker(marker)
    , mAnimation(new QTimeLine(400, this))
{
    mAnimation->setEasingCurve(QEasingCurve::OutCurve);
    mAnimation->setFrameRange(0, 1000);
    connect(mAnimation, &QTimeLine::valueChanged, this, &TransitionRulerPainter::advanceAnimation);
    const auto close = [this](bool visible) {
        if (!visible)
            animateCloseAndDelete();
    };
    // A transition timeline that goes folds away.
    const auto gone = [this](TransitionTimeline* timeline) {
        if (!timeline)
            animateCloseAndDelete();
    };
    if (auto* point = qobject_cast<TransitionMarker*>(marker)) {
        connect(point, &TransitionMarker::uiTransitionTimelineVisibleChanged, this, close);
        connect(point, &TransitionMarker::transitionTimelineChanged, this, gone);
    } else if (auto* region = qobject_cast<TransitionRegion*>(marker)) {
        connect(region, &TransitionRegion::uiTransitionTimelineVisibleChanged, this, close);
        connect(region, &TransitionRegion::transitionTimelineChanged, this, gone);
    }
    if (TransitionTimeline* timeline = transitionTimeline()) {
        connect(timeline, &Parameter::lengthChanged, this, &TransitionRulerPainter::advanceAnimation);
        connect(timeline, &QObject::destroyed, this, &TransitionRulerPainter::animateCloseAndDelete);
    }
}

TransitionTimeline* TransitionRulerPainter::transitionTimeline() const
{
    return transitionTimelineOf(mMarker);
}

double TransitionRulerPainter::progress() const
{
    return mAnimation->currentValue();
}

double TransitionRulerPainter::ownerPosition() const
{
    TransitionTimeline* timeline = transitionTimeline();
    return timeline ? timeline->ownerPosition() : (mMarker ? mMarker->position() : 0.0);
}

double TransitionRulerPainter::transitionLength() const
{
    TransitionTimeline* timeline = transitionTimeline();
    return timeline ? timeline->timelineLength() : 0.0;
}

double TransitionRulerPainter::destinationOffset() const
{
    TransitionTimeline* timeline = transitionTimeline();
    // The timeline resumes at the destination plus the lead-out.
    return timeline ? timeline->destinationOffset() : 0.0;
}

void TransitionRulerPainter::animate()
{
    mAnimation->setDirection(QTimeLine::Forward);
    mAnimation->setDuration(400);
    if (mAnimation->state() != QTimeLine::Running)
        mAnimation->start();
    advanceAnimation();
}

void TransitionRulerPainter::animateCloseAndDelete()
{
    mAnimation->setDirection(QTimeLine::Backward);
    mAnimation->setDuration(200);
    connect(mAnimation, &QTimeLine::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    if (mAnimation->state() != QTimeLine::Running) {
        // A closed band that never opened has nothing to animate.
        if (mAnimation->currentValue() <= 0.0)
            deleteLater();
        else
            mAnimation->start();
    }
    advanceAnimation();
}

void TransitionRulerPainter::advanceAnimation()
{
    update();
}

// --- TransitionTimelineRulerPainter

TransitionTimelineRulerPainter::TransitionTimelineRulerPainter(Marker* marker, ParameterRulerWidget* widget)
    : TransitionRulerPainter(marker, transitionTimelineOf(marker), widget)
{
}

bool TransitionTimelineRulerPainter::isVisibleValue(double value) const
{
    return value <= progress() * transitionLength();
}

void TransitionTimelineRulerPainter::paintBackground(QPainter& painter, const QRectF& rect) const
{
    const Ruler* scale = ruler();
    if (!scale)
        return;
    const double start = (ownerPosition() - scale->minimum()) / scale->scaleRatio() - leftPixel();
    const QRectF band(start, rect.top(), std::max(0.0, endPixel() - start), rect.height());
    QLinearGradient green(0, 0, 0, rect.height());
    green.setColorAt(0, QColor(140, 217, 45, 255));
    green.setColorAt(1, QColor(115, 179, 37, 255));
    painter.fillRect(band, green);
    painter.save();
    painter.setOpacity(0.1);
    painter.fillRect(band, Qt::black);
    painter.setOpacity(0.7);
    QLinearGradient left(band.left(), 0, band.left() + 12, 0);
    left.setColorAt(0, QColor(0, 0, 0, 255));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(band.left(), band.top(), std::min(12.0, band.width()), band.height()), left);
    QLinearGradient right(band.right() - 12, 0, band.right(), 0);
    right.setColorAt(0, QColor(0, 0, 0, 0));
    right.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(
        QRectF(std::max(band.left(), band.right() - 12), band.top(), std::min(12.0, band.width()), band.height()), right);
    painter.restore();
}

// --- TransitionDestinationRulerPainter

TransitionDestinationRulerPainter::TransitionDestinationRulerPainter(
    Marker* marker, Parameter* timeline, ParameterRulerWidget* widget)
    : TransitionRulerPainter(marker, timeline, widget)
{
}

bool TransitionDestinationRulerPainter::isVisibleValue(double value) const
{
    return value >= ownerPosition() + progress() * transitionLength() - valueOffset();
}

double TransitionDestinationRulerPainter::startValue() const
{
    // Where the band ends: the timeline resumes there.
    return ownerPosition() + progress() * transitionLength();
}

// --- TimelineRulerWidget

TimelineRulerWidget::TimelineRulerWidget(
    Parameter* timeline, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : ParameterRulerWidget(timeline, delegate, parent, &makeTimelinePainter)
{
    if (auto* axis = qobject_cast<Timeline*>(timeline)) {
        connect(axis, &Timeline::markerAdded, this, &TimelineRulerWidget::connectToMarker);
        connect(axis, &Timeline::markerRemoved, this, &TimelineRulerWidget::disconnectFromMarker);
        for (Marker* marker : axis->markers())
            connectToMarker(marker);
    }
    setMouseTracking(true);
}

TimelineRulerWidget::~TimelineRulerWidget()
{
    // The painters go with the base widget, after this part: their destruction must not call
    // back into it.
    for (TransitionRulerPainter* painter :
        { static_cast<TransitionRulerPainter*>(mTransitionPainter.data()), static_cast<TransitionRulerPainter*>(mDestinationPainter.data()) }) {
        if (painter)
            disconnect(painter, nullptr, this, nullptr);
    }
}

TimelineRulerPainter* TimelineRulerWidget::timelinePainter() const
{
    return static_cast<TimelineRulerPainter*>(painter());
}

QList<ParameterRulerPainter*> TimelineRulerWidget::painters() const
{
    QList<ParameterRulerPainter*> shown { painter() };
    if (mDestinationPainter)
        shown.append(mDestinationPainter.data());
    if (mTransitionPainter)
        shown.append(mTransitionPainter.data());
    return shown;
}

void TimelineRulerWidget::connectToMarker(Marker* marker)
{
    if (auto* point = qobject_cast<TransitionMarker*>(marker))
        connect(point, &TransitionMarker::uiTransitionTimelineVisibleChanged, this,
            &TimelineRulerWidget::showTransitionTimelineForSender, Qt::UniqueConnection);
    else if (auto* region = qobject_cast<TransitionRegion*>(marker))
        connect(region, &TransitionRegion::uiTransitionTimelineVisibleChanged, this,
            &TimelineRulerWidget::showTransitionTimelineForSender, Qt::UniqueConnection);
    else
        return;
    if (isTransitionTimelineShown(marker))
        showTransitionTimelineFor(marker);
}

void TimelineRulerWidget::disconnectFromMarker(Marker* marker)
{
    if (marker)
        disconnect(marker, nullptr, this, nullptr);
}

void TimelineRulerWidget::showTransitionTimelineForSender(bool visible)
{
    if (visible)
        showTransitionTimelineFor(sender());
}

void TimelineRulerWidget::showTransitionTimelineFor(QObject* object)
{
    auto* marker = qobject_cast<Marker*>(object);
    if (!marker || !transitionTimelineOf(marker))
        return;
    // One band at a time: the next waits until the shown one has closed.
    if (mTransitionPainter) {
        mPendingTransition.reset(marker);
        return;
    }
    if (Ruler* main = parameter() ? parameter()->ruler() : nullptr) {
        // The band is drawn at the timeline's own scale.
        Ruler* own = transitionTimelineOf(marker)->ruler();
        if (own && own != main) {
            own->setScaleRatio(main->scaleRatio());
            connect(main, &Ruler::scaleChanged, own, &Ruler::setScaleRatio, Qt::UniqueConnection);
        }
    }
    mTransitionPainter = new TransitionTimelineRulerPainter(marker, this);
    mTransitionPainter->setLeftPixel(leftValue());
    addChild(mTransitionPainter);
    connect(mTransitionPainter, &QObject::destroyed, this,
        &TimelineRulerWidget::showTransitionTimelineForPendingTransition);
    mTransitionPainter->animate();
    mDestinationPainter = new TransitionDestinationRulerPainter(marker, parameter(), this);
    mDestinationPainter->setLeftPixel(leftValue());
    addChild(mDestinationPainter);
    mDestinationPainter->animate();
    timelinePainter()->setTransitionMarker(marker);
    update();
}

void TimelineRulerWidget::showTransitionTimelineForPendingTransition(QObject* closed)
{
    Q_UNUSED(closed);
    timelinePainter()->setTransitionMarker(nullptr);
    Marker* pending = mPendingTransition;
    mPendingTransition.reset();
    if (pending)
        showTransitionTimelineFor(pending);
    update();
}

double TimelineRulerWidget::bandStartPixel() const
{
    return mTransitionPainter ? mTransitionPainter->pixelOf(0.0) : 0.0;
}

double TimelineRulerWidget::bandEndPixel() const
{
    return mTransitionPainter ? mTransitionPainter->endPixel() : 0.0;
}

QRect TimelineRulerWidget::transitionHandle() const
{
    return mTransitionPainter ? QRect(int(bandEndPixel() - 5), 0, 10, height()) : QRect();
}

void TimelineRulerWidget::setCursorFromPixel(const QPoint& pos)
{
    if (mResizingTransition) {
        updateTransitionTimelineLength();
        return;
    }
    if (mTransitionPainter && pos.x() >= bandStartPixel() && pos.x() <= bandEndPixel()) {
        mTransitionPainter->setCursorFromPixel(pos.x());
        return;
    }
    if (mTransitionPainter && mDestinationPainter && pos.x() > bandEndPixel()) {
        mDestinationPainter->setCursorFromPixel(pos.x());
        return;
    }
    ParameterRulerWidget::setCursorFromPixel(pos);
}

void TimelineRulerWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mTransitionPainter
        && transitionHandle().contains(event->pos())) {
        mResizingTransition = 1;
        if (TrackItemAutoScrollDelegate* delegate = autoScrollDelegate()) {
            delegate->setActive(true);
            // The resize goes on while the view auto-scrolls.
            mResizeTimer = connect(delegate->timer(), &QTimer::timeout, this,
                &TimelineRulerWidget::updateTransitionTimelineLength);
        }
        dragAt(event->pos());
        return;
    }
    ParameterRulerWidget::mousePressEvent(event);
}

void TimelineRulerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!mResizingTransition) {
        if (mTransitionPainter && transitionHandle().contains(event->pos()))
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    }
    ParameterRulerWidget::mouseMoveEvent(event);
}

void TimelineRulerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mResizingTransition) {
        ParameterRulerWidget::mouseReleaseEvent(event);
        return;
    }
    if (mTransitionPainter)
        resizeTransition(event->pos(), true);
    mResizingTransition = 0;
    if (TrackItemAutoScrollDelegate* delegate = autoScrollDelegate())
        delegate->setActive(false);
    disconnect(mResizeTimer);
}

void TimelineRulerWidget::updateTransitionTimelineLength()
{
    if (mTransitionPainter)
        resizeTransition(lastMousePosition(), false);
}

void TimelineRulerWidget::resizeTransition(const QPoint& pos, bool commit)
{
    TransitionTimeline* timeline = mTransitionPainter ? mTransitionPainter->transitionTimeline() : nullptr;
    const Ruler* scale = parameter() ? parameter()->ruler() : nullptr;
    if (!timeline || !scale)
        return;
    UndoMacroScope scope(QStringLiteral("Resize Transition"),
        new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
    const int local = pos.x() - int(std::floor(bandStartPixel()));
    const double value = mTransitionPainter->valueAtPixel(QPoint(local, 0));
    if (local > 2 * QApplication::startDragDistance()) {
        timeline->setLength(value);
        if (commit)
            timeline->adjustLengthToFitContents();
    } else if (commit) {
        timeline->deleteObject();
    } else {
        // One pixel's worth keeps the band visible while the drag goes on.
        timeline->setLength(scale->scaleRatio());
    }
}

void TimelineRulerWidget::beginCursorDrag()
{
    Event* shown = parameter() ? parameter()->event() : nullptr;
    RuntimeEvent* twin = shown ? shown->runtimeEvent() : nullptr;
    if (twin && !mPaused) {
        twin->beginPauseAction();
        mPaused = true;
    }
}

void TimelineRulerWidget::endCursorDrag()
{
    Event* shown = parameter() ? parameter()->event() : nullptr;
    RuntimeEvent* twin = shown ? shown->runtimeEvent() : nullptr;
    if (twin && mPaused)
        twin->endPauseAction();
    mPaused = false;
}
