#include "GenericCopyDelegate.h"

#include "Entity.h"
#include "GenericCopy.h"
#include "Model.h"

GenericCopyDelegate::GenericCopyDelegate(Model* model)
    : mModel(model)
{
}

void GenericCopyDelegate::initializeGenericCopy(GenericCopy* copy, ManagedObject* source) const
{
    // Null without a model or for a source without an entity; the copy is then initialized without
    // one.
    Entity* entity = mModel && source->entity() ? mModel->entity(source->entity()->name()) : nullptr;
    copy->initialize(entity, QUuid::createUuid(), 0);
    copy->setExtraAttributes(source->extraAttributes());
}

ManagedObjectPtr GenericCopyDelegate::copyObject(ManagedObject* source)
{
    ManagedObjectPtr copy(new GenericDeepCopy);
    initializeGenericCopy(static_cast<GenericCopy*>(copy.data()), source);
    copyPropertyValues(source, copy.data());
    return copy;
}

ManagedObjectPtr GenericCopyDelegate::referenceObject(ManagedRelationship*, ManagedObject* referenced)
{
    const auto known = mShallowCopies.constFind(referenced->id());
    if (known != mShallowCopies.cend())
        return *known;
    auto* shallow = new GenericShallowCopy;
    ManagedObjectPtr copy(shallow);
    initializeGenericCopy(shallow, referenced);
    shallow->setReferencedObject(referenced);
    mShallowCopies.insert(referenced->id(), copy);
    copyPropertyValues(referenced, shallow);
    return copy;
}
