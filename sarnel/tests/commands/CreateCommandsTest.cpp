/*
 * Checks how the create commands choose the parent, name and position of a new object. A test
 * prepares existing objects, selects a row in a browser controller and runs a command built on
 * that controller; the selection usually decides the parent. Most tests go through run(), which
 * demands exactly one undo step and recovers the object from the controller's indexCreated signal.
 * Creating an object can move the selection to its row, so tests select again wherever the next
 * parent matters.
 */
#include "CommandsTestSupport.h"

#include "AssetBrowser/AssetBrowserController.h"
#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AssetTreeModel.h"
#include "Commands/CreateCommands.h"
#include "Commands/FolderPlacement.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"

#include <QSignalSpy>

class CreateCommandsTest : public CommandsTest
{
protected:
    // Gives null when the mixer has no snapshot list: value(0) on an empty list yields null, and
    // qobject_cast passes it on.
    SnapshotList* snapshots() const
    {
        return qobject_cast<SnapshotList*>(mixer()->relationshipDestinations("snapshotList").value(0));
    }

    // Runs the command as one undo step that announced the new object's row; gives the object.
    template <typename T> T* run(Command& command, QAction* action = nullptr)
    {
        // The static_cast is unchecked, so callers may pass only commands derived from
        // BrowserCreateCommand.
        auto* controller = qobject_cast<ManagedObjectBrowserController*>(
            static_cast<BrowserCreateCommand&>(command).controller());
        // Has to exist before the command runs, since a spy records only signals emitted after it
        // was connected.
        QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
        const int steps = undoStack()->count();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. Failures here
        // do not stop the helper.
        EXPECT_TRUE(command.canExecute());
        // With an action, the path from menu entry to command is tested; without one, execute() is
        // called directly. Both are held to the same single step.
        if (action)
            action->trigger();
        else
            command.execute();
        EXPECT_EQ(undoStack()->count(), steps + 1) << command.text().toStdString();
        // Null means that the signal came never or more than once; the cast below also gives null
        // for an object of another type. Callers therefore assert on the result.
        if (created.size() != 1)
            return nullptr;
        const QModelIndex index = created.first().first().value<QModelIndex>();
        return qobject_cast<T*>(objectFromIndex<ManagedObject>(index));
    }


    // Compares the full text and looks only at the menu's own entries, not into submenus. Gives
    // null when nothing matches.
    static QAction* entry(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

TEST_F(CreateCommandsTest, BanksAreLetteredAcrossTheBankTreeWithoutRegardToCase)
{
    TestBrowserController* banks = workspaceBrowser(masterBanks());
    NewBankCommand command(banks);
    EXPECT_EQ(command.text(), "New Bank");
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        Bank* bank = run<Bank>(command);
        ASSERT_NE(bank, nullptr);
        made << bank->name();
        EXPECT_EQ(bank->folder(), masterBanks());
    }
    EXPECT_EQ(made, QStringList({ "Bank A", "Bank B", "Bank C", "Bank D" }));
    // Only the last four items are compared, so banks that were there before do not matter; it
    // also shows that new banks are appended.
    EXPECT_EQ(names(masterBanks()->items()).mid(masterBanks()->items().size() - 4), made);

    // A bank in a sub-folder counts; the new bank goes into the selected bank's folder.
    Folder* sub = newFolder(QStringLiteral("Levels"), masterBanks(), "BankFolder");
    Bank* lower = newBank(QStringLiteral("bank e"));
    edit([&] { sub->addItem(lower); });
    select(banks, lower);
    Bank* next = run<Bank>(command);
    ASSERT_NE(next, nullptr);
    // A to D are in the master folder and "bank e" is in Levels, so E counts as taken despite its
    // case and its folder, and F is next.
    EXPECT_EQ(next->name(), "Bank F");
    EXPECT_EQ(next->folder(), sub);

    // Without a controller there is no browser to create in, so the command is disabled.
    EXPECT_FALSE(NewBankCommand(nullptr).canExecute());
}

TEST_F(CreateCommandsTest, AFirstBankBesideALowerCaseBankAIsBankB)
{
    newBank(QStringLiteral("bank a"));
    NewBankCommand command(workspaceBrowser(masterBanks()));
    Bank* bank = run<Bank>(command);
    ASSERT_NE(bank, nullptr);
    // No bank is spelled "Bank A", but "bank a" already uses the letter.
    EXPECT_EQ(bank->name(), "Bank B");
}

TEST_F(CreateCommandsTest, NewFoldersAreNumberedAmongFoldersAndGoAfterTheLeadingSubFolders)
{
    Folder* sounds = newFolder(QStringLiteral("Sounds"), masterEvents());
    Event* step = newEvent(QStringLiteral("Step"), sounds);
    newFolder(QStringLiteral("New Folder"), sounds);
    newFolder(QStringLiteral("new folder (2)"), sounds);
    // Step was made before the two folders; moving it to index 2 puts the folders in front, the
    // order the next check confirms.
    edit([&] { sounds->insertItem(2, step); });
    ASSERT_EQ(names(sounds->items()), QStringList({ "New Folder", "new folder (2)", "Step" }));
    // The count stops at the first item that is not a plain folder. Here it is 2, which is also
    // the index where the new folder lands, just ahead of Step.
    EXPECT_EQ(leadingSubfolderCount(sounds->items()), 2);
    EXPECT_TRUE(isGeneralFolder(sounds));
    // An event can hold items too, but it does not count as a general folder.
    EXPECT_FALSE(isGeneralFolder(step));

    TestBrowserController* events = workspaceBrowser(masterEvents());
    NewFolderCommand command(events);
    EXPECT_EQ(command.text(), "New Folder");
    // The selected event stands for its folder.
    select(events, step);
    Folder* made = run<Folder>(command);
    ASSERT_NE(made, nullptr);
    // "New Folder" takes the bare name and "new folder (2)" takes number 2, case ignored, so 3 is
    // the first one free.
    EXPECT_EQ(made->name(), "New Folder (3)");
    EXPECT_EQ(
        names(sounds->items()), QStringList({ "New Folder", "new folder (2)", "New Folder (3)", "Step" }));
    // The command is the same for every tree; the class of the folder follows from the tree it is
    // made in.
    EXPECT_TRUE(made->inherits("EventFolder"));

    // An event named like the folder counts, since an event is a folder of nested events.
    Folder* lonely = newFolder(QStringLiteral("Lonely"), masterEvents());
    newEvent(QStringLiteral("New Folder"), lonely);
    select(events, lonely);
    made = run<Folder>(command);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "New Folder (2)");
    // The only other item is an event, so there are no leading folders and the new one goes to
    // index 0.
    EXPECT_EQ(lonely->items().first(), made);

    // Undo takes back the last creation only, leaving the event that was there before.
    undoStack()->undo();
    EXPECT_EQ(names(lonely->items()), QStringList({ "New Folder" }));
}

TEST_F(CreateCommandsTest, ABankOfTheFolderNameIsNoFolder)
{
    // Unlike an event, a bank holds no items, so its name does not compete with folder names and
    // the new folder needs no number.
    newBank(QStringLiteral("New Folder"));
    NewFolderCommand command(workspaceBrowser(masterBanks()));
    Folder* made = run<Folder>(command);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "New Folder");
    EXPECT_TRUE(made->inherits("BankFolder"));
    EXPECT_EQ(masterBanks()->items().first(), made);
}

TEST_F(CreateCommandsTest, SnapshotGroupsAreMadeAtTheTopOfTheSnapshotList)
{
    ASSERT_NE(snapshots(), nullptr);
    TestBrowserController* pane = workspaceBrowser(snapshots());
    NewFolderCommand command(pane);
    // Over the snapshot list the same command makes groups, and both its text and the default name
    // change accordingly.
    EXPECT_EQ(command.text(), "New Group");
    auto* first = run<SnapshotGroup>(command);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "New Group");
    select(pane, first);
    auto* second = run<SnapshotGroup>(command);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "New Group (2)");
    // A group was selected, yet the second one is its sibling: groups are not nested in groups.
    EXPECT_EQ(second->folder(), snapshots());
}

TEST_F(CreateCommandsTest, NewEventsGoIntoTheFolderOfTheSelectedEventOrTheMasterFolder)
{
    Folder* sounds = newFolder(QStringLiteral("Sounds"), masterEvents());
    Event* step = newEvent(QStringLiteral("Step"), sounds);
    newEvent(QStringLiteral("New Event"), sounds);
    TestBrowserController* events = workspaceBrowser(masterEvents());
    // The second argument is true for the button form, which clears the selection first. With
    // false, as here, the command follows the selection.
    NewEventCommand command(events, false);
    EXPECT_EQ(command.text(), "New Event");

    select(events, step);
    Event* inFolder = run<Event>(command);
    ASSERT_NE(inFolder, nullptr);
    EXPECT_EQ(inFolder->folder(), sounds);
    EXPECT_EQ(sounds->items().last(), inFolder);
    // The folder already has a "New Event", so the new one gets number 2.
    EXPECT_EQ(inFolder->name(), "New Event (2)");
    // The selected event only points at its folder; the new event is not nested inside it.
    EXPECT_TRUE(step->items().isEmpty());
    // No sending action gives a 3D event with its mixer and timeline.
    ASSERT_NE(inFolder->mixerInput(), nullptr);
    EXPECT_NE(inFolder->mixerInput()->output(), nullptr);
    EXPECT_NE(inFolder->timeline(), nullptr);

    select(events, nullptr);
    Event* atRoot = run<Event>(command);
    ASSERT_NE(atRoot, nullptr);
    EXPECT_EQ(atRoot->folder(), masterEvents());
    EXPECT_EQ(masterEvents()->items().last(), atRoot);
    // Numbering is per folder: the two events of that name in Sounds do not matter at the top
    // level.
    EXPECT_EQ(atRoot->name(), "New Event");
}

TEST_F(CreateCommandsTest, TheNewEventMenuOffersKindsAndDefaultsAndTheButtonClearsTheSelection)
{
    Folder* sounds = newFolder(QStringLiteral("Sounds"), masterEvents());
    Event* step = newEvent(QStringLiteral("Step"), sounds);
    TestBrowserController* events = workspaceBrowser(masterEvents());

    QMenu plain;
    NewEventCommand(events, false).addMenuItems(&plain);
    QStringList texts;
    // Separators are written as "-" so that one list comparison covers both the entries and their
    // grouping.
    for (QAction* action : plain.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, QStringList({ "New 3D Event", "New 2D Event", "-", "Defaults" }));
    // No event is marked as default yet, so the submenu is present but disabled.
    EXPECT_FALSE(entry(&plain, QStringLiteral("Defaults"))->isEnabled());

    Event* ambience = newEvent(QStringLiteral("Ambience"));
    // The default has to be marked before the second menu is filled, as its Defaults submenu is
    // checked right after filling.
    edit([&] { ambience->setIsDefault(true); });
    auto* button = new NewEventCommand(events, true, events);
    QMenu popup;
    button->addMenuItems(&popup);
    QMenu* defaults = entry(&popup, QStringLiteral("Defaults"))->menu();
    ASSERT_TRUE(defaults->isEnabled());
    ASSERT_EQ(defaults->actions().size(), 1);
    EXPECT_EQ(defaults->actions().first()->text(), "Ambience");

    select(events, step);
    // step in Sounds is selected on purpose: the button ignores it, and the event ends up in the
    // master folder.
    Event* fromDefault = run<Event>(*button, defaults->actions().first());
    ASSERT_NE(fromDefault, nullptr);
    EXPECT_NE(fromDefault, ambience);
    EXPECT_EQ(fromDefault->folder(), masterEvents());
    // The default event itself sits in the master folder and holds the name "Ambience", so its
    // copy is numbered.
    EXPECT_EQ(fromDefault->name(), "Ambience (2)");
    EXPECT_FALSE(fromDefault->isDefault());
    // The copy is not a default in its own right but keeps a link to the one it was made from.
    EXPECT_EQ(fromDefault->defaultEvent(), ambience);
    // The selection was cleared first; the pane then shows the new row.
    EXPECT_EQ(objectFromIndex<ManagedObject>(events->selectedCurrentIndex()), fromDefault);

    // The 2D entry through the context menu's submenu.
    select(events, step);
    auto* context = new NewEventCommand(events, false, events);
    QAction* submenu = context->createAction(events->browser());
    ASSERT_NE(submenu->menu(), nullptr);
    Event* flat = run<Event>(*context, entry(submenu->menu(), QStringLiteral("New 2D Event")));
    ASSERT_NE(flat, nullptr);
    // With the same selection as for the button, the context menu form does use the folder of
    // step.
    EXPECT_EQ(flat->folder(), sounds);
}

TEST_F(CreateCommandsTest, NewBusesKeepGroupsAheadOfReturnsAheadOfEventInputs)
{
    MixerMaster* master = mixer()->masterBus();
    ASSERT_NE(master, nullptr);
    auto* group = newBus<MixerGroup>("MixerGroup", QStringLiteral("G"), master);
    newBus<MixerGroup>("MixerGroup", QStringLiteral("G1"), group);
    MixerReturn* inner = newBus<MixerReturn>("MixerReturn", QStringLiteral("R1"), group);
    Event* event = newEvent(QStringLiteral("Routed"));
    edit([&] { event->mixerInput()->setOutput(group); });
    // The starting order is G1, R1, then the input of the event: a group, a return and an event
    // input, one of each kind.
    ASSERT_EQ(group->inputs().size(), 3);

    // The browser is given two functions, one for the rows below an object and one for its parent.
    // They have to be inverses: a bus is listed under the bus that it feeds.
    TestBrowserController* routing = browserOver(
        master,
        [](const ManagedObject* object) {
            QList<ManagedObject*> rows;
            if (auto* bus = qobject_cast<const MixerGroup*>(object)) {
                for (MixerBus* input : bus->inputs())
                    rows << input;
            }
            return rows;
        },
        [](const ManagedObject* object) -> ManagedObject* {
            auto* bus = qobject_cast<const MixerBus*>(object);
            return bus ? bus->output() : nullptr;
        });
    select(routing, inner);
    NewReturnCommand newReturn(routing);
    EXPECT_EQ(newReturn.text(), "New Return");
    auto* made = run<MixerReturn>(newReturn);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "New Return");
    // A return goes behind the existing returns and ahead of event inputs: G1, R1, New Return,
    // event input.
    EXPECT_EQ(group->inputs().indexOf(made), 2);
    EXPECT_EQ(group->inputs().last(), event->mixerInput());

    NewGroupCommand newGroup(routing);
    // Selected again because the previous run may have moved the selection. A selected return
    // stands for the group it feeds.
    select(routing, inner);
    auto* madeGroup = run<MixerGroup>(newGroup);
    ASSERT_NE(madeGroup, nullptr);
    EXPECT_EQ(madeGroup->name(), "New Group");
    // A group goes behind the last group and ahead of the returns: G1, New Group, R1, New Return,
    // event input.
    EXPECT_EQ(group->inputs().indexOf(madeGroup), 1);

    // Nothing selected: the master bus; the names are unique among its inputs.
    select(routing, nullptr);
    newBus<MixerGroup>("MixerGroup", QStringLiteral("new group"), master);
    auto* top = run<MixerGroup>(newGroup);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->output(), master);
    // The lower-case "new group" beside it takes the bare name, since case is ignored here as
    // well.
    EXPECT_EQ(top->name(), "New Group (2)");
}

TEST_F(CreateCommandsTest, SnapshotsGoIntoTheSelectedGroupOrFromTheButtonToTheRoot)
{
    TestBrowserController* pane = workspaceBrowser(snapshots());
    // The temporary command lives until the end of the full expression, so it is still there while
    // run() uses it.
    auto* group = run<SnapshotGroup>(*std::make_unique<NewFolderCommand>(pane));
    ASSERT_NE(group, nullptr);

    NewSnapshotCommand context(pane, false);
    EXPECT_EQ(context.text(), "New Snapshot");
    QAction* submenu = context.createAction(pane->browser());
    ASSERT_NE(submenu->menu(), nullptr);
    QStringList texts;
    for (QAction* action : submenu->menu()->actions())
        texts << action->text();
    // The order matters further down, where the button's first entry is triggered by position.
    EXPECT_EQ(texts, QStringList({ "New Overriding Snapshot", "New Blending Snapshot" }));

    select(pane, group);
    auto* blending = run<Snapshot>(context, entry(submenu->menu(), QStringLiteral("New Blending Snapshot")));
    ASSERT_NE(blending, nullptr);
    EXPECT_EQ(blending->folder(), group);
    EXPECT_EQ(blending->behavior(), int(Snapshot::Blend));
    EXPECT_EQ(blending->name(), "New Snapshot");
    EXPECT_NE(blending->snapshotMasterTrack(), nullptr);

    // An item in the group points at the group.
    select(pane, blending);
    // Called without an action, so this also fixes what plain execute() makes: an overriding
    // snapshot.
    auto* overriding = run<Snapshot>(context);
    ASSERT_NE(overriding, nullptr);
    EXPECT_EQ(overriding->folder(), group);
    EXPECT_EQ(overriding->behavior(), int(Snapshot::Override));
    EXPECT_EQ(overriding->name(), "New Snapshot (2)");

    NewSnapshotCommand button(pane, true);
    QMenu popup;
    button.fillMenu(&popup);
    // A snapshot inside the group is selected, yet the button form is expected to create at the
    // top level.
    select(pane, blending);
    auto* atRoot = run<Snapshot>(button, popup.actions().first());
    ASSERT_NE(atRoot, nullptr);
    EXPECT_EQ(atRoot->folder(), snapshots());
    EXPECT_EQ(snapshots()->items().last(), atRoot);
    EXPECT_EQ(objectFromIndex<ManagedObject>(pane->selectedCurrentIndex()), atRoot);
}

TEST_F(CreateCommandsTest, VCAsAreNumberedAtTheEndOfTheMixer)
{
    // The pane lists events, not VCAs: the command adds to the mixer whatever tree its controller
    // shows. The results are therefore read from mixer()->vcas() and the signal is only counted.
    TestBrowserController* pane = workspaceBrowser(masterEvents());
    NewVCACommand command(pane);
    EXPECT_EQ(command.text(), "New VCA");
    auto controllerSpy = std::make_unique<QSignalSpy>(pane, &ManagedObjectBrowserController::indexCreated);
    const int steps = undoStack()->count();
    command.execute();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 2);
    ASSERT_EQ(mixer()->vcas().size(), 2);
    EXPECT_EQ(mixer()->vcas().at(0)->name(), "New VCA");
    EXPECT_EQ(mixer()->vcas().at(1)->name(), "New VCA (2)");
    EXPECT_EQ(controllerSpy->size(), 2);
    EXPECT_FALSE(NewVCACommand(nullptr).canExecute());
}

TEST_F(CreateCommandsTest, SessionsAndProfilerFoldersGoIntoTheProfilerFolderPointedAt)
{
    // Profiler objects are handled as plain ManagedObjects, so relationships, properties and types
    // are addressed by name here instead of through typed accessors.
    ManagedObject* sessions = workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(sessions, nullptr);
    const auto items = [](const ManagedObject* object) { return object->relationshipDestinations("items"); };
    // The first lambda refers to the local items by reference, so items has to stay alive for as
    // long as the pane is used.
    TestBrowserController* pane = browserOver(
        sessions, [&](const ManagedObject* object) { return items(object); },
        [](const ManagedObject* object) { return object->relationshipDestinations("folder").value(0); });
    NewSessionCommand newSession(pane);
    EXPECT_EQ(newSession.text(), "New Session");
    ManagedObject* first = run<ManagedObject>(newSession);
    ManagedObject* second = run<ManagedObject>(newSession);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->entity()->isOfType(QStringLiteral("ProfilerSession"), false));
    EXPECT_EQ(first->stringPropertyValue("name"), "New Session");
    EXPECT_EQ(second->stringPropertyValue("name"), "New Session (2)");
    // The second session is placed after the first, not inside it.
    EXPECT_EQ(items(sessions), QList<ManagedObject*>({ first, second }));

    NewFolderCommand newFolder(pane);
    ManagedObject* folder = run<ManagedObject>(newFolder);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->entity()->isOfType(QStringLiteral("ProfilerFolder"), false));
    // The folder goes ahead of both sessions, the same rule as for event and bank folders.
    EXPECT_EQ(items(sessions).first(), folder);
    select(pane, folder);
    ManagedObject* inside = run<ManagedObject>(newSession);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(items(folder), QList<ManagedObject*>({ inside }));
    // The folder is empty, so numbering starts afresh although the level above has two sessions.
    EXPECT_EQ(inside->stringPropertyValue("name"), "New Session");
}

TEST_F(CreateCommandsTest, NewAssetFoldersAreNumberedInTheCurrentFolderAndMadeOnDisk)
{
    BrowserWidget browser;
    auto* assetsPane = new AssetBrowserController(&browser, master, project.get(), &browser);
    NewFolderCommand command(assetsPane);
    EXPECT_EQ(command.text(), "New Folder");
    // One spy collects all three creations of this test, read below as at(0), at(1) and at(2).
    QSignalSpy created(assetsPane, &ManagedObjectBrowserController::indexCreated);
    command.execute();
    // The pane shows the new folder as current; back at the top level the next is numbered.
    assetsPane->view()->selectionModel()->clear();
    // Clearing the selection model drops the current index too; with "New Folder" still current,
    // this folder would be made inside it.
    command.execute();
    ASSERT_EQ(created.size(), 2);
    auto* first
        = qobject_cast<Asset*>(objectFromIndex<ManagedObject>(created.at(0).first().value<QModelIndex>()));
    auto* second
        = qobject_cast<Asset*>(objectFromIndex<ManagedObject>(created.at(1).first().value<QModelIndex>()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Folder paths are relative to the asset root and end in a slash.
    EXPECT_EQ(first->assetPath(), "New Folder/");
    EXPECT_EQ(second->assetPath().toStdString(), "New Folder (2)/");
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("New Folder (2)"))).isDir());

    // Inside the current folder.
    assetsPane->view()->selectionModel()->clear();
    // Here the parent is the view's current index, looked up by the same slash-ended path that
    // assetPath() gives.
    assetsPane->view()->setCurrentIndex(master->treeModel()->indexForPath(QStringLiteral("New Folder/")));
    command.execute();
    ASSERT_EQ(created.size(), 3);
    auto* inner
        = qobject_cast<Asset*>(objectFromIndex<ManagedObject>(created.at(2).first().value<QModelIndex>()));
    ASSERT_NE(inner, nullptr);
    // The new parent has no folder of that name, so the bare name is free again one level down.
    EXPECT_EQ(inner->assetPath().toStdString(), "New Folder/New Folder/");
}
