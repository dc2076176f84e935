/*
 * Copies a graph of objects in steps that depend on their order: collecting decides what is copied
 * and what is only referenced, creating asks the delegate for each copy or reference, and linking
 * repeats the sources' relationships among them. A builder then receives the created objects
 * before the delegate is told of the result. The maps filled on the way keep their content
 * afterwards, so copies can still be looked up by source.
 */
#include "ObjectPasteContext.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedRelationship.h"
#include "ObjectCopyDelegate.h"
#include "RelationshipDescription.h"

#include <memory>

ObjectPasteContext::ObjectPasteContext(const QList<ManagedObject*>& sources)
    : mSources(sources)
{
}

ObjectPasteContext::~ObjectPasteContext() = default;

void ObjectPasteContext::pasteInto(ObjectCopyDelegate* delegate)
{
    mDelegate = delegate;
    collectObjects();
    createCopies();
    linkCopies();
    QList<ManagedObject*> created;
    created.reserve(mCreated.size());
    for (const ManagedObjectPtr& object : qAsConst(mCreated))
        created.append(object.data());
    {
        ManagedObjectBuilder builder;
        builder.buildObjects(created, delegate->isUndoable());
    }
    delegate->copyFinished(result());
    // The delegate is borrowed for this call only; looking up copies and results works without it.
    mDelegate = nullptr;
}

QList<ManagedObject*> ObjectPasteContext::copyableObjects(const QList<ManagedObject*>& objects) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* object : objects) {
        // Leaving out objects already marked for copying is what ends the walk on a cycle: if A
        // owns B deeply and B refers deeply back to A, A is already marked when B is expanded and
        // is not queued again.
        if (object && !object->isMissing() && object->entity() && !mToCopy.contains(object)
            && mDelegate->acceptsObject(object))
            result.append(object);
    }
    return result;
}

void ObjectPasteContext::collectObjects()
{
    const QList<ManagedObject*> candidates = copyableObjects(mSources);
    for (ManagedObject* candidate : candidates)
        mToCopy.insert(candidate);
    QList<ManagedObject*> work = candidates;
    QSet<ManagedObject*> reached;
    for (int next = 0; next < work.size(); ++next) {
        ManagedObject* object = work.at(next);
        // An object can be queued more than once, for example through two shallow relationships,
        // but is listed once, where it was first met.
        if (!reached.contains(object)) {
            reached.insert(object);
            mReached.append(object);
        }
        // An object reached only shallowly is not expanded. If a deep relationship reaches it
        // later, it is queued a second time and expanded then, which is why being listed already
        // does not end the turn.
        if (!mToCopy.contains(object))
            continue;
        for (ManagedRelationship* relationship : object->relationships()) {
            const int behavior = relationship->description()->copyBehavior;
            if (behavior == CopyBehavior::None)
                continue;
            for (ManagedObject* destination : copyableObjects(relationship->destinations(true))) {
                if (behavior == CopyBehavior::Deep) {
                    // Copying wins over referencing: earlier shallow notes on the destination are
                    // dropped, and once marked it is filtered out of later destination lists.
                    mToCopy.insert(destination);
                    mShallowReferences.remove(destination);
                } else {
                    mShallowReferences.insert(destination, relationship);
                }
                work.append(destination);
            }
        }
    }
}

void ObjectPasteContext::registerCopy(ManagedObject* source, const ManagedObjectPtr& made)
{
    // Links are made to the placeholder of the new object's id, so that placeholder is tied to the
    // object here, before any linking.
    mPlaceholderProvider.placeholderFor(made->id())->setResolvedObject(made.data());
    // The delegate may return one object for several relationships; it is kept once, and the first
    // source registered for its id stands.
    if (!mCreatedSet.contains(made.data())) {
        mCreatedSet.insert(made.data());
        mCreated.append(made);
    }
    if (!mSourceOfCopy.contains(made->id()))
        mSourceOfCopy.insert(made->id(), source);
}

void ObjectPasteContext::createCopies()
{
    for (ManagedObject* object : qAsConst(mReached)) {
        if (mToCopy.contains(object)) {
            const ManagedObjectPtr copy = mDelegate->copyObject(object);
            // A source the delegate declines gets no entry, so links to it are later left out.
            if (!copy)
                continue;
            mCopyOfSource.insert(object->id(), copy);
            registerCopy(object, copy);
            continue;
        }
        // One reference per relationship that refers to the object, in the order met.
        QList<ManagedRelationship*> relationships = mShallowReferences.values(object);
        // QMultiHash returns the values of a key with the latest insertion first, hence the
        // reversal.
        std::reverse(relationships.begin(), relationships.end());
        for (ManagedRelationship* relationship : qAsConst(relationships)) {
            const ManagedObjectPtr reference = mDelegate->referenceObject(relationship, object);
            if (!reference)
                continue;
            // The key includes the relationship because two relationships to the same object may
            // each get their own reference.
            mReferenceFor.insert(qMakePair(relationship, object), reference);
            registerCopy(object, reference);
        }
    }
}

void ObjectPasteContext::linkCopies()
{
    const QList<ManagedObjectPtr> created = mCreated;
    for (const ManagedObjectPtr& made : created) {
        ManagedObject* source = mSourceOfCopy.value(made->id());
        if (!source)
            continue;
        const bool sourceCopied = mToCopy.contains(source);
        for (ManagedRelationship* relationship : source->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (description->encodingMethod == EncodingMethod::None
                || description->storageType != StorageType::Persistent)
                continue;
            ManagedRelationship* target = made->relationship(relationship->name());
            if (!target)
                continue;
            for (ManagedObject* destination : relationship->destinations(true)) {
                ManagedObject* counterpart = nullptr;
                if (sourceCopied) {
                    const auto reference = mReferenceFor.constFind(qMakePair(relationship, destination));
                    if (reference != mReferenceFor.cend())
                        counterpart = reference->data();
                }
                // A shallow destination was found above under its own relationship, while a deep
                // one falls back to its copy. A destination with neither, such as one reached only
                // through a relationship that is not copied, gets no link.
                if (!counterpart)
                    counterpart = mCopyOfSource.value(destination->id()).data();
                if (!counterpart)
                    continue;
                target->addDestinationWithoutUndo(mPlaceholderProvider.placeholderFor(counterpart->id()));
            }
        }
    }
}

// Looks at full copies only: an object that was merely referenced, or that the delegate declined,
// is passed over, so the result can be shorter than the list.
QList<ManagedObject*> ObjectPasteContext::copiesOf(const QList<ManagedObject*>& objects) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* object : objects) {
        if (!object)
            continue;
        const auto copy = mCopyOfSource.constFind(object->id());
        if (copy != mCopyOfSource.cend())
            result.append(copy->data());
    }
    return result;
}

ObjectCopyResult ObjectPasteContext::result() const
{
    ObjectCopyResult made;
    made.copies = copiesOf(mReached);
    const QList<ManagedObject*> topLevel = copiesOf(mSources);
    made.topLevelCopies = QSet<ManagedObject*>(topLevel.begin(), topLevel.end());
    made.sourceById = mSourceOfCopy;
    return made;
}

void ObjectPasteContext::nullifyCopies()
{
    for (const ManagedObjectPtr& made : qAsConst(mCreated))
        ManagedObject::nullify(made.data());
}
