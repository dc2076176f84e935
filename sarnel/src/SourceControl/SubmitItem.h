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
    SubmitItem(const QString& displayName, const QIcon& icon, const QString& key, const SourceControlFileStat& stat,
        QObject* parent = nullptr);

    // The file the item stands for.
    QString key() const { return mKey; }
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
    // Nothing for a fixed item or an unchanged state. Dependents take every state but Reverted
    // (and 3), co-submitted items take InChanges, both without propagation; with propagate,
    // OnHold holds the followed items back too.
    void setSubmitState(int state, bool propagate);
    int conflictResolutionMethod() const { return mMethod; }
    // Also sets the method on the dependents.
    void setConflictResolutionMethod(int method);

    // A fixed item never changes its state.
    bool isFixed() const { return mFixed; }
    void setFixed(bool fixed) { mFixed = fixed; }
    // When off, the item does not go on hold by itself once its followed items are all on hold.
    bool followsOthers() const { return mFollowsOthers; }
    void setFollowsOthers(bool on) { mFollowsOthers = on; }
    // Only shown items become rows of the submit tree.
    bool isShown() const { return mShown; }
    void setShown(bool shown) { mShown = shown; }

    QSet<SubmitItem*> dependents() const { return mDependents; }
    QSet<SubmitItem*> coSubmitted() const { return mCoSubmitted; }
    // The items that hold this one as dependent or co-submitted item and are not reverted.
    QSet<SubmitItem*> revertDependents() const { return mRevertDependencies; }
    QSet<SubmitItem*> followed() const { return mFollowed; }

    // The item follows this item's state, and holds this item as a revert dependency.
    void addDependent(SubmitItem* item);
    // The item enters the changes with this one, and holds this item as a revert dependency.
    void addCoSubmitted(SubmitItem* item);
    // Leaves the set again when that item is reverted.
    void addRevertDependency(SubmitItem* item);
    // The item may go on hold once every followed item is on hold.
    void addFollowed(SubmitItem* item);

signals:
    void submitStateChanged();
    void conflictResolutionMethodChanged();

private slots:
    void updateSubmitState();
    void updateRevertDependentSubmitItems();

private:
    QString mKey;
    QSet<SubmitItem*> mDependents;
    QSet<SubmitItem*> mCoSubmitted;
    QSet<SubmitItem*> mRevertDependencies;
    QSet<SubmitItem*> mFollowed;
    SourceControlFileStat mFileStat;
    int mSubmitState = InChanges;
    int mMethod = Unresolved;
    QString mDisplayName;
    QIcon mIcon;
    QString mDescription;
    QString mCategoryName;
    bool mFollowsOthers = true;
    bool mFixed = false;
    bool mShown = true;
};

// The item of an object file: named, iconed and categorised after its object.
class ManagedObjectSubmitItem : public SubmitItem
{
    Q_OBJECT

public:
    ManagedObjectSubmitItem(ManagedObject* object, const QList<ManagedObjectPtr>& objects, const QString& key,
        const SourceControlFileStat& stat, QObject* parent = nullptr);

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
