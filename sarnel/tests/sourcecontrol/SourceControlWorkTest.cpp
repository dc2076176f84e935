// Source-control work on a real project with a scripted provider: the saves, previews, syncs,
// submits and unlocks that the unit of work strings together, what each asks the provider, and
// what reaches the user when a step fails.
#include "WorkspaceUnitOfWork.h"

#include "../app/ProjectTestSupport.h"
#include "../migration/ObjectFileText.h"
#include "../persistence/PersistenceTestSupport.h"
#include "CommitDialog.h"
#include "SourceControlProjectTestSupport.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Mixer.h"
#include "Model/WorkspaceChangelist.h"
#include "ModelManager.h"
#include "ObjectFileOperations.h"
#include "SourceControl/SourceControlState.h"
#include "SourceControl/SourceControlUserInputDelegate.h"
#include "SourceControl/SubmitItem.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>

#include <memory>

namespace {

using Stat = SourceControlFileStat;

// Prompts answered by the test.
class ScriptedDelegate : public SourceControlUserInputDelegate
{
public:
    using SourceControlUserInputDelegate::SourceControlUserInputDelegate;

    // Records the folder it is asked about and returns the scripted answer. The location itself is
    // left untouched, so what follows depends on the number alone: in the save test 2 cancels, 1
    // goes on without source control, and 0 and 5 both lead to the workspace set-up.
    int promptForLocationInDepot(const QString& path) override
    {
        mappingPaths.append(path);
        return mappingAnswer;
    }
    // The keys are copied here because the delegate drops its items as soon as the prompt is
    // answered; a test that looked at items() afterwards would find the list empty.
    bool showSubmitDialog() override
    {
        ++submitPrompts;
        keysAtSubmit.clear();
        for (const SubmitItem* item : items())
            keysAtSubmit.append(item->key());
        // The prompt runs inside the progress dialog of the run that generated the items.
        if (auto* dialog = qobject_cast<CommitDialog*>(QApplication::activeModalWidget()))
            rangeAtSubmit = dialog->progressBar()->maximum();
        // Set before the prompt returns, so an accepted submit hands this text to the provider as
        // the check-in description.
        setDescription(QStringLiteral("Footsteps pass"));
        return submitAnswer;
    }
    bool showConflictDialog() override
    {
        ++conflictPrompts;
        return conflictAnswer;
    }

    int mappingAnswer = 0;
    QStringList mappingPaths;
    // Refused by default, so a test that only looks at the steps before the prompt does not reach
    // a check-in unless it asks for one.
    bool submitAnswer = false;
    int submitPrompts = 0;
    // Stays 0 when no CommitDialog is the active modal window at the time of the prompt, which
    // makes the check for four steps fail instead of passing by accident.
    int rangeAtSubmit = 0;
    QStringList keysAtSubmit;
    bool conflictAnswer = true;
    int conflictPrompts = 0;
};

using sc_test::readAll;

// The assertion needs a void function. It leaves only this helper when it fails, so the calling
// test is marked as failed but runs on.
void writeAll(const QString& path, const QByteArray& data)
{
    ASSERT_TRUE(sc_test::writeAll(path, data));
}

// Fixture that places a second unit of work, driven by the scripted delegate, over the saved
// project. The fake provider logs its requests as lines of text, and the tests compare those lines
// with what they expect.
class SourceControlWorkTest : public sc_test::SavedProjectTest
{
protected:
    void SetUp() override
    {
        SavedProjectTest::SetUp();
        // A known location keeps the mapping prompt away, so tests that are not about the prompt
        // run straight through. Those that want it clear the location first.
        dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
        delegate = std::make_unique<ScriptedDelegate>(dataSet.get());
        unit = std::make_unique<WorkspaceUnitOfWork>(dataSet.get(), dataSet.get(), delegate.get());
        // Keeps its trailing slash on purpose: reverts and syncs of the whole project are logged
        // with it, while locks and unlocks are logged with QDir(folderPath).absolutePath(), which
        // has none.
        folderPath = projectFolder() + QLatin1Char('/');
    }

    // The unit of work was built with raw pointers to the delegate and the data set, so it goes
    // first, then the delegate, and the project itself last with the base class.
    void TearDown() override
    {
        unit.reset();
        delegate.reset();
        SavedProjectTest::TearDown();
    }

    WorkspaceChangelist* changelist() const
    {
        return qobject_cast<WorkspaceChangelist*>(dataSet->workspace()->changelist());
    }
    // Tells the fake what the server knows about one file, replacing an earlier entry for the same
    // path. The defaults describe a file that is up to date, with head and have both 1. The tests
    // make a conflict from an open action plus a head above the have revision, such as Edit with 5
    // and 4.
    void setStat(const QString& path, int action, int head = 1, int have = 1, int headAction = Stat::Edit)
    {
        Stat stat;
        stat.clientFile = path;
        stat.depotFile = QStringLiteral("//depot/game/") + QFileInfo(path).fileName();
        stat.action = action;
        stat.headRevision = head;
        stat.haveRevision = have;
        stat.headAction = headAction;
        fake->stats.insert(path, stat);
    }
    QStringList callsStartingWith(const QString& prefix) const { return fake->callsStartingWith(prefix); }

    // Collects the texts of the message boxes instead of leaving them to a user; an empty list
    // therefore means that a run reported nothing.
    persistence_test::RecordingInterceptor boxes;
    std::unique_ptr<ScriptedDelegate> delegate;
    std::unique_ptr<WorkspaceUnitOfWork> unit;
    QString folderPath;
};

TEST_F(SourceControlWorkTest, EditedFilesAreCheckedOutAndRevertedUnchangedOnceUndone)
{
    ManagedObjectDataSetRegistry* registry = dataSet->registry();
    ManagedObjectFileMapper* mixerFile = registry->fileMapperForObject(mixer());
    ManagedObjectFileMapper* projectFile = registry->fileMapperForObject(dataSet->workspace());
    ASSERT_NE(mixerFile, nullptr);
    ASSERT_NE(projectFile, nullptr);
    const QString mixerPath = mixerFile->absoluteFilePath();
    const QString projectPath = projectFile->absoluteFilePath();
    setStat(mixerPath, Stat::None);
    // Already open for edit: not checked out again.
    setStat(projectPath, Stat::Edit);

    // Forgets what the set-up caused, so that the comparison below covers this session only.
    fake->calls.clear();
    unit->setFileUncommitted(mixerFile, true);
    unit->setFileUncommitted(projectFile, true);
    unit->finalizeEditSession();
    // The whole log is compared, not just searched: one line for the mixer file also proves that
    // the project file, whose state is already Edit, led to no request.
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("checkout [%1] add").arg(mixerPath) });

    // A further session with the same files asks nothing.
    fake->calls.clear();
    unit->finalizeEditSession();
    EXPECT_TRUE(fake->calls.isEmpty());

    // Undone: the file is no longer changed and goes back when its content is unchanged.
    unit->setFileUncommitted(mixerFile, false);
    unit->finalizeEditSession();
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("revert [%1] unchanged").arg(mixerPath) });

    // Without a provider nothing is asked.
    dataSet->setSourceControlProvider(nullptr);
    // The file is marked as changed again, which led to a checkout in the first session. Only
    // because of that does the empty log below show the effect of the absent provider.
    unit->setFileUncommitted(mixerFile, true);
    fake->calls.clear();
    unit->finalizeEditSession();
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(SourceControlWorkTest, ASaveSetsUpTheWorkspaceFirstAfterAskingForTheLocation)
{
    struct Case
    {
        // Number returned by the mapping prompt. The last row uses 5 to show that a value other
        // than 1 and 2 is treated like 0.
        int answer;
        bool asked;
        bool states;
        // Whether a set-up state is expected, which must then be the first state and the only one
        // of its kind.
        bool setUp;
    };
    const Case cases[] = {
        { 1, true, true, false }, // without source control
        { 2, true, false, false }, // cancelled
        { 0, true, true, true },
        { 5, true, true, true },
    };
    for (const Case& c : cases) {
        // The question comes up only while the location is unknown, so it is cleared again for
        // every row.
        dataSet->setLocationInDepot(QString());
        delegate->mappingAnswer = c.answer;
        delegate->mappingPaths.clear();
        // Only builds the list of states and runs none of them; the caller owns them and deletes
        // them at the end of the row. A cancelled prompt shows as an empty list.
        const QList<WorkState*> states = unit->createSaveStates({ projectFolder(), false });
        EXPECT_EQ(delegate->mappingPaths, QStringList { projectFolder() }) << c.answer;
        EXPECT_EQ(!states.isEmpty(), c.states) << c.answer;
        const bool setUpFirst = !states.isEmpty() && dynamic_cast<SetupWorkspaceSourceControlState*>(states.first());
        EXPECT_EQ(setUpFirst, c.setUp) << c.answer;
        // Counts over the whole list, since looking at the first state alone would miss a second
        // set-up further down, or one that a row without source control should not have.
        int setUps = 0;
        for (WorkState* state : states)
            setUps += dynamic_cast<SetupWorkspaceSourceControlState*>(state) ? 1 : 0;
        EXPECT_EQ(setUps, c.setUp ? 1 : 0) << c.answer;
        qDeleteAll(states);
    }
    // A known location asks nothing, also for a save into another folder, where the set-up
    // follows only the state that names the new project file.
    dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
    delegate->mappingPaths.clear();
    const QList<WorkState*> states = unit->createSaveStates({ projectFolder(), true });
    EXPECT_TRUE(delegate->mappingPaths.isEmpty());
    // Has to be fatal, because the two lines below index the list without a further check.
    ASSERT_GE(states.size(), 2);
    EXPECT_NE(dynamic_cast<ProjectFilePathState*>(states.at(0)), nullptr);
    EXPECT_NE(dynamic_cast<SetupWorkspaceSourceControlState*>(states.at(1)), nullptr);
    // Dropped without running: the path state takes its mark back.
    states.at(0)->undo();
    qDeleteAll(states);
}

TEST_F(SourceControlWorkTest, TheWorkspaceSetUpCreatesANamedWorkspaceOrClearsTheLocation)
{
    // Blanks turn into underscores and a run of them into a single one: the two blanks in " My
    // Big Game " give one underscore. The blank at the front leaves nothing, the one at the end
    // still leaves its underscore before the dash.
    EXPECT_EQ(SetupWorkspaceSourceControlState::workspaceName(QStringLiteral("My Game"), QStringLiteral("PC1")),
        QStringLiteral("My_Game-PC1-zevosarnel"));
    EXPECT_EQ(SetupWorkspaceSourceControlState::workspaceName(QStringLiteral(" My  Big Game "), QStringLiteral("PC 1")),
        QStringLiteral("My_Big_Game_-PC_1-zevosarnel"));

    // The workspace is expected to be created on the folder that contains the project folder,
    // while its name is taken from the project folder itself and the host.
    QDir parent(projectFolder());
    parent.cdUp();
    const QString name = SetupWorkspaceSourceControlState::workspaceName(QDir(projectFolder()).dirName(), fake->host);
    EXPECT_TRUE(unit->run({ new SetupWorkspaceSourceControlState(unit.get(), projectFolder()) }));
    EXPECT_EQ(callsStartingWith(QStringLiteral("createNamedWorkspace")),
        QStringList { QStringLiteral("createNamedWorkspace %1 %2 //depot/game").arg(name, parent.absolutePath()) });
    EXPECT_EQ(fake->workspace, name);

    // With a workspace nothing more is created.
    fake->calls.clear();
    // The order matters here: the run above left the fake with a workspace, and that is what makes
    // this second state succeed without creating another.
    EXPECT_TRUE(unit->run({ new SetupWorkspaceSourceControlState(unit.get(), projectFolder()) }));
    EXPECT_TRUE(callsStartingWith(QStringLiteral("createNamedWorkspace")).isEmpty());

    // A failed creation clears the location, so that the next save asks again.
    fake->workspace.clear();
    // The fake fails the operations named in this set and reports the text stored under the same
    // name. The workspace had to be cleared first, otherwise the state would have nothing to
    // create and could not fail.
    fake->failing.insert(QStringLiteral("workspace"));
    fake->failureTexts.insert(QStringLiteral("workspace"), QStringLiteral("no such depot"));
    EXPECT_FALSE(unit->run({ new SetupWorkspaceSourceControlState(unit.get(), projectFolder()) }));
    EXPECT_TRUE(dataSet->locationInDepot().isEmpty());
    // Searches for the provider's text rather than comparing the whole message, so wording around
    // it may change without breaking the test.
    EXPECT_EQ(boxes.texts.value(0).contains(QStringLiteral("no such depot")), true) << qPrintable(boxes.texts.join('|'));

    // An empty location skips the set-up silently.
    fake->calls.clear();
    // Relies on the failed creation above having emptied the location; the state then counts as
    // done and the run succeeds.
    EXPECT_TRUE(unit->run({ new SetupWorkspaceSourceControlState(unit.get(), projectFolder()) }));
    EXPECT_TRUE(callsStartingWith(QStringLiteral("createNamedWorkspace")).isEmpty());
}

TEST_F(SourceControlWorkTest, TheDelegateOwnsItsItemsUntilTheyAreAnswered)
{
    // QPointer turns null when its object is deleted, which lets the test watch the deletion
    // without owning the items.
    QPointer<SubmitItem> first = new SubmitItem(QStringLiteral("a"), QIcon(), QStringLiteral("/a"), Stat());
    QPointer<SubmitItem> second = new SubmitItem(QStringLiteral("b"), QIcon(), QStringLiteral("/b"), Stat());
    delegate->setItemsToSubmit({ first });
    delegate->setItemsToSubmit({ second });
    // Setting a new list deletes the items of the old one at once. No event loop runs in between,
    // so a deferred deletion would not be seen here.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());

    // Nothing in conflict: resolved without a dialog, and the items are dropped.
    QSignalSpy selected(delegate.get(), &SourceControlUserInputDelegate::conflictResolutionMethodSelected);
    delegate->promptForItemsConflictResolutionMethod();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(delegate->conflictPrompts, 0);
    EXPECT_TRUE(second.isNull());

    // Nothing to submit: no dialog, no check-in, no unlock.
    fake->calls.clear();
    // The conflict step above has already dropped the items, so this prompt starts from an empty
    // list.
    delegate->promptForItemsToSubmit();
    EXPECT_EQ(delegate->submitPrompts, 0);
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(SourceControlWorkTest, PrepareSubmitRunsFourStepsAndARefusedSubmitKeepsTheExplicitLocks)
{
    const QString mixerFile = fileOf(mixer());
    setStat(mixerFile, Stat::Edit);
    // A lock the user took by hand. It must be skipped when the pending changes are locked and
    // kept when they are unlocked again, and this is what the skip and keep lists in the log show.
    changelist()->addExplicitlyLockedFiles({ mixerFile });
    // The path is the project folder, and false means that the project is saved in place and not
    // into another folder. Refusing the submit is a normal outcome, so the run still returns true.
    EXPECT_TRUE(unit->commitChanges({ QDir(folderPath).absolutePath(), false }));
    // Read while the prompt was open, so it is the step count of the preparing run and not of the
    // unlock that follows the refusal.
    EXPECT_EQ(delegate->rangeAtSubmit, 4);
    EXPECT_EQ(callsStartingWith(QStringLiteral("revert ")), QStringList { QStringLiteral("revert %1 unchanged").arg(folderPath) });
    // The lock for a commit ends in "required", which the lock taken for a sync preview does not
    // have. The test of the preview relies on that difference.
    EXPECT_EQ(callsStartingWith(QStringLiteral("lockPending")),
        QStringList { QStringLiteral("lockPending %1 skip[%2] %3 required")
                          .arg(QDir(folderPath).absolutePath(), mixerFile, dataSet->projectFilePath()) });
    ASSERT_EQ(delegate->submitPrompts, 1);
    EXPECT_EQ(delegate->keysAtSubmit, QStringList { mixerFile });
    // The items are dropped once answered.
    EXPECT_TRUE(delegate->items().isEmpty());
    // Refused: the pending changes are unlocked, the explicit lock kept.
    EXPECT_EQ(callsStartingWith(QStringLiteral("unlockPending")),
        QStringList { QStringLiteral("unlockPending %1 keep[%2] %3")
                          .arg(QDir(folderPath).absolutePath(), mixerFile, dataSet->projectFilePath()) });
    EXPECT_TRUE(callsStartingWith(QStringLiteral("checkin")).isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(SourceControlWorkTest, AFailedLockShowsTheProvidersTextAndNoSubmitDialog)
{
    fake->failing.insert(QStringLiteral("lock"));
    fake->failureTexts.insert(QStringLiteral("lock"), QStringLiteral("No pending changes"));
    // The run stops at the lock: it returns false and the submit prompt is not reached. The
    // provider's text arrives unchanged as the only message.
    EXPECT_FALSE(unit->commitChanges({ QDir(folderPath).absolutePath(), false }));
    EXPECT_EQ(delegate->submitPrompts, 0);
    EXPECT_EQ(boxes.texts, QStringList { QStringLiteral("No pending changes") });
}

TEST_F(SourceControlWorkTest, AnAcceptedSubmitChecksInTheKeptItemsAndClearsTheExplicitLocks)
{
    const QString mixerFile = fileOf(mixer());
    setStat(mixerFile, Stat::Edit);
    changelist()->addExplicitlyLockedFiles({ mixerFile });
    delegate->submitAnswer = true;
    EXPECT_TRUE(unit->commitChanges({ QDir(folderPath).absolutePath(), false }));
    EXPECT_EQ(fake->checkinDescription, QStringLiteral("Footsteps pass"));
    EXPECT_EQ(fake->checkinFiles, QStringList { mixerFile });
    // The keep list is empty here, unlike after a refusal: once the files are checked in, the
    // explicit lock is released along with the others.
    EXPECT_EQ(callsStartingWith(QStringLiteral("unlockPending")),
        QStringList { QStringLiteral("unlockPending %1 keep[] %2").arg(QDir(folderPath).absolutePath(), dataSet->projectFilePath()) });
    // The changelist forgets its explicit locks on the interface thread once the submit completed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(changelist()->isFileExplicitlyLocked(mixerFile));
}

TEST_F(SourceControlWorkTest, EmptyAddedFilesAreRevertedAndDeletedBeforeLocking)
{
    // Three kinds of added file: one that exists with no content, one that is not on disk at all,
    // and one with four bytes. The first two count as empty, the last must be left alone.
    const QString empty = QDir(folderPath).absoluteFilePath(QStringLiteral("Metadata/Event/empty.xml"));
    const QString missing = QDir(folderPath).absoluteFilePath(QStringLiteral("Metadata/Event/missing.xml"));
    const QString full = QDir(folderPath).absoluteFilePath(QStringLiteral("Metadata/Event/full.xml"));
    writeAll(empty, QByteArray());
    writeAll(full, "data");
    fake->pendingAdded = QStringList { empty, missing, full };
    setStat(empty, Stat::Add);
    setStat(missing, Stat::Add);
    EXPECT_TRUE(unit->commitChanges({ QDir(folderPath).absolutePath(), false }));
    // The order is part of the check: first the revert of unchanged files over the whole folder,
    // then one plain revert per empty file in the order the provider listed them. No line for the
    // full file may appear.
    EXPECT_EQ(callsStartingWith(QStringLiteral("revert ")),
        QStringList({ QStringLiteral("revert %1 unchanged").arg(folderPath), QStringLiteral("revert %1").arg(empty),
            QStringLiteral("revert %1").arg(missing) }));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_TRUE(QFileInfo::exists(full));
    // The fake forgets a file's state when it is reverted, so this confirms that the add was
    // really taken back and not merely logged.
    EXPECT_FALSE(fake->stats.contains(empty));
    EXPECT_FALSE(fake->stats.contains(missing));
}

// The project snapshot list with a new snapshot whose file is held back and a deleted one whose
// deletion is held back.
class HeldSnapshotTest : public SourceControlWorkTest
{
protected:
    // A fatal failure in here makes the test framework skip the test body but still run TearDown,
    // which therefore has to cope with a half-built fixture.
    void SetUp() override
    {
        SourceControlWorkTest::SetUp();
        // value(0) gives null for an empty relationship instead of failing, and the next line
        // catches that.
        list = mixer()->relationshipDestinations("snapshotList").value(0);
        ASSERT_NE(list, nullptr);
        listFile = fileOf(list);
        Entity* snapshot = dataSet->model()->entity(QStringLiteral("Snapshot"));
        // Fresh random ids make the two snapshots easy to find in the raw bytes of the file: an id
        // that occurs there can only come from these tests.
        added = ManagedObjectPtr(snapshot->createGenericInstance(QUuid::createUuid()));
        deleted = ManagedObjectPtr(snapshot->createGenericInstance(QUuid::createUuid()));
        // Locally the list names the new snapshot and no longer names the deleted one.
        ASSERT_TRUE(addRelationshipDestinations(listFile, *list->entity(), QStringLiteral("items"), { added->id() }));
        // Read after the reference was written, so this is the state that the later tests expect
        // to find again on disk, byte for byte.
        local = readAll(listFile);
        ASSERT_TRUE(local.contains(added->id().toString().toUtf8()));
        ASSERT_FALSE(local.contains(deleted->id().toString().toUtf8()));

        Stat listStat;
        listStat.clientFile = listFile;
        listStat.action = Stat::Edit;
        auto* listItem = new ManagedObjectSubmitItem(list, {}, listFile, listStat);
        Stat addStat;
        addStat.action = Stat::Add;
        auto* addItem = new ManagedObjectSubmitItem(added.data(), {}, QStringLiteral("/added.xml"), addStat);
        Stat deleteStat;
        deleteStat.action = Stat::Delete;
        auto* deleteItem = new ManagedObjectSubmitItem(deleted.data(), {}, QStringLiteral("/deleted.xml"), deleteStat);
        for (SubmitItem* member : { static_cast<SubmitItem*>(addItem), static_cast<SubmitItem*>(deleteItem) }) {
            // The link is made in both directions: the snapshot knows that the list goes along
            // with it, and the list knows the snapshots it follows.
            member->addCoSubmitted(listItem);
            listItem->addFollowed(member);
        }
        // Must come before the holds below. With following switched off, the list stays among the
        // changes although both of its snapshots are put on hold; the assertion after the holds
        // guards this.
        listItem->setFollowsOthers(false);
        addItem->setSubmitState(SubmitItem::OnHold, false);
        deleteItem->setSubmitState(SubmitItem::OnHold, false);
        ASSERT_EQ(listItem->submitState(), SubmitItem::InChanges);
        // The delegate takes over the three raw items and deletes them when the list is next
        // replaced.
        delegate->setItemsToSubmit({ listItem, addItem, deleteItem });
        // These tests call checkIn directly, without the submit prompt that would otherwise fill
        // in the description.
        delegate->setDescription(QStringLiteral("snapshots"));
    }

    void TearDown() override
    {
        // The items refer to the snapshots and the list, so they are dropped first, then the
        // snapshots, and only then the project that everything was created from.
        delegate->setItemsToSubmit({});
        added = ManagedObjectPtr();
        deleted = ManagedObjectPtr();
        SourceControlWorkTest::TearDown();
    }

    // Belongs to the project and is only borrowed here, unlike the two snapshots below, which the
    // fixture keeps alive itself.
    ManagedObject* list = nullptr;
    QString listFile;
    ManagedObjectPtr added;
    ManagedObjectPtr deleted;
    QByteArray local;
};

TEST_F(HeldSnapshotTest, TheListGoesToTheServerWithoutTheHeldChangesAndComesBackWhole)
{
    EXPECT_TRUE(unit->checkIn());
    EXPECT_EQ(fake->checkinFiles, QStringList { listFile });
    // The file is in both lists: it is checked in, and the fake is also told that its content is
    // only part of the local change.
    EXPECT_EQ(fake->checkinPartialFiles, QStringList { listFile });
    const QByteArray submitted = fake->submittedContents.value(listFile);
    // The submitted text is the reverse of the local one for both snapshots: the reference to the
    // held new snapshot is taken out, and the one to the snapshot whose deletion is held is put
    // back, since that object still exists on the server.
    EXPECT_FALSE(submitted.contains(added->id().toString().toUtf8()));
    EXPECT_TRUE(submitted.contains(deleted->id().toString().toUtf8()));
    EXPECT_EQ(readAll(listFile), local);
    // The backup in the cache folder, under the same file name, is what the local file is restored
    // from; it stays there after the check-in.
    EXPECT_TRUE(QFileInfo::exists(dataSet->cacheDirectory().absoluteFilePath(QFileInfo(listFile).fileName())));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(HeldSnapshotTest, AFailingCheckInOrUnlockStillRestoresTheLocalFile)
{
    for (const char* failing : { "checkin", "unlock" }) {
        // Replaces the whole set, so exactly one operation fails in each round.
        fake->failing = { QLatin1String(failing) };
        boxes.texts.clear();
        EXPECT_FALSE(unit->checkIn());
        // Without a text of its own the fake reports the name of the operation followed by
        // "failed". Comparing the whole list also shows that restoring the file adds no message.
        EXPECT_EQ(boxes.texts, QStringList { QStringLiteral("%1 failed").arg(QLatin1String(failing)) });
        EXPECT_EQ(readAll(listFile), local) << failing;
    }
}

TEST_F(HeldSnapshotTest, AListFileThatCannotBeBackedUpIsSubmittedWhole)
{
    // A folder where the backup copy would go.
    ASSERT_TRUE(QDir().mkpath(dataSet->cacheDirectory().absoluteFilePath(QFileInfo(listFile).fileName())));
    EXPECT_TRUE(unit->checkIn());
    // With no backup there would be nothing to restore from, so the file is not rewritten at all.
    // The held changes then travel with it, and the run still succeeds.
    EXPECT_TRUE(fake->checkinPartialFiles.isEmpty());
    EXPECT_EQ(fake->submittedContents.value(listFile), local);
}

TEST_F(SourceControlWorkTest, APreviewWithoutConflictsGoesOnWithoutTheConflictDialog)
{
    QSignalSpy selected(delegate.get(), &SourceControlUserInputDelegate::conflictResolutionMethodSelected);
    EXPECT_TRUE(unit->previewSync({ QDir(folderPath).absolutePath(), false }));
    // The signal that normally follows a confirmed dialog is sent without one, so whatever waits
    // for the choice carries on in the same way.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(delegate->conflictPrompts, 0);
    EXPECT_EQ(callsStartingWith(QStringLiteral("lockPending")),
        QStringList { QStringLiteral("lockPending %1 skip[] %2").arg(QDir(folderPath).absolutePath(), dataSet->projectFilePath()) });
}

TEST_F(SourceControlWorkTest, ConflictsAreOfferedAndAFileDeletedOnTheServerIsPresetToTheirs)
{
    const QString mixerFile = fileOf(mixer());
    const QString workspaceFile = fileOf(dataSet->workspace());
    // Open locally while the server is at 5 and the local copy at 4, with a deletion as the newest
    // server change. This is the conflict that gets a preset answer; the project file below
    // differs in that its newest change is an edit, and it stays unresolved.
    setStat(mixerFile, Stat::Edit, 5, 4, Stat::Delete);
    setStat(workspaceFile, Stat::Edit, 3, 2, Stat::Edit);
    QSignalSpy cancelled(delegate.get(), &SourceControlUserInputDelegate::conflictResolutionCancelled);
    delegate->conflictAnswer = false;
    QList<int> methods;
    // The methods have to be read while the signal is being sent, because the conflict list is
    // already empty when previewSync returns.
    QObject::connect(delegate.get(), &SourceControlUserInputDelegate::conflictResolutionCancelled, [&] {
        for (SubmitItem* item : delegate->conflictItems())
            methods.append(item->conflictResolutionMethod());
    });
    // Cancelling the dialog is not an error: the run returns true and the cancellation is reported
    // through the signal only.
    EXPECT_TRUE(unit->previewSync({ QDir(folderPath).absolutePath(), false }));
    EXPECT_EQ(delegate->conflictPrompts, 1);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(methods.size(), 2);
    // Counted by value and not compared in sequence, so the test does not depend on the order in
    // which the conflicts are listed.
    EXPECT_EQ(methods.count(SubmitItem::AcceptTheirs), 1);
    EXPECT_EQ(methods.count(SubmitItem::Unresolved), 1);
    // The prompt cleared the conflict list.
    EXPECT_TRUE(delegate->conflictItems().isEmpty());
}

TEST_F(SourceControlWorkTest, TheSyncResolvesConflictsAsChosenAndMergesTheRest)
{
    const QString a = QDir(folderPath).absoluteFilePath(QStringLiteral("a.xml"));
    const QString b = QDir(folderPath).absoluteFilePath(QStringLiteral("b.xml"));
    const QString c = QDir(folderPath).absoluteFilePath(QStringLiteral("c.xml"));
    auto* itemA = new SubmitItem(QStringLiteral("a"), QIcon(), a, Stat());
    auto* itemB = new SubmitItem(QStringLiteral("b"), QIcon(), b, Stat());
    itemA->setConflictResolutionMethod(SubmitItem::AcceptTheirs);
    itemB->setConflictResolutionMethod(SubmitItem::AcceptYours);
    delegate->setItemsToSubmit({ itemA, itemB });
    // The same state is used for all three files, open for edit with 2 on the server and 1 here,
    // so the answers can differ only through the choices stored in the items.
    Stat conflicting;
    conflicting.action = Stat::Edit;
    conflicting.headRevision = 2;
    conflicting.haveRevision = 1;
    QList<int> answers;
    bool handlerInstalled = false;
    // The handler is installed only for the duration of the sync, so the test has to question it
    // from inside the fake's sync call.
    fake->onSync = [&](const QStringList&) {
        auto* handler = dynamic_cast<SyncConflictHandler*>(fake->conflictResolver());
        handlerInstalled = handler != nullptr;
        if (!handler)
            return;
        for (const QString& path : { a, b, c })
            answers.append(handler->resolveConflict(path, QString(), QString(), conflicting));
    };
    EXPECT_TRUE(unit->syncProject());
    EXPECT_TRUE(handlerInstalled);
    // c has no choice: merged, and its unreadable versions leave it alone.
    EXPECT_EQ(answers, QList<int>({ SyncConflictHandler::TakeTheirs, SyncConflictHandler::KeepYours, SyncConflictHandler::NotHandled }));
    // The resolver must be gone after the run; a leftover pointer would make a later sync use a
    // handler that belonged to this one.
    EXPECT_EQ(fake->conflictResolver(), nullptr);
    EXPECT_EQ(callsStartingWith(QStringLiteral("sync ")),
        QStringList { QStringLiteral("sync %1 -> %2").arg(folderPath, dataSet->cacheDirectory().absolutePath()) });
}

TEST_F(SourceControlWorkTest, ProjectVersionChangesAndMigratedProjectsAreRefusedBeforeSyncing)
{
    const QString project = dataSet->projectFilePath();
    const QString current = ModelManager::instance()->currentModelName();
    struct Case
    {
        int action;
        int head;
        int have;
        QString headModel;
        QString haveModel;
        // Whether the sync preview reports an update of the project file. It decides between the
        // second and third row, which are otherwise the same.
        bool serverChanges;
        QString message;
    };
    const QString migrated = QStringLiteral(
        "Sarnel is unable to sync the migrated project with the server. There are changes in the server that were "
        "committed using a previous version of the tool. Please revert any changes to the project and sync to latest "
        "before retrying the migration.");
    const Case cases[] = {
        { Stat::None, 5, 4, QStringLiteral("Old.2"), QStringLiteral("Old.1"), false,
            QStringLiteral("Project version has changed in server from Old.1 to Old.2. Please exit Sarnel, revert any "
                           "local changes and sync to latest in your revision control tool, then re-open the project "
                           "to continue.") },
        { Stat::Edit, 4, 4, QStringLiteral("Old.1"), QStringLiteral("Old.1"), true, migrated },
        // Migrated, but nothing new on the server: the sync goes on.
        { Stat::Edit, 4, 4, QStringLiteral("Old.1"), QStringLiteral("Old.1"), false, QString() },
        // Equal head and have revisions skip the version check.
        { Stat::None, 4, 4, QStringLiteral("Old.2"), QStringLiteral("Old.1"), true, QString() },
    };
    for (const Case& c : cases) {
        fake->calls.clear();
        boxes.texts.clear();
        setStat(project, c.action, c.head, c.have);
        // Stores the project file as the server has it at the head revision. In the first row
        // revision 5 carries Old.2 and revision 4 Old.1, and the message names them as the change
        // from Old.1 to Old.2.
        fake->revisions.insert({ project, c.head }, object_text::file(QString(), c.headModel));
        // With equal revisions both texts would land under the same key and the second would
        // replace the first. So in the last row only Old.2 is stored, and its haveModel never
        // reaches the fake.
        if (c.have != c.head)
            fake->revisions.insert({ project, c.have }, object_text::file(QString(), c.haveModel));
        fake->previewUpdated = c.serverChanges ? QStringList { project } : QStringList();
        const bool synced = unit->syncProject();
        EXPECT_EQ(synced, c.message.isEmpty()) << c.action << c.head;
        EXPECT_EQ(boxes.texts, c.message.isEmpty() ? QStringList() : QStringList { c.message }) << c.action << c.head;
        // A refusal must come before the provider is asked to sync, so it leaves no sync line at
        // all; an accepted run leaves exactly one.
        EXPECT_EQ(callsStartingWith(QStringLiteral("sync ")).size(), c.message.isEmpty() ? 1 : 0);
    }
    // The rows that stand for a migrated project only mean something if the running model is not
    // itself called Old.1.
    ASSERT_NE(current, QStringLiteral("Old.1"));
}

TEST_F(SourceControlWorkTest, TheSelectionSyncsWhatItNeedsAndRefusesConflicts)
{
    const QDir project(folderPath);
    // The ids are derived from single letters, so the file names here and the objects in the
    // revisions below refer to each other through the same letter.
    const QString event = project.absoluteFilePath(QStringLiteral("Metadata/Event/%1.xml").arg(object_text::id('e').toString()));
    const QString bus = project.absoluteFilePath(QStringLiteral("Metadata/Group/%1.xml").arg(object_text::id('b').toString()));
    const QString gone = project.absoluteFilePath(QStringLiteral("Metadata/Event/%1.xml").arg(object_text::id('m').toString()));
    const QString holder = project.absoluteFilePath(QStringLiteral("Metadata/Event/holder.xml"));
    const QString audio = project.absoluteFilePath(QStringLiteral("Metadata/AudioFile/%1.xml").arg(object_text::id('a').toString()));
    using object_text::object;
    using object_text::property;
    using object_text::relationship;
    // The event's head refers to a bus this project lacks; the moved object lives on in holder.
    setStat(event, Stat::None, 3, 2);
    // A have revision of 0 stands for a file that is on the server but not yet in this project.
    setStat(bus, Stat::None, 1, 0);
    setStat(holder, Stat::None, 2, 1);
    setStat(audio, Stat::None, 2, 1);
    fake->revisions.insert({ event, 3 }, object_text::file(object("Event", 'e', relationship("output", "b"))));
    fake->revisions.insert({ bus, 1 }, object_text::file(object("MixerGroup", 'b')));
    // The file of the moved object is reported as deleted, while its id turns up in the new
    // revision of holder. That is how the sync can tell that holder has to come along.
    fake->revisions.insert({ holder, 2 }, object_text::file(object("Event", 'h') + object("Event", 'm')));
    fake->revisions.insert({ audio, 2 }, object_text::file(object("AudioFile", 'a', property("assetPath", QStringLiteral("steps/a.wav")))));
    fake->previewAdded = QStringList { bus };
    fake->previewUpdated = QStringList { event, holder, audio };
    fake->previewDeleted = QStringList { gone };

    // Three files are selected and six are synced: the event brings in the bus it refers to, the
    // deleted file brings in holder, and the audio object brings in the wav file named by its
    // assetPath.
    EXPECT_TRUE(unit->syncFiles({ event, gone, audio }));
    QStringList expected { event, bus, gone, holder, audio,
        QDir::cleanPath(dataSet->assetsDirectory().absoluteFilePath(QStringLiteral("steps/a.wav"))) };
    // The request lists its paths in sorted order, so the expected ones are sorted in the same way
    // before they are joined.
    expected.sort();
    EXPECT_EQ(callsStartingWith(QStringLiteral("sync ")),
        QStringList { QStringLiteral("sync %1 -> %2").arg(expected.join(QLatin1Char(',')), dataSet->cacheDirectory().absolutePath()) });

    // A conflict anywhere in the closure refuses the whole selection.
    fake->calls.clear();
    // Both files are now in conflict, but only the event is selected and it refers to the bus
    // alone. The message must therefore name the bus and leave holder out.
    setStat(bus, Stat::Edit, 2, 1);
    setStat(holder, Stat::Edit, 2, 1);
    // The head of the bus has moved from 1 to 2, so the fake needs content for that revision when
    // the references are followed again.
    fake->revisions.insert({ bus, 2 }, object_text::file(object("MixerGroup", 'b')));
    EXPECT_FALSE(unit->syncFiles({ event }));
    EXPECT_TRUE(callsStartingWith(QStringLiteral("sync ")).isEmpty());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(),
        QStringLiteral("Syncing the selection with an unresolved conflict is not supported. The following items have "
                       "conflicting changes:\n%1\nPlease use the \"Sync Latest & Merge Project\" option to sync and "
                       "resolve the conflict.")
            .arg(bus));
}

TEST_F(SourceControlWorkTest, SavingIntoANewFolderNamesTheProjectFileAfterItAndNamesItBackOnFailure)
{
    // Without a provider the save involves no depot location, set-up or checkout, which leaves the
    // failing copy as the only thing under test.
    dataSet->setSourceControlProvider(nullptr);
    // The data set's own unit of work is used here instead of the one the fixture built with the
    // scripted delegate.
    auto* own = dynamic_cast<WorkspaceUnitOfWork*>(dataSet->unitOfWork());
    ASSERT_NE(own, nullptr);
    const QString oldPath = dataSet->projectFilePath();
    QSignalSpy names(dataSet->workspace(), &Workspace::nameChanged);
    // A file where the new folder should be: the copy into it fails.
    const QString blocked = QDir(userData.path()).absoluteFilePath(QStringLiteral("Foo"));
    writeAll(blocked, "not a folder");
    EXPECT_FALSE(own->save({ blocked, true }));
    EXPECT_EQ(dataSet->projectFilePath(), oldPath);
    // Two signals are expected, one when the project file is named after the new folder and one
    // when the failed save is undone. For the folder Foo the first carries Foo.kavro, the second
    // the former name.
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names.at(0).at(0).toString(), QStringLiteral("Foo.kavro"));
    EXPECT_EQ(names.at(1).at(0).toString(), dataSet->workspace()->displayName());
}

// Does not use the fixture, because that starts from a project already saved, and this test needs
// one that has no file yet.
TEST(SourceControlWorkUnsaved, SavingAnUnsavedProjectIntoFooWritesFooKavroAndTheSyncNeedsNoProvider)
{
    QTemporaryDir userData;
    QTemporaryDir target;
    ASSERT_TRUE(userData.isValid() && target.isValid());
    // Set before the model is loaded and the data set is created, so that user data goes into the
    // temporary folder. The variable holds for the whole process.
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    loadProjectModel();
    persistence_test::RecordingInterceptor boxes;
    // Declared after the temporary folders and therefore destroyed before them, so the folders
    // still exist while the data set shuts down.
    WorkspaceDataSet created;
    ASSERT_NE(created.workspace(), nullptr);
    auto* fake = new FakeSourceControlProvider;
    // Keeps a reference to the fake for as long as the test looks at it, independent of the data
    // set.
    ManagedObjectPtr held(fake);
    fake->initialize(created.model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(), Entity::Generic);
    created.setSourceControlProvider(fake);
    {
        ScriptedDelegate delegate(&created);
        WorkspaceUnitOfWork unit(&created, &created, &delegate);
        // A project that has no file yet has nothing to sync: the run succeeds, and the empty log
        // shows that the provider, although present, was not asked.
        EXPECT_TRUE(unit.syncProject());
        EXPECT_TRUE(fake->calls.isEmpty());
        // Unmapped and the user refuses: nothing is saved.
        const QString foo = QDir(target.path()).absoluteFilePath(QStringLiteral("Foo"));
        delegate.mappingAnswer = 2;
        QSignalSpy names(created.workspace(), &Workspace::nameChanged);
        // The second value asks for a save into a new folder, so the location is asked for first.
        // The answer 2 cancels that save, and the preview fails with it.
        EXPECT_FALSE(unit.previewSync({ foo, true }));
        EXPECT_EQ(delegate.mappingPaths, QStringList { foo });
        // The cancellation comes before anything is touched: no folder, no change of name and no
        // project path may be left behind.
        EXPECT_FALSE(QFileInfo::exists(foo));
        EXPECT_EQ(names.count(), 0);
        EXPECT_TRUE(created.projectFilePath().isEmpty());
    }
    created.setSourceControlProvider(nullptr);
    // Released only after the provider was detached from the data set, so the data set is not left
    // pointing at a fake that has gone.
    held = ManagedObjectPtr();
    auto* own = dynamic_cast<WorkspaceUnitOfWork*>(created.unitOfWork());
    ASSERT_NE(own, nullptr);
    const QString foo = QDir(target.path()).absoluteFilePath(QStringLiteral("Foo"));
    // The folder does not exist yet, as checked above, so the save has to create it and then name
    // the project file after it: Foo gives Foo/Foo.kavro.
    EXPECT_TRUE(own->save({ foo, true }));
    EXPECT_TRUE(QFileInfo::exists(QDir(foo).absoluteFilePath(QStringLiteral("Foo.kavro"))));
    EXPECT_EQ(created.workspace()->displayName(), QStringLiteral("Foo.kavro"));
}

} // namespace
