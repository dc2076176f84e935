/*
 * Shows a parameter's tracks in a scrolling, zoomable view and opens a transition timeline between
 * the rows before and after a marker. Zooming sets the ruler's scale ratio, in axis units per
 * pixel, and its scaleChanged signal resizes the containers. While a transition is open,
 * mAnimation drives layoutTransitionWidgets; destroying the transition container leads to
 * clearTransitionWidgets, which restores the plain layout and starts a waiting marker. Track
 * widgets paint background and grid and pass drags to an auto-scroll delegate, whose registry lets
 * followCursor yield to a drag in the same window.
 */
#include "EventEditor/TrackGraphicsView.h"

#include "AppStyleProperties.h"
#include "EditorSettings.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Timeline.h"
#include "Model/Track.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "ProfilerSession.h"

#include <QApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionGraphicsItem>
#include <QTimeLine>
#include <QWheelEvent>

#include <cmath>

// A ProfilerSession shows its line even when it is not playing; a null event shows none.
bool playheadLineShown(const Event* event)
{
    return event && (event->isPlaying() || qobject_cast<const ProfilerSession*>(event));
}

namespace {

// A function-local static is built on first use, so it exists before the first delegate registers.
// Constructor and destructor keep it free of dangling pointers.
QSet<TrackItemAutoScrollDelegate*>& autoScrollRegistry()
{
    static QSet<TrackItemAutoScrollDelegate*> delegates;
    return delegates;
}

constexpr int AutoScrollMargin = 75;
constexpr int AutoScrollInterval = 25;
constexpr int OpenDuration = 400;
constexpr int CloseDuration = 200;

// Null for a null marker as well as for one that owns no transition, so callers test the result
// alone.
TransitionOwner* transitionOwnerOf(Marker* marker)
{
    return dynamic_cast<TransitionOwner*>(marker);
}

} // namespace

// --- TrackItemAutoScrollDelegate

TrackItemAutoScrollDelegate::TrackItemAutoScrollDelegate(QObject* parent)
    : QObject(parent)
    , mView(qobject_cast<QGraphicsView*>(parent))
{
    autoScrollRegistry().insert(this);
    connect(&mTimer, &QTimer::timeout, this, &TrackItemAutoScrollDelegate::applyAutoScroll);
}

TrackItemAutoScrollDelegate::~TrackItemAutoScrollDelegate()
{
    autoScrollRegistry().remove(this);
}

void TrackItemAutoScrollDelegate::setActive(bool active)
{
    mActive = active;
    updateTimer();
}

// The event's widget is the viewport the mouse is over, and its parent is the view to scroll.
// Without one, the delegate keeps the view it had, possibly none, and updateForPosition then does
// nothing.
void TrackItemAutoScrollDelegate::start(QGraphicsSceneMouseEvent* event)
{
    mActive = true;
    updateTimer();
    QWidget* port = event ? event->widget() : nullptr;
    if (auto* view = port ? qobject_cast<QGraphicsView*>(port->parentWidget()) : nullptr)
        mView = view;
}

// Forgets the view as well, so a later drag has to go through start() again to get one;
// setActive() alone does not supply it.
void TrackItemAutoScrollDelegate::stop()
{
    mActive = false;
    updateTimer();
    mView = nullptr;
}

// The step depends on how far out the pointer is. With 0 to 1000 visible, x = 940 is within 75 of
// the right edge and gives 5, x = 1010 is outside and gives 25, and the left side mirrors this
// with negative steps. At one step per 25 ms that is 200 or 1000 a second.
void TrackItemAutoScrollDelegate::updateForPosition(const QPointF& scenePos)
{
    if (!mActive || !mView)
        return;
    const QRectF visible = mView->mapToScene(mView->viewport()->rect()).boundingRect();
    if (scenePos.x() > visible.right() - AutoScrollMargin)
        mStep = scenePos.x() > visible.right() ? 25 : 5;
    else if (scenePos.x() < visible.left() + AutoScrollMargin)
        mStep = scenePos.x() < visible.left() ? -25 : -5;
    else
        mStep = 0;
    updateTimer();
}

void TrackItemAutoScrollDelegate::updateTimer()
{
    // A running timer is left alone: starting it again on each mouse move would restart the
    // interval and could hold off the timeout for as long as the mouse keeps moving.
    if (!mTimer.isActive() && mActive && mStep != 0)
        mTimer.start(AutoScrollInterval);
    else if (mTimer.isActive() && (!mActive || mStep == 0))
        mTimer.stop();
}

// Checks the button itself, so scrolling ends even if the release never reached the code that
// calls stop().
void TrackItemAutoScrollDelegate::applyAutoScroll()
{
    if (QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        if (mView)
            mView->horizontalScrollBar()->setValue(mView->horizontalScrollBar()->value() + mStep);
        return;
    }
    mActive = false;
    updateTimer();
}

// Keeps the scene position x in sight, unless a drag is already scrolling a view in the same
// window, where the two would pull against each other.
void TrackItemAutoScrollDelegate::followCursor(QGraphicsView* view, double x)
{
    if (!view)
        return;
    for (TrackItemAutoScrollDelegate* delegate : qAsConst(autoScrollRegistry())) {
        if (delegate->mActive && delegate->mView && delegate->mView->window() == view->window())
            return;
    }
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    const double width = view->viewport()->width();
    QScrollBar* bar = view->horizontalScrollBar();
    // Out of sight, x is centred: 2000 in a viewport 800 wide scrolls to 1600. Inside a margin the
    // view moves just enough to restore the 75 pixels: with 1200 to 2000 visible, x = 1950 scrolls
    // to 1225. Scroll bar values are taken as scene positions here.
    if (x < visible.left() || x > visible.right())
        bar->setValue(int(x - std::floor(width * 0.5)));
    else if (x > visible.right() - AutoScrollMargin)
        bar->setValue(int(x + AutoScrollMargin - width));
    else if (x < visible.left() + AutoScrollMargin)
        bar->setValue(int(x - AutoScrollMargin));
}

// --- TrackGraphicsView

TrackGraphicsView::TrackGraphicsView(Parameter* parameter, QWidget* parent)
    : GraphicsViewWithExpandingSceneWidget(Qt::Horizontal, parent)
    , mParameter(parameter)
{
    setWidget(new QGraphicsWidget);
    setStyleSheet(appStyleString(QStringLiteral("EventEditor.MultiTrack.StyleSheet")));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    // The view paints every pixel of its viewport itself (drawBackground), so a scroll moves the
    // picture and draws only the columns it uncovers, and nothing under the view is drawn again:
    // a following playhead scrolls the view many times a second.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    mAnimation = new QTimeLine(OpenDuration, this);
    mAnimation->setEasingCurve(QEasingCurve::OutCurve);
    // A close that has run its course takes the transition's rows away.
    connect(mAnimation, &QTimeLine::finished, this, [this] {
        if (mAnimation->direction() == QTimeLine::Backward && mTransitionContainer)
            mTransitionContainer->deleteLater();
    });
    if (Ruler* scale = ruler()) {
        connect(scale, &Ruler::scaleChanged, this, &TrackGraphicsView::resizeContainerWidgetsToScale);
        connect(scale, &Ruler::rangeChanged, this, &TrackGraphicsView::resizeContainerWidgetsToScale);
    }
}

TrackGraphicsView::~TrackGraphicsView()
{
    // The scene and its items go with the widget's children, after this view's members.
    if (mTransitionContainer)
        disconnect(mTransitionContainer.data(), nullptr, this, nullptr);
    if (mDestinationContainer)
        disconnect(mDestinationContainer.data(), nullptr, this, nullptr);
}

TrackContainerGraphicsWidget* TrackGraphicsView::transitionTimelineContainer() const
{
    return mTransitionContainer.data();
}

TrackContainerGraphicsWidget* TrackGraphicsView::transitionDestinationContainer() const
{
    return mDestinationContainer.data();
}

Event* TrackGraphicsView::parameterEvent() const
{
    return mParameter ? mParameter->event() : nullptr;
}

Ruler* TrackGraphicsView::ruler() const
{
    return mParameter ? mParameter->ruler() : nullptr;
}

// The container gets its width first, and the scene widget is then sized with the container's
// preferred height. Later geometry changes of the container update the scene widget through the
// connection.
void TrackGraphicsView::initContainerWidget()
{
    mContainer = createContainerWidget();
    addChild(mContainer);
    connect(mContainer, &QGraphicsWidget::geometryChanged, this, &TrackGraphicsView::resizeSceneWidgetToScale);
    scene()->addItem(mContainer);
    resizeContainerWidgetsToScale();
    resizeSceneWidgetToScale();
}

// The ratio at which the whole range fills the viewport, which zoomBy also uses as the limit for
// zooming out. A range of 60 in 600 pixels gives 0.1.
double TrackGraphicsView::fitScaleRatio() const
{
    const Ruler* scale = ruler();
    // At least 1, so a view that has no width yet does not cause a division by zero.
    const int width = std::max(1, viewport()->width());
    if (!scale)
        return 1.0;
    // The destination rows' shift is in pixels; multiplying by the ratio turns it back into axis
    // units, so that a transition pushing them right is included in the fit.
    const double destination = mDestinationContainer ? mDestinationContainer->x() * scale->scaleRatio() : 0.0;
    return (destination + scale->maximum() - scale->minimum()) / width;
}

void TrackGraphicsView::zoomToFit()
{
    if (Ruler* scale = ruler())
        scale->setScaleRatio(fitScaleRatio());
}

void TrackGraphicsView::handleWheel(QWheelEvent* event, const QPointF& scenePoint)
{
    // Qt reports 120 units for one notch of an ordinary wheel, so a notch is one step;
    // fine-grained devices give fractions.
    double stepsX = event->angleDelta().x() / 120.0;
    double stepsY = event->angleDelta().y() / 120.0;
    if (event->modifiers().testFlag(Qt::AltModifier)) {
        // With Alt the platform reports a vertical wheel as a horizontal delta.
        zoomAtScenePoint(stepsX != 0.0 ? stepsX : stepsY, scenePoint);
        return;
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier))
        std::swap(stepsX, stepsY);
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    horizontal->setValue(horizontal->value() - int(stepsX * horizontal->singleStep()));
    vertical->setValue(vertical->value() - int(stepsY * vertical->singleStep()));
}

// Keeps the axis value under the pointer at the same viewport position, unless the view is
// following playback, in which case the playhead is held instead.
void TrackGraphicsView::zoomAtScenePoint(double steps, const QPointF& scenePoint)
{
    Event* shown = parameterEvent();
    EditorSettings* settings = EditorSettings::instance();
    if (shown && shown->isPlaying() && settings && settings->followCursor()) {
        zoomAtPlayhead(steps);
        return;
    }
    const Ruler* scale = ruler();
    if (!scale)
        return;
    // Both values are read before the zoom, as changing the ratio resizes the scene. With ratio
    // 0.1 and minimum 0, scene x 500 is value 50; if it sits at viewport x 200 and the ratio
    // becomes 0.05, the value moves to 1000 and the bar is set to 800.
    const double viewportX = mapFromScene(scenePoint).x();
    const double value = scenePoint.x() * scale->scaleRatio() + scale->minimum();
    zoomBy(steps);
    horizontalScrollBar()->setValue(
        int(std::lround((value - scale->minimum()) / scale->scaleRatio() - viewportX)));
}

void TrackGraphicsView::zoomAtPlayhead(double steps)
{
    const Ruler* scale = ruler();
    if (!scale || !mParameter)
        return;
    // Evaluated once before and once after the zoom, with the ratio then in force; the bar moves
    // by the difference, so the playhead stays where it was on screen.
    const auto playheadX = [&] {
        const double sceneX = std::round((mParameter->playheadPosition() - scale->minimum()) / scale->scaleRatio());
        return mapFromScene(QPointF(sceneX, 0)).x();
    };
    const int before = playheadX();
    zoomBy(steps);
    const int after = playheadX();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + after - before);
}

// Smaller ratios are closer zooms. One step in halves the ratio and one step out doubles it, so
// 0.1 goes to 0.05 and back; two steps at once divide or multiply by 3.
void TrackGraphicsView::zoomBy(double steps)
{
    Ruler* scale = ruler();
    // Zero needs its own exit: in the branch for zooming out it would still clamp the ratio to the
    // fitting one and could change the zoom.
    if (!scale || steps == 0.0)
        return;
    double ratio = scale->scaleRatio();
    if (steps > 0)
        ratio = std::max(ratio / (steps + 1.0), scale->minimumScaleRatio());
    else
        ratio = std::min((std::abs(steps) + 1.0) * ratio, fitScaleRatio());
    scale->setScaleRatio(ratio);
}

namespace {

// Equal minimum and maximum widths pin the container, so its contents cannot stretch or shrink it
// away from the ruler's scale. The height is left to the rows' preferred size.
void fixContainerWidth(QGraphicsWidget* container, double width)
{
    const double height = container->effectiveSizeHint(Qt::PreferredSize).height();
    container->setMinimumWidth(width);
    container->setMaximumWidth(width);
    container->resize(width, height);
}

} // namespace

// Reads the x positions of the transition and destination containers, so these have to be placed
// first, as layoutTransitionWidgets does.
void TrackGraphicsView::resizeContainerWidgetsToScale()
{
    const Ruler* scale = ruler();
    if (!mContainer || !scale)
        return;
    const double width = (scale->maximum() - scale->minimum()) / scale->scaleRatio();
    // While a transition timeline is open, the main rows end where it starts.
    fixContainerWidth(mContainer, mTransitionContainer ? mTransitionContainer->x() : width);
    if (mDestinationContainer) {
        const double x = mDestinationContainer->x();
        const double sceneWidth = widget() ? widget()->size().width() : width;
        // If the shifted rows would end short of the scene's right edge, they are widened to reach
        // it: at x = -100 with a width of 1000 in a scene 1000 wide they get 1100.
        fixContainerWidth(mDestinationContainer.data(), x + width < sceneWidth ? sceneWidth - x : width);
    }
    if (mTransitionContainer) {
        const QRectF open = transitionTimelineRect();
        mTransitionContainer->setMinimumSize(open.size());
        mTransitionContainer->setMaximumSize(open.size());
        mTransitionContainer->resize(open.size());
    }
}

void TrackGraphicsView::resizeSceneWidgetToScale()
{
    const Ruler* scale = ruler();
    QGraphicsWidget* sceneWidget = widget();
    if (!sceneWidget || !scale || !mContainer)
        return;
    // A shift to the right lengthens the scene by the same amount; a shift to the left does not
    // shorten it.
    const double offset = mDestinationContainer && mDestinationContainer->x() > 0 ? mDestinationContainer->x() : 0.0;
    const QSizeF size((scale->maximum() - scale->minimum()) / scale->scaleRatio() + offset,
        mContainer->effectiveSizeHint(Qt::PreferredSize).height());
    sceneWidget->setPreferredSize(size);
    sceneWidget->resize(size);
}

// --- Transition timelines

void TrackGraphicsView::connectToTimelineMarkers()
{
    auto* timeline = qobject_cast<Timeline*>(parameter());
    if (!timeline)
        return;
    connect(timeline, &Timeline::markerAdded, this, &TrackGraphicsView::connectToMarker);
    connect(timeline, &Timeline::markerRemoved, this, &TrackGraphicsView::disconnectFromMarker);
    for (Marker* marker : timeline->markers())
        connectToMarker(marker);
}

// Markers that do not own a transition are ignored. Qt::UniqueConnection makes a repeated call
// harmless, and a marker whose timeline is already marked visible is shown straight away.
void TrackGraphicsView::connectToMarker(Marker* marker)
{
    TransitionOwner* owner = transitionOwnerOf(marker);
    if (!owner)
        return;
    if (auto* point = qobject_cast<TransitionMarker*>(marker))
        connect(point, &TransitionMarker::uiTransitionTimelineVisibleChanged, this,
            &TrackGraphicsView::updateTransitionTimelineVisibility, Qt::UniqueConnection);
    else if (auto* region = qobject_cast<TransitionRegion*>(marker))
        connect(region, &TransitionRegion::uiTransitionTimelineVisibleChanged, this,
            &TrackGraphicsView::updateTransitionTimelineVisibility, Qt::UniqueConnection);
    else
        return;
    if (owner->isTransitionTimelineVisible(marker))
        showTransitionTimelineFor(marker);
}

void TrackGraphicsView::disconnectFromMarker(Marker* marker)
{
    if (marker)
        disconnect(marker, nullptr, this, nullptr);
    // A removed marker must not be opened later when the present timeline closes.
    if (marker == mPendingMarker)
        mPendingMarker.reset();
}

// Has to be called through a marker's signal, as the marker is taken from sender(). One transition
// is shown at a time: a request made while another is open or closing waits in mPendingMarker, and
// a newer request replaces it.
void TrackGraphicsView::updateTransitionTimelineVisibility(bool visible)
{
    auto* marker = qobject_cast<Marker*>(sender());
    if (visible) {
        if (!marker)
            return;
        // The open marker asking again only waits when its timeline is closing.
        if (marker == mTransitionMarker && mAnimation->direction() == QTimeLine::Forward)
            return;
        if (!mTransitionContainer)
            showTransitionTimelineFor(marker);
        else
            mPendingMarker.reset(marker);
        return;
    }
    // A marker hidden before its turn gives up its place.
    if (marker && marker == mPendingMarker)
        mPendingMarker.reset();
    if (!mTransitionContainer || mAnimation->direction() == QTimeLine::Backward)
        return;
    // Closing takes 200 ms from where the opening has got to.
    const double progress = double(mAnimation->currentTime()) / std::max(1, mAnimation->duration());
    mAnimation->stop();
    mAnimation->setDirection(QTimeLine::Backward);
    mAnimation->setDuration(CloseDuration);
    mAnimation->setCurrentTime(int(std::lround(std::min(progress, 1.0) * CloseDuration)));
    // At time 0 there is nothing left to run and finished would not arrive, so the container is
    // deleted here. Otherwise resume() is used because start() would jump to the end of the
    // timeline first.
    if (mAnimation->currentTime() <= 0)
        mTransitionContainer->deleteLater();
    else
        mAnimation->resume();
}

// Does nothing while another transition container exists, which keeps the members below describing
// a single transition.
void TrackGraphicsView::openTransitionTimeline(Marker* marker)
{
    TransitionOwner* owner = transitionOwnerOf(marker);
    TransitionTimeline* timeline = owner ? owner->transitionTimeline(marker) : nullptr;
    if (!timeline || mTransitionContainer || !scene())
        return;
    mTransitionTimeline.reset(timeline);
    mTransitionMarker.reset(marker);
    // Added to the scene before the transition container, so with equal z values the transition is
    // drawn over the destination rows.
    mDestinationContainer = createTransitionDestinationContainer();
    addChild(mDestinationContainer.data());
    scene()->addItem(mDestinationContainer.data());
    mTransitionContainer = createTransitionTimelineContainer(timeline);
    addChild(mTransitionContainer.data());
    scene()->addItem(mTransitionContainer.data());
    // Whichever way the container goes, by a finished close or by deletion from outside, the
    // cleanup runs from here.
    connect(mTransitionContainer.data(), &QObject::destroyed, this, &TrackGraphicsView::clearTransitionWidgets);
    if (Ruler* scale = ruler()) {
        // layoutTransitionWidgets calls this same resize after placing the containers. Left
        // connected, the direct call would work with positions from the old scale.
        disconnect(scale, &Ruler::scaleChanged, this, &TrackGraphicsView::resizeContainerWidgetsToScale);
        // Connections to objects that outlive the transition are collected so that
        // clearTransitionWidgets can cut them; otherwise each opening would add another set.
        mTransitionConnections << connect(scale, &Ruler::scaleChanged, this, &TrackGraphicsView::layoutTransitionWidgets);
    }
    mTransitionConnections << connect(mAnimation, &QTimeLine::valueChanged, this, &TrackGraphicsView::layoutTransitionWidgets);
    mTransitionConnections << connect(timeline, &Parameter::lengthChanged, this, &TrackGraphicsView::layoutTransitionWidgets);
    connect(mDestinationContainer.data(), &QGraphicsWidget::geometryChanged, this, &TrackGraphicsView::updateDestinationWidgetShape);
    // Reset to the start of a forward run, since the last use may have left it at the shorter
    // closing duration. The layout that follows then begins from the closed state.
    mAnimation->stop();
    mAnimation->setDirection(QTimeLine::Forward);
    mAnimation->setDuration(OpenDuration);
    mAnimation->setCurrentTime(0);
    mAnimation->start();
    layoutTransitionWidgets();
}

namespace {

// Where the transition starts on the main axis: a marker's position, a region's end.
double transitionStart(const Marker* marker)
{
    return marker ? marker->position() + marker->length() : 0.0;
}

} // namespace

// One frame of the opening or closing, also run when the scale or the transition's length changes.
// Positions come first, because the two resizes read them.
void TrackGraphicsView::layoutTransitionWidgets()
{
    const Ruler* scale = ruler();
    if (!scale || !mTransitionContainer || !mDestinationContainer)
        return;
    const double a = mAnimation->currentValue();
    const double offset = mTransitionTimeline ? mTransitionTimeline->destinationOffset() : 0.0;
    mTransitionContainer->setPos((transitionStart(mTransitionMarker) - scale->minimum()) / scale->scaleRatio(), 0);
    // The offset enters with its sign reversed: a destinationOffset of -8 at ratio 0.1 puts the
    // rows 40 pixels to the right halfway through and 80 when fully open.
    mDestinationContainer->setPos(-(a * offset / scale->scaleRatio()), 0);
    resizeContainerWidgetsToScale();
    resizeSceneWidgetToScale();
    updateDestinationWidgetShape();
}

// The width grows with the animation while the height stays, so the timeline unrolls to the right:
// a length of 6 at ratio 0.1 is 30 pixels wide halfway and 60 at the end.
QRectF TrackGraphicsView::transitionTimelineRect() const
{
    const Ruler* scale = ruler();
    if (!mTransitionContainer || !scale)
        return QRectF();
    const double length = mTransitionTimeline ? mTransitionTimeline->timelineLength() : 0.0;
    return QRectF(0, 0, mAnimation->currentValue() * length / scale->scaleRatio(),
        mTransitionContainer->effectiveSizeHint(Qt::PreferredSize).height());
}

// Maps a position on the given axis to a scene x; a null axis stands for the view's own parameter.
// The result follows the animation, as it uses the containers' present positions.
double TrackGraphicsView::sceneXOf(Parameter* axis, double position) const
{
    const Ruler* scale = ruler();
    if (!scale)
        return 0.0;
    if (axis && axis != mParameter.get()) {
        auto* transition = qobject_cast<TransitionTimeline*>(axis);
        if (!transition)
            return scale->pixelOf(position);
        // The open transition is measured from its container with its own ruler if it has one. A
        // transition that is not open has no container here, so its positions are laid on the main
        // axis from the owner's position.
        if (mTransitionContainer && transition == mTransitionTimeline.get()) {
            const Ruler* own = transition->ruler();
            return mTransitionContainer->x() + (own ? own->pixelOf(position) : position / scale->scaleRatio());
        }
        return scale->pixelOf(transition->ownerPosition() + position);
    }
    // Positions after the transition's start belong to the shifted destination rows. The start
    // itself, by the strict comparison, stays with the rows before it.
    if (mTransitionContainer && mDestinationContainer && position > transitionStart(mTransitionMarker))
        return mDestinationContainer->x() + scale->pixelOf(position);
    return scale->pixelOf(position);
}

// Cuts off the destination rows up to the point where the transition ends, so they do not show
// beneath it or the main rows.
void TrackGraphicsView::updateDestinationWidgetShape()
{
    const Ruler* scale = ruler();
    if (!scale || !mDestinationContainer || !mTransitionMarker)
        return;
    const double a = mAnimation->currentValue();
    TransitionOwner* owner = transitionOwnerOf(mTransitionMarker);
    const double length = owner ? owner->transitionLength(mTransitionMarker) : 0.0;
    const double offset = mTransitionTimeline ? mTransitionTimeline->destinationOffset() : 0.0;
    // In the container's own coordinates. As the container is moved by -a * offset, adding a *
    // offset cancels the shift: with start 10, length 4, offset 3, minimum 0 and ratio 0.1, fully
    // open, left is 170, the container sits at -30 and the cut falls on scene x 140, the pixel of
    // 14.
    const double left = (transitionStart(mTransitionMarker) + a * length - scale->minimum()) / scale->scaleRatio()
        + a * offset / scale->scaleRatio();
    QPainterPath shape;
    shape.addRect(mDestinationContainer->rect().adjusted(left, 0, 0, 0));
    mDestinationContainer->setShapePath(shape);
    mDestinationContainer->update();
}

// Runs when the transition container is destroyed and returns the view to its plain state. The
// members are cleared before the resizes, which would otherwise still end the main rows at the
// transition's start.
void TrackGraphicsView::clearTransitionWidgets()
{
    // Gives the scale signal back to the plain resize, undoing the swap made in
    // openTransitionTimeline.
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::scaleChanged, this, &TrackGraphicsView::resizeContainerWidgetsToScale, Qt::UniqueConnection);
    for (const QMetaObject::Connection& connection : qAsConst(mTransitionConnections))
        disconnect(connection);
    mTransitionConnections.clear();
    delete mDestinationContainer.data();
    mDestinationContainer = nullptr;
    mTransitionContainer = nullptr;
    mTransitionTimeline.reset();
    mTransitionMarker.reset();
    mAnimation->stop();
    // updateTransitionTimelineVisibility reads a backward direction as a close in progress, so it
    // must not stay set.
    mAnimation->setDirection(QTimeLine::Forward);
    resizeContainerWidgetsToScale();
    resizeSceneWidgetToScale();
    if (Marker* pending = mPendingMarker) {
        // Holds the marker through the call, since the reset gives up the view's own hold on it.
        // Resetting first also means that a nested cleanup does not find the same request again.
        const Retained<Marker> keep(pending);
        mPendingMarker.reset();
        showTransitionTimelineFor(pending);
    }
}

void TrackGraphicsView::wheelEvent(QWheelEvent* event)
{
    handleWheel(event, mapToScene(event->position().toPoint()));
    event->accept();
}

void TrackGraphicsView::resizeEvent(QResizeEvent* event)
{
    // The page steps are set and sizeChanged is sent before the base class handles the resize, so
    // receivers see the new widget size but not yet the base class's adjustments.
    horizontalScrollBar()->setPageStep(width());
    verticalScrollBar()->setPageStep(height());
    emit sizeChanged();
    GraphicsViewWithExpandingSceneWidget::resizeEvent(event);
}

void TrackGraphicsView::drawBackground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    // The view's styled background where the scene widget leaves room (the viewport is opaque to
    // Qt, so the view is not drawn under it).
    QStyleOption option;
    option.initFrom(this);
    option.rect = viewport()->rect();
    painter->save();
    // The painter arrives in scene coordinates, while the style draws in viewport coordinates. The
    // restore brings the scene transform back for the black fill.
    painter->resetTransform();
    style()->drawPrimitive(QStyle::PE_Widget, &option, painter, this);
    painter->restore();
    if (QGraphicsWidget* sceneWidget = widget())
        painter->fillRect(sceneWidget->sceneBoundingRect(), Qt::black);
}

// --- TrackContainerGraphicsWidget

TrackContainerGraphicsWidget::TrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mParameter(parameter)
{
    // Both flags clip to shape(), so a path given to setShapePath limits what the rows show as
    // well as where they can be hit.
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
}

Event* TrackContainerGraphicsWidget::parameterEvent() const
{
    return mParameter ? mParameter->event() : nullptr;
}

int TrackContainerGraphicsWidget::layoutItemCount() const
{
    auto* linear = dynamic_cast<QGraphicsLinearLayout*>(layout());
    return linear ? linear->count() : 0;
}

// Without a path of its own the container falls back to its whole bounding rectangle, which leaves
// the rows uncut.
QPainterPath TrackContainerGraphicsWidget::shape() const
{
    if (!mShape.isEmpty())
        return mShape;
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

// --- TrackGraphicsWidget

TrackGraphicsWidget::TrackGraphicsWidget(Track* track, Parameter* parameter, QGraphicsItem* parent)
    : MultiTrackItem(parent)
    , mTrack(track)
    , mParameter(parameter)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(0, 1, 0, 1);
    if (track) {
        connect(track, &Track::uiTrackHeightChanged, this, &TrackGraphicsWidget::updateTrackHeight);
        updateTrackHeight(track->uiTrackHeight());
    }
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::gridChanged, this, &TrackGraphicsWidget::updateGrid);
}

TrackGraphicsWidget::~TrackGraphicsWidget() = default;

ManagedObject* TrackGraphicsWidget::object() const
{
    return mTrack.get();
}

Ruler* TrackGraphicsWidget::ruler() const
{
    return mParameter ? mParameter->ruler() : nullptr;
}

QColor TrackGraphicsWidget::backgroundColor() const
{
    return Qt::white;
}

QColor TrackGraphicsWidget::gridColor() const
{
    return QColor(0, 0, 0, 64);
}

void TrackGraphicsView::updateEditorSelectionModel(ManagedObjectSelectionModel* model)
{
    if (!model)
        return;
    connect(model, &ManagedObjectSelectionModel::selectionChanged, this, &TrackGraphicsView::followSelection,
        Qt::UniqueConnection);
    // Called for its side effect: it records the present selection as the one the next change is
    // compared with.
    selectionChangedBeyondInstruments();
}

void TrackGraphicsView::followSelection()
{
    if (selectionChangedBeyondInstruments())
        viewport()->update();
}

// Tells whether anything other than a Module entered or left the selection since the last call,
// and records the new selection. Going from module A and track T to module B and T gives false;
// dropping T gives true.
bool TrackGraphicsView::selectionChangedBeyondInstruments()
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    const QList<ManagedObject*> selection = model ? model->selection() : QList<ManagedObject*>();
    QHash<const ManagedObject*, bool> followed;
    followed.reserve(selection.size());
    bool changed = false;
    for (ManagedObject* object : selection) {
        const bool instrument = qobject_cast<Module*>(object) != nullptr;
        followed.insert(object, instrument);
        // No early exit here, because the loop also has to fill followed completely.
        changed |= !instrument && !mFollowedSelection.contains(object);
    }
    // Deselected objects may have been deleted, so their keys are compared but not dereferenced;
    // the stored flag says whether one was an instrument.
    for (auto it = mFollowedSelection.cbegin(); !changed && it != mFollowedSelection.cend(); ++it)
        changed = !it.value() && !followed.contains(it.key());
    mFollowedSelection = followed;
    return changed;
}

void TrackGraphicsWidget::setHighlighted(bool highlighted)
{
    if (highlighted == mHighlighted)
        return;
    mHighlighted = highlighted;
    emit highlightedChanged(highlighted);
    update();
}

// The point comes back unchanged without a ruler, with snapping switched off or while Ctrl is
// held. Otherwise x becomes an axis value, is snapped there and is turned back into pixels; y is
// kept.
QPointF TrackGraphicsWidget::snapPosition(const QPointF& point) const
{
    EditorSettings* settings = EditorSettings::instance();
    const Ruler* scale = ruler();
    if (!scale || (settings && !settings->snapToRuler())
        || QApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        return point;
    const double value = scale->snap(scale->minimum() + point.x() * scale->scaleRatio(), true);
    return QPointF(scale->pixelOf(value), point.y());
}

void TrackGraphicsWidget::startAutoScroll(QGraphicsSceneMouseEvent* event)
{
    mAutoScroll.start(event);
}

void TrackGraphicsWidget::updateAutoScroll(const QPointF& scenePos)
{
    mAutoScroll.updateForPosition(scenePos);
}

void TrackGraphicsWidget::stopAutoScroll()
{
    mAutoScroll.stop();
}

void TrackGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    const QRectF exposed = option->exposedRect.isEmpty() ? boundingRect() : option->exposedRect;
    painter->fillRect(exposed, backgroundColor());
    painter->setPen(gridColor());
    if (const Ruler* scale = ruler())
        scale->drawGrid(painter, exposed, 50);
}

void TrackGraphicsWidget::updateGrid()
{
    update();
}

// With the three heights equal, the layout cannot stretch or squeeze the row.
void TrackGraphicsWidget::updateTrackHeight(int height)
{
    setPreferredHeight(height);
    setMinimumHeight(height);
    setMaximumHeight(height);
}

void TrackGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignoring the press keeps this item from grabbing the mouse and lets the press travel on to
    // what lies beneath, while a left press still makes the track current.
    event->ignore();
    if (event->button() == Qt::LeftButton) {
        if (ManagedObjectSelectionModel* model = selectionModel())
            model->setCurrent(mTrack.get());
    }
}
