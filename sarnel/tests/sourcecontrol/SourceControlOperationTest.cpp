/*
 * Tests the queue that runs source control operations on a worker thread, and the operations
 * themselves as holders of results. For the queue, scripted operations log their names and run a
 * function from the test, and semaphores fix the order of events without sleeping. The test waits
 * for an operation's end and then for its return before reading or deleting it. The other tests
 * use operations directly on the test thread, with no delegate.
 */
#include "Exception.h"
#include "SourceControl/CountingSemaphore.h"
#include "SourceControl/SourceControlOperationDelegate.h"
#include "SourceControl/SourceControlOperations.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

// Records the order in which operations ran, across threads.
struct RunLog
{
    // Guards names: the worker thread appends while the test thread may read.
    std::mutex mutex;
    QStringList names;

    void add(const QString& name)
    {
        std::lock_guard<std::mutex> locker(mutex);
        names.append(name);
    }
    // Returns a copy made under the lock, so the caller can compare it while operations still run.
    QStringList all()
    {
        std::lock_guard<std::mutex> locker(mutex);
        return names;
    }
};

// An operation whose work the test supplies; its end is announced on a semaphore that the
// test waits on, and its destruction on another.
class ScriptedOperation : public SourceControlOperation
{
public:
    ScriptedOperation(RunLog* log, QString name, std::function<void()> work = {})
        : mLog(log)
        , mName(std::move(name))
        , mWork(std::move(work))
    {
        // Direct, so that the release happens in the thread that emits. The test thread blocks in
        // acquire() and runs no event loop that could deliver a queued call. An error reported
        // through setError emits the same signal, so a failed operation counts as done too.
        connect(this, &SourceControlOperation::resultChanged, this, [this] { done.release(); }, Qt::DirectConnection);
    }
    ~ScriptedOperation() override
    {
        if (destroyedSignal)
            destroyedSignal->release();
    }

    void execute() override
    {
        // Logged before the work, so an operation that blocks or throws still has its entry.
        if (mLog)
            mLog->add(mName);
        if (mWork)
            mWork();
        // Not reached when the work throws. The end is then announced by whoever catches the
        // exception and sets the error.
        emit resultChanged();
    }

    CountingSemaphore done;
    // Borrowed and optional; the semaphore must outlive the operation, whose destructor releases
    // it.
    CountingSemaphore* destroyedSignal = nullptr;

private:
    RunLog* mLog;
    QString mName;
    std::function<void()> mWork;
};

// Owns the delegate for one test and shuts it down at the end.
struct DelegateFixture : ::testing::Test
{
    SourceControlOperationDelegate* delegate = new SourceControlOperationDelegate;
    QList<ScriptedOperation*> ran;

    void TearDown() override
    {
        // The worker has to be stopped before the operations it may still touch are deleted.
        delegate->shutDown();
        qDeleteAll(ran);
    }
    // The fixture deletes what is made here, so a test must finish() each operation it queues. One
    // still queued at shut-down would be destroyed there and then deleted a second time.
    ScriptedOperation* make(RunLog* log, const QString& name, std::function<void()> work = {})
    {
        auto* operation = new ScriptedOperation(log, name, std::move(work));
        ran.append(operation);
        return operation;
    }
    static void finish(ScriptedOperation* operation)
    {
        // done is released from within execute(), while the worker is still inside the operation.
        // The second wait covers the rest, after which the object can be read and deleted.
        operation->done.acquire();
        operation->waitUntilReturned();
    }
};

TEST_F(DelegateFixture, NormalOperationsRunBeforeBackgroundOnes)
{
    RunLog log;
    CountingSemaphore gate;
    // Keeps the worker busy until both others are queued. Background goes in before normal, so the
    // log can show the expected order only if priority decides and not arrival.
    auto* blocker = make(&log, QStringLiteral("blocker"), [&gate] { gate.acquire(); });
    auto* background = make(&log, QStringLiteral("background"));
    auto* normal = make(&log, QStringLiteral("normal"));
    delegate->enqueue(blocker);
    delegate->enqueueInBackground(background);
    delegate->enqueue(normal);
    gate.release();
    finish(blocker);
    finish(normal);
    finish(background);
    EXPECT_EQ(log.all(), (QStringList { "blocker", "normal", "background" }));
}

TEST_F(DelegateFixture, BackgroundOperationQueuedWhileIdleRunsAtOnce)
{
    RunLog log;
    auto* first = make(&log, QStringLiteral("first"));
    delegate->enqueue(first);
    finish(first);
    // The worker now waits on the empty queues; queuing returns and the worker wakes.
    auto* background = make(&log, QStringLiteral("background"));
    delegate->enqueueInBackground(background);
    finish(background);
    EXPECT_EQ(log.all(), (QStringList { "first", "background" }));
    // The operation object itself has been moved to the worker thread, so its queued slots would
    // run there.
    EXPECT_EQ(background->thread(), delegate->workerThread());
}

TEST_F(DelegateFixture, ThrownErrorsBecomeTheErrorTextAndTheQueueGoesOn)
{
    RunLog log;
    // The project's own exception passes its text on, here "x". Other exceptions, as on the next
    // line, give a fixed text and their what() is not shown.
    auto* failing = make(&log, QStringLiteral("failing"), [] { throw Exception(QStringLiteral("x")); });
    auto* unknown = make(&log, QStringLiteral("unknown"), [] { throw std::runtime_error("not ours"); });
    auto* next = make(&log, QStringLiteral("next"));
    delegate->enqueue(failing);
    delegate->enqueue(unknown);
    delegate->enqueue(next);
    finish(failing);
    finish(unknown);
    finish(next);
    EXPECT_EQ(failing->errorText(), QStringLiteral("x"));
    EXPECT_EQ(unknown->errorText(),
        QStringLiteral("A source control operation has caused an unknown exception to be thrown for operation."));
    EXPECT_TRUE(next->errorText().isEmpty());
    EXPECT_EQ(log.all(), (QStringList { "failing", "unknown", "next" }));
}

// Works without the fixture, whose TearDown would shut the delegate down a second time.
TEST(SourceControlOperationDelegateTest, ShutDownWaitsForTheRunningOperationAndDropsQueuedOnes)
{
    RunLog log;
    auto* delegate = new SourceControlOperationDelegate;
    CountingSemaphore started;
    CountingSemaphore queuedDestroyed;
    bool runningFinished = false;
    // The running operation ends only after shut-down has dropped the queued one.
    auto* running = new ScriptedOperation(&log, QStringLiteral("running"), [&] {
        started.release();
        queuedDestroyed.acquire();
        runningFinished = true;
    });
    auto* queued = new ScriptedOperation(&log, QStringLiteral("queued"));
    queued->destroyedSignal = &queuedDestroyed;
    auto* queuedInBackground = new ScriptedOperation(&log, QStringLiteral("background"));
    delegate->enqueue(running);
    // Waits until the worker has taken this operation off the queue, as it might otherwise be
    // dropped with the others.
    started.acquire();
    delegate->enqueue(queued);
    delegate->enqueueInBackground(queuedInBackground);
    delegate->shutDown();
    EXPECT_TRUE(runningFinished);
    EXPECT_EQ(log.all(), QStringList { "running" });
    // An operation that ran remains the caller's to delete, while the queued one was destroyed by
    // shut-down.
    delete running;
}

TEST(SourceControlOperationTest, StatusTableReportsOnlyNewOrChangedStatuses)
{
    SourceControlOperation operation;
    QSignalSpy added(&operation, &SourceControlOperation::modifiedFileStatAdded);
    SourceControlFileStat a;
    a.depotFile = QStringLiteral("//depot/a");
    a.clientFile = QStringLiteral("/w/a");
    a.headRevision = 1;
    operation.addModifiedFileStat(a);
    SourceControlFileStat sameButLater = a;
    sameButLater.statTime = QDateTime::currentDateTime();
    // Only the time differs, which equality ignores, so no second report follows.
    operation.addModifiedFileStat(sameButLater);
    EXPECT_EQ(added.count(), 1);
    SourceControlFileStat newer = a;
    newer.headRevision = 2;
    // A changed revision is reported again but replaces the entry: two signals, one status.
    operation.addModifiedFileStat(newer);
    ASSERT_EQ(added.count(), 2);
    ASSERT_EQ(operation.modifiedFileStats().size(), 1);
    EXPECT_EQ(operation.modifiedFileStats().first().headRevision, 2);

    // Two files the repository does not know keep an entry each.
    SourceControlFileStat new1;
    new1.clientFile = QStringLiteral("/w/new1");
    SourceControlFileStat new2;
    new2.clientFile = QStringLiteral("/w/new2");
    operation.addModifiedFileStat(QList<SourceControlFileStat> { new1, new2 });
    EXPECT_EQ(added.count(), 4);
    EXPECT_EQ(operation.modifiedFileStats().size(), 3);
}

TEST(SourceControlOperationTest, SetErrorStoresTheTextAndReports)
{
    SourceControlOperation operation;
    QSignalSpy result(&operation, &SourceControlOperation::resultChanged);
    operation.setError(QStringLiteral("broken"));
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(operation.errorText(), QStringLiteral("broken"));
}

TEST(SourceControlOperationTest, KindsCarryTheirTypes)
{
    // The numbers are written out, so renumbering a kind fails here.
    EXPECT_EQ(SourceControlFindFilesOperation(QString()).type(), 1);
    EXPECT_EQ(SourceControlDepotsOperation().type(), 2);
    EXPECT_EQ(SourceControlSubdirectoriesOperation(QString()).type(), 3);
    EXPECT_EQ(RenameFileOperation(QString(), QString()).type(), 7);
    EXPECT_EQ(PrintRevisionToFileOperation({}).type(), 17);
    EXPECT_EQ(CheckoutFilesOperation({}, false).type(), 8);
    EXPECT_EQ(SubmitChangesOperation({}, QString(), {}, QString()).type(), 9);
    EXPECT_EQ(RevertFilesOperation({}, false).type(), 10);
    EXPECT_EQ(SyncFilesOperation({}, QString(), 0).type(), 11);
    EXPECT_EQ(PendingChangesQueryOperation({}).type(), 21);
    EXPECT_EQ(DetermineFileMappingOperation({}).type(), 23);
}

TEST(SourceControlOperationTest, ResultListsKeepEachPathOnce)
{
    // With true as second argument the operation reverts unchanged files only, so a path goes to
    // unchangedFiles even when it is reported as changed.
    RevertFilesOperation unchangedOnly({}, true);
    unchangedOnly.addFileReverted(QStringLiteral("/w/a"), true);
    EXPECT_TRUE(unchangedOnly.changedFiles.isEmpty());
    EXPECT_EQ(unchangedOnly.unchangedFiles, QStringList { "/w/a" });

    RevertFilesOperation revert({}, false);
    revert.addFileReverted(QStringLiteral("/w/a"), true);
    revert.addFileReverted(QStringLiteral("/w/a"), true);
    revert.addFileReverted(QStringLiteral("/w/b"), false);
    EXPECT_EQ(revert.changedFiles, QStringList { "/w/a" });
    EXPECT_EQ(revert.unchangedFiles, QStringList { "/w/b" });

    SyncFilesOperation sync({}, QString(), 0);
    sync.addFilesUpdated(QStringLiteral("/w/a"));
    sync.addFilesUpdated(QStringLiteral("/w/a"));
    // Paths are compared with case, so "/w/A" is a file of its own and not a repeat of "/w/a".
    sync.addFilesUpdated(QStringLiteral("/w/A"));
    EXPECT_EQ(sync.updated, (QStringList { "/w/a", "/w/A" }));
}

TEST(SourceControlOperationTest, PendingChangesAreSortedByAction)
{
    PendingChangesQueryOperation query({});
    const std::pair<const char*, int> files[] = { { "/w/add", SourceControlFileStat::Add },
        { "/w/edit", SourceControlFileStat::Edit }, { "/w/delete", SourceControlFileStat::Delete },
        { "/w/moved", SourceControlFileStat::MovedTo }, { "/w/none", SourceControlFileStat::None } };
    for (const auto& file : files) {
        SourceControlFileStat stat;
        stat.clientFile = QString::fromUtf8(file.first);
        stat.action = file.second;
        // Adding a status also sorts its client path by action. MovedTo and None go into none of
        // the three lists.
        query.addModifiedFileStat(stat);
    }
    EXPECT_EQ(query.openedForAdd, QStringList { "/w/add" });
    EXPECT_EQ(query.openedForEdit, QStringList { "/w/edit" });
    EXPECT_EQ(query.openedForDelete, QStringList { "/w/delete" });
}

TEST(SourceControlOperationTest, FindFilesSkipsDeletedAndUnknownFiles)
{
    SourceControlFindFilesOperation find(QStringLiteral("//depot"));
    QSignalSpy found(&find, &SourceControlFindFilesOperation::fileFound);
    SourceControlFileStat live;
    live.depotFile = QStringLiteral("//depot/a");
    SourceControlFileStat deleted = live;
    deleted.headAction = SourceControlFileStat::Delete;
    SourceControlFileStat unknown;
    unknown.clientFile = QStringLiteral("/w/b");
    // The live file is added last, so a count of 1 shows that the two before it were skipped: one
    // deleted at head, one without a depot path.
    find.addFileFound(deleted);
    find.addFileFound(unknown);
    find.addFileFound(live);
    EXPECT_EQ(found.count(), 1);
    ASSERT_EQ(find.foundFiles.size(), 1);
    EXPECT_EQ(find.foundFiles.first().depotFile, QStringLiteral("//depot/a"));
}

TEST(SourceControlOperationTest, MappingStartsWithEveryPathUnmapped)
{
    // Nothing has run yet: the paths count as unmapped from construction on, in the order given.
    DetermineFileMappingOperation mapping({ QStringLiteral("/w/a"), QStringLiteral("/w/b") });
    EXPECT_EQ(mapping.unmappedFiles, (QStringList { "/w/a", "/w/b" }));
    EXPECT_TRUE(mapping.mappedFiles.isEmpty());
}

} // namespace
