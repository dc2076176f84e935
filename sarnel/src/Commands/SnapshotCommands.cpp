/*
 * Builds submenus whose entries carry their own choice and do the work when triggered, while the
 * commands' doExecute stays empty. createAction fills a menu and connects each entry to
 * executeForSender, which finds the entry through sender() and reads the chosen snapshot or
 * behaviour from it. Adding ends in addInstrument, either directly for an existing snapshot or
 * after a new one has been named, created and put in the project mixer's snapshot list. Setting
 * the behaviour goes through targets(), which both the menu's ticks and the change itself rely on.
 */
#include "SnapshotCommands.h"

#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "Framework/RegExpInputDialog.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotModule.h"
#include "Model/Timeline.h"
#include "ProjectOf.h"
#include "UndoMacroScope.h"

#include <QMenu>

#include <algorithm>

namespace {

SnapshotList* snapshotListOf(const Mixer* mixer)
{
    // Null for a null mixer and for one without a snapshot list, so callers test just the result.
    return mixer ? qobject_cast<SnapshotList*>(mixer->relationshipDestinations("snapshotList").value(0)) : nullptr;
}

QList<Snapshot*> snapshotsBelow(const Folder* folder)
{
    QList<Snapshot*> snapshots;
    // Walks leaf items rather than direct children, so snapshots inside groups are found too;
    // leaves of other types are passed over.
    for (WorkspaceItem* item : folder->descendantLeafItems()) {
        if (auto* snapshot = qobject_cast<Snapshot*>(item))
            snapshots << snapshot;
    }
    return snapshots;
}

// The length a new instrument takes at the position: the rest of a game parameter's range, or a
// second of a timeline.
double newInstrumentLength(const Parameter* parameter, double position)
{
    // Must come before the range calculation, as a Timeline is itself a Parameter.
    if (qobject_cast<const Timeline*>(parameter))
        return 1.0;
    // With a range of 0 to 100, position 30 gives 70. A position past the end, such as 120, would
    // give -20 and is held at 0.
    return std::max(0.0, parameter->range().second - position);
}

} // namespace

AddSnapshotModuleAction::AddSnapshotModuleAction(Snapshot* snapshot, QObject* parent)
    : QAction(snapshot->name(), parent)
    , mSnapshot(snapshot)
{
    // The signal ends with the action or the snapshot, whichever goes first, because Qt drops the
    // connection with either.
    connect(snapshot, &WorkspaceItem::nameChanged, this, &AddSnapshotModuleAction::setName);
}

// Leaves the snapshot pointer null, which is how executeForSender tells a request for a new
// snapshot from an existing one.
AddSnapshotModuleAction::AddSnapshotModuleAction(const QString& text, int behavior, QObject* parent)
    : QAction(text, parent)
    , mBehavior(behavior)
{
}

AddSnapshotModuleCommand::AddSnapshotModuleCommand(
    AudioTrack* track, Parameter* parameter, double position, QObject* parent)
    : Command(nullptr, parent)
    , mTrack(track)
    , mParameter(parameter)
    , mPosition(position)
{
}

QString AddSnapshotModuleCommand::text() const
{
    return QStringLiteral("Add Snapshot");
}

bool AddSnapshotModuleCommand::canExecute() const
{
    // Track and parameter are QPointers and may have gone since the command was made. The cast
    // yields null for a null track, so event() is reached only on a live one.
    return qobject_cast<GroupTrack*>(mTrack.data()) && mParameter && mTrack->event();
}

QAction* AddSnapshotModuleCommand::createAction(QObject* parent)
{
    // QMenu accepts only a widget as its parent, hence the cast.
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    // Each entry belongs to the menu it is shown in, so submenu entries go away with their
    // submenu.
    const auto addEntry = [this](QMenu* into, Snapshot* snapshot) {
        auto* entry = new AddSnapshotModuleAction(snapshot, into);
        into->addAction(entry);
        connect(entry, &QAction::triggered, this, &AddSnapshotModuleCommand::executeForSender);
    };
    // Without a snapshot list the menu still offers the two entries for new snapshots.
    if (SnapshotList* list = snapshotListOf(projectMixerOf(mTrack ? mTrack->event() : nullptr))) {
        for (WorkspaceItem* item : list->items()) {
            if (auto* snapshot = qobject_cast<Snapshot*>(item)) {
                addEntry(menu, snapshot);
            } else if (auto* group = qobject_cast<SnapshotGroup*>(item)) {
                QMenu* sub = menu->addMenu(group->name());
                // Groups are opened one level deep: an item of a group that is not itself a
                // snapshot gets no entry.
                for (WorkspaceItem* inner : group->items()) {
                    if (auto* snapshot = qobject_cast<Snapshot*>(inner))
                        addEntry(sub, snapshot);
                }
            }
        }
    }
    menu->addSeparator();
    for (const auto& [entryText, behavior] :
        { std::pair<QString, int>(QStringLiteral("New Overriding Snapshot..."), Snapshot::Override),
            std::pair<QString, int>(QStringLiteral("New Blending Snapshot..."), Snapshot::Blend) }) {
        auto* entry = new AddSnapshotModuleAction(entryText, behavior, menu);
        menu->addAction(entry);
        connect(entry, &QAction::triggered, this, &AddSnapshotModuleCommand::executeForSender);
    }
    return menu->menuAction();
}

void AddSnapshotModuleCommand::executeForSender()
{
    auto* entry = qobject_cast<AddSnapshotModuleAction*>(sender());
    // sender() is null when the slot is called directly. canExecute() is asked again because the
    // track, its event or the parameter may have changed while the menu was open.
    if (!entry || !canExecute())
        return;
    if (Snapshot* snapshot = entry->snapshot()) {
        // The macro is opened here rather than in addInstrument, so that a new snapshot and its
        // instrument can share one macro below.
        UndoMacroScope macro(QStringLiteral("Add Snapshot"));
        addInstrument(snapshot);
        return;
    }
    Mixer* mixer = projectMixerOf(mTrack->event());
    SnapshotList* list = snapshotListOf(mixer);
    Entity* entity = list ? list->model()->entity(QStringLiteral("Snapshot")) : nullptr;
    // Gives up before the prompt, so nobody is asked for a name that could not be used.
    if (!entity)
        return;
    // Names are gathered from inside groups as well, so the suggestion differs from snapshots at
    // any depth.
    QStringList names;
    for (const Snapshot* snapshot : snapshotsBelow(list))
        names << snapshot->name();
    const QString name = promptForFileName(nullptr, QStringLiteral("Create New Snapshot"), QStringLiteral("Name:"),
        makeUniqueName(QStringLiteral("New Snapshot"), names, QStringLiteral("%1 (%2)")));
    // An empty name leaves before the macro opens, so no undo step is made.
    if (name.isEmpty())
        return;
    UndoMacroScope macro(QStringLiteral("Add New Snapshot"));
    ManagedObjectPtr made(ManagedObjectFactory(list->model()).create(*entity, QUuid::createUuid()));
    auto* snapshot = qobject_cast<Snapshot*>(made.data());
    if (!snapshot) {
        macro.cancel();
        return;
    }
    // Comes before the name and behaviour are set, so the user's choices have the last word over
    // any initial values.
    snapshot->initializeNewSnapshot(mixer);
    snapshot->setName(name);
    snapshot->setBehavior(entry->behavior());
    list->addItem(snapshot);
    // The typed name, unlike the suggested one, may already be taken. It is passed through the
    // list's uniqueName once the snapshot is an item there.
    snapshot->setName(list->uniqueName(snapshot));
    addInstrument(snapshot);
}

// Opens no macro of its own and so has to be called inside one.
void AddSnapshotModuleCommand::addInstrument(Snapshot* snapshot)
{
    const ManagedObjectPtr made = createNewObject(mTrack->event(), QStringLiteral("SnapshotModule"));
    auto* module = qobject_cast<SnapshotModule*>(made.data());
    if (!module)
        return;
    // The snapshot is what the instrument refers to as its event; the track's own event only
    // served to create the object.
    module->setEvent(snapshot);
    module->setAudioTrack(mTrack, true);
    module->setStart(mPosition, true);
    module->setLength(newInstrumentLength(mParameter, mPosition), true);
    module->setParameter(mParameter, true);
}

QString SetSnapshotBehaviorCommand::text() const
{
    return QStringLiteral("Set Behavior");
}

QList<Snapshot*> SetSnapshotBehaviorCommand::targets() const
{
    // Two passes over the selection keep directly selected snapshots ahead of those found in
    // folders. A snapshot selected along with its folder is listed twice, which changes nothing
    // for callers that compare or set a behaviour.
    QList<Snapshot*> targets;
    for (ManagedObject* object : objects()) {
        if (auto* snapshot = qobject_cast<Snapshot*>(object))
            targets << snapshot;
    }
    for (ManagedObject* object : objects()) {
        // Events are folders of their nested events; only real folders hold snapshots.
        auto* folder = qobject_cast<Folder*>(object);
        if (folder && !qobject_cast<Event*>(folder))
            targets << snapshotsBelow(folder);
    }
    return targets;
}

bool SetSnapshotBehaviorCommand::canExecute() const
{
    return !targets().isEmpty();
}

QAction* SetSnapshotBehaviorCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    const QList<Snapshot*> all = targets();
    // first() may not be called on an empty list, so -1 takes its place.
    const int first = all.isEmpty() ? -1 : all.first()->behavior();
    // One Override and one Blend snapshot make this false, and neither entry is ticked; two Blend
    // snapshots tick Blend.
    const bool same = std::all_of(all.cbegin(), all.cend(), [&](Snapshot* s) { return s->behavior() == first; });
    for (const auto& [entryText, behavior] : { std::pair<QString, int>(QStringLiteral("Override"), Snapshot::Override),
             std::pair<QString, int>(QStringLiteral("Blend"), Snapshot::Blend) }) {
        QAction* entry = menu->addAction(entryText);
        entry->setCheckable(true);
        entry->setChecked(same && behavior == first);
        entry->setEnabled(true);
        // The behaviour travels in the action's data, where executeForSender reads it back. The
        // checked state is not consulted, so choosing the ticked entry just sets the same
        // behaviour again.
        entry->setData(behavior);
        connect(entry, &QAction::triggered, this, &SetSnapshotBehaviorCommand::executeForSender);
    }
    return menu->menuAction();
}

void SetSnapshotBehaviorCommand::executeForSender()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    UndoMacroScope macro(text());
    const int behavior = entry->data().toInt();
    // The targets are worked out anew when the entry is triggered, not kept from when the menu was
    // built.
    for (Snapshot* snapshot : targets())
        snapshot->setBehavior(behavior);
}
