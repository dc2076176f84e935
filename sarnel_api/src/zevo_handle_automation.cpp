// Automation through handles: the controllers of a timeline or parameter layout, and the entries of a
// snapshot with the property records they keep on both sides.
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

// The list handle carries the owner's id and lookup, not the owner itself, so its methods resolve
// the owner again on each call.
ControllerListHandle ControllerOwnerHandle::controllers() const
{
    return ControllerListHandle(mixinIdOf(*this), mixinLookup());
}

// The result is a plain int with no room for an error code, so a handle that does not resolve
// gives 2.
int ControllerOwnerHandle::type() const
{
    ControllerOwner* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", 2);
    return (int)m->controllerInputType();
}

ZEVO_RESULT ControllerOwnerHandle::removeAllControllers()
{
    ControllerOwner* owner = mixinModel();
    ZEVO_HANDLE_CHECK(owner, "owner", ZEVO_ERR_INVALID_HANDLE);
    ControllerListHandle list = controllers();
    // Takes the first controller each time, because remove() shortens this same array and an
    // advancing index would skip every second one. If a removal fails, the loop stops and the
    // remaining controllers stay attached.
    while (owner->mControllers.count() > 0)
        ZEVO_CHECK_RESULT(list.remove(ControllerHandle(owner->mControllers[0], mixinLookup())));
    return ZEVO_OK;
}

// Links both sides: the owner lists the controller's id and the controller stores the owner's id
// as its input. A controller has one input at a time, so it must be removed from its old owner
// before it is added here.
ZEVO_RESULT ControllerListHandle::add(const ControllerHandle& controllerHandle)
{
    ControllerOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ControllerModel* controller = mLookup->get<ControllerModel>(controllerHandle.id());
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(controller->mInput), "!controller->input().isValid()", ZEVO_ERR_INTERNAL);
    // Reached with a controller that has no input, so finding it in the list would mean that the
    // two sides disagree, hence the internal error.
    ZEVO_HANDLE_CHECK(!IdList::contains(m->controllers(), controller->id()), "!m->controllers().contains(controller->id())",
                      ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&m->mControllers, controller->id()));
    controller->mInput = m->ownerId();
    ZEVO_CHECK_RESULT(m->mControllerOwnerObservers.notify(
        Functor::call(&ControllerOwnerObserver::onAddController)(m, controller->id())));
    return ZEVO_OK;
}

// Undoes add(). Both sides of the link are checked before either is changed, and the controller
// model itself is not destroyed, so it can be added to an owner again.
ZEVO_RESULT ControllerListHandle::remove(const ControllerHandle& controllerHandle)
{
    ControllerOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ControllerModel* controller = mLookup->get<ControllerModel>(controllerHandle.id());
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_HANDLE);
    const int index = IdList::find(m->controllers(), controller->id());
    ZEVO_HANDLE_CHECK(index >= 0, "itr.isValid()", ZEVO_ERR_INTERNAL);
    ZEVO_HANDLE_CHECK(controller->mInput == m->ownerId(), "controller->input() == m->id()", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(m->mControllers.erase(index));
    controller->mInput = NULL_GUID;
    ZEVO_CHECK_RESULT(m->mControllerOwnerObservers.notify(
        Functor::call(&ControllerOwnerObserver::onRemoveController)(m, controller->id())));
    return ZEVO_OK;
}

// Snapshot entries.

SnapshotEntryListHandle SnapshotHandle::entries() const { return SnapshotEntryListHandle(mID, mLookup); }

namespace {

/// Entry order: target owner id, then target property index.
bool entryBefore(const SnapshotEntry* a, const ZEVO_GUID& target, uint32_t index)
{
    // Entries for one target are ordered by index: (A, 3) comes before (A, 5), and (A, 9) comes
    // before (B, 1) when A's bytes are lower than B's.
    const int c = guidCompareBytes(a->mTarget, target);
    return c < 0 || (c == 0 && a->mTargetIndex < index);
}

} // namespace

// Records a property in the snapshot, touching both sides: the target property's reference count
// goes up, and the snapshot, itself a property owner, gets a property of its own for the entry.
ZEVO_RESULT SnapshotEntryListHandle::add(PropertyHandle target, SnapshotEntryHandle* entryHandle)
{
    ZEVO_HANDLE_CHECK(target.isValid(), "target.isValid()", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(entryHandle, "hEntry", ZEVO_ERR_INVALID_PARAM);
    SnapshotModel* snapshot = model();
    ZEVO_HANDLE_CHECK(snapshot, "snapshot", ZEVO_ERR_INVALID_HANDLE);
    const uint32_t targetIndex = (uint32_t)target.propertyIndex();
    // An entry is keyed by target owner and property index, and a second one with the same key is
    // refused rather than returned.
    ZEVO_HANDLE_CHECK(!snapshot->findEntry(target.id(), targetIndex), "!snapshot->findEntry(target.id(), target.propertyIndex())",
                      ZEVO_ERR_INVALID_PARAM);
    PropertyOwner* owner = mLookup->get<PropertyOwner>(target.id());
    ZEVO_HANDLE_CHECK(owner, "owner", ZEVO_ERR_INTERNAL);
    ModelProperty* targetProperty = nullptr;
    ZEVO_CHECK_RESULT(owner->getOrCreateProperty(targetIndex, &targetProperty));
    // One count per snapshot entry that names this property; the list's remove() lowers it again.
    targetProperty->mSnapshotRefCount++;
    const uint32_t uniqueIndex = snapshot->makeUniqueGenericIndex(target.id(), targetIndex);
    ZEVO_HANDLE_CHECK(uniqueIndex != PropertyIndex::INVALID_INDEX, "uniqueIndex != PropertyIndex::INVALID_INDEX",
                      ZEVO_ERR_INTERNAL);
    SnapshotEntry* entry = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
    ZEVO_HANDLE_CHECK(entry, "_memory", ZEVO_ERR_MEMORY);
    entry->mSnapshot = snapshot;
    entry->mTarget = target.id();
    entry->mTargetIndex = targetIndex;
    // Kept in the entry because remove() uses it to find and delete the snapshot's own property.
    entry->mUniqueIndex = uniqueIndex;
    LinkedListNode* before = &snapshot->mEntries;
    // Finds the first entry that does not sort before the new one. With (A, 3) and (A, 7) present,
    // (A, 5) passes the first and goes before the second. When every entry sorts before it,
    // `before` remains the list head and the entry goes last.
    for (LinkedListNode* n = snapshot->mEntries.getNext(); n != &snapshot->mEntries; n = n->getNext())
        if (!entryBefore(static_cast<SnapshotEntry*>(n->getData()), target.id(), targetIndex)) {
            before = n;
            break;
        }
    before->addBefore(&entry->mNode);
    ModelProperty* own = nullptr;
    ZEVO_CHECK_RESULT(snapshot->getOrCreateProperty(uniqueIndex, &own));
    ZEVO_CHECK_RESULT(snapshot->mSnapshotObservers.notify(Functor::call(&SnapshotModelObserver::onAddEntry)(
        snapshot, (const SnapshotEntry*)entry)));
    *entryHandle = SnapshotEntryHandle(snapshot->id(), mLookup, target.id(), targetIndex);
    return ZEVO_OK;
}

// Takes the entry apart in order: links of its own property, notification, property, record, and
// last the target's count.
ZEVO_RESULT SnapshotEntryListHandle::remove(SnapshotEntryHandle entryHandle)
{
    SnapshotModel* snapshot = model();
    ZEVO_HANDLE_CHECK(snapshot, "snapshot", ZEVO_ERR_INVALID_HANDLE);
    SnapshotEntry* entry = snapshot->findEntry(entryHandle.target(), entryHandle.targetIndex());
    ZEVO_HANDLE_CHECK(entry, "entry", ZEVO_ERR_INVALID_PARAM);
    ModelProperty* own = snapshot->findProperty(entry->mUniqueIndex);
    if (own) {
        const int32_t index = (int32_t)entry->mUniqueIndex;
        PropertyControllerListHandle controllers(snapshot->id(), mLookup, index);
        // Controllers and modulators are detached through their list handles while the property
        // still exists, instead of being dropped along with it. Each pass takes element 0, since
        // removal shortens the array.
        while (own->controllers().count() > 0)
            ZEVO_CHECK_RESULT(controllers.remove(ControllerHandle(own->mControllers[0], mLookup)));
        PropertyModulatorListHandle modulators(snapshot->id(), mLookup, index);
        while (own->modulators().count() > 0)
            ZEVO_CHECK_RESULT(modulators.remove(ModelHandle<ModulatorModel>(own->mModulators[0], mLookup)));
    }
    // Observers receive a pointer to the entry, so they are told before its property is removed
    // and its memory freed.
    ZEVO_CHECK_RESULT(snapshot->mSnapshotObservers.notify(
        Functor::call(&SnapshotModelObserver::onRemoveEntry)(snapshot, (const SnapshotEntry*)entry)));
    ZEVO_CHECK_RESULT(snapshot->removeProperty(entry->mUniqueIndex));
    // The key is copied out because the count is lowered after the entry has been freed.
    const ZEVO_GUID target = entry->mTarget;
    const uint32_t targetIndex = entry->mTargetIndex;
    // The record came from allocModel, so it is destroyed in two steps, destructor and then
    // ZEVO_Memory_Free, not with delete.
    entry->~SnapshotEntry();
    ZEVO_Memory_Free(entry);
    // A target that is gone has no count left to lower.
    if (PropertyOwner* owner = mLookup->get<PropertyOwner>(target))
        if (ModelProperty* property = owner->findProperty(targetIndex))
            property->mSnapshotRefCount--;
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotEntryHandle::destroy()
{
    KeyedRecord<SnapshotModel, SnapshotEntry> info;
    ZEVO_CHECK_RESULT(find(&info));
    ZEVO_HANDLE_CHECK(info.record, "entry", ZEVO_ERR_INVALID_HANDLE);
    // The entry is passed by its key, read from this handle, so the handle may be cleared only
    // afterwards. If the removal fails, the handle keeps its key.
    ZEVO_CHECK_RESULT(SnapshotEntryListHandle(info.model->id(), mLookup).remove(*this));
    reset();
    mTarget = NULL_GUID;
    mIndex = 0xFFFFFFFFu;
    return ZEVO_OK;
}

// Entries go before the model, since each holds a count on a property of some other owner, and
// releasing the model alone would not lower it.
ZEVO_RESULT SnapshotHandle::destroy()
{
    SnapshotModel* snapshot = model();
    ZEVO_HANDLE_CHECK(snapshot, "snapshot", ZEVO_ERR_INVALID_HANDLE);
    while (!snapshot->mEntries.isEmpty()) {
        // The head of the list is read again on each pass because destroy() frees the entry it is
        // called for.
        SnapshotEntry* first = static_cast<SnapshotEntry*>(snapshot->mEntries.getNext()->getData());
        ZEVO_CHECK_RESULT(SnapshotEntryHandle(snapshot->id(), mLookup, first->mTarget, first->mTargetIndex).destroy());
    }
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

} // namespace Zevo
