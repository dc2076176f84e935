/*
 * Lays out marker tracks as rows of 30 pixels and fills them from the timeline's markers, with a
 * rule below the markers. Model signals drive it: a marker added to the timeline is offered to the
 * rows, and the row whose track matches builds its item, waiting for the track if the marker has
 * none yet. New markers start in a row's context menu, whose actions lead through addAtSender() to
 * the timeline and back to the rows by those signals. Removal goes through the view, because one
 * marker can have items in several containers of the scene. The marquee works apart from this: it
 * needs its constraint and views set first, then begin, update and end in that order.
 */
#include "EventEditor/MarkerTrackGraphicsView.h"

#include "Command.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/RuleLines.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "ProfilerSession.h"
#include "UndoMacroScope.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QSet>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// Used both for the height of a row and for the top margins of the rules, which count rows in
// units of it.
constexpr int MarkerRowHeight = 30;

// Gives null for a parameter that is not a timeline; callers then go without markers instead of
// failing.
Timeline* timelineOf(Parameter* parameter)
{
    return qobject_cast<Timeline*>(parameter);
}

} // namespace

// --- MarkerTrackGraphicsView

MarkerTrackGraphicsView::MarkerTrackGraphicsView(Parameter* parameter, QWidget* parent)
    : TrackGraphicsView(parameter, parent)
{
    setObjectName(QStringLiteral("MarkerTrackGraphicsView"));
    setFrameShape(QFrame::NoFrame);
    // Virtual calls made from here reach this class's overrides, such as createContainerWidget();
    // made during the base constructor they would not.
    initContainerWidget();
    if (Timeline* timeline = timelineOf(parameter))
        connect(timeline, &Timeline::markerRemoved, this, &MarkerTrackGraphicsView::removeMarker);
    connectToTimelineMarkers();
}

// The container gets the transition timeline itself as its parameter, so its rows and rules follow
// that timeline's markers and not those of the view.
TrackContainerGraphicsWidget* MarkerTrackGraphicsView::createTransitionTimelineContainer(TransitionTimeline* timeline)
{
    auto* container = new MarkerTrackContainerGraphicsWidget(timeline);
    container->setObjectName(QStringLiteral("TransitionTimelineMarkerTrackContainer"));
    return container;
}

// Built on the view's own parameter, so it shows the same markers as the main container a second
// time. This is why a marker can have more than one item in the scene.
TrackContainerGraphicsWidget* MarkerTrackGraphicsView::createTransitionDestinationContainer()
{
    auto* container = new MarkerTrackContainerGraphicsWidget(parameter());
    container->setObjectName(QStringLiteral("TransitionDestinationMarkerTrackContainer"));
    return container;
}

void MarkerTrackGraphicsView::showTransitionTimelineFor(Marker* marker)
{
    // Has to come first: the container read on the next line belongs to the timeline opened here.
    openTransitionTimeline(marker);
    TrackContainerGraphicsWidget* container = transitionTimelineContainer();
    MarkerGraphicsWidget* item = markerContainer()->markerWidgetFor(marker);
    if (!container || !item)
        return;
    item->setAlwaysOnTopCloneVisible(true);
    // The item is the receiver, so Qt drops the connection if the item is deleted before the
    // container.
    connect(container, &QObject::destroyed, item, &MarkerGraphicsWidget::hideAlwaysOnTopClone);
    // The destination stays in sight where the destination rows resume; its item goes with them.
    auto* owner = dynamic_cast<TransitionOwner*>(marker);
    auto* rows = qobject_cast<MarkerTrackContainerGraphicsWidget*>(transitionDestinationContainer());
    // Null when the marker owns no transition or its transition has no destination; then no second
    // item is raised.
    NamedMarker* destination = owner ? owner->destination(marker) : nullptr;
    if (MarkerGraphicsWidget* target = rows && destination ? rows->markerWidgetFor(destination) : nullptr)
        target->setAlwaysOnTopCloneVisible(true);
}

// The static cast holds because createContainerWidget() makes exactly this type. An override that
// returned another type would break it without a compile error.
MarkerTrackContainerGraphicsWidget* MarkerTrackGraphicsView::markerContainer() const
{
    return static_cast<MarkerTrackContainerGraphicsWidget*>(containerWidget());
}

TrackContainerGraphicsWidget* MarkerTrackGraphicsView::createContainerWidget()
{
    auto* container = new MarkerTrackContainerGraphicsWidget(parameter());
    container->setObjectName(QStringLiteral("MarkerTrackContainer"));
    return container;
}

// Searches the whole scene, not one container, since the marker may have an item among the main
// rows and another among the destination rows.
void MarkerTrackGraphicsView::removeMarker(Marker* marker)
{
    // Items are collected first and deleted after the loop. Deleting one takes its children along,
    // and the list being walked could still hold pointers to them.
    QList<MarkerGraphicsWidget*> doomed;
    for (QGraphicsItem* item : scene()->items()) {
        auto* widget = dynamic_cast<MarkerGraphicsWidget*>(item);
        if (widget && widget->object() == marker)
            doomed.append(widget);
    }
    qDeleteAll(doomed);
}

// --- MarkerTrackContainerGraphicsWidget

MarkerTrackContainerGraphicsWidget::MarkerTrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent)
    : TrackContainerGraphicsWidget(parameter, parent)
    , mRows(new QGraphicsLinearLayout(Qt::Vertical, this))
    , mRules(new MarkerRuleSet(this, parameter))
{
    mRows->setContentsMargins(0, 0, 0, 0);
    // With no spacing or margins, row n starts at n times the row height, which ruleTopMargin()
    // relies on.
    mRows->setSpacing(0);
    // Connected before addRulesForAllMarkers() at the end of the constructor, so the rules made
    // there get their margins too.
    connect(mRules, &MarkerRuleSet::ruleAdded, this, [this](Marker* marker, MarkerRuleGraphicsItem* rule) {
        rule->setTopMargin(ruleTopMargin(marker));
        // A marker that moves to another track needs its rule to start at another row. The unique
        // connection keeps a second rule for the same marker from doubling the calls; it works
        // here because the slot is a member function, not a lambda.
        connect(marker, &Marker::markerTrackChanged, this,
            &MarkerTrackContainerGraphicsWidget::updateVerticalRuleTopMarginForSender, Qt::UniqueConnection);
    });
    if (Event* shown = parameterEvent()) {
        // Appending at the current count keeps the event's order of tracks for the rows that exist
        // at the start; later ones arrive with their own index.
        for (MarkerTrack* track : shown->markerTracks())
            insertMarkerTrackIntoLayout(mRows->count(), track);
        connect(shown, &Event::markerTrackInserted, this, &MarkerTrackContainerGraphicsWidget::insertMarkerTrackIntoLayout);
        connect(shown, &Event::markerTrackRemoved, this, &MarkerTrackContainerGraphicsWidget::removeMarkerTrackFromLayout);
    }
    connect(this, &QGraphicsWidget::geometryChanged, this, &MarkerTrackContainerGraphicsWidget::updateHeight);
    if (Timeline* timeline = timelineOf(parameter)) {
        // Undoes the connection made when the rule was added, so a marker off the timeline no
        // longer calls this container, and one that returns can be connected afresh.
        connect(timeline, &Timeline::markerRemoved, this, [this](Marker* marker) {
            disconnect(marker, &Marker::markerTrackChanged, this,
                &MarkerTrackContainerGraphicsWidget::updateVerticalRuleTopMarginForSender);
        });
    }
    mRules->addRulesForAllMarkers();
}

// Read from the layout, so the rows come in order from top to bottom. The result is a separate
// list, which lets callers delete a row while walking it.
QList<MarkerTrackGraphicsWidget*> MarkerTrackContainerGraphicsWidget::trackWidgets() const
{
    QList<MarkerTrackGraphicsWidget*> rows;
    for (int i = 0; i < mRows->count(); ++i) {
        if (auto* row = dynamic_cast<MarkerTrackGraphicsWidget*>(mRows->itemAt(i)))
            rows.append(row);
    }
    return rows;
}

// Asks the rows in turn. A marker without a track has no item in a row, so the result can be null
// even for a marker on the timeline.
MarkerGraphicsWidget* MarkerTrackContainerGraphicsWidget::markerWidgetFor(Marker* marker) const
{
    for (MarkerTrackGraphicsWidget* row : trackWidgets()) {
        if (MarkerGraphicsWidget* item = row->markerWidgetFor(marker))
            return item;
    }
    return nullptr;
}

MarkerRuleGraphicsItem* MarkerTrackContainerGraphicsWidget::ruleFor(Marker* marker) const
{
    return mRules->ruleFor(marker);
}

// The row's top plus an offset for the kind of marker. A transition marker on the third track has
// index 2 and gets 30 * 2 + 21 = 81. A kind not listed gets 0, whatever its track.
int MarkerTrackContainerGraphicsWidget::ruleTopMargin(Marker* marker)
{
    int offset = 0;
    if (qobject_cast<SustainPoint*>(marker))
        offset = 25;
    else if (qobject_cast<Region*>(marker) || qobject_cast<TransitionMarker*>(marker))
        offset = 21;
    else if (qobject_cast<TempoMarker*>(marker) || qobject_cast<NamedMarker*>(marker))
        offset = 23;
    else
        return 0;
    MarkerTrack* track = marker->markerTrack();
    Event* shown = track ? track->event() : nullptr;
    // Stays -1 for a marker without a track, or a track without an event. The max() below then
    // counts it as the first row, so a sustain point with no track gets 25.
    const int index = shown ? shown->indexOfMarkerTrack(track) : -1;
    return MarkerRowHeight * std::max(0, index) + offset;
}

void MarkerTrackContainerGraphicsWidget::insertMarkerTrackIntoLayout(int index, MarkerTrack* track)
{
    // The row's constructor already makes items for the timeline's markers on this track, so
    // nothing has to be added to it here.
    auto* row = new MarkerTrackGraphicsWidget(track, parameter());
    row->setParentItem(this);
    addChild(row);
    mRows->insertItem(index, row);
    // Rows below the new one move down by one row height, and the rules of their markers must
    // follow.
    updateHeight();
}

void MarkerTrackContainerGraphicsWidget::removeMarkerTrackFromLayout(MarkerTrack* track)
{
    // The rules are held by mRules, not by the row, so deleting the row alone would leave them
    // standing.
    if (track) {
        for (Marker* marker : track->markers())
            mRules->removeRuleForMarker(marker);
    }
    for (MarkerTrackGraphicsWidget* row : trackWidgets()) {
        if (row->track() == track) {
            // removeItem() takes the row out of the layout without destroying it, hence the delete
            // after it.
            mRows->removeItem(row);
            delete row;
            break;
        }
    }
    updateHeight();
}

// Sets no height: it works out the top margin of the rules again, after rows were inserted or
// removed or the container's geometry changed.
void MarkerTrackContainerGraphicsWidget::updateHeight()
{
    for (MarkerRuleGraphicsItem* rule : mRules->rules())
        rule->setTopMargin(ruleTopMargin(rule->marker()));
}

// Depends on sender(), so it works as a slot of a marker's signal; called directly it finds no
// marker and does nothing.
void MarkerTrackContainerGraphicsWidget::updateVerticalRuleTopMarginForSender()
{
    auto* marker = qobject_cast<Marker*>(sender());
    if (MarkerRuleGraphicsItem* rule = marker ? mRules->ruleFor(marker) : nullptr)
        rule->setTopMargin(ruleTopMargin(marker));
}

// --- MarkerTrackGraphicsWidget

MarkerTrackGraphicsWidget::MarkerTrackGraphicsWidget(MarkerTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : TrackGraphicsWidget(track, parameter, parent)
{
    // Cuts off what a marker's item would draw outside the row.
    setFlag(ItemClipsChildrenToShape);
    // A marker row is always one row high, whatever height its track stores.
    if (track)
        disconnect(track, &Track::uiTrackHeightChanged, this, &TrackGraphicsWidget::updateTrackHeight);
    updateTrackHeight(MarkerRowHeight);
    setContentsMargins(0, 3, 0, 0);
    if (Timeline* timeline = timelineOf(parameter)) {
        // A row hears of additions for other tracks as well; addGraphicsWidgetForMarker() sorts
        // out those that are not its own.
        connect(timeline, &Timeline::markerAdded, this, &MarkerTrackGraphicsWidget::addGraphicsWidgetForMarker);
        for (Marker* marker : timeline->markers())
            addGraphicsWidgetForMarker(marker);
    }
}

MarkerTrack* MarkerTrackGraphicsWidget::track() const
{
    return qobject_cast<MarkerTrack*>(object());
}

// Looks at direct children, which is where addGraphicsWidgetForMarker() puts the items.
MarkerGraphicsWidget* MarkerTrackGraphicsWidget::markerWidgetFor(Marker* marker) const
{
    for (QGraphicsItem* child : childItems()) {
        auto* item = dynamic_cast<MarkerGraphicsWidget*>(child);
        if (item && item->object() == marker)
            return item;
    }
    return nullptr;
}

// May be called more than once for a marker: a second call finds the item and does nothing.
void MarkerTrackGraphicsWidget::addGraphicsWidgetForMarker(Marker* marker)
{
    if (!marker)
        return;
    // A marker may join the timeline before it has a track, as in addAtSender(). No row can claim
    // it yet, so the rows wait for its track to be set, and the matching one then builds the item.
    if (!marker->markerTrack())
        connect(marker, &Marker::markerTrackChanged, this, &MarkerTrackGraphicsWidget::addGraphicsWidgetForSender,
            Qt::UniqueConnection);
    if (marker->markerTrack() != track() || markerWidgetFor(marker))
        return;
    // create() can give null, in which case the marker stays without an item in this row.
    if (MarkerGraphicsWidget* item = MarkerGraphicsWidget::create(marker, this)) {
        addChild(item);
        item->updatePosition();
    }
}

void MarkerTrackGraphicsWidget::addGraphicsWidgetForSender()
{
    auto* marker = qobject_cast<Marker*>(sender());
    if (!marker)
        return;
    // Must come before the call below. That call connects again if the marker still has no track,
    // and disconnecting afterwards would throw the new connection away.
    disconnect(marker, &Marker::markerTrackChanged, this, &MarkerTrackGraphicsWidget::addGraphicsWidgetForSender);
    addGraphicsWidgetForMarker(marker);
}

// Only named markers count for uniqueness; other kinds carry no name to clash with. A null
// timeline leaves the list empty, which gives the first name of the series.
QString MarkerTrackGraphicsWidget::newMarkerName(const Timeline* timeline)
{
    QStringList names;
    if (timeline) {
        for (Marker* marker : timeline->markers()) {
            if (auto* named = qobject_cast<NamedMarker*>(marker))
                names.append(named->name());
        }
    }
    return makeUniqueName(QStringLiteral("Marker"), names, QStringLiteral("%1 %2"),
        MakeUniqueNameNumberFirst | MakeUniqueNameAlphabetic);
}

void MarkerTrackGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    Timeline* timeline = timelineOf(parameter());
    // Rows of an open transition timeline offer nothing.
    if (!timeline || timeline->inherits("TransitionTimeline"))
        return;
    // The menu lives on the stack and exec() blocks until it closes, so the slots run while the
    // event is still alive. The actions keep a bare pointer to that event; a menu shown without
    // blocking would leave them with a dangling one.
    QMenu menu;
    // Builds an action whose parent is the menu it goes into, so it is deleted with that menu. It
    // returns the action so the caller can attach data.
    const auto entry = [&](QMenu* into, const QString& text, void (MarkerTrackGraphicsWidget::*slot)()) {
        auto* action = new GraphicsSceneContextMenuAction(text, event, into);
        connect(action, &QAction::triggered, this, slot);
        into->addAction(action);
        return action;
    };
    const QList<Marker*> named = timeline->namedMarkersByName();
    // Leaves out the whole submenu when the timeline has no named markers to lead to.
    const auto destinations = [&](const QString& title, void (MarkerTrackGraphicsWidget::*slot)()) {
        if (named.isEmpty())
            return;
        QMenu* sub = menu.addMenu(title);
        // The target marker travels in the action's data as a QObject pointer, the type
        // addAtSender() asks for when it reads it back.
        for (Marker* marker : named)
            entry(sub, qobject_cast<NamedMarker*>(marker)->name(), slot)->setData(QVariant::fromValue<QObject*>(marker));
    };
    // A profiler session's timeline takes markers and loop regions only.
    if (qobject_cast<ProfilerSession*>(timeline->event())) {
        entry(&menu, QStringLiteral("Add Marker"), &MarkerTrackGraphicsWidget::addMarker);
        entry(&menu, QStringLiteral("Add Loop Region"), &MarkerTrackGraphicsWidget::addLoopRegion);
        menu.exec(event->screenPos());
        event->accept();
        return;
    }
    entry(&menu, QStringLiteral("Add Marker"), &MarkerTrackGraphicsWidget::addMarker);
    entry(&menu, QStringLiteral("Add Tempo Marker"), &MarkerTrackGraphicsWidget::addTempoMarker);
    menu.addSeparator();
    entry(&menu, QStringLiteral("Add Loop Region"), &MarkerTrackGraphicsWidget::addLoopRegion);
    entry(&menu, QStringLiteral("Add Sustain Point"), &MarkerTrackGraphicsWidget::addSustainPoint);
    menu.addSeparator();
    entry(&menu, QStringLiteral("Add Transition"), &MarkerTrackGraphicsWidget::addTransition);
    // Shares its slot with the entry above. That entry carries no data, so the slot finds no
    // destination and leaves it unset.
    destinations(QStringLiteral("Add Transition To"), &MarkerTrackGraphicsWidget::addTransition);
    menu.addSeparator();
    entry(&menu, QStringLiteral("Add Transition Region"), &MarkerTrackGraphicsWidget::addTransitionRegion);
    destinations(QStringLiteral("Add Transition Region To"), &MarkerTrackGraphicsWidget::addTransitionRegion);
    menu.addSeparator();
    // Without a ruler a pixel cannot be turned into a position, so pasting is not offered.
    if (const Ruler* scale = ruler()) {
        // Position = ratio * x + minimum. With a ratio of 0.01, a minimum of 2 and a snapped x of
        // 300, the paste lands at 5.
        const double position = scale->scaleRatio() * snapPosition(event->pos()).x() + scale->minimum();
        addCommandAction(&menu,
            new PasteFromClipboardCommand(new AudioTrackPasteDestination(track(), timeline, position)));
    }
    menu.exec(event->screenPos());
    event->accept();
}

void MarkerTrackGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press does not make the row the mouse grabber; the scene passes it on to what
    // lies beneath.
    event->ignore();
    if (ManagedObjectSelectionModel* model = selectionModel())
        model->setCurrent(nullptr);
}

// Shared body of the add slots. The prepare callback sets what is special to the kind and runs
// before the marker joins the timeline, so listeners to markerAdded meet a marker with its name,
// length or destination in place.
template <typename Prepare>
void MarkerTrackGraphicsWidget::addAtSender(const QString& text, const QString& entity, Prepare prepare)
{
    // The position comes from the menu action that sent the signal. An add slot called in any
    // other way finds no action and creates nothing.
    auto* action = qobject_cast<GraphicsSceneContextMenuAction*>(sender());
    Timeline* timeline = timelineOf(parameter());
    const Ruler* scale = ruler();
    if (!action || !action->menuEvent() || !timeline || !scale)
        return;
    const QPointF clicked = action->menuEvent()->pos();
    // Both positions are needed: the snapped one places the marker, while regions look up the
    // ruler step at the point really clicked.
    const double unsnapped = scale->scaleRatio() * clicked.x() + scale->minimum();
    const double position = scale->scaleRatio() * snapPosition(clicked).x() + scale->minimum();
    // Null for entries that were given no data, which are all but those in the two destination
    // submenus.
    auto* destination = qobject_cast<NamedMarker*>(action->data().value<QObject*>());
    // Opened before the object is created and alive until the function returns, so creation,
    // placing and track assignment fall into one undo macro with this text.
    UndoMacroScope scope(text);
    const ManagedObjectPtr made = createNewObject(timeline, entity, [&](ManagedObject* object) {
        auto* marker = qobject_cast<Marker*>(object);
        if (!marker)
            return;
        prepare(marker, unsnapped, destination);
        // Set before the marker is added, so what responds to the addition finds it at its final
        // place.
        marker->setPosition(position);
        timeline->addMarker(marker);
        // The track change is what makes the waiting row build the item, so it follows
        // addMarker(), where the rows began to wait.
        marker->setMarkerTrack(track());
    });
    Q_UNUSED(made);
}

void MarkerTrackGraphicsWidget::addMarker()
{
    // The cast relies on the entity name: "NamedMarker" has to create a NamedMarker. The new
    // marker is not on the timeline yet, so it does not count among the names already taken.
    addAtSender(QStringLiteral("Add Marker"), QStringLiteral("NamedMarker"), [this](Marker* marker, double, NamedMarker*) {
        qobject_cast<NamedMarker*>(marker)->setName(newMarkerName(timelineOf(parameter())));
    });
}

void MarkerTrackGraphicsWidget::addTempoMarker()
{
    addAtSender(QStringLiteral("Add Tempo Marker"), QStringLiteral("TempoMarker"), [](Marker*, double, NamedMarker*) { });
}

void MarkerTrackGraphicsWidget::addLoopRegion()
{
    // A new region is one ruler step long, as the step is at the clicked point. addAtSender() has
    // checked the ruler before it calls this.
    addAtSender(QStringLiteral("Add Loop Region"), QStringLiteral("LoopRegion"),
        [this](Marker* marker, double unsnapped, NamedMarker*) { marker->setLength(ruler()->step(unsnapped)); });
}

void MarkerTrackGraphicsWidget::addSustainPoint()
{
    addAtSender(QStringLiteral("Add Sustain Point"), QStringLiteral("SustainPoint"), [](Marker*, double, NamedMarker*) { });
}

void MarkerTrackGraphicsWidget::addTransition()
{
    addAtSender(QStringLiteral("Add Transition"), QStringLiteral("TransitionMarker"),
        [](Marker* marker, double, NamedMarker* destination) {
            if (destination)
                qobject_cast<TransitionMarker*>(marker)->setDestination(destination);
        });
}

// Like addTransition(), but with a length of one ruler step; the destination is again optional.
void MarkerTrackGraphicsWidget::addTransitionRegion()
{
    addAtSender(QStringLiteral("Add Transition Region"), QStringLiteral("TransitionRegion"),
        [this](Marker* marker, double unsnapped, NamedMarker* destination) {
            marker->setLength(ruler()->step(unsnapped));
            if (destination)
                qobject_cast<TransitionRegion*>(marker)->setDestination(destination);
        });
}

// --- MarqueeSelectionWidget

MarqueeSelectionWidget::MarqueeSelectionWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MarqueeSelectionWidget"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    raise();
}

// During a drag the widget follows at once; otherwise beginMarquee() applies the rectangle when
// the next drag starts.
void MarqueeSelectionWidget::setConstraint(const QRect& rect)
{
    mConstraint = rect;
    if (mActive)
        setGeometry(mConstraint);
}

void MarqueeSelectionWidget::setBand(const QRect& band)
{
    if (band == mBand)
        return;
    // What changed: the area the band gained or lost, and where its outline was drawn and is not,
    // or is and was not. The rest looks as it did: an edge that stays, or the fill inside.
    const auto edges = [](const QRect& r) {
        // The outline is the rectangle minus the same one shrunk by a pixel on each side. A band
        // one or two pixels wide shrinks to nothing, so the whole of it counts as outline.
        return r.isEmpty() ? QRegion() : QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
    };
    // Example: a band grows at the right from 10 to 15 columns. The first xor gives the five new
    // columns; the second adds the old right edge, which was outline and is now fill.
    const QRegion changed = QRegion(mBand).xored(QRegion(band)) + edges(mBand).xored(edges(band));
    mBand = band;
    // The bands are in the parent's coordinates, while update() expects the widget's own.
    update(changed.translated(-pos()));
}

ManagedObjectSelectionModel* MarqueeSelectionWidget::selectionModel() const
{
    // The editor that owns the marquee holds the context.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* context = dynamic_cast<ControlContext*>(widget))
            return context->editorSelectionModel();
    }
    return nullptr;
}

bool MarqueeSelectionWidget::excludeFromMarquee(ManagedObject* object)
{
    return isMarkerLocked(qobject_cast<Marker*>(object));
}

void MarqueeSelectionWidget::beginMarquee(const QPoint& point)
{
    // Emptied so the first update treats everything under the band as newly entered.
    mMarqueeObjects.clear();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        if (ManagedObjectSelectionModel* model = selectionModel())
            model->setSelection({});
    }
    // Flag, origin and geometry must be set before updateMarquee(), which returns at once when
    // inactive and measures the band from the origin.
    mActive = true;
    mOrigin = point;
    setGeometry(mConstraint);
    updateMarquee(point);
}

void MarqueeSelectionWidget::updateMarquee(const QPoint& point)
{
    if (!mActive)
        return;
    // The corners are sorted and cut to the constraint. With a constraint from 0 to 99 and an
    // origin at x 40, a move to 130 gives 40 to 99, and a move to -20 gives 0 to 40. The origin
    // itself is expected to lie within the constraint.
    const int x1 = std::max(mConstraint.left(), std::min(mOrigin.x(), point.x()));
    const int y1 = std::max(mConstraint.top(), std::min(mOrigin.y(), point.y()));
    const int x2 = std::max(mOrigin.x(), std::min(mConstraint.right(), point.x()));
    const int y2 = std::max(mOrigin.y(), std::min(mConstraint.bottom(), point.y()));
    // Width and height are plain differences, so a click, or a drag exactly along one axis, gives
    // an empty band that covers no objects.
    setBand(QRect(x1, y1, x2 - x1, y2 - y1));
    // Shown once there is a band to draw: showing and hiding the widget repaints the areas under
    // it, which a click that places the cursor need not.
    if (!isVisible() && !mBand.isEmpty()) {
        show();
        raise();
    }
    // Reads mBand, so it must follow setBand().
    const QList<ManagedObject*> covered = objectsUnderMarquee();
    ManagedObjectSelectionModel* model = selectionModel();
    // Read anew at each update: pressing or releasing Ctrl during a drag affects just the objects
    // that enter or leave from then on.
    const bool toggle = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // The difference to the previous update is worked out on a copy of the selection and given
    // to the model at once: one selection change per mouse move, however many objects it adds.
    QList<ManagedObject*> selection = model ? model->selection() : QList<ManagedObject*>();
    // The set answers quickly whether an object is selected; the list beside it keeps the order of
    // selection.
    QSet<ManagedObject*> selected(selection.begin(), selection.end());
    bool changed = false;
    const auto select = [&](ManagedObject* object, bool on) {
        if (selected.contains(object) == on)
            return;
        changed = true;
        if (on) {
            selected.insert(object);
            selection.append(object);
        } else {
            // Only the set forgets the object here. Its entry in the list stays until the pass
            // below filters it out.
            selected.remove(object);
        }
    };
    // With Ctrl, entering and leaving both flip the state, so an object the band passes over ends
    // as it began. Without it, entering selects and leaving deselects. Excluded objects are
    // deselected either way.
    const auto apply = [&](ManagedObject* object, bool entering) {
        if (excludeFromMarquee(object))
            select(object, false);
        else if (toggle)
            select(object, !selected.contains(object));
        else
            select(object, entering);
    };
    const QSet<ManagedObject*> before(mMarqueeObjects.begin(), mMarqueeObjects.end());
    const QSet<ManagedObject*> now(covered.begin(), covered.end());
    for (ManagedObject* object : covered) {
        if (!before.contains(object))
            apply(object, true);
    }
    for (ManagedObject* object : qAsConst(mMarqueeObjects)) {
        if (!now.contains(object))
            apply(object, false);
    }
    if (model && changed) {
        // The objects deselected leave the list in one pass; one selected again stays once.
        QList<ManagedObject*> kept;
        kept.reserve(selected.size());
        for (ManagedObject* object : qAsConst(selection)) {
            // remove() is true the first time an object still in the set turns up, so dropped
            // objects and repeats fail the test. It empties the set on the way; it cannot be used
            // for lookups afterwards.
            if (selected.remove(object))
                kept.append(object);
        }
        model->setSelection(kept);
    }
    // Kept even when the selection did not change, since the next update compares against it.
    mMarqueeObjects = covered;
}

void MarqueeSelectionWidget::endMarquee()
{
    mActive = false;
    hide();
    // Assigned directly, not through setBand(): the widget is hidden by now and needs no repaint.
    // The selection stays as the last update left it.
    mBand = QRect();
}

QList<ManagedObject*> MarqueeSelectionWidget::objectsUnderMarquee() const
{
    QList<ManagedObject*> found;
    // One object can turn up through several items or views; it is listed once, where it was first
    // found.
    QSet<ManagedObject*> seen;
    if (mBand.isEmpty() || !parentWidget())
        return found;
    for (QWidget* widget : mViews) {
        auto* view = qobject_cast<QGraphicsView*>(widget);
        if (!view)
            continue;
        // The band is in the parent's coordinates and the view may sit deeper in the widget tree,
        // so global coordinates serve as the common ground.
        const QPoint topLeft = view->viewport()->mapFromGlobal(parentWidget()->mapToGlobal(mBand.topLeft()));
        // Cut to the viewport, so a view the band does not reach is skipped and scrolled-out items
        // are not picked up.
        const QRect r = QRect(topLeft, mBand.size()) & view->viewport()->rect();
        if (r.isEmpty())
            continue;
        // The items under the band by their bounding rects, then by their shapes those that stand
        // for objects: a shape test clips the item's shape by its ancestors', and most items under
        // the band are parts of instruments, which need none.
        const QPolygonF area = view->mapToScene(r);
        QPainterPath areaPath;
        areaPath.addPolygon(area);
        areaPath.closeSubpath();
        for (QGraphicsItem* item : view->items(r, Qt::IntersectsItemBoundingRect)) {
            auto* tracked = dynamic_cast<MultiTrackItem*>(item);
            // Track rows and the curves inside a lane stand for no objects here; a lane stands for its points.
            const bool row = dynamic_cast<TrackGraphicsWidget*>(item) && !dynamic_cast<AutomationMultiCurveWidget*>(item);
            if (!tracked || row || dynamic_cast<AutomationCurveGraphicsWidget*>(item))
                continue;
            if (!item->collidesWithPath(item->mapFromScene(areaPath), Qt::IntersectsItemShape))
                continue;
            // objects() is asked with a rectangle in the item's own coordinates, so an item
            // standing for many objects can name just those under the band.
            const QRectF local = item->mapFromScene(area).boundingRect();
            for (ManagedObject* object : tracked->objects(local)) {
                if (object && !seen.contains(object)) {
                    seen.insert(object);
                    found.append(object);
                }
            }
        }
    }
    return found;
}

void MarqueeSelectionWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (mBand.isEmpty())
        return;
    static const QColor outline(255, 255, 255, 191);
    static const QColor fill(0, 0, 0, 51);
    QPainter painter(this);
    painter.setPen(outline);
    painter.setBrush(fill);
    // drawRect() with a one-pixel pen covers one column and row more than its size. Shrinking by
    // one keeps the outline on the edge pixels that setBand() repaints.
    painter.drawRect(mBand.translated(-pos()).adjusted(0, 0, -1, -1));
}
