#pragma once

#include "ManagedObjectPtr.h"

#include <QObject>

class ManagedObject;
class ManagedRelationship;
struct ObjectCopyResult;

// Decides what a copy and a reference are while an ObjectPasteContext copies objects.
class ObjectCopyDelegate : public QObject
{
public:
    // Whether the final linking of the copies is recorded as undoable commands.
    virtual bool isUndoable() const = 0;
    virtual ManagedObjectPtr copyObject(ManagedObject* source) = 0;
    // What copies refer to instead of the referenced object; null to leave the link out.
    virtual ManagedObjectPtr referenceObject(ManagedRelationship* relationship, ManagedObject* referenced) = 0;
    // Whether the object may take part at all.
    virtual bool acceptsObject(ManagedObject* object) const;
    // Called once at the end of the copy.
    virtual void copyFinished(const ObjectCopyResult& result);
};

// Gives the copy every set property value of the source, in the entity's order; a Guid
// property gets a new random id. Unset properties stay unset.
void copyPropertyValues(ManagedObject* source, ManagedObject* copy);
