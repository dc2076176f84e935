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

ParameterRulerWidget::ParameterRulerWidget(
    Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : QWidget(parent)
    , mParameter(parameter)
    , mDelegate(delegate)
    , mWatcher(new BulkEditWatcher(this))
{
    mWatcher->setTarget(parameter);
    if (!delegate)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto repaint = [this] { update(); };
    if (parameter) {
        connect(parameter, &Parameter::cursorPositionChanged, this, repaint);
        connect(parameter, &Parameter::playheadPositionChanged, this, repaint);
        if (Ruler* scale = parameter->ruler()) {
            connect(scale, &Ruler::scaleChanged, this, repaint);
            connect(scale, &Ruler::rangeChanged, this, repaint);
            connect(scale, &Ruler::gridChanged, this, repaint);
        }
    }
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, repaint);
}

ParameterRulerWidget::~ParameterRulerWidget() = default;

void ParameterRulerWidget::updateEditorContext(EditorContext* context)
{
    if (context)
        connect(
            context, &EditorContext::snappedChanged, this, [this] { update(); }, Qt::UniqueConnection);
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

void ParameterRulerWidget::updateBulkEditModel(BulkEditModel* model) { mWatcher->setBulkEditModel(model); }

void ParameterRulerWidget::setCursorFromPixel(const QPoint& pos)
{
    if (!mParameter)
        return;
    const double value = valueAt(pos.x());
    // A parameter that owns its cursor takes the cursors of its bulk-edit equivalents along; a transition
    // timeline's cursor is its own.
    QList<Parameter*> targets { mParameter.get() };
    if (!qobject_cast<TransitionTimeline*>(mParameter.get())) {
        for (ManagedObject* object : mWatcher->equivalentObjects()) {
            auto* equivalent = qobject_cast<Parameter*>(object);
            if (equivalent && !targets.contains(equivalent))
                targets.append(equivalent);
        }
    }
    for (Parameter* target : qAsConst(targets))
        target->setCursorPositionFromRuntime(value);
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
    painter.setClipRect(widgetBand);
    painter.translate(shift - mLeftPixel, 0);
    const QRectF band = widgetBand.translated(mLeftPixel - shift, 0);
    const int h = painter.fontMetrics().height() + 2;
    painter.setPen(QColor(0, 0, 0, 48));
    scale->drawGrid(&painter, QRectF(band.left(), band.top() + 2, band.width(), h), 50);
    scale->drawGrid(
        &painter, QRectF(band.left(), band.top() + h + 3, band.width(), band.height() - h - 3), 10);
    painter.setPen(Qt::black);
    scale->drawLabels(&painter, QRectF(band.left(), band.top() + h, band.width(), band.height() - h));
    painter.restore();
}

void ParameterRulerWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return;
    const bool tinted = !mWatcher->equivalentObjects().isEmpty();
    if (mDelegate) {
        QLinearGradient background(0, 0, 0, height());
        background.setColorAt(0,
            selectionTint(
                styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StartColor")), tinted));
        background.setColorAt(1,
            selectionTint(
                styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StopColor")), tinted));
        painter.fillRect(rect(), background);
        paintTicks(painter, scale, rect(), 0.0);
    }
    const auto pixel = [&](double value) { return std::floor(scale->pixelOf(value)) - mLeftPixel; };
    paintCursorMarker(painter, pixel(mParameter->cursorPosition()));
    if (playheadLineShown(mParameter->event()))
        paintCursorMarker(painter, std::round(scale->pixelOf(mParameter->playheadPosition())) - mLeftPixel);
    if (EditorContext* context = editorContext(); context && context->snappedObject()) {
        const double x = pixel(context->snappedPosition());
        if (x <= width() + 6) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(styleColor(QStringLiteral("ControlStrip.Selection")), 2));
            if (mDelegate)
                painter.drawEllipse(QPointF(x, height() - 3), 3, 3);
            else
                painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }
}

// --- TransitionRulerPainter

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

} // namespace

TransitionRulerPainter::TransitionRulerPainter(Marker* marker, bool destination, QWidget* parent)
    : QObject(parent)
    , mMarker(marker)
    , mAnimation(new QTimeLine(400, this))
    , mDestination(destination)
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
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        widget->update();
}

// --- TimelineRulerWidget

TimelineRulerWidget::TimelineRulerWidget(
    Parameter* timeline, TrackItemAutoScrollDelegate* delegate, QWidget* parent)
    : ParameterRulerWidget(timeline, delegate, parent)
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
    for (TransitionRulerPainter* painter : { mTransitionPainter.data(), mDestinationPainter.data() }) {
        if (painter)
            disconnect(painter, nullptr, this, nullptr);
    }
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
    mTransitionPainter = new TransitionRulerPainter(marker, false, this);
    connect(mTransitionPainter, &QObject::destroyed, this,
        &TimelineRulerWidget::showTransitionTimelineForPendingTransition);
    mTransitionPainter->animate();
    mDestinationPainter = new TransitionRulerPainter(marker, true, this);
    mDestinationPainter->animate();
    mTransitionMarker.reset(marker);
    update();
}

void TimelineRulerWidget::showTransitionTimelineForPendingTransition(QObject* closed)
{
    Q_UNUSED(closed);
    mTransitionMarker.reset();
    Marker* pending = mPendingTransition;
    mPendingTransition.reset();
    if (pending)
        showTransitionTimelineFor(pending);
    update();
}

double TimelineRulerWidget::pixelOfValue(double value) const
{
    const Ruler* scale = parameter() ? parameter()->ruler() : nullptr;
    return scale ? scale->pixelOf(value) - leftValue() : 0.0;
}

double TimelineRulerWidget::bandStartPixel() const
{
    return mTransitionPainter ? pixelOfValue(mTransitionPainter->ownerPosition()) : 0.0;
}

double TimelineRulerWidget::bandEndPixel() const
{
    if (!mTransitionPainter)
        return 0.0;
    return pixelOfValue(mTransitionPainter->ownerPosition()
        + mTransitionPainter->progress() * mTransitionPainter->transitionLength());
}

QRect TimelineRulerWidget::transitionHandle() const
{
    return mTransitionPainter ? QRect(int(bandEndPixel() - 5), 0, 10, height()) : QRect();
}

void TimelineRulerWidget::paintEvent(QPaintEvent* event)
{
    if (!mTransitionPainter || !mDestinationPainter || !autoScrollDelegate()) {
        ParameterRulerWidget::paintEvent(event);
        return;
    }
    const Ruler* scale = parameter() ? parameter()->ruler() : nullptr;
    TransitionTimeline* timeline = mTransitionPainter->transitionTimeline();
    if (!scale || !timeline || !timeline->ruler()) {
        ParameterRulerWidget::paintEvent(event);
        return;
    }
    // The timeline up to the transition, the timeline resumed after the band, then the band.
    const double start = bandStartPixel();
    const double end = bandEndPixel();
    ParameterRulerWidget::paintEvent(event);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const double a = mDestinationPainter->progress();
    const double shift = -(a * mDestinationPainter->destinationOffset()) / scale->scaleRatio();
    const QRectF resumed(end, 0, std::max(0.0, width() - end), height());
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StartColor")));
    background.setColorAt(1, styleColor(QStringLiteral("EventEditor.ParameterBar.Background.StopColor")));
    painter.fillRect(resumed, background);
    paintTicks(painter, scale, resumed, shift);

    const QRectF band(start, 0, std::max(0.0, end - start), height());
    QLinearGradient green(0, 0, 0, height());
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
    painter.fillRect(QRectF(band.left(), 0, std::min(12.0, band.width()), height()), left);
    QLinearGradient right(band.right() - 12, 0, band.right(), 0);
    right.setColorAt(0, QColor(0, 0, 0, 0));
    right.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(
        QRectF(std::max(band.left(), band.right() - 12), 0, std::min(12.0, band.width()), height()), right);
    painter.restore();
    // The transition timeline's own axis from 0 at the band's start.
    paintTicks(painter, timeline->ruler(), band, start + leftValue() - timeline->ruler()->pixelOf(0.0));
}

void TimelineRulerWidget::setCursorFromPixel(const QPoint& pos)
{
    if (mResizingTransition) {
        updateTransitionTimelineLength();
        return;
    }
    const Ruler* scale = parameter() ? parameter()->ruler() : nullptr;
    if (mTransitionPainter && scale) {
        TransitionTimeline* timeline = mTransitionPainter->transitionTimeline();
        if (timeline && pos.x() >= bandStartPixel() && pos.x() <= bandEndPixel()) {
            const double value = (pos.x() - bandStartPixel()) * scale->scaleRatio();
            timeline->setCursorPositionFromRuntime(qBound(0.0, value, timeline->timelineLength()));
            return;
        }
        if (mDestinationPainter && pos.x() > bandEndPixel()) {
            const double shift = mDestinationPainter->progress() * mDestinationPainter->destinationOffset();
            parameter()->setCursorPositionFromRuntime(
                qBound(scale->minimum(), valueAt(pos.x()) + shift, scale->maximum()));
            return;
        }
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
    const double local = pos.x() - std::floor(bandStartPixel());
    double value = scale->scaleRatio() * local;
    if (EditorSettings::instance()->snapToRuler()
        && !QApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        value = timeline->ruler() ? timeline->ruler()->snap(std::max(value, 0.0), false) : value;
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
