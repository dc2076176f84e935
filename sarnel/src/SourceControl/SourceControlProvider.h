#pragma once

#include "ManagedObject.h"
#include "SourceControl/SourceControlFileStat.h"
#include "SourceControl/SourceControlOperation.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <mutex>

class SourceControlOperationDelegate;
class SourceControlSettingsWidget;

// The file type the project wants for a local path when a file is checked out or submitted.
class SourceControlFileTypeResolver
{
public:
    virtual ~SourceControlFileTypeResolver() = default;
    virtual SourceControlFileType::Type fileType(const QString& path) const = 0;
};

// The project's answers for files changed on both sides during a sync.
class SourceControlConflictResolver
{
public:
    virtual ~SourceControlConflictResolver() = default;
    // Pairs {local, other side} of statuses that are one file.
    virtual QList<QPair<SourceControlFileStat, SourceControlFileStat>> collectConflicts(
        const QList<SourceControlFileStat>& stats)
        = 0;
    // 0 takes the repository's version; 1 and 2 keep the local one.
    virtual int resolveConflict(const QString& path, const QString& basePath, const QString& headPath,
        const SourceControlFileStat& stat)
        = 0;
};

// The project's connection to one source-control system, a model object stored per user.
// Requests run as operations on the provider's own worker thread, in a blocking form (true on
// success, an error text otherwise) or a queued form (an operation id, 0 when nothing started,
// reported through asyncFileOpCompleted). A cache keeps the latest status of every local file
// asked about, keyed by its absolute path. The requests a concrete provider carries out refuse
// here with an error text or id 0.
class SourceControlProvider : public ManagedObject
{
    Q_OBJECT

public:
    Q_INVOKABLE SourceControlProvider();
    ~SourceControlProvider() override;

    virtual bool isInitialized() const { return mInitialized; }
    // The model's hooks under the provider's names. didInitialize runs once the provider is bound to
    // its entity and id (the constructor has made its operation thread already, so that a provider
    // never bound works as well); didCreate gives a new provider its first settings, from the model's
    // objectCreated or from the creator; didLoad (ManagedObject's) once it is read and connected.
    virtual void didInitialize() { }
    virtual void didCreate() { }
    void objectCreated() override { didCreate(); }
    // The caller owns the panel; null when the provider has none.
    virtual SourceControlSettingsWidget* createSettingsWidget(
        const QString& projectPath, bool editCopy, bool browseMode);
    virtual QString name() const;
    virtual QString repositoryPathPrefix() const { return {}; }
    virtual QString separator() const { return QStringLiteral("/"); }
    virtual QString description() const { return {}; }

    // The file-state cache.
    virtual QList<SourceControlFileStat> cachedFileStatsUnder(const QString& directory) const;
    // A default status when the path is not cached.
    virtual SourceControlFileStat cachedFileStat(const QString& path) const;
    // Folder keys end with "/"; a folder that does not exist is not added.
    virtual void addDirectoryToFileStateCache(const QString& directory);
    virtual void removeDirectoryFromFileStateCache(const QString& directory);
    // A stale placeholder, asked for by the next refresh.
    virtual void addFileToFileStateCache(const QString& path);
    virtual void removeFileFromFileStateCache(const QString& path);
    virtual void removeFilesFromFileStateCache(const QStringList& paths);

    virtual unsigned int findFiles(const QString& repositoryPath);
    virtual unsigned int depots();
    virtual unsigned int subDirectories(const QString& repositoryPath);
    virtual bool remove(const QString& path, QString& error);
    virtual unsigned int remove(const QStringList& paths);
    unsigned int lastOperationId() const;
    unsigned int currentOperationId() const { return lastOperationId(); }
    // With the flag set, files the repository does not know are added.
    virtual bool checkout(const QString& path, bool addWhenNotInRepository, QString& error);
    virtual unsigned int checkout(const QStringList& paths, bool addWhenNotInRepository);
    // A folder path ending in "/" reverts every file below it.
    virtual bool revert(const QString& path, bool unchangedOnly, QString& error);
    virtual unsigned int revert(const QStringList& paths, bool unchangedOnly);
    // Conflicting files are resolved through the conflict resolver; their base and head copies go
    // to the folder as "%1#%2" (file name, revision).
    virtual bool sync(const QStringList& paths, const QString& folder, QString& error);
    virtual unsigned int sync(const QStringList& paths, const QString& folder);
    virtual unsigned int lock(const QStringList& paths);
    virtual unsigned int unlock(const QStringList& paths);
    virtual bool printRevision(
        const QString& file, int revision, const QString& folder, QString& outPath, QString& error);
    virtual unsigned int printRevision(
        const QStringList& files, const QStringList& targets, const QList<int>& revisions);
    virtual bool rename(const QString& source, const QString& target, QString& error);
    virtual bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added,
        QStringList& updated, QStringList& deleted, QString& error);
    virtual bool pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited,
        QStringList& deleted, QString& error);
    // The files of the second list are opened for edit again after the submit; the project file
    // is the submit key.
    virtual bool checkin(const QString& description, const QStringList& files, const QStringList& keptOpen,
        const QString& projectFile, QString& error);
    virtual bool lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, bool requirePending, QString& error);
    virtual unsigned int unlockPendingChanges(
        const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile);
    virtual bool unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, QString& error);
    // The out list is parallel to the files.
    virtual bool printHeadRevision(
        const QStringList& files, const QString& folder, QStringList& outPaths, QString& error);
    // Blocking status query; the results reach the cache.
    virtual bool fstatNow(const QStringList& paths, QString& error);
    virtual unsigned int identifyLocalChanges(const QStringList& paths);
    // Queued status queries: normal queue, background queue, one query per path.
    virtual unsigned int fstat(const QStringList& paths);
    virtual unsigned int fstatInBackground(const QStringList& paths);
    virtual unsigned int fstatEach(const QStringList& paths);
    virtual void cancelOperation(unsigned int id);
    virtual bool isPathUnder(const QString& path, const QString& directory) const;

    void setInitialized(bool initialized);
    // Shuts the current delegate down when it is replaced.
    void setOperationDelegate(SourceControlOperationDelegate* delegate);
    SourceControlOperationDelegate* operationDelegate() const { return mDelegate; }
    // Queues an operation the provider then owns; its id, 0 without a delegate.
    unsigned int startOperation(SourceControlOperation* operation, bool inBackground = false);
    // Runs the operation and waits for it without processing events; the caller keeps it.
    void runOperation(SourceControlOperation* operation);
    bool runOperationAndDelete(SourceControlOperation* operation, QString& error);
    // A background query of the paths; of every cached path when the list is empty.
    void refreshFileStates(const QStringList& paths = {});

    // Lent by the project data set, not owned; null answers Auto for every path.
    SourceControlFileTypeResolver* fileTypeResolver() const { return mFileTypeResolver; }
    void setFileTypeResolver(SourceControlFileTypeResolver* resolver) { mFileTypeResolver = resolver; }
    // Set only while a sync runs.
    SourceControlConflictResolver* conflictResolver() const { return mConflictResolver; }
    void setConflictResolver(SourceControlConflictResolver* resolver) { mConflictResolver = resolver; }

    // A cached status older than this is refreshed.
    static constexpr int StaleAgeMs = 5000;

signals:
    void initialized();
    void subDirectoriesUpdated(unsigned int id, const QStringList& subdirectories);
    void depotsUpdated(unsigned int id, const QStringList& depots);
    void fileFound(unsigned int id, const SourceControlFileStat& fileStat);
    void fileStatusChanged(const QStringList& paths);
    void fileReverted(QString filePath, bool hasChanged);
    void revertCompleted();
    void asyncFileOpCompleted(unsigned int id, const QString& error);
    void errorOccurred(const QString& error);
    void fileSynced(const QString& filePath);
    void syncCompleted();

public slots:
    // Asks again for every cached status older than the stale age.
    void updateFileStateCache();
    void emitFileReverted(const QString& file, bool hasChanged);

protected slots:
    void updateFileStatus(const SourceControlFileStat& fileStat);

private slots:
    void emitFileFound(const SourceControlFileStat& fileStat);
    void emitDepotsUpdated();
    void emitSubDirectoriesUpdated();
    void emitAsyncOpCompleted();

protected:
    // Forgets the delegate and the lent objects and starts a new delegate with the id counter at 1.
    void initializeProvider();
    // The refusal of a request this provider does not carry out.
    static QString unsupportedText();
    void addStalePlaceholder(const QString& path);
    // While the provider's file is read: property values set then are its stored settings, not edits.
    bool isBeingRead() const;

private:
    void emitOperationFollowUp(SourceControlOperation* operation);

    QMap<QString, SourceControlFileStat> mCache;
    std::unique_ptr<std::recursive_mutex> mCacheMutex;
    bool mInitialized = false;
    bool mBound = false;
    SourceControlOperationDelegate* mDelegate = nullptr;
    unsigned int mOperationId = 0;
    SourceControlFileTypeResolver* mFileTypeResolver = nullptr;
    SourceControlConflictResolver* mConflictResolver = nullptr;
    // Queued operations not yet reported, deleted with the provider. A delegate that shuts down
    // deletes the ones it dropped.
    QList<QPointer<SourceControlOperation>> mStarted;
};

// The object's provider interface, or null for an object that is none (no provider).
SourceControlProvider* sourceControlProviderOf(ManagedObject* object);
