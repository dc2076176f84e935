/*
 * Blends the entry values of active snapshots into the properties they target. A
 * SnapshotModelManager links the entries of one model to live PropertyInstance objects, a
 * SnapshotInstance supplies intensity and per-instance values, and a SnapshotBlendAccumulator
 * combines the contributions to one property. SnapshotManager keeps properties in a new, dirty or
 * clean list and active instances in a list sorted by ascending priority, an order the accumulator
 * depends on. Activation is queued until update, which links new properties, inserts the queued
 * instances, re-blends dirty properties and moves them to the clean list. Edits to an entry bypass
 * that wait through evaluateProperty.
 */
#include "zevo_playback_snapshot.h"

#include "zevo_playback_event.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_mappingmodel.h"
#include "zevo_playback_factory.h"
#include "zevo_snapshotmodel.h"

namespace Zevo {

namespace {
// The tag in mSnapshotList names the list that holds the property's node, so tag and node must
// change together. List_None goes with mAddedForSnapshots being false.
enum SnapshotList { List_None = 0, List_New = 1, List_Dirty = 2, List_Clean = 3 };

SnapshotPropertyLink* linkOf(LinkedListNode* node) { return static_cast<SnapshotPropertyLink*>(node->getData()); }
SnapshotInstance* instanceOf(LinkedListNode* node) { return static_cast<SnapshotInstance*>(node->getData()); }
PropertyInstance* propertyOf(LinkedListNode* node) { return static_cast<PropertyInstance*>(node->getData()); }

// Half of the key that matches a property to an entry; the other half is the property index. A
// property without a sink or model yields NULL_GUID.
ZEVO_GUID ownerId(const PropertyInstance* property)
{
    PropertyOwner* owner = property->sink() ? property->sink()->model() : nullptr;
    return owner ? owner->id() : NULL_GUID;
}

// The node is unhooked before the memory goes, so its neighbours are not left pointing at a freed
// link.
void freeLink(SnapshotPropertyLink* link)
{
    link->mNode.removeNode();
    poolDelete(link, ZEVO_SRC, __LINE__);
}
} // namespace

// ---- Blending ----

ZEVO_RESULT SnapshotBlendAccumulator::close()
{
    // No averaged group is open, either because nothing was added or because an override came
    // last, so closing again does nothing.
    if (mPriority == kNoGroup)
        return ZEVO_OK;
    // Clearing the priority makes the next add start a new group, even at the same priority.
    mPriority = kNoGroup;
    return ZEVO_TRACE(mProperty->blendSnapshotValue(mValue, mMaximumIntensity, mBlending));
}

// Expects instances in ascending priority. Averaged snapshots of equal priority gather into one
// group, which reaches the property only when it is closed. With averaged priorities 1, 1 and 2,
// the third call closes the group of the first two and opens its own, which stays open until the
// caller's final close.
ZEVO_RESULT SnapshotBlendAccumulator::add(SnapshotInstance* instance, const SnapshotPropertyLink* link)
{
    SnapshotModel* model = instance->snapshotModel();
    float value = link->mEntry->mValue;
    // Leaves the model's entry value in place when this instance holds no value of its own.
    instance->overrideValue(link->mEntry->mUniqueIndex, &value);
    if (MappingModel* mapping = mProperty->mapping())
        value = mapping->unmap(value);
    const int32_t priority = model->mPriority;
    const float weight = instance->effectiveIntensity();
    // Checked before any group is closed or opened, so an unknown resolution leaves the
    // accumulator as it was.
    if (model->mResolution != Resolution_Average && model->mResolution != Resolution_Override) {
        ZEVO_ASSERT_FAILED("0");
        return ZEVO_ERR_INTERNAL;
    }
    // A group of lower priority acts before this one. An override also closes an open group of its own
    // priority first, so that the averaged values gathered so far are not dropped.
    if (mPriority != kNoGroup && (mPriority < priority || model->mResolution == Resolution_Override))
        ZEVO_CHECK_RESULT(close());
    // An override goes straight to the property with its own intensity and opens no group, so two
    // overrides of equal priority act one after the other.
    if (model->mResolution == Resolution_Override)
        return ZEVO_TRACE(mProperty->blendSnapshotValue(value, weight, model->mBlending != 0));
    const bool first = mPriority != priority;
    if (first) {
        mPriority = priority;
        // The group takes its blending flag from its first member; later members of the same
        // priority do not change it.
        mBlending = model->mBlending != 0;
        mValue = 0.0f;
        mTotalWeight = 0.0f;
        mMaximumIntensity = 0.0f;
    }
    const ModelProperty* record = mProperty->property();
    return ZEVO_TRACE(blendPropertyValue(&mValue, value, weight, Resolution_Average, record ? record->mType : 0,
                                         mProperty->mapping(), first, &mTotalWeight, &mMaximumIntensity));
}

// ---- Model managers ----

SnapshotModelManager::SnapshotModelManager(SnapshotModel* model, SnapshotManager* manager)
    : mModel(model), mManager(manager)
{
    mManagerNode.setData(this);
}

// Also cleans up a manager that create could not finish, hence the check that it was registered
// with the model at all.
SnapshotModelManager::~SnapshotModelManager()
{
    while (!mLinks.isEmpty())
        freeLink(linkOf(mLinks.getNext()));
    if (mModel->mSnapshotObservers.contains(this))
        mModel->mSnapshotObservers.unregisterObserver(this);
    mManagerNode.removeNode();
}

// Registers the manager with the model and links the entries whose properties are already known.
// On failure the destructor undoes both. The result is not yet on the manager's list; the caller
// adds it.
ZEVO_RESULT SnapshotModelManager::create(SnapshotModel* model, SnapshotManager* manager, SnapshotModelManager** out)
{
    if (!out) {
        ZEVO_ASSERT_FAILED("manager_out");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    SnapshotModelManager* created = poolNew<SnapshotModelManager>(ZEVO_SRC, __LINE__, model, manager);
    if (!created) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = model->mSnapshotObservers.registerObserver(created);
    for (LinkedListNode* n = model->mEntries.getNext(); result == ZEVO_OK && n != &model->mEntries; n = n->getNext())
        result = created->addEntry(static_cast<SnapshotEntry*>(n->getData()), nullptr);
    if (result != ZEVO_OK) {
        poolDelete(created, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    *out = created;
    return ZEVO_OK;
}

SnapshotPropertyLink* SnapshotModelManager::findLink(const SnapshotEntry* entry) const
{
    for (LinkedListNode* n = mLinks.getNext(); n != &mLinks; n = n->getNext())
        if (linkOf(n)->mEntry == entry)
            return linkOf(n);
    return nullptr;
}

// Tells what a snapshot contributes to a property: evaluateProperty calls it for each active
// instance and skips those that get null.
SnapshotPropertyLink* SnapshotModelManager::findLink(const PropertyInstance* property) const
{
    for (LinkedListNode* n = mLinks.getNext(); n != &mLinks; n = n->getNext())
        if (linkOf(n)->mProperty == property)
            return linkOf(n);
    return nullptr;
}

void SnapshotModelManager::forgetProperty(const PropertyInstance* property)
{
    LinkedListNode* n = mLinks.getNext();
    while (n != &mLinks) {
        // The successor is read first because freeLink destroys the current node.
        LinkedListNode* next = n->getNext();
        if (linkOf(n)->mProperty == property)
            freeLink(linkOf(n));
        n = next;
    }
}

// Looks for the entry's target among the properties already known to the manager. Finding none is
// no error: *out stays null, and linkNewProperty makes the link once the property has been added.
ZEVO_RESULT SnapshotModelManager::addEntry(const SnapshotEntry* entry, SnapshotPropertyLink** out)
{
    if (out)
        *out = nullptr;
    PropertyInstance* found = nullptr;
    LinkedListNode* lists[] = { &mManager->mNewProperties, &mManager->mDirtyProperties, &mManager->mCleanProperties };
    for (LinkedListNode* list : lists) {
        for (LinkedListNode* n = list->getNext(); !found && n != list; n = n->getNext()) {
            PropertyInstance* p = propertyOf(n);
            if (p->index() == entry->mTargetIndex && ownerId(p) == entry->mTarget)
                found = p;
        }
    }
    if (!found)
        return ZEVO_OK;
    if (!found->isAddedForSnapshots())
        mManager->addProperty(found);
    SnapshotPropertyLink* link = poolNew<SnapshotPropertyLink>(ZEVO_SRC, __LINE__, entry, found);
    if (!link) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    mLinks.addTail(&link->mNode);
    if (out)
        *out = link;
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotModelManager::linkProperty(const SnapshotEntry* entry, PropertyInstance* property)
{
    if (!entry) {
        ZEVO_ASSERT_FAILED("entry");
        return ZEVO_ERR_INTERNAL;
    }
    // Keeps one link per entry. A property still in the new list may have been linked by addEntry
    // already, and both update and evaluateProperty offer it again.
    if (findLink(entry))
        return ZEVO_OK;
    SnapshotPropertyLink* link = poolNew<SnapshotPropertyLink>(ZEVO_SRC, __LINE__, entry, property);
    if (!link) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    mLinks.addTail(&link->mNode);
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotModelManager::removeEntry(const SnapshotEntry* entry)
{
    SnapshotPropertyLink* link = findLink(entry);
    if (!link)
        return ZEVO_OK;
    // Unhooked first so that evaluateProperty no longer finds the entry, but freed only afterwards
    // because its property pointer is still needed for that call. The link is freed even if the
    // evaluation fails.
    link->mNode.removeNode();
    // Recomputed without the entry before the link goes.
    ZEVO_RESULT result = mManager->evaluateProperty(link->mProperty);
    poolDelete(link, ZEVO_SRC, __LINE__);
    return ZEVO_TRACE(result);
}

// Does no blending itself; the properties are re-blended in the next update.
ZEVO_RESULT SnapshotModelManager::markAllDirty()
{
    for (LinkedListNode* n = mLinks.getNext(); n != &mLinks; n = n->getNext())
        mManager->markDirty(linkOf(n)->mProperty);
    return ZEVO_OK;
}

// A new entry is blended at once instead of being marked dirty. Without a matching property there
// is no link and nothing to evaluate.
ZEVO_RESULT SnapshotModelManager::onAddEntry(SnapshotModel*, const SnapshotEntry* entry)
{
    SnapshotPropertyLink* link = nullptr;
    ZEVO_CHECK_RESULT(addEntry(entry, &link));
    return link ? ZEVO_TRACE(mManager->evaluateProperty(link->mProperty)) : ZEVO_OK;
}

ZEVO_RESULT SnapshotModelManager::onRemoveEntry(SnapshotModel*, const SnapshotEntry* entry)
{
    return ZEVO_TRACE(removeEntry(entry));
}

// The float is not used, since blending reads the value from the entry itself.
ZEVO_RESULT SnapshotModelManager::onSetEntryValue(SnapshotModel*, const SnapshotEntry* entry, float)
{
    SnapshotPropertyLink* link = findLink(entry);
    return link ? ZEVO_TRACE(mManager->evaluateProperty(link->mProperty)) : ZEVO_OK;
}

// Priority decides the order of the active list, so instances have to be moved; the next two
// handlers leave the order alone and only ask for a new blend.
ZEVO_RESULT SnapshotModelManager::onSetPriority(SnapshotModel*, int) { return ZEVO_TRACE(mManager->reprioritize(this)); }

ZEVO_RESULT SnapshotModelManager::onSetBlendingSnapshot(SnapshotModel*, bool) { return ZEVO_TRACE(markAllDirty()); }

ZEVO_RESULT SnapshotModelManager::onSetResolution(SnapshotModel*, int) { return ZEVO_TRACE(markAllDirty()); }

// ---- Instances ----

SnapshotInstance::SnapshotInstance(SnapshotModel* model, SnapshotManager* manager, SnapshotModelManager* modelManager,
                                   EventInstance* event, InstanceFactory* factory)
    : mModel(model), mManager(manager), mModelManager(modelManager), mEvent(event), mFactory(factory)
{
    mListNode.setData(this);
}

SnapshotInstance::~SnapshotInstance()
{
    // An instance destroyed while active still has its influence removed: its properties become
    // dirty here and its node leaves the list below. The model manager must therefore outlive an
    // active instance.
    if (mState == Active && mModelManager->markAllDirty() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mModelManager->markAllDirty() == ZEVO_OK");
    mOverrides.clear();
    // The cast selects the observer base, giving the same pointer that createInstance registered.
    // An instance that failed before registration is skipped.
    if (mModel->mSnapshotObservers.contains(static_cast<SnapshotModelObserver*>(this)))
        mModel->mSnapshotObservers.unregisterObserver(this);
    destroyProperties();
    mListNode.removeNode();
}

PropertyOwner* SnapshotInstance::model() const { return mModel; }

InstanceFactory* SnapshotInstance::instanceFactory() const { return mFactory; }

// Modulators on the snapshot's properties run with its event.
void* SnapshotInstance::modulatorContext() const { return mEvent ? &mEvent->modulators() : nullptr; }

// Returns false and leaves *value untouched when there is no override, so callers can preload the
// fallback.
bool SnapshotInstance::overrideValue(uint32_t uniqueIndex, float* value) const
{
    const SnapshotValueOverride* o =
        mOverrides.find([uniqueIndex](const SnapshotValueOverride& v) { return v.mIndex == uniqueIndex; });
    if (!o)
        return false;
    *value = o->mValue;
    return true;
}

// Activation takes effect at the next update, while deactivation takes the instance off its list
// immediately. Asking for the current state does nothing.
ZEVO_RESULT SnapshotInstance::setActive(bool active)
{
    if (active == (mState == Active))
        return ZEVO_OK;
    if (active) {
        // Done while still inactive, so that a changed intensity does not mark properties dirty
        // yet; insertByPriority marks them when the instance joins the list.
        ZEVO_CHECK_RESULT(refreshProperty(PropertyIndex::Intensity));
        mState = Active;
        return ZEVO_TRACE(mManager->queueActivation(this));
    }
    // The result is held back so that the state becomes Inactive even when marking fails.
    ZEVO_RESULT result = mManager->deactivate(this);
    mState = Inactive;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SnapshotInstance::setInstrumentIntensity(float percent)
{
    mInstrumentIntensity = percent;
    return ZEVO_TRACE(updateEffectiveIntensity());
}

ZEVO_RESULT SnapshotInstance::updateEffectiveIntensity()
{
    // The instrument's share is a percentage: an intensity of 80 at 50 percent gives 40.
    const float x = mIntensityValue * mInstrumentIntensity * 0.01f;
    // An unordered comparison (NaN) counts as equal.
    if (!(x < mEffectiveIntensity || x > mEffectiveIntensity))
        return ZEVO_OK;
    mEffectiveIntensity = x;
    // An inactive instance contributes nothing, so its change needs no new blend.
    return mState == Active ? ZEVO_TRACE(mModelManager->markAllDirty()) : ZEVO_OK;
}

// Receives values for the instance's own properties. Intensity goes to the effective intensity;
// another index has to belong to an entry of the model, and is otherwise ignored with ZEVO_OK.
ZEVO_RESULT SnapshotInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    if (index == PropertyIndex::Intensity) {
        mIntensityValue = value;
        return ZEVO_TRACE(updateEffectiveIntensity());
    }
    if (index < PropertyIndex::FirstGenericIndex)
        ZEVO_ASSERT_FAILED("index >= PropertyIndex::FirstGenericIndex");
    bool known = false;
    for (LinkedListNode* n = mModel->mEntries.getNext(); !known && n != &mModel->mEntries; n = n->getNext())
        known = static_cast<SnapshotEntry*>(n->getData())->mUniqueIndex == index;
    if (!known)
        return ZEVO_OK;
    // An existing override is updated without checking the controllers again.
    if (SnapshotValueOverride* o =
            mOverrides.find([index](const SnapshotValueOverride& v) { return v.mIndex == index; })) {
        o->mValue = value;
        return ZEVO_TRACE(mModelManager->markAllDirty());
    }
    // Entries whose own property is automated or modulated blend this instance's value; others the model's.
    const ModelProperty* record = mModel->findProperty(index);
    if (record && (record->mControllers.count() > 0 || record->mModulators.count() > 0)) {
        ZEVO_RESULT result = mOverrides.append(SnapshotValueOverride { index, value });
        if (result != ZEVO_OK)
            return result;
    }
    return ZEVO_TRACE(mModelManager->markAllDirty());
}

ZEVO_RESULT SnapshotInstance::onSetIntensity(SnapshotModel*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Intensity)); }

// ---- The manager ----

SnapshotManager::~SnapshotManager() { release(); }

void SnapshotManager::release()
{
    // Ends because each destructor unhooks its manager's node, which empties the list one by one.
    while (!mModelManagers.isEmpty())
        poolDelete(static_cast<SnapshotModelManager*>(mModelManagers.getNext()->getData()), ZEVO_SRC, __LINE__);
    // Instances are only unhooked here, not deleted.
    LinkedListNode* instanceLists[] = { &mActivations, &mPrioritizedSnapshots };
    for (LinkedListNode* list : instanceLists)
        while (!list->isEmpty())
            list->getNext()->removeNode();
    LinkedListNode* lists[] = { &mNewProperties, &mDirtyProperties, &mCleanProperties };
    for (LinkedListNode* list : lists) {
        while (!list->isEmpty()) {
            // Puts the property back in the state it had before addProperty, so it can be added
            // again later.
            PropertyInstance* property = propertyOf(list->getNext());
            property->mSnapshotNode.removeNode();
            property->mSnapshotList = List_None;
            property->mAddedForSnapshots = false;
        }
    }
    mAccumulators.setCapacity(0);
}

SnapshotModelManager* SnapshotManager::findModelManager(const SnapshotModel* model) const
{
    for (LinkedListNode* n = mModelManagers.getNext(); n != &mModelManagers; n = n->getNext())
        if (static_cast<SnapshotModelManager*>(n->getData())->model() == model)
            return static_cast<SnapshotModelManager*>(n->getData());
    return nullptr;
}

// Counts only instances that update has already placed in priority order; queued activations are
// not included.
SnapshotInstance* SnapshotManager::activeAt(int i) const
{
    LinkedListNode* node = mPrioritizedSnapshots.getNodeAt(i);
    return node ? instanceOf(node) : nullptr;
}

// Builds an inactive instance; setActive must follow before it has any effect. Instances of one
// model share a single model manager, made here for the first of them.
ZEVO_RESULT SnapshotManager::createInstance(SnapshotModel* model, EventInstance* event, InstanceFactory* factory,
                                            SnapshotInstance** out)
{
    *out = nullptr;
    SnapshotModelManager* modelManager = findModelManager(model);
    // Remembered so that the failure path deletes only a manager made by this call.
    const bool created = modelManager == nullptr;
    if (created) {
        ZEVO_CHECK_RESULT(SnapshotModelManager::create(model, this, &modelManager));
        mModelManagers.addTail(&modelManager->mManagerNode);
    }
    SnapshotInstance* instance = poolNew<SnapshotInstance>(ZEVO_SRC, __LINE__, model, this, modelManager, event, factory);
    ZEVO_RESULT result = ZEVO_OK;
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        result = ZEVO_ERR_MEMORY;
    }
    if (result == ZEVO_OK)
        result = model->mSnapshotObservers.registerObserver(static_cast<SnapshotModelObserver*>(instance));
    if (result == ZEVO_OK)
        result = factory->createPropertyInstances(instance);
    if (result != ZEVO_OK) {
        // A half-built instance is not kept: nothing else refers to it.
        poolDelete(instance, ZEVO_SRC, __LINE__);
        // A manager that existed before may serve other instances and stays. The destructor takes
        // a new one off mModelManagers.
        if (created)
            poolDelete(modelManager, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    *out = instance;
    return ZEVO_OK;
}

// Values other than List_New and List_Dirty select the clean list.
void SnapshotManager::moveTo(PropertyInstance* property, int list)
{
    LinkedListNode* head = list == List_New ? &mNewProperties : list == List_Dirty ? &mDirtyProperties : &mCleanProperties;
    head->addTail(&property->mSnapshotNode);
    property->mSnapshotList = list;
}

// The property starts in the new list without links; update or evaluateProperty connects it to the
// entries of the known models.
void SnapshotManager::addProperty(PropertyInstance* property)
{
    if (property->mSnapshotList != List_None)
        ZEVO_ASSERT_FAILED("!mNewProperties.contains(property) && !mDirtyProperties.contains(property) && "
                           "!mCleanProperties.contains(property)");
    if (property->isAddedForSnapshots())
        ZEVO_ASSERT_FAILED("!property->isAddedForSnapshots()");
    property->resetSnapshotValue();
    property->mAddedForSnapshots = true;
    moveTo(property, List_New);
}

void SnapshotManager::removeProperty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        return;
    property->mSnapshotNode.removeNode();
    property->mSnapshotList = List_None;
    property->mAddedForSnapshots = false;
    // Links hold a bare pointer to the property, so every model manager has to drop its own.
    for (LinkedListNode* n = mModelManagers.getNext(); n != &mModelManagers; n = n->getNext())
        static_cast<SnapshotModelManager*>(n->getData())->forgetProperty(property);
}

void SnapshotManager::markDirty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        ZEVO_ASSERT_FAILED("property->isAddedForSnapshots()");
    // Several snapshots may target the same property, so repeated marking is normal and only the
    // first call does the work.
    if (property->isSnapshotDirty())
        return;
    moveTo(property, List_Dirty);
    // Reset here because update blends into the property without resetting it first.
    property->resetSnapshotValue();
}

// The counterpart of addEntry, for entries that existed before the property did. Each model is
// searched by owner id and index, and models without such an entry are passed over.
ZEVO_RESULT SnapshotManager::linkNewProperty(PropertyInstance* property)
{
    const ZEVO_GUID owner = ownerId(property);
    for (LinkedListNode* n = mModelManagers.getNext(); n != &mModelManagers; n = n->getNext()) {
        SnapshotModelManager* modelManager = static_cast<SnapshotModelManager*>(n->getData());
        SnapshotEntry* entry = modelManager->model()->findEntry(owner, property->index());
        if (entry)
            ZEVO_CHECK_RESULT(modelManager->linkProperty(entry, property));
    }
    return ZEVO_OK;
}

// Re-blends one property at once by walking the whole priority list. Queued activations do not
// count yet, as they are not on that list.
ZEVO_RESULT SnapshotManager::evaluateProperty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        return ZEVO_OK;
    property->resetSnapshotValue();
    // A new property may not be linked yet. This has to happen here because the move to the clean
    // list below takes it out of mNewProperties, the list from which update links properties.
    if (property->mSnapshotList == List_New)
        ZEVO_CHECK_RESULT(linkNewProperty(property));
    SnapshotBlendAccumulator accumulator;
    accumulator.mProperty = property;
    for (LinkedListNode* n = mPrioritizedSnapshots.getNext(); n != &mPrioritizedSnapshots; n = n->getNext()) {
        SnapshotInstance* instance = instanceOf(n);
        const SnapshotPropertyLink* link = instance->modelManager()->findLink(property);
        if (link)
            ZEVO_CHECK_RESULT(accumulator.add(instance, link));
    }
    // The last averaged group has no successor to close it.
    ZEVO_CHECK_RESULT(accumulator.close());
    ZEVO_CHECK_RESULT(property->markSnapshotClean());
    moveTo(property, List_Clean);
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotManager::queueActivation(SnapshotInstance* instance)
{
    // One node serves both the activation and the priority list, so an instance can be on only one
    // of them.
    if (instance->mListNode.isLinked())
        ZEVO_ASSERT_FAILED("snapshot->ListHook<SnapshotInstance>::isEmpty()");
    return mActivations.insert(&instance->mListNode);
}

// Works for a queued and for a placed instance alike, since both hang on the same node. The node
// is removed even if marking fails.
ZEVO_RESULT SnapshotManager::deactivate(SnapshotInstance* instance)
{
    if (!instance->mListNode.isLinked())
        ZEVO_ASSERT_FAILED("!snapshot->ListHook<SnapshotInstance>::isEmpty()");
    ZEVO_RESULT result = instance->modelManager()->markAllDirty();
    instance->mListNode.removeNode();
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SnapshotManager::insertByPriority(SnapshotInstance* instance)
{
    for (LinkedListNode* n = mPrioritizedSnapshots.getNext(); n != &mPrioritizedSnapshots; n = n->getNext())
        if (n == &instance->mListNode)
            ZEVO_ASSERT_FAILED("!mPrioritizedSnapshotList.contains(snapshot)");
    ZEVO_CHECK_RESULT(instance->modelManager()->markAllDirty());
    const int32_t priority = instance->snapshotModel()->mPriority;
    LinkedListNode* n = mPrioritizedSnapshots.getNext();
    // Equal priorities are passed over, so a newcomer goes behind its peers: a 3 added to 1, 3, 3,
    // 5 lands just before the 5. If no higher priority exists, the walk ends at the list head, and
    // adding before it appends.
    while (n != &mPrioritizedSnapshots && instanceOf(n)->snapshotModel()->mPriority <= priority)
        n = n->getNext();
    n->addBefore(&instance->mListNode);
    return ZEVO_OK;
}

// Takes out all instances of the model before putting any back, because their priority has already
// changed and would leave the list unsorted during the search. They return from first to last,
// which keeps their order among themselves.
ZEVO_RESULT SnapshotManager::reprioritize(SnapshotModelManager* modelManager)
{
    LinkedListNode moved;
    LinkedListNode* n = mPrioritizedSnapshots.getNext();
    while (n != &mPrioritizedSnapshots) {
        LinkedListNode* next = n->getNext();
        if (instanceOf(n)->modelManager() == modelManager)
            moved.addTail(n);
        n = next;
    }
    while (!moved.isEmpty()) {
        SnapshotInstance* instance = instanceOf(moved.getNext());
        instance->mListNode.removeNode();
        ZEVO_CHECK_RESULT(insertByPriority(instance));
    }
    return ZEVO_OK;
}

// Instances keep a pointer to their model manager, so none of the model may still use it when it
// goes.
void SnapshotManager::destroyModelManager(SnapshotModel* model)
{
    poolDelete(findModelManager(model), ZEVO_SRC, __LINE__);
}

ZEVO_RESULT SnapshotManager::finish(LinkedListNode& list)
{
    // Moving a clean property puts it back into the same list, so the loop below would not end.
    if (&list == &mCleanProperties) {
        ZEVO_ASSERT_FAILED("list != &mCleanProperties");
        return ZEVO_ERR_INTERNAL;
    }
    while (!list.isEmpty()) {
        PropertyInstance* property = propertyOf(list.getNext());
        // Properties to which no snapshot contributed pass through here too and become clean with
        // their reset value.
        ZEVO_CHECK_RESULT(property->markSnapshotClean());
        moveTo(property, List_Clean);
    }
    return ZEVO_OK;
}

// The order matters: new properties are linked first so that the walk finds them, and queued
// instances are placed next so that they take part in this pass.
ZEVO_RESULT SnapshotManager::update()
{
    for (LinkedListNode* n = mNewProperties.getNext(); n != &mNewProperties; n = n->getNext())
        ZEVO_CHECK_RESULT(linkNewProperty(propertyOf(n)));
    LinkedListNode* n = mActivations.getNext();
    while (n != &mActivations) {
        // insertByPriority puts the node into another list, so its successor here must be read
        // beforehand.
        LinkedListNode* next = n->getNext();
        SnapshotInstance* instance = instanceOf(n);
        if (instance->isActive()) {
            instance->mListNode.removeNode();
            ZEVO_CHECK_RESULT(insertByPriority(instance));
        }
        n = next;
    }
    // Still mixes skip this walk's work: only properties flagged dirty gather contributions.
    ZEVO_CHECK_RESULT(mAccumulators.resize(0));
    // The outer walk runs in ascending priority, so each accumulator receives its contributions in
    // the order it needs, although the properties of one snapshot are interleaved with those of
    // others.
    for (LinkedListNode* s = mPrioritizedSnapshots.getNext(); s != &mPrioritizedSnapshots; s = s->getNext()) {
        SnapshotInstance* instance = instanceOf(s);
        LinkedListNode& links = instance->modelManager()->mLinks;
        for (LinkedListNode* l = links.getNext(); l != &links; l = l->getNext()) {
            const SnapshotPropertyLink* link = linkOf(l);
            if (!link->mProperty->isSnapshotDirty())
                continue;
            // One accumulator per property: two snapshots that target the same one share it, so
            // their values can be averaged.
            SnapshotBlendAccumulator* accumulator = nullptr;
            for (int i = 0; i < mAccumulators.count() && !accumulator; i++)
                if (mAccumulators[i].mProperty == link->mProperty)
                    accumulator = &mAccumulators[i];
            if (!accumulator) {
                SnapshotBlendAccumulator fresh;
                fresh.mProperty = link->mProperty;
                ZEVO_CHECK_RESULT(mAccumulators.add(fresh));
                // Fetched again after the add, because the array may have moved its elements; the
                // pointer is used only within this pass of the loop.
                accumulator = &mAccumulators.last();
            }
            ZEVO_CHECK_RESULT(accumulator->add(instance, link));
        }
    }
    // The highest averaged group of each property is still open after the walk and takes effect
    // only here, before the lists are marked clean.
    for (int i = 0; i < mAccumulators.count(); i++)
        ZEVO_CHECK_RESULT(mAccumulators[i].close());
    ZEVO_CHECK_RESULT(finish(mNewProperties));
    return ZEVO_TRACE(finish(mDirtyProperties));
}

} // namespace Zevo
