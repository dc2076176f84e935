#pragma once

#include "ObjectCopyDelegate.h"

class Model;

// Makes real objects of a model; copies refer to the very objects they reference.
class DataSetCopyDelegate : public ObjectCopyDelegate
{
public:
    explicit DataSetCopyDelegate(Model* model);

    bool isUndoable() const override { return true; }
    ManagedObjectPtr copyObject(ManagedObject* source) override;
    ManagedObjectPtr referenceObject(ManagedRelationship* relationship, ManagedObject* referenced) override;

private:
    Model* mModel;
};
