#pragma once

#include "ManagedObjectPtr.h"

#include <functional>

class ManagedObject;
class QString;

// Creates a brand-new object of the named entity of the owner's model with a fresh id,
// completes its required parts and runs its new-object set-up. Null when the entity is
// unknown or abstract.
// `place` runs before the completion, so that relationships it sets are not generated.
ManagedObjectPtr createNewObject(const ManagedObject* owner, const QString& entityName,
    const std::function<void(ManagedObject*)>& place = nullptr);
