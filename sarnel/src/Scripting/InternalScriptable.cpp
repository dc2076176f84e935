/*
 * Carries out script calls that reach into the application: bank folders, projects, files and
 * folders, undo, the clipboard, playback values and window pictures. Short overloads fill in
 * defaults and pass on to the longest one, which takes the engine lock and does the work. Errors
 * go to throwScriptError, which raises them in the script while the C++ code runs on, so a method
 * has to return or continue by itself afterwards. Calls that are given a project use that
 * project's environment for its workspace or data set, not necessarily the caller's. Methods with
 * a type's name before an underscore work on the script's `this`.
 */
#include "Scripting/InternalScriptable.h"

#include "AppController.h"
#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "BankRepacker.h"
#include "BuildCommand.h"
#include "Commands/CopyCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "DeferredLoadWork.h"
#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "ManagedObject.h"
#include "ManagedObjectCopyMimeData.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "Model/AudioTrack.h"
#include "Model/AutomatableObject.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MultiSound.h"
#include "Model/Parameter.h"
#include "Model/PluginInfo.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/WorkspaceItem.h"
#include "Model/WorkspacePlugins.h"
#include "ObjectCopyResult.h"
#include "ObjectPasteContext.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"
#include "ScriptMessageBoxInterceptor.h"
#include "ScriptServer.h"
#include "ScriptSystem.h"
#include "Scripting/ManagedPropertyScriptPrototype.h"
#include "Scripting/ProjectScriptable.h"
#include "Scripting/RemoteScriptSystem.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "SoundSystem.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "UndoSuspension.h"
#include "Workspace.h"
#include "Workspace/SaveCommand.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QScriptEngine>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// How long rmDir waits for a removed folder to disappear.
constexpr int RemovalWaitMs = 5000;

} // namespace

InternalScriptable::InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("_internal"), engine, remoteSystem)
{
}

void InternalScriptable::setFlag(const QString& key, const QVariant& value)
{
    ScriptEngineLocker locker(this);
    setAppStyleProperty(key, value);
}

QString InternalScriptable::extractBankDir()
{
    return bankFolderOperation(BankOperation::Extract, QString(), true);
}

QString InternalScriptable::extractBankDir(const QString& folder)
{
    // A null string asks for the folder, as the overload without arguments does. An empty string
    // that is not null opens no dialog, and bankFolderOperation then does no work.
    return bankFolderOperation(BankOperation::Extract, folder, folder.isNull());
}

QString InternalScriptable::repackBankDir()
{
    return bankFolderOperation(BankOperation::Repack, QString(), true);
}

QString InternalScriptable::repackBankDir(const QString& folder)
{
    return bankFolderOperation(BankOperation::Repack, folder, folder.isNull());
}

QString InternalScriptable::reconstructBankDir()
{
    return bankFolderOperation(BankOperation::Reconstruct, QString(), true);
}

QString InternalScriptable::reconstructBankDir(const QString& folder)
{
    return bankFolderOperation(BankOperation::Reconstruct, folder, folder.isNull());
}

// Shared by the three bank calls; `asked` chooses between the folder dialog and the given path.
QString InternalScriptable::bankFolderOperation(BankOperation operation, const QString& folder, bool asked)
{
    ScriptEngineLocker locker(this);
    // One repacker serves the whole call, because its counts and its error text are read after the
    // operation.
    BankRepacker repacker(locker.workspace());
    const QString path = asked ? QFileDialog::getExistingDirectory(nullptr, tr("Select Banks Folder"), QString(),
                                     QFileDialog::ShowDirsOnly)
                               : folder;
    // A cancelled folder dialog runs nothing.
    if (!path.isEmpty()) {
        ZEVO_RESULT result = ZEVO_OK;
        switch (operation) {
        case BankOperation::Extract:
            result = repacker.extractBanksInFolder(path);
            break;
        case BankOperation::Repack:
            result = repacker.repackBanksInFolder(path);
            break;
        case BankOperation::Reconstruct:
            result = repacker.reconstructBanksInFolder(path);
            break;
        }
        // A file that could not be written is named with the system's reason.
        if (result != ZEVO_OK)
            throwScriptError(repacker.errorString().isEmpty() ? QString::fromUtf8(ZEVO_ErrorString(result)) : repacker.errorString());
    }
    // Reached after an error and after a cancelled dialog as well: the text then reports whatever
    // counts the repacker holds, and after an error the script exception is already set.
    switch (operation) {
    case BankOperation::Extract:
        return tr("Extracted %1 banks").arg(repacker.bankCount());
    case BankOperation::Repack:
        return tr("Repacked %1 banks").arg(repacker.bankCount());
    case BankOperation::Reconstruct:
        // Leaves for the return below, so the function ends in a return without needing a default
        // label.
        break;
    }
    return tr("Reconstructed %1 banks into %2 assets").arg(repacker.bankCount()).arg(repacker.assetCount());
}

QScriptValue InternalScriptable::newProject()
{
    ScriptEngineLocker locker(this);
    // A new project's own first edits belong to it, never to a macro the caller has open.
    UndoSuspension suspension;
    // A null controller, when no workspace came up, turns into a script null in wrapRemoteProject.
    return wrapRemoteProject(AppController::instance()->launchNewWorkspace());
}

QScriptValue InternalScriptable::openProject(const QString& path)
{
    return openProject(path, QScriptValue());
}

QScriptValue InternalScriptable::openProject(const QString& path, const QScriptValue& dialogHandler)
{
    ScriptEngineLocker locker(this);
    UndoSuspension suspension;
    WorkspaceWindowController* controller = nullptr;
    {
        // The block limits the handler to the opening itself: it is gone before the project is
        // wrapped.
        ScriptMessageBoxInterceptor handler(dialogHandler);
        controller = AppController::instance()->openWorkspaceFile(QDir::cleanPath(path), true);
    }
    return wrapRemoteProject(controller);
}

// Gives the calling script an object for a project in another window, with a close() method added.
// Returns null when there is no controller or this object has no script system.
QScriptValue InternalScriptable::wrapRemoteProject(WorkspaceWindowController* controller)
{
    ScriptEngineLocker locker(this);
    // The set-up's own edits of the other project join no macro of the calling script.
    UndoSuspension suspension;
    if (!controller || !locker.scriptSystem())
        return QScriptValue(QScriptValue::NullValue);
    QScriptEngine* engine = locker.engine();
    // An exception still pending at this point is logged, shown on the console and cleared, so
    // that it is not mistaken for one raised by the evaluation below or by the calling script.
    if (engine->hasUncaughtException()) {
        const QString text = tr("A script error occured while creating remote script system:\n\n%1\n\n%2")
                                 .arg(engine->uncaughtException().toString(),
                                     engine->uncaughtExceptionBacktrace().join(QStringLiteral("\r\n")));
        writeLog(LogCategoryScripting, 3, text);
        ScriptServer::instance()->printError(text);
        engine->clearExceptions();
    }
    auto* remote = new RemoteScriptSystem(locker.scriptSystem(), controller->dataSet());
    QScriptValue wrapper = remote->wrapper();
    // The pushed context gives the function a private scope: `_scriptenv` is reachable from
    // close() through its closure, which outlives popContext(), and never becomes a global.
    QScriptContext* context = engine->pushContext();
    context->activationObject().setProperty(QStringLiteral("_scriptenv"), this->wrapper());
    // The outer parentheses make this an expression, so that evaluate() returns the function.
    // Called as project.close(), it passes the project as `this`, which closeProject turns back
    // into its RemoteScriptSystem.
    const QScriptValue close = engine->evaluate(
        QStringLiteral("(function close(dialogHandler) {_scriptenv.closeProject(this,dialogHandler);});"), QString(), 1);
    engine->popContext();
    wrapper.setProperty(QStringLiteral("close"), close);
    return wrapper;
}

bool InternalScriptable::closeProject(const QScriptValue& remoteSystem)
{
    return closeProject(remoteSystem, QScriptValue());
}

bool InternalScriptable::closeProject(const QScriptValue& remoteSystem, const QScriptValue& dialogHandler)
{
    ScriptEngineLocker locker(this);
    auto* remote = qobject_cast<RemoteScriptSystem*>(remoteSystem.toQObject());
    // The temporary locker lasts until the end of this statement, so the remote environment is
    // locked only while its workspace is looked up. A remote without a workspace gets the same
    // error as a wrong argument.
    Workspace* workspace = remote ? ScriptEngineLocker(remote).workspace() : nullptr;
    if (!workspace) {
        throwScriptError(tr("closeProject() expects an open RemoteScriptSystem object"));
        return false;
    }
    // Stays in place until the function returns, and so covers the whole closing.
    ScriptMessageBoxInterceptor handler(dialogHandler);
    return AppController::instance()->closeWorkspaceInstantly(workspace);
}

bool InternalScriptable::saveProject(const QScriptValue& project)
{
    return runProjectCommand(project, QScriptValue(), false, QString());
}

bool InternalScriptable::saveProject(const QScriptValue& project, const QScriptValue& dialogHandler)
{
    return runProjectCommand(project, dialogHandler, false, QString());
}

bool InternalScriptable::saveProject(const QScriptValue& project, const QScriptValue& dialogHandler, const QString& saveAs)
{
    // Passing a null saveAs, as the shorter overloads do, means an ordinary save.
    return runProjectCommand(project, dialogHandler, false, saveAs);
}

bool InternalScriptable::buildProject(const QScriptValue& project)
{
    return runProjectCommand(project, QScriptValue(), true, QString());
}

bool InternalScriptable::buildProject(const QScriptValue& project, const QScriptValue& dialogHandler)
{
    return runProjectCommand(project, dialogHandler, true, QString());
}

// Common path of saving and building. The result is false for a wrong argument, a project without
// a workspace, a command that cannot execute and one that did not succeed; none of these throws
// here.
bool InternalScriptable::runProjectCommand(const QScriptValue& project, const QScriptValue& dialogHandler, bool building,
    const QString& saveAs)
{
    auto* given = qobject_cast<ProjectScriptable*>(project.toQObject());
    if (!given)
        return false;
    // Locks the environment of the given project, which may be another than the one this script
    // runs in.
    ScriptEngineLocker locker(given);
    Workspace* workspace = locker.workspace();
    if (!workspace)
        return false;
    ScriptMessageBoxInterceptor handler(dialogHandler);
    std::unique_ptr<Command> command;
    if (building)
        command = std::make_unique<BuildCommand>(workspace, false);
    else {
        // The test is for null, not for empty: an empty string that is not null still counts as a
        // name to save as.
        auto save = std::make_unique<SaveCommand>(workspace, !saveAs.isNull(), saveAs);
        // Has to be set while the pointer still has the type SaveCommand; after the move only the
        // Command interface is at hand.
        save->refuseIncompleteProject();
        command = std::move(save);
    }
    if (!command->canExecute())
        return false;
    command->execute();
    return command->succeeded();
}

// The module cache belongs to the script system, so a file required from two environments runs
// once in each.
QScriptValue InternalScriptable::require(const QString& path)
{
    ScriptEngineLocker locker(this);
    return locker.scriptSystem() ? locker.scriptSystem()->require(path) : QScriptValue();
}

// Lets the application work for the given time while the script waits. The engine lock is held
// throughout, so other threads that need it wait too, whereas code run from this loop can lock it
// again.
void InternalScriptable::processEvents(int ms)
{
    ScriptEngineLocker locker(this);
    QEventLoop loop;
    // The loop is the timer's context, so a timer that is still pending goes with it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // User input is only held back, not dropped: it is delivered by a later loop that accepts it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The defaults are every file name, no sub-folders, a flat list and absolute paths.
QScriptValue InternalScriptable::findFiles(const QString& directory)
{
    return findFiles(directory, QStringLiteral("*"), false, true, true);
}

QScriptValue InternalScriptable::findFiles(const QString& directory, const QString& filter)
{
    return findFiles(directory, filter, false, true, true);
}

QScriptValue InternalScriptable::findFiles(const QString& directory, const QString& filter, bool recurse)
{
    return findFiles(directory, filter, recurse, true, true);
}

QScriptValue InternalScriptable::findFiles(const QString& directory, const QString& filter, bool recurse, bool flatten)
{
    return findFiles(directory, filter, recurse, flatten, true);
}

QScriptValue InternalScriptable::findFiles(const QString& directory, const QString& filter, bool recurse, bool flatten, bool fullPath)
{
    ScriptEngineLocker locker(this);
    QScriptValue array = locker.engine()->newArray();
    const QDir folder(QDir::cleanPath(directory));
    // The array also carries the searched folder in a `path` property. A folder that does not
    // exist gives an empty array, not an error.
    array.setProperty(QStringLiteral("path"), folder.absolutePath());
    quint32 index = 0;
    walk(folder, filter, recurse, flatten, fullPath, array, index, QString());
    return array;
}

// Appends to the array and advances the index by reference, so nested calls go on numbering where
// the caller stopped. For a.wav and sub/b.wav with recurse on and fullPath off, flatten gives
// "a.wav", "sub/b.wav"; without it the second element is an array holding "b.wav", whose `path` is
// "sub".
void InternalScriptable::walk(const QDir& folder, const QString& filter, bool recurse, bool flatten, bool fullPath,
    QScriptValue& array, quint32& index, const QString& prefix)
{
    QScriptEngine* engine = array.engine();
    // The filter applies to file names only, and hidden files are not listed.
    const QFileInfoList files = folder.entryInfoList({ filter }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QFileInfoList entries = files;
    if (recurse) {
        // Sub-folders whatever their names, in one name order with the files.
        entries += folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Compares character codes, so capital letters come first: "B.wav" stands before "a.wav".
        std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    }
    for (const QFileInfo& entry : qAsConst(entries)) {
        if (entry.isFile()) {
            array.setProperty(index++, fullPath ? entry.absoluteFilePath() : prefix + entry.fileName());
        } else if (flatten) {
            // The same array and index go down; the prefix grows by one folder name and matters
            // only for relative names.
            walk(QDir(entry.absoluteFilePath()), filter, recurse, flatten, fullPath, array, index, prefix + entry.fileName() + QLatin1Char('/'));
        } else {
            QScriptValue sub = engine->newArray();
            quint32 subIndex = 0;
            // A nested array starts from an empty prefix, because its own `path` names the folder.
            walk(QDir(entry.absoluteFilePath()), filter, recurse, flatten, fullPath, sub, subIndex, QString());
            // A sub-folder without a match at any depth leaves no element and uses up no index.
            if (subIndex > 0) {
                sub.setProperty(QStringLiteral("path"), fullPath ? entry.absoluteFilePath() : entry.fileName());
                array.setProperty(index++, sub);
            }
        }
    }
}

void InternalScriptable::rmDir(const QString& path)
{
    // Without recursion only an empty folder can be removed.
    rmDir(path, false);
}

// Empties the folder depth first and stops at the first failure; what was removed by then stays
// removed.
bool InternalScriptable::removeContents(const QDir& folder)
{
    // Hidden and system entries are included, the latter covering broken links: anything left
    // behind would make the rmdir of the folder fail.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link, without going into the folder it points to.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeContents(QDir(entry.absoluteFilePath())) || !QDir(entry.absolutePath()).rmdir(entry.fileName())) {
                throwScriptError(tr("Failed to remove directory \"%1\"").arg(entry.absoluteFilePath()));
                return false;
            }
            continue;
        }
        QFile file(entry.absoluteFilePath());
        // Failing to change permissions is no error for a link, since its target may be gone; the
        // link itself can still be removed.
        if (!file.setPermissions(file.permissions() | QFileDevice::WriteUser) && !entry.isSymLink()) {
            throwScriptError(tr("Can't remove \"%1\".").arg(entry.absoluteFilePath()));
            return false;
        }
        if (!file.remove()) {
            throwScriptError(tr("Can't remove \"%1\".").arg(entry.absoluteFilePath()));
            return false;
        }
    }
    return true;
}

void InternalScriptable::rmDir(const QString& path, bool recurse)
{
    ScriptEngineLocker locker(this);
    const QDir folder(QDir::cleanPath(path));
    // A folder that is not there counts as removed and raises nothing.
    if (!folder.exists())
        return;
    // removeContents has already thrown the reason.
    if (recurse && !removeContents(folder))
        return;
    // The folder is removed by name from its parent: "/a/b" becomes "b" in "/a". The absolute path
    // makes this work for relative paths too.
    QDir parent(folder.absolutePath());
    const QString name = parent.dirName();
    parent.cdUp();
    if (!parent.rmdir(name)) {
        throwScriptError(tr("Failed to remove directory \"%1\"").arg(path));
        return;
    }
    // A file system may report the folder a little longer; at most five seconds.
    const QDeadlineTimer deadline(RemovalWaitMs);
    // Polls every 20 ms and blocks this thread meanwhile, so no events are handled. Running out of
    // time is not an error.
    while (folder.exists() && !deadline.hasExpired())
        QThread::msleep(20);
}

void InternalScriptable::copyDir(const QString& from, const QString& to)
{
    ScriptEngineLocker locker(this);
    const QDir destination(QDir::cleanPath(to));
    // Hidden and system entries also count as content. A destination that does not exist yet
    // passes, as copyFolder creates it.
    if (destination.exists() && !destination.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        throwScriptError(tr("Destination directory \"%1\" is not empty.").arg(to));
        return;
    }
    copyFolder(QDir::cleanPath(from), QDir::cleanPath(to));
}

// Copies one level and calls itself for sub-folders. A failed entry leaves its exception and the
// loop goes on with the others, so part of the tree may be copied when the script sees the error.
void InternalScriptable::copyFolder(const QString& from, const QString& to)
{
    // Creates missing parent folders as well, and succeeds when the folder already exists.
    if (!QDir().mkpath(to)) {
        throwScriptError(tr("Can't create destination directory \"%1\".").arg(to));
        return;
    }
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QStringLiteral("%1/%2").arg(to, entry.fileName());
        // True for a link to a folder too, whose contents are then copied as a real folder.
        if (entry.isDir()) {
            copyFolder(entry.absoluteFilePath(), target);
            continue;
        }
        // As a plain copy, never over a file that is there.
        QString error;
        if (QFileInfo::exists(target)) {
            throwScriptError(tr("Can't copy \"%1\" to \"%2\".").arg(entry.absoluteFilePath(), target));
        } else if (DurableFile::copyWhole(entry.absoluteFilePath(), target, error)) {
            // Adds the owner's write permission, so that the copy of a read-only file can be
            // changed.
            QFile copy(target);
            copy.setPermissions(copy.permissions() | QFileDevice::WriteUser);
        } else {
            throwScriptError(error);
        }
    }
}

// 0 means equal contents. With different sizes the result is the first size minus the second (7
// and 10 bytes give -3); with equal sizes it is the number of differing bytes ("abc" and "abd"
// give 1). A wrong argument also returns 0, but with an exception.
int InternalScriptable::compare(const QScriptValue& file1, const QScriptValue& file2)
{
    ScriptEngineLocker locker(this);
    auto* first = qobject_cast<QFile*>(file1.toQObject());
    auto* second = qobject_cast<QFile*>(file2.toQObject());
    if (!first || !second || !first->isReadable() || !second->isReadable()) {
        throwScriptError(tr("compare() must be passed 2 file objects that are open for reading"));
        return 0;
    }
    // Both files are read from the start wherever the script had left them, and their positions
    // end up at the end.
    first->seek(0);
    second->seek(0);
    const QByteArray a = first->readAll();
    const QByteArray b = second->readAll();
    if (a.size() != b.size())
        return a.size() - b.size();
    int differences = 0;
    for (int i = 0; i < a.size(); ++i)
        differences += a.at(i) != b.at(i) ? 1 : 0;
    return differences;
}

// Opens a macro in the current macro scope; endUndoMacro closes it through the same scope. Each
// refusal both throws and returns false.
bool InternalScriptable::beginUndoMacro(const QString& macroName, bool isMergingMacro)
{
    ScriptEngineLocker locker(this);
    if (macroName.isEmpty()) {
        throwScriptError(tr("Failed to beginUndoMacro() with empty macro name"));
        return false;
    }
    // Null when no macro scope is active, and then there is nothing the macro could belong to.
    ScriptEngineMacroLocker* current = ScriptEngineMacroLocker::current();
    if (!current) {
        throwScriptError(tr("Failed to beginUndoMacro() as no macro scope exists"));
        return false;
    }
    if (!current->beginMacro(macroName, isMergingMacro)) {
        throwScriptError(tr("Failed to beginUndoMacro() for \"%1\"").arg(macroName));
        return false;
    }
    return true;
}

bool InternalScriptable::endUndoMacro()
{
    ScriptEngineLocker locker(this);
    ScriptEngineMacroLocker* current = ScriptEngineMacroLocker::current();
    if (!current) {
        throwScriptError(tr("Failed to endUndoMacro() as no macro scope exists"));
        return false;
    }
    // The scope itself decides whether there is a macro to end; its refusal becomes a script
    // error.
    if (!current->endMacro()) {
        throwScriptError(tr("Failed to endUndoMacro()"));
        return false;
    }
    return true;
}

// Does the work of both undo and redo; `undoing` picks the direction and the wording of the
// errors.
bool InternalScriptable::step(const QScriptValue& project, bool undoing)
{
    ScriptEngineLocker locker(this);
    ManagedObjectDataSet* dataSet = locker.dataSet();
    // A missing or undefined argument means the script's own project. A script null counts as
    // given and ends in the error below.
    if (project.isValid() && !project.isUndefined()) {
        auto* given = qobject_cast<ProjectScriptable*>(project.toQObject());
        if (!given) {
            throwScriptError(undoing ? tr("undo() expects a project object") : tr("redo() expects a project object"));
            return false;
        }
        dataSet = ScriptEngineLocker(given).dataSet();
    }
    // The undo manager is one for the process, so an open macro blocks undo and redo whichever
    // project was passed.
    if (UndoManager::instance()->isMacroOpen()) {
        throwScriptError(undoing ? tr("Unable to undo while in an undo macro.") : tr("Unable to redo while in an undo macro."));
        return false;
    }
    if (!dataSet || !dataSet->undoStack())
        return false;
    // True only when a step was taken: a stack with nothing to undo (edits a script made outside a macro are
    // not recorded) leaves the project as it was.
    UndoStack* stack = dataSet->undoStack();
    // The index tells whether a step was taken: undo at index 5 leaves 4 and returns true, undo at
    // index 0 stays at 0 and returns false.
    const int before = stack->index();
    if (undoing)
        stack->undo();
    else
        stack->redo();
    return stack->index() != before;
}

bool InternalScriptable::undo()
{
    return step(QScriptValue(), true);
}

bool InternalScriptable::undo(const QScriptValue& project)
{
    return step(project, true);
}

bool InternalScriptable::redo()
{
    return step(QScriptValue(), false);
}

bool InternalScriptable::redo(const QScriptValue& project)
{
    return step(project, false);
}

int InternalScriptable::undoStackIndex()
{
    return undoStackIndex(QScriptValue());
}

int InternalScriptable::undoStackIndex(const QScriptValue& project)
{
    ScriptEngineLocker locker(this);
    ManagedObjectDataSet* dataSet = locker.dataSet();
    if (project.isValid() && !project.isUndefined()) {
        auto* given = qobject_cast<ProjectScriptable*>(project.toQObject());
        if (!given) {
            throwScriptError(tr("undoStackIndex() expects a project object"));
            return 0;
        }
        dataSet = ScriptEngineLocker(given).dataSet();
    }
    // 0 stands both for a stack at its start and for a project without a stack.
    return dataSet && dataSet->undoStack() ? dataSet->undoStack()->index() : 0;
}

bool InternalScriptable::destroy(const QScriptValue& object)
{
    return destroy(object, QScriptValue());
}

bool InternalScriptable::destroy(const QScriptValue& object, const QScriptValue& dialogHandler)
{
    ScriptEngineLocker locker(this);
    // Installed before the command runs, so that the script's handler can answer a confirmation it
    // asks for.
    ScriptMessageBoxInterceptor handler(dialogHandler);
    // Held in a ManagedObjectPtr rather than a bare pointer because the object's state is read
    // after it was deleted from the project.
    const ManagedObjectPtr target(managedObjectFromScriptValue(object));
    DeleteCommand command(target.data());
    if (!command.canExecute())
        return false;
    command.execute();
    // A confirmation the handler declined deletes nothing.
    return target->state() == ManagedObject::Removed || !target->isInGraph();
}

bool InternalScriptable::copy(const QScriptValue& objects)
{
    ScriptEngineLocker locker(this);
    // A single object is treated as a list of one.
    const QScriptValueList values = objects.isArray() ? scriptValuesFromArray(objects) : QScriptValueList { objects };
    QList<ManagedObject*> selection;
    for (const QScriptValue& value : values) {
        // Values that are not managed objects are skipped without an error; whether the remaining
        // selection can be copied is left to the command.
        if (ManagedObject* object = managedObjectFromScriptValue(value))
            selection.append(object);
    }
    CopyCommand command(selection);
    if (!command.canExecute())
        return false;
    command.execute();
    return true;
}

QScriptValue InternalScriptable::pasteTo(const QScriptValue& target0)
{
    return pasteTo(target0, QScriptValue(), QScriptValue());
}

QScriptValue InternalScriptable::pasteTo(const QScriptValue& target0, const QScriptValue& target1)
{
    return pasteTo(target0, target1, QScriptValue());
}

// Builds a destination for each way the targets can be read. The tests are independent, so an
// object that passes several yields several, and their order matters: pasteTo uses the first that
// accepts the clipboard. The caller owns the returned objects.
QList<PasteDestination*> InternalScriptable::pasteDestinations(const QScriptValue& target0, const QScriptValue& target1,
    const QScriptValue& target2) const
{
    // An argument that is no managed object becomes null, which makes the casts below fail rather
    // than crash.
    ManagedObject* first = managedObjectFromScriptValue(target0);
    ManagedObject* second = managedObjectFromScriptValue(target1);
    QList<PasteDestination*> destinations;
    if (qobject_cast<WorkspaceItem*>(first))
        destinations.append(new WorkspaceItemPasteDestination(first));
    // When the script leaves out target2, the shorter overloads pass an invalid value, which
    // toNumber() reads as 0.
    if (qobject_cast<AudioTrack*>(first) && qobject_cast<Parameter*>(second))
        destinations.append(new AudioTrackPasteDestination(first, second, target2.toNumber()));
    if (qobject_cast<Event*>(first)) {
        // An event needs no second target: anything but an audio track is passed on as null. The
        // flag is true unless target2 is a real boolean, so a 0 still gives true.
        destinations.append(new EventPasteDestination(
            first, qobject_cast<AudioTrack*>(second), target2.isBool() ? target2.toBool() : true));
    }
    if (qobject_cast<MixerBusEffectChain*>(first))
        destinations.append(new EffectChainPasteDestination(first, nullptr));
    if (qobject_cast<MultiSound*>(first))
        destinations.append(new MultiSoundPasteDestination(first));
    if (qobject_cast<AutomationTrack*>(first) && qobject_cast<Parameter*>(second))
        destinations.append(new AutomationCurvePasteDestination(first, second));
    if (qobject_cast<AudioTrack*>(first) && qobject_cast<AutomatableObject*>(second))
        destinations.append(new AutomatableObjectPasteDestination(first, second));
    return destinations;
}

QScriptValue InternalScriptable::pasteTo(const QScriptValue& target0, const QScriptValue& target1, const QScriptValue& target2)
{
    ScriptEngineLocker locker(this);
    // Takes ownership at once, so that every return below frees the destinations.
    std::vector<std::unique_ptr<PasteDestination>> destinations;
    for (PasteDestination* destination : pasteDestinations(target0, target1, target2))
        destinations.emplace_back(destination);
    ManagedObjectCopyMimeData* data = ManagedObjectCopyMimeData::fromClipboard();
    if (!data || !data->pasteContext()) {
        throwScriptError(tr("pasteTo() could be completed completed as the clipboard does not contain valid "
                            "ManagedObject mime data"));
        return QScriptValue(QScriptValue::NullValue);
    }
    const ObjectCopyResult graph = data->pasteContext()->result();
    const QList<ManagedObject*> sources = graph.filteredCopies(ObjectCopyResult::TopLevelOnly);
    for (const auto& destination : destinations) {
        // Tried before the macro is opened, so destinations that accept nothing leave no trace in
        // the undo history.
        if (destination->pastableObjects(sources).isEmpty())
            continue;
        PasteReport report;
        UndoMacroScope macro(tr("Script Paste"));
        // The delegate is given the addresses of the graph, the destination and the report, which
        // therefore have to outlive the paste.
        PasteDestinationDelegate delegate(&graph, destination.get(), &report);
        ObjectPasteContext context(sources);
        {
            // The inner block ends this scope before the report and the pasted copies are looked
            // at.
            DeferredLoadWork::Scope attaching;
            context.pasteInto(&delegate);
        }
        // A cancelled paste returns null without an exception, which tells it apart from the error
        // cases.
        if (report.isCancelled()) {
            macro.cancel();
            return QScriptValue(QScriptValue::NullValue);
        }
        QList<ManagedObject*> pasted;
        for (ManagedObject* copy : context.copiesOf(sources)) {
            // Copies that did not end up registered and connected in the project are left out of
            // the result.
            if (copy->isRegistered() && copy->isConnectedToGraph())
                pasted.append(copy);
        }
        // Returns from inside the loop: at most one destination receives the paste.
        return scriptArrayFromObjects(locker.engine(), pasted);
    }
    throwScriptError(tr("pasteTo() could be completed as no valid paste target could be generated from the given arguments"));
    return QScriptValue(QScriptValue::NullValue);
}

QScriptValue InternalScriptable::createPluginEffect(const QScriptValue& project, const QString& className)
{
    auto* given = qobject_cast<ProjectScriptable*>(project.toQObject());
    if (!given) {
        // There is no project to lock here, so this object's own environment is locked to raise
        // the error.
        ScriptEngineLocker locker(this);
        throwScriptError(tr("createPluginEffect() expects a project object"));
        return QScriptValue();
    }
    ScriptEngineLocker locker(given);
    Workspace* workspace = locker.workspace();
    auto* dataSet = qobject_cast<WorkspaceDataSet*>(locker.dataSet());
    WorkspacePlugins* plugins = dataSet && dataSet->soundSystem() ? dataSet->soundSystem()->plugins() : nullptr;
    const PluginInfo info = plugins ? plugins->pluginInfoByIdentifier(className) : PluginInfo();
    // An unknown class name, a missing sound system and a missing workspace all lead to an empty
    // pointer and so to the one error below.
    const ManagedObjectPtr effect = info.isNull() || !workspace ? ManagedObjectPtr() : info.createPluginEffect(workspace);
    if (!effect) {
        throwScriptError(tr("Can't find Plugin info for \"%1\"").arg(className));
        return QScriptValue();
    }
    // The value is made in the engine of the given project, the one that is locked here.
    return locker.engine()->toScriptValue(effect.data());
}

QScriptValue InternalScriptable::playbackValue(const QScriptValue& property)
{
    ScriptEngineLocker locker(this);
    ManagedProperty* given = ManagedPropertyScriptPrototype::unwrap(property);
    if (!given) {
        throwScriptError(tr("playbackValue() must be passed a ManagedProperty"));
        return QScriptValue();
    }
    ManagedObject* owner = given->owner();
    // The property's own value is the fallback when its owner offers no accessor for it.
    QVariant value = given->value();
    if (auto* accessible = qobject_cast<PropertyAccessorInterface*>(owner)) {
        // What the controls show: live overrides, parameter cursors and snapshots included.
        const std::unique_ptr<PropertyAccessor> accessor(
            accessible->createPropertyAccessor(QByteArray(given->description()->name), nullptr));
        if (accessor)
            value = accessor->value();
    }
    return scriptValueFromVariant(locker.engine(), value);
}

QScriptValue InternalScriptable::meterData(const QScriptValue& mixerBus)
{
    ScriptEngineLocker locker(this);
    auto* bus = qobject_cast<MixerBus*>(managedObjectFromScriptValue(mixerBus));
    if (!bus) {
        throwScriptError(tr("meterData() must be passed a MixerBus"));
        return QScriptValue();
    }
    MixerBusMeterData* meter = bus->meterData();
    // A bus without meter data gives null; only an argument that is not a bus throws.
    if (!meter)
        return QScriptValue(QScriptValue::NullValue);
    MixerBusMeterData::Record record;
    meter->meteringInfo(true, record);
    QScriptEngine* engine = locker.engine();
    // Keeps the reported count within the level arrays: with room for 8 channels, a count of 12
    // reads 8 and a negative one reads none. The same bound serves both arrays, so they must have
    // equal lengths.
    const int channels = qBound(0, int(record.numchannels), int(sizeof(record.rmslevel) / sizeof(record.rmslevel[0])));
    QScriptValue result = engine->newObject();
    QScriptValue rms = engine->newArray(quint32(channels));
    QScriptValue peak = engine->newArray(quint32(channels));
    for (int channel = 0; channel < channels; ++channel) {
        rms.setProperty(quint32(channel), double(record.rmslevel[channel]));
        peak.setProperty(quint32(channel), double(record.peaklevel[channel]));
    }
    result.setProperty(QStringLiteral("numchannels"), channels);
    result.setProperty(QStringLiteral("rmslevel"), rms);
    result.setProperty(QStringLiteral("peaklevel"), peak);
    return result;
}

// Null outside a script call and when `this` is not a managed object; the callers' casts then fail
// and raise their own error.
ManagedObject* InternalScriptable::thisManagedObject() const
{
    return context() ? managedObjectFromScriptValue(context()->thisObject()) : nullptr;
}

QScriptValue InternalScriptable::Event_get3DAttributes()
{
    ScriptEngineLocker locker(this);
    auto* event = qobject_cast<Event*>(thisManagedObject());
    if (!event) {
        throwScriptError(tr("Event_get3DAttributes() must be called on an Event"));
        return QScriptValue();
    }
    RuntimeEvent* runtime = event->runtimeEvent();
    // An event without a runtime event yields default attributes instead of an error.
    const RuntimeEvent3DAttributes attributes = runtime ? runtime->attributes3D() : RuntimeEvent3DAttributes();
    QScriptValue result = locker.engine()->newObject();
    result.setProperty(QStringLiteral("radialDistance"), double(attributes.radialDistance));
    result.setProperty(QStringLiteral("azimuth"), double(attributes.azimuth));
    result.setProperty(QStringLiteral("height"), double(attributes.height));
    result.setProperty(QStringLiteral("rotation"), double(attributes.rotation));
    return result;
}

void InternalScriptable::Event_set3DAttributes(const QScriptValue& attributes)
{
    ScriptEngineLocker locker(this);
    auto* event = qobject_cast<Event*>(thisManagedObject());
    if (!event) {
        throwScriptError(tr("Event_set3DAttributes() must be called on an Event"));
        return;
    }
    // Without a runtime event the call does nothing and raises nothing. A property missing from
    // the object reads as 0, so all four should be given; the current values are not kept.
    if (RuntimeEvent* runtime = event->runtimeEvent()) {
        runtime->set3DPosition(float(attributes.property(QStringLiteral("radialDistance")).toNumber()),
            float(attributes.property(QStringLiteral("azimuth")).toNumber()),
            float(attributes.property(QStringLiteral("height")).toNumber()),
            float(attributes.property(QStringLiteral("rotation")).toNumber()));
    }
}

QScriptValue InternalScriptable::Parameter_getRuler()
{
    ScriptEngineLocker locker(this);
    auto* parameter = qobject_cast<Parameter*>(thisManagedObject());
    if (!parameter) {
        throwScriptError(tr("Parameter_getRuler() must be called on an Parameter"));
        return QScriptValue();
    }
    // With QtOwnership the script's garbage collector never deletes the ruler, and a for-in loop
    // over it lists no methods.
    return locker.engine()->newQObject(parameter->ruler(), QScriptEngine::QtOwnership, QScriptEngine::SkipMethodsInEnumeration);
}

QScriptValue InternalScriptable::Asset_getAssetPath()
{
    ScriptEngineLocker locker(this);
    ManagedObject* object = thisManagedObject();
    // Checked before the general cast so that the master folder gets a message of its own.
    if (qobject_cast<MasterAssetFolder*>(object)) {
        throwScriptError(tr("Asset_getAssetPath() cannot be called on a MasterAssetFolder"));
        return QScriptValue();
    }
    auto* asset = qobject_cast<Asset*>(object);
    if (!asset) {
        throwScriptError(tr("Asset_getAssetPath() must be called on an Asset"));
        return QScriptValue();
    }
    return asset->assetPath();
}

void InternalScriptable::Asset_setAssetPath(const QString& path)
{
    ScriptEngineLocker locker(this);
    ManagedObject* object = thisManagedObject();
    if (qobject_cast<MasterAssetFolder*>(object)) {
        throwScriptError(tr("Asset_setAssetPath() cannot be called on a MasterAssetFolder"));
        return;
    }
    auto* asset = qobject_cast<Asset*>(object);
    if (!asset) {
        throwScriptError(tr("Asset_setAssetPath() must be called on an Asset"));
        return;
    }
    // Refused before the asset is asked, so an empty path changes nothing.
    if (path.isEmpty()) {
        throwScriptError(tr("Asset_setAssetPath() must be called with a valid path"));
        return;
    }
    QStringList errors;
    // Either sign of trouble throws: a false result, or messages collected although the result was
    // true. The messages are joined one per line.
    if (!asset->setAssetPath(path, errors) || !errors.isEmpty())
        throwScriptError(tr("Unable to set asset path due to the following error:") + errors.join(QLatin1Char('\n')));
}

QScriptValue InternalScriptable::saveWindowPictures(const QString& folder)
{
    ScriptEngineLocker locker(this);
    QStringList written;
    for (WorkspaceWindow* window : WorkspaceWindowContext::instance()->windows()) {
        // Hidden and minimised windows are passed over.
        if (!window->isVisible() || window->isMinimized())
            continue;
        // The window's id is the file name, so an id of 4194311 gives "4194311.ppm" and windows
        // open together do not overwrite each other.
        const QString name = QStringLiteral("%1.ppm").arg(quint64(window->winId()));
        // Only pictures that were really written are listed, by bare name. The folder has to
        // exist, since save() does not create it; otherwise the list comes back empty.
        if (window->grab().save(QDir(folder).filePath(name), "PPM"))
            written.append(name);
    }
    return qScriptValueFromSequence(locker.engine(), written);
}
