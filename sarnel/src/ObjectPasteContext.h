#pragma once

#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectPtr.h"
#include "ObjectCopyResult.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QUuid>

class ManagedObject;
class ManagedRelationship;
class ObjectCopyDelegate;

// Copies source objects with what they own: relationships whose schema copy behaviour is
// deep are followed and their objects copied; shallow ones are followed only to make
// references; the rest are ignored. The delegate decides what a copy and a reference are.
// The copies are linked like their sources and left for the delegate or caller to place.
class ObjectPasteContext
{
public:
    explicit ObjectPasteContext(const QList<ManagedObject*>& sources);
    ~ObjectPasteContext();
    ObjectPasteContext(const ObjectPasteContext&) = delete;
    ObjectPasteContext& operator=(const ObjectPasteContext&) = delete;

    void pasteInto(ObjectCopyDelegate* delegate);
    // The copies of the listed objects that have one, in list order.
    QList<ManagedObject*> copiesOf(const QList<ManagedObject*>& objects) const;
    ObjectCopyResult result() const;
    // Breaks the links between snapshot copies so that they can go with the context.
    void nullifyCopies();
    const QList<ManagedObject*>& sources() const { return mSources; }
    ManagedObjectPlaceholderProvider& placeholders() { return mPlaceholderProvider; }

private:
    void collectObjects();
    QList<ManagedObject*> copyableObjects(const QList<ManagedObject*>& objects) const;
    void createCopies();
    void registerCopy(ManagedObject* source, const ManagedObjectPtr& made);
    void linkCopies();

    QList<ManagedObject*> mSources;
    ObjectCopyDelegate* mDelegate = nullptr;
    QList<ManagedObject*> mReached;
    QSet<ManagedObject*> mToCopy;
    QMultiHash<ManagedObject*, ManagedRelationship*> mShallowReferences;
    QList<ManagedObjectPtr> mCreated;
    QSet<ManagedObject*> mCreatedSet;
    QHash<QUuid, ManagedObject*> mSourceOfCopy;
    QHash<QUuid, ManagedObjectPtr> mCopyOfSource;
    QHash<QPair<ManagedRelationship*, ManagedObject*>, ManagedObjectPtr> mReferenceFor;
    ManagedObjectPlaceholderProvider mPlaceholderProvider;
};
