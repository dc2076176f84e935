/*
 * Creates events, banks, buses, profiler sessions, snapshots and VCAs from the browser panes. Most
 * doExecute methods ask target() where the selection points, check the type of the answer, open an
 * undo macro, then make, place and name the object before they call reveal and setSucceeded. The
 * pane's controller is held weakly, so a command whose controller is gone becomes disabled. The
 * event and snapshot commands serve several menu actions and tell them apart by the sender, which
 * is why connectAction wires the actions directly to the command.
 */
#include "CreateCommands.h"

#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectBrowserController.h"
#include "Entity.h"
#include "EntityKind.h"
#include "FolderPlacement.h"
#include "MakeUniqueName.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectSelectionModel.h"
#include "MixerStripPlacement.h"
#include "Model.h"
#include "Model/Bank.h"
#include "Model/BankFolder.h"
#include "Model/Event.h"
#include "Model/MasterBankFolder.h"
#include "Model/MasterEventFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "ProfilerSession.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QAction>
#include <QMenu>

namespace {

// The workspace is a singleton of the object's model, so an object of the project is enough to
// reach it. A null object is allowed and gives null, which NewVCACommand relies on for a pane
// without a root.
Workspace* workspaceOf(const ManagedObject* object)
{
    if (!object || !object->model())
        return nullptr;
    ManagedObjectPtr workspace = singletonInstance<Workspace>(ManagedObjectFactory(object->model()));
    return qobject_cast<Workspace*>(workspace.data());
}

QStringList namesOf(const QList<WorkspaceItem*>& items)
{
    QStringList names;
    for (const WorkspaceItem* item : items)
        names << item->name();
    return names;
}

} // namespace

BrowserCreateCommand::BrowserCreateCommand(ManagedObjectBrowserController* controller, QObject* parent)
    : Command(nullptr, parent)
    , mController(controller)
{
}

ManagedObjectBrowserController* BrowserCreateCommand::controller() const
{
    return mController.data();
}

bool BrowserCreateCommand::canExecute() const
{
    // The QPointer turns null when the controller is destroyed, which disables the command.
    return mController;
}

ManagedObject* BrowserCreateCommand::target(const std::function<bool(const ManagedObject*)>& accepts) const
{
    if (!mController)
        return nullptr;
    // Starts at the selected row itself, so the nearest accepted object wins: a bank selected
    // inside a folder is refused by the folder test and its parent is tried next.
    for (QModelIndex index = mController->selectedCurrentIndex(); index.isValid(); index = index.parent()) {
        ManagedObject* object = objectFromIndex<ManagedObject>(index);
        if (object && accepts(object))
            return object;
    }
    // The root is returned without asking `accepts`, so callers must check the type again before
    // they use it.
    return mController->rootObject();
}

void BrowserCreateCommand::reveal(ManagedObject* object)
{
    // The row is looked up from the object, so callers place the object in the tree before they
    // reveal it.
    if (mController)
        emit mController->indexCreated(mController->findIndex(object));
}

// Qt calls the slots of a signal in the order they were connected, so both selections are cleared
// before execute runs. target() then has no selected row to start from and falls back to the root.
// Connecting execute earlier would place the object by the old selection.
void BrowserCreateCommand::connectAction(QAction* action, bool clearFirst)
{
    if (clearFirst && mController && mController->selectionModel())
        connect(action, &QAction::triggered, mController->selectionModel(),
            &ManagedObjectSelectionModel::clearCurrentAndSelection);
    // The view's own selection goes too, since the target search reads it.
    if (clearFirst && mController)
        connect(
            action, &QAction::triggered, mController->view()->selectionModel(), &QItemSelectionModel::clear);
    connect(action, &QAction::triggered, this, &Command::execute);
}

NewEventCommand::NewEventCommand(
    ManagedObjectBrowserController* controller, bool clearSelectionFirst, QObject* parent)
    : BrowserCreateCommand(controller, parent)
    , mClearSelectionFirst(clearSelectionFirst)
{
}

QString NewEventCommand::text() const
{
    return QStringLiteral("New Event");
}

QAction* NewEventCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    addMenuItems(menu);
    // The action belongs to the menu and lives only as long as the menu does.
    return menu->menuAction();
}

void NewEventCommand::addMenuItems(QMenu* menu)
{
    // doExecute compares these two labels literally, so they must be changed in both places
    // together.
    connectAction(menu->addAction(QStringLiteral("New 3D Event")), mClearSelectionFirst);
    connectAction(menu->addAction(QStringLiteral("New 2D Event")), mClearSelectionFirst);
    menu->addSeparator();
    QMenu* defaults = menu->addMenu(QStringLiteral("Defaults"));
    // Default events are offered only when the pane's root is the master event folder; otherwise
    // the submenu stays empty and is disabled below.
    auto* root = controller() ? qobject_cast<MasterEventFolder*>(controller()->rootObject()) : nullptr;
    if (root) {
        for (ManagedObject* event : root->defaultEvents()) {
            QAction* action = defaults->addAction(event->stringPropertyValue("name"));
            // Stored as QObject* because doExecute reads that same type back before casting to
            // Event. The entry carries the event itself, so two defaults with the same name are
            // still told apart.
            action->setData(QVariant::fromValue<QObject*>(event));
            connectAction(action, mClearSelectionFirst);
        }
    }
    defaults->setEnabled(!defaults->actions().isEmpty());
}

void NewEventCommand::doExecute()
{
    auto* folder = qobject_cast<Folder*>(target(isGeneralFolder));
    if (!folder)
        return;
    UndoMacroScope macro(text());
    // Without a sending action the kind is empty, and the last branch then makes the event with
    // the 2D flag false, as for "New 3D Event".
    auto* action = qobject_cast<QAction*>(sender());
    const QString kind = action ? action->text() : QString();
    Event* event = nullptr;
    ManagedObjectPtr made;
    // An action with neither fixed label is an entry of the "Defaults" submenu, and its event is
    // in the action's data.
    if (action && kind != QLatin1String("New 3D Event") && kind != QLatin1String("New 2D Event")) {
        auto* defaultEvent = qobject_cast<Event*>(action->data().value<QObject*>());
        event = defaultEvent ? defaultEvent->createFromDefault() : nullptr;
        made = ManagedObjectPtr(event);
    } else {
        made = createNewObject(folder, QStringLiteral("Event"));
        event = qobject_cast<Event*>(made.data());
        if (event)
            event->setUpNewEvent(workspaceOf(folder), kind == QLatin1String("New 2D Event"));
    }
    if (!event)
        return;
    // The event joins the folder before the folder is asked for a unique name, and is revealed
    // last, when its place and name are settled.
    folder->insertItem(folder->items().size(), event);
    event->setName(folder->uniqueName(event));
    reveal(event);
    setSucceeded(true);
}

QString NewBankCommand::text() const
{
    return QStringLiteral("New Bank");
}

void NewBankCommand::doExecute()
{
    auto* folder = qobject_cast<BankFolder*>(
        target([](const ManagedObject* o) { return qobject_cast<const BankFolder*>(o); }));
    // The target folder says where the bank goes, the master folder which names are taken, so both
    // are needed.
    auto* master = qobject_cast<MasterBankFolder*>(controller() ? controller()->rootObject() : nullptr);
    if (!folder || !master)
        return;
    UndoMacroScope macro(text());
    // Names are gathered from the master folder's banks, not just the target folder's, and before
    // the new bank is made, so it is not compared with itself.
    QStringList names;
    for (const Bank* bank : master->banks())
        names << bank->name();
    ManagedObjectPtr made = createNewObject(folder, QStringLiteral("Bank"));
    auto* bank = qobject_cast<Bank*>(made.data());
    if (!bank)
        return;
    bank->setName(makeUniqueName(QStringLiteral("Bank"), names, QStringLiteral("%1 %2"),
        MakeUniqueNameNumberFirst | MakeUniqueNameAlphabetic));
    folder->insertItem(folder->items().size(), bank);
    reveal(bank);
    setSucceeded(true);
}

QString NewGroupCommand::text() const
{
    return QStringLiteral("New Group");
}

QString NewReturnCommand::text() const
{
    return QStringLiteral("New Return");
}

// NewReturnCommand runs this too and changes just text() and entityName(). text() is both the undo
// step's name and the base of the new bus's name, so "New Group" becomes "New Group (n)" when it
// is taken among the group's inputs.
void NewGroupCommand::doExecute()
{
    auto* group = qobject_cast<MixerGroup*>(
        target([](const ManagedObject* o) { return qobject_cast<const MixerGroup*>(o); }));
    if (!group)
        return;
    UndoMacroScope macro(text());
    const QList<MixerBus*> inputs = group->inputs();
    QStringList names;
    QList<ManagedObject*> objects;
    for (MixerBus* input : inputs) {
        names << input->name();
        objects << input;
    }
    ManagedObjectPtr made = createNewObject(group, QString::fromLatin1(entityName()));
    auto* bus = qobject_cast<MixerBus*>(made.data());
    if (!bus)
        return;
    bus->setName(makeUniqueName(text(), names, QStringLiteral("%1 (%2)")));
    // The input count asks for the end, and the limit moves that forward to keep the strip order.
    // With one group bus followed by two event inputs, a new return belongs at index 1, not 3.
    group->insertInput(mixerStripInsertLimit(mixerStripsOf(objects), bus, inputs.size()), bus);
    reveal(bus);
    setSucceeded(true);
}

QString NewSessionCommand::text() const
{
    return QStringLiteral("New Session");
}

void NewSessionCommand::doExecute()
{
    ManagedObject* folder = target([](const ManagedObject* o) { return isOfEntity(o, "ProfilerFolder"); });
    // target() may have fallen back to a root that is no profiler folder.
    if (!isOfEntity(folder, "ProfilerFolder"))
        return;
    Entity* entity = folder->model()->entity(QStringLiteral("ProfilerSession"));
    if (!entity)
        return;
    UndoMacroScope macro(text());
    ManagedObjectPtr session(ManagedObjectFactory(folder->model()).create(*entity, QUuid::createUuid()));
    if (!session)
        return;
    // Sessions of the same entity in the folder keep their names; the new one is numbered.
    QStringList names;
    for (ManagedObject* item : folder->relationshipDestinations("items")) {
        if (item->entity() == entity)
            names << item->stringPropertyValue("name");
    }
    folder->insertRelationshipDestination(
        "items", folder->relationshipDestinations("items").size(), session.data());
    // A new session's timeline, tracks and the track of the project's master bus, with its graphs.
    if (auto* profiled = qobject_cast<ProfilerSession*>(session.data()))
        profiled->setUpNewSession(workspaceOf(folder));
    // The names were read before the session was inserted, so its own name is not among them.
    session->setPropertyValue("name", makeUniqueName(text(), names, QStringLiteral("%1 (%2)")));
    reveal(session.data());
    setSucceeded(true);
}

NewSnapshotCommand::NewSnapshotCommand(
    ManagedObjectBrowserController* controller, bool clearSelectionFirst, QObject* parent)
    : BrowserCreateCommand(controller, parent)
    , mClearSelectionFirst(clearSelectionFirst)
{
}

QString NewSnapshotCommand::text() const
{
    return QStringLiteral("New Snapshot");
}

QAction* NewSnapshotCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    fillMenu(menu);
    return menu->menuAction();
}

void NewSnapshotCommand::fillMenu(QMenu* menu)
{
    connectAction(menu->addAction(QStringLiteral("New Overriding Snapshot")), mClearSelectionFirst);
    connectAction(menu->addAction(QStringLiteral("New Blending Snapshot")), mClearSelectionFirst);
}

void NewSnapshotCommand::doExecute()
{
    auto* group = qobject_cast<SnapshotGroup*>(
        target([](const ManagedObject* o) { return qobject_cast<const SnapshotGroup*>(o) != nullptr; }));
    // The root list supplies the model and the mixer, while the group receives the snapshot. A
    // root of another type leaves the entity null, and the command ends before a macro is opened.
    auto* list = qobject_cast<SnapshotList*>(controller() ? controller()->rootObject() : nullptr);
    Entity* entity = list && list->model() ? list->model()->entity(QStringLiteral("Snapshot")) : nullptr;
    if (!group || !entity)
        return;
    UndoMacroScope macro(text());
    ManagedObjectPtr made(ManagedObjectFactory(list->model()).create(*entity, QUuid::createUuid()));
    auto* snapshot = qobject_cast<Snapshot*>(made.data());
    if (!snapshot)
        return;
    snapshot->initializeNewSnapshot(list->mixer());
    auto* action = qobject_cast<QAction*>(sender());
    // Just the blending label is recognised; another action, or no sender at all, gives an
    // overriding snapshot.
    snapshot->setBehavior(action && action->text() == QLatin1String("New Blending Snapshot")
            ? Snapshot::Blend
            : Snapshot::Override);
    snapshot->setName(makeUniqueName(text(), namesOf(group->items()), QStringLiteral("%1 (%2)")));
    group->insertItem(group->items().size(), snapshot);
    reveal(snapshot);
    setSucceeded(true);
}

QString NewVCACommand::text() const
{
    return QStringLiteral("New VCA");
}

// The selection plays no part here: the mixer is reached from the pane's root through the
// workspace. A missing controller, root, workspace or mixer ends the command before a macro is
// opened.
void NewVCACommand::doExecute()
{
    Workspace* workspace = controller() ? workspaceOf(controller()->rootObject()) : nullptr;
    auto* mixer = workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
    if (!mixer)
        return;
    UndoMacroScope macro(text());
    QStringList names;
    for (const MixerVCA* vca : mixer->vcas())
        names << vca->name();
    // createVca takes the finished name, so the existing names are collected first.
    MixerVCA* vca = mixer->createVca(makeUniqueName(text(), names, QStringLiteral("%1 (%2)")));
    reveal(vca);
    setSucceeded(vca != nullptr);
}
