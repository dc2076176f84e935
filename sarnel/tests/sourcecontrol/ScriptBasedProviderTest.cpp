// The script-defined provider over a provider script of the test: what each request hands the
// script, and what the tool makes of the script's answers and errors.
#include "../scripting/ScriptTestSupport.h"

#include "Entity.h"
#include "Model.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "Scripting/ScriptEngineLocker.h"
#include "UndoStack.h"
#include "UnitOfWork.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

namespace {

using Stat = SourceControlFileStat;

// Every function records its name and arguments (file infos as "path|type|printed") in `log`;
// `answers[name]` is returned, or called with the arguments when it is a function.
const char* const ProviderScript = R"(
log = [];
answers = {};
function describe(value) {
    if (value instanceof Array)
        return '[' + value.map(describe).join(',') + ']';
    if (value && typeof value === 'object' && 'filePath' in value)
        return value.filePath + '|' + value.fileType + '|' + String(value);
    return typeof value + ':' + value;
}
function makeProvider(names) {
    var provider = {};
    names.forEach(function(name) {
        provider[name] = function() {
            var args = Array.prototype.slice.call(arguments);
            log.push(name + '(' + args.map(describe).join(' ') + ')');
            var answer = answers[name];
            if (typeof answer === 'function')
                return answer.apply(this, args);
            return answer === undefined ? [] : answer;
        };
    });
    return provider;
}
var all = ['fstat', 'checkout', 'rename', 'remove', 'revert', 'lock', 'unlock', 'print', 'pendingChanges',
    'syncPreview', 'sync', 'resolve', 'identifyLocalChanges', 'checkin', 'findFiles', 'setProjectRoot', 'separator',
    'repositoryPathPrefix', 'settingsUIDefinition', 'deserializeSettings', 'serializeSettings'];
sarnel.sourceControl.registerProvider('Test', makeProvider(all));
try {
    sarnel.sourceControl.registerProvider('Partial', makeProvider(all.slice(1)));
} catch (error) {
    partialRefused = String(error);
}
)";

// Takes the user's place in a merge. It records the three paths of each question and answers by
// bare file name, so a test need not repeat the folder; a file without an entry gets -1.
class Resolver : public SourceControlConflictResolver
{
public:
    QList<QPair<Stat, Stat>> collectConflicts(const QList<Stat>&) override { return {}; }
    int resolveConflict(const QString& path, const QString& basePath, const QString& headPath, const Stat&) override
    {
        asked.append(QStringList { path, basePath, headPath }.join(QLatin1Char(' ')));
        return answers.value(QFileInfo(path).fileName(), -1);
    }
    QHash<QString, int> answers;
    QStringList asked;
};

// Gives every path a type other than Auto, so a Binary in the log can only have come from the
// resolver.
class BinaryTypes : public SourceControlFileTypeResolver
{
public:
    SourceControlFileType::Type fileType(const QString&) const override { return SourceControlFileType::Binary; }
};

// Each provider has a script environment of its own, and `log` and `answers` live in there. A test
// sets the answers with run(), calls the provider, and reads with log() what reached the script.
class ScriptBasedProviderTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        // Before the model is read, so that it makes the provider class.
        registerScriptBasedProviderClass();
        ScriptProjectTest::SetUp();
        ASSERT_TRUE(work.isValid());
        // The script has to be on disk before make(), because naming the provider loads it and
        // looks up 'Test' among what it registers.
        QDir().mkpath(userScripts().path());
        writeFile(userScripts(), QStringLiteral("test.sc.js"), QString::fromUtf8(ProviderScript));
        provider = make(QStringLiteral("Test"));
    }
    void TearDown() override
    {
        // The providers were initialized with an entity of the data set's model, so they are
        // released before the base class tears down.
        held.clear();
        ScriptProjectTest::TearDown();
    }

    // The returned pointer does not own the provider; `held` does. After held.clear() the pointer
    // must not be used, which is why the tests that clear it also reset `provider`.
    ScriptBasedProvider* make(const QString& name)
    {
        auto* made = new ScriptBasedProvider;
        held.append(ManagedObjectPtr(made));
        made->initialize(dataSet->model()->entity(QStringLiteral("ScriptBasedProvider")), QUuid::createUuid(), Entity::Generic);
        // Binding it built its script environment.
        made->setName(name);
        return made;
    }

    // Evaluates the script in the environment of the given provider, or of the fixture's own when
    // none is given, and returns the result as text. The engine is locked meanwhile because queued
    // operations run in it on another thread. An uncaught exception comes back as text starting
    // with "throw: ".
    QString run(const QString& script, ScriptBasedProvider* on = nullptr)
    {
        ScriptSystem* system = (on ? on : provider)->scriptSystem();
        ScriptEngineLocker locker(system);
        const QScriptValue value = system->engine()->evaluate(script);
        if (system->engine()->hasUncaughtException()) {
            const QString error = system->engine()->uncaughtException().toString();
            // Cleared here, or the next evaluation would start with this exception still pending.
            system->engine()->clearExceptions();
            return QStringLiteral("throw: ") + error;
        }
        return value.toString();
    }
    // Reading also empties the log, so each call returns what was logged since the last one. A
    // test can therefore call it just to drop earlier entries.
    QStringList log()
    {
        const QString text = run(QStringLiteral("log.join('\\n')"));
        run(QStringLiteral("log = []"));
        // Splitting an empty text would give a list with one empty entry, so no calls are turned
        // into an empty list by hand.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QString path(const QString& name) const { return QDir(work.path()).filePath(name); }
    // Makes an empty file, closed when the local QFile goes. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QString makeFile(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    QTemporaryDir work;
    QList<ManagedObjectPtr> held;
    ScriptBasedProvider* provider = nullptr;
};

} // namespace

TEST_F(ScriptBasedProviderTest, AProviderWithoutEveryFunctionIsRefusedAndItsProviderDoesNothing)
{
    // The partial provider lacks 'fstat', the first name in the list, so registering it throws and
    // the script keeps the text of the error.
    EXPECT_TRUE(run(QStringLiteral("partialRefused")).contains(QStringLiteral("implements all the functions")));
    ScriptBasedProvider* partial = make(QStringLiteral("Partial"));
    // Filled beforehand, so the empty string after the call shows that the call itself cleared it.
    QString error = QStringLiteral("before");
    EXPECT_TRUE(partial->fstatNow({ path(QStringLiteral("a.txt")) }, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(partial->separator(), QStringLiteral("/"));
    EXPECT_EQ(partial->repositoryPathPrefix(), QString());
    EXPECT_EQ(partial->createSettingsWidget(work.path(), false, false), nullptr);
    // Asked in the environment of the partial provider, not in that of 'Test'. The 0 also shows
    // that the script was loaded there, since a missing `log` would give a "throw: " text.
    EXPECT_EQ(run(QStringLiteral("log.length"), partial), QStringLiteral("0"));
}

TEST_F(ScriptBasedProviderTest, PathsReachTheScriptAsFileInfosThatPrintAsTheirPath)
{
    QDir(work.path()).mkdir(QStringLiteral("folder"));
    const QString folder = path(QStringLiteral("folder"));
    const QString missing = path(QStringLiteral("missing.txt"));
    QString error;
    // The folder is asked for with and without its final slash, and both reach the script with
    // one. The file that does not exist is passed on too, with its path unchanged.
    ASSERT_TRUE(provider->fstatNow({ folder, folder + QLatin1Char('/'), missing }, error)) << qPrintable(error);
    EXPECT_EQ(log(), QStringList { QStringLiteral("fstat([%1/|Auto|%1/,%1/|Auto|%1/,%2|Auto|%2])").arg(folder, missing) });

    // One path is an array of one; the project's file type is passed on.
    BinaryTypes binary;
    provider->setFileTypeResolver(&binary);
    ASSERT_TRUE(provider->checkout(missing, true, error));
    EXPECT_EQ(log(), QStringList { QStringLiteral("checkout([%1|Binary|%1] boolean:true)").arg(missing) });
    // The resolver is a local of this test and the provider outlives it, so it is taken off again.
    provider->setFileTypeResolver(nullptr);

    // Printing takes plain values, never file infos.
    QString target;
    // The target is made up of the folder, the file name and the revision: missing.txt at revision
    // 4 becomes missing.txt#4.
    ASSERT_TRUE(provider->printRevision(missing, 4, work.path(), target, error));
    EXPECT_EQ(target, path(QStringLiteral("missing.txt#4")));
    EXPECT_EQ(log(), QStringList { QStringLiteral("print(string:%1 number:4 string:%2)").arg(missing, target) });
}

TEST_F(ScriptBasedProviderTest, ReturnedStatObjectsBecomeCachedStatuses)
{
    const QString file = makeFile(QStringLiteral("Door.xml"));
    run(QStringLiteral("answers.fstat = [{ depotFile: '//depot/Door.xml', clientFile: '%1', headRevision: '7', action: 3,"
                       " otherUserStats: [{ otherUser: 'ann', otherLocked: true }, { otherUser: 'bob', otherAction: 2 }] },"
                       " { depotFile: '//depot/New.xml' }]")
            .arg(file));
    QString error;
    ASSERT_TRUE(provider->fstatNow({ file }, error)) << qPrintable(error);
    // The conversions to follow: the head revision arrives as the string '7' and becomes the
    // number 7, action 3 is Edit, and otherAction 2 is Delete. The lock belongs to ann, so it
    // shows in her entry and not in the file's own `locked`.
    const Stat stat = provider->cachedFileStat(file);
    EXPECT_EQ(stat.depotFile, QStringLiteral("//depot/Door.xml"));
    EXPECT_EQ(stat.headRevision, 7);
    EXPECT_EQ(stat.action, int(Stat::Edit));
    EXPECT_FALSE(stat.locked);
    ASSERT_EQ(stat.otherUserStats.size(), 2);
    EXPECT_EQ(stat.otherUserStats[0].otherUser, QStringLiteral("ann"));
    EXPECT_TRUE(stat.otherUserStats[0].otherLocked);
    EXPECT_EQ(stat.otherUserStats[1].otherUser, QStringLiteral("bob"));
    EXPECT_EQ(stat.otherUserStats[1].otherAction, int(Stat::Delete));

    // The client path is cleaned on the way in: sub/../Door.xml becomes Door.xml, though there is
    // no folder sub. That way a status is found under the path the tool uses. An absent client
    // path stays empty.
    const Stat parsed = ScriptBasedProvider::fileStatFromMap({ { QStringLiteral("clientFile"), path(QStringLiteral("sub/../Door.xml")) } });
    EXPECT_EQ(parsed.clientFile, file);
    EXPECT_EQ(ScriptBasedProvider::fileStatFromMap({}).clientFile, QString());
}

TEST_F(ScriptBasedProviderTest, AThrowIsTheErrorAndANonArrayAnswerIsNothing)
{
    const QString file = makeFile(QStringLiteral("Door.xml"));
    QSignalSpy statuses(provider, &SourceControlProvider::fileStatusChanged);
    run(QStringLiteral("answers.fstat = function() { throw new Error('server down'); }"));
    QString error;
    EXPECT_FALSE(provider->fstatNow({ file }, error));
    // A thrown Error object prints with its "Error: " prefix, while a thrown string, as in the
    // checkout below, is the message as it stands.
    EXPECT_EQ(error, QStringLiteral("Error: server down"));

    // The next call starts clean; an object instead of an array gives no stats and no error.
    run(QStringLiteral("answers.fstat = { depotFile: '//depot/Door.xml', clientFile: '%1' }").arg(file));
    EXPECT_TRUE(provider->fstatNow({ file }, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(provider->cachedFileStat(file).depotFile, QString());

    // A failed one-file checkout of a file nobody opened names the file; one already open does not.
    run(QStringLiteral("answers.checkout = function() { throw 'locked by ann'; }"));
    EXPECT_FALSE(provider->checkout(file, false, error));
    EXPECT_EQ(error, QStringLiteral("Failed to checkout/add \"%1\". locked by ann").arg(file));
    Stat open;
    open.clientFile = file;
    open.depotFile = QStringLiteral("//d");
    open.action = Stat::Edit;
    // Called by name through the meta-object system. The provider lives in this thread, so the
    // call runs directly and the status is cached before the next checkout.
    QMetaObject::invokeMethod(provider, "updateFileStatus", Q_ARG(SourceControlFileStat, open));
    EXPECT_FALSE(provider->checkout(file, false, error));
    EXPECT_EQ(error, QStringLiteral("locked by ann"));
}

TEST_F(ScriptBasedProviderTest, SyncPrintsMergeCopiesAndSortsTheResolverAnswersIntoThreeLists)
{
    const QString one = makeFile(QStringLiteral("one.xml"));
    const QString two = makeFile(QStringLiteral("two.xml"));
    QDir(work.path()).mkdir(QStringLiteral("merge"));
    const QString merge = path(QStringLiteral("merge"));
    // one.xml is open for edit (3) at revision 3 while the head is 5, so it has two revisions to
    // merge. two.xml is an add (1) with no revisions at all.
    run(QStringLiteral("answers.sync = [{ depotFile: '//d/one.xml', clientFile: '%1' }];"
                       "answers.pendingChanges = [{ depotFile: '//d/one.xml', clientFile: '%1', action: 3, baseRevision: 3,"
                       " haveRevision: 3, headRevision: 5 }, { depotFile: '//d/two.xml', clientFile: '%2', action: 1 }]")
            .arg(one, two));
    Resolver resolver;
    // The answer picks the list handed to the script's resolve: 2 puts one.xml in the third list,
    // 1 puts two.xml in the first, and the second stays empty.
    resolver.answers = { { QStringLiteral("one.xml"), 2 }, { QStringLiteral("two.xml"), 1 } };
    provider->setConflictResolver(&resolver);
    QSignalSpy synced(provider, &SourceControlProvider::fileSynced);
    QSignalSpy completed(provider, &SourceControlProvider::syncCompleted);
    QString error;
    ASSERT_TRUE(provider->sync({ one, two }, merge, error)) << qPrintable(error);
    // Cleared because the resolver is a local; the two syncs further down run without one.
    provider->setConflictResolver(nullptr);

    const QString base = QDir(merge).filePath(QStringLiteral("one.xml#3"));
    const QString head = QDir(merge).filePath(QStringLiteral("one.xml#5"));
    // The copies are printed before resolve, as the resolver is given their paths. The base copy
    // is asked for by client path and the head copy by depot path. two.xml has no revisions to
    // print, so it adds no print call.
    EXPECT_EQ(log(),
        (QStringList { QStringLiteral("sync([%1|Auto|%1,%2|Auto|%2])").arg(one, two),
            QStringLiteral("pendingChanges([%1|Auto|%1,%2|Auto|%2])").arg(one, two),
            QStringLiteral("print(string:%1 number:3 string:%2)").arg(one, base),
            QStringLiteral("print(string://d/one.xml number:5 string:%1)").arg(head),
            QStringLiteral("resolve([%2|Auto|%2] [] [%1|Auto|%1])").arg(one, two) }));
    // The operation's stats have no fixed order: each file is asked about once.
    EXPECT_EQ(resolver.asked.size(), 2);
    EXPECT_TRUE(resolver.asked.contains(QStringList({ one, base, head }).join(QLatin1Char(' '))));
    // Two files were asked for, but the script's sync answer names only one.xml, and the signal
    // follows the answer.
    ASSERT_EQ(synced.size(), 1);
    EXPECT_EQ(synced[0][0].toString(), one);
    EXPECT_EQ(completed.size(), 1);

    // Copies already there are not printed again; without a folder none are made.
    QFile(base).open(QIODevice::WriteOnly);
    QFile(head).open(QIODevice::WriteOnly);
    ASSERT_TRUE(provider->sync({ one }, merge, error));
    EXPECT_TRUE(log().filter(QStringLiteral("print(")).isEmpty());
    ASSERT_TRUE(provider->sync({ one }, QString(), error));
    EXPECT_TRUE(log().filter(QStringLiteral("print(")).isEmpty());
}

TEST_F(ScriptBasedProviderTest, LocalChangesAreLookedForInEveryFolderBelowTheOnesAsked)
{
    QDir(work.path()).mkpath(QStringLiteral("a/b/c"));
    const QString file = makeFile(QStringLiteral("loose.txt"));
    // Connected before the request, so the completion cannot be missed. The operation runs in the
    // background and is matched to its request by the returned id, where 0 would mean that none
    // was started.
    QSignalSpy done(provider, &SourceControlProvider::asyncFileOpCompleted);
    const unsigned int id = provider->identifyLocalChanges({ path(QStringLiteral("a")), file });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(done[0][0].toUInt(), id);
    const QString a = path(QStringLiteral("a"));
    // Folders and loose files reach the script as two separate arrays. The one folder asked about,
    // a, becomes three: a, a/b and a/b/c.
    EXPECT_EQ(log(),
        QStringList { QStringLiteral("identifyLocalChanges([%1/|Auto|%1/,%1/b/|Auto|%1/b/,%1/b/c/|Auto|%1/b/c/] [%2|Auto|%2])")
                          .arg(a, file) });
}

TEST_F(ScriptBasedProviderTest, TheSettingsPanelShowsTheScriptsStatusForItsProviderOnly)
{
    run(QStringLiteral("answers.settingsUIDefinition = { widgetType: 2, text: 'Server' };"
                       "answers.serializeSettings = 'server=main'"));
    std::unique_ptr<SourceControlSettingsWidget> panel(provider->createSettingsWidget(work.path(), false, false));
    ASSERT_NE(panel, nullptr);
    // The script learns the project root before any other call made while the panel is built.
    EXPECT_EQ(log().first(), QStringLiteral("setProjectRoot(string:%1)").arg(work.path()));
    auto* label = static_cast<ScriptSourceControlSettingsWidget*>(panel.get())->warningLabel();
    QSignalSpy changed(panel.get(), &SourceControlSettingsWidget::settingsChanged);
    QString message;

    run(QStringLiteral("sarnel.sourceControl.setProviderStatus('Other', 'not mine')"));
    // isHidden() is asked instead of isVisible(), because the panel itself is never shown and a
    // child of an unshown window does not count as visible.
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(changed.size(), 0);

    // The status is trimmed, and the trimmed text serves twice: as the warning in the panel and as
    // the reason why validation fails.
    run(QStringLiteral("sarnel.sourceControl.setProviderStatus('Test', '  Log in first  ')"));
    EXPECT_EQ(label->text(), QStringLiteral("Log in first"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(panel->validateSettings(message));
    EXPECT_EQ(message, QStringLiteral("Log in first"));

    // An empty status takes the warning back. Validation passes again and clears the message left
    // by the failed one.
    run(QStringLiteral("sarnel.sourceControl.setProviderStatus('Test', '')"));
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(panel->validateSettings(message));
    EXPECT_EQ(message, QString());

    // Applying the panel stores what the script's serializeSettings returns as the provider's
    // settings.
    EXPECT_TRUE(panel->apply());
    EXPECT_EQ(provider->settings(), QStringLiteral("server=main"));
}

TEST_F(ScriptBasedProviderTest, AProviderDestroyedWithQueuedOperationsStopsItsThreadFirst)
{
    // Each call runs a while, so the provider goes while one runs and others wait.
    run(QStringLiteral("answers.fstat = function(files) { var until = Date.now() + 20; while (Date.now() < until) {} return []; }"));
    // Every call returns its id at once while the script needs about 20 ms for each, so the later
    // ones pile up behind the first.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(provider->fstat({ path(QStringLiteral("f%1.txt").arg(i)) }), 0u);
    // Turns null by itself when the script system is destroyed, which makes its end visible after
    // the provider is gone.
    QPointer<ScriptSystem> system(provider->scriptSystem());
    // Waits for the first logged call, so the provider is not destroyed before the thread has
    // begun its work. The tries are limited so that a thread that never starts fails the test
    // instead of hanging it.
    for (int tries = 0; tries < 500 && run(QStringLiteral("log.length")) == QStringLiteral("0"); ++tries)
        QThread::msleep(1);
    ASSERT_NE(run(QStringLiteral("log.length")), QStringLiteral("0")) << "the first call never started";
    // Drops the last hold on the provider. The script system must be gone once this returns, so
    // the thread has to be stopped within it; a call still running would otherwise go on in a
    // destroyed engine.
    held.clear();
    provider = nullptr;
    EXPECT_TRUE(system.isNull());
}

TEST_F(ScriptBasedProviderTest, ARevertReportsTheFilesItChangedAndWrapsOnlyAFullRevertsError)
{
    const QString kept = makeFile(QStringLiteral("kept.xml"));
    const QString back = makeFile(QStringLiteral("back.xml"));
    // kept.xml is still open for edit (3) after the revert, while back.xml has no action left (0).
    run(QStringLiteral("answers.revert = [{ depotFile: '//d/kept.xml', clientFile: '%1', action: 3, isMapped: true },"
                       " { depotFile: '//d/back.xml', clientFile: '%2', action: 0, isMapped: true }]")
            .arg(kept, back));
    QSignalSpy reverted(provider, &SourceControlProvider::fileReverted);
    QSignalSpy completed(provider, &SourceControlProvider::revertCompleted);
    QString error;
    // Unchanged only: a file still open is no revert; the reverted one's content did not change.
    ASSERT_TRUE(provider->revert(kept, true, error));
    ASSERT_EQ(reverted.size(), 1);
    EXPECT_EQ(reverted[0][0].toString(), back);
    EXPECT_FALSE(reverted[0][1].toBool());
    EXPECT_EQ(completed.size(), 1);
    // A full revert reports every returned file, changed when it is back to no action.
    ASSERT_TRUE(provider->revert(kept, false, error));
    // One signal from the first revert plus two from this one; the loop below therefore starts at
    // index 1.
    ASSERT_EQ(reverted.size(), 3);
    // Gathered by path, so the comparison does not depend on the order of the signals.
    QHash<QString, bool> changed;
    for (int i = 1; i < 3; ++i)
        changed.insert(reverted[i][0].toString(), reverted[i][1].toBool());
    EXPECT_EQ(changed, (QHash<QString, bool> { { back, true }, { kept, false } }));

    run(QStringLiteral("answers.revert = function() { throw 'busy'; }"));
    EXPECT_FALSE(provider->revert(kept, true, error));
    EXPECT_EQ(error, QStringLiteral("busy"));
    EXPECT_FALSE(provider->revert(kept, false, error));
    EXPECT_EQ(error, QStringLiteral("Failed to revert \"%1\". busy").arg(kept));
    // Two reverts that worked and two that failed, one completion each.
    EXPECT_EQ(completed.size(), 4) << "a failed revert completes too";
}

TEST_F(ScriptBasedProviderTest, PendingChangesSortTheFilesAndLockingAddsTheProjectFileAsTheSubmitKey)
{
    const QString added = path(QStringLiteral("a.xml"));
    const QString edited = path(QStringLiteral("e.xml"));
    const QString moved = path(QStringLiteral("m.xml"));
    const QString project = path(QStringLiteral("Game.zsproj"));
    // Action 1 goes to the adds and 3 to the edits, while 6 lands in none of the three lists. Only
    // the edited file is marked as locked.
    run(QStringLiteral("answers.pendingChanges = [{ depotFile: '//a', clientFile: '%1', action: 1 },"
                       " { depotFile: '//e', clientFile: '%2', action: 3, locked: true }, { depotFile: '//m', clientFile: '%3', action: 6 }]")
            .arg(added, edited, moved));
    QStringList adds, edits, deletes;
    QString error;
    ASSERT_TRUE(provider->pendingChanges({ work.path() }, adds, edits, deletes, error));
    EXPECT_EQ(adds, QStringList { added });
    EXPECT_EQ(edits, QStringList { edited });
    EXPECT_TRUE(deletes.isEmpty()) << "a reverted move is in no list";
    // Drops the calls logged so far, so that what follows comes from the locking alone.
    log();

    ASSERT_TRUE(provider->lockPendingChanges({ work.path() }, {}, project, true, error));
    // Every pending file but the added ones (in the answer's order, which is not fixed), then
    // the project file.
    const QString locked = log().last();
    // One arg() call fills both places of %1, so a single path gives the whole printed file info.
    const QString info = QStringLiteral("%1|Auto|%1");
    EXPECT_TRUE(locked == QStringLiteral("lock([%1,%2,%3])").arg(info.arg(edited), info.arg(moved), info.arg(project))
        || locked == QStringLiteral("lock([%1,%2,%3])").arg(info.arg(moved), info.arg(edited), info.arg(project)))
        << qPrintable(locked);
    // The lock taken on the project file is remembered in its cached status as an action of its
    // own.
    EXPECT_EQ(provider->cachedFileStat(project).action, int(Stat::SubmitKeyLock));
    // The edited file is the one pending file the script reports as locked. Named in the second
    // argument, it is left out of the unlock call, which takes the project file alone.
    ASSERT_TRUE(provider->unlockPendingChanges({ work.path() }, { edited }, project, error));
    EXPECT_EQ(log().last(), QStringLiteral("unlock([%1|Auto|%1])").arg(project));

    // With nothing pending the request fails before the script's lock is reached, so the project
    // file is not locked on its own either.
    run(QStringLiteral("answers.pendingChanges = []"));
    EXPECT_FALSE(provider->lockPendingChanges({ work.path() }, {}, project, true, error));
    EXPECT_EQ(error, QStringLiteral("No pending changes"));
    EXPECT_TRUE(log().filter(QStringLiteral("lock(")).isEmpty());
}

TEST_F(ScriptBasedProviderTest, AReopenedProjectBringsItsProviderBackSetUpWithItsStoredSettings)
{
    const QString projectFile = path(QStringLiteral("Game/Game.kavro"));
    ASSERT_TRUE(dataSet->saveAs(projectFile));
    // Stored before the provider is attached, so the first reading of the settings already finds
    // this value.
    provider->setPropertyValue("settings", QStringLiteral("server=alpha"));
    dataSet->setSourceControlProvider(provider);
    // Mapped in the depot, so that the save keeps the provider.
    dataSet->setLocationInDepot(QStringLiteral("//depot/Game"));
    // A provider attached to the project reads its settings once, from the event loop.
    EXPECT_TRUE(log().filter(QStringLiteral("deserializeSettings")).isEmpty());
    // Delivers the waiting events at once, among them the one that reads the settings.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log().filter(QStringLiteral("deserializeSettings")),
        QStringList { QStringLiteral("deserializeSettings(string:server=alpha)") });
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(log().filter(QStringLiteral("deserializeSettings")).isEmpty()) << "once";
    ASSERT_TRUE(dataSet->unitOfWork()->save());
    // The provider and the first data set are both gone before the file is opened again, so what
    // comes back can only have been read from the saved project.
    held.clear();
    provider = nullptr;
    dataSet.reset();

    WorkspaceDataSet reopened(projectFile, nullptr);
    auto* back = qobject_cast<ScriptBasedProvider*>(reopened.currentSourceControlProvider());
    ASSERT_NE(back, nullptr) << "the project is bound to the script's provider again";
    EXPECT_EQ(back->name(), QStringLiteral("Test"));
    EXPECT_TRUE(back->isInitialized());
    ASSERT_NE(back->scriptSystem(), nullptr);
    // log() would ask the fixture's `provider`, which is null by now, so the new provider is named
    // here. This way of reading does not empty the log, so the count of 1 further down covers the
    // opening and the event loop together.
    const QStringList read = QStringList(run(QStringLiteral("log.join('\\n')"), back).split(QLatin1Char('\n')))
                                 .filter(QStringLiteral("deserializeSettings"));
    // No events were sent since the project was reopened: here the settings are read while it
    // opens, not from the event loop as after attaching a provider.
    EXPECT_EQ(read, QStringList { QStringLiteral("deserializeSettings(string:server=alpha)") });
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QStringList(run(QStringLiteral("log.join('\\n')"), back).split(QLatin1Char('\n')))
                  .filter(QStringLiteral("deserializeSettings"))
                  .size(),
        1)
        << "not again from the event loop";
    EXPECT_FALSE(reopened.unitOfWork()->hasUncommittedWork()) << "opening leaves the project unmodified";
    EXPECT_EQ(reopened.undoStack()->count(), 0);
}
