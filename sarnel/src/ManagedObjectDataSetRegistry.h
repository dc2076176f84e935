#pragma once

#include "ManagedObjectPlaceholderProvider.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

class ManagedObject;
class ManagedObjectDataSet;
class ManagedObjectFileMapper;
class ManagedRelationship;

// The loader and id table of one data set: which file holds which object, lazy loading
// and reloading of object files. The file reading itself belongs to the project
// persistence layer, which derives from this class; the base reads nothing.
class ManagedObjectDataSetRegistry : public QObject
{
    Q_OBJECT
public:
    explicit ManagedObjectDataSetRegistry(ManagedObjectDataSet* dataSet);
    ~ManagedObjectDataSetRegistry() override;

    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    QString projectFolder() const { return mProjectFolder; }
    void setProjectFolder(const QString& folder) { mProjectFolder = folder; }

    // 1 while lazy loading may run; 0 while a load runs.
    int lazyLoading() const { return mLazyLoading; }
    void setLazyLoading(int value) { mLazyLoading = value; }

    // File mappers: the registry owns them.
    void addFileMapper(ManagedObjectFileMapper* fileMapper, const QList<QUuid>& objectIds);
    QSet<ManagedObjectFileMapper*> fileMappers() const { return mFileMappers; }
    ManagedObjectFileMapper* fileMapperForId(const QUuid& id) const { return mFileMappersById.value(id); }
    ManagedObjectFileMapper* fileMapperForObject(const ManagedObject* object) const;

    ManagedObjectPlaceholderProvider& placeholderProvider() { return mPlaceholders; }

    // Reads the files of the given NotLoaded objects; nothing while lazy loading is off.
    void loadObjects(const QList<ManagedObject*>& objects);
    ManagedObject* loadObjectWithId(const QUuid& id);
    virtual void reloadFiles(const QSet<QString>& relativePaths);
    virtual bool hasReferringObjects(ManagedRelationship* relationship) const;
    virtual void loadReferringObjects(ManagedRelationship* relationship);

    // Told by the file change tokens.
    void setFileModified(ManagedObjectFileMapper* fileMapper, bool modified);
    bool isFileModified(ManagedObjectFileMapper* fileMapper) const
    {
        return mModifiedFiles.contains(fileMapper);
    }

signals:
    void lazyLoadInProgress();

protected:
    // Reads the object files that hold the objects; the base has no files to read.
    virtual void readObjectFiles(const QList<ManagedObject*>& objects);

private:
    ManagedObjectDataSet* mDataSet;
    QString mProjectFolder;
    int mLazyLoading = 1;
    QSet<ManagedObjectFileMapper*> mFileMappers;
    QHash<QUuid, ManagedObjectFileMapper*> mFileMappersById;
    QSet<ManagedObjectFileMapper*> mModifiedFiles;
    ManagedObjectPlaceholderProvider mPlaceholders;
};
