/*
 * Shares one timeline controller among several users by counting them. The first acquire creates
 * it and attaches it to the property and the timeline; the last release destroys it, so each
 * acquire needs one release.
 */
#include "RuntimeAutomationTrack.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeGuid.h"
#include "RuntimeTimeline.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeAutomatableObjectProperty* RuntimeAutomationTrack::automatableObjectProperty() const
{
    return mAutomatableObjectProperty.get();
}

void RuntimeAutomationTrack::acquireMasterTimelineController(RuntimeTimeline* timeline)
{
    // The old count is tested, so only the step from 0 to 1 goes on.
    if (mMasterTimelineControllerUses++ > 0)
        return;
    // The controller carries the track's id.
    if (Zevo::Manager* runtime = runtimeManager())
        LOG_ZEVO_ERROR(
            runtime->createController(QUuid_toZevoGuid(id()), QUuid_toZevoGuid(id()), &mMasterTimelineController));
    if (RuntimeAutomatableObjectProperty* property = automatableObjectProperty()) {
        Zevo::PropertyHandle target = property->propertyHandle();
        LOG_ZEVO_ERROR(target.controllers().add(mMasterTimelineController));
    }
    LOG_ZEVO_ERROR(timeline->timelineHandle().controllers().add(mMasterTimelineController));
}

void RuntimeAutomationTrack::releaseMasterTimelineController()
{
    // Without the first test an extra release would leave -1, and the next two acquires would each
    // create a controller.
    if (mMasterTimelineControllerUses <= 0 || --mMasterTimelineControllerUses > 0)
        return;
    LOG_ZEVO_ERROR(mMasterTimelineController.destroy());
}
