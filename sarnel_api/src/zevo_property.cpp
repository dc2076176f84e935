#include "zevo_property.h"

namespace Zevo {

ModelProperty::ModelProperty(uint32_t index)
    : mMapping(NULL_GUID), mIndex(index), mSnapshotRefCount(0), mMethod(2), mType(PropertyType_Normal)
{
    mNode.setData(this);
}

ModelProperty::~ModelProperty()
{
    mSnapshotRefCount = -1;
    mControllers.clear();
    mModulators.clear();
    mNode.removeNode();
}

void destroyPropertyRecord(ModelProperty* property)
{
    property->~ModelProperty();
    ZEVO_Memory_Free(property);
}

PropertyOwner::~PropertyOwner()
{
    while (!mProperties.isEmpty())
        destroyPropertyRecord(static_cast<ModelProperty*>(mProperties.getNext()->getData()));
    mPropertyOwnerObservers.detachAll();
}

ModelProperty* PropertyOwner::findProperty(uint32_t index) const
{
    for (LinkedListNode* n = mProperties.getNext(); n != &mProperties; n = n->getNext()) {
        ModelProperty* p = static_cast<ModelProperty*>(n->getData());
        if (p->mIndex == index)
            return p;
    }
    return nullptr;
}

ModelProperty* PropertyOwner::propertyAt(int i) const
{
    LinkedListNode* n = mProperties.getNodeAt(i);
    return n ? static_cast<ModelProperty*>(n->getData()) : nullptr;
}

ZEVO_RESULT PropertyOwner::insertSorted(ModelProperty* property)
{
    if (!ZEVO_ASSERT(property && !property->mNode.isLinked()))
        return ZEVO_ERR_INTERNAL;
    LinkedListNode* current = mProperties.getNext();
    while (current != &mProperties && static_cast<ModelProperty*>(current->getData())->mIndex < property->mIndex)
        current = current->getNext();
    if (current != &mProperties && static_cast<ModelProperty*>(current->getData())->mIndex == property->mIndex) {
        ZEVO_ASSERT_FAILED("current == &mHead || *element < *current");
        return ZEVO_ERR_INVALID_PARAM;
    }
    current->addBefore(&property->mNode);
    return ZEVO_OK;
}

ZEVO_RESULT PropertyOwner::getOrCreateProperty(uint32_t index, ModelProperty** property)
{
    if (!ZEVO_ASSERT(property))
        return ZEVO_ERR_INVALID_PARAM;
    ModelProperty* found = findProperty(index);
    if (found) {
        *property = found;
        return ZEVO_OK;
    }
    void* memory = ZEVO_Memory_Alloc(sizeof(ModelProperty));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ModelProperty* record = new (memory) ModelProperty(index);
    ZEVO_RESULT result = insertSorted(record);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        destroyPropertyRecord(record);
        return result;
    }
    if (index < PropertyIndex::FirstGenericIndex)
        result = mPropertyOwnerObservers.notify(Functor::call(&PropertyOwnerObserver::onAddProperty)(this, record));
    else
        result = mPropertyOwnerObservers.notify(
            Functor::call(&PropertyOwnerObserver::onAddGenericProperty)(this, record));
    ZEVO_CHECK_RESULT(result);
    *property = record;
    return ZEVO_OK;
}

ZEVO_RESULT PropertyOwner::removeProperty(uint32_t index)
{
    ModelProperty* record = findProperty(index);
    if (!record)
        return ZEVO_OK;
    ZEVO_RESULT result;
    if (index < PropertyIndex::FirstGenericIndex)
        result = mPropertyOwnerObservers.notify(Functor::call(&PropertyOwnerObserver::onRemoveProperty)(this, record));
    else
        result = mPropertyOwnerObservers.notify(
            Functor::call(&PropertyOwnerObserver::onRemoveGenericProperty)(this, record));
    ZEVO_CHECK_RESULT(result);
    destroyPropertyRecord(record);
    ZEVO_ASSERT(PropertyOwner::findProperty(index) == nullptr);
    return ZEVO_OK;
}

uint32_t PropertyOwner::makeUniqueGenericIndex(const ZEVO_GUID& target, uint32_t salt) const
{
    uint32_t h = guidWord(target, 0) ^ guidWord(target, 1) ^ guidWord(target, 2) ^ guidWord(target, 3);
    uint32_t index = h ^ salt;
    if (index < PropertyIndex::FirstGenericIndex)
        index = ~(h ^ salt);
    for (LinkedListNode* n = mProperties.getNext(); n != &mProperties; n = n->getNext()) {
        if (static_cast<ModelProperty*>(n->getData())->mIndex == index) {
            ZEVO_ASSERT_FAILED("itr->index() != index");
            return PropertyIndex::INVALID_INDEX;
        }
    }
    return index;
}

} // namespace Zevo
