// The audio track view's context menu, the instruments it adds at the click, and the window
// requests it binds to its commands.
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"

#include "AssetBrowser/AssetCommands.h"
#include "Commands/ColourCommands.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreatePrivateEventCommand.h"
#include "Commands/OpenCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/SnapshotCommands.h"
#include "Commands/SplitCommands.h"
#include "Commands/TimelineCommands.h"
#include "Commands/TrackCommands.h"
#include "Commands/TrackHeightCommands.h"
#include "EditorSettings.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Menu.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"
#include "Model/PluginInfo.h"
#include "Model/RefreshEventSoundParametersCommand.h"
#include "Model/Ruler.h"
#include "Model/WorkspacePlugins.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSet>

namespace {

using Request = WorkspaceWindowEventRequest;
constexpr int AnyArea = WorkspaceWindowArea::AnyArea;
constexpr int EditorArea = WorkspaceWindowArea::EditorArea;
// The any-area bit with the paste fallback's own value, so that other Paste bindings come first.
constexpr int PasteFallbackArea = 10;

// The audio track of the object: a track itself, or the track of a lane or an instrument.
AudioTrack* audioTrackOf(ManagedObject* object)
{
    // The casts run from the track itself outwards. A null object passes through each of them, so
    // callers may hand in a selection model's current object without checking it; null comes back
    // for that and for other kinds of object.
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return track;
    if (auto* lane = qobject_cast<AutomationTrack*>(object))
        return lane->audioTrack();
    if (auto* module = qobject_cast<Module*>(object))
        return module->audioTrack();
    return nullptr;
}

} // namespace

// A null item becomes an empty list here, not a list holding null, so items() is empty and the
// restack commands report that they can't execute.
ModuleGraphicsWidgetCommand::ModuleGraphicsWidgetCommand(ModuleGraphicsWidget* item, QObject* parent)
    : ModuleGraphicsWidgetCommand(item ? QList<ModuleGraphicsWidget*>{ item } : QList<ModuleGraphicsWidget*>{}, parent)
{
}

ModuleGraphicsWidgetCommand::ModuleGraphicsWidgetCommand(const QList<ModuleGraphicsWidget*>& items, QObject* parent)
    : Command(nullptr, parent)
{
    for (ModuleGraphicsWidget* item : items)
        mItems.append(item);
}

// Builds a fresh list on each call, because an item can be deleted between two calls. Callers
// should fetch the list when they need it and not keep the raw pointers.
QList<ModuleGraphicsWidget*> ModuleGraphicsWidgetCommand::items() const
{
    QList<ModuleGraphicsWidget*> alive;
    for (const QPointer<ModuleGraphicsWidget>& item : mItems) {
        if (item)
            alive.append(item);
    }
    return alive;
}

void BringToFrontCommand::doExecute()
{
    // The items are handled in list order. A list from selectedModuleItems starts with the topmost
    // item, so the lowest of the selected ones is raised last.
    for (ModuleGraphicsWidget* item : items())
        item->bringToFront();
}

void SendToBackCommand::doExecute()
{
    for (ModuleGraphicsWidget* item : items())
        item->sendToBack();
}

// Null when the last context click hit something other than a track, and also once the clicked
// track has been deleted, since the member is a guarded pointer.
AudioTrack* AudioTrackGraphicsView::menuTrack() const
{
    return mMenuTrack;
}

Parameter* AudioTrackGraphicsView::menuParameter() const
{
    return mMenuParameter;
}

// Null while the view has no parameter, or when the parameter has no event. Callers test the
// result before they build commands that need an owner.
Event* AudioTrackGraphicsView::viewEvent() const
{
    Parameter* axis = parameter();
    return axis ? axis->event() : nullptr;
}

void AudioTrackGraphicsView::bindViewRequests()
{
    for (const QPointer<ZoomCommand>& zoom : qAsConst(mZoom)) {
        // Translates the command's own mode into the window request. A mode that is neither ZoomIn
        // nor ZoomOut ends up as ZoomToFit.
        const int request = zoom->mode() == ZoomCommand::ZoomIn ? Request::ZoomIn
            : zoom->mode() == ZoomCommand::ZoomOut              ? Request::ZoomOut
                                                                : Request::ZoomToFit;
        WorkspaceWindowEventMap::addMapping(this, Request(request), AnyArea, zoom);
    }
    // The zoom requests are bound before this test because they need no event. Without an event
    // the view still zooms, but its requests for a new group or return track stay unbound.
    Event* owner = viewEvent();
    if (!owner)
        return;
    const QList<ManagedObject*> onEvent { owner };
    WorkspaceWindowEventMap::addMapping(
        this, Request(Request::NewGroup), AnyArea, new AddAudioTrackCommand(onEvent));
    WorkspaceWindowEventMap::addMapping(
        this, Request(Request::NewReturn), AnyArea, new AddReturnTrackCommand(onEvent));
}

// Walks the whole scene from top to bottom and keeps the items whose object is selected, so the
// result follows the stacking and not the order of the selection. The menu and the restack
// shortcuts both use it.
QList<ModuleGraphicsWidget*> AudioTrackGraphicsView::selectedModuleItems() const
{
    QList<ModuleGraphicsWidget*> items;
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (!model || !scene())
        return items;
    // An empty selection ends here, which spares the walk over every item in the scene.
    const QList<ManagedObject*> selection = model->selection();
    if (selection.isEmpty())
        return items;
    // Looked up in a set: a search of the selection for each item costs with the square.
    const QSet<ManagedObject*> selected(selection.begin(), selection.end());
    for (QGraphicsItem* item : scene()->items(Qt::DescendingOrder)) {
        // Plain graphics items give null from toGraphicsObject, and the cast passes that null on,
        // so they drop out at the test below.
        auto* instrument = qobject_cast<ModuleGraphicsWidget*>(item->toGraphicsObject());
        if (instrument && selected.contains(instrument->object()))
            items.append(instrument);
    }
    return items;
}

void AudioTrackGraphicsView::updateEditorSelectionModel(ManagedObjectSelectionModel* model)
{
    TrackGraphicsView::updateEditorSelectionModel(model);
    if (!model)
        return;
    // The unique connection type keeps a second call with the same model from connecting twice,
    // which would make each change run the slots twice. It works because the slots are member
    // functions; Qt can't detect duplicates among lambdas.
    connect(model, &ManagedObjectSelectionModel::currentChanged, this,
        &AudioTrackGraphicsView::setCurrentFromSelectionModel, Qt::UniqueConnection);
    connect(model, &ManagedObjectSelectionModel::selectionChanged, this,
        &AudioTrackGraphicsView::updateSelectionShortcuts, Qt::UniqueConnection);
    // The signals report only later changes, so the model's present state is applied by hand.
    setCurrentFromSelectionModel(model->current(), nullptr);
    updateSelectionShortcuts();
}

// Commands hold the objects they were built with, so each change of the selection or of the
// current object binds a new set. The current object matters too: with nothing selected it decides
// what Copy and Delete act on.
void AudioTrackGraphicsView::updateSelectionShortcuts()
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    if (!model)
        return;
    const QList<ManagedObject*> selection = model->selection();
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    const auto bind = [this](int request, int area, Command* command) {
        WorkspaceWindowEventMap::addMapping(this, Request(request), area, command);
    };
    // A lane clicked off its curve is current with nothing selected: the keys then copy and delete
    // its curve as its menu does. Selected automation tracks copy their curves (a track itself has no
    // copy); their Delete stays the heads' deletion of the tracks.
    QList<ManagedObject*> copied = selection;
    QList<ManagedObject*> deleted = selection;
    // The current object may be null here. lanesOf then gets a list holding one null, fails to
    // cast it and returns no lanes, so both lists stay equal to the empty selection.
    const QList<AutomationMultiCurveWidget*> current
        = selection.isEmpty() ? lanesOf(QList<ManagedObject*> { model->current() }) : lanesOf(selection);
    // With two shown automation tracks selected, Copy gets the curves of both lanes while Delete
    // keeps the two tracks. With an automation track and an instrument selected, lanesOf returns
    // nothing and both commands get the selection unchanged.
    if (!current.isEmpty()) {
        copied.clear();
        for (AutomationMultiCurveWidget* lane : current)
            copied += lane->curvesToCopy();
        if (selection.isEmpty()) {
            for (AutomationMultiCurveWidget* lane : current)
                deleted += lane->curvesToDelete();
        }
    }
    bind(Request::Copy, EditorArea, new CopyCommand(copied));
    bind(Request::Delete, EditorArea, new DeleteCommand(deleted));
    // Opening in a new window follows the current object and not the selection, so it can have a
    // target while nothing is selected.
    bind(Request::OpenInNewWindow, EditorArea,
        new OpenInWindowCommand(model->current(), WorkspaceWindowEventScope(window, model->current())));
    bind(Request::OpenInExplorer, EditorArea, new OpenInFileSystemCommand(selection));
    bind(Request::OpenInExternalEditor, EditorArea, new OpenInExternalEditorCommand(selection));
    bind(Request::Split, EditorArea, new SplitCommand(selection));
    // Restacking works on scene items, so the selected objects are first turned into their items.
    // If none of them is an instrument shown here, the list is empty and the two commands can't
    // execute.
    const QList<ModuleGraphicsWidget*> items = selectedModuleItems();
    bind(Request::BringToFront, EditorArea, new BringToFrontCommand(items));
    bind(Request::SendToBack, EditorArea, new SendToBackCommand(items));
    bind(Request::MoveTo, EditorArea, new MoveToCommand(selection));
    bind(Request::MoveToCursor, EditorArea, new MoveToCursorCommand(selection));
    bind(Request::SetColor, EditorArea, new SetColorCommand(selection));
    // Bound for any area, unlike the selection commands above, and given the event besides the
    // selection.
    bind(Request::IncreaseTrackHeight, AnyArea, new ChangeTrackHeightCommand(selection, viewEvent(), true));
    bind(Request::DecreaseTrackHeight, AnyArea, new ChangeTrackHeightCommand(selection, viewEvent(), false));
}

QList<AutomationMultiCurveWidget*> AudioTrackGraphicsView::lanesOf(const QList<ManagedObject*>& objects) const
{
    QList<AutomationMultiCurveWidget*> lanes;
    AudioTrackContainerGraphicsWidget* container = audioContainer();
    if (!container || objects.isEmpty())
        return lanes;
    for (ManagedObject* object : objects) {
        auto* track = qobject_cast<AutomationTrack*>(object);
        // One object of another kind empties the whole answer, even after lanes were found for
        // earlier ones. Callers rely on this: a result that isn't empty means every object was an
        // automation track.
        if (!track)
            return {};
        for (AudioAutomationPairGraphicsWidget* row : container->pairRows()) {
            if (row->audioTrack() != track->audioTrack())
                continue;
            // A track with no curve lane in this row adds nothing, so the result can be shorter
            // than the list of objects.
            if (auto* lane
                = dynamic_cast<AutomationMultiCurveWidget*>(row->automationContainer()->entryFor(track)))
                lanes.append(lane);
        }
    }
    return lanes;
}

void AudioTrackGraphicsView::updatePasteShortcut(bool update)
{
    ManagedObjectSelectionModel* model = editorSelectionModel();
    Parameter* axis = parameter();
    if (!update || !model || !axis)
        return;
    // The target track comes from the current object, so the mapping has to be renewed when that
    // changes; setCurrentFromSelectionModel does so. The track is null when the current object
    // belongs to none.
    AudioTrack* track = audioTrackOf(model->current());
    // Without a position the paste goes to the cursor of the axis whose cursor is active.
    WorkspaceWindowEventMap::addMapping(this, Request(Request::Paste), PasteFallbackArea,
        new PasteFromClipboardCommand(new AudioTrackPasteDestination(track, axis->activeCursorParameter())));
}

// Watches the current instrument for a move to another track, so that the highlighted row follows
// it. Only one instrument is watched at a time, and mCurrentModule remembers which.
void AudioTrackGraphicsView::setCurrentFromSelectionModel(ManagedObject* current, ManagedObject* previous)
{
    Q_UNUSED(previous);
    // The old connection must go before the member is overwritten, or an instrument that is no
    // longer current would keep triggering updates. If it has been deleted, the guarded pointer is
    // null and Qt has already dropped the connection.
    if (mCurrentModule)
        disconnect(mCurrentModule, &Module::audioTrackChanged, this,
            &AudioTrackGraphicsView::updateTrackHighlighting);
    // Becomes null when the current object is a track, a lane or nothing, and then no instrument
    // is watched.
    mCurrentModule = qobject_cast<Module*>(current);
    if (mCurrentModule)
        connect(mCurrentModule, &Module::audioTrackChanged, this,
            &AudioTrackGraphicsView::updateTrackHighlighting, Qt::UniqueConnection);
    updateTrackHighlighting();
    updatePasteShortcut(true);
    updateSelectionShortcuts();
}

void AudioTrackGraphicsView::updateTrackHighlighting()
{
    AudioTrackContainerGraphicsWidget* container = audioContainer();
    if (!container)
        return;
    ManagedObjectSelectionModel* model = editorSelectionModel();
    AudioTrack* current = model ? audioTrackOf(model->current()) : nullptr;
    for (AudioAutomationPairGraphicsWidget* row : container->pairRows())
        row->setHighlighted(current && row->audioTrack() == current);
    // Stored so that followSelection can tell later whether the outlines differ from those of this
    // repaint.
    mOutlined = selectionOutlineWidgets();
    viewport()->update();
}

// Does the least work a selection change allows: a full highlight update if a row's state is
// wrong, a plain repaint if only the outlines differ, and nothing otherwise.
void AudioTrackGraphicsView::followSelection()
{
    AudioTrackContainerGraphicsWidget* container = audioContainer();
    ManagedObjectSelectionModel* model = editorSelectionModel();
    const bool beyond = selectionChangedBeyondInstruments();
    if (!container || !model)
        return;
    // The rows follow the current track, which a selection change leaves as it was.
    AudioTrack* current = audioTrackOf(model->current());
    bool rowsChanged = false;
    // Compares the state each row shows with the state it should have. A single mismatch is
    // enough, whether a row is wrongly lit or wrongly dark.
    for (AudioAutomationPairGraphicsWidget* row : container->pairRows())
        rowsChanged |= row->trackWidget()->isHighlighted() != (current && row->audioTrack() == current);
    // updateTrackHighlighting also renews mOutlined and repaints, so nothing is left to do after
    // it.
    if (rowsChanged) {
        updateTrackHighlighting();
        return;
    }
    const QList<QGraphicsWidget*> outlined = selectionOutlineWidgets();
    // The lists compare by pointer and order, so selecting the same tracks in another order counts
    // as a change. A change beyond the instruments forces the repaint even when the outlined lanes
    // are the same.
    if (outlined == mOutlined && !beyond)
        return;
    mOutlined = outlined;
    viewport()->update();
}

QList<QGraphicsWidget*> AudioTrackGraphicsView::selectionOutlineWidgets() const
{
    QList<QGraphicsWidget*> outlined;
    ManagedObjectSelectionModel* model = editorSelectionModel();
    AudioTrackContainerGraphicsWidget* container = audioContainer();
    if (!model || !container)
        return outlined;
    // Skips null, which a lookup gives for a track this view doesn't show, and lanes already in
    // the list, so that no outline is drawn twice.
    const auto add = [&outlined](QGraphicsWidget* item) {
        if (item && !outlined.contains(item))
            outlined.append(item);
    };
    for (ManagedObject* selected : model->selection()) {
        if (auto* track = qobject_cast<AudioTrack*>(selected)) {
            add(container->trackWidget(track));
        } else if (auto* automation = qobject_cast<AutomationTrack*>(selected)) {
            AudioTrack* owner = automation->audioTrack();
            // While the owning track hides its automation, its lanes get no outline even if they
            // are selected.
            if (!owner || !owner->uiAutomationTracksVisible())
                continue;
            if (AudioAutomationPairGraphicsWidget* row = container->pairForTrack(owner))
                add(row->automationContainer()->widgetForAutomationTrack(automation));
        }
    }
    return outlined;
}

void AudioTrackGraphicsView::drawSelectionOutlines(QPainter* painter)
{
    const QList<QGraphicsWidget*> outlined = selectionOutlineWidgets();
    if (outlined.isEmpty())
        return;
    // The colour depends on whether this view lies in the active editor area, so the frame shows
    // where the selection keys will act.
    const char* key = isWidgetInActiveWindowArea(this, EditorArea) ? "ControlStrip.Selection"
                                                                     : "ControlStrip.InactiveSelection";
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(styleColor(QLatin1String(key)), 2));
    painter->setBrush(Qt::NoBrush);
    // The left side lies past the lane's start, where the heads' outline continues the frame.
    const double right = mapToScene(viewport()->rect()).boundingRect().right();
    for (QGraphicsWidget* item : qAsConst(outlined)) {
        // A lane from x 0 to 5000 and y 100 to 160, in a view whose right edge is at 1200, gets a
        // frame from -4 to 1199 and 101 to 159. At normal scale the one unit taken off top and
        // bottom keeps the pen, two wide, inside the lane.
        QRectF bounds = item->sceneBoundingRect();
        bounds.setRight(right);
        painter->drawRoundedRect(bounds.adjusted(-4, 1, -1, -1), 4, 4, Qt::AbsoluteSize);
    }
    painter->restore();
}

void AudioTrackGraphicsView::mousePressEvent(QMouseEvent* event)
{
    TrackContainerGraphicsWidget* container = containerWidget();
    ManagedObjectSelectionModel* model = editorSelectionModel();
    // A press outside the rows clears the current object. This comes before the base class handles
    // the press, so whatever that makes current isn't cleared again.
    if (container && model && !container->geometry().contains(mapToScene(event->pos())))
        model->setCurrent(nullptr);
    TrackGraphicsView::mousePressEvent(event);
}

void AudioTrackGraphicsView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        TrackGraphicsView::keyPressEvent(event);
        return;
    }
    // An item with the keyboard (a name being typed) keeps its arrows; else they go on to the
    // editor, which selects the track above or below, instead of scrolling the view.
    if (scene() && scene()->focusItem()) {
        // The scene passes the key to its focus item. Only if that item accepts it does handling
        // end here.
        QApplication::sendEvent(scene(), event);
        if (event->isAccepted())
            return;
    }
    // An ignored key event travels on to the parent widget, which is how the arrows reach the
    // editor.
    event->ignore();
}

void AudioTrackGraphicsView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt delivers events already accepted. Clearing the flag first makes the test after the base
    // call mean that an item under the click has handled the event.
    event->ignore();
    QGraphicsView::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    ManagedObject* clicked = nullptr;
    ModuleGraphicsWidget* under = nullptr;
    // The items come topmost first. The first multi-track item with an object decides what was
    // clicked, while the search for an instrument goes on below it, so the two can come from
    // different items.
    for (QGraphicsItem* item : items(at)) {
        auto* multiTrackItem = qobject_cast<MultiTrackItem*>(item->toGraphicsObject());
        if (!multiTrackItem)
            continue;
        if (!clicked)
            clicked = multiTrackItem->object();
        if (!under)
            under = qobject_cast<ModuleGraphicsWidget*>(multiTrackItem);
    }
    if (!clicked)
        return;
    ManagedObjectSelectionModel* model = editorSelectionModel();
    const QList<ManagedObject*> selection = model ? model->selection() : QList<ManagedObject*>();
    // Null when an instrument or another object was clicked, and this later picks between the two
    // menus. Track, axis and position are kept as members because
    // addSoundForSenderActionTextAtMousePos reads them once an action fires.
    mMenuTrack = qobject_cast<AudioTrack*>(clicked);
    mMenuParameter = parameter();
    QPointF p = mapToScene(at);
    // A click in an unfolded transition timeline lies on its axis, from its rows' left edge; one in
    // the rows after it, on the view's axis from theirs.
    const QList<QGraphicsItem*> hit = items(at);
    if (TrackContainerGraphicsWidget* rows = transitionTimelineContainer(); rows && hit.contains(rows)) {
        p -= rows->scenePos();
        mMenuParameter = rows->parameter();
    } else if (TrackContainerGraphicsWidget* rows = transitionDestinationContainer(); rows && hit.contains(rows)) {
        p -= rows->scenePos();
    }
    const Ruler* scale = ruler();
    if (!scale)
        return;
    if (EditorSettings::instance()->snapToRuler() && !(event->modifiers() & Qt::ControlModifier)) {
        // Snapping works in axis units, so the x coordinate is converted there and back. With a
        // minimum of 0, a ratio of 0.01 and a grid of 0.5, x 337 is position 3.37, which snaps to
        // 3.5 and gives x 350.
        const double snapped = scale->snap(scale->minimum() + scale->scaleRatio() * p.x(), true);
        p.setX((snapped - scale->minimum()) / scale->scaleRatio());
    }
    // The same conversion without snapping. It starts from the adjusted x, so the example above
    // yields 3.5, and a click with Ctrl held yields 3.37.
    mMenuPosition = scale->scaleRatio() * p.x() + scale->minimum();

    // exec blocks until the menu closes, so the menu can live on the stack; a chosen action's slot
    // runs before it is destroyed.
    QMenu menu(this);
    if (mMenuTrack)
        buildTrackMenu(&menu);
    else
        buildSelectionMenu(&menu, selection, under);
    showWindowKeys(&menu, this);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
    // Accepted even if the menu was empty, so that the parent widget doesn't open a menu of its
    // own for the same click.
    event->accept();
}

void AudioTrackGraphicsView::buildTrackMenu(QMenu* menu)
{
    if (qobject_cast<GroupTrack*>(mMenuTrack.data())) {
        // These texts are also the keys of the table in addSoundForSenderActionTextAtMousePos. A
        // label changed here alone would no longer be found there, and its action would add
        // nothing.
        for (const char* text : { "Add Single Sound", "Add Multi Sound", "Add Event Sound",
                 "Add Scatterer Sound", "Add Programmer Sound" }) {
            QAction* action = menu->addAction(QString::fromLatin1(text));
            connect(action, &QAction::triggered, this,
                &AudioTrackGraphicsView::addSoundForSenderActionTextAtMousePos);
        }
        menu->addSeparator();
        QMenu* plugins = menu->addMenu(QStringLiteral("Add Plug-in Sound"));
        // The slot is named as a string here, so a renamed slot would only show up at run time,
        // when the connection fails.
        if (WorkspacePlugins* registry = WorkspacePlugins::instance(mMenuTrack))
            WorkspacePlugins::populateMenu(
                plugins, registry->instrumentPlugins(), this, SLOT(addSoundForSenderActionTextAtMousePos()));
    }
    menu->addSeparator();
    // Track, axis and position are passed in while the menu is built. This entry and the paste
    // below are offered for every kind of track, the sounds above only for group tracks.
    addCommandAction(menu, new AddSnapshotModuleCommand(mMenuTrack, mMenuParameter, mMenuPosition));
    menu->addSeparator();
    addCommandAction(menu,
        new PasteFromClipboardCommand(
            new AudioTrackPasteDestination(mMenuTrack, mMenuParameter, mMenuPosition)));
}

void AudioTrackGraphicsView::buildSelectionMenu(
    QMenu* menu, const QList<ManagedObject*>& selection, ModuleGraphicsWidget* under)
{
    // The instruments of a transition timeline only restack.
    bool transitionSelected = false;
    for (ManagedObject* object : selection) {
        // Compares exact class names, so a subclass wouldn't match and a renamed class would have
        // to be renamed here too. One such sound marks the whole selection.
        const QByteArray kind = object->metaObject()->className();
        transitionSelected
            = transitionSelected || kind == "TransitionSourceSound" || kind == "TransitionDestinationSound";
    }
    QList<ModuleGraphicsWidget*> items;
    // If the clicked instrument is among the selected ones, all of them restack together;
    // otherwise it does so alone. With A and B selected and C clicked, only C restacks, while Copy
    // and Delete still act on A and B.
    if (under) {
        items = selectedModuleItems();
        if (!items.contains(under))
            items = { under };
    }
    // Only the clicked item restacks here, whatever else is selected, and the return keeps the
    // editing commands below out of the menu.
    if (transitionSelected && under) {
        addCommandAction(menu, new BringToFrontCommand(under));
        addCommandAction(menu, new SendToBackCommand(under));
        return;
    }
    ManagedObjectSelectionModel* model = editorSelectionModel();
    ManagedObject* current = model ? model->current() : nullptr;
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    addCommandAction(menu, new OpenHereCommand(selection, editorContext()));
    addCommandAction(menu, new OpenInWindowCommand(current, WorkspaceWindowEventScope(window, current)));
    addCommandAction(menu, new OpenInFileSystemCommand(selection));
    addCommandAction(menu, new OpenInExternalEditorCommand(selection));
    menu->addSeparator();
    addCommandAction(menu, new CopyCommand(selection));
    addCommandAction(menu, new DeleteCommand(selection));
    menu->addSeparator();
    addCommandAction(menu, new NewLoopRegionCommand(selection));
    menu->addSeparator();
    addCommandAction(menu, new MoveToCommand(selection));
    addCommandAction(menu, new MoveToCursorCommand(selection));
    addCommandAction(menu, new ResizeSoundToContentsLengthCommand(selection));
    addCommandAction(menu, new ReplaceWithTrimmedAudioCommand(selection));
    if (Event* owner = viewEvent())
        addCommandAction(menu, new CreatePrivateEventCommand(owner, selection));
    addCommandAction(menu, new RefreshEventSoundParametersCommand(selection));
    // Splits at the clicked position, unlike the Split shortcut, which is given only the
    // selection.
    addCommandAction(menu, new SplitCommand(selection, mMenuPosition));
    menu->addSeparator();
    if (under) {
        addCommandAction(menu, new BringToFrontCommand(items));
        addCommandAction(menu, new SendToBackCommand(items));
        menu->addSeparator();
    }
    addCommandAction(menu, new SetColorCommand(selection));
}

// The sender says which sound to make, and sender() is set only while a signal is being delivered.
// A direct call finds no action and returns without adding anything.
void AudioTrackGraphicsView::addSoundForSenderActionTextAtMousePos()
{
    auto* action = qobject_cast<QAction*>(sender());
    AudioTrack* track = mMenuTrack;
    Event* owner = viewEvent();
    const Ruler* scale = ruler();
    if (!action || !track || !owner || !scale)
        return;
    // Opened only after the checks, so a call that can't proceed leaves no undo step. Creation and
    // the property writes below all fall inside it, and every return closes it.
    UndoMacroScope scope(action->text());
    ManagedObjectPtr made;
    // Plug-in entries carry their description as action data. The fixed entries have none, so the
    // conversion test fails and their text is looked up instead.
    if (action->data().canConvert<PluginInfo>()) {
        made = action->data().value<PluginInfo>().createPluginSound(owner);
    } else {
        static const QHash<QString, QString> entities = {
            { QStringLiteral("Add Single Sound"), QStringLiteral("SingleSound") },
            { QStringLiteral("Add Multi Sound"), QStringLiteral("MultiSound") },
            { QStringLiteral("Add Event Sound"), QStringLiteral("EventSound") },
            { QStringLiteral("Add Scatterer Sound"), QStringLiteral("SoundScatterer") },
            { QStringLiteral("Add Programmer Sound"), QStringLiteral("ProgrammerSound") },
        };
        const QString entity = entities.value(action->text());
        if (entity.isEmpty())
            return;
        made = createNewObject(owner, entity);
        // An event sound also needs an event to play, which is created here inside the same undo
        // step. For the other kinds the cast gives null.
        if (auto* nested = qobject_cast<EventSound*>(made.data()))
            nested->createNestedEvent(owner);
    }
    auto* module = qobject_cast<Module*>(made.data());
    // A plug-in description that yields no sound adds nothing; the macro still closes.
    if (!module)
        return;
    module->setAudioTrack(track, true);
    module->setStart(mMenuPosition, true);
    // Asks for a length that covers about 50 scene units at the current zoom, rounded by niceStep,
    // so a new sound stays easy to grab at any scale. A ratio of 0.01 passes in 0.5 axis units, a
    // ratio of 0.04 passes in 2.
    module->setLength(Ruler::niceStep(50.0 * scale->scaleRatio(), 1), true);
    // The axis is the one under the click, which may be that of a transition timeline. If it has
    // since been deleted, the guarded pointer is null and the view's own parameter is used.
    module->setParameter(mMenuParameter ? mMenuParameter.data() : parameter(), true);
}
