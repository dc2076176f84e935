#pragma once

#include "ManagedObjectMapperLoader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectPtr.h"
#include "ObjectIdTable.h"

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QStringList>
#include <QUuid>

class ContentFile;
class ManagedObject;
class ManagedObjectBuilder;
class ManagedObjectDataSet;
class ManagedObjectFileMapper;
class ManagedRelationship;

// The table of a data set's object files: which file holds which object id, which files
// refer to which ids, and the loading of files (at opening, lazily and after changes on
// disk). Owns its file mappers.
class ManagedObjectDataSetRegistry : public QObject
{
    Q_OBJECT
public:
    explicit ManagedObjectDataSetRegistry(ManagedObjectDataSet* dataSet);
    ~ManagedObjectDataSetRegistry() override;

    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    // The project folder: the file system's source folder, else the folder set here.
    QString projectFolder() const;
    void setProjectFolder(const QString& folder) { mProjectFolder = folder; }

    // Lazy loading runs while the switch is on and no suspension is held. Writers and loads on
    // any thread suspend it by counting, so overlapping suspensions never restore a stale value.
    bool isLazyLoadingEnabled() const
    {
        return mLazyLoadingEnabled.loadAcquire() != 0 && mLazyLoadingSuspensions.loadAcquire() == 0;
    }
    void setLazyLoadingEnabled(bool enabled) { mLazyLoadingEnabled.storeRelease(enabled ? 1 : 0); }
    // Held on the thread that paints a window for the paint's length: loads on that thread are
    // refused then, and reported. A load reports its progress, which repaints windows while the
    // painter is still open (a crash in the paint that follows).
    class PaintScope
    {
    public:
        PaintScope() { ++sPaintDepth; }
        ~PaintScope() { --sPaintDepth; }
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;
    };
    static bool isPainting() { return sPaintDepth > 0; }
    // 1 while lazy loading may run, 0 otherwise.
    int lazyLoading() const { return isLazyLoadingEnabled() ? 1 : 0; }
    void setLazyLoading(int value) { setLazyLoadingEnabled(value != 0); }
    void suspendLazyLoading() { mLazyLoadingSuspensions.ref(); }
    void resumeLazyLoading() { mLazyLoadingSuspensions.deref(); }

    // Holds lazy loading off for its lifetime; null registries are allowed.
    class LazyLoadingSuspension
    {
    public:
        explicit LazyLoadingSuspension(ManagedObjectDataSetRegistry* registry)
            : mRegistry(registry)
        {
            if (mRegistry)
                mRegistry->suspendLazyLoading();
        }
        ~LazyLoadingSuspension()
        {
            if (mRegistry)
                mRegistry->resumeLazyLoading();
        }
        LazyLoadingSuspension(const LazyLoadingSuspension&) = delete;
        LazyLoadingSuspension& operator=(const LazyLoadingSuspension&) = delete;

    private:
        ManagedObjectDataSetRegistry* mRegistry;
    };

    // Full load of the project at opening; throws Exception when it has no root object.
    void load();
    QList<ManagedObjectFileMapper*> createMappers(const QList<ContentFile>& files);
    void preload(const QList<ManagedObjectFileMapper*>& mappers, ManagedObjectBuilder* builder);
    QList<ManagedObjectPtr> preloadMappers(const QList<ManagedObjectFileMapper*>& mappers);
    void finalizeLoading(const QList<ManagedObject*>& objects);
    // Loads in progress (LoadScope counts them). When the outermost ends without an exception the
    // objects queued meanwhile run their didLoad, in order; hooks that load queue theirs after.
    bool isLoading() const { return mLoads > 0; }
    void beginLoad() { ++mLoads; }
    void endLoad(bool failed);
    void queueLoadHook(ManagedObject* object) { mPendingLoadHooks.append(ManagedObjectPtr(object)); }

    QSet<ManagedObjectFileMapper*> fileMappers() const;
    // Adds a mapper for the given ids (the registry owns it from then on).
    void addFileMapper(ManagedObjectFileMapper* fileMapper, const QList<QUuid>& objectIds);
    ManagedObjectFileMapper* fileMapperForId(const QUuid& id) const;
    ManagedObjectFileMapper* fileMapperForObject(const ManagedObject* object) const;
    ManagedObjectFileMapper* mapperForFile(const QString& path) const;
    // The mapper that stores the object, created when needed.
    ManagedObjectFileMapper* mapperForObject(ManagedObject* object);

    ManagedObjectPlaceholderProvider& placeholderProvider() { return mPlaceholders; }

    // Index operations of the file mappers.
    void setMapperForId(const QUuid& id, ManagedObjectFileMapper* mapper);
    void registerObject(ManagedObject* object, ManagedObjectFileMapper* mapper);
    void unregisterId(const QUuid& id);
    void addReference(const QUuid& id, ManagedObjectFileMapper* mapper);
    void removeReference(const QUuid& id, ManagedObjectFileMapper* mapper);
    QSet<ManagedObjectFileMapper*> storedReferencingMappers(const QUuid& id) const;
    QSet<ManagedObjectFileMapper*> mappersReferencing(const QUuid& id) const;

    // The object files the open listed, by absolute path: those it read the project from. One of the kind
    // the open reads that is on disk and not listed here came after the open listed its folder.
    QSet<QString> listedFiles() const;
    // The object files the open would list now, by absolute path (any thread).
    QSet<QString> objectFilesOnDisk() const;

    // The object files left out of the project since it opened because they did not decode
    // (empty, cut short, foreign or holding ids of another file), by path.
    QStringList unloadedFiles() const;
    // A reference to an object that no file of the project holds (its file is missing or is a
    // folder): the project is incomplete as with a file that did not load.
    void noteMissingObject(const QUuid& id, const QString& referencingFile);
    // Those references, each with the file that holds it, since the project opened.
    QStringList missingObjects() const;
    // A value read from an object file outside its property's range, which the model took as the
    // range's end (a line naming the file, object and property): each once, since the project opened.
    void noteValueFinding(const QString& text);
    QStringList valueFindings() const;
    // A number's text read from an object file that reads as no number ("5dB", "1,5"), which the model took
    // as its conversion's default: each once, since the project opened.
    void noteUnconvertedValue(const QString& text);
    QStringList unconvertedValues() const;
    // Links read from the files that break the schema (a destination of another class, a cycle of
    // containment or of a chain such as folders or routing): each was left out as it was read, and
    // is named here with its file, its object and its relationship, since the project opened.
    void noteModelProblems(const QStringList& lines);
    QStringList modelProblems() const;
    // Puts the project folder back from the restore point of a save that was interrupted, when
    // the saving process is gone (RestorePoint::recoverInterruptedSave); load does it first. Throws
    // the restore's error.
    void recoverInterruptedSave();
    // Whether the load put the project folder back from the restore point of a save that was
    // interrupted (a crash or a kill during the save).
    bool rolledBackInterruptedSave() const { return mRolledBackInterruptedSave; }

    // Completes skeletons (and the skeleton files they refer to); nothing while lazy loading is off.
    QList<ManagedObject*> loadObjects(const QList<ManagedObject*>& objects);
    ManagedObject* loadObjectWithId(const QUuid& id);
    virtual void reloadFiles(const QSet<QString>& paths);
    // While kept (counted; any thread), the files read in full leave their parsed documents
    // here for handBackFiles.
    void keepReadDocuments(bool keep);
    // While kept (counted; any thread), each file whose objects are built in full is noted, in the
    // order built: a caller that hands files back often looks at those rather than at every file.
    void keepReadLog(bool keep);
    // The log's length: where a caller's look at it begins.
    int readLogSize() const;
    // The files noted since `position`, which moves to the log's end; a file may be named more
    // than once, or be one dropped since.
    QList<ManagedObjectFileMapper*> filesReadInFullSince(int& position) const;
    // Called as a file's objects are built in full.
    void noteReadInFull(ManagedObjectFileMapper* mapper);
    // reloadFiles for files read in full since they were skeletons: each file unchanged on disk
    // since its full read is rebuilt from the document kept then instead of being read again.
    // Every kept document is dropped afterwards.
    void handBackFiles(const QSet<QString>& paths);
    // While kept, the files the opening reads as skeletons leave their parsed documents here, and
    // the first full read of such a file unchanged on disk since decodes the kept document instead
    // of reading the file again: for a run that reads most of them in full soon after opening (a
    // command-line build). Ending the keeping drops every document left.
    void keepSkeletonDocuments(bool keep);
    QStringList dependentLazyFiles(const QStringList& paths) const;
    // Relationships their owner does not store: files that refer to the owner through them.
    virtual bool hasReferringObjects(ManagedRelationship* relationship) const;
    virtual void loadReferringObjects(ManagedRelationship* relationship);
    bool hasPendingReferences(ManagedRelationship* relationship) const
    {
        return hasReferringObjects(relationship);
    }
    void loadReferencingFiles(ManagedRelationship* relationship) { loadReferringObjects(relationship); }

    // A relationship that holds the placeholder of an object of a file not read in full yet;
    // it is linked when that file is read.
    void addPendingLink(const QUuid& id, ManagedRelationship* relationship);

    // Told by the files' change counters.
    void setFileModified(ManagedObjectFileMapper* fileMapper, bool modified);
    bool isFileModified(ManagedObjectFileMapper* fileMapper) const
    {
        return mModifiedFiles.contains(fileMapper);
    }

public slots:
    void updateManagedObjectFileMapper(ManagedObject* object, const QString& path);

signals:
    void progressMade(int progress, int totalSteps);
    void lazyLoadInProgress(bool isLoading);

protected:
    // Reads the files of the given skeletons in full.
    virtual void readObjectFiles(const QList<ManagedObject*>& objects);

private:
    void dropMapper(ManagedObjectFileMapper* mapper);
    // The objects read without those of the files that close a cycle of links that must form a
    // tree (folders, bus routing): those files are dropped and noted as not loaded.
    QList<ManagedObjectPtr> withoutCycles(
        const QList<ManagedObjectPtr>& loaded, const QList<ManagedObjectFileMapper*>& mappers);
    // Takes out of the stored lists of the objects just read, before their links are made, every link
    // to an object of another class than its relationship names and every link that closes a cycle
    // the schema allows none of (model_check::removeWrongKinds, removeCycles), and notes each.
    QStringList withoutModelProblems(const QList<ManagedObjectPtr>& loaded);
    QStringList withoutModelProblems(const QList<ManagedObject*>& objects);
    // The objects read without those of files holding a second root of a singleton class, when the
    // class's own file holds one; those files are dropped and noted as not loaded.
    QList<ManagedObjectPtr> withoutStraySingletons(const QList<ManagedObjectPtr>& loaded);
    // Drops the files' objects from those read and the files themselves, noting the texts as not loaded.
    QList<ManagedObjectPtr> dropLoaded(const QList<ManagedObjectPtr>& loaded,
        const QList<ManagedObjectFileMapper*>& mappers, const QStringList& texts);
    void noteUnloadedFiles(const QStringList& paths);
    void updateConnections(const QList<ManagedObject*>& objects);
    QSet<ManagedObjectFileMapper*> referencingMappersOf(const QUuid& id) const;
    void linkPending(const QList<ManagedObject*>& loaded, ManagedObjectBuilder& builder);

    ManagedObjectDataSet* mDataSet;
    QString mProjectFolder;
    QAtomicInt mLazyLoadingEnabled = 1;
    QAtomicInt mLazyLoadingSuspensions = 0;
    inline static thread_local int sPaintDepth = 0;
    QSet<ManagedObjectFileMapper*> mFileMappers;
    ObjectIdTable<ManagedObjectFileMapper*> mIdToMapper;
    ObjectIdTable<QSet<ManagedObjectFileMapper*>> mReferencingMappers;
    QSet<ManagedObjectFileMapper*> mModifiedFiles;
    // Owner (kept alive) and relationship index of each pending link, by placeholder id.
    QHash<QUuid, QList<QPair<ManagedObjectPtr, int>>> mPendingLinks;
    ManagedObjectPlaceholderProvider mPlaceholders;
    mutable QRecursiveMutex mMutex;
    QAtomicInt mKeepingReadDocuments;
    ManagedObjectReadDocuments mReadDocuments;
    // Under the lock; emptied as the last keeper goes.
    int mKeepingReadLog = 0;
    QList<ManagedObjectFileMapper*> mReadLog;
    // Both under the lock: a bank build's thread reads files in full too.
    bool mKeepingSkeletonDocuments = false;
    ManagedObjectReadDocuments mSkeletonDocuments;
    bool mHandingBack = false;
    int mLoads = 0;
    bool mRunningLoadHooks = false;
    QList<ManagedObjectPtr> mPendingLoadHooks;
    QStringList mUnloadedFiles;
    QSet<QString> mListedFiles;
    QStringList mMissingObjects;
    QStringList mValueFindings;
    QStringList mUnconvertedValues;
    QStringList mModelProblems;
    bool mRolledBackInterruptedSave = false;
};
