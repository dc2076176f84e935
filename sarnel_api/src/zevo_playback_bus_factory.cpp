#include "zevo_playback_bus_factory.h"

#include "zevo_autocleanup.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_guid.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"

namespace Zevo {

namespace {

/// The bus that `model` plays into, or null.
BusModel* outputOf(ObjectLookup* lookup, const BusModel* model)
{
    return guidIsValid(model->outputBus()) ? lookup->find<BusModel>(model->outputBus()) : nullptr;
}

/// True when the buses above `model` lead back to one passed before, as when a damaged bank gave a bus the id of
/// the bus it plays into: its instance would acquire its outputs without end.
bool routesInALoop(ObjectLookup* lookup, const BusModel* model)
{
    // Two walks up the outputs, one twice as fast as the other: they meet only on a loop.
    const BusModel* slow = model;
    const BusModel* fast = model;
    for (;;) {
        if (!(fast = outputOf(lookup, fast)) || !(fast = outputOf(lookup, fast)))
            return false;
        slow = outputOf(lookup, slow);
        if (slow == fast)
            return true;
    }
}

} // namespace

ZEVO_RESULT BusInstanceFactory::createBusInstance(BusModel* model, int index, BusInstance** out)
{
    if (mPlayback->mLookup && routesInALoop(mPlayback->mLookup, model)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "BusInstanceFactory::createBusInstance",
                 "Bus %s: the buses it plays into lead back into each other.\n", GuidText(model->id()).c_str());
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    // A send whose return plays back into the bus that sends (a damaged bank) would build that bus again inside
    // its own building, without end.
    bool again = mDepth == MaxDepth;
    for (int i = 0; i < mDepth && !again; i++)
        again = mBuilding[i].index == index && mBuilding[i].id == model->id();
    if (again) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "BusInstanceFactory::createBusInstance",
                 "Bus %s: the returns it sends into lead back into it.\n", GuidText(model->id()).c_str());
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    mBuilding[mDepth++] = Building { model->id(), index };
    const ZEVO_RESULT result = build(model, index, out);
    mDepth--;
    return result;
}

ZEVO_RESULT BusInstanceFactory::build(BusModel* model, int index, BusInstance** out)
{
    BusInstance* bus = poolNew<BusInstance>(ZEVO_SRC, __LINE__, mPlayback, model, index);
    if (!bus) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = bus->init();
    if (result == ZEVO_OK && guidIsValid(model->outputBus())) {
        BusInstance* output = nullptr;
        result = mPlayback->acquireBusInstance(model->outputBus(), index, &output);
        if (result == ZEVO_OK) {
            result = bus->connectOutput(output);
            if (result != ZEVO_OK && output->mIndex == GLOBAL_INDEX)
                mPlayback->releaseBusInstance(output);
        }
    }
    if (result == ZEVO_OK && index == GLOBAL_INDEX)
        result = linkCreatedBusInstance(bus);
    if (result == ZEVO_OK)
        result = mRepository->add(bus->id(), index, bus);
    if (result != ZEVO_OK) {
        poolDelete(bus, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    bus->mRefCount = 1;
    *out = bus;
    return ZEVO_OK;
}

ZEVO_RESULT BusInstanceFactory::destroyBusInstance(BusInstance* instance)
{
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (instance->mIndex == GLOBAL_INDEX) {
        ZEVO_ASSERT_FAILED("instance->index() != GLOBAL_INDEX");
        return ZEVO_ERR_INTERNAL;
    }
    // Each track leaves its output's input list as it goes.
    while (instance->mInputs.count() > 0)
        ZEVO_CHECK_RESULT(destroyBusInstance(instance->mInputs.last()));
    mRepository->remove(instance->id(), instance->mIndex);
    poolDelete(instance, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

} // namespace Zevo
