#pragma once

#include "SourceControl/SyncConflictHandler.h"
#include "SourceControl/WorkspaceBasedProviders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>

// A provider scripted by the test: file states by path, operations that fail, and a log of
// every call. A revert reports the file as changed and the revert as complete, as a real
// provider does. It has a named workspace whose root the test sets.
class FakeSourceControlProvider : public NamedWorkspaceBasedSourceControlProvider
{
public:
    QHash<QString, SourceControlFileStat> stats;
    // Operation names that fail: "refresh", "checkout", "revert", "rename", "remove", "sync",
    // "print", "preview", "pending", "lock", "unlock", "checkin". The error text is the one in
    // failureTexts, else "<name> failed".
    QSet<QString> failing;
    QHash<QString, QString> failureTexts;
    QStringList calls;

    bool initializedFlag = false;
    QString root;
    unsigned int nextId = 1;
    quint32 localChanges = 0;
    QStringList identifiedPaths;
    // Answers of the listing operations.
    QStringList previewAdded, previewUpdated, previewDeleted;
    QStringList pendingAdded, pendingEdited, pendingDeleted;
    // Revisions the print operations write: (file, revision) to content; the head revision of a
    // file is its stat's headRevision.
    QHash<QPair<QString, int>, QByteArray> revisions;
    // What a check-in received: the files' contents at that moment.
    QString checkinDescription;
    QStringList checkinFiles;
    QStringList checkinPartialFiles;
    QHash<QString, QByteArray> submittedContents;
    // The conflict handler seen by the last sync, and a hook that runs inside it.
    SyncConflictHandler* handlerDuringSync = nullptr;
    std::function<void(const QStringList&)> onSync;

    QStringList callsStartingWith(const QString& prefix) const
    {
        QStringList result;
        for (const QString& call : calls) {
            if (call.startsWith(prefix))
                result.append(call);
        }
        return result;
    }

    using SourceControlProvider::checkout;
    using SourceControlProvider::remove;
    using SourceControlProvider::revert;
    using SourceControlProvider::sync;
    using SourceControlProvider::printRevision;
    using SourceControlProvider::unlockPendingChanges;
    using WorkspaceBasedSourceControlProvider::createNamedWorkspace;

    bool isInitialized() const override { return initializedFlag; }
    QString clientWorkspaceRoot() const override { return root; }
    unsigned int setWorkspaceRoot(const QString& folder) override
    {
        calls.append(QStringLiteral("setWorkspaceRoot %1").arg(folder));
        root = folder;
        return 0;
    }

    SourceControlFileStat cachedFileStat(const QString& path) const override
    {
        SourceControlFileStat stat = stats.value(path);
        if (stat.clientFile.isEmpty())
            stat.clientFile = path;
        return stat;
    }
    QList<SourceControlFileStat> cachedFileStatsUnder(const QString& path) const override
    {
        QList<SourceControlFileStat> result;
        for (auto it = stats.cbegin(); it != stats.cend(); ++it) {
            if (it.key() == path || it.key().startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/')))
                result.append(cachedFileStat(it.key()));
        }
        return result;
    }
    void removeFilesFromFileStateCache(const QStringList& paths) override
    {
        calls.append(QStringLiteral("uncache %1").arg(paths.join(QLatin1Char(','))));
        for (const QString& path : paths)
            stats.remove(path);
    }
    // The base cache keeps the key, so that a refresh of everything cached asks for it.
    void addFileToFileStateCache(const QString& path) override
    {
        calls.append(QStringLiteral("track %1").arg(path));
        SourceControlProvider::addFileToFileStateCache(path);
    }
    unsigned int fstatInBackground(const QStringList& paths) override
    {
        calls.append(QStringLiteral("fstatInBackground %1").arg(paths.join(QLatin1Char(','))));
        return nextId++;
    }
    unsigned int fstat(const QStringList& paths) override
    {
        calls.append(QStringLiteral("fstat %1").arg(paths.join(QLatin1Char(','))));
        return nextId++;
    }
    unsigned int identifyLocalChanges(const QStringList& paths) override
    {
        calls.append(QStringLiteral("identify"));
        identifiedPaths = paths;
        return localChanges;
    }
    unsigned int lock(const QStringList& paths) override
    {
        calls.append(QStringLiteral("lock %1").arg(paths.join(QLatin1Char(','))));
        return nextId++;
    }
    unsigned int unlock(const QStringList& paths) override
    {
        calls.append(QStringLiteral("unlock %1").arg(paths.join(QLatin1Char(','))));
        return nextId++;
    }
    bool fstatNow(const QStringList& paths, QString& error) override
    {
        return record(QStringLiteral("refresh %1").arg(paths.join(QLatin1Char(','))), QStringLiteral("refresh"), error);
    }
    bool checkout(const QString& path, bool addWhenNotInRepository, QString& error) override
    {
        return record(QStringLiteral("checkout %1%2").arg(path, addWhenNotInRepository ? QStringLiteral(" add") : QString()),
            QStringLiteral("checkout"), error);
    }
    bool revert(const QString& path, bool unchangedOnly, QString& error) override
    {
        if (!record(QStringLiteral("revert %1%2").arg(path, unchangedOnly ? QStringLiteral(" unchanged") : QString()),
                QStringLiteral("revert"), error))
            return false;
        emit fileReverted(path, true);
        emit revertCompleted();
        return true;
    }
    // The queued forms that edit sessions use.
    unsigned int checkout(const QStringList& paths, bool addWhenNotInRepository) override
    {
        calls.append(QStringLiteral("checkout [%1]%2")
                         .arg(paths.join(QLatin1Char(',')), addWhenNotInRepository ? QStringLiteral(" add") : QString()));
        return nextId++;
    }
    unsigned int revert(const QStringList& paths, bool unchangedOnly) override
    {
        calls.append(QStringLiteral("revert [%1]%2")
                         .arg(paths.join(QLatin1Char(',')), unchangedOnly ? QStringLiteral(" unchanged") : QString()));
        return nextId++;
    }
    QString host = QStringLiteral("PC1");
    QString hostName() const override { return host; }
    // Named workspaces: created when not failing ("workspace").
    QString workspace;
    QString workspaceName() const override { return workspace; }
    bool createNamedWorkspace(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation, QString& error) override
    {
        if (!record(QStringLiteral("createNamedWorkspace %1 %2 %3").arg(name, rootFolder, repositoryLocation),
                QStringLiteral("workspace"), error))
            return false;
        workspace = name;
        return true;
    }
    bool rename(const QString& source, const QString& target, QString& error) override
    {
        return record(QStringLiteral("rename %1 %2").arg(source, target), QStringLiteral("rename"), error);
    }
    bool remove(const QString& path, QString& error) override
    {
        return record(QStringLiteral("remove %1").arg(path), QStringLiteral("remove"), error);
    }
    bool sync(const QStringList& paths, const QString& folder, QString& error) override
    {
        handlerDuringSync = dynamic_cast<SyncConflictHandler*>(conflictResolver());
        QStringList sorted = paths;
        sorted.sort();
        if (!record(QStringLiteral("sync %1 -> %2").arg(sorted.join(QLatin1Char(',')), folder), QStringLiteral("sync"), error))
            return false;
        if (onSync)
            onSync(paths);
        return true;
    }
    bool printRevision(
        const QString& file, int revision, const QString& folder, QString& outPath, QString& error) override
    {
        if (!record(QStringLiteral("print %1#%2").arg(file).arg(revision), QStringLiteral("print"), error))
            return false;
        return writeRevision(file, revision, folder, outPath, error);
    }
    bool printHeadRevision(
        const QStringList& files, const QString& folder, QStringList& outPaths, QString& error) override
    {
        if (!record(QStringLiteral("printHead %1").arg(files.join(QLatin1Char(','))), QStringLiteral("print"), error))
            return false;
        outPaths.clear();
        for (const QString& file : files) {
            QString out;
            if (!writeRevision(file, stats.value(file).headRevision, folder, out, error))
                return false;
            outPaths.append(out);
        }
        return true;
    }
    bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added, QStringList& updated,
        QStringList& deleted, QString& error) override
    {
        if (!record(QStringLiteral("preview %1 -> %2").arg(paths.join(QLatin1Char(',')), folder), QStringLiteral("preview"), error))
            return false;
        added = previewAdded;
        updated = previewUpdated;
        deleted = previewDeleted;
        return true;
    }
    bool pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited, QStringList& deleted,
        QString& error) override
    {
        if (!record(QStringLiteral("pending %1").arg(paths.join(QLatin1Char(','))), QStringLiteral("pending"), error))
            return false;
        added = pendingAdded;
        edited = pendingEdited;
        deleted = pendingDeleted;
        return true;
    }
    bool lockPendingChanges(const QStringList& paths, const QStringList& skipped, const QString& projectFile,
        bool requirePending, QString& error) override
    {
        return record(QStringLiteral("lockPending %1 skip[%2] %3%4")
                          .arg(paths.join(QLatin1Char(',')), skipped.join(QLatin1Char(',')), projectFile,
                              requirePending ? QStringLiteral(" required") : QString()),
            QStringLiteral("lock"), error);
    }
    bool unlockPendingChanges(const QStringList& paths, const QStringList& keptLocked, const QString& projectFile,
        QString& error) override
    {
        return record(QStringLiteral("unlockPending %1 keep[%2] %3")
                          .arg(paths.join(QLatin1Char(',')), keptLocked.join(QLatin1Char(',')), projectFile),
            QStringLiteral("unlock"), error);
    }
    bool checkin(const QString& description, const QStringList& files, const QStringList& partialFiles,
        const QString& projectFile, QString& error) override
    {
        checkinDescription = description;
        checkinFiles = files;
        checkinFiles.sort();
        checkinPartialFiles = partialFiles;
        checkinPartialFiles.sort();
        submittedContents.clear();
        for (const QString& file : files) {
            QFile in(file);
            if (in.open(QIODevice::ReadOnly))
                submittedContents.insert(file, in.readAll());
        }
        return record(QStringLiteral("checkin %1").arg(projectFile), QStringLiteral("checkin"), error);
    }

private:
    bool record(const QString& call, const QString& operation, QString& error)
    {
        calls.append(call);
        if (!failing.contains(operation))
            return true;
        error = failureTexts.value(operation, QStringLiteral("%1 failed").arg(operation));
        return false;
    }
    bool writeRevision(const QString& file, int revision, const QString& folder, QString& outPath, QString& error)
    {
        const auto key = qMakePair(file, revision);
        if (!revisions.contains(key)) {
            error = QStringLiteral("no revision %1#%2").arg(file).arg(revision);
            return false;
        }
        QDir().mkpath(folder);
        outPath = QDir(folder).absoluteFilePath(QStringLiteral("%1#%2").arg(QFileInfo(file).fileName()).arg(revision));
        QFile out(outPath);
        if (!out.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write %1").arg(outPath);
            return false;
        }
        out.write(revisions.value(key));
        return true;
    }
};
