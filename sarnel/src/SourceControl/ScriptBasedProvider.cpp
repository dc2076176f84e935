/*
 * Turns provider requests into calls of script functions along two routes. callDirect() locks the
 * script engine on the calling thread and gives back the script's value, while runWaiting() and
 * queue() wrap the call in a ScriptProviderOperation, which takes the lock in execute() and leaves
 * stats and an error text. The waiting methods build on these, chain several script functions
 * where one isn't enough, and read the outcome from the stats or from cachedFileStat().
 * didInitialize() has to run first, since it creates the script system that both routes use.
 */
#include "SourceControl/ScriptBasedProvider.h"

#include "AppStyleProperties.h"
#include "ModelManager.h"
#include "Framework/PathUtilities.h"
#include "ScriptSystem.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/SourceControlScriptable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaEnum>
#include <QScriptEngine>
#include <QVBoxLayout>

namespace {

using Stat = SourceControlFileStat;

// The scriptable is looked up among the engine's child objects, so null stands for a missing
// engine as well as for an engine without one, and callers need just one test.
SourceControlScriptable* sourceControlScriptable(QScriptEngine* engine)
{
    return engine ? engine->findChild<SourceControlScriptable*>() : nullptr;
}

// Delete isn't counted here, because the one caller, checkout(), asks whether the file is open in
// a form that can be edited.
bool isOpened(int action)
{
    return action == Stat::Add || action == Stat::Edit || action == Stat::MovedTo || action == Stat::MovedFrom
        || action == Stat::MoveEdit;
}

// Puts the revision into the file name, so copies of several revisions can share a folder: folder
// "/m", file "a.txt" and revision 3 give "/m/a.txt#3". sync() relies on this to tell which copies
// it already has.
QString revisionCopy(const QString& folder, const QString& fileName, int revision)
{
    return QDir(folder).filePath(QStringLiteral("%1#%2").arg(fileName).arg(revision));
}

} // namespace

// Name, function and arguments are copied, so the call doesn't depend on the caller's variables
// when it runs later. The script system is only borrowed and must outlive the operation.
ScriptProviderOperation::ScriptProviderOperation(const QString& providerName, const QString& functionName,
    const QVariantList& arguments, SourceControlScriptSystem* scriptSystem)
    : mProviderName(providerName)
    , mFunctionName(functionName)
    , mArguments(arguments)
    , mScriptSystem(scriptSystem)
{
}

void ScriptProviderOperation::execute()
{
    if (!mScriptSystem) {
        setError(QString());
        return;
    }
    // Held until the method returns, so the call, the conversion of its result and the reading of
    // its exception happen under one lock.
    ScriptEngineLocker locker(mScriptSystem);
    QScriptEngine* engine = locker.engine();
    SourceControlScriptable* scriptable = sourceControlScriptable(engine);
    const QVariant result
        = scriptable ? scriptable->callProviderFunction(mProviderName, mFunctionName, mArguments) : QVariant();
    // After a throw the result is the thrown value; only a list gives stats.
    for (const QVariant& element : result.type() == QVariant::List ? result.toList() : QVariantList())
        addModifiedFileStat(ScriptBasedProvider::fileStatFromMap(element.toMap()));
    // The exception text has to be read before clearExceptions() drops it. Clearing matters
    // because the engine is shared by later calls, which would otherwise find this call's
    // exception and report it as their own.
    const QString error = engine && engine->hasUncaughtException() ? engine->uncaughtException().toString() : QString();
    if (engine)
        engine->clearExceptions();
    setError(error);
}

// The function-local static runs its initializer once, even with calls from several threads, so
// calling this again registers nothing further.
void registerScriptBasedProviderClass()
{
    static const bool registered = [] {
        ModelManager::registerManagedObjectMetaObject(&ScriptBasedProvider::staticMetaObject);
        return true;
    }();
    (void)registered;
}

ScriptBasedProvider::ScriptBasedProvider() = default;

ScriptBasedProvider::~ScriptBasedProvider()
{
    // The operation thread stops before the engine it calls into goes.
    setOperationDelegate(nullptr);
    // Operations hold the script system as a raw pointer, so it may go only after the delegate is
    // removed above.
    mScriptSystem.reset();
}

// The name is also the key by which calls find the script's provider object. An operation copies
// it when created, so after setName() new calls use the new name while those already queued keep
// the old one.
QString ScriptBasedProvider::name() const { return stringPropertyValue("name"); }

void ScriptBasedProvider::setName(const QString& name) { setPropertyValue("name", name); }

QString ScriptBasedProvider::settings() const { return stringPropertyValue("settings"); }

// The scripts are loaded before the provider is marked initialized, so whoever sees the flag set
// finds the script functions in place.
void ScriptBasedProvider::didInitialize()
{
    initializeProvider();
    mScriptSystem = std::make_unique<SourceControlScriptSystem>(dataSet());
    mScriptSystem->reloadScripts();
    setInitialized(true);
}

// Counterpart of serializeSettings(): the string that the script returned there is handed back to
// it here. Without a script system callDirect() returns at once and the settings don't reach the
// script, so didInitialize() has to come first.
void ScriptBasedProvider::didLoad() { callDirect(QStringLiteral("deserializeSettings"), { settings() }); }

// Runs the function at once and waits for the engine lock if it is taken, so a long script call on
// the operation thread can hold up the caller. The result is an invalid QVariant when there is no
// script system or no scriptable; toString() turns that into an empty string.
QVariant ScriptBasedProvider::callDirect(const QString& function, const QVariantList& arguments) const
{
    if (!mScriptSystem)
        return {};
    ScriptEngineLocker locker(mScriptSystem.get());
    SourceControlScriptable* scriptable = sourceControlScriptable(locker.engine());
    return scriptable ? scriptable->callProviderFunction(name(), function, arguments) : QVariant();
}

void ScriptBasedProvider::setProjectRoot(const QString& path) { callDirect(QStringLiteral("setProjectRoot"), { path }); }

// The script's provider object holds the current settings; this replaces the stored property with
// the form it returns, which didLoad() passes back later.
void ScriptBasedProvider::serializeSettings()
{
    setPropertyValue("settings", callDirect(QStringLiteral("serializeSettings")));
}

QString ScriptBasedProvider::repositoryPathPrefix() const
{
    return callDirect(QStringLiteral("repositoryPathPrefix")).toString();
}

// Cuts the script's answer to one character: "::" gives ":", and an empty or missing answer gives
// "/".
QString ScriptBasedProvider::separator() const
{
    const QString text = callDirect(QStringLiteral("separator")).toString();
    return text.isEmpty() ? QStringLiteral("/") : text.left(1);
}

QVariant ScriptBasedProvider::fileInfoList(const QStringList& paths) const
{
    const QMetaEnum types = QMetaEnum::fromType<SourceControlFileType::Type>();
    QVariantList infos;
    for (const QString& path : paths) {
        QVariantMap info;
        // The folder test looks at the disk, so an existing folder "/w/art" becomes "/w/art/",
        // "/w/art/" stays as it is, and a path that doesn't exist is passed on like a file.
        const bool folder = QFileInfo(path).isDir() && !path.endsWith(QLatin1Char('/'));
        info.insert(QStringLiteral("filePath"), folder ? path + QLatin1Char('/') : path);
        SourceControlFileTypeResolver* resolver = fileTypeResolver();
        // The type goes to the script as the enumerator's name, such as "Text", not as its number.
        // Without a resolver each path is "Auto".
        info.insert(QStringLiteral("fileType"),
            resolver ? QString::fromLatin1(types.valueToKey(resolver->fileType(path))) : QStringLiteral("Auto"));
        info.insert(QStringLiteral("__proto__"), QStringLiteral("sarnel.sourceControl.fileInfo"));
        infos.append(info);
    }
    return infos;
}

SourceControlFileStat ScriptBasedProvider::fileStatFromMap(const QVariantMap& map)
{
    Stat stat;
    stat.depotFile = map.value(QStringLiteral("depotFile")).toString();
    stat.movedFile = map.value(QStringLiteral("movedFile")).toString();
    const QString client = map.value(QStringLiteral("clientFile")).toString();
    // An empty path stays empty and skips the case correction. For the others the corrected case
    // matters, because methods such as lockPendingChanges() compare this path with project paths
    // as exact strings.
    stat.clientFile = client.isEmpty() ? client : correctPathCase(client);
    stat.headRevision = map.value(QStringLiteral("headRevision")).toInt();
    // A missing field becomes 0, which syncPreview() reads as a file that isn't held locally yet.
    stat.haveRevision = map.value(QStringLiteral("haveRevision")).toInt();
    stat.baseRevision = map.value(QStringLiteral("baseRevision")).toInt();
    stat.headAction = map.value(QStringLiteral("headAction")).toInt();
    stat.action = map.value(QStringLiteral("action")).toInt();
    stat.headChange = map.value(QStringLiteral("headChange")).toString();
    stat.locked = map.value(QStringLiteral("locked")).toBool();
    stat.isMapped = map.value(QStringLiteral("isMapped")).toBool();
    stat.hasUnresolvedConflicts = map.value(QStringLiteral("hasUnresolvedConflicts")).toBool();
    for (const QVariant& element : map.value(QStringLiteral("otherUserStats")).toList()) {
        const QVariantMap other = element.toMap();
        Stat::OtherUserStat entry;
        entry.otherUser = other.value(QStringLiteral("otherUser")).toString();
        entry.otherAction = other.value(QStringLiteral("otherAction")).toInt();
        entry.otherLocked = other.value(QStringLiteral("otherLocked")).toBool();
        entry.otherChangelist = other.value(QStringLiteral("otherChangelist")).toString();
        stat.otherUserStats.append(entry);
    }
    return stat;
}

// The new operation has no parent, so the caller must take charge of it: runWaiting() and the
// waiting revert() hold it in a unique_ptr, the others pass it to startOperation() or
// runOperationAndDelete().
ScriptProviderOperation* ScriptBasedProvider::operation(const QString& function, const QVariantList& arguments) const
{
    return new ScriptProviderOperation(name(), function, arguments, mScriptSystem.get());
}

// An empty return means success. The stats are copied out before the operation is destroyed; they
// replace the caller's list and are filled after a failure too, so callers check the text first.
QString ScriptBasedProvider::runWaiting(const QString& function, const QVariantList& arguments, QList<SourceControlFileStat>* stats)
{
    std::unique_ptr<ScriptProviderOperation> call(operation(function, arguments));
    runOperation(call.get());
    if (stats)
        *stats = call->modifiedFileStats();
    return call->errorText();
}

unsigned int ScriptBasedProvider::queue(const QString& function, const QVariantList& arguments, bool inBackground)
{
    return startOperation(operation(function, arguments), inBackground);
}

// The error is overwritten on success as well, so a text left there by an earlier step is cleared.
bool ScriptBasedProvider::print(const QString& path, int revision, const QString& targetPath, QString& error)
{
    error = runWaiting(QStringLiteral("print"), { path, revision, targetPath });
    return error.isEmpty();
}

SourceControlSettingsWidget* ScriptBasedProvider::createSettingsWidget(const QString& projectPath, bool editCopy, bool browseMode)
{
    if (!mScriptSystem)
        return nullptr;
    // setProjectRoot() below takes the same lock again through callDirect(), so the lock has to
    // allow nesting on one thread.
    ScriptEngineLocker locker(mScriptSystem.get());
    // The script learns the project root before it is asked for its controls, so they can depend
    // on it.
    setProjectRoot(projectPath);
    SourceControlScriptable* scriptable = sourceControlScriptable(locker.engine());
    QWidget* controls = scriptable ? scriptable->settingsWidget(name()) : nullptr;
    if (!controls)
        return nullptr;
    auto* panel = new ScriptSourceControlSettingsWidget(this, controls, editCopy, browseMode);
    // The panel is the receiver, so the connection ends when the panel is destroyed. The overload
    // has to be picked explicitly because updateAssistantHint() also exists with one parameter.
    connect(scriptable, &SourceControlScriptable::providerStatusChanged, panel,
        qOverload<const QString&, const QString&>(&ScriptSourceControlSettingsWidget::updateAssistantHint));
    return panel;
}

unsigned int ScriptBasedProvider::findFiles(const QString& repositoryPath)
{
    ScriptProviderOperation* call = operation(QStringLiteral("findFiles"), { repositoryPath });
    // Connected before the start, so no early result is missed. The SIGNAL/SLOT form is matched by
    // text at run time: renaming the signal, the slot or the parameter type still compiles but
    // breaks the connection.
    connect(call, SIGNAL(modifiedFileStatAdded(SourceControlFileStat)), this, SLOT(emitFileFound(SourceControlFileStat)));
    return startOperation(call);
}

bool ScriptBasedProvider::checkout(const QString& path, bool addWhenNotInRepository, QString& error)
{
    error = runWaiting(QStringLiteral("checkout"), { fileInfoList({ path }), addWhenNotInRepository });
    // The cached status, read after the call, only decides the wording: if the file isn't open,
    // the script's text is wrapped in a message with the path. Any error text makes the method
    // return false either way.
    if (!error.isEmpty() && !isOpened(cachedFileStat(path).action))
        error = tr("Failed to checkout/add \"%1\". %2").arg(path, error);
    return error.isEmpty();
}

unsigned int ScriptBasedProvider::checkout(const QStringList& paths, bool addWhenNotInRepository)
{
    return queue(QStringLiteral("checkout"), { fileInfoList(paths), addWhenNotInRepository });
}

bool ScriptBasedProvider::remove(const QString& path, QString& error)
{
    error = runWaiting(QStringLiteral("remove"), { fileInfoList({ path }) });
    // As in checkout(), the cache chooses the message and not the result: the script's text stays
    // bare when the file is already marked for delete.
    if (!error.isEmpty() && cachedFileStat(path).action != Stat::Delete)
        error = tr("Failed to remove \"%1\". %2").arg(path, error);
    return error.isEmpty();
}

bool ScriptBasedProvider::rename(const QString& source, const QString& target, QString& error)
{
    error = runWaiting(QStringLiteral("rename"), { fileInfoList({ source }), fileInfoList({ target }) });
    // A rename shows in two cached statuses: the source must be MovedFrom and the target MovedTo
    // or MoveEdit. If either is off, the message is wrapped with the source path.
    const int to = cachedFileStat(target).action;
    if (!error.isEmpty() && (cachedFileStat(source).action != Stat::MovedFrom || (to != Stat::MovedTo && to != Stat::MoveEdit)))
        error = tr("Failed to rename \"%1\". %2").arg(source, error);
    return error.isEmpty();
}

bool ScriptBasedProvider::revert(const QString& path, bool unchangedOnly, QString& error)
{
    // Builds the operation itself instead of using runWaiting(), since the signal has to be
    // connected before the call runs.
    std::unique_ptr<ScriptProviderOperation> call(
        operation(QStringLiteral("revert"), { fileInfoList({ path }), unchangedOnly }));
    // With a direct connection the slot runs in the thread that emits the signal, at the moment a
    // stat is added, so unmapped files are dealt with before the fileReverted signals below go
    // out.
    connect(call.get(), &SourceControlOperation::modifiedFileStatAdded, this, &ScriptBasedProvider::removeFileIfUnmapped,
        Qt::DirectConnection);
    runOperation(call.get());
    error = call->errorText();
    if (!error.isEmpty() && !unchangedOnly && cachedFileStat(path).action != Stat::None)
        error = tr("Failed to revert \"%1\". %2").arg(path, error);
    // A full revert reports each returned file, with true when nothing is left open on it. With
    // unchangedOnly a file is reported only if it is no longer open, and with false, as its
    // contents on disk were not replaced.
    for (const Stat& stat : call->modifiedFileStats()) {
        if (!unchangedOnly)
            emit fileReverted(stat.clientFile, stat.action == Stat::None);
        else if (stat.action == Stat::None)
            emit fileReverted(stat.clientFile, false);
    }
    // Sent after a failed revert too, so a listener can't take it as a sign of success.
    emit revertCompleted();
    return error.isEmpty();
}

unsigned int ScriptBasedProvider::revert(const QStringList& paths, bool unchangedOnly)
{
    ScriptProviderOperation* call = operation(QStringLiteral("revert"), { fileInfoList(paths), unchangedOnly });
    // The slot is chosen once, before the start, and applies the same two reporting rules as the
    // waiting revert() to each stat as it arrives.
    if (unchangedOnly)
        connect(call, &SourceControlOperation::modifiedFileStatAdded, this, &ScriptBasedProvider::emitFileRevertedWithNoDiskUpdate);
    else
        connect(call, &SourceControlOperation::modifiedFileStatAdded, this, &ScriptBasedProvider::emitFileRevertedWithDiskUpdate);
    connect(call, &SourceControlOperation::resultChanged, this, &SourceControlProvider::revertCompleted);
    return startOperation(call);
}

void ScriptBasedProvider::emitFileRevertedWithDiskUpdate(const SourceControlFileStat& fileStat)
{
    emitFileReverted(fileStat.clientFile, fileStat.action == Stat::None);
}

void ScriptBasedProvider::emitFileRevertedWithNoDiskUpdate(const SourceControlFileStat& fileStat)
{
    if (fileStat.action == Stat::None)
        emitFileReverted(fileStat.clientFile, false);
}

// Acts only on a file that is outside the mapping, has no open action left and still exists; any
// other file stays where it is. It goes to the trash, not straight to deletion, and a failure is
// just logged, so the revert's result doesn't change.
void ScriptBasedProvider::removeFileIfUnmapped(const SourceControlFileStat& fileStat)
{
    if (fileStat.isMapped || fileStat.action != Stat::None || !QFileInfo::exists(fileStat.clientFile))
        return;
    if (!QFile::moveToTrash(fileStat.clientFile))
        qWarning("%s", qPrintable(tr("Failed to remove \"%1\".").arg(fileStat.clientFile)));
}

// Works in phases: sync, query what is still pending, print copies for merging, ask the resolver,
// then pass its answers to the script. The first failure ends it with false, and the signals at
// the end are then not sent.
bool ScriptBasedProvider::sync(const QStringList& paths, const QString& folder, QString& error)
{
    QList<Stat> synced;
    QString failure = runWaiting(QStringLiteral("sync"), { fileInfoList(paths) }, &synced);
    QList<Stat> pending;
    // Queried only after a successful sync, so the statuses describe the files against the
    // revisions the sync brought in.
    if (failure.isEmpty())
        failure = runWaiting(QStringLiteral("pendingChanges"), { fileInfoList(paths) }, &pending);
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        for (const Stat& stat : qAsConst(pending)) {
            const QString fileName = QFileInfo(stat.clientFile).fileName();
            const QString base = revisionCopy(folder, fileName, stat.baseRevision);
            // A base copy is needed only for a merge. One that already exists is reused, as its
            // name carries the revision; a failed print ends the sync before the resolver is asked
            // anything.
            if (stat.needsMerge() && !QFileInfo::exists(base) && !print(stat.clientFile, stat.baseRevision, base, error))
                return false;
            // Differs from isOpened(): Delete counts and Add doesn't.
            const bool changed = stat.action == Stat::Delete || stat.action == Stat::Edit || stat.action == Stat::MovedTo
                || stat.action == Stat::MovedFrom || stat.action == Stat::MoveEdit;
            const QString head = revisionCopy(folder, fileName, stat.headRevision);
            if (changed && !QFileInfo::exists(head) && (stat.headRevision > 0 || !stat.headFileSpec.isEmpty())) {
                // A head file spec, when present, supplies the path and revision to print, but the
                // copy is still named after headRevision. The resolver is given that same name
                // below, so both places must build it alike.
                const bool spec = !stat.headFileSpec.isEmpty();
                if (!print(spec ? stat.headFileSpecPath() : stat.depotFile,
                        spec ? stat.headFileSpecRevision() : stat.headRevision, head, error))
                    return false;
            }
        }
    }
    QStringList keep, take, other;
    if (SourceControlConflictResolver* resolver = conflictResolver()) {
        for (const Stat& stat : qAsConst(pending)) {
            const QString fileName = QFileInfo(stat.clientFile).fileName();
            // The two paths are built from the names alone; a copy stands behind them only if it
            // was printed above or existed before.
            const int answer = resolver->resolveConflict(stat.clientFile, revisionCopy(folder, fileName, stat.baseRevision),
                revisionCopy(folder, fileName, stat.headRevision), stat);
            // An answer other than 0, 1 or 2 puts the file in no list, so the script isn't told
            // about it and its state stays as it is.
            if (answer == 1)
                keep.append(stat.clientFile);
            else if (answer == 0)
                take.append(stat.clientFile);
            else if (answer == 2)
                other.append(stat.clientFile);
        }
    }
    if (!keep.isEmpty() || !take.isEmpty() || !other.isEmpty()) {
        // The script tells the answers apart by position alone: keep (1), take (0), other (2).
        // Empty lists are passed too, so the positions hold.
        failure = runWaiting(QStringLiteral("resolve"), { fileInfoList(keep), fileInfoList(take), fileInfoList(other) });
        if (!failure.isEmpty()) {
            error = failure;
            return false;
        }
    }
    for (const Stat& stat : qAsConst(synced))
        emit fileSynced(stat.clientFile);
    emit syncCompleted();
    return true;
}

// Queues just the script's sync function: the folder is unused, no copies are printed and the
// resolver isn't asked.
unsigned int ScriptBasedProvider::sync(const QStringList& paths, const QString& folder)
{
    Q_UNUSED(folder);
    return queue(QStringLiteral("sync"), { fileInfoList(paths) });
}

unsigned int ScriptBasedProvider::lock(const QStringList& paths) { return queue(QStringLiteral("lock"), { fileInfoList(paths) }); }

unsigned int ScriptBasedProvider::unlock(const QStringList& paths)
{
    return queue(QStringLiteral("unlock"), { fileInfoList(paths) });
}

bool ScriptBasedProvider::printRevision(const QString& file, int revision, const QString& folder, QString& outPath, QString& error)
{
    // The path is set before printing, so the caller has it even when the print fails.
    outPath = QFileInfo(revisionCopy(folder, QFileInfo(file).fileName(), revision)).absoluteFilePath();
    return print(file, revision, outPath, error);
}

bool ScriptBasedProvider::syncPreview(const QStringList& paths, const QString& folder, QStringList& added,
    QStringList& updated, QStringList& deleted, QString& error)
{
    QList<Stat> stats;
    const QString failure = runWaiting(QStringLiteral("syncPreview"), { fileInfoList(paths), folder }, &stats);
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    // The order of the tests decides: have 0 gives added; have 2 with head action Delete gives
    // deleted; have 2 with another head action gives updated. Entries are appended, so lists that
    // aren't empty on entry keep their contents.
    for (const Stat& stat : qAsConst(stats)) {
        if (stat.haveRevision == 0)
            added.append(stat.clientFile);
        else if (stat.headAction == Stat::Delete)
            deleted.append(stat.clientFile);
        else
            updated.append(stat.clientFile);
    }
    return true;
}

bool ScriptBasedProvider::pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited,
    QStringList& deleted, QString& error)
{
    QList<Stat> stats;
    const QString failure = runWaiting(QStringLiteral("pendingChanges"), { fileInfoList(paths) }, &stats);
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    // Both sides of a move count as edited. A status with any other action, such as None, goes
    // into no list.
    for (const Stat& stat : qAsConst(stats)) {
        if (stat.action == Stat::Add)
            added.append(stat.clientFile);
        else if (stat.action == Stat::Delete)
            deleted.append(stat.clientFile);
        else if (stat.action == Stat::Edit || stat.action == Stat::MovedTo || stat.action == Stat::MovedFrom
            || stat.action == Stat::MoveEdit)
            edited.append(stat.clientFile);
    }
    return true;
}

bool ScriptBasedProvider::checkin(const QString& description, const QStringList& files, const QStringList& keptOpen,
    const QString& projectFile, QString& error)
{
    QString failure = runWaiting(QStringLiteral("checkin"), { description, fileInfoList(files), projectFile });
    // Files to be kept open are checked out again only after a successful checkin. False can
    // therefore also mean that the checkin went through and only this second step failed.
    if (failure.isEmpty() && !keptOpen.isEmpty())
        failure = runWaiting(QStringLiteral("checkout"), { fileInfoList(keptOpen) });
    if (!failure.isEmpty())
        error = failure;
    return failure.isEmpty();
}

bool ScriptBasedProvider::lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
    const QString& projectFile, bool requirePending, QString& error)
{
    QList<Stat> pending;
    QString failure = runWaiting(QStringLiteral("pendingChanges"), { fileInfoList(paths) }, &pending);
    // Without requirePending an empty list is no error, and the project file alone gets locked.
    if (failure.isEmpty() && pending.isEmpty() && requirePending)
        failure = tr("No pending changes");
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    QStringList locks;
    for (const Stat& stat : qAsConst(pending)) {
        // Files the user locked explicitly and newly added files are left out. With a.txt in Edit,
        // b.txt in Add and project file p, the list becomes a.txt and p.
        if (!explicitlyLocked.contains(stat.clientFile) && stat.action != Stat::Add)
            locks.append(stat.clientFile);
    }
    const bool keyAdded = !locks.contains(projectFile);
    if (keyAdded)
        locks.append(projectFile);
    failure = runWaiting(QStringLiteral("lock"), { fileInfoList(locks) });
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    // Marked only once the lock has succeeded, and only if the project file was added for this
    // purpose; as a pending file of its own it keeps its real action.
    if (keyAdded) {
        Stat key = cachedFileStat(projectFile);
        // An uncached project file is still marked under its own path.
        if (key.clientFile.isEmpty())
            key.clientFile = projectFile;
        key.action = Stat::SubmitKeyLock;
        updateFileStatus(key);
    }
    return true;
}

bool ScriptBasedProvider::unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
    const QString& projectFile, QString& error)
{
    QList<Stat> pending;
    QString failure = runWaiting(QStringLiteral("pendingChanges"), { fileInfoList(paths) }, &pending);
    if (failure.isEmpty()) {
        QStringList unlocks;
        for (const Stat& stat : qAsConst(pending)) {
            // Mirrors the choice made in lockPendingChanges(), with one more test: only files
            // whose status says locked are released, so explicit locks of the user stay.
            if (!explicitlyLocked.contains(stat.clientFile) && stat.action != Stat::Add && stat.locked)
                unlocks.append(stat.clientFile);
        }
        // The project file is released even when it has no pending change, since
        // lockPendingChanges() locks it in that case too.
        if (!unlocks.contains(projectFile))
            unlocks.append(projectFile);
        failure = runWaiting(QStringLiteral("unlock"), { fileInfoList(unlocks) });
    }
    if (!failure.isEmpty())
        error = failure;
    return failure.isEmpty();
}

bool ScriptBasedProvider::printHeadRevision(const QStringList& files, const QString& folder, QStringList& outPaths, QString& error)
{
    // Refreshes the statuses first, because the head revisions below come from cachedFileStat()
    // and not from this call's result.
    const QString failure = runWaiting(QStringLiteral("fstat"), { fileInfoList(files) });
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    for (const QString& file : files) {
        const int head = cachedFileStat(file).headRevision;
        // Revision 0 means no known head. The method stops at the first such file, and paths
        // already printed stay in outPaths.
        if (head == 0) {
            error = tr("No head revision available for %1").arg(file);
            return false;
        }
        QString target;
        if (!printRevision(file, head, folder, target, error))
            return false;
        outPaths.append(target);
    }
    return true;
}

bool ScriptBasedProvider::fstatNow(const QStringList& paths, QString& error)
{
    return runOperationAndDelete(operation(QStringLiteral("fstat"), { fileInfoList(paths) }), error);
}

unsigned int ScriptBasedProvider::identifyLocalChanges(const QStringList& paths)
{
    QStringList files, folders;
    for (const QString& path : paths) {
        // Whatever isn't an existing folder counts as a file, including a path that is gone from
        // disk.
        if (!QFileInfo(path).isDir()) {
            files.append(path);
            continue;
        }
        folders.append(path);
        QStringList pendingFolders;
        const auto subFolders = [](const QString& folder) {
            QStringList found;
            for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted))
                found.append(QDir(folder).absoluteFilePath(name));
            return found;
        };
        pendingFolders = subFolders(path);
        // Walks the tree level by level with a queue instead of recursion: for a holding b and c,
        // with d inside b, the folders come out as a, b, c, d. This happens on the calling thread
        // before anything is queued, so a large tree delays the caller.
        while (!pendingFolders.isEmpty()) {
            const QString next = pendingFolders.takeFirst();
            folders.append(next);
            pendingFolders.append(subFolders(next));
        }
    }
    // Folders come first and files second; the script tells them apart by position.
    return queue(QStringLiteral("identifyLocalChanges"), { fileInfoList(folders), fileInfoList(files) });
}

unsigned int ScriptBasedProvider::fstat(const QStringList& paths) { return queue(QStringLiteral("fstat"), { fileInfoList(paths) }); }

unsigned int ScriptBasedProvider::fstatInBackground(const QStringList& paths)
{
    return queue(QStringLiteral("fstat"), { fileInfoList(paths) }, true);
}

// Still makes one script call for the whole list, not one for each path.
unsigned int ScriptBasedProvider::fstatEach(const QStringList& paths) { return fstat(paths); }

ScriptSourceControlSettingsWidget::ScriptSourceControlSettingsWidget(
    ScriptBasedProvider* provider, QWidget* scriptControls, bool editCopy, bool browseMode)
    : SourceControlSettingsWidget(editCopy, browseMode)
    , mProvider(provider)
    , mWarning(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    // Adding the controls to the layout makes them children of this panel, which then destroys
    // them with itself.
    layout->addWidget(scriptControls);
    mWarning->setWordWrap(true);
    mWarning->setStyleSheet(appStyleString(QStringLiteral("Preferences.WarningLabel")));
    mWarning->hide();
    layout->addWidget(mWarning);
}

// The label's text is the only record of the script's verdict: empty means valid, and otherwise
// the same text becomes the message.
bool ScriptSourceControlSettingsWidget::validateSettings(QString& message)
{
    message = mWarning->text();
    return message.isEmpty();
}

bool ScriptSourceControlSettingsWidget::apply()
{
    // The QPointer turns null when the provider is destroyed, so a panel that outlives it saves
    // nothing and still returns true.
    if (mProvider)
        mProvider->serializeSettings();
    return true;
}

void ScriptSourceControlSettingsWidget::updateAssistantHint(const QString& providerName, const QString& error)
{
    // The signal names the provider it concerns, and a status meant for another one must not
    // change this panel.
    if (!mProvider || providerName != mProvider->name())
        return;
    mWarning->setText(error.trimmed());
    mWarning->setVisible(!error.isEmpty());
    // Sent after the label is updated, so a listener that calls validateSettings() in response
    // gets the new text.
    emit settingsChanged();
}

// A status without an error text clears the warning and makes the settings valid again.
void ScriptSourceControlSettingsWidget::updateAssistantHint(const QString& providerName)
{
    updateAssistantHint(providerName, QString());
}
