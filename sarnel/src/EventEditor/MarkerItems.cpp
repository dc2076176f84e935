/*
 * Draws the markers of a timeline as graphics items and turns mouse gestures on them into model
 * changes under undo steps. A factory picks the item class for a marker; the shared base then
 * keeps the item in place by listening to the marker and to the ruler. Data flows one way: a drag
 * changes the marker, the marker signals, and the item moves or changes its parent row in answer.
 * A vertical drag runs through one handler, called by mouse moves and by a single-shot timer, and
 * the press count ties its steps into one undo gesture. Flags, tabs and bars differ in shape, in
 * how they round their pixel position and in where a drag may grip them. Named markers also keep a
 * top-level clone that follows their scene position.
 */
#include "EventEditor/MarkerItems.h"

#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/TimelineCommands.h"
#include "AssetBrowser/AssetCommands.h"
#include "Controls/ClonePainter.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/TrackGraphicsView.h"
#include "EventEditor/TransitionItems.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "MergingUndoMacroCommand.h"
#include "Profiler/ProfilerTrackItems.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "MousePressCounter.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QCursor>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScrollBar>
#include <QSet>

#include <cmath>
#include <limits>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// must be expanded at global scope.
static void initMarkerIcons()
{
    Q_INIT_RESOURCE(EventEditorMarkerIcons);
}

namespace {

// The tempo icon, loaded once for all tempo markers.
const QPixmap& tempoIcon()
{
    // Built on the first call, not at program start, since a QPixmap needs a running GUI
    // application. The resource is registered first, otherwise the path below may not resolve.
    static const QPixmap icon = [] {
        initMarkerIcons();
        return QPixmap(QStringLiteral(":/MultiTrack/TempoIcon"));
    }();
    return icon;
}

// Milliseconds between two new outer tracks while the pointer stays beyond the last row.
constexpr int TrackChangeInterval = 200;
// How far, in screen pixels, the pointer must leave the item vertically before the track changes.
constexpr int TrackChangeDistance = 10;
// Scroll bar units added per track change step while the pointer is outside the view.
constexpr int ScrollStep = 30;

// Items inside a handler, so that model changes made there cannot start a nested step.
struct ReentryGuard
{
    // The set is tested before the item is inserted, so entered is true for the outermost guard of
    // an item and false for one nested inside it.
    ReentryGuard(QSet<const void*>& set, const void* item)
        : set(set)
        , item(item)
        , entered(!set.contains(item))
    {
        if (entered)
            set.insert(item);
    }
    // A nested guard leaves the entry alone; removing it there would open the handler again while
    // the outer call is still running.
    ~ReentryGuard()
    {
        if (entered)
            set.remove(item);
    }
    // Held by reference, so the set must outlive the guard. The handlers use function-level static
    // sets, one per handler, shared by all items and keyed by item address.
    QSet<const void*>& set;
    const void* item;
    bool entered;
};

// False for null and for every marker that is neither a transition marker nor a transition region,
// as the casts then give null.
bool transitionTimelineShown(const Marker* marker)
{
    if (auto* transition = qobject_cast<const TransitionMarker*>(marker))
        return transition->isTransitionTimelineVisible();
    if (auto* region = qobject_cast<const TransitionRegion*>(marker))
        return region->isTransitionTimelineVisible();
    return false;
}

// Null means either that the marker is no transition or that the transition has no destination;
// callers cannot tell the two apart.
NamedMarker* transitionDestination(const Marker* marker)
{
    if (auto* transition = qobject_cast<const TransitionMarker*>(marker))
        return transition->destination();
    if (auto* region = qobject_cast<const TransitionRegion*>(marker))
        return region->destination();
    return nullptr;
}

// The link is stored on the transition, not on the named marker, so the answer takes a walk over
// all markers of the timeline. It runs anew on each call and nothing is cached.
bool isReferencedByVisibleTransitionTimeline(const Marker* named)
{
    Timeline* timeline = named ? named->timeline() : nullptr;
    if (!timeline)
        return false;
    // named is not null from here on, so the null destination of an ordinary marker cannot match
    // it.
    for (Marker* other : timeline->markers()) {
        if (transitionDestination(other) == named && transitionTimelineShown(other))
            return true;
    }
    return false;
}

// The body is 18 px high and the pointed foot reaches down to y 23 at x 0. That left edge is the
// marker's position, because updatePosition puts the item's x 0 on the marker's pixel column.
QPainterPath flagPath(double width)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width, 0);
    path.lineTo(width, 18);
    path.lineTo(4, 18);
    path.lineTo(0, 23);
    path.closeSubpath();
    return path;
}

// The label of a flag: a fixed-size text in the item's 10 px font, bound to a property.
EditableSimpleLabelGraphicsItem* makeFlagLabel(QGraphicsWidget* item, Marker* marker, const QByteArray& property,
    const QPointF& topLeft, const QPointF& bottomRight)
{
    // The font is set on the item as well as on the label, so both use the same 10 px size.
    QFont font = item->font();
    font.setPixelSize(10);
    item->setFont(font);
    auto* label = new EditableSimpleLabelGraphicsItem(item);
    label->setLabelFont(font);
    label->setColor(Qt::black);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setPreferredHeight(18);
    label->topLeftOffset = topLeft;
    label->bottomRightOffset = bottomRight;
    label->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    label->setPropertyAccessor(marker->createPropertyAccessor(property, label));
    // Passing the item to the layout installs it there, and the item then owns it. The stretch
    // after the label takes up any height beyond 18 px, which keeps the text at the top, inside
    // the flag's body and clear of its foot.
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(label);
    layout->addStretch();
    return label;
}

} // namespace

// A scene can be shown by several views, and one view in the right state is enough. An item
// without a scene gives false, as does a view whose top-level window is not a WorkspaceWindow.
bool isItemInActiveEditorArea(const QGraphicsItem* item)
{
    const QList<QGraphicsView*> views = item->scene() ? item->scene()->views() : QList<QGraphicsView*>();
    for (QGraphicsView* view : views) {
        auto* window = qobject_cast<WorkspaceWindow*>(view->window());
        if (window && window->isActiveWindow() && window->activeArea() == WorkspaceWindowArea::EditorArea)
            return true;
    }
    return false;
}

// A stroke is centred on the path, so half its width falls on each side. With distance -1 the
// stroke is 2 wide, and subtracting it takes 1 off the inside; with +1, uniting adds 1 to the
// outside.
QPainterPath adjustedPath(const QPainterPath& path, double distance)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * std::abs(distance));
    const QPainterPath stroke = stroker.createStroke(path);
    return distance > 0 ? path.united(stroke) : path.subtracted(stroke);
}

// The clone has to be a top-level item, as it is given the item's scene position as its own. It is
// placed even when it is being hidden. If the item has no scene, the clone stays in the scene it
// has, if any.
void showCloneOver(QGraphicsItem* item, QGraphicsItem* clone, bool visible)
{
    if (item->scene() && clone->scene() != item->scene())
        item->scene()->addItem(clone);
    clone->setPos(item->scenePos());
    clone->setVisible(visible);
}

// The two kinds are asked in opposite directions: a named marker looks for open transitions that
// lead to it, any other marker looks at its own timeline.
bool isMarkerLocked(const Marker* marker)
{
    if (!marker)
        return false;
    if (qobject_cast<const NamedMarker*>(marker))
        return isReferencedByVisibleTransitionTimeline(marker);
    return transitionTimelineShown(marker);
}

// --- MarkerGraphicsWidget

MarkerGraphicsWidget* MarkerGraphicsWidget::create(Marker* marker, QGraphicsItem* parent)
{
    // qobject_cast also matches derived classes, so a new kind must be tested before any class it
    // derives from, or it would get the item of its base. Null and unlisted kinds give a null
    // result, which callers must expect.
    if (!marker)
        return nullptr;
    if (qobject_cast<ProfilerRecordingMarker*>(marker))
        return new ProfilerRecordingMarkerGraphicsWidget(marker, parent);
    if (auto* loop = qobject_cast<LoopRegion*>(marker))
        return new LoopRegionGraphicsWidget(loop, parent);
    if (auto* region = qobject_cast<TransitionRegion*>(marker))
        return new TransitionRegionGraphicsWidget(region, parent);
    if (qobject_cast<SustainPoint*>(marker))
        return new SustainPointMarkerGraphicsWidget(marker, parent);
    if (qobject_cast<TempoMarker*>(marker))
        return new TempoMarkerGraphicsWidget(marker, parent);
    if (qobject_cast<NamedMarker*>(marker))
        return new NamedMarkerGraphicsWidget(marker, parent);
    if (auto* transition = qobject_cast<TransitionMarker*>(marker))
        return new TransitionMarkerGraphicsWidget(transition, parent);
    return nullptr;
}

MarkerGraphicsWidget::MarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent)
    : MultiTrackItem(parent)
    , mMarker(marker)
{
    // Painting is clipped to shape(), so a subclass must draw its outline inside that path;
    // paintSelection shrinks the outline for this reason.
    setFlag(ItemClipsToShape);
    setFlag(ItemSendsGeometryChanges);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    mTrackChangeTimer.setSingleShot(true);
    // The marker drives the item: code that changes track or position sets the model, and these
    // signals bring the item along. updatePosition is virtual, so the connections reach the
    // overrides of the subclasses too.
    connect(marker, &Marker::markerTrackChanged, this, &MarkerGraphicsWidget::setParentItemToTrackWidgetFor);
    connect(marker, &Marker::positionChanged, this, &MarkerGraphicsWidget::updatePosition);
    // The ruler may be missing at this point. The connection is kept in a member so that
    // itemChange can drop it and make it again when the parent changes.
    if (Ruler* scale = ruler())
        mScaleConnection = connect(scale, &Ruler::scaleChanged, this, &MarkerGraphicsWidget::updatePosition);
    // Repeats the track change while the pointer is held still beyond the outermost row, when no
    // mouse move arrives.
    connect(&mTrackChangeTimer, &QTimer::timeout, this, &MarkerGraphicsWidget::changeTrackForSelectedMarkers);
}

MarkerGraphicsWidget::~MarkerGraphicsWidget() = default;

ManagedObject* MarkerGraphicsWidget::object() const
{
    return mMarker.get();
}

Parameter* MarkerGraphicsWidget::parameter() const
{
    return mMarker ? mMarker->timeline() : nullptr;
}

// The whole item is one grip for moving. Regions override this to add their end handles.
int MarkerGraphicsWidget::hitTest(const QPointF& itemPos) const
{
    Q_UNUSED(itemPos);
    return acceptsDrag(MoveDrag) ? MoveDrag : NoDrag;
}

// Moving and hovering without a drag share the default branch, which gives back the inherited
// cursor.
void MarkerGraphicsWidget::updateHoverCursor(int dragType)
{
    switch (dragType) {
    case StartDrag:
    case EndDrag:
        setCursor(Qt::SizeHorCursor);
        break;
    case FadeInDrag:
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/FadeInCursor")), 23, 16));
        break;
    case FadeOutDrag:
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/FadeOutCursor")), 8, 16));
        break;
    default:
        unsetCursor();
        break;
    }
}

bool MarkerGraphicsWidget::acceptsDrag(int dragType) const
{
    return dragType == MoveDrag;
}

// Covers the marker's own transition timeline. Named markers override this, since they are locked
// by the transitions that lead to them.
bool MarkerGraphicsWidget::isLocked() const
{
    return transitionTimelineShown(mMarker);
}

double MarkerGraphicsWidget::start() const
{
    return mMarker ? mMarker->position() : 0.0;
}

double MarkerGraphicsWidget::end() const
{
    return mMarker ? mMarker->position() + mMarker->length() : 0.0;
}

// Null when the item has no parent widget or the parent is of another type.
TrackGraphicsWidget* MarkerGraphicsWidget::trackWidget() const
{
    return dynamic_cast<TrackGraphicsWidget*>(parentWidget());
}

double MarkerGraphicsWidget::rowTop() const
{
    const QGraphicsWidget* row = parentWidget();
    if (!row)
        return 0.0;
    qreal top = 0;
    row->getContentsMargins(nullptr, &top, nullptr, nullptr);
    return top;
}

void MarkerGraphicsWidget::updatePosition()
{
    const Ruler* scale = ruler();
    if (!mMarker || !scale)
        return;
    // Rounding down puts the left edge on the pixel column that holds the position: 120.7 gives
    // 120. Regions round their start in the same way, so a marker and a region at one position
    // line up.
    const double u = scale->pixelOf(mMarker->position());
    setPos(std::floor(u), rowTop());
}

// Answers the marker's track change by moving the item under the row of the new track. If no such
// row exists yet, the item stays where it is.
void MarkerGraphicsWidget::setParentItemToTrackWidgetFor(MarkerTrack* track)
{
    QGraphicsItem* current = parentItem();
    if (!scene() || !current)
        return;
    QGraphicsItem* container = current->parentItem();
    for (QGraphicsItem* item : scene()->items()) {
        auto* row = dynamic_cast<MarkerTrackGraphicsWidget*>(item);
        // The row must share the current row's container, so that a row showing the same track
        // elsewhere in the scene is not taken.
        if (row && row->parentItem() == container && row->track() == track) {
            if (row != current) {
                setParentItem(row);
                // Needed after the change of parent because the new row may have another contents
                // top.
                updatePosition();
            }
            return;
        }
    }
}

QVariant MarkerGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The old ruler is let go before the parent changes and the new one is looked up once the
    // change is done. Without the disconnect, repeated moves between rows would pile up
    // connections, and each scale change would place the item several times.
    if (change == ItemParentChange) {
        disconnect(mScaleConnection);
    } else if (change == ItemParentHasChanged) {
        if (Ruler* scale = ruler())
            mScaleConnection = connect(scale, &Ruler::scaleChanged, this, &MarkerGraphicsWidget::updatePosition);
    }
    return MultiTrackItem::itemChange(change, value);
}

void MarkerGraphicsWidget::polishEvent()
{
    MultiTrackItem::polishEvent();
    // The base constructor does not place the item. Here the object is complete, so the call
    // reaches the subclass's own updatePosition.
    updatePosition();
}

void MarkerGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!isSelectable())
        return;
    ManagedObjectSelectionModel* model = selectionModel();
    // With a selection model the commands act on the whole selection; without one, on this marker
    // alone.
    const QList<ManagedObject*> selected = model ? model->selection() : QList<ManagedObject*>{ object() };
    QMenu menu;
    addCommandAction(&menu, new MoveToCommand(selected, &menu));
    addCommandAction(&menu, new MoveToCursorCommand(selected, &menu));
    menu.addSeparator();
    addCommandAction(&menu, new CopyCommand(selected, &menu));
    addCommandAction(&menu, new DeleteCommand(selected, &menu));
    // Blocks until the menu closes, and the chosen command may delete the marker. After it, only
    // the event is touched, not this item.
    menu.exec(event->screenPos());
    event->accept();
}

void MarkerGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // While a drag is set the press ends here. Accepting it makes the item the mouse grabber, so
    // the moves and the release come here as well.
    if (dragType() != NoDrag) {
        event->accept();
        return;
    }
    MultiTrackItem::mousePressEvent(event);
}

void MarkerGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    static QSet<const void*> inside;
    // The base handler may change the model, which can lead back into this function; the inner
    // call then returns at once.
    const ReentryGuard guard(inside, this);
    if (!guard.entered)
        return;
    // Runs first, so that dragType() below is read after the base class has dealt with the move.
    MultiTrackItem::mouseMoveEvent(event);
    if (dragType() == NoDrag)
        event->accept();
    else if (dragType() == MoveDrag)
        changeTrackForSelectedMarkers();
}

void MarkerGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (dragType() == MoveDrag) {
        // Stopped before the clean-up, so that a pending timeout cannot change or create tracks
        // once the button is up.
        mTrackChangeTimer.stop();
        QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
        const bool interactive = view && view->isInteractive();
        // Removing tracks can take rows out of the scene, so the view passes on no mouse input
        // meanwhile. The former setting is put back afterwards instead of plain true, as the view
        // may already have been non-interactive.
        if (view)
            view->setInteractive(false);
        if (Parameter* axis = parameter(); axis && axis->event()) {
            // Merges into the gesture's step through the press count.
            UndoMacroScope scope(QStringLiteral("Remove Marker Tracks"),
                new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
            axis->event()->removeEmptyMarkerTracks();
        }
        if (view)
            view->setInteractive(interactive);
    }
    MultiTrackItem::mouseReleaseEvent(event);
}

void MarkerGraphicsWidget::changeTrackForSelectedMarkers()
{
    // A set of its own, apart from the one in mouseMoveEvent; with a shared set the call from
    // there would be turned away.
    static QSet<const void*> inside;
    const ReentryGuard guard(inside, this);
    if (!guard.entered || !mMarker || isMarkerLocked(mMarker) || !scene() || scene()->views().isEmpty())
        return;
    Event* shown = parameter() ? parameter()->event() : nullptr;
    if (!shown)
        return;
    QGraphicsView* view = scene()->views().first();
    // Both edges are mapped to global coordinates because the pointer is read from QCursor, not
    // from an event. The item's height is added unscaled further down, so one scene unit counts as
    // one screen pixel vertically.
    const int itemTop = view->viewport()->mapToGlobal(view->mapFromScene(scenePos())).y();
    const int viewTop = view->mapToGlobal(QPoint(0, 0)).y();
    const int viewBottom = viewTop + view->height();

    // Opened on each call. The press count does not change during a drag, so it serves as the key
    // that joins the steps of all these calls.
    UndoMacroScope scope(QStringLiteral("Change Marker Tracks"),
        new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
    QList<MarkerTrack*> tracks = shown->markerTracks();
    QList<Marker*> selected;
    if (ManagedObjectSelectionModel* model = selectionModel()) {
        for (ManagedObject* object : model->selection()) {
            if (auto* marker = qobject_cast<Marker*>(object))
                selected.append(marker);
        }
    }
    // The extremes start at the opposite ends so that the first marker sets them. With three
    // tracks and markers on tracks 1 and 2, they become 1 and 2. A marker whose track is not in
    // the list has index -1 and pulls minIndex below zero.
    int minIndex = int(tracks.size()) - 1;
    int maxIndex = 0;
    for (Marker* marker : selected) {
        const int i = int(tracks.indexOf(marker->markerTrack()));
        minIndex = std::min(minIndex, i);
        maxIndex = std::max(maxIndex, i);
    }
    // Creates a track and inserts it at the index. On success the timer starts, which holds back
    // the next new track for 200 ms, and the local list is read again, since moveBy works on these
    // indices.
    const auto newTrack = [&](int index) {
        const ManagedObjectPtr made = createNewObject(shown, QStringLiteral("MarkerTrack"),
            [&](ManagedObject* track) { shown->insertMarkerTrack(index, track); });
        if (!made)
            return;
        mTrackChangeTimer.start(TrackChangeInterval);
        tracks = shown->markerTracks();
    };
    // Shifts each selected marker by the same step, so their distances in rows are kept. A target
    // outside the list is skipped. The list is a local copy, so it stays the same while the
    // markers change track.
    const auto moveBy = [&](int step) {
        for (Marker* marker : selected) {
            const int i = int(tracks.indexOf(marker->markerTrack())) + step;
            if (i >= 0 && i < tracks.size() && tracks.at(i)) {
                stopAutoScroll();
                // The marker's signal moves its item to the new row, so the next call measures the
                // pointer from there.
                marker->setMarkerTrack(tracks.at(i));
            }
        }
    };

    // Read from the cursor because the timer calls this function without any mouse event.
    const int y = QCursor::pos().y();
    if (y < itemTop - TrackChangeDistance) {
        if (minIndex == 0) {
            if (mTrackChangeTimer.isActive())
                return;
            // Inserting at 0 pushes the others down by one. With tracks A and B and a marker on
            // each, the list becomes N, A, B; the markers are now at 1 and 2, and the move by -1
            // takes them to N and A.
            newTrack(0);
        }
        if (minIndex < 0)
            return;
        moveBy(-1);
        if (y < viewTop)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - ScrollStep);
    } else if (y > itemTop + boundingRect().height() + TrackChangeDistance) {
        // Moving down into existing rows needs no timer. At the last row a track is appended
        // first, and move is then set by hand because it was worked out before the track existed.
        // With two tracks and markers on both, the new index is 2 and the markers end on 1 and 2.
        // While the timer runs nothing moves, but the view can still scroll.
        bool move = maxIndex < tracks.size() - 1;
        if (tracks.size() == maxIndex + 1 && !mTrackChangeTimer.isActive()) {
            newTrack(int(tracks.size()));
            move = true;
        }
        if (move)
            moveBy(1);
        if (y > viewBottom)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + ScrollStep);
    }
}

void MarkerGraphicsWidget::paintSelection(QPainter* painter, const QPainterPath& outline) const
{
    if (!isSelected())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const QString key = isItemInActiveEditorArea(this) ? QStringLiteral("ControlStrip.Selection")
                                                   : QStringLiteral("ControlStrip.InactiveSelection");
    painter->setPen(QPen(styleColor(key), 2));
    // The pen is 2 wide and the path is drawn in by 1, so the line fills the 2 px just inside the
    // outline. Drawn on the outline itself, its outer half would be clipped away.
    painter->drawPath(shrunkPath(outline, 1));
    painter->restore();
}

void MarkerGraphicsWidget::fillSolid(QPainter* painter, const QPainterPath& path, const QString& colourKey) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(colourKey));
    painter->drawPath(path);
    painter->restore();
}

void MarkerGraphicsWidget::fillGradient(QPainter* painter, const QPainterPath& path) const
{
    // The gradient spans the item's bounding rectangle, not the path, so the shading depends on
    // the item's height.
    const QRectF rect = boundingRect();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, styleColor(QStringLiteral("EventEditor.MultiTrack.RegionWidget.ColorA")));
    gradient.setColorAt(1, styleColor(QStringLiteral("EventEditor.MultiTrack.RegionWidget.ColorB")));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawPath(path);
    painter->restore();
}

// --- AlwaysOnTopCloneGraphicsItem

AlwaysOnTopCloneGraphicsItem::AlwaysOnTopCloneGraphicsItem(QGraphicsObject* source)
    : mSource(source)
    , mPainter(std::make_unique<ClonePainter>(source))
{
    // The highest z value puts the clone above the other top-level items of the scene. It starts
    // hidden and without a scene; showCloneOver supplies both when it is needed.
    setZValue(std::numeric_limits<double>::max());
    setOpacity(0.7);
    hide();
}

// Defined here because ClonePainter is just forward declared in the header, and unique_ptr needs
// the full type to delete it.
AlwaysOnTopCloneGraphicsItem::~AlwaysOnTopCloneGraphicsItem() = default;

// mSource turns null when the source is deleted. The clone then has an empty rectangle and shape
// and paints nothing.
QRectF AlwaysOnTopCloneGraphicsItem::boundingRect() const
{
    return mSource ? mSource->boundingRect() : QRectF();
}

QPainterPath AlwaysOnTopCloneGraphicsItem::shape() const
{
    return mSource ? mSource->shape() : QPainterPath();
}

void AlwaysOnTopCloneGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    if (mSource)
        mPainter->paint(painter, option, this);
}

void AlwaysOnTopCloneGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

// --- NamedMarkerGraphicsWidget

NamedMarkerGraphicsWidget::NamedMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent)
    : MarkerGraphicsWidget(marker, parent)
{
    // Without this flag Qt does not send ItemScenePositionHasChanged, and the clone would stay
    // behind when the marker or its row moves.
    setFlag(ItemSendsScenePositionChanges);
    mLabel = makeFlagLabel(this, marker, "name", QPointF(6, 0), QPointF(-6, 0));
    mClone = std::make_unique<AlwaysOnTopCloneGraphicsItem>(this);
}

NamedMarkerGraphicsWidget::~NamedMarkerGraphicsWidget()
{
    mClone.reset();
}

bool NamedMarkerGraphicsWidget::isSelectable() const
{
    return !isReferencedByVisibleTransitionTimeline(marker());
}

// Uses the same test as isSelectable, so a named marker becomes locked and unselectable together,
// and free again once no open transition leads to it.
bool NamedMarkerGraphicsWidget::isLocked() const
{
    return isReferencedByVisibleTransitionTimeline(marker());
}

void NamedMarkerGraphicsWidget::setAlwaysOnTopCloneVisible(bool visible)
{
    showCloneOver(this, mClone.get(), visible);
}

QPainterPath NamedMarkerGraphicsWidget::shape() const
{
    // The width is the current widget size, so the flag grows and shrinks with its item while the
    // height stays fixed.
    return flagPath(size().width());
}

void NamedMarkerGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    fillSolid(painter, outline, QStringLiteral("EventEditor.MultiTrack.NamedMarkerWidget.Color"));
    paintSelection(painter, outline);
}

void NamedMarkerGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (isSelectable())
        MarkerGraphicsWidget::contextMenuEvent(event);
}

QVariant NamedMarkerGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Position changes can arrive before the constructor has made the clone, hence the null test.
    // The value is the new scene position, which a top-level clone can take as its own, and a
    // hidden clone is kept up to date too.
    if (change == ItemScenePositionHasChanged && mClone)
        mClone->setPos(value.toPointF());
    return MarkerGraphicsWidget::itemChange(change, value);
}

// --- TempoMarkerGraphicsWidget

TempoMarkerGraphicsWidget::TempoMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent)
    : MarkerGraphicsWidget(marker, parent)
{
    // The text starts at x 21 to leave room for the icon, which paint draws at x 6.
    mLabel = makeFlagLabel(this, marker, "tempoAndTimeSignature", QPointF(21, 4), QPointF(-3, -4));
}

QPainterPath TempoMarkerGraphicsWidget::shape() const
{
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, size().width(), 18), 2, 2);
    QPainterPath pole;
    pole.moveTo(0, 14);
    pole.lineTo(0, 23);
    pole.lineTo(5, 18);
    pole.closeSubpath();
    // The foot starts at y 14 and so overlaps the 18 px body by 4, covering its rounded lower left
    // corner. Uniting the two gives one outline; otherwise the selection line would also cross the
    // item where they meet.
    return body.united(pole);
}

void TempoMarkerGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    fillGradient(painter, outline);
    painter->drawPixmap(6, 3, tempoIcon());
    paintSelection(painter, outline);
}

// --- SustainPointMarkerGraphicsWidget

SustainPointMarkerGraphicsWidget::SustainPointMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent)
    : MarkerGraphicsWidget(marker, parent)
{
    // The shape is made of constants and does not read the item's size, so it can set that size:
    // 11 by 23. Equal minimum and maximum keep it there.
    const QSizeF size = shape().boundingRect().size();
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
}

QPainterPath SustainPointMarkerGraphicsWidget::shape() const
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(11, 0);
    path.lineTo(11, 18);
    path.lineTo(5.5, 23);
    path.lineTo(0, 18);
    path.closeSubpath();
    return path;
}

void SustainPointMarkerGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    fillGradient(painter, outline);
    paintSelection(painter, outline);
}

void SustainPointMarkerGraphicsWidget::updatePosition()
{
    const Ruler* scale = ruler();
    if (!marker() || !scale)
        return;
    const double u = scale->pixelOf(marker()->position());
    // Centres the tab, whose tip is at x 5.5, on the position and rounds to whole pixels. A
    // position at pixel 100.3 gives 94.8, so the item goes to 95 and the tip to 100.5.
    setPos(qRound(u - boundingRect().center().x()), rowTop());
}

// --- RegionGraphicsWidget

RegionGraphicsWidget::RegionGraphicsWidget(Region* region, QGraphicsItem* parent)
    : MarkerGraphicsWidget(region, parent)
{
    connect(region, &Region::lengthChanged, this, &RegionGraphicsWidget::updatePosition);
    // A change in the row's geometry places the region again.
    if (QGraphicsWidget* row = parentWidget())
        connect(row, &QGraphicsWidget::geometryChanged, this, &RegionGraphicsWidget::updatePosition);
    setAcceptHoverEvents(true);
    // During construction this call stops at this class's version, even if a subclass overrides
    // updatePosition.
    updatePosition();
}

double RegionGraphicsWidget::handleWidth() const
{
    return std::min(5.0, size().width() / 2);
}

// The handles are tested before the body. A bar 30 wide has handles at 0 to 5 and 25 to 30 and
// moves from the part between; one 6 wide has two handles of 3 and no part left for moving. A
// handle that acceptsDrag refuses falls through to the later tests.
int RegionGraphicsWidget::hitTest(const QPointF& itemPos) const
{
    const double h = handleWidth();
    const QRectF rect = boundingRect();
    if (acceptsDrag(StartDrag) && itemPos.x() >= rect.left() && itemPos.x() < rect.left() + h)
        return StartDrag;
    if (acceptsDrag(EndDrag) && itemPos.x() >= rect.right() - h && itemPos.x() <= rect.right())
        return EndDrag;
    return acceptsDrag(MoveDrag) ? MoveDrag : NoDrag;
}

bool RegionGraphicsWidget::acceptsDrag(int dragType) const
{
    return dragType == MoveDrag || dragType == StartDrag || dragType == EndDrag;
}

double RegionGraphicsWidget::minimumLength() const
{
    const Ruler* scale = ruler();
    // scaleRatio is timeline length per pixel, so this is the length of 15 px, or one resolution
    // step if that is longer. At a ratio of 0.01 and a resolution of 0.2, 15 px are 0.15 and the
    // result is 0.2. Zooming in thus permits shorter regions, down to the resolution.
    return scale ? std::max(15 * scale->scaleRatio(), scale->resolution()) : 0.0;
}

void RegionGraphicsWidget::updatePosition()
{
    const Ruler* scale = ruler();
    if (!marker() || !scale)
        return;
    // The fraction lost by rounding the start down is added to the width, so the end keeps its
    // column. With u 10.6, length 2 and ratio 0.1, x is 10 and the width is 0.6 + 20, rounded up
    // to 21.
    const double u = scale->pixelOf(marker()->position());
    const double x = std::floor(u);
    // Rounding noise below a millionth of a pixel does not make a further column.
    const int width = int(std::ceil(u - x + marker()->length() / scale->scaleRatio() - 1e-6));
    const QSizeF size(width, 18);
    // The limits come before resize, which would otherwise be held to the limits of the former
    // width.
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    setPos(x, rowTop());
}

void RegionGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    fillGradient(painter, outline);
    const QRectF r = boundingRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setOpacity(0.2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // Two faint triangles, 10 px deep, point inwards from the ends, with their tips at half the
    // bar's 18 px height. The restore below brings back full opacity before the selection outline
    // is drawn.
    painter->drawPolygon(QPolygonF({ r.topLeft(), QPointF(r.left() + 10, r.top() + 9), r.bottomLeft() }));
    painter->drawPolygon(QPolygonF({ r.topRight(), QPointF(r.right() - 10, r.top() + 9), r.bottomRight() }));
    painter->restore();
    paintSelection(painter, outline);
}
