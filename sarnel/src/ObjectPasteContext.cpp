#include "ObjectPasteContext.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"

#include <QHash>
#include <QUuid>

ObjectPasteContext::ObjectPasteContext(const QList<ManagedObject*>& sources)
{
    for (ManagedObject* source : sources) {
        if (ManagedObject* copy = copyTree(source))
            mCopies.append(ManagedObjectPtr(copy));
    }
}

ObjectPasteContext::~ObjectPasteContext()
{
    // Copies link each other: break the links so that they can go.
    for (const ManagedObjectPtr& copy : qAsConst(mAll))
        ManagedObject::nullify(copy.data());
}

QList<ManagedObject*> ObjectPasteContext::copies() const
{
    QList<ManagedObject*> result;
    for (const ManagedObjectPtr& copy : mCopies)
        result.append(copy.data());
    return result;
}

bool ObjectPasteContext::pasteInto(ManagedObject*)
{
    return false;
}

ManagedObject* ObjectPasteContext::copyTree(ManagedObject* source)
{
    if (!source || !source->entity())
        return nullptr;
    QHash<ManagedObject*, ManagedObject*> copied;
    QList<ManagedObject*> queue { source };
    for (int i = 0; i < queue.size(); ++i) {
        ManagedObject* original = queue.at(i);
        // Plain objects, entered in no instance table, so that they stay out of the project.
        ManagedObject* copy = original->entity()->createGenericInstance(QUuid::createUuid());
        if (!copy)
            continue;
        mAll.append(ManagedObjectPtr(copy));
        copied.insert(original, copy);
        for (int p = 0; p < original->properties().size(); ++p)
            copy->properties().at(p)->applyValue(original->properties().at(p)->storedValue());
        for (const ManagedRelationship* relationship : original->relationships()) {
            if (relationship->description()->copyBehavior != CopyBehavior::Deep)
                continue;
            for (ManagedObject* destination : relationship->destinations(true)) {
                if (destination->entity() && !copied.contains(destination) && !queue.contains(destination))
                    queue.append(destination);
            }
        }
    }
    // Links between copied objects follow the originals' deep links.
    for (auto it = copied.cbegin(); it != copied.cend(); ++it) {
        const QVector<ManagedRelationship*>& relationships = it.key()->relationships();
        for (int r = 0; r < relationships.size(); ++r) {
            if (relationships.at(r)->description()->copyBehavior != CopyBehavior::Deep)
                continue;
            for (ManagedObject* destination : relationships.at(r)->destinations(false)) {
                ManagedObject* target = copied.value(destination);
                if (target && !it.value()->relationships().at(r)->contains(target))
                    it.value()->relationships().at(r)->addDestinationWithoutUndo(target);
            }
        }
    }
    return copied.value(source);
}
