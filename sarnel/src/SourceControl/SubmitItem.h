#pragma once

#include "ManagedObjectPtr.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class DecodedObjects;
class QThread;

// One changed file in the submit and conflict lists: whether it goes to the server now, how a
// conflict on it is resolved, and the items that must follow it.
class SubmitItem : public QObject
{
    Q_OBJECT

public:
    enum SubmitState : int
    {
        InChanges = 0,
        OnHold = 1,
        Reverted = 4,
    };
    enum ConflictResolutionMethod : int
    {
        AcceptYours = 0,
        AcceptTheirs = 1,
        Merge = 2,
        Unresolved = 3,
    };

    // The item of a file that holds no objects; its category is set afterwards.
    SubmitItem(const QString& displayName, const QIcon& icon, const QString& path, const SourceControlFileStat& stat);

    QString path() const { return mPath; }
    QString displayName() const { return mDisplayName; }
    void setDisplayName(const QString& name) { mDisplayName = name; }
    QIcon icon() const { return mIcon; }
    void setIcon(const QIcon& icon) { mIcon = icon; }
    QString categoryName() const { return mCategoryName; }
    void setCategoryName(const QString& name) { mCategoryName = name; }
    const SourceControlFileStat& fileStat() const { return mFileStat; }
    QString description() const { return mDescription; }
    void setDescription(const QString& text) { mDescription = text; }

    int submitState() const { return mSubmitState; }
    // Nothing while read-only or unchanged. Dependencies follow every state but Reverted (and 3);
    // submit dependencies follow InChanges; with propagate, OnHold holds the members back too.
    void setSubmitState(int state, bool propagate);
    int conflictResolutionMethod() const { return mMethod; }
    // Also sets the method on the dependencies.
    void setConflictResolutionMethod(int method);

    bool isReadOnly() const { return mReadOnly; }
    void setReadOnly(bool readOnly) { mReadOnly = readOnly; }
    // When off, the item does not hold itself back once its members are all held back.
    bool autoHold() const { return mAutoHold; }
    void setAutoHold(bool on) { mAutoHold = on; }
    // Only shown items become rows of the submit tree.
    bool isShown() const { return mShown; }
    void setShown(bool shown) { mShown = shown; }

    QSet<SubmitItem*> dependencies() const { return mDependencies; }
    QSet<SubmitItem*> submitDependencies() const { return mSubmitDependencies; }
    // The items to revert together with this one; items already reverted are no longer listed.
    QSet<SubmitItem*> revertDependents() const;
    QSet<SubmitItem*> members() const { return mMembers; }

    // The item follows this item's state, and lists this item as revert dependent.
    void addDependency(SubmitItem* item);
    // The item is put into the changes with this one, and lists this item as revert dependent.
    void addSubmitDependency(SubmitItem* item);
    void addRevertDependent(SubmitItem* item);
    // The member is held back with this item; this item re-evaluates when a member changes.
    void addMember(SubmitItem* item);

signals:
    void submitStateChanged();
    void conflictResolutionMethodChanged();

private:
    void memberStateChanged();

    QString mPath;
    QString mDisplayName;
    QIcon mIcon;
    QString mCategoryName;
    SourceControlFileStat mFileStat;
    QString mDescription;
    int mSubmitState = InChanges;
    int mMethod = Unresolved;
    bool mReadOnly = false;
    bool mAutoHold = true;
    bool mShown = true;
    QSet<SubmitItem*> mDependencies;
    QSet<SubmitItem*> mSubmitDependencies;
    QSet<SubmitItem*> mRevertDependents;
    QSet<SubmitItem*> mMembers;
};

// The item of an object file: named, iconed and categorised after its object.
class ManagedObjectSubmitItem : public SubmitItem
{
    Q_OBJECT

public:
    ManagedObjectSubmitItem(ManagedObject* object, const QList<ManagedObjectPtr>& objects, const QString& path,
        const SourceControlFileStat& stat);

    ManagedObject* managedObject() const { return mObject.data(); }
    QList<ManagedObjectPtr> objects() const { return mObjects; }
    void moveObjectsToThread(QThread* thread);
    // Keeps the links among the file's decoded objects (the folder or bus the dialogs show)
    // for as long as the item lives.
    void holdDecodedObjects(std::shared_ptr<DecodedObjects> decoded) { mDecoded = std::move(decoded); }

private:
    ManagedObjectPtr mObject;
    QList<ManagedObjectPtr> mObjects;
    std::shared_ptr<DecodedObjects> mDecoded;
};

// The category names of the project's files by index: 0 "Events & Folders" ... 8 "Legacy".
QString submitCategoryName(int index);

// The object behind an item; null for items of plain files.
ManagedObject* managedObjectOf(const SubmitItem* item);
