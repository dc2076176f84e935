#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QString>
#include <QStringList>

class ManagedObjectDataSetRegistry;

// One object file of a data set: the object it is named for and its modification
// counter. The reading and writing of the file belong to the project persistence layer;
// this is the part the object model uses.
class ManagedObjectFileMapper
{
public:
    // The counter value that keeps a file modified until it is saved.
    static constexpr int kStickyModified = 0x7fffffff;

    ManagedObjectFileMapper(
        ManagedObjectDataSetRegistry* registry, ManagedObject* topLevelObject, const QString& relativePath);
    virtual ~ManagedObjectFileMapper();

    ManagedObject* topLevelObject() const { return mTopLevelObject; }
    ManagedObjectDataSetRegistry* registry() const { return mRegistry; }
    QString relativePath() const { return mRelativePath; }
    QString absoluteFilePath() const;
    // The object file and its companion files.
    virtual QStringList allFilePaths() const;
    // The file's absolute path, then the data files of its root object.
    QStringList dataFilePaths() const;
    // The root's entity name in words, then its "name" property: "Mixer Group Drums".
    QString typeDisplayName() const;
    // The objects of the file that are not in the graph.
    virtual QList<ManagedObject*> objects() const;

    int modificationCounter() const { return mModificationCounter; }
    void markModifiedUntilSaved() { mModificationCounter = kStickyModified; }
    // Counts one edit up (+1) or down (-1) and tells the registry whether the file
    // now matches its saved state.
    void countModification(int delta);

private:
    ManagedObjectDataSetRegistry* mRegistry;
    ManagedObjectPtr mTopLevelObject;
    QString mRelativePath;
    int mModificationCounter = 0;
};
