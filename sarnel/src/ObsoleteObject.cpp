#include "ObsoleteObject.h"

#include "ModelManager.h"

namespace {
// Registered before any model is read, so that the built-in entity of that name uses the class.
const bool sRegistered = [] {
    ModelManager::registerManagedObjectMetaObject(&ObsoleteObject::staticMetaObject);
    return true;
}();
} // namespace

ObsoleteObject::ObsoleteObject() = default;

ObsoleteObject::~ObsoleteObject() = default;
