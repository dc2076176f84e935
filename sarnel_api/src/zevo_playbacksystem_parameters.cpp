// The playback core's parameter instances: the repository by (parameter id, instance index), the shared
// instances of global parameters, and the layout instances of events' parameter sheets.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_curvemodel.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_event.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

// The key is the model's id with the instance's own index, the same pair
// getOrCreateParameterInstance looks up, so a registered instance is found there instead of being
// created twice.
ZEVO_RESULT PlaybackSystem::registerParameterInstance(ParameterInstance* instance)
{
    return ZEVO_TRACE(mParameterInstances.add(instance->parameterModel()->id(), instance->index(), instance));
}

void PlaybackSystem::unregisterParameterInstance(ParameterInstance* instance)
{
    const ZEVO_GUID id = instance->parameterModel()->id();
    // The slot is cleared only when it holds this very instance. Another instance filed under the
    // same id and index stays findable.
    if (mParameterInstances.get(id, instance->index()) == instance)
        mParameterInstances.remove(id, instance->index());
}

// Only links the instance at the tail of the list that updateGlobalParameters walks, then
// activates it. The repository entry is separate and comes from registerParameterInstance.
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
    // A global parameter ignores the caller's index: asked for index 5, it is looked up under
    // GLOBAL_INDEX, while a local one is looked up under 5. This is what makes every event share
    // the global instance.
    ParameterInstance* instance = mParameterInstances.get(id, model->isGlobal() ? GLOBAL_INDEX : index);
    if (instance) {
        *out = instance;
        return ZEVO_OK;
    }
    // The factory receives only the id; `index` serves the lookup above alone. Without an event
    // the root factory creates the instance.
    InstanceFactory* factory = event ? event->factory() : &mRootFactory;
    return ZEVO_TRACE(factory->createParameterInstance(id, out));
}

ZEVO_RESULT PlaybackSystem::createControllerInstance(const ZEVO_GUID& controllerId, EventInstance* event,
                                                     ControllerInstance** out)
{
    *out = nullptr;
    ControllerModel* controller = mLookup->get<ControllerModel>(controllerId);
    if (!controller) {
        ZEVO_ASSERT_FAILED("controller");
        return ZEVO_ERR_INTERNAL;
    }
    if (!guidIsValid(controller->mOutput)) {
        ZEVO_ASSERT_FAILED("controller->output().isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    CurveModel* curve = mLookup->get<CurveModel>(controller->mCurve);
    if (!curve) {
        ZEVO_ASSERT_FAILED("curve");
        return ZEVO_ERR_INTERNAL;
    }
    AutomationDistributor* distributor = nullptr;
    ZEVO_CHECK_RESULT(event->factory()->getOrCreateAutomationDistributor(controller, &distributor));
    // Success with `*out` still null: callers must test the pointer as well as the result.
    if (!distributor)
        return ZEVO_OK;
    // The input is a timeline or a parameter layout: a miss of the first kind is no failure.
    ControllerOwner* owner = mLookup->find<TimelineModel>(controller->mInput);
    if (!owner)
        owner = mLookup->get<ParameterLayoutModel>(controller->mInput);
    if (!owner) {
        ZEVO_ASSERT_FAILED("controllerOwner");
        return ZEVO_ERR_INTERNAL;
    }
    const bool inputIsTime = owner->controllerInputType() == ZEVO_CONTROLLERINPUT_UINT;
    ControllerInstance* instance =
        poolNew<ControllerInstance>(ZEVO_SRC, __LINE__, controller, curve, distributor, inputIsTime);
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // The input range is worked out before the instance starts observing its controller and curve.
    // The first failure skips the remaining steps, and `*out` is set only after all three succeed,
    // so a caller never receives a deleted instance.
    ZEVO_RESULT result = instance->refreshInputRange();
    if (result == ZEVO_OK)
        result = controller->mControllerObservers.registerObserver(instance);
    if (result == ZEVO_OK)
        result = curve->mCurveObservers.registerObserver(instance);
    if (result != ZEVO_OK) {
        poolDelete(instance, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    *out = instance;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::createParameterLayoutInstance(const ZEVO_GUID& layoutId, int index, EventInstance* event,
                                                          int position)
{
    ParameterLayoutModel* model = mLookup->get<ParameterLayoutModel>(layoutId);
    if (!model) {
        ZEVO_ASSERT_FAILED("layout");
        return ZEVO_ERR_INTERNAL;
    }
    ParameterInstance* parameter = nullptr;
    // A layout may name no parameter. `parameter` then stays null, connect receives null and no
    // instrument conditions are added.
    if (guidIsValid(model->mParameter))
        ZEVO_CHECK_RESULT(getOrCreateParameterInstance(model->mParameter, index, event, &parameter));
    ParameterLayoutInstance* layout = poolNew<ParameterLayoutInstance>(ZEVO_SRC, __LINE__, model, index, event);
    if (!layout) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // From here to the insertion errors are carried in `result` instead of returned, because the
    // layout belongs to nobody yet and has to be deleted on failure. Once the event has it, later
    // failures return without deleting it.
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; result == ZEVO_OK && i < model->controllers().count(); i++) {
        ControllerInstance* controller = nullptr;
        result = createControllerInstance(model->controllers()[i], event, &controller);
        // With three controllers of which the second has no distributor, the layout gets the first
        // and third, in model order.
        if (controller)
            layout->addController(controller);
    }
    // Connecting comes after the loop, so the layout already has all its controllers when it meets
    // the parameter.
    if (result == ZEVO_OK)
        result = layout->connect(parameter);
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
    // An event that is already playing gets the new layout's instruments started at once; for an
    // earlier state nothing is started here.
    if (event->playbackState() >= PlaybackState_Playing)
        ZEVO_CHECK_RESULT(layout->startInstruments());
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::updateGlobalParameters(float elapsedSeconds)
{
    // As an instance's parameters: each property they drive is evaluated once, after all have moved.
    PropertyUpdateBatch batch;
    // The list is circular with `mGlobalParameters` as its sentinel, so an empty list ends at
    // once. The next node is read after the update, so an update must not unlink its own instance.
    for (LinkedListNode* node = mGlobalParameters.getNext(); node != &mGlobalParameters; node = node->getNext()) {
        const ZEVO_RESULT result = static_cast<ParameterInstance*>(node->getData())->update(elapsedSeconds);
        // The first failure ends the walk, leaving later parameters not updated. The batch is
        // closed first, and the parameter's error is returned rather than the batch's.
        if (result != ZEVO_OK) {
            batch.close();
            return ZEVO_TRACE(result);
        }
    }
    return ZEVO_TRACE(batch.close());
}

void PlaybackSystem::destroyGlobalParameters()
{
    // The head is read afresh on each pass, so the loop ends only because destroying an instance
    // takes it off this list.
    while (!mGlobalParameters.isEmpty()) {
        ParameterInstance* instance = static_cast<ParameterInstance*>(mGlobalParameters.getNext()->getData());
        mRootFactory.destroyParameterInstance(instance);
    }
}

ZEVO_RESULT PlaybackSystem::onDestroyParameter(ParameterModel* model)
{
    // The shared instance of a global parameter goes with its model; events' own instances go with them.
    ParameterInstance* instance = mParameterInstances.get(model->id(), GLOBAL_INDEX);
    // A parameter without a shared instance is no error.
    return instance ? ZEVO_TRACE(mRootFactory.destroyParameterInstance(instance)) : ZEVO_OK;
}

} // namespace Zevo
