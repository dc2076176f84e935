// Bus polyphony: a bus with a limit counts the event instances that play into it (through its inputs, from
// every input bus below), in start order, and refuses, admits beyond the limit, or stops the oldest or the
// quietest one when another starts.
#include "zevo_playback_bus.h"

#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"

#include <float.h>
#include <algorithm>

namespace Zevo {

namespace {

int findEvent(const DynamicArray<EventInstance*>& list, const EventInstance* event)
{
    for (int i = 0; i < list.count(); i++)
        if (list[i] == event)
            return i;
    return -1;
}

} // namespace

// An orphan's model is gone with its limit: the events through it count on the buses above only.
bool BusInstance::hasPolyphonyLimit() const { return mModel && mModel->mMaximumPolyphony != POLYPHONY_UNLIMITED; }

ZEVO_RESULT BusInstance::canStartEvent(EventInstance*, bool* out) const
{
    *out = true;
    for (const BusInstance* bus = this; bus; bus = bus->mOutput) {
        if (bus->hasPolyphonyLimit() && bus->mPolyphonyEvents.count() >= bus->mModel->mMaximumPolyphony
            && bus->mModel->mPolyphonyLimitBehavior == PolyphonyLimitBehavior::None) {
            *out = false;
            return ZEVO_OK;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::addPolyphonyEvent(EventInstance* event, bool alsoAbove)
{
    if (hasPolyphonyLimit()) {
        if (findEvent(mPolyphonyEvents, event) >= 0)
            ZEVO_ASSERT_FAILED("!mPolyphonyEvents.find(instance).isValid()");
        if (mPolyphonyEvents.count() > 0 && mPolyphonyEvents.count() >= mModel->mMaximumPolyphony) {
            EventInstance* victim = nullptr;
            if (mModel->mPolyphonyLimitBehavior == PolyphonyLimitBehavior::StealOldest) {
                victim = mPolyphonyEvents[0];
            } else if (mModel->mPolyphonyLimitBehavior == PolyphonyLimitBehavior::StealQuietest) {
                float quietest = FLT_MAX;
                for (int i = 0; i < mPolyphonyEvents.count(); i++) {
                    const float audibility = mPolyphonyEvents[i]->audibility();
                    if (audibility < quietest) {
                        quietest = audibility;
                        victim = mPolyphonyEvents[i];
                    }
                }
            }
            if (victim) {
                ZEVO_CHECK_RESULT(victim->stop(StopMode_NextBlock, false));
                if (findEvent(mPolyphonyEvents, victim) >= 0)
                    ZEVO_ASSERT_FAILED("!mPolyphonyEvents.find(oldestInstance).isValid()");
            }
        }
        ZEVO_CHECK_RESULT(mPolyphonyEvents.add(event));
    }
    if (alsoAbove && mOutput)
        return ZEVO_TRACE(mOutput->addPolyphonyEvent(event, true));
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::removePolyphonyEvent(EventInstance* event)
{
    for (BusInstance* bus = this; bus; bus = bus->mOutput) {
        if (!bus->hasPolyphonyLimit())
            continue;
        const int at = findEvent(bus->mPolyphonyEvents, event);
        if (at < 0) {
            // After a routing edit an event may not be counted on a bus it now reaches; the others still
            // let it go, or it would never stop.
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "BusInstance::removePolyphonyEvent",
                     "Event instance is not counted on bus %s\n", GuidText(bus->id()).c_str());
            continue;
        }
        ZEVO_CHECK_RESULT(bus->mPolyphonyEvents.erase(at));
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::rebuildPolyphony()
{
    mPolyphonyEvents.clear();
    if (!hasPolyphonyLimit())
        return ZEVO_OK;
    DynamicArray<EventInstance*> events;
    ZEVO_CHECK_RESULT(mPlayback->collectEventsOnBus(this, &events));
    if (events.count() > 1)
        std::sort(&events[0], &events[0] + events.count(),
                  [](EventInstance* a, EventInstance* b) { return a->startCounter() - b->startCounter() < 0; });
    for (int i = 0; i < events.count(); i++)
        if (events[i]->isPolyphonyRegistered())
            ZEVO_CHECK_RESULT(addPolyphonyEvent(events[i], false));
    return ZEVO_OK;
}

} // namespace Zevo
