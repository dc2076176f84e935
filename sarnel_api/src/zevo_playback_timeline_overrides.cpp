// Timeline controllers while a transition timeline plays: the main position stands still, so a controller
// either moves from its output towards the value at the transition's landing point, or, when the transition
// overrides it, follows the override curve over the transition cursor, blended in before the curve's first
// point and out after its last.
#include "zevo.h"
#include "zevo_curvemodel.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_event.h"
#include "zevo_playback_timeline.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

/// The override of `controller` in the entry, or null.
const TransitionCurve* findOverride(const TransitionRegion& entry, const ZEVO_GUID& controller)
{
    for (LinkedListNode* n = entry.mControllerOverrides.getNext(); n != &entry.mControllerOverrides; n = n->getNext()) {
        const TransitionCurve* curve = static_cast<const TransitionCurve*>(n->getData());
        if (curve->mTarget == controller)
            return curve;
    }
    return nullptr;
}

} // namespace

ZEVO_RESULT TimelineInstance::enterTransitionControllers(const CursorRecord& record)
{
    if (!record.isTransitionTimeline()) {
        ZEVO_ASSERT_FAILED("record.isTransitionTimeline()");
        return ZEVO_ERR_INTERNAL;
    }
    if (!record.context) {
        ZEVO_ASSERT_FAILED("record.transitionContext()");
        return ZEVO_ERR_INTERNAL;
    }
    const TransitionRegion* entry = record.context->entry;
    if (!entry)
        return ZEVO_OK;
    const uint32_t landing = addPositions(record.context->destination, entry->mLeadOutLength);
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext()) {
        ControllerInstance* controller = static_cast<ControllerInstance*>(n->getData());
        ZEVO_CHECK_RESULT(controller->setTimeInput(record.position));
        controller->setDestinationTime(landing);
    }
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::leaveTransitionControllers()
{
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext())
        ZEVO_CHECK_RESULT(static_cast<ControllerInstance*>(n->getData())->setBlend(0.0f, ControllerInstance::Blend_None));
    return ZEVO_OK;
}

ZEVO_RESULT TimelineInstance::applyControllerOverrides(const TransitionContext& context)
{
    const TransitionRegion& entry = *context.entry;
    const uint32_t b = mTransitionCursor;
    const uint32_t length = entry.mLength;
    ObjectLookup* lookup = mOwner->lookup();
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext()) {
        ControllerInstance* controller = static_cast<ControllerInstance*>(n->getData());
        const TransitionCurve* found = findOverride(entry, controller->model()->id());
        if (!found) {
            // Towards the value where the transition lands, over the transition timeline.
            const float weight = length > 0 ? (float)b / (float)length : 1.0f;
            ZEVO_CHECK_RESULT(controller->setBlend(weight > 1.0f ? 1.0f : weight, ControllerInstance::Blend_OutputToDestination));
            continue;
        }
        const CurveModel* curve = lookup ? lookup->get<CurveModel>(found->mCurve) : nullptr;
        if (!curve || curve->mPoints.count() == 0) {
            ZEVO_ASSERT_FAILED("curve");
            return ZEVO_ERR_INTERNAL;
        }
        const uint32_t first = curve->mPoints[0].mSamplePosition;
        const uint32_t last = curve->mPoints[curve->mPoints.count() - 1].mSamplePosition;
        float weight = 1.0f;
        int32_t mode = ControllerInstance::Blend_OutputToTransition;
        if (b < first) {
            // Blended in from the plain output up to the curve's first point.
            weight = (float)b / (float)first;
        } else if (last < b) {
            // Blended out from the curve's last point towards the destination value at the end.
            mode = ControllerInstance::Blend_DestinationToTransition;
            if (last >= length) {
                weight = 0.0f;
            } else {
                weight = (float)(length > b ? length - b : 0) / (float)(length - last);
                weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
            }
        }
        ZEVO_CHECK_RESULT(controller->setBlend(weight, mode));
        ZEVO_CHECK_RESULT(controller->setTransitionValue(curve->evaluate(b)));
    }
    return ZEVO_OK;
}

} // namespace Zevo
