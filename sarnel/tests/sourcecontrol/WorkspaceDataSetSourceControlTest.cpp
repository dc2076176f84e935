// The project's source-control face with a scripted provider: installing it keeps the workspace
// root with the project and starts the root check, status reports become objects and the depot
// location, objects show their file states and other users, and the context menu locks and
// unlocks.
#include "WorkspaceDataSet.h"

#include "ContentFolder.h"
#include "SourceControlProjectTestSupport.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/WorkspaceChangelist.h"
#include "SourceControl/SourceControlFileState.h"
#include "SourceControl/SourceControlMenu.h"
#include "Workspace.h"

#include <QAction>
#include <QSignalSpy>

#include <memory>

namespace {

using Stat = SourceControlFileStat;

// Each test calls install itself, because several must set up the fake or choose its initialised
// state before the project sees it.
class WorkspaceDataSetSourceControlTest : public sc_test::SavedProjectTest
{
protected:
    WorkspaceDataSetSourceControlTest() { installInSetUp = false; }
};

TEST_F(WorkspaceDataSetSourceControlTest, AnInitialisedProviderGetsTheWorkspaceRootAndTheRootCheck)
{
    // This root does not contain the project, which is what makes the check replace it with the
    // parent of the project folder.
    fake->root = QStringLiteral("/elsewhere");
    install(true);
    QDir parent(projectFolder());
    parent.cdUp();
    const QString project = dataSet->projectFilePath();
    ASSERT_EQ(project, QDir(projectFolder()).absoluteFilePath(QStringLiteral("Game.kavro")));
    // The whole list is compared, so the order counts: the root is set first, then the project
    // file is tracked, asked for in the background and unlocked.
    EXPECT_EQ(fake->calls,
        QStringList({ QStringLiteral("setWorkspaceRoot %1").arg(parent.absolutePath()), QStringLiteral("track %1").arg(project),
            QStringLiteral("fstatInBackground %1").arg(project), QStringLiteral("unlock %1").arg(project) }));

    // A root that already holds the project stays.
    fake->calls.clear();
    dataSet->verifyWorkspaceRoot();
    EXPECT_FALSE(fake->calls.first().startsWith(QStringLiteral("setWorkspaceRoot")));
    // nextId is the id the fake hands out next, so one less is the request the check has just
    // made. If nextId is 8, the check waits for 7, and the completion of 6 below must be ignored.
    const unsigned int pending = fake->nextId - 1;

    // Completions of other operations change nothing.
    fake->calls.clear();
    emit fake->asyncFileOpCompleted(pending - 1, QString());
    EXPECT_TRUE(fake->calls.isEmpty());

    // The project file is in the depot: every file below the project is asked for.
    Stat stat;
    stat.headRevision = 3;
    stat.haveRevision = 3;
    fake->stats.insert(project, stat);
    emit fake->asyncFileOpCompleted(pending, QString());
    // The trailing slash asks for the folder as a whole, not for a single file.
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("fstat %1/").arg(projectFolder()) });
    // The check is over: the same id again is ignored.
    fake->calls.clear();
    emit fake->asyncFileOpCompleted(pending, QString());
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(WorkspaceDataSetSourceControlTest, AProjectNotInTheDepotIdentifiesItsLocalChangesAfterTheRootCheck)
{
    // One state of the project file and whether the end of the root check must then identify local
    // changes. A file counts as absent from the depot at head revision 0 with no action or an add,
    // and also at head revision 4 when the head action is a delete. An edit at head revision 0
    // does not count.
    struct Case
    {
        int headRevision;
        int action;
        int headAction;
        bool identifies;
    };
    const Case cases[] = {
        { 0, Stat::None, Stat::None, true },
        { 0, Stat::Add, Stat::None, true },
        { 4, Stat::Edit, Stat::Delete, true },
        { 0, Stat::Edit, Stat::None, false },
        { 2, Stat::None, Stat::Edit, false },
    };
    // With an uninitialised provider the root check waits; the initialized signal in the loop
    // starts it.
    install(false);
    EXPECT_TRUE(fake->calls.isEmpty()); // not initialised yet
    fake->localChanges = 5;
    for (const Case& c : cases) {
        Stat stat;
        stat.headRevision = c.headRevision;
        stat.action = c.action;
        stat.headAction = c.headAction;
        fake->stats.insert(dataSet->projectFilePath(), stat);
        // Each signal starts a new root check with a new request id. The calls it makes are
        // cleared before the completion, so the list holds just what the completion causes.
        emit fake->initialized();
        fake->calls.clear();
        // The state was put into the fake beforehand, because the completion carries only an id
        // and a message, and the decision is made from the cached state.
        emit fake->asyncFileOpCompleted(fake->nextId - 1, QString());
        EXPECT_EQ(fake->calls.contains(QStringLiteral("identify")), c.identifies) << c.headRevision << c.action;
        if (c.identifies) {
            // Every cached status is asked for again: here the project file the root check tracked.
            EXPECT_EQ(fake->calls.last(), QStringLiteral("fstatInBackground %1").arg(dataSet->projectFilePath()));
            // Object files of the project, the assets folder and the object-file folders; of ".user"
            // only its folders, none of its files.
            EXPECT_TRUE(fake->identifiedPaths.contains(fileOf(dataSet->workspace())));
            EXPECT_TRUE(fake->identifiedPaths.contains(dataSet->assetsDirectory().absolutePath()));
            // These are the folders a path below ".user" has to be one of; an object file there
            // would not be in the list and fails the check.
            QStringList folders;
            for (const ContentFolder& folder : dataSet->fileSystem()->contentFolders(0))
                folders.append(folder.folder().absolutePath());
            for (const QString& path : fake->identifiedPaths) {
                if (path.contains(QStringLiteral("/.user/"))) {
                    EXPECT_TRUE(folders.contains(path)) << path.toStdString();
                }
            }
        }
    }
    // The result is the number of changes the provider reports, here the 5 set above.
    EXPECT_EQ(dataSet->identifyLocalChanges(), 5u);
}

TEST_F(WorkspaceDataSetSourceControlTest, StatusReportsBecomeObjectsTheDepotLocationAndReleasedLocks)
{
    install();
    auto* changelist = qobject_cast<WorkspaceChangelist*>(dataSet->workspace()->changelist());
    ASSERT_NE(changelist, nullptr);
    const QString mixerFile = fileOf(mixer());
    const QString project = dataSet->projectFilePath();
    // The file has to be registered as explicitly locked before the first report, so that the test
    // can see a locked report keep it and an unlocked one remove it.
    changelist->addExplicitlyLockedFiles({ mixerFile });
    Stat projectStat;
    projectStat.depotFile = QStringLiteral("//depot/game/Game.kavro");
    projectStat.locked = true;
    fake->stats.insert(project, projectStat);
    Stat mixerStat;
    mixerStat.clientFile = mixerFile;
    mixerStat.locked = true;
    fake->stats.insert(mixerFile, mixerStat);

    // The spy stores signal arguments as variants, so the list type must be registered before the
    // spy is made for value() to give the objects back.
    qRegisterMetaType<QList<ManagedObject*>>();
    QSignalSpy status(dataSet.get(), &WorkspaceDataSet::statusChanged);
    QSignalSpy location(dataSet.get(), &WorkspaceDataSet::locationInDepotChanged);
    // One report with two files must give one statusChanged, not one for each file.
    emit fake->fileStatusChanged({ mixerFile, project });
    ASSERT_EQ(status.count(), 1);
    const auto objects = status.first().first().value<QList<ManagedObject*>>();
    EXPECT_TRUE(objects.contains(mixer()));
    // The location is the project file's depot path without the file name:
    // "//depot/game/Game.kavro" gives "//depot/game".
    EXPECT_EQ(dataSet->locationInDepot(), QStringLiteral("//depot/game"));
    EXPECT_EQ(location.count(), 1);
    EXPECT_TRUE(changelist->isFileExplicitlyLocked(mixerFile));

    // Once known the location stays; a file no longer locked leaves the changelist.
    fake->stats[project].depotFile = QStringLiteral("//other/Game.kavro");
    fake->stats[mixerFile].locked = false;
    // The project's depot path is now a different one and the mixer file is unlocked, so this one
    // report tests both that the location is kept and that the lock is dropped.
    emit fake->fileStatusChanged({ project, mixerFile });
    EXPECT_EQ(dataSet->locationInDepot(), QStringLiteral("//depot/game"));
    EXPECT_FALSE(changelist->isFileExplicitlyLocked(mixerFile));
}

TEST_F(WorkspaceDataSetSourceControlTest, ObjectsShowTheStateOfTheirFileAndItsOtherUsers)
{
    install();
    ManagedObject* bus = mixer()->masterBus();
    const QString file = fileOf(bus);
    Stat stat;
    stat.clientFile = file;
    stat.headRevision = 4;
    stat.haveRevision = 4;
    stat.action = Stat::Edit;
    stat.locked = true;
    // The three users differ in action and in the lock flag that follows it: ann edits without a
    // lock, bob deletes with a lock, cy edits with a lock.
    const Stat::OtherUserStat editing { QStringLiteral("ann"), Stat::Edit, false, QStringLiteral("12") };
    const Stat::OtherUserStat deleting { QStringLiteral("bob"), Stat::Delete, true, QStringLiteral("13") };
    const Stat::OtherUserStat locking { QStringLiteral("cy"), Stat::Edit, true, QStringLiteral("14") };
    stat.otherUserStats = { editing, deleting, locking };
    fake->stats.insert(file, stat);
    // Locked here but not locked explicitly: only the edit shows.
    EXPECT_EQ(dataSet->fileState(bus), FileEdited);
    // The provider's lock flag was already set, so the change from FileEdited to FileLockedByUser
    // comes from the changelist entry alone.
    qobject_cast<WorkspaceChangelist*>(dataSet->workspace()->changelist())->addExplicitlyLockedFiles({ file });
    EXPECT_EQ(dataSet->fileState(bus), FileLockedByUser);
    ASSERT_EQ(dataSet->otherUsers(bus).size(), 3);
    ASSERT_EQ(dataSet->otherUsersDeleting(bus).size(), 1);
    EXPECT_EQ(dataSet->otherUsersDeleting(bus).first().otherUser, QStringLiteral("bob"));
    // Users are filtered by their lock flag and keep their order. Bob is in this list and in the
    // deleting one, since the two filters are independent.
    const auto lockers = dataSet->otherUsersLocking(bus);
    ASSERT_EQ(lockers.size(), 2);
    EXPECT_EQ(lockers[0].otherUser, QStringLiteral("bob"));
    EXPECT_EQ(lockers[1].otherUser, QStringLiteral("cy"));

    // The project file's head revision says whether the project is in the depot.
    EXPECT_FALSE(dataSet->isProjectFileInDepot());
    fake->stats[dataSet->projectFilePath()].headRevision = 1;
    EXPECT_TRUE(dataSet->isProjectFileInDepot());

    // Refreshing asks for the object files, each once.
    fake->calls.clear();
    dataSet->refreshStatus({ bus, bus, mixer() });
    // The bus is passed twice but its file appears once, and both files go out in a single request
    // in the order of the selection.
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("fstatInBackground %1,%2").arg(file, fileOf(mixer())) });

    // Without a provider: state 7 and nobody else.
    dataSet->setSourceControlProvider(nullptr);
    // Removing the provider is enough to change the answer, although the changelist still lists
    // the file as explicitly locked.
    EXPECT_EQ(dataSet->fileState(bus), FileNoProvider);
    EXPECT_TRUE(dataSet->otherUsers(bus).isEmpty());
    EXPECT_FALSE(dataSet->isProjectFileInDepot());
    EXPECT_EQ(dataSet->identifyLocalChanges(), 0u);
}

TEST_F(WorkspaceDataSetSourceControlTest, TheMenuOffersTheSelectionsAndTheProjectsCommands)
{
    install();
    ManagedObject* master = mixer()->masterBus();
    ASSERT_FALSE(mixer()->returnBuses().isEmpty());
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString syncSelection = QStringLiteral("Sync Selection");
    const QString commit = QStringLiteral("Sync Latest, Merge && Commit...");
    const QStringList projectCommands { QStringLiteral("Sync Latest && Merge Project..."), commit,
        QStringLiteral("Revert Project..."), QStringLiteral("Identify Local Changes...") };
    // Each row gives a selection, two switches and the exact texts expected in menu order. The
    // sync and lock items depend on the selection and on withItemActions. The project commands
    // depend on inDepot: the full set for a project in the depot, only the commit command
    // otherwise. A single master bus is named in the lock text, a larger selection is not, and one
    // object that cannot be locked removes the lock item for all.
    const struct
    {
        const char* name;
        QList<ManagedObject*> objects;
        bool withItemActions;
        bool inDepot;
        QStringList texts;
    } cases[] = {
        { "master bus alone", { master }, true, false, { syncSelection, QStringLiteral("Lock Master Bus"), commit } },
        { "master bus and a return", { master, reverb }, true, false, { syncSelection, QStringLiteral("Lock"), commit } },
        { "an object that cannot be locked", { master, mixer() }, true, false, { syncSelection, commit } },
        { "no item actions", { master }, false, false, { commit } },
        { "no objects", {}, true, false, { commit } },
        { "project in the depot", {}, true, true, projectCommands },
        { "selection of a project in the depot", { reverb }, true, true,
            QStringList { syncSelection, QStringLiteral("Lock") } + projectCommands },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Head revision 0 makes the project count as not in the depot, 4 as in it. It is written
        // before the menu is built, because the items are chosen at that point.
        fake->stats[dataSet->projectFilePath()].headRevision = c.inDepot ? 4 : 0;
        // The menu is made without a parent, so the test owns it and frees it after each row.
        std::unique_ptr<QMenu> menu(dataSet->createSourceControlMenu(c.objects, false, c.withItemActions, nullptr));
        EXPECT_EQ(menu->title(), fake->name());
        EXPECT_EQ(sc_test::actionTexts(menu.get()), c.texts);
        for (QAction* action : menu->actions())
            EXPECT_TRUE(action->isEnabled()) << qPrintable(action->text());
    }
    // Without a provider no command is offered.
    dataSet->setSourceControlProvider(nullptr);
    // The fixture's reference and its raw pointer are dropped together, so nothing after this may
    // use fake.
    held = ManagedObjectPtr();
    fake = nullptr;
    std::unique_ptr<QMenu> without(dataSet->createSourceControlMenu({ master }, false, true, nullptr));
    EXPECT_EQ(sc_test::actionTexts(without.get()), QStringList { QStringLiteral("Lock Master Bus") });
}

TEST_F(WorkspaceDataSetSourceControlTest, TheMenuLocksAndUnlocksAndNamesTheMasterBus)
{
    install();
    ManagedObject* master = mixer()->masterBus();
    ManagedObject* reverb = mixer()->returnBuses().first();
    // No file is locked yet, so this menu offers the lock. A menu reflects the states at the time
    // it is built, which is why new ones are made after the lock flag changes below.
    std::unique_ptr<QMenu> alone(dataSet->createSourceControlMenu({ master }, false, true, nullptr));
    // Locking records the files as explicitly locked, then asks the provider.
    fake->calls.clear();
    QAction* lock = sc_test::actionNamed(alone.get(), QStringLiteral("Lock Master Bus"));
    ASSERT_NE(lock, nullptr);
    lock->trigger();
    const QString file = fileOf(master);
    // Only the selected bus's file is sent to the provider.
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("lock %1").arg(file) });
    auto* changelist = qobject_cast<WorkspaceChangelist*>(dataSet->workspace()->changelist());
    EXPECT_TRUE(changelist->isFileExplicitlyLocked(file));

    // The fake records the lock request; the locked state is set here by hand for the next menus.
    fake->stats[file].locked = true;
    std::unique_ptr<QMenu> locked(dataSet->createSourceControlMenu({ master, reverb }, false, true, nullptr));
    // In a mixed selection the master bus is locked and the return is not, so both commands are
    // offered.
    EXPECT_NE(sc_test::actionNamed(locked.get(), QStringLiteral("Lock")), nullptr);
    EXPECT_NE(sc_test::actionNamed(locked.get(), QStringLiteral("Unlock")), nullptr);
    std::unique_ptr<QMenu> lockedAlone(dataSet->createSourceControlMenu({ master }, false, true, nullptr));
    // With the only selected object locked, Unlock takes the place of Lock.
    EXPECT_EQ(sc_test::actionNamed(lockedAlone.get(), QStringLiteral("Lock Master Bus")), nullptr);
    QAction* unlock = sc_test::actionNamed(lockedAlone.get(), QStringLiteral("Unlock Master Bus"));
    ASSERT_NE(unlock, nullptr);
    fake->calls.clear();
    unlock->trigger();
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("unlock %1").arg(file) });
}

TEST_F(WorkspaceDataSetSourceControlTest, TheProjectsOperationsRunThroughItsUnitOfWork)
{
    install();
    // Catches the message boxes and records their texts, so it has to exist before the first
    // operation that could show one.
    sc_test::BoxAnswers boxes;
    EXPECT_TRUE(dataSet->revertProject());
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("revert %1/").arg(projectFolder()) });
    fake->calls.clear();
    EXPECT_TRUE(dataSet->unlockPendingChanges());
    EXPECT_EQ(fake->calls.size(), 1);
    // Only the start of the call is compared: the project folder and an empty list of files to
    // keep locked.
    EXPECT_TRUE(fake->calls.first().startsWith(QStringLiteral("unlockPending %1 keep[]").arg(projectFolder())));
    // A failure reaches the user and the operation answers false.
    fake->failing.insert(QStringLiteral("revert"));
    EXPECT_FALSE(dataSet->revertProject());
    // The list also covers the earlier calls: the successful revert and unlock showed no box, and
    // the failure showed exactly one.
    EXPECT_EQ(boxes.texts, QStringList { QStringLiteral("revert failed") });
}

// Uses no fixture, since the shared one starts from a project that has already been saved to a
// file.
TEST(WorkspaceDataSetSourceControlUnsaved, AnUnsavedProjectIsNotUnderSourceControl)
{
    sc_test::UnsavedProjectWithProvider project(true);
    WorkspaceDataSet& created = *project.dataSet;
    FakeSourceControlProvider* fake = project.fake;
    EXPECT_EQ(created.fileState(created.workspace()), FileNotControlled);
    EXPECT_EQ(created.identifyLocalChanges(), 0u);
    EXPECT_TRUE(created.projectFilePath().isEmpty());
    // No root check for a project without a file.
    EXPECT_TRUE(fake->calls.isEmpty());
    // Source-control operations of an unsaved project need a target folder.
    EXPECT_FALSE(created.syncLatestAndMerge(QString()));
    EXPECT_FALSE(created.submit(QString()));
    EXPECT_FALSE(created.checkIn());
    EXPECT_FALSE(created.revertProject());
    EXPECT_FALSE(created.syncProject());
    EXPECT_FALSE(created.syncSelection({}));
    EXPECT_FALSE(created.unlockPendingChanges());
    // The refused operations end before they reach the provider, so a false result here does not
    // come from a failed provider call.
    EXPECT_TRUE(fake->calls.isEmpty());
}

} // namespace

namespace {

using sc_test::readAll;
using sc_test::writeAll;

// No provider is installed here. The project only serves to write two real versions of one object
// file, and the handler is then called directly with copies of them.
TEST_F(WorkspaceDataSetSourceControlTest, AConflictingObjectFileWithoutAChoiceIsMergedFromItsVersions)
{
    ManagedObject* reverb = mixer()->returnBuses().first();
    const QString file = fileOf(reverb);
    // The base has to be read before the rename, because saving below writes the renamed bus to
    // the same path.
    const QByteArray base = readAll(file);
    ASSERT_FALSE(base.isEmpty());
    // The depot's head renamed the bus; the local file is still the base.
    reverb->setPropertyValue("name", QStringLiteral("Hall"));
    ASSERT_TRUE(dataSet->saveAs(projectFile()));
    const QByteArray head = readAll(file);
    // Without a difference between the versions the check for the new name would prove nothing.
    ASSERT_NE(head, base);
    const QString baseCopy = QDir(folder.path()).filePath(QStringLiteral("base#3"));
    const QString headCopy = QDir(folder.path()).filePath(QStringLiteral("head#4"));
    ASSERT_TRUE(writeAll(baseCopy, base));
    ASSERT_TRUE(writeAll(headCopy, head));
    // Puts the old content back, so the local file equals the base and the only change is the
    // head's. The merge can then take "Hall" without a conflict.
    ASSERT_TRUE(writeAll(file, base));

    Stat stat;
    stat.clientFile = file;
    // Head 4 over have 3 with edits on both sides asks for a merge, and no choice was set for the
    // file, so the handler has to merge.
    stat.headRevision = 4;
    stat.haveRevision = 3;
    stat.action = Stat::Edit;
    stat.headAction = Stat::Edit;
    SyncConflictHandler handler;
    EXPECT_EQ(handler.resolveConflict(file, baseCopy, headCopy, stat), SyncConflictHandler::Merged);
    EXPECT_TRUE(readAll(file).contains("Hall"));
    // A merged file is not a taken one, even when its new content comes entirely from the head.
    EXPECT_TRUE(handler.takenPaths().isEmpty());
}

} // namespace
