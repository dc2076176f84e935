/*
 * Gives track items their shared mouse behaviour: selecting, dragging edges, fades or whole
 * selections, snapping, and writing the result to the model. A press stores the drag type from
 * hitTest and the distance between the pointer and the grabbed edge. Each move turns the pointer
 * into an axis position, lets constrainDelta snap and limit the change, and hands it to
 * moveSelection, moveStart, moveEnd, moveFadeIn or moveFadeOut; release settles the selection and
 * resets the state. Positions and deltas are in axis units, not pixels, and the selection lives in
 * the selection model, which all items share.
 */
#include "EventEditor/MultiTrackItem.h"

#include "Editor/EditorContext.h"
#include "EditorSettings.h"
#include "EventEditor/TrackGraphicsView.h"
#include "ManagedObjectSelectionModel.h"
#include "MergingUndoMacroCommand.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/Event.h"
#include "Model/FadeCurve.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/TransitionTimeline.h"
#include "MousePressCounter.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// The kinds of object that may be selected together on the tracks; removeNonItemsFromSelection
// drops all others.
bool isTrackAreaObject(ManagedObject* object)
{
    return qobject_cast<Marker*>(object) || qobject_cast<Module*>(object)
        || qobject_cast<AutomationPoint*>(object);
}

// Runs the edits as one macro whose top command merges with the other macros of the same press.
template <typename Work> void gestureMacro(const QString& text, Work work)
{
    UndoMacroScope scope(text, new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
    work();
}

} // namespace

MultiTrackItem::MultiTrackItem(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
}

MultiTrackItem::~MultiTrackItem() = default;

QList<ManagedObject*> MultiTrackItem::objects(const QRectF& rect) const
{
    Q_UNUSED(rect);
    return { object() };
}

// Items without an override have no draggable part, and a left press on them selects nothing.
int MultiTrackItem::hitTest(const QPointF& itemPos) const
{
    Q_UNUSED(itemPos);
    return NoDrag;
}

bool MultiTrackItem::acceptsDrag(int dragType) const
{
    Q_UNUSED(dragType);
    return true;
}

// The defaults of start and end are neutral for std::min and std::max: an item without an extent
// adds nothing to selectionExtent. lowest() is needed for the end, since min() of a double is a
// tiny positive number.
double MultiTrackItem::start() const
{
    return std::numeric_limits<double>::max();
}
double MultiTrackItem::end() const
{
    return std::numeric_limits<double>::lowest();
}
double MultiTrackItem::fadeInPosition() const
{
    return std::numeric_limits<double>::max();
}
double MultiTrackItem::fadeOutPosition() const
{
    return std::numeric_limits<double>::lowest();
}

Ruler* MultiTrackItem::ruler() const
{
    Parameter* axis = parameter();
    return axis ? axis->ruler() : nullptr;
}

// Takes parent coordinates because the item's own origin moves along during a drag. With a scale
// ratio of 0.02 and a minimum of 1, x = 100 gives 3. Without a ruler x is returned as it is.
double MultiTrackItem::positionAt(const QPointF& parentPos) const
{
    const Ruler* scale = ruler();
    return scale ? scale->scaleRatio() * parentPos.x() + scale->minimum() : parentPos.x();
}

// Asks the selection model, not the selected flag that QGraphicsItem keeps.
bool MultiTrackItem::isSelected() const
{
    ManagedObjectSelectionModel* model = selectionModel();
    ManagedObject* chosen = selectionObject();
    return model && chosen && model->isSelected(chosen);
}

void MultiTrackItem::updateEditorSelectionModel(ManagedObjectSelectionModel* model)
{
    if (!model)
        return;
    // Unique connections let this be called again with the same model without running
    // followSelection twice for a change.
    connect(model, &ManagedObjectSelectionModel::selectionChanged, this, &MultiTrackItem::followSelection,
        Qt::UniqueConnection);
    connect(model, &ManagedObjectSelectionModel::internalSelectionChanged, this, &MultiTrackItem::followSelection,
        Qt::UniqueConnection);
    // Recorded here so that the next followSelection compares against what is really painted.
    mShownSelected = isSelected();
    update();
}

void MultiTrackItem::followSelection()
{
    // Only the items the change took in or left out repaint: a marquee move over hundreds of
    // them changes one or two.
    const bool selected = isSelected();
    if (selected == mShownSelected)
        return;
    mShownSelected = selected;
    update();
}

// The current object is object(), while the selection takes selectionObject(); the two may differ.
// An item that cannot be selected empties the selection.
void MultiTrackItem::selectOnly()
{
    ManagedObjectSelectionModel* model = selectionModel();
    if (!model)
        return;
    if (!isSelectable()) {
        model->setSelection({});
        return;
    }
    model->setCurrent(object());
    model->setSelection({ selectionObject() });
}

void MultiTrackItem::addToSelection()
{
    removeNonItemsFromSelection();
    if (ManagedObjectSelectionModel* model = selectionModel(); model && isSelectable())
        model->addToSelection(selectionObject());
}

void MultiTrackItem::toggleSelection()
{
    removeNonItemsFromSelection();
    ManagedObjectSelectionModel* model = selectionModel();
    if (!model)
        return;
    // An item that is not selectable can only be taken out, not put in.
    if (!isSelectable()) {
        model->removeFromSelection(selectionObject());
        return;
    }
    model->toggleSelection(selectionObject());
    // Becomes current only if the toggle selected it.
    if (isSelected())
        model->setCurrent(object());
}

void MultiTrackItem::removeNonItemsFromSelection()
{
    ManagedObjectSelectionModel* model = selectionModel();
    if (!model)
        return;
    for (ManagedObject* selected : model->selection()) {
        if (!isTrackAreaObject(selected))
            model->removeFromSelection(selected);
    }
}

void MultiTrackItem::deselectOtherParameters()
{
    ManagedObjectSelectionModel* model = selectionModel();
    Parameter* axis = parameter();
    if (!model || !axis)
        return;
    for (ManagedObject* selected : model->selection()) {
        bool other = false;
        if (auto* marker = qobject_cast<Marker*>(selected))
            other = static_cast<Parameter*>(marker->timeline()) != axis;
        else if (auto* module = qobject_cast<Module*>(selected))
            other = module->parameter() != axis;
        else if (auto* point = qobject_cast<AutomationPoint*>(selected)) {
            AutomationCurve* curve = point->automationCurve();
            Parameter* pointAxis = curve ? curve->parameter() : nullptr;
            // A point on another axis is dropped only if that axis belongs to the same event.
            // Points of other events, and points without a curve or axis, stay selected.
            other = pointAxis && pointAxis != axis && pointAxis->event() == axis->event();
        }
        if (other)
            model->removeFromSelection(selected);
    }
}

QPair<double, double> MultiTrackItem::selectionExtent() const
{
    // Starts from the item itself, so its own extent counts even when it is not selected. An item
    // from 2 to 4 with a selected marker at 1 and a module from 3 to 7 gives 1 to 7.
    double low = start();
    double high = end();
    ManagedObjectSelectionModel* model = selectionModel();
    if (!model)
        return { low, high };
    for (ManagedObject* selected : model->selection()) {
        if (auto* module = qobject_cast<Module*>(selected)) {
            low = std::min(low, module->start());
            high = std::max(high, module->end());
        } else if (auto* marker = qobject_cast<Marker*>(selected)) {
            low = std::min(low, marker->position());
            high = std::max(high, marker->position() + marker->length());
        } else if (auto* point = qobject_cast<AutomationPoint*>(selected)) {
            low = std::min(low, point->position());
            high = std::max(high, point->position());
        }
    }
    return { low, high };
}

// The platform's drag distance in axis units: 10 px at a ratio of 0.02 is 0.2. It also serves as
// the reach of snapping, so both feel the same at every zoom.
double MultiTrackItem::dragThreshold() const
{
    const Ruler* scale = ruler();
    return QApplication::startDragDistance() * (scale ? scale->scaleRatio() : 1.0);
}

void MultiTrackItem::bringToFront()
{
    // An item raised at press 42 lies above one raised at press 41; the negative count in
    // sendToBack puts the latest one lowest.
    setZValue(MousePressCounter::instance()->count());
}
void MultiTrackItem::sendToBack()
{
    setZValue(-MousePressCounter::instance()->count());
}

void MultiTrackItem::stopAutoScroll()
{
    if (TrackGraphicsWidget* track = trackWidget())
        track->stopAutoScroll();
}

void MultiTrackItem::clearSnapped()
{
    if (EditorContext* context = editorContext())
        context->clearSnapped();
}

// Moves without snapping and keeps the selection on the ruler as a block. On a ruler from 0 to 10,
// a selection from 3 to 8 asked to move by 4 moves by 2. The upper limit is applied last and wins
// if both are exceeded.
void MultiTrackItem::moveSelectionBy(double delta)
{
    const Ruler* scale = ruler();
    if (!selectionObject() || !scale)
        return;
    const auto [low, high] = selectionExtent();
    if (low + delta < scale->minimum())
        delta = scale->minimum() - low;
    if (high + delta > scale->maximum())
        delta = scale->maximum() - high;
    moveSelection(delta);
}

void MultiTrackItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    updateHoverCursor(hitTest(event->pos()));
}

void MultiTrackItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    updateHoverCursor(hitTest(event->pos()));
}

void MultiTrackItem::keyPressEvent(QKeyEvent* event)
{
    if (mPressDragType == MoveDrag && event->key() == Qt::Key_Shift) {
        clearSnapped();
        // The press position minus the grab offset is where the selection began at the press, so
        // this returns it there: begun at 2 and now at 5, it moves by -3.
        moveSelectionBy(mPressPosition - mGrabOffset - selectionExtent().first);
    }
    QGraphicsWidget::keyPressEvent(event);
}

void MultiTrackItem::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of Shift brings the selection back under the pointer. It tests mDragType, which
    // the first move sets, because mCurrentPosition is known only from then on.
    if (mDragType == MoveDrag && event->key() == Qt::Key_Shift)
        moveSelectionBy(mCurrentPosition - mGrabOffset - selectionExtent().first);
    QGraphicsWidget::keyReleaseEvent(event);
}

void MultiTrackItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    mPressDragType = hitTest(event->pos());
    // With Ctrl the decision waits for the release: a click toggles the item, while a drag adds it
    // to the selection.
    mToggleOnRelease = event->modifiers().testFlag(Qt::ControlModifier);
    ManagedObjectSelectionModel* model = selectionModel();
    if (event->button() == Qt::LeftButton && mPressDragType != NoDrag) {
        setZValue(MousePressCounter::instance()->count());
        // A press on the body of a selected item keeps the selection so that the whole group can
        // be dragged. Edges and fades belong to one item, so they select it alone.
        if (!mToggleOnRelease && (!isSelected() || mPressDragType != MoveDrag))
            selectOnly();
        if ((mPressDragType == StartDrag || mPressDragType == EndDrag) && model) {
            // Applies with Ctrl too, since an edge drag changes this item only.
            model->setCurrentAndSelection(selectionObject());
            mFadeInLengthAtPress = mFadeOutLengthAtPress = 0.0;
            if (auto* module = qobject_cast<Module*>(selectionObject())) {
                FadeCurve* in = module->fadeInCurve();
                FadeCurve* out = module->fadeOutCurve();
                // Remembered for keepFadesWithinLength. A fade tied to a related module counts as
                // 0 and is left out of that correction.
                mFadeInLengthAtPress = in && !in->relatedModule() ? in->length() : 0.0;
                mFadeOutLengthAtPress = out && !out->relatedModule() ? out->length() : 0.0;
            }
        }
    } else if (event->button() == Qt::RightButton) {
        // A right press on a selected item keeps the selection, apart from objects on other axes
        // of the event.
        if (model && model->selection().contains(selectionObject()))
            deselectOtherParameters();
        else
            selectOnly();
    }
    mDragType = NoDrag;
    mPressPosition = mLastPosition = positionAt(mapToParent(event->pos()));
    // Read only after the selection has been settled above, because the extent depends on it.
    const auto [low, high] = selectionExtent();
    switch (mPressDragType) {
    case FadeInDrag:
        mGrabOffset = mPressPosition - fadeInPosition();
        break;
    case FadeOutDrag:
        mGrabOffset = mPressPosition - fadeOutPosition();
        break;
    case EndDrag:
        mGrabOffset = mPressPosition - high;
        break;
    default:
        // Keeps the grabbed edge from jumping to the pointer: pressed at 5.3 with the selection
        // starting at 5, the offset is 0.3, and a pointer at 7.3 later asks for 7.
        mGrabOffset = mPressPosition - low;
        break;
    }
    mDragStarted = false;
}

void MultiTrackItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Shared by all items and keyed by item: a move that arrives while the same item is still
    // handling one is ignored. The scope guard takes the item out again on every return below.
    static QSet<MultiTrackItem*> inside;
    if (inside.contains(this)) {
        event->ignore();
        return;
    }
    inside.insert(this);
    const auto leave = qScopeGuard([this] { inside.remove(this); });

    if (!event->buttons().testFlag(Qt::LeftButton) || isLocked())
        return;
    // Relies on the drag types lying in one run of the enum, from MoveDrag to FadeOutDrag.
    mDragType = (mPressDragType >= MoveDrag && mPressDragType <= FadeOutDrag) ? mPressDragType : NoDrag;
    if (mDragType == NoDrag)
        return;
    if (TrackGraphicsWidget* track = trackWidget()) {
        track->startAutoScroll(event);
        track->updateAutoScroll(event->scenePos());
    }
    // The Ctrl press has turned into a drag: the item joins the selection now, and the release
    // must no longer toggle it.
    if (mToggleOnRelease) {
        if (!isSelected())
            addToSelection();
        mToggleOnRelease = false;
    }
    deselectOtherParameters();
    // The mark of the previous move goes first; constrainDelta sets a new one if this move snaps
    // to an item.
    clearSnapped();
    mSnappingEnabled = !event->modifiers().testFlag(Qt::AltModifier);
    // Alt turns snapping off and waives the start distance, so fine moves take effect at once.
    if (!mSnappingEnabled)
        mDragStarted = true;
    mCurrentPosition = positionAt(mapToParent(event->pos()));
    if (!mDragStarted) {
        // Small movements do not start a drag. Once the distance is passed, mDragStarted stays set
        // until the next press, so the pointer may come back close to its start.
        if (std::abs(mCurrentPosition - mPressPosition) <= dragThreshold())
            return;
        mDragStarted = true;
    }
    const Ruler* scale = ruler();
    if (!scale)
        return;
    const double target = mCurrentPosition - mGrabOffset;
    switch (mDragType) {
    case MoveDrag: {
        // While Ctrl is held the selection stays where it is.
        if (event->modifiers().testFlag(Qt::ControlModifier))
            break;
        const auto [low, high] = selectionExtent();
        moveSelection(constrainDelta(low, high, target, scale->minimum(), scale->maximum()));
        break;
    }
    case StartDrag:
        // Each edge stops short of the other by the minimum length: an item from 2 to 6 with a
        // minimum length of 1 can start at 5 at the latest and, dragged at its end, end at 3 at
        // the earliest.
        moveStart(constrainDelta(start(), start(), target, scale->minimum(), end() - minimumLength()));
        break;
    case EndDrag:
        moveEnd(constrainDelta(end(), end(), target, start() + minimumLength(), scale->maximum()));
        break;
    case FadeInDrag:
        // Fade positions are limited by the item itself, not by the ruler.
        moveFadeIn(constrainDelta(fadeInPosition(), fadeInPosition(), target, start(), end()));
        break;
    case FadeOutDrag:
        moveFadeOut(constrainDelta(fadeOutPosition(), fadeOutPosition(), target, start(), end()));
        break;
    default:
        break;
    }
    mLastPosition = mCurrentPosition;
}

void MultiTrackItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    clearSnapped();
    stopAutoScroll();
    if (event->button() == Qt::LeftButton) {
        // Still set only if no drag followed the Ctrl press. Without Ctrl, a plain click on one of
        // several selected items narrows the selection to it, while a group that was moved stays
        // selected.
        if (mToggleOnRelease)
            toggleSelection();
        else if (isSelected() && mDragType != MoveDrag)
            selectOnly();
    }
    mPressDragType = mDragType = NoDrag;
    mToggleOnRelease = false;
}

double MultiTrackItem::constrainDelta(
    double low, double high, double target, double lowerBound, double upperBound)
{
    double delta = target - low;
    if (mSnappingEnabled) {
        const SnapResult result = computeSnap(delta, low);
        if (result.found) {
            delta += result.offset;
            // Only a snap to an item is shown in the context, not one to the ruler.
            if (result.toItem) {
                if (EditorContext* context = editorContext())
                    context->setSnapped(parameter(), result.target);
            }
        }
    }
    if (low + delta < lowerBound) {
        delta = lowerBound - low;
        // Held back by the bound, the edge no longer lies on the snap target, so the mark goes.
        clearSnapped();
    }
    if (high + delta > upperBound) {
        delta = upperBound - high;
        clearSnapped();
    }
    return delta;
}

MultiTrackItem::SnapResult MultiTrackItem::computeSnap(double delta, double reference) const
{
    SnapResult result;
    // Starts as the reach and shrinks to the best distance found so far, as trySnap accepts only
    // candidates at least that close.
    result.offset = dragThreshold();
    EditorSettings* settings = EditorSettings::instance();
    const bool toItems = settings ? settings->snapToItems() : true;
    const bool toRuler = settings ? settings->snapToRuler() : true;
    const QList<double> positions = snapPositions();
    ManagedObjectSelectionModel* model = selectionModel();
    // A move tries the start of every selected module and marker on this axis, and the closest
    // match shifts them all. Other drags try only the edge being dragged.
    if (mDragType == MoveDrag && model) {
        for (ManagedObject* selected : model->selection()) {
            if (auto* module = qobject_cast<Module*>(selected); module && module->parameter() == parameter())
                trySnap(module->start() + delta, positions, toItems, toRuler, result);
            else if (auto* marker = qobject_cast<Marker*>(selected);
                     marker && static_cast<Parameter*>(marker->timeline()) == parameter())
                trySnap(marker->position() + delta, positions, toItems, toRuler, result);
        }
    } else {
        trySnap(reference + delta, positions, toItems, toRuler, result);
    }
    return result;
}

// Called repeatedly with the same result, so the best match carries over. At x = 4.9 with a reach
// of 0.2, a position of 5.05 is taken first (0.15) and then replaced by 4.85 (0.05).
void MultiTrackItem::trySnap(
    double x, const QList<double>& positions, bool items, bool ruler, SnapResult& result) const
{
    bool found = false;
    if (items) {
        for (const double p : positions) {
            if (std::abs(p - x) <= std::abs(result.offset)) {
                result = { true, x, p, p - x, true };
                found = true;
            }
        }
    }
    const Ruler* scale = this->ruler();
    // The ruler is asked only while nothing has been found, in this call or an earlier one, so a
    // position of an item is preferred to a closer ruler mark.
    if (ruler && !found && !result.found && scale) {
        // The ruler gets a value inside its range, but the distance is still measured from the
        // unclamped x.
        const double g = scale->snap(qBound(scale->minimum(), x, scale->maximum()), false);
        if (std::abs(g - x) <= std::abs(result.offset))
            result = { true, x, g, g - x, false };
    }
}

void MultiTrackItem::addLoopSnapPositions(QList<double>& positions, Module* module) const
{
    auto* sound = qobject_cast<SingleSound*>(module);
    const Ruler* scale = ruler();
    if (!sound || sound->isAsynchronous() || !scale)
        return;
    const double drag = scale->scaleRatio() * QApplication::startDragDistance();
    const double period = sound->sourceLength() * sound->pitchRatio();
    // Boundaries closer than two drag distances on screen are not offered.
    if (!(period > 2 * drag))
        return;
    // One more than the repeats needed for the length, as the offset shifts the first boundary to
    // or before the start. Length 10, period 4, start 2 and offset 1 at pitch ratio 1 give 1, 5, 9
    // and 13, past the end at 12.
    const int count = int(std::ceil(sound->length() / period) + 1);
    const bool fade = mPressDragType == FadeInDrag || mPressDragType == FadeOutDrag;
    for (int i = 0; i < count; ++i) {
        const double t = sound->start() - sound->timelockedOffset() * sound->pitchRatio() + i * period;
        // Fades are offered only the boundaries near the edges.
        if (fade && t >= sound->start() + drag && t <= sound->end() - drag)
            continue;
        if (!positions.contains(t))
            positions.append(t);
    }
}

QList<double> MultiTrackItem::snapPositions() const
{
    QList<double> positions;
    Parameter* axis = parameter();
    if (!axis)
        return positions;
    // The cursor only while it lies on this axis: a timeline's not while the cursor is in one of
    // its transition timelines, a transition timeline's only then.
    auto* transition = qobject_cast<TransitionTimeline*>(axis);
    Parameter* owner = transition ? static_cast<Parameter*>(transition->parentTimeline()) : axis;
    if (owner && owner->activeCursorParameter() == axis)
        positions.append(axis->cursorPosition());
    ManagedObjectSelectionModel* model = selectionModel();
    const QList<ManagedObject*> selection = model ? model->selection() : QList<ManagedObject*>();
    // Asked of every instrument and marker of the axis: a set, not a search of the selection.
    const QSet<ManagedObject*> selected(selection.begin(), selection.end());
    for (Module* module : axis->modules()) {
        if (module == selectionObject()) {
            // An edge or fade of the item itself snaps to its own loop boundaries.
            if (mPressDragType != MoveDrag)
                addLoopSnapPositions(positions, module);
            continue;
        }
        // Selected modules move along with the drag and would be targets that run away.
        if (selected.contains(module) || module->parameter() != axis)
            continue;
        positions << module->start() << module->end();
        addLoopSnapPositions(positions, module);
    }
    // The event of the editing context comes first; the axis's own event is used only if there is
    // none.
    if (Event* shown = ControlContext::event() ? ControlContext::event() : axis->event()) {
        for (MarkerTrack* track : shown->markerTracks()) {
            for (Marker* marker : track->markers()) {
                if (selected.contains(marker) || static_cast<Parameter*>(marker->timeline()) != axis)
                    continue;
                positions << marker->position();
                // A region offers both of its ends, other markers just their position.
                if (qobject_cast<Region*>(marker))
                    positions << marker->position() + marker->length();
            }
        }
    }
    return positions;
}

// Adds the same delta to every selected object, so their distances stay the same. No limits are
// checked here; callers pass a delta that is already constrained.
void MultiTrackItem::moveSelection(double delta)
{
    ManagedObjectSelectionModel* model = selectionModel();
    if (!model)
        return;
    gestureMacro(QStringLiteral("Move Selection"), [&] {
        for (ManagedObject* selected : model->selection()) {
            if (auto* module = qobject_cast<Module*>(selected))
                module->setStart(module->start() + delta, true);
            else if (auto* marker = qobject_cast<Marker*>(selected))
                marker->setPosition(marker->position() + delta);
            else if (auto* point = qobject_cast<AutomationPoint*>(selected))
                point->movePosition(delta);
        }
    });
}

void MultiTrackItem::moveStart(double delta)
{
    gestureMacro(QStringLiteral("Move Start"), [&] {
        if (auto* module = qobject_cast<Module*>(selectionObject())) {
            module->trimStart(delta, true);
            keepFadesWithinLength(module);
        } else if (auto* region = qobject_cast<Region*>(selectionObject())) {
            // The end stays in place: position 2 and length 5 moved by 1 become position 3 and
            // length 4, still ending at 7.
            region->setLength(region->length() - delta);
            region->setPosition(region->position() + delta);
        }
    });
}

void MultiTrackItem::moveEnd(double delta)
{
    gestureMacro(QStringLiteral("Move End"), [&] {
        if (auto* module = qobject_cast<Module*>(selectionObject())) {
            module->setLength(module->length() + delta, true);
            keepFadesWithinLength(module);
        } else if (auto* region = qobject_cast<Region*>(selectionObject())) {
            // The position is untouched, so only the end moves.
            region->setLength(region->length() + delta);
        }
    });
}

void MultiTrackItem::moveFadeIn(double delta)
{
    gestureMacro(QStringLiteral("Move Fade In"), [&] {
        if (auto* module = qobject_cast<Module*>(selectionObject()))
            module->setFadeInEnd(module->fadeInEnd() + delta);
    });
}

void MultiTrackItem::moveFadeOut(double delta)
{
    gestureMacro(QStringLiteral("Move Fade Out"), [&] {
        if (auto* module = qobject_cast<Module*>(selectionObject()))
            module->setFadeOutStart(module->fadeOutStart() + delta);
    });
}

// Shortens a fade that was longer at the press than the module is now. Comparing with the length
// at the press lets the fade follow in both directions within a drag: with a fade-in of 3, a
// module cut to 2 gets a fade-in of 2, and one drawn out again to 2.5 gets 2.5.
void MultiTrackItem::keepFadesWithinLength(ManagedObject* object)
{
    auto* module = qobject_cast<Module*>(object);
    if (!module)
        return;
    if (module->length() < mFadeInLengthAtPress)
        module->setFadeInEnd(module->start() + module->length());
    if (module->length() < mFadeOutLengthAtPress)
        module->setFadeOutStart(module->start());
}
