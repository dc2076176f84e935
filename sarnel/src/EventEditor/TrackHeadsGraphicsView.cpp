/*
 * Builds and drives the column of track heads for an event: heads paint themselves and turn
 * presses into selection, resizing or a drag, the column keeps one row per shown audio track, and
 * the view adds keys, menus and selection outlines. An event set on the view goes down to the
 * column, which connects to the event's track signals and rebuilds its rows from the model, so
 * rows follow the model and are not edited directly. Clicks and arrow keys write to the editor's
 * selection model, and its signals come back to refresh highlights, outlines and the paste
 * mapping. The range anchor is shared by all heads of a column, and the context track is recorded
 * at a press before the menu reads it. The drop indicator is made when the view is shown, since it
 * needs the view's parent widget.
 */
#include "EventEditor/TrackHeadsGraphicsView.h"

#include "Menu.h"
#include "PropertyAccessor.h"

#include "EventEditor/AudioTrackHeadLabel.h"

#include "EventEditor/AudioTrackHeadGraphicsWidget.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"

#include "AppStyleProperties.h"
#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "AssetBrowser/AssetCommands.h"
#include "Commands/ColourCommands.h"
#include "Commands/CopyCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/ProfilerCommands.h"
#include "Commands/ProjectOf.h"
#include "Commands/TrackCommands.h"
#include "Commands/TrackHeightCommands.h"
#include "EventEditor/AudioAutomationTrackHeadPairGraphicsWidget.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/BulkEquivalents.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/Module.h"
#include "Model/Track.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Profiler/ProfilerTrack.h"
#include "Profiler/ProfilerTrackItems.h"
#include "ProfilerSession.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

constexpr int ColourStripWidth = 6;
// Pixels at the bottom of a head that resize instead of drag. Hovering and pressing test the same
// limit, so the cursor tells what a press will do.
constexpr int ResizeEdge = 5;

// Resolves an audio track to itself and an automation track to the audio track it belongs to. Null
// or another kind of track gives null, so callers must check.
AudioTrack* trackAudioTrack(Track* track)
{
    if (auto* audio = qobject_cast<AudioTrack*>(track))
        return audio;
    auto* automation = qobject_cast<AutomationTrack*>(track);
    return automation ? automation->audioTrack() : nullptr;
}

} // namespace

// --- TrackHeadsDropIndicator

TrackHeadsDropIndicator::TrackHeadsDropIndicator(QWidget* parent)
    : QWidget(parent)
{
    // The indicator lies over other widgets of the parent, so mouse events have to pass through to
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(8);
    hide();
}

void TrackHeadsDropIndicator::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The line fills the lowest 2 of the 8 pixels. showDropIndicatorAt relies on this offset when
    // it places the widget, so the two numbers must change together.
    QPainter(this).fillRect(QRect(0, 6, width(), 2), styleColor(QStringLiteral("ControlStrip.Selection")));
}

// --- TrackHeadGraphicsWidget

TrackHeadGraphicsWidget::TrackHeadGraphicsWidget(Track* track, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTrack(track)
{
    // The layout may stretch a head sideways, but its height comes from the track alone, through
    // updateTrackHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptHoverEvents(true);
    if (track) {
        connect(track, &Track::uiTrackHeightChanged, this, &TrackHeadGraphicsWidget::updateTrackHeight);
        updateTrackHeight(track->uiTrackHeight());
    }
}

// Climbs the parent widgets to the column that holds this head, at whatever depth. Null while the
// head is not inside a column, in which case the selection methods skip the range anchor.
TrackHeadsGraphicsWidget* TrackHeadGraphicsWidget::column() const
{
    for (QGraphicsWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* heads = qobject_cast<TrackHeadsGraphicsWidget*>(above))
            return heads;
    }
    return nullptr;
}

// An unknown or empty name gives an invalid colour, which the const overload takes as the sign to
// use the background colour. The alpha of 166 lets the background painted beneath the strip show
// through.
QColor TrackHeadGraphicsWidget::trackColor(const QString& name)
{
    static const QHash<QString, QColor> table = {
        { QStringLiteral("Blue"), QColor(58, 133, 238, 166) },
        { QStringLiteral("Cyan"), QColor(58, 178, 238, 166) },
        { QStringLiteral("Green"), QColor(88, 238, 58, 166) },
        { QStringLiteral("Magenta"), QColor(238, 58, 238, 166) },
        { QStringLiteral("Red"), QColor(238, 79, 58, 166) },
        { QStringLiteral("Yellow"), QColor(214, 238, 58, 166) },
    };
    return table.value(name);
}

QColor TrackHeadGraphicsWidget::trackColor() const
{
    AudioTrack* audio = trackAudioTrack(mTrack);
    const QColor colour = audio ? trackColor(audio->color()) : QColor();
    return colour.isValid() ? colour : backgroundColor();
}

// Snaps a height to the closest preset. The comparison is strict, so a height exactly halfway
// between two presets keeps the one listed first.
int TrackHeadGraphicsWidget::nearestPreset(double y)
{
    static const int presets[] = { TrackResizePreset::Smallest, TrackResizePreset::Small, TrackResizePreset::Medium,
        TrackResizePreset::Large, TrackResizePreset::Largest };
    int best = presets[0];
    for (const int preset : presets) {
        if (std::abs(preset - y) < std::abs(best - y))
            best = preset;
    }
    return best;
}

// Splits at the last ": " so that a prefix may itself contain one: "Bus: Drums: Kick" gives "Bus:
// Drums" and "Kick". Without a separator the prefix is empty and the whole name is returned. The
// prefix is trimmed, the rest is left as it stands.
QPair<QString, QString> TrackHeadGraphicsWidget::splitName(const QString& name)
{
    const int at = name.lastIndexOf(QStringLiteral(": "));
    if (at < 0)
        return { QString(), name };
    return { name.left(at).trimmed(), name.mid(at + 2) };
}

QString TrackHeadGraphicsWidget::kindText() const
{
    if (qobject_cast<ReturnTrack*>(mTrack.get()))
        return QStringLiteral("Return");
    return QString();
}

QString TrackHeadGraphicsWidget::labelText() const
{
    auto* audio = qobject_cast<AudioTrack*>(mTrack.get());
    return audio ? audio->name() : QString();
}

// Returns early on an unchanged value because the column sets this again on each highlight update,
// and an unconditional update() would repaint all the heads.
void TrackHeadGraphicsWidget::setHighlighted(bool highlighted)
{
    if (highlighted == mHighlighted)
        return;
    mHighlighted = highlighted;
    update();
}

void TrackHeadGraphicsWidget::setRoundTopLeftCorner(bool round)
{
    if (round == mRoundTopLeftCorner)
        return;
    mRoundTopLeftCorner = round;
    update();
}

void TrackHeadGraphicsWidget::setRoundBottomLeftCorner(bool round)
{
    if (round == mRoundBottomLeftCorner)
        return;
    mRoundBottomLeftCorner = round;
    update();
}

// The outline paint() clips to. It starts as a rounded rectangle and squares corners off by adding
// patches: always both right ones, and each left one unless its flag asks for it to be round.
QPainterPath TrackHeadGraphicsWidget::shape() const
{
    constexpr qreal Radius = 4;
    const QRectF whole = rect().adjusted(0, 0, -1, 0);
    QPainterPath path;
    // The patches overlap the rounded rectangle. Winding fill joins them into one area, whereas
    // the default odd-even rule would cut holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(whole, Radius, Radius);
    path.addRect(QRectF(QPointF(whole.right() - Radius, whole.top()), whole.bottomRight()));
    if (!mRoundTopLeftCorner)
        path.addRect(QRectF(whole.topLeft(), QSizeF(Radius, Radius)));
    if (!mRoundBottomLeftCorner)
        path.addRect(QRectF(whole.left(), whole.bottom() - Radius, Radius, Radius));
    return path;
}

// All three heights are set to the same value so that the layout can neither stretch nor squeeze
// the row.
void TrackHeadGraphicsWidget::updateTrackHeight(int height)
{
    setPreferredHeight(height);
    setMinimumHeight(height);
    setMaximumHeight(height);
}

// Plain click: makes the track current and the whole selection, and moves the range anchor here so
// that a later Shift press extends from this head.
void TrackHeadGraphicsWidget::selectOnlyThis()
{
    if (ManagedObjectSelectionModel* model = editorSelectionModel())
        model->setCurrentAndSelection(mTrack.get());
    if (TrackHeadsGraphicsWidget* heads = column())
        heads->setRangeAnchor(mTrack);
}

// Ctrl press: takes the track out of the selection if it is in, otherwise adds it. Taking it out
// leaves the range anchor where it was, adding moves the anchor here.
void TrackHeadGraphicsWidget::toggleThis()
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (!model)
        return;
    if (model->selection().contains(mTrack.get())) {
        model->removeFromSelection(mTrack.get());
        return;
    }
    model->setCurrent(mTrack.get());
    // Only tracks are carried over, so after adding a track the selection holds nothing but
    // tracks, even if an instrument was selected before.
    QList<ManagedObject*> tracks;
    for (ManagedObject* selected : model->selection()) {
        if (qobject_cast<Track*>(selected))
            tracks.append(selected);
    }
    tracks.append(mTrack.get());
    model->setSelection(tracks);
    if (TrackHeadsGraphicsWidget* heads = column())
        heads->setRangeAnchor(mTrack);
}

// Shift press: replaces the selection with the run of shown heads between the anchor and this one.
// The anchor is not moved, so with it on row 2, Shift on row 5 selects 2 to 5, and Shift on row 1
// afterwards selects 1 to 2.
void TrackHeadGraphicsWidget::selectRangeToThis()
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    TrackHeadsGraphicsWidget* heads = column();
    if (!model || !heads)
        return;
    model->setCurrent(mTrack.get());
    model->setSelection(heads->tracksBetweenAnchorAnd(mTrack));
}

// Gives the caller a new object to own; mouseMoveEvent hands it on to the QDrag. It names this
// track alone, whatever else is selected.
QMimeData* TrackHeadGraphicsWidget::createDragMimeData() const
{
    return new ManagedObjectDragDropMimeData(QString::fromLatin1(TrackHeadsDragFormat), { mTrack.get() });
}

void TrackHeadGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The fills below are plain rectangles, and this clip is what rounds their corners. The save
    // and restore around it keep the clip and the missing pen from reaching whatever is painted
    // next.
    painter->setClipPath(shape());
    painter->setPen(Qt::NoPen);
    painter->fillRect(rect(), backgroundColor());
    // Painted after the background because the track colours are translucent and blend with it.
    painter->fillRect(QRectF(0, 0, ColourStripWidth, size().height()), trackColor());
    painter->restore();
}

void TrackHeadGraphicsWidget::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const bool edge = mTrack && event->pos().y() > mTrack->uiTrackHeight() - ResizeEdge;
    setCursor(edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// Records what a later move will do, then applies the selection change at once. The selection
// changes even when the press lands on the resize edge.
void TrackHeadGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    // Mode 2 resizes and mode 1 may become a drag; 0 means no press is being followed. On a track
    // 60 pixels high, a press at y 57 resizes and one at y 55 drags, since 55 is not above 60 - 5.
    mPressMode = mTrack && event->pos().y() > mTrack->uiTrackHeight() - ResizeEdge ? 2 : 1;
    // 2 stands for Shift, 1 for Ctrl and 0 for neither. Shift wins when both are held.
    mPressModifier = event->modifiers().testFlag(Qt::ShiftModifier)
        ? 2
        : (event->modifiers().testFlag(Qt::ControlModifier) ? 1 : 0);
    if (event->button() == Qt::LeftButton) {
        if (mPressModifier == 1)
            toggleThis();
        else if (mPressModifier == 2)
            selectRangeToThis();
        else
            selectOnlyThis();
    } else if (event->button() == Qt::RightButton) {
        // A right press on a head that is already selected keeps the whole selection, so the
        // context menu acts on all of it. On any other head the menu is for that one track.
        if (!model || !model->selection().contains(mTrack.get()))
            selectOnlyThis();
    }
    mPressY = event->pos().y();
    // Accepting makes this head the mouse grabber, without which the moves and the release would
    // not arrive here.
    event->accept();
}

void TrackHeadGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton) || !mTrack)
        return;
    ManagedObjectSelectionModel* model = editorSelectionModel();
    // A Ctrl press may just have taken this head out of the selection. If the press turns into a
    // move, the head is selected again, so that what is dragged or resized is selected. Clearing
    // the modifier makes this happen once per press.
    if (mPressModifier == 1) {
        if (model && !model->selection().contains(mTrack.get()))
            selectOnlyThis();
        mPressModifier = 0;
    }
    if (mPressMode == 2) {
        // The height follows the pointer in preset steps. Moves within the same step return below,
        // before the undo macro opens, so one step makes one "Resize Track" macro instead of one
        // per pixel.
        const int height = nearestPreset(event->pos().y());
        if (height == mTrack->uiTrackHeight())
            return;
        QList<Track*> tracks;
        // The track's bulk edit equivalents are resized along with it. The cast is unchecked and
        // relies on an equivalent of a track being a track. The track itself is appended
        // separately.
        for (ManagedObject* equivalent : bulkEquivalentsOf(bulkEditModel(), mTrack.get()))
            tracks.append(static_cast<Track*>(equivalent));
        tracks.append(mTrack.get());
        UndoMacroScope scope(QStringLiteral("Resize Track"));
        for (Track* resized : qAsConst(tracks))
            resized->setUiTrackHeight(height);
        return;
    }
    // A drag carries one track, and only vertical movement counts.
    if (mPressMode == 1) {
        // The selection narrows on the first move, before the drag distance is reached, so it
        // already matches the single track in the drag data when the drag starts.
        if (model && model->selection().size() > 1)
            selectOnlyThis();
        if (std::abs(event->pos().y() - mPressY) > QApplication::startDragDistance()) {
            // Cleared before exec(), which runs its own event loop and takes over the mouse. The
            // release may then never reach this head, and a mode still at 1 would let the next
            // move start another drag.
            mPressMode = 0;
            // Qt deletes the QDrag once the drag is over, and the QDrag owns the mime data, so
            // nothing is freed here.
            auto* drag = new QDrag(event->widget());
            drag->setMimeData(createDragMimeData());
            drag->exec(Qt::MoveAction);
        }
    }
}

void TrackHeadGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    Q_UNUSED(event);
    mPressModifier = 0;
    mPressMode = 0;
}

// --- TrackHeadsGraphicsWidget

TrackHeadsGraphicsWidget::TrackHeadsGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    // Black shows through 3 pixels between the rows and under the last.
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, this);
    rows->setContentsMargins(0, 0, 0, 3);
    rows->setSpacing(3);
}

void TrackHeadsGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->fillRect(rect(), Qt::black);
}

// Shows the tracks of another event, or no rows at all for null. Added, removed and moved tracks
// all lead to the same rebuild, which reuses the rows it can.
void TrackHeadsGraphicsWidget::setEvent(Event* event)
{
    // Only the connections from the old event to this column are cut. Otherwise changes to an
    // event that is no longer shown would go on rebuilding the rows.
    if (mEvent)
        disconnect(mEvent, nullptr, this, nullptr);
    mEvent.reset(event);
    if (event) {
        connect(event, &Event::audioTrackAdded, this, &TrackHeadsGraphicsWidget::rebuildHeads);
        connect(event, &Event::audioTrackRemoved, this, &TrackHeadsGraphicsWidget::rebuildHeads);
        connect(event, &Event::audioTrackMoved, this, &TrackHeadsGraphicsWidget::rebuildHeads);
        // A session's tracks follow the project mixer's strips, which re-routing re-orders.
        if (qobject_cast<ProfilerSession*>(event)) {
            if (Mixer* mixer = projectMixerOf(event))
                connect(mixer, &Mixer::routingChangedCompressed, this, &TrackHeadsGraphicsWidget::rebuildHeads);
        }
    }
    rebuildHeads();
}

Track* TrackHeadsGraphicsWidget::rangeAnchor() const
{
    return mRangeAnchor.data();
}

void TrackHeadsGraphicsWidget::setRangeAnchor(Track* track)
{
    mRangeAnchor = track;
}

AudioAutomationTrackHeadPairGraphicsWidget* TrackHeadsGraphicsWidget::headPairForTrack(AudioTrack* track) const
{
    for (AudioAutomationTrackHeadPairGraphicsWidget* pair : mPairs) {
        if (pair->audioTrack() == track)
            return pair;
    }
    return nullptr;
}

// The audio heads alone, without automation heads, which is what drop targets are sought among.
// shownHeads() also includes the open automation heads.
QList<TrackHeadGraphicsWidget*> TrackHeadsGraphicsWidget::heads() const
{
    QList<TrackHeadGraphicsWidget*> found;
    for (AudioAutomationTrackHeadPairGraphicsWidget* pair : mPairs)
        found.append(pair->trackHead());
    return found;
}

namespace {

// The heads as they show, top to bottom: each audio head, then its automation heads while
// they are shown.
QList<TrackHeadGraphicsWidget*> headsAsShown(const QList<AudioAutomationTrackHeadPairGraphicsWidget*>& pairs)
{
    QList<TrackHeadGraphicsWidget*> found;
    for (AudioAutomationTrackHeadPairGraphicsWidget* pair : pairs) {
        found.append(pair->trackHead());
        AutomationTrackHeadContainerGraphicsWidget* automation = pair->automationHeadContainer();
        // Asks for visibility relative to the pair, so that folded lanes are left out, while a
        // view or column that happens to be hidden does not make open lanes look folded.
        if (!automation->isVisibleTo(pair))
            continue;
        for (int index = 0; index < automation->headCount(); ++index)
            found.append(automation->headAt(index));
    }
    return found;
}

} // namespace

QList<TrackHeadGraphicsWidget*> TrackHeadsGraphicsWidget::shownHeads() const
{
    return headsAsShown(mPairs);
}

// Finds the head of a track of either kind. Null for an automation track whose lanes are folded
// and for a track without a row, so callers have to check.
TrackHeadGraphicsWidget* TrackHeadsGraphicsWidget::head(Track* track) const
{
    for (TrackHeadGraphicsWidget* each : headsAsShown(mPairs)) {
        if (each->track() == track)
            return each;
    }
    return nullptr;
}

// The run of tracks from the anchor to the given track in the order shown, both ends included,
// with the open automation heads in between. The anchor may lie above or below: anchor at index 4
// and track at index 1 give 1 to 4.
QList<ManagedObject*> TrackHeadsGraphicsWidget::tracksBetweenAnchorAnd(Track* track) const
{
    const QList<TrackHeadGraphicsWidget*> shown = headsAsShown(mPairs);
    int from = -1;
    int to = -1;
    for (int index = 0; index < shown.size(); ++index) {
        if (mRangeAnchor && shown.at(index)->track() == mRangeAnchor.data())
            from = index;
        if (shown.at(index)->track() == track)
            to = index;
    }
    // A track without a shown head has no range, not even itself.
    if (to < 0)
        return {};
    // With no anchor, or one that is folded away or gone, the range shrinks to the track itself.
    if (from < 0)
        from = to;
    QList<ManagedObject*> tracks;
    for (int index = std::min(from, to); index <= std::max(from, to); ++index)
        tracks.append(shown.at(index)->track());
    return tracks;
}

void TrackHeadsGraphicsWidget::rebuildHeads()
{
    // Rows of tracks still shown are kept and put in the model's order; others go.
    auto* rows = static_cast<QGraphicsLinearLayout*>(layout());
    // Empties the layout first so that rows can be added again in the new order. removeAt() only
    // takes an item out of the layout; the pairs themselves live on.
    while (rows->count() > 0)
        rows->removeAt(0);
    const QList<AudioTrack*> tracks = TrackHeadsGraphicsView::shownAudioTracks(mEvent.get());
    QList<AudioAutomationTrackHeadPairGraphicsWidget*> kept;
    // Sorts the old pairs into kept and deleted. With rows A, B, C and model tracks C, A, D, B is
    // deleted, C and A are reused in that order, and D gets a new pair. Reuse keeps whatever state
    // a row's widgets hold.
    for (AudioAutomationTrackHeadPairGraphicsWidget* each : qAsConst(mPairs)) {
        if (tracks.contains(each->audioTrack()))
            kept.append(each);
        else
            delete each;
    }
    // The list still holds pointers to the pairs just deleted, so nothing may walk it before this
    // line.
    mPairs.clear();
    for (AudioTrack* track : tracks) {
        AudioAutomationTrackHeadPairGraphicsWidget* pair = nullptr;
        for (AudioAutomationTrackHeadPairGraphicsWidget* old : qAsConst(kept)) {
            if (old->audioTrack() == track)
                pair = old;
        }
        if (!pair) {
            AudioTrackHeadGraphicsWidget* head = nullptr;
            // Tracks of a profiler session get their own kind of head, all others the bus head.
            // The test must come first, since a ProfilerTrack is an AudioTrack too.
            if (auto* profiled = qobject_cast<ProfilerTrack*>(track))
                head = new ProfilerTrackHeadGraphicsWidget(profiled);
            else
                head = new BusTrackHeadGraphicsWidget(track);
            pair = new AudioAutomationTrackHeadPairGraphicsWidget(head, this);
            addChild(pair);
        }
        rows->addItem(pair);
        mPairs.append(pair);
    }
    // Lays the rows out at once instead of on a later layout request, then fits the column's
    // height to them. The width is kept, as the rows decide only the height.
    rows->activate();
    resize(size().width(), effectiveSizeHint(Qt::PreferredSize).height());
    // New pairs have not been told about the current track yet, so the highlights are set again
    // after each rebuild.
    updateHighlights();
}

void TrackHeadsGraphicsWidget::updateHighlights()
{
    // Only the current object's track, never every selected one (those get the outline).
    ManagedObjectSelectionModel* model = editorSelectionModel();
    // A current instrument or automation track highlights the audio track it belongs to. When
    // there is no such track, the loop below clears the highlight on all rows.
    AudioTrack* current = model ? TrackHeadsGraphicsView::audioTrackOf(model->current()) : nullptr;
    for (AudioAutomationTrackHeadPairGraphicsWidget* each : qAsConst(mPairs))
        each->setHighlighted(current && each->audioTrack() == current);
}

namespace {

// Answers for audio tracks alone; an automation track or any other object has no owning event
// here.
Event* owningEvent(ManagedObject* object)
{
    auto* track = qobject_cast<AudioTrack*>(object);
    return track ? track->event() : nullptr;
}

QList<ManagedObject*> equivalentsOf(BulkEditModel* bulk, ManagedObject* object)
{
    return bulkEquivalentsWithSelf(bulk, object);
}

} // namespace

// Says whether the objects may be dropped at a point and before which track; a valid target with a
// null track means after the last head of that kind. It also moves the indicator, so asking has a
// visible effect.
TrackHeadsGraphicsWidget::DropTarget TrackHeadsGraphicsWidget::dropTargetAt(
    const QList<ManagedObject*>& objects, const QPointF& scenePos)
{
    // Hidden before any test, so that each refusal below leaves no line on the screen.
    hideDropIndicator();
    if (objects.isEmpty())
        return {};
    // Meta-objects are compared for the exact class, so a subclass does not pass. The drag must be
    // all group tracks or all return tracks; a mix, or any other kind, is refused.
    const QMetaObject* kind = objects.first()->metaObject();
    const bool sameKind = std::all_of(objects.cbegin(), objects.cend(), [kind](ManagedObject* object) {
        return object->metaObject() == kind;
    });
    if (!sameKind || (kind != &GroupTrack::staticMetaObject && kind != &ReturnTrack::staticMetaObject))
        return {};
    // Tracks of another event are refused: this drop re-orders tracks and does not bring any in.
    for (ManagedObject* object : objects) {
        if (owningEvent(object) != mEvent.get())
            return {};
    }
    // Takes the first head of the same kind whose centre lies below the pointer. With such heads
    // at 0 to 40 and 43 to 83, the centres are 20 and 63: a pointer at 30 drops before the second,
    // one at 70 after both.
    for (TrackHeadGraphicsWidget* head : heads()) {
        if (!head->track() || head->track()->metaObject() != kind)
            continue;
        const QRectF bounds = head->sceneBoundingRect();
        if (bounds.center().y() > scenePos.y()) {
            showDropIndicatorAt(bounds.topLeft());
            return { true, head->track() };
        }
        // Marks the place after a head the pointer has passed, stepping over the 3 pixel gap
        // between rows. Each further head moves the line on, so after the last one it stands at
        // the end.
        showDropIndicatorAt(bounds.bottomLeft() + QPointF(0, 3));
    }
    return { true, nullptr };
}

// Moves the dragged tracks in the shown event and makes the same move in each of its bulk edit
// equivalents, all inside one undo macro.
void TrackHeadsGraphicsWidget::dropTracks(const QList<ManagedObject*>& objects, const QPointF& scenePos)
{
    UndoMacroScope scope(objects.size() >= 2 ? QStringLiteral("Move Tracks") : QStringLiteral("Move Track"));
    // The target is worked out afresh from the drop point, which shows the indicator again, hence
    // the hide right after it.
    const DropTarget target = dropTargetAt(objects, scenePos);
    hideDropIndicator();
    if (!target.valid)
        return;
    BulkEditModel* bulk = bulkEditModel();
    for (ManagedObject* each : equivalentsOf(bulk, mEvent.get())) {
        auto* shown = qobject_cast<Event*>(each);
        if (!shown)
            continue;
        QList<GroupTrack*> groups;
        QList<ReturnTrack*> returns;
        // Collects, for the event at hand, its own counterpart of each dragged track, in the order
        // they were dragged. The break takes at most one counterpart per track, and a track
        // without one in this event is skipped.
        for (ManagedObject* object : objects) {
            for (ManagedObject* equivalent : equivalentsOf(bulk, object)) {
                if (owningEvent(equivalent) != shown)
                    continue;
                if (equivalent->metaObject() == &GroupTrack::staticMetaObject)
                    groups.append(static_cast<GroupTrack*>(equivalent));
                else if (equivalent->metaObject() == &ReturnTrack::staticMetaObject)
                    returns.append(static_cast<ReturnTrack*>(equivalent));
                break;
            }
        }
        // The target track is translated to this event as well. If it has no counterpart here this
        // stays null, the same value as for a drop after the last head.
        Track* before = nullptr;
        for (ManagedObject* equivalent : equivalentsOf(bulk, target.track)) {
            if (owningEvent(equivalent) == shown) {
                before = qobject_cast<Track*>(equivalent);
                break;
            }
        }
        auto* groupBefore = before && before->metaObject() == &GroupTrack::staticMetaObject ? static_cast<GroupTrack*>(before) : nullptr;
        auto* returnBefore = qobject_cast<ReturnTrack*>(before);
        // The dragged tracks are all of one kind, so one of the two lists is empty and so is its
        // "before" track.
        shown->moveGroupTracks(groups, groupBefore);
        shown->moveReturnTracks(returns, returnBefore);
    }
}

void TrackHeadsGraphicsWidget::createDropIndicator()
{
    QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    // Made once: every further show keeps the one indicator.
    if (mDropIndicator || !view || !view->parentWidget())
        return;
    // A child of the view's parent rather than of the view, so that the line can run past the
    // view's edge across the parent's full width.
    mDropIndicator = new TrackHeadsDropIndicator(view->parentWidget());
    // The column does not own the indicator as a child, so its deletion is tied to the column's
    // here.
    connect(this, &QObject::destroyed, mDropIndicator, &QObject::deleteLater);
    // The filter sees the scene's drag events before any head does, so one place handles drops for
    // the whole column.
    scene()->installEventFilter(this);
}

void TrackHeadsGraphicsWidget::showDropIndicatorAt(const QPointF& scenePos)
{
    QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    if (!mDropIndicator || !view || !view->parentWidget())
        return;
    // The line's two rows start 6 pixels down the widget, so moving it up by 7 puts the line
    // across the wanted position: for y 100 the widget starts at 93 and the line covers rows 99
    // and 100.
    const QPoint inView = view->mapFromScene(scenePos - QPointF(0, 7));
    mDropIndicator->move(view->mapToParent(inView));
    mDropIndicator->setFixedWidth(view->parentWidget()->width());
    // Shown and raised each time, because a sibling widget may have come to lie above it since.
    mDropIndicator->show();
    mDropIndicator->raise();
}

void TrackHeadsGraphicsWidget::hideDropIndicator()
{
    if (mDropIndicator)
        mDropIndicator->hide();
}

// Handles drags of model objects for the scene. Returning true keeps those events from the scene
// and its items; anything else goes on to the base class.
bool TrackHeadsGraphicsWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneDragLeave:
        hideDropIndicator();
        event->accept();
        return true;
    case QEvent::GraphicsSceneDragEnter:
    case QEvent::GraphicsSceneDragMove:
    case QEvent::GraphicsSceneDrop: {
        auto* drag = static_cast<QGraphicsSceneDragDropEvent*>(event);
        auto* data = qobject_cast<const ManagedObjectDragDropMimeData*>(drag->mimeData());
        const QList<ManagedObject*> objects = data ? data->objects() : QList<ManagedObject*>();
        // Drags from elsewhere carry no such objects and are left to the scene's normal handling.
        if (objects.isEmpty())
            break;
        // The drop needs no check of its own here, because dropTracks resolves the target again
        // and returns on an invalid one. While moving, the event is accepted either way and a
        // refusal is told through the ignore action.
        if (event->type() == QEvent::GraphicsSceneDrop)
            dropTracks(objects, drag->scenePos());
        else
            drag->setDropAction(dropTargetAt(objects, drag->scenePos()).valid ? Qt::MoveAction : Qt::IgnoreAction);
        drag->accept();
        return true;
    }
    default: break;
    }
    return QGraphicsWidget::eventFilter(watched, event);
}

// --- TrackHeadsGraphicsView

TrackHeadsGraphicsView::TrackHeadsGraphicsView(QWidget* parent)
    : GraphicsViewWithExpandingSceneWidget(Qt::Horizontal, parent)
    , mColumn(new TrackHeadsGraphicsWidget)
{
    setObjectName(QStringLiteral("TrackHeadsGraphicsView"));
    setFrameShape(QFrame::NoFrame);
    // Turning the bars off hides them but does not stop scrolling: the view can still be moved by
    // code, as ensureVisible() does for the arrow keys.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(Qt::black);
    setWidget(mColumn);
    addChild(mColumn);
    setAcceptDrops(true);
}

void TrackHeadsGraphicsView::showEvent(QShowEvent* event)
{
    // By now the view normally has its parent, which the constructor could not count on. Later
    // shows find the indicator in place and change nothing.
    mColumn->createDropIndicator();
    GraphicsViewWithExpandingSceneWidget::showEvent(event);
}

void TrackHeadsGraphicsView::setEvent(Event* event)
{
    // Set before the paste mapping is renewed below, since that reads the shown event.
    mShownEvent = event;
    mColumn->setEvent(event);
    updateTrackHighlighting();
    updatePasteShortcut();
}

// The audio track an object belongs to: an instrument's track, an automation track's audio track,
// or the audio track itself. Null for anything else.
AudioTrack* TrackHeadsGraphicsView::audioTrackOf(ManagedObject* object)
{
    if (auto* module = qobject_cast<Module*>(object))
        return module->audioTrack();
    return trackAudioTrack(qobject_cast<Track*>(object));
}

// The rows to show, in the event's order. A profiler session's master track is left out, and a
// null event gives an empty list.
QList<AudioTrack*> TrackHeadsGraphicsView::shownAudioTracks(const Event* event)
{
    QList<AudioTrack*> tracks = event ? event->audioTracks() : QList<AudioTrack*>();
    if (qobject_cast<const ProfilerSession*>(event))
        tracks.removeAll(event->masterTrack());
    return tracks;
}

void TrackHeadsGraphicsView::updateEditorSelectionModel(ManagedObjectSelectionModel* model)
{
    if (!model)
        return;
    // Unique connections let this run again with the same model without each change being handled
    // twice.
    connect(model, &ManagedObjectSelectionModel::currentChanged, this, &TrackHeadsGraphicsView::setCurrentFromSelectionModel,
        Qt::UniqueConnection);
    connect(model, &ManagedObjectSelectionModel::selectionChanged, this, &TrackHeadsGraphicsView::updateTrackHighlighting,
        Qt::UniqueConnection);
    // The signal reports later changes only, so the object that is current already is picked up by
    // hand, with no previous one to let go of.
    setCurrentFromSelectionModel(model->current(), nullptr);
}

// Besides refreshing the highlight and the paste mapping, this follows the current instrument's
// track. The previous instrument is let go first, so only the current one can trigger a refresh.
void TrackHeadsGraphicsView::setCurrentFromSelectionModel(ManagedObject* current, ManagedObject* previous)
{
    // Moving the current instrument to another track moves the highlight.
    if (auto* module = qobject_cast<Module*>(previous))
        disconnect(module, &Module::audioTrackChanged, this, &TrackHeadsGraphicsView::updateTrackHighlighting);
    if (auto* module = qobject_cast<Module*>(current))
        connect(module, &Module::audioTrackChanged, this, &TrackHeadsGraphicsView::updateTrackHighlighting,
            Qt::UniqueConnection);
    updateTrackHighlighting();
    updatePasteShortcut();
}

void TrackHeadsGraphicsView::updatePasteShortcut()
{
    // Ctrl+V and Edit > Paste on a clicked head paste what its menu's Paste does: tracks after
    // it. Other clipboard contents fall through to the track view's paste at the cursor.
    ManagedObjectSelectionModel* model = editorSelectionModel();
    // Only an audio track counts, so with an instrument or automation track current the
    // destination is the null one, as it also is for snapshots and profiler sessions.
    auto* track = model ? qobject_cast<AudioTrack*>(model->current()) : nullptr;
    Event* shown = mShownEvent.data();
    PasteDestination* destination = nullptr;
    if (track && shown && !snapshot() && !qobject_cast<ProfilerSession*>(shown))
        destination = new EventPasteDestination(shown, track, true);
    else
        destination = new NullPasteDestination;
    // The destination is tied to one event and one track, which is why the mapping is renewed
    // whenever the shown event or the current object changes.
    WorkspaceWindowEventMap::addMapping(this, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Paste),
        WorkspaceWindowArea::EditorArea, new PasteFromClipboardCommand(destination));
}

void TrackHeadsGraphicsView::updateTrackHighlighting()
{
    mColumn->updateHighlights();
    // The outlines are painted in drawForeground and belong to no item, so the viewport has to be
    // repainted as a whole for them to follow the selection.
    viewport()->update();
}

void TrackHeadsGraphicsView::drawForeground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (!model)
        return;
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    // The bright outline needs both the active window and the editor as its active area; otherwise
    // the outline stays but turns to the inactive colour.
    const bool active = window && window->isActiveWindow() && window->activeArea() == WorkspaceWindowArea::EditorArea;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(styleColor(active ? QStringLiteral("ControlStrip.Selection") : QStringLiteral("ControlStrip.InactiveSelection")), 2));
    painter->setBrush(Qt::NoBrush);
    const double right = mapToScene(viewport()->rect()).boundingRect().right();
    for (ManagedObject* selected : model->selection()) {
        // Selected instruments and automation tracks get no outline, because the cast lets audio
        // tracks alone through.
        TrackHeadGraphicsWidget* head = mColumn->head(qobject_cast<AudioTrack*>(selected));
        if (!head)
            continue;
        // The right side falls outside the view, so the outline reads as an open bracket.
        QRectF bounds = head->sceneBoundingRect();
        bounds.setRight(right);
        // The 2 pixel pen straddles its path, so insetting by 1 keeps the stroke inside the row: a
        // head from 43 to 83 is stroked along 44 and 82. The right side is pushed 4 pixels past
        // the visible edge instead.
        painter->drawRoundedRect(bounds.adjusted(1, 1, 4, -1), 4, 4);
    }
    painter->restore();
}

Track* TrackHeadsGraphicsView::contextTrack() const
{
    return mContextTrack.data();
}

void TrackHeadsGraphicsView::mousePressEvent(QMouseEvent* event)
{
    // The topmost head under the press: a label or button inside a head resolves to that head.
    mContextTrack = nullptr;
    // items() lists the topmost item first. A label or button fails the cast and the loop goes on
    // down to the head beneath it.
    for (QGraphicsItem* item : items(event->pos())) {
        if (auto* head = qobject_cast<TrackHeadGraphicsWidget*>(item->toGraphicsObject())) {
            mContextTrack = head->track();
            break;
        }
    }
    GraphicsViewWithExpandingSceneWidget::mousePressEvent(event);
}

// The track that keyboard commands act on: the current object if it is a track with a shown head,
// else the first such track in the selection. Tracks in folded lanes are passed over.
Track* TrackHeadsGraphicsView::selectedTrack() const
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (!model)
        return nullptr;
    QList<ManagedObject*> candidates { model->current() };
    candidates += model->selection();
    for (ManagedObject* object : qAsConst(candidates)) {
        auto* track = qobject_cast<Track*>(object);
        if (track && mColumn->head(track))
            return track;
    }
    return nullptr;
}

// Starts editing the name in the selected track's head. False when there is no such track, it is
// not an audio track's head, or its label cannot be edited, so that F2 can then go on to the base
// class.
bool TrackHeadsGraphicsView::renameCurrentTrack()
{
    Track* track = selectedTrack();
    auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(track ? mColumn->head(track) : nullptr);
    auto* name = head && head->label() ? dynamic_cast<EditableSimpleLabelGraphicsItem*>(head->label()->nameLabel()) : nullptr;
    return name && name->startEditing();
}

// Moves the selection one shown head up or down, or extends it with Shift. True means the key is
// used up, even at either end of the column where nothing moves.
bool TrackHeadsGraphicsView::selectNeighbourTrack(const QKeyEvent* event)
{
    const int direction = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    // Arrow keys may arrive with the keypad modifier set, which must not count as a held modifier.
    // Any modifier left other than Shift leaves the key to others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (direction == 0 || (modifiers & ~Qt::ShiftModifier))
        return false;
    const QList<TrackHeadGraphicsWidget*> shown = mColumn->shownHeads();
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (shown.isEmpty() || !model)
        return false;
    // From the selected track, or the track of the current instrument or lane.
    Track* from = selectedTrack();
    if (!from)
        from = audioTrackOf(model->current());
    int index = -1;
    for (int each = 0; each < shown.size(); ++each)
        index = shown.at(each)->track() == from ? each : index;
    // Without a starting row, Down goes to the first head and Up to the last. Otherwise the step
    // is clamped: with 5 heads, Down from index 4 gives 5, held at 4.
    const int next
        = index < 0 ? (direction > 0 ? 0 : shown.size() - 1) : qBound(0, index + direction, shown.size() - 1);
    TrackHeadGraphicsWidget* head = shown.at(next);
    // The range's anchor stays while the new head becomes current, and the next key starts from
    // the current one. From row 2, two Shift+Down presses select 2 to 3 and then 2 to 4.
    if (modifiers & Qt::ShiftModifier)
        head->selectRangeToThis();
    else
        head->selectOnlyThis();
    ensureVisible(head, 0, 0);
    return true;
}

void TrackHeadsGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && renameCurrentTrack()) {
        event->accept();
        return;
    }
    // Before the scroll area, which would scroll by the arrows.
    if (selectNeighbourTrack(event)) {
        event->accept();
        return;
    }
    GraphicsViewWithExpandingSceneWidget::keyPressEvent(event);
}

void TrackHeadsGraphicsView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard (the Menu key, Shift+F10): the menu of the selected track, at its head.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        Track* track = selectedTrack();
        if (TrackHeadGraphicsWidget* head = track ? mColumn->head(track) : nullptr) {
            // No mouse press came before a keyboard request, so the track the menu is for is set
            // here.
            mContextTrack = track;
            const QPoint at = mapFromScene(head->sceneBoundingRect().center());
            showContextMenu(viewport()->mapToGlobal(at));
            event->accept();
            return;
        }
    }
    // Events arrive accepted, so the flag is cleared first. If it is set after the base class has
    // passed the event to the items, one of them has handled it and no second menu opens.
    event->ignore();
    GraphicsViewWithExpandingSceneWidget::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    showContextMenu(event->globalPos());
    event->accept();
}

void TrackHeadsGraphicsView::showContextMenu(const QPoint& globalPos)
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    const QList<ManagedObject*> selection = model ? model->selection() : QList<ManagedObject*>();
    // The menu needs a head that was pressed and a selection to act on; without either, nothing
    // opens.
    if (!mContextTrack || selection.isEmpty())
        return;
    QMenu menu(this);
    buildContextMenu(&menu, selection);
    showWindowKeys(&menu, this);
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

// Fills the menu by kind: a profiler session gets its own entries and returns early, an audio
// track gets the add, copy, paste and output entries, and an automation track gets copying to all.
// Rename, colour, height and delete entries come after, for both of the last two.
void TrackHeadsGraphicsView::buildContextMenu(QMenu* menu, const QList<ManagedObject*>& selection)
{
    Track* track = mContextTrack.data();
    Event* shown = mShownEvent.data();
    auto* audioTrack = qobject_cast<AudioTrack*>(track);
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    addCommandAction(menu, new OpenInWindowCommand(audioTrack, WorkspaceWindowEventScope(window, audioTrack)));
    menu->addSeparator();
    if (auto* session = qobject_cast<ProfilerSession*>(shown)) {
        addProfilerGraphEntries(menu, qobject_cast<ProfilerTrack*>(track));
        addCommandAction(menu, new ResizeTracksCommand(session, true));
        addCommandAction(menu, new DeleteCommand(selection));
        menu->addSeparator();
        addProfilerSessionEntries(menu, session);
        return;
    }
    // A snapshot's view edits the snapshot, not the event's tracks.
    if (audioTrack && !snapshot()) {
        addCommandAction(menu, new AddAudioTrackCommand({ shown }));
        addCommandAction(menu, new AddReturnTrackCommand({ shown }));
        menu->addSeparator();
        addCommandAction(menu, new CopyCommand(selection));
        auto* copyToAll = new CopyTrackToAllCommand(selection);
        copyToAll->watchBuses();
        addCommandAction(menu, copyToAll);
        // Offered greyed while the clipboard holds nothing that pastes here, as an editor's Paste is.
        addCommandAction(menu, new PasteFromClipboardCommand(new EventPasteDestination(shown, audioTrack, true)), true);
        addOutputSection(menu, selection);
    } else if (qobject_cast<AutomationTrack*>(track)) {
        menu->addSeparator();
        addCommandAction(menu, new CopyAutomationTrackToAllCommand(selection));
    }
    menu->addSeparator();
    if (auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(track ? mColumn->head(track) : nullptr)) {
        auto* name = head->label() ? dynamic_cast<EditableSimpleLabelGraphicsItem*>(head->label()->nameLabel()) : nullptr;
        // Rename is offered only where the name field is bound to a property that can be written.
        if (name && name->propertyAccessor() && !name->propertyAccessor()->isReadOnly()) {
            QAction* rename = menu->addAction(tr("Rename"));
            rename->setShortcut(QKeySequence(Qt::Key_F2));
            // After the menu has closed: the name field takes the keyboard from it.
            connect(rename, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { renameCurrentTrack(); }); });
        }
    }
    addCommandAction(menu, new SetColorCommand(selection));
    menu->addSeparator();
    addCommandAction(menu, new ResizeTracksCommand(shown, true));
    menu->addSeparator();
    addCommandAction(menu, new DeleteCommand(selection));
}

// Adds the routing entries for the selected audio tracks. A selection that includes the master
// track gets none.
void TrackHeadsGraphicsView::addOutputSection(QMenu* menu, const QList<ManagedObject*>& selection)
{
    Event* shown = mShownEvent.data();
    AudioTrack* master = shown ? shown->masterTrack() : nullptr;
    if (!shown || selection.contains(master))
        return;
    QList<AudioTrack*> tracks;
    for (ManagedObject* object : selection) {
        if (auto* track = qobject_cast<AudioTrack*>(object))
            tracks.append(track);
    }
    // The output that all the selected tracks share, or null. With A and B going to a group and C
    // to the master, the loop ends with null, so no shared output is stated and nothing in the
    // submenu is ticked.
    AudioTrack* common = tracks.isEmpty() ? nullptr : tracks.first()->outputTrack();
    for (AudioTrack* track : qAsConst(tracks)) {
        if (track->outputTrack() != common)
            common = nullptr;
    }
    menu->addSeparator();
    if (common) {
        // States the shared routing; it does nothing.
        QAction* shared = menu->addAction(QStringLiteral("Output %1").arg(common->name()));
        shared->setCheckable(true);
        shared->setChecked(true);
    }
    QMenu* output = menu->addMenu(QStringLiteral("Output"));
    const auto addTarget = [&](AudioTrack* target) {
        if (QAction* action = addCommandAction(output, new RerouteTrackCommand(selection, target))) {
            action->setCheckable(true);
            action->setChecked(common == target);
            // Left enabled whatever state the action came with, so the ticked target does not look
            // greyed out.
            action->setEnabled(true);
        }
    };
    for (GroupTrack* group : shown->groupTracks()) {
        // A selected group is no target, since it would then be routed into itself.
        if (!selection.contains(group))
            addTarget(group);
    }
    output->addSeparator();
    addTarget(master);
}
