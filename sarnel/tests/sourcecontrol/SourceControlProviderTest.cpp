/*
 * Tests how the provider base class numbers, queues and runs operations, caches file statuses and
 * turns results into signals. The tests drive it through a subclass whose requests build
 * operations that answer from lists the test has filled, so no server is needed. Queued requests
 * go through startOperation, and a test then waits for asyncFileOpCompleted; blocking ones can be
 * checked as soon as they return. An operation takes its answers when the request is made, so the
 * lists must be filled before the call.
 */
#include "Exception.h"
#include "SourceControl/SourceControlOperationDelegate.h"
#include "SourceControl/SourceControlOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

using Stat = SourceControlFileStat;

// Head and have revision get the same number, which describes a file at its newest revision. The
// time is taken at each call, so two otherwise equal statuses can differ in it.
Stat statOf(const QString& clientFile, const QString& depotFile = {}, int head = 1)
{
    Stat stat;
    stat.clientFile = clientFile;
    stat.depotFile = depotFile;
    stat.headRevision = head;
    stat.haveRevision = head;
    stat.statTime = QDateTime::currentDateTime();
    return stat;
}

// A status query that answers the statuses the test gives it.
class AnswerOperation : public SourceControlFilesOperation
{
public:
    // Answers and work are stored here by value, so an operation already waiting in the queue
    // keeps what the test had set when it asked, even if the test changes the provider's table or
    // work afterwards.
    AnswerOperation(const QStringList& paths, QList<Stat> answers, std::function<void()> work = {})
        : SourceControlFilesOperation(0, paths)
        , mAnswers(std::move(answers))
        , mWork(std::move(work))
    {
    }
    void execute() override
    {
        // Runs before a status is added, so when it throws, the operation ends without results. In
        // a queued query it runs on the operation thread, and whatever it shares with the test
        // needs a lock.
        if (mWork)
            mWork();
        addModifiedFileStat(mAnswers);
        emit resultChanged();
    }

private:
    QList<Stat> mAnswers;
    std::function<void()> mWork;
};

// A revert that reports the listed files, the unchanged ones first.
class ListedRevert : public RevertFilesOperation
{
public:
    ListedRevert(const QStringList& paths, bool unchangedOnly, QStringList unchanged, QStringList changed)
        : RevertFilesOperation(paths, unchangedOnly)
        , mUnchanged(std::move(unchanged))
        , mChanged(std::move(changed))
    {
    }
    void execute() override
    {
        // The unchanged files go in first, although the signal test expects the changed ones
        // first. The order seen there therefore can't come from this loop.
        for (const QString& path : qAsConst(mUnchanged))
            addFileReverted(path, false);
        for (const QString& path : qAsConst(mChanged))
            addFileReverted(path, true);
        emit resultChanged();
    }

private:
    QStringList mUnchanged, mChanged;
};

// A sync that reports the listed added, updated and deleted files.
class ListedSync : public SyncFilesOperation
{
public:
    ListedSync(const QStringList& paths, const QString& folder, int preview, QList<QStringList> lists)
        : SyncFilesOperation(paths, folder, preview)
        , mLists(std::move(lists))
    {
    }
    void execute() override
    {
        // The index gives the kind: 0 added, 1 updated, 2 deleted, in the order syncOperation
        // fills them. A missing index reads as an empty list.
        for (const QString& path : mLists.value(0))
            addFilesAdded(path);
        for (const QString& path : mLists.value(1))
            addFilesUpdated(path);
        for (const QString& path : mLists.value(2))
            addFilesDeleted(path);
        emit resultChanged();
    }

private:
    QList<QStringList> mLists;
};

// A provider whose status queries answer from a table and whose reverts and syncs report the
// files the test lists.
class TableProvider : public SourceControlProvider
{
public:
    using SourceControlProvider::revert;
    using SourceControlProvider::sync;

    // Keyed by the exact path text. One path may have several statuses.
    QHash<QString, QList<Stat>> answers;
    // One entry for each call, with its paths joined by commas, so the size counts the queries and
    // the text shows what each asked for.
    QStringList fstatCalls;
    QStringList backgroundCalls;
    QStringList changedOnRevert, unchangedOnRevert;
    QStringList syncAdded, syncUpdated, syncDeleted;
    // Copied into the status queries made after it is set. Reverts and syncs don't run it.
    std::function<void()> work;
    // Called with each status query made, before it is queued.
    std::function<void(SourceControlOperation*)> made;

    QList<Stat> answersFor(const QStringList& paths) const
    {
        QList<Stat> result;
        // A path without an entry gets a default status: "/w/b" is answered with client file
        // "/w/b", no depot path and revision 1. An entry with an empty list is different, as it
        // adds no status at all.
        for (const QString& path : paths)
            result += answers.value(path, { statOf(path) });
        return result;
    }
    unsigned int fstat(const QStringList& paths) override
    {
        fstatCalls.append(paths.join(QLatin1Char(',')));
        return startOperation(announced(new AnswerOperation(paths, answersFor(paths), work)));
    }
    unsigned int fstatInBackground(const QStringList& paths) override
    {
        backgroundCalls.append(paths.join(QLatin1Char(',')));
        return startOperation(announced(new AnswerOperation(paths, answersFor(paths), work)), true);
    }
    // A blocking query is neither recorded in the call lists nor passed to made, so tests that
    // count calls see only the queued ones.
    bool fstatNow(const QStringList& paths, QString& error) override
    {
        return runOperationAndDelete(new AnswerOperation(paths, answersFor(paths), work), error);
    }
    unsigned int revert(const QStringList& paths, bool unchangedOnly) override
    {
        return startOperation(new ListedRevert(paths, unchangedOnly, unchangedOnRevert, changedOnRevert));
    }
    bool sync(const QStringList& paths, const QString& folder, QString& error) override
    {
        return runOperationAndDelete(syncOperation(paths, folder, 0), error);
    }
    bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added, QStringList& updated,
        QStringList& deleted, QString& error) override
    {
        // The three lists are read from the operation after it has run, so this uses runOperation
        // and deletes the operation by hand once everything is copied out. The other blocking
        // requests need only the error.
        auto* operation = syncOperation(paths, folder, 1);
        runOperation(operation);
        added = operation->added;
        updated = operation->updated;
        deleted = operation->deleted;
        error = operation->errorText();
        delete operation;
        return error.isEmpty();
    }

private:
    // Runs made before startOperation receives the operation, so a test can connect to it before
    // the operation thread has a chance to run it or the provider to delete it.
    SourceControlOperation* announced(SourceControlOperation* operation)
    {
        if (made)
            made(operation);
        return operation;
    }
    SyncFilesOperation* syncOperation(const QStringList& paths, const QString& folder, int preview)
    {
        return new ListedSync(paths, folder, preview, { syncAdded, syncUpdated, syncDeleted });
    }
};

// Every emitted provider signal, as text, in order.
struct SignalLog
{
    QStringList events;

    // The lambdas hold the address of this log, so it must not be copied or moved, and the
    // provider must not emit these signals after the log is gone.
    explicit SignalLog(SourceControlProvider* provider)
    {
        // The flag is written as a number: a changed file gives "reverted /w/c1 1", an unchanged
        // one "reverted /w/u1 0".
        QObject::connect(provider, &SourceControlProvider::fileReverted,
            [this](const QString& path, bool changed) { events << QStringLiteral("reverted %1 %2").arg(path).arg(changed); });
        QObject::connect(provider, &SourceControlProvider::revertCompleted, [this] { events << "revertCompleted"; });
        QObject::connect(provider, &SourceControlProvider::fileSynced,
            [this](const QString& path) { events << QStringLiteral("synced %1").arg(path); });
        QObject::connect(provider, &SourceControlProvider::syncCompleted, [this] { events << "syncCompleted"; });
        // Without an error the text still ends with the space after the id, such as "completed 2
        // ", and the expected lists have to contain it.
        QObject::connect(provider, &SourceControlProvider::asyncFileOpCompleted, [this](unsigned int id, const QString& error) {
            events << QStringLiteral("completed %1 %2").arg(id).arg(error);
        });
        QObject::connect(provider, &SourceControlProvider::errorOccurred,
            [this](const QString& error) { events << QStringLiteral("error %1").arg(error); });
    }
};

TEST(SourceControlProviderTest, OperationIdsStartAtTwoAfterSetUp)
{
    TableProvider provider;
    // Id 1 is already taken once the provider is constructed, so the first query of a test gets 2.
    EXPECT_EQ(provider.lastOperationId(), 1u);
    QSignalSpy completed(&provider, &SourceControlProvider::asyncFileOpCompleted);
    EXPECT_EQ(provider.fstat({ QStringLiteral("/w/a") }), 2u);
    EXPECT_EQ(provider.fstat({ QStringLiteral("/w/b") }), 3u);
    EXPECT_EQ(provider.currentOperationId(), 3u);
    // Counts the signals instead of waiting twice: both completions may arrive during one wait,
    // and a second wait would then run into its timeout.
    while (completed.count() < 2)
        ASSERT_TRUE(completed.wait(5000));
    EXPECT_EQ(completed.at(0).at(0).toUInt(), 2u);
    EXPECT_EQ(completed.at(1).at(0).toUInt(), 3u);
    EXPECT_EQ(provider.cachedFileStat(QStringLiteral("/w/b")).headRevision, 1);

    // Without a delegate nothing starts and the ids read 0.
    provider.setOperationDelegate(nullptr);
    EXPECT_EQ(provider.lastOperationId(), 0u);
    EXPECT_EQ(provider.fstat({ QStringLiteral("/w/c") }), 0u);
    // The call list is filled as soon as fstatInBackground is entered, so an empty list shows that
    // the refresh gave up before asking, not that the query failed to start.
    provider.refreshFileStates();
    EXPECT_TRUE(provider.backgroundCalls.isEmpty());
}

TEST(SourceControlProviderTest, AnEqualStatusChangesNothingAndRaisesNoSignal)
{
    TableProvider provider;
    const QString a = QStringLiteral("/w/a");
    provider.answers.insert(a, { statOf(a, QStringLiteral("//d/a"), 4) });
    QSignalSpy changed(&provider, &SourceControlProvider::fileStatusChanged);
    QString error;
    // There is no cached status yet, so the first answer counts as a change and raises the first
    // signal.
    ASSERT_TRUE(provider.fstatNow({ a }, error)) << qPrintable(error);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toStringList(), QStringList { a });

    // Later time, other head change and head spec: the same status.
    Stat later = statOf(a, QStringLiteral("//d/a"), 4);
    later.statTime = later.statTime.addSecs(30);
    later.headChange = QStringLiteral("77");
    later.headFileSpec = QStringLiteral("//d/a#4");
    provider.answers.insert(a, { later });
    ASSERT_TRUE(provider.fstatNow({ a }, error));
    EXPECT_EQ(changed.count(), 1);
    // The cached entry isn't replaced by an equal one: the second answer carried head change 77,
    // yet the cache still has the empty one of the first.
    EXPECT_TRUE(provider.cachedFileStat(a).headChange.isEmpty());

    // Going from head revision 4 to 5 is a real difference, so the entry is replaced and the
    // signal count rises from 1 to 2.
    provider.answers.insert(a, { statOf(a, QStringLiteral("//d/a"), 5) });
    ASSERT_TRUE(provider.fstatNow({ a }, error));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(provider.cachedFileStat(a).headRevision, 5);
}

TEST(SourceControlProviderTest, TwoNewFilesInOneBlockingQueryAreBothCached)
{
    TableProvider provider;
    const QString one = QStringLiteral("/w/new1");
    const QString two = QStringLiteral("/w/new2");
    // Opened for add, unknown to the repository: no depot paths.
    for (const QString& path : { one, two }) {
        // Both statuses have the same empty depot path. If answers were matched to cache entries
        // by depot path, one file could take the other's place, so the client path has to tell
        // them apart.
        Stat added = statOf(path, {}, 0);
        added.action = Stat::Add;
        provider.answers.insert(path, { added });
        provider.addFileToFileStateCache(path);
    }
    QString error;
    ASSERT_TRUE(provider.fstatNow({ one, two }, error));
    EXPECT_EQ(provider.cachedFileStat(one).action, Stat::Add);
    EXPECT_EQ(provider.cachedFileStat(two).action, Stat::Add);
}

TEST(SourceControlProviderTest, ErrorsOfBlockingRunsReachTheCaller)
{
    TableProvider provider;
    QString error;
    // The text of an Exception reaches the caller unchanged. Any other exception type, like the
    // runtime_error below, is replaced by a fixed message, and its own text "foreign" is lost.
    provider.work = [] { throw Exception(QStringLiteral("server down")); };
    EXPECT_FALSE(provider.fstatNow({ QStringLiteral("/w/a") }, error));
    EXPECT_EQ(error, QStringLiteral("server down"));
    provider.work = [] { throw std::runtime_error("foreign"); };
    EXPECT_FALSE(provider.fstatNow({ QStringLiteral("/w/a") }, error));
    EXPECT_EQ(error,
        QStringLiteral("A source control operation has caused an unknown exception to be thrown for operation."));
    // Both runs threw before adding a status, so nothing was cached. A path without an entry reads
    // as a default status with an empty client file.
    EXPECT_EQ(provider.cachedFileStat(QStringLiteral("/w/a")).clientFile, QString());
}

TEST(SourceControlProviderTest, PlaceholdersAreStaleAtTheNextRefresh)
{
    TableProvider provider;
    const QString a = QStringLiteral("/w/a");
    provider.addFileToFileStateCache(a);
    EXPECT_EQ(provider.cachedFileStat(a).clientFile, a);
    // A table answer would have head revision 1, so the 0 shows that this is still the placeholder
    // and no query has run.
    EXPECT_EQ(provider.cachedFileStat(a).headRevision, 0);
    QSignalSpy completed(&provider, &SourceControlProvider::asyncFileOpCompleted);
    provider.updateFileStateCache();
    EXPECT_EQ(provider.fstatCalls, QStringList { a });
    ASSERT_TRUE(completed.wait(5000));
    // Now fresh: nothing to refresh.
    provider.updateFileStateCache();
    EXPECT_EQ(provider.fstatCalls.size(), 1);

    // An empty refresh list asks for every cached path in the background.
    provider.addFileToFileStateCache(QStringLiteral("/w/b"));
    provider.refreshFileStates();
    // "/w/a" was refreshed a moment ago and is asked for all the same: unlike
    // updateFileStateCache, this call doesn't go by the age of the entries.
    EXPECT_EQ(provider.backgroundCalls, QStringList { "/w/a,/w/b" });
    // Lets the background query finish before the spy and the provider are destroyed.
    ASSERT_TRUE(completed.wait(5000));
}

TEST(SourceControlProviderTest, FolderKeysEndWithASlash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    TableProvider provider;
    // The three folder calls leave one entry: both spellings lead to the key with the trailing
    // slash, and the folder that doesn't exist isn't cached.
    provider.addDirectoryToFileStateCache(folder);
    provider.addDirectoryToFileStateCache(folder + QLatin1Char('/'));
    provider.addDirectoryToFileStateCache(folder + QStringLiteral("/missing"));
    // Neither file exists on disk, yet both get an entry: the existence check is for folders only.
    // The second one shows that the listing keeps to its folder.
    provider.addFileToFileStateCache(folder + QStringLiteral("/a.xml"));
    provider.addFileToFileStateCache(QStringLiteral("/elsewhere/b.xml"));
    QStringList keys;
    for (const Stat& stat : provider.cachedFileStatsUnder(folder))
        keys.append(stat.clientFile);
    EXPECT_EQ(keys, (QStringList { folder + "/", folder + "/a.xml" }));
    EXPECT_TRUE(provider.cachedFileStatsUnder(folder + QStringLiteral("/missing")).isEmpty());

    // Only a path with its separator names the folder entry.
    provider.removeDirectoryFromFileStateCache(folder);
    // Both entries are still there, since the folder without its slash matched no key. The call
    // below, with the slash, takes the count from 2 to 1.
    EXPECT_EQ(provider.cachedFileStatsUnder(folder).size(), 2);
    provider.removeDirectoryFromFileStateCache(folder + QLatin1Char('/'));
    EXPECT_EQ(provider.cachedFileStatsUnder(folder).size(), 1);
    provider.removeFilesFromFileStateCache({ folder + QStringLiteral("/a.xml") });
    EXPECT_TRUE(provider.cachedFileStatsUnder(folder).isEmpty());
}

TEST(SourceControlProviderTest, InitializedIsReportedOnceOnTheWayToTrue)
{
    TableProvider provider;
    QSignalSpy initialized(&provider, &SourceControlProvider::initialized);
    provider.setInitialized(false);
    EXPECT_EQ(initialized.count(), 0);
    provider.setInitialized(true);
    // Repeating the same value is no change, so the count stays at 1. Going back to false further
    // down raises nothing either.
    provider.setInitialized(true);
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_TRUE(provider.isInitialized());
    provider.setInitialized(false);
    EXPECT_EQ(initialized.count(), 1);
}

TEST(SourceControlProviderTest, AQueuedRevertReportsChangedFilesFirstThenItsEnd)
{
    TableProvider provider;
    provider.changedOnRevert = QStringList { "/w/c1", "/w/c2" };
    provider.unchangedOnRevert = QStringList { "/w/u1" };
    SignalLog log(&provider);
    QSignalSpy completed(&provider, &SourceControlProvider::asyncFileOpCompleted);
    const unsigned int id = provider.revert(QStringList { "/w/" }, false);
    // The completion is the last signal of a successful run, so once it has arrived the log is
    // complete.
    ASSERT_TRUE(completed.wait(5000));
    EXPECT_EQ(log.events,
        (QStringList { "reverted /w/c1 1", "reverted /w/c2 1", "reverted /w/u1 0", "revertCompleted",
            QStringLiteral("completed %1 ").arg(id) }));
}

TEST(SourceControlProviderTest, AFailedQueuedOperationReportsItsErrorAfterItsCompletion)
{
    TableProvider provider;
    provider.work = [] { throw Exception(QStringLiteral("x")); };
    SignalLog log(&provider);
    QSignalSpy completed(&provider, &SourceControlProvider::asyncFileOpCompleted);
    const unsigned int id = provider.fstat({ QStringLiteral("/w/a") });
    // The wait returns when control is back in the event loop. The check below therefore also
    // needs the error signal to follow the completion within the same pass.
    ASSERT_TRUE(completed.wait(5000));
    EXPECT_EQ(log.events, (QStringList { QStringLiteral("completed %1 x").arg(id), "error x" }));
}

TEST(SourceControlProviderTest, OnlyARealSyncReportsSyncedFiles)
{
    TableProvider provider;
    provider.syncAdded = QStringList { "/w/added" };
    provider.syncUpdated = QStringList { "/w/updated" };
    provider.syncDeleted = QStringList { "/w/deleted" };
    SignalLog log(&provider);
    QString error;
    QStringList added, updated, deleted;
    ASSERT_TRUE(provider.syncPreview({ QStringLiteral("/w/") }, QString(), added, updated, deleted, error));
    EXPECT_EQ(added, QStringList { "/w/added" });
    // The preview filled its lists from the same data, but it ran with preview set to 1. The sync
    // below passes 0 and gives four events, all of them emitted before the call returns.
    EXPECT_TRUE(log.events.isEmpty());
    ASSERT_TRUE(provider.sync({ QStringLiteral("/w/") }, QString(), error));
    EXPECT_EQ(log.events, (QStringList { "synced /w/added", "synced /w/updated", "synced /w/deleted", "syncCompleted" }));
}

TEST(SourceControlProviderTest, DestroyingTheProviderWaitsForTheRunningOperationAndDropsQueuedOnes)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool firstEnded = false;
    QStringList ran;
    int dropped = 0;
    // Created with new so that the test decides when the destructor runs, while the locals that
    // the callbacks capture by reference still exist.
    auto* provider = new TableProvider;
    // The first query waits, on the operation thread, until the destruction has dropped the queued ones: the
    // deletion of a dropped one lets it go on. Should nothing be dropped, it goes on after ten seconds.
    provider->work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the deletion handlers below lock it and set
        // released.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        firstEnded = true;
    };
    // Made before the made callback is set, so the deletion of this query isn't counted and the
    // expected number of dropped operations is 2, not 3.
    provider->fstat({ QStringLiteral("/w/a") });
    {
        // The first query must be running, not just queued, before the others are added. Otherwise
        // the destruction could drop it like the rest and there would be no running operation to
        // wait for.
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return started; }));
    }
    // The running operation has its own copy of the earlier work, so this replaces it only for the
    // two queries still to come.
    provider->work = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ran.append(QStringLiteral("queued"));
    };
    provider->made = [&](SourceControlOperation* operation) {
        QObject::connect(operation, &QObject::destroyed, [&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++dropped;
            released = true;
            changed.notify_all();
        });
    };
    provider->fstat({ QStringLiteral("/w/b") });
    provider->fstatInBackground({ QStringLiteral("/w/c") });
    // The test must not hold the mutex here: the deletion handlers lock it while the destructor is
    // running, and both sides would block.
    delete provider;
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(firstEnded) << "the destruction returned while the running operation still ran";
    EXPECT_EQ(dropped, 2) << "both queued operations are deleted";
    EXPECT_TRUE(ran.isEmpty()) << "a queued operation ran after the destruction began";
}

TEST(SourceControlProviderTest, PathsUnderAFolderStartWithItsText)
{
    TableProvider provider;
    EXPECT_TRUE(provider.isPathUnder(QStringLiteral("/w/a/b.xml"), QStringLiteral("/w/a")));
    // Letter case counts: "/W/a/b.xml" doesn't start with "/w/a".
    EXPECT_FALSE(provider.isPathUnder(QStringLiteral("/W/a/b.xml"), QStringLiteral("/w/a")));
}

TEST(SourceControlProviderTest, RequestsOfTheBaseRefuse)
{
    SourceControlProvider provider;
    QString error;
    // Requests fail in the form that suits their kind: a blocking one returns false with an error
    // text, a queued one returns id 0, which no started operation gets, and the settings widget is
    // null.
    EXPECT_FALSE(provider.fstatNow({ QStringLiteral("/w/a") }, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(provider.fstat({ QStringLiteral("/w/a") }), 0u);
    EXPECT_EQ(provider.checkout(QStringList { "/w/a" }, true), 0u);
    EXPECT_EQ(provider.createSettingsWidget(QString(), false, false), nullptr);
}

} // namespace
