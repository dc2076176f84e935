#pragma once

#include "ManagedObject.h"

// A managed object without entity that stands for one id; holds the real object once
// it exists.
class ManagedObjectPlaceholder : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ManagedObjectPlaceholder();
    ~ManagedObjectPlaceholder() override;

    ManagedObject* resolvedObject() const { return mResolvedObject.data(); }
    // Releases the previous object and retains the new one (null allowed).
    void setResolvedObject(ManagedObject* object);

private:
    ManagedObjectPtr mResolvedObject;
};
