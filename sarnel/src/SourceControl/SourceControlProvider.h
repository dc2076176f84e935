#pragma once

#include "ManagedObject.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QStringList>

class ProjectFileClassifier;
class SyncConflictHandler;

// The interface of a project's source-control provider, a model object stored with the project.
// The tool has no provider of its own yet: a project without one works on plain files. Every
// operation here refuses with an error text; a provider overrides what it supports.
class SourceControlProvider : public ManagedObject
{
    Q_OBJECT

public:
    Q_INVOKABLE SourceControlProvider() = default;

    virtual bool isInitialized() const { return false; }
    virtual QString name() const;
    virtual QString separator() const { return QStringLiteral("/"); }
    // The cached state of the file; an empty record when it is not cached.
    virtual SourceControlFileStat cachedFileStat(const QString& path) const;
    virtual void trackFile(const QString& path);
    virtual bool remove(const QString& path, QString& error);
    virtual bool checkout(const QString& path, bool lock, QString& error);
    // A folder path ending in "/" reverts every file below it.
    virtual bool revert(const QString& path, bool unchangedOnly, QString& error);
    // Asynchronous: the ids' completion is reported by asyncFileOpCompleted; 0 when not started.
    virtual unsigned int lock(const QStringList& paths);
    virtual unsigned int unlock(const QStringList& paths);
    virtual bool rename(const QString& source, const QString& target, QString& error);
    // Synchronous refresh of the files' states.
    virtual bool refreshFileStats(const QStringList& paths, QString& error);
    virtual unsigned int identifyLocalChanges(const QStringList& paths);
    virtual void requestFolderStats(const QStringList& folders);
    virtual void requestFileStats(const QStringList& paths);
    // Queues a state request on the provider's operation thread; its completion is reported by
    // asyncFileOpCompleted with the returned id (0: not started).
    virtual unsigned int requestFileStatesAsync(const QStringList& paths);
    unsigned int requestFileStateAsync(const QString& path) { return requestFileStatesAsync({ path }); }

    // The operations of source-control work, called on the work-state thread. Each fills the
    // error text and answers false on failure.
    // Conflicting files are resolved through the installed conflict handler; their base and
    // head copies go to the folder as "%1#%2" (file name, revision).
    virtual bool sync(const QStringList& paths, const QString& folder, QString& error);
    virtual bool printRevision(
        const QString& file, int revision, const QString& folder, QString& outPath, QString& error);
    // The out list is parallel to the files.
    virtual bool printHeadRevision(
        const QStringList& files, const QString& folder, QStringList& outPaths, QString& error);
    virtual bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added,
        QStringList& updated, QStringList& deleted, QString& error);
    virtual bool pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited,
        QStringList& deleted, QString& error);
    virtual bool lockPendingChanges(const QStringList& paths, const QStringList& skipped,
        const QString& projectFile, bool requirePending, QString& error);
    virtual bool unlockPendingChanges(
        const QStringList& paths, const QStringList& keptLocked, const QString& projectFile, QString& error);
    // The partially submitted files are also in the file list.
    virtual bool checkin(const QString& description, const QStringList& files, const QStringList& partialFiles,
        const QString& projectFile, QString& error);
    // The cached states of the files at or below the path.
    virtual QList<SourceControlFileStat> cachedFileStats(const QString& path) const;
    virtual void removeFromFileStateCache(const QStringList& paths);

    // Lent by the project data set, not owned.
    ProjectFileClassifier* fileClassifier() const { return mFileClassifier; }
    void setFileClassifier(ProjectFileClassifier* classifier) { mFileClassifier = classifier; }
    // Installed only while a sync runs.
    SyncConflictHandler* conflictHandler() const { return mConflictHandler; }
    void setConflictHandler(SyncConflictHandler* handler) { mConflictHandler = handler; }

signals:
    void initialized();
    void fileStatusChanged(const QStringList& paths);
    void fileReverted(QString path, bool hasChanged);
    void fileSynced(const QString& path);
    void syncCompleted();
    void revertCompleted();
    void asyncFileOpCompleted(unsigned int id, const QString& error);
    void errorOccurred(const QString& error);

protected:
    // The refusal of an operation this provider does not support.
    static QString unsupportedText();

private:
    ProjectFileClassifier* mFileClassifier = nullptr;
    SyncConflictHandler* mConflictHandler = nullptr;
};

// The object's provider interface, or null for an object that is none (no provider).
SourceControlProvider* sourceControlProviderOf(ManagedObject* object);
