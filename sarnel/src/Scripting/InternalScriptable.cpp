#include "Scripting/InternalScriptable.h"

#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "ManagedObjectDataSet.h"
#include "ScriptSystem.h"
#include "Scripting/ProjectScriptable.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScriptEngine>
#include <QThread>
#include <QTimer>

namespace {

// How long rmDir waits for a removed folder to disappear.
constexpr int RemovalWaitMs = 5000;

} // namespace

InternalScriptable::InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("_internal"), engine, remoteSystem)
{
}

QScriptValue InternalScriptable::require(const QString& path)
{
    ScriptEngineLocker locker(this);
    return locker.scriptSystem() ? locker.scriptSystem()->require(path) : QScriptValue();
}

void InternalScriptable::processEvents(int ms)
{
    ScriptEngineLocker locker(this);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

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
    array.setProperty(QStringLiteral("path"), folder.absolutePath());
    quint32 index = 0;
    walk(folder, filter, recurse, flatten, fullPath, array, index, QString());
    return array;
}

void InternalScriptable::walk(const QDir& folder, const QString& filter, bool recurse, bool flatten, bool fullPath,
    QScriptValue& array, quint32& index, const QString& prefix)
{
    QScriptEngine* engine = array.engine();
    const QFileInfoList files = folder.entryInfoList({ filter }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QFileInfoList entries = files;
    if (recurse) {
        // Sub-folders whatever their names, in one name order with the files.
        entries += folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    }
    for (const QFileInfo& entry : qAsConst(entries)) {
        if (entry.isFile()) {
            array.setProperty(index++, fullPath ? entry.absoluteFilePath() : prefix + entry.fileName());
        } else if (flatten) {
            walk(QDir(entry.absoluteFilePath()), filter, recurse, flatten, fullPath, array, index, prefix + entry.fileName() + QLatin1Char('/'));
        } else {
            QScriptValue sub = engine->newArray();
            quint32 subIndex = 0;
            walk(QDir(entry.absoluteFilePath()), filter, recurse, flatten, fullPath, sub, subIndex, QString());
            if (subIndex > 0) {
                sub.setProperty(QStringLiteral("path"), fullPath ? entry.absoluteFilePath() : entry.fileName());
                array.setProperty(index++, sub);
            }
        }
    }
}

void InternalScriptable::rmDir(const QString& path)
{
    rmDir(path, false);
}

bool InternalScriptable::removeContents(const QDir& folder)
{
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeContents(QDir(entry.absoluteFilePath())) || !QDir(entry.absolutePath()).rmdir(entry.fileName())) {
                throwScriptError(tr("Failed to remove directory \"%1\"").arg(entry.absoluteFilePath()));
                return false;
            }
            continue;
        }
        QFile file(entry.absoluteFilePath());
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
    if (!folder.exists())
        return;
    if (recurse && !removeContents(folder))
        return;
    QDir parent(folder.absolutePath());
    const QString name = parent.dirName();
    parent.cdUp();
    if (!parent.rmdir(name)) {
        throwScriptError(tr("Failed to remove directory \"%1\"").arg(path));
        return;
    }
    // A file system may report the folder a little longer; at most five seconds.
    const QDeadlineTimer deadline(RemovalWaitMs);
    while (folder.exists() && !deadline.hasExpired())
        QThread::msleep(20);
}

void InternalScriptable::copyDir(const QString& from, const QString& to)
{
    ScriptEngineLocker locker(this);
    const QDir destination(QDir::cleanPath(to));
    if (destination.exists() && !destination.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        throwScriptError(tr("Destination directory \"%1\" is not empty.").arg(to));
        return;
    }
    copyFolder(QDir::cleanPath(from), QDir::cleanPath(to));
}

void InternalScriptable::copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) {
        throwScriptError(tr("Can't create destination directory \"%1\".").arg(to));
        return;
    }
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QStringLiteral("%1/%2").arg(to, entry.fileName());
        if (entry.isDir()) {
            copyFolder(entry.absoluteFilePath(), target);
        } else if (QFile::copy(entry.absoluteFilePath(), target)) {
            QFile copy(target);
            copy.setPermissions(copy.permissions() | QFileDevice::WriteUser);
        } else {
            throwScriptError(tr("Can't copy \"%1\" to \"%2\".").arg(entry.absoluteFilePath(), target));
        }
    }
}

int InternalScriptable::compare(const QScriptValue& file1, const QScriptValue& file2)
{
    ScriptEngineLocker locker(this);
    auto* first = qobject_cast<QFile*>(file1.toQObject());
    auto* second = qobject_cast<QFile*>(file2.toQObject());
    if (!first || !second || !first->isReadable() || !second->isReadable()) {
        throwScriptError(tr("compare() must be passed 2 file objects that are open for reading"));
        return 0;
    }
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

bool InternalScriptable::beginUndoMacro(const QString& macroName, bool isMergingMacro)
{
    ScriptEngineLocker locker(this);
    if (macroName.isEmpty()) {
        throwScriptError(tr("Failed to beginUndoMacro() with empty macro name"));
        return false;
    }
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
    if (!current->endMacro()) {
        throwScriptError(tr("Failed to endUndoMacro()"));
        return false;
    }
    return true;
}

bool InternalScriptable::step(const QScriptValue& project, bool undoing)
{
    ScriptEngineLocker locker(this);
    ManagedObjectDataSet* dataSet = locker.dataSet();
    if (project.isValid() && !project.isUndefined()) {
        auto* given = qobject_cast<ProjectScriptable*>(project.toQObject());
        if (!given) {
            throwScriptError(undoing ? tr("undo() expects a project object") : tr("redo() expects a project object"));
            return false;
        }
        dataSet = ScriptEngineLocker(given).dataSet();
    }
    if (UndoManager::instance()->isMacroOpen()) {
        throwScriptError(undoing ? tr("Unable to undo while in an undo macro.") : tr("Unable to redo while in an undo macro."));
        return false;
    }
    if (!dataSet || !dataSet->undoStack())
        return false;
    if (undoing)
        dataSet->undoStack()->undo();
    else
        dataSet->undoStack()->redo();
    return true;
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
    return dataSet && dataSet->undoStack() ? dataSet->undoStack()->index() : 0;
}

QScriptValue InternalScriptable::Asset_getAssetPath()
{
    ScriptEngineLocker locker(this);
    ManagedObject* object = context() ? managedObjectFromScriptValue(context()->thisObject()) : nullptr;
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
    ManagedObject* object = context() ? managedObjectFromScriptValue(context()->thisObject()) : nullptr;
    if (qobject_cast<MasterAssetFolder*>(object)) {
        throwScriptError(tr("Asset_setAssetPath() cannot be called on a MasterAssetFolder"));
        return;
    }
    auto* asset = qobject_cast<Asset*>(object);
    if (!asset) {
        throwScriptError(tr("Asset_setAssetPath() must be called on an Asset"));
        return;
    }
    if (path.isEmpty()) {
        throwScriptError(tr("Asset_setAssetPath() must be called with a valid path"));
        return;
    }
    QStringList errors;
    if (!asset->setAssetPath(path, errors) || !errors.isEmpty())
        throwScriptError(tr("Unable to set asset path due to the following error:") + errors.join(QLatin1Char('\n')));
}
