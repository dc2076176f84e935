#pragma once

#include "ContentFile.h"
#include "FileStamp.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectPtr.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Entity;
class ManagedObject;
class ManagedObjectDataSetRegistry;
class ManagedObjectPlaceholderProvider;
class ManagedRelationship;
class PropertyDescription;
class RestorePoint;
enum class FileLoadingMode;

// One object file of a data set with its per-user companion file: which objects in
// memory belong to it, the tables of the file as last read or saved (so that a file that
// is not loaded can answer questions), the count of unsaved changes, and the reading,
// checking and writing of the file.
class ManagedObjectFileMapper
{
public:
    // The count that keeps a file modified until it is written, whatever is undone.
    static constexpr int kStickyModified = 0x7fffffff;
    // Looks over the objects of a file just read in full, before the file counts as unmodified: the
    // model's check of their values, installed with the model classes (none before).
    using LoadedObjectsCheck = void (*)(ManagedObjectFileMapper& file, const QList<ManagedObjectPtr>& objects);
    static void setLoadedObjectsCheck(LoadedObjectsCheck check);

    // A file found on disk; its objects come with the first decode.
    ManagedObjectFileMapper(ManagedObjectDataSetRegistry* registry, const ContentFile& file);
    // A new file for an object that needs one; modified until first written.
    ManagedObjectFileMapper(ManagedObjectDataSetRegistry* registry, ManagedObject* root);
    // A file at a fixed path relative to the project folder for an object in memory.
    ManagedObjectFileMapper(
        ManagedObjectDataSetRegistry* registry, ManagedObject* root, const QString& relativePath);
    virtual ~ManagedObjectFileMapper();
    ManagedObjectFileMapper(const ManagedObjectFileMapper&) = delete;
    ManagedObjectFileMapper& operator=(const ManagedObjectFileMapper&) = delete;

    ManagedObject* rootObject() const { return mRoot.data(); }
    ManagedObject* topLevelObject() const { return mRoot.data(); }
    ManagedObjectDataSetRegistry* registry() const { return mRegistry; }
    const ContentFile& contentFile() const { return mFile; }

    // Where the file goes on the next save, relative to the project folder.
    QString patternPath() const;
    QString relativePath() const { return patternPath(); }
    // The saved location, absolute.
    QString filePath() const;
    QString absoluteFilePath() const;
    // The staged copy when there is one, else the saved location; named in messages.
    QString currentLocation() const;
    QString userFilePath() const;
    // The per-user file to read: its staged copy when there is one.
    QString userFileLocation() const;
    virtual QStringList allFilePaths() const;
    // The file's absolute path, then the data files of its root object.
    QStringList dataFilePaths() const;
    // The root's entity name split into words, then its name.
    QString typeDisplayName() const;
    // The words of an entity's name, as typeDisplayName begins with them.
    static QString typeWords(const QString& entityName);

    QList<ManagedObject*> objects() const { return memberObjects(); }
    QList<ManagedObject*> memberObjects() const;
    QList<ManagedObject*> invalidObjects() const;
    // The objects the save would write into the file (its root among them) that are out of the project's graph
    // (a link they require is empty or leads out of it), and that it did not hold as it was read or last saved:
    // written, the next open would leave them out.
    QList<ManagedObject*> newInvalidObjects() const;

    bool isLive() const;
    bool isModified() const;
    // Edited since it was read or written: modified, and not merely new or staged to be written.
    bool isEditedSinceRead() const;
    bool isRemovedRoot() const;
    // A file read from disk whose root was never connected to the graph: a link up the tree does not
    // resolve (its parent's file is missing, damaged or names another id). The save writes such a file
    // where it came from, never removes it.
    bool isUnplaced() const;
    bool isOnDisk() const;

    // From the objects in memory while the file is modified, else from the stored tables.
    QSet<QUuid> objectIds() const;
    QSet<Entity*> objectEntities() const;
    QSet<QVariant> searchableValues(const PropertyDescription* description) const;
    QList<ManagedObjectFileMapper*> referencedFiles() const;
    QList<ManagedObjectFileMapper*> referencingFiles() const;
    bool holdsReferencesFor(const ManagedRelationship* relationship) const;
    const ExternalReferenceIndex& storedReferences() const { return mReferences; }

    void addObjectTree(ManagedObject* object);
    void updateMembership(ManagedObject* object);
    void unload();

    // Builds the file's objects from its parsed document; throws
    // ManagedObjectFileMapperException for empty or foreign files and duplicate ids.
    // `userDocument`, when given, is the per-user file already parsed.
    QList<ManagedObjectPtr> decode(ManagedObjectPlaceholderProvider* placeholders,
        const ManagedObjectDecoder& document, FileLoadingMode mode,
        const ManagedObjectDecoder* userDocument = nullptr);
    QList<ManagedObjectPtr> readUserFile(
        ManagedObjectPlaceholderProvider* placeholders, const ManagedObjectDecoder* userDocument = nullptr);

    // Writes the file when it needs writing (stage), then puts it and the root's files in place or
    // removes them (commit). A save of many files stages them all before it commits any, so that
    // one sync makes all their contents durable before the first is put in place.
    bool save(QString& error);
    bool stage(QString& error);
    bool commit(QString& error);
    bool writeFile(QString& error);
    // Writes the per-user file to its staged copy and puts it in place: writeUserFile does both,
    // a save of many files stages them all first. `tidyStaging` false leaves the staging folders that
    // the commit emptied, for the caller to remove once after many files.
    bool writeUserFile(QString& error);
    bool stageUserFile(QString& error);
    bool commitUserFile(QString& error, bool tidyStaging);
    void finishSave();
    // The saved file changed on disk (written, replaced or removed by another program) since this tool
    // last read or wrote it. False for a file it never read or wrote.
    bool changedOnDisk() const;
    // Takes the saved file as it is on disk now as the one read or written.
    void recordDiskState();
    // The saved file's size and time as they were when its objects were last read from it (taken before the
    // read); invalid for a file never read.
    const FileStamp& readStamp() const { return mReadStamp; }
    void setReadStamp(const FileStamp& stamp) { mReadStamp = stamp; }
    // The last commit put a newly written file in place of the saved one.
    bool replacedAtLastCommit() const { return mReplacedAtLastCommit; }
    // The object file and its associated files, each once (for files without root).
    bool addFilesToRestorePoint(RestorePoint* restorePoint) const;

    int modificationCounter() const { return mCount; }
    void markModifiedUntilSaved() { countModification(kStickyModified); }
    // Adds n to the count (kStickyModified makes it sticky) and updates the uncommitted set.
    void countModification(int delta);
    // The saved point moves to the present.
    void resetChangeCounter();
    // Adds to the change count; kStickyModified keeps the file changed until it is written.
    void addChanges(int count) { countModification(count); }
    // After opening: the file as read needs no writing.
    void settleUnchanged();
    // Bumped by every reset; tokens of older generations count as at the saved point.
    int changeGeneration() const { return mGeneration; }

    // Whether a mapper is still alive (tokens may outlive the file they count for).
    static bool isAlive(const ManagedObjectFileMapper* mapper);

private:
    void setRoot(ManagedObject* root);
    void replaceStoredTables(const QSet<QUuid>& ids, const QSet<Entity*>& entities,
        const SearchableValueIndex& values, const ExternalReferenceIndex& references);
    void rebuildTablesFromObjects();
    class FileSystem* fileSystem() const;

    ManagedObjectDataSetRegistry* mRegistry;
    QList<ManagedObjectPtr> mObjects;
    QSet<ManagedObject*> mObjectSet;
    ExternalReferenceIndex mReferences;
    QSet<Entity*> mEntities;
    SearchableValueIndex mSearchableValues;
    QSet<QUuid> mIds;
    ContentFile mFile;
    ContentFile mUserFile;
    ManagedObjectPtr mRoot;
    // Set for files at a fixed path.
    QString mFixedPath;
    // The per-user file's path as last worked out, with the pattern and project folder it
    // follows from.
    mutable QString mUserFilePath;
    mutable QString mUserFilePathPattern;
    mutable QString mUserFilePathFolder;
    int mCount = 0;
    int mGeneration = 0;
    // The file was found on disk when the project was read.
    bool mFoundOnDisk = false;
    // The last stage found the saved file holding the very bytes it would write, at its place: the
    // commit leaves it alone (no rewrite, no source-control checkout).
    bool mSavedFileCurrent = false;
    bool mReplacedAtLastCommit = false;
    // The saved file's size and time of last change as last read or written; a size of -2 while unknown,
    // -1 for a file that was not there.
    FileStamp mReadStamp;
    qint64 mDiskSize = -2;
    qint64 mDiskModified = 0;
};
