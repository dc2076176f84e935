// The playback core's parameter instances: the repository by (parameter id, instance index), the shared
// instances of global parameters, and the layout instances of events' parameter sheets.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

ZEVO_RESULT PlaybackSystem::registerParameterInstance(ParameterInstance* instance)
{
    return ZEVO_TRACE(mParameterInstances.add(instance->parameterModel()->id(), instance->index(), instance));
}

void PlaybackSystem::unregisterParameterInstance(ParameterInstance* instance)
{
    const ZEVO_GUID id = instance->parameterModel()->id();
    if (mParameterInstances.get(id, instance->index()) == instance)
        mParameterInstances.remove(id, instance->index());
}

ZEVO_RESULT PlaybackSystem::addParameterInstance(ParameterInstance* instance)
{
    mGlobalParameters.addTail(&instance->mOwnerLink);
    return ZEVO_TRACE(instance->setActive(true));
}

ZEVO_RESULT PlaybackSystem::getOrCreateParameterInstance(const ZEVO_GUID& id, int index, EventInstance* event,
                                                         ParameterInstance** out)
{
    *out = nullptr;
    ParameterModel* model = mLookup->get<ParameterModel>(id);
    if (!model) {
        ZEVO_ASSERT_FAILED("paramModel");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ParameterInstance* instance = mParameterInstances.get(id, model->isGlobal() ? GLOBAL_INDEX : index);
    if (instance) {
        *out = instance;
        return ZEVO_OK;
    }
    InstanceFactory* factory = event ? event->factory() : &mRootFactory;
    return ZEVO_TRACE(factory->createParameterInstance(id, out));
}

ZEVO_RESULT PlaybackSystem::createParameterLayoutInstance(const ZEVO_GUID& layoutId, int index, EventInstance* event,
                                                          int position)
{
    ParameterLayoutModel* model = mLookup->get<ParameterLayoutModel>(layoutId);
    if (!model) {
        ZEVO_ASSERT_FAILED("layout");
        return ZEVO_ERR_INTERNAL;
    }
    if (model->controllers().count() > 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "PlaybackSystem::createParameterLayoutInstance",
                 "Parameter sheet %s drives automation, which cannot play yet\n", GuidText(layoutId).c_str());
        return ZEVO_ERR_INTERNAL;
    }
    ParameterInstance* parameter = nullptr;
    if (guidIsValid(model->mParameter))
        ZEVO_CHECK_RESULT(getOrCreateParameterInstance(model->mParameter, index, event, &parameter));
    ParameterLayoutInstance* layout = poolNew<ParameterLayoutInstance>(ZEVO_SRC, __LINE__, model, index, event);
    if (!layout) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = layout->connect(parameter);
    if (result == ZEVO_OK)
        result = event->insertParameterLayout(layout, position);
    if (result != ZEVO_OK) {
        poolDelete(layout, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    if (parameter) {
        for (int i = 0; i < model->mInstruments.count(); i++)
            ZEVO_CHECK_RESULT(event->addParameterCondition(model->mInstruments[i].instrument, false, parameter->isFixed()));
    }
    if (event->playbackState() >= PlaybackState_Playing)
        ZEVO_CHECK_RESULT(layout->startInstruments());
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::updateGlobalParameters(float elapsedSeconds)
{
    for (LinkedListNode* node = mGlobalParameters.getNext(); node != &mGlobalParameters; node = node->getNext())
        ZEVO_CHECK_RESULT(static_cast<ParameterInstance*>(node->getData())->update(elapsedSeconds));
    return ZEVO_OK;
}

void PlaybackSystem::destroyGlobalParameters()
{
    while (!mGlobalParameters.isEmpty()) {
        ParameterInstance* instance = static_cast<ParameterInstance*>(mGlobalParameters.getNext()->getData());
        mRootFactory.destroyParameterInstance(instance);
    }
}

ZEVO_RESULT PlaybackSystem::onDestroyParameter(ParameterModel* model)
{
    // The shared instance of a global parameter goes with its model; events' own instances go with them.
    ParameterInstance* instance = mParameterInstances.get(model->id(), GLOBAL_INDEX);
    return instance ? ZEVO_TRACE(mRootFactory.destroyParameterInstance(instance)) : ZEVO_OK;
}

} // namespace Zevo
