/*
 * Tears down the instrument models and reads or writes their float properties by index. A request
 * runs from the special to the general: an event instrument tries its parameter stubs, then index
 * 3, and passes the rest to the base, which maps the index to a field. The stubs live in a linked
 * list that the event instrument owns, so its destructor frees them.
 */
#include "zevo_instrumentmodel.h"

namespace Zevo {

InstrumentModel::~InstrumentModel()
{
    mParameterLayouts.clear();
    mInstrumentObservers.detachAll();
    mRoutableObservers.detachAll();
}

// One table for reading and writing, so the two cannot disagree on which field an index means.
// Null marks an index without a field: the getter may still answer it with a constant, the setter
// refuses it.
static float* instrumentField(InstrumentModel* m, uint32_t index)
{
    switch (index) {
    case 0: return &m->mVolume;
    case 1: return &m->mPitch;
    case 7: return &m->m3DDistanceOffset;
    case 8: return &m->mTriggerChance;
    case 9: return &m->mProperty9;
    case 11: return &m->mInitialSeekPercent;
    default: return nullptr;
    }
}

ZEVO_RESULT InstrumentModel::getDefaultValue(uint32_t index, float* value)
{
    float* field = instrumentField(this, index);
    if (field)
        *value = *field;
    else if (index == 4)
        *value = 1.0f;
    else if (index == 5 || index == 6)
        *value = 0.0f;
    else {
        // The caller's value is left untouched on this path.
        traceResult(ZEVO_ERR_INVALID_PARAM, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_INVALID_PARAM;
    }
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentModel::setDefaultValue(uint32_t index, float value)
{
    float* field = instrumentField(this, index);
    if (!field) {
        traceResult(ZEVO_ERR_INVALID_PARAM, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_INVALID_PARAM;
    }
    *field = value;
    return ZEVO_OK;
}

PlaylistInstrumentModel::~PlaylistInstrumentModel()
{
    mEntries.clear();
    mPlaylistObservers.detachAll();
}

EventInstrumentModel::~EventInstrumentModel()
{
    // Takes the first node each time; the loop ends because the stub's destructor unlinks that
    // node.
    while (!mParameterStubs.isEmpty()) {
        ParameterStub* stub = static_cast<ParameterStub*>(mParameterStubs.getNext()->getData());
        // The destructor is called by hand because the memory goes back through ZEVO_Memory_Free,
        // not delete. It has to run first, while the node's links are still readable.
        stub->~ParameterStub();
        ZEVO_Memory_Free(stub);
    }
    mEventInstrumentObservers.detachAll();
}

ParameterStub* EventInstrumentModel::findStub(const ZEVO_GUID& parameter) const
{
    // The list is circular, so the walk ends on returning to the head, which carries no stub; an
    // empty list ends at once.
    for (LinkedListNode* n = mParameterStubs.getNext(); n != &mParameterStubs; n = n->getNext())
        if (static_cast<ParameterStub*>(n->getData())->mParameter == parameter)
            return static_cast<ParameterStub*>(n->getData());
    return nullptr;
}

ParameterStub* EventInstrumentModel::findStubByIndex(uint32_t index) const
{
    for (LinkedListNode* n = mParameterStubs.getNext(); n != &mParameterStubs; n = n->getNext())
        if (static_cast<ParameterStub*>(n->getData())->mPropertyIndex == index)
            return static_cast<ParameterStub*>(n->getData());
    return nullptr;
}

ZEVO_RESULT EventInstrumentModel::getDefaultValue(uint32_t index, float* value)
{
    // Stubs come first, so a stub's index takes precedence over the instrument's own property of
    // the same number.
    if (ParameterStub* stub = findStubByIndex(index)) {
        *value = stub->mInitialValue;
        return ZEVO_OK;
    }
    if (index == 3) {
        *value = mSnapshotIntensity;
        return ZEVO_OK;
    }
    return InstrumentModel::getDefaultValue(index, value);
}

ZEVO_RESULT EventInstrumentModel::setDefaultValue(uint32_t index, float value)
{
    if (ParameterStub* stub = findStubByIndex(index)) {
        stub->mInitialValue = value;
        return ZEVO_OK;
    }
    if (index == 3) {
        mSnapshotIntensity = value;
        return ZEVO_OK;
    }
    return InstrumentModel::setDefaultValue(index, value);
}

} // namespace Zevo
