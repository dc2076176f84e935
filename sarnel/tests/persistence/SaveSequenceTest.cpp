// The save run: steps on their own thread, rollback on failure and on cancel, and the
// bookkeeping of uncommitted files.
#include "ProjectGraph.h"

#include "FileOperator.h"
#include "SignalCompressor.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "WorkState.h"
#include "WorkStateMachine.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>

using namespace persistence_test;

namespace {

// A step that asks the run to cancel, as the dialog's Cancel button does.
class CancellingState : public WorkState
{
public:
    using WorkState::WorkState;
    // Leaves the error text empty, so that a run with this step can fail through the cancel alone.
    void doWork(QString&) override { emit owner()->cancel(); }
};

// A step that records whether it ran and was undone.
class RecordingState : public WorkState
{
public:
    // An empty failure text means that the step succeeds. The log is shared by the steps of a run
    // and shows their order across them; it belongs to the test and has to outlive the run.
    RecordingState(
        UnitOfWork* owner, QStringList* log, const QString& name, const QString& failure = QString())
        : WorkState(owner)
        , mLog(log)
        , mName(name)
        , mFailure(failure)
    {
    }
    // Matches the single advanceProgress(1) in doWork().
    int steps() const override { return 1; }
    void doWork(QString& error) override
    {
        // Written before the failure is reported, so a failing step also shows up in the log as
        // one that ran.
        mLog->append(QStringLiteral("do ") + mName);
        if (!mFailure.isEmpty())
            error = mFailure;
        else
            advanceProgress(1);
    }
    void undo() override { mLog->append(QStringLiteral("undo ") + mName); }

private:
    QStringList* mLog;
    QString mName;
    QString mFailure;
};

// A step that waits, on the run's thread, until the edit session's time has run out on the interface thread,
// and notes whether the session had ended by then.
class WaitForSessionTimeState : public WorkState
{
public:
    // The pointers belong to the test, whose variables have to live until the run has ended.
    WaitForSessionTimeState(UnitOfWork* owner, QSemaphore* timeOut, const std::atomic<int>* sessions, int* seen)
        : WorkState(owner)
        , mTimeOut(timeOut)
        , mSessions(sessions)
        , mSeen(seen)
    {
    }
    void doWork(QString& error) override
    {
        // Blocks the run's thread, not the interface thread, so the session's time can go on
        // running out. The limit of 10 seconds turns a signal that never comes into a failed run
        // instead of a hanging test.
        if (!mTimeOut->tryAcquire(1, 10000)) {
            error = QStringLiteral("the session's time did not run out");
            return;
        }
        *mSeen = mSessions->load();
    }

private:
    QSemaphore* mTimeOut;
    // Atomic because the interface thread counts it up while the run's thread reads it.
    const std::atomic<int>* mSessions;
    int* mSeen;
};

} // namespace

class SaveSequenceTest : public PersistenceTest
{
protected:
    // Saves a project with four event folders and closes it again when the local Project is
    // destroyed. Each test then opens the folder with a Project of its own and starts from the
    // same files with no edits.
    void SetUp() override
    {
        PersistenceTest::SetUp();
        Project project(projectFolder());
        buildMinimalProject(project);
        const QList<ManagedObject*> folders = addEventFolders(project, 4);
        for (ManagedObject* folder : folders)
            mFolderIds.append(folder->id());
        ASSERT_TRUE(project.unit->save());
    }

    QString folderFile(const QUuid& id) const
    {
        return QDir(projectFolder())
            .filePath(QStringLiteral("Metadata/EventFolder/%1.xml").arg(id.toString()));
    }

    // Ids instead of pointers, because the objects made in SetUp() are gone when the test starts;
    // find() looks them up in the newly loaded project.
    QList<QUuid> mFolderIds;
};

TEST_F(SaveSequenceTest, RunOfNoStepsFails)
{
    Project project(projectFolder());
    // An empty list counts as a failure, not as a success with nothing to do.
    EXPECT_FALSE(project.unit->run({}));
}

TEST_F(SaveSequenceTest, FailingStepUndoesEveryStepThatRanInReverseOrder)
{
    Project project(projectFolder());
    QStringList log;
    // Step a succeeds, b reports an error and c must not start.
    const bool succeeded = project.unit->run({ new RecordingState(project.unit, &log, QStringLiteral("a")),
        new RecordingState(project.unit, &log, QStringLiteral("b"), QStringLiteral("b failed")),
        new RecordingState(project.unit, &log, QStringLiteral("c")) });
    EXPECT_FALSE(succeeded);
    // The failing step is undone as well, and first: it may have done part of its work before it
    // gave up. Step c appears nowhere in the log.
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("do a"), QStringLiteral("do b"), QStringLiteral("undo b"),
            QStringLiteral("undo a") }));
    EXPECT_TRUE(mBoxes.texts.contains(QStringLiteral("b failed")));
}

TEST_F(SaveSequenceTest, SaveWithoutChangesCleansUpAndKeepsTheFiles)
{
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());
    Project project(projectFolder());
    project.registry()->load();
    // Stands for what an interrupted save could leave behind; both folders have to be gone after
    // the save.
    QDir(projectFolder()).mkpath(QStringLiteral(".unsaved/Metadata"));
    QDir(projectFolder()).mkpath(QStringLiteral(".restore"));
    // With nothing to write the save still has to run its cleaning steps, which is what the checks
    // below depend on.
    EXPECT_TRUE(project.unit->uncommittedFiles().isEmpty());
    ASSERT_TRUE(project.unit->save());
    EXPECT_EQ(snapshotFiles(projectFolder()), before);
    EXPECT_FALSE(QDir(projectFolder()).exists(QStringLiteral(".unsaved")));
    // The destroy step removes every restore folder of the project.
    EXPECT_TRUE(QDir(projectFolder())
                    .entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden)
                    .isEmpty());
}

TEST_F(SaveSequenceTest, FailedWriteRestoresTheProjectFolderAndKeepsTheWork)
{
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder(), false);
    Project project(projectFolder());
    project.registry()->load();
    {
        UndoMacroScope scope(QStringLiteral("Rename all"));
        for (const QUuid& id : qAsConst(mFolderIds))
            project.find(id)->setPropertyValue("name", QStringLiteral("Changed"));
    }
    // Files are written in root id order; refuse the last one so that the others were
    // already in place.
    QList<QUuid> ordered = mFolderIds;
    // Sorted in the order in which files are written, so the last of the four is refused after the
    // other three have been replaced. Refusing the first would leave nothing to roll back.
    std::sort(ordered.begin(), ordered.end());
    RefusingFileOperator refusing(folderFile(ordered.last()));
    project.dataSet->fileSystem()->setFileOperator(&refusing);
    // Kept to compare with the set after the failure: the same four files have to be uncommitted
    // again, including the three whose writes went through.
    const QSet<ManagedObjectFileMapper*> uncommitted = project.unit->uncommittedFiles();
    EXPECT_EQ(uncommitted.size(), mFolderIds.size());

    EXPECT_FALSE(project.unit->save());
    EXPECT_EQ(snapshotFiles(projectFolder(), false), before);
    ASSERT_FALSE(mBoxes.texts.isEmpty());
    EXPECT_TRUE(mBoxes.texts.last().contains(QStringLiteral("refused to write")))
        << mBoxes.texts.last().toStdString();
    EXPECT_EQ(project.unit->uncommittedFiles(), uncommitted);

    // With the obstacle gone the next save writes everything.
    project.dataSet->fileSystem()->setFileOperator(nullptr);
    // The same unit of work is used again, so the failed run must not have left it in a state that
    // prevents another one.
    ASSERT_TRUE(project.unit->save());
    for (const QUuid& id : qAsConst(mFolderIds))
        EXPECT_TRUE(readAll(folderFile(id)).contains("Changed"));
    EXPECT_TRUE(project.unit->uncommittedFiles().isEmpty());
    EXPECT_TRUE(QDir(projectFolder())
                    .entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden)
                    .isEmpty());
}

TEST_F(SaveSequenceTest, CancelledSaveReportsNotSavedAndKeepsEveryUncommittedFile)
{
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder(), false);
    Project project(projectFolder());
    project.registry()->load();
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        project.find(mFolderIds.first())->setPropertyValue("name", QStringLiteral("Cancelled edit"));
    }
    const QSet<ManagedObjectFileMapper*> uncommitted = project.unit->uncommittedFiles();
    ASSERT_EQ(uncommitted.size(), 1);

    // Builds the steps of a normal save without running them, so that the test can put one of its
    // own between them.
    QList<WorkState*> states
        = project.unit->createSaveStates(UnitOfWork::SaveRequest { projectFolder(), false });
    // Cancel right after the backup, before anything is written.
    states.insert(1, new CancellingState(project.unit));
    // A cancelled run gives false although none of its steps has reported an error, so the caller
    // does not take the project for saved.
    EXPECT_FALSE(project.unit->run(states));
    EXPECT_EQ(project.unit->uncommittedFiles(), uncommitted);
    EXPECT_EQ(snapshotFiles(projectFolder(), false), before);

    // The cancel holds for that one run; the next save of the same unit writes the edit.
    ASSERT_TRUE(project.unit->save());
    EXPECT_TRUE(readAll(folderFile(mFolderIds.first())).contains("Cancelled edit"));
}

TEST_F(SaveSequenceTest, UndoingBackToTheSavedStateLeavesTheFileClean)
{
    Project project(projectFolder());
    project.registry()->load();
    ManagedObject* folder = project.find(mFolderIds.first());
    ManagedObjectFileMapper* mapper = folder->fileMapper();
    ASSERT_NE(mapper, nullptr);
    UndoStack* stack = project.dataSet->undoStack();
    // Each call opens and closes a macro of its own and so makes exactly one step on the undo
    // stack.
    auto edit = [&](const QString& name) {
        UndoMacroScope scope(QStringLiteral("Rename"));
        folder->setPropertyValue("name", name);
    };
    edit(QStringLiteral("One"));
    // The counter is the distance from the saved state in undo steps: an edit or redo adds one, an
    // undo takes one away, and 0 means that the file on disk is up to date.
    EXPECT_EQ(mapper->modificationCounter(), 1);
    stack->undo();
    EXPECT_EQ(mapper->modificationCounter(), 0);
    EXPECT_FALSE(project.unit->uncommittedFiles().contains(mapper));
    stack->redo();
    EXPECT_TRUE(project.unit->uncommittedFiles().contains(mapper));
    // Makes the present state, with the name "One", the new zero point without touching the undo
    // stack.
    ASSERT_TRUE(project.unit->save());
    EXPECT_EQ(mapper->modificationCounter(), 0);

    // Undoing past the saved point modifies; redoing returns to it.
    stack->undo();
    // Below zero the object is older than its file, which is a change as well.
    EXPECT_EQ(mapper->modificationCounter(), -1);
    stack->redo();
    EXPECT_EQ(mapper->modificationCounter(), 0);

    // Undo past the save, then a new edit drops the redo branch: modified until written.
    stack->undo();
    // Here plain counting would go wrong. The file holds "One"; the undo has brought the counter
    // to -1, and the new edit would bring it back to 0 as if the file were up to date, though the
    // name is now "Two". The saved state can no longer be reached by undo or redo, so a special
    // value marks the file.
    edit(QStringLiteral("Two"));
    EXPECT_EQ(mapper->modificationCounter(), ManagedObjectFileMapper::kStickyModified);
    // An undo does not clear that mark; the next successful write does.
    stack->undo();
    EXPECT_TRUE(project.unit->uncommittedFiles().contains(mapper));
    ASSERT_TRUE(project.unit->save());
    EXPECT_FALSE(project.unit->uncommittedFiles().contains(mapper));
}

TEST_F(SaveSequenceTest, EditOutsideAnUndoMacroIsSavedToo)
{
    {
        Project project(projectFolder());
        project.registry()->load();
        // Scripts and model code may edit without a macro: applied at once, not undoable.
        project.find(mFolderIds.at(1))->setPropertyValue("name", QStringLiteral("Without macro"));
        // The edit is counted at once, without waiting for the edit session to end.
        EXPECT_EQ(project.unit->uncommittedFiles().size(), 1);
        ASSERT_TRUE(project.unit->save());
    }
    EXPECT_TRUE(readAll(folderFile(mFolderIds.at(1))).contains("Without macro"));
}

TEST_F(SaveSequenceTest, SavingIntoANewFolderClonesTheProjectAndWritesThere)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QString original = readAll(folderFile(mFolderIds.first()));
    Project project(projectFolder());
    project.registry()->load();
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        project.find(mFolderIds.first())->setPropertyValue("name", QStringLiteral("In the copy"));
    }
    ASSERT_TRUE(project.unit->save(UnitOfWork::SaveRequest { target.path(), true }));
    // The open project has moved: its source directory is now the new folder, so later saves go
    // there.
    EXPECT_EQ(QDir(project.dataSet->fileSystem()->sourceDirectory()).absolutePath(),
        QDir(target.path()).absolutePath());
    const QString copied
        = QDir(target.path())
              .filePath(QStringLiteral("Metadata/EventFolder/%1.xml").arg(mFolderIds.first().toString()));
    EXPECT_TRUE(readAll(copied).contains("In the copy"));
    // Skips the first folder, which was edited. The other three have no changes and can have
    // reached the target only by the copying, so they have to be identical.
    for (const QUuid& id : qAsConst(mFolderIds).mid(1)) {
        const QString relative = QStringLiteral("Metadata/EventFolder/%1.xml").arg(id.toString());
        EXPECT_EQ(readAll(QDir(target.path()).filePath(relative)),
            readAll(QDir(projectFolder()).filePath(relative)));
    }
    // The old folder keeps the state it was saved in, and no restore point is made.
    EXPECT_EQ(readAll(folderFile(mFolderIds.first())), original);
    EXPECT_TRUE(
        QDir(target.path()).entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A clone that cannot copy a file, or cannot make a folder for it, ends the save with the reason; the project
// stays where it was, unchanged, and the edit stays to be saved.
TEST_F(SaveSequenceTest, CloneThatCannotCopyFailsAndStaysInTheProjectFolder)
{
    struct Case
    {
        const char* name;
        // Puts an obstacle into the target folder; gives the error text the save must report.
        std::function<QString(const QDir& target, const QString& file)> obstruct;
    };
    // The third folder is used for the obstacle while the first one is edited, so it is a file
    // that the clone copies without any change of its own.
    const QString relative = QStringLiteral("Metadata/EventFolder/%1.xml").arg(mFolderIds.at(2).toString());
    const Case cases[] = {
        { "read-only file in the way",
            [&](const QDir& target, const QString& source) {
                const QString path = target.filePath(relative);
                EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
                writeAll(path, "older");
                // A file that may not be written to cannot be replaced by the copy, and the save
                // has to report the source file by its full path.
                EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
                return QStringLiteral("Failed to copy %1").arg(QFileInfo(source).absoluteFilePath());
            } },
        { "file where a folder goes",
            [&](const QDir& target, const QString&) {
                EXPECT_TRUE(target.mkpath(QStringLiteral("Metadata")));
                // A file has the name of the folder that is needed, so the folder can neither be
                // found nor made.
                writeAll(target.filePath(QStringLiteral("Metadata/EventFolder")), "not a folder");
                return QStringLiteral("Sub directory %1 does not exist and failed to create one.")
                    .arg(target.absoluteFilePath(QStringLiteral("Metadata/EventFolder")));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        ASSERT_TRUE(target.isValid());
        const QString expected = c.obstruct(QDir(target.path()), folderFile(mFolderIds.at(2)));
        const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());
        // The texts gathered in the case before must not count as the message of this one.
        mBoxes.texts.clear();
        Project project(projectFolder());
        project.registry()->load();
        {
            UndoMacroScope scope(QStringLiteral("Rename"));
            project.find(mFolderIds.first())->setPropertyValue("name", QStringLiteral("Not copied"));
        }
        EXPECT_FALSE(project.unit->save(UnitOfWork::SaveRequest { target.path(), true }));
        EXPECT_TRUE(mBoxes.texts.contains(expected)) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
        // The project must not have switched to the target: the switch is valid only when the
        // whole clone has succeeded.
        EXPECT_EQ(QDir(project.dataSet->fileSystem()->sourceDirectory()).absolutePath(),
            QDir(projectFolder()).absolutePath());
        EXPECT_EQ(snapshotFiles(projectFolder()), before);
        EXPECT_EQ(project.unit->uncommittedFiles().size(), 1);
        // Gives write permission back before the temporary folder is removed. In the second case
        // there is no such file, and the result of the call is ignored.
        QFile::setPermissions(QDir(target.path()).filePath(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// While an undo macro is open the edit session does not end: it ends once the macro has closed.
TEST_F(SaveSequenceTest, EditSessionWaitsForTheOpenMacro)
{
    Project project(projectFolder());
    project.registry()->load();
    // The compressor that times the edit session is a child of the unit of work and is found by
    // its type.
    auto* compressor = project.unit->findChild<SignalCompressor*>();
    ASSERT_NE(compressor, nullptr);
    // Notes each time the session's time runs out, whether or not the session ends with it; the
    // test needs to tell these two apart.
    QSignalSpy ticks(compressor, &SignalCompressor::triggered);
    QList<QSet<ManagedObjectFileMapper*>> sessions;
    const QMetaObject::Connection recording = QObject::connect(project.unit, &UnitOfWork::sessionFinished,
        [&sessions](const QSet<ManagedObjectFileMapper*>& files) { sessions.append(files); });
    ManagedObject* folder = project.find(mFolderIds.at(3));
    ASSERT_NE(folder, nullptr);
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        folder->setPropertyValue("name", QStringLiteral("In a long macro"));
        // The session's time runs out while the macro is still open.
        ASSERT_TRUE(ticks.wait(10000));
        EXPECT_TRUE(sessions.isEmpty());
        EXPECT_TRUE(compressor->isActive()) << "the session is tried again later";
    }
    // The macro has closed with the block above, so the session can end the next time its time
    // runs out.
    EXPECT_TRUE(QTest::qWaitFor([&sessions] { return !sessions.isEmpty(); }, 10000));
    QObject::disconnect(recording);
    // The time ran out at least twice, but the session is reported once: the attempt during the
    // macro sent no signal.
    ASSERT_EQ(sessions.size(), 1);
    const QSet<ManagedObjectFileMapper*> files = sessions.first();
    EXPECT_TRUE(files.contains(folder->fileMapper()));
}

// The edit session does not end while a run writes the project on its own thread: it would read the files
// the run is writing. It ends after the run.
TEST_F(SaveSequenceTest, EditSessionWaitsForARunningSave)
{
    Project project(projectFolder());
    project.registry()->load();
    auto* compressor = project.unit->findChild<SignalCompressor*>();
    ASSERT_NE(compressor, nullptr);
    std::atomic<int> sessions { 0 };
    QSemaphore timeOut;
    const QMetaObject::Connection counting = QObject::connect(project.unit, &UnitOfWork::sessionFinished,
        [&sessions](const QSet<ManagedObjectFileMapper*>&) { sessions.fetch_add(1); });
    // The lambda runs directly on the thread that sends the signal, here the interface thread, and
    // wakes the step waiting on the run's thread. Qt calls slots in the order of their connection,
    // so those connected to triggered earlier have already run when the semaphore is released.
    const QMetaObject::Connection timing
        = QObject::connect(compressor, &SignalCompressor::triggered, [&timeOut] { timeOut.release(); });
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        project.find(mFolderIds.at(3))->setPropertyValue("name", QStringLiteral("Edited before the run"));
    }
    // The value -1 stands for a step that never got as far as reading the count, so it cannot be
    // mistaken for the expected 0.
    int seen = -1;
    // run() has to let the interface thread handle its events while the step waits; otherwise the
    // session's time could not run out and the step would give up after 10 seconds.
    EXPECT_TRUE(project.unit->run({ new WaitForSessionTimeState(project.unit, &timeOut, &sessions, &seen) }))
        << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen, 0) << "the session ended while the run was writing";
    EXPECT_TRUE(QTest::qWaitFor([&sessions] { return sessions.load() > 0; }, 10000));
    // Exactly one: the attempt put off during the run is made up for once and not repeated.
    EXPECT_EQ(sessions.load(), 1);
    // Both lambdas refer to local variables that are destroyed before the project, so they must be
    // disconnected before the test ends.
    QObject::disconnect(counting);
    QObject::disconnect(timing);
}
