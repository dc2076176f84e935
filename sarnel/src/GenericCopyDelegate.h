#pragma once

#include "ObjectCopyDelegate.h"

#include <QHash>
#include <QUuid>

class GenericCopy;
class Model;

// Makes detached snapshot copies (GenericDeepCopy) and one GenericShallowCopy per
// referenced object, whatever relationship refers to it.
class GenericCopyDelegate : public ObjectCopyDelegate
{
public:
    explicit GenericCopyDelegate(Model* model);

    bool isUndoable() const override { return false; }
    ManagedObjectPtr copyObject(ManagedObject* source) override;
    ManagedObjectPtr referenceObject(ManagedRelationship* relationship, ManagedObject* referenced) override;

private:
    // Binds the copy to the same-named entity of the model with a new id.
    void initializeGenericCopy(GenericCopy* copy, ManagedObject* source) const;

    QHash<QUuid, ManagedObjectPtr> mShallowCopies;
    Model* mModel;
};
