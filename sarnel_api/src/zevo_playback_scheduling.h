// Quantised start scheduling: turns the timeline position at which an instrument should start into a DSP
// clock, applying its trigger chance and delay, compensating the pitch and pending delays of the groups
// above the event, quantising to the top-level event's tempo grid and keeping the instrument's polyphony.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_timelinemodel.h"

#include <stdint.h>

namespace Zevo {

class InstanceFactory;
class InstrumentInstanceManager;
class InstrumentModel;
class TimelineInstance;

/// Ten minutes at 48 kHz: a start further ahead is refused.
static const float kMaximumStartDelta = 48000.0f * 60.0f * 10.0f;

/// The conditions of one instrument of an event instance and how many of them hold.
struct TriggerState
{
    TriggerState() { mNode.setData(this); }
    ~TriggerState() { mNode.removeNode(); }
    int conditionCount() const { return mFixedConditionCount + mVariableConditionCount; }

    LinkedListNode mNode;
    InstrumentModel* mInstrument = nullptr;
    int32_t mTriggerCount = 0;
    int32_t mFixedConditionCount = 0;
    int32_t mVariableConditionCount = 0;
    int32_t mInstanceCount = 0;
    /// Wraps below 0 for a region that began before clock 0 (see `TimelineInstance::regionStartClock`).
    unsigned long long mTimelockedStartTime = 0;
    bool mIsActiveOnTimeline = false;
    bool mHasTimelineCondition = false;
    bool mIsTimelocked = false;
};

class Scheduler
{
public:
    Scheduler(TimelineInstance* timeline, uint32_t startPosition, uint32_t endPosition, unsigned long long anchorTime,
              uint32_t anchorPosition, uint32_t rangeLow, uint32_t rangeHigh, int32_t tag,
              InstrumentInstanceManager* triggered, InstrumentInstanceManager* timelocked, InstanceFactory* factory);

    /// The shared scheduler that only registers conditions; it must never schedule.
    static Scheduler* inactive();
    void setQuantization(const Quantization& quantization);
    /// Decides whether and when the instrument starts; never starts anything.
    ZEVO_RESULT calculateStartPosition(InstrumentModel* model, uint32_t* position, unsigned long long* startClock,
                                       bool* scheduled);
    /// Polyphony, start clock, end clock, offset and stealing, then the manager schedules the instance.
    ZEVO_RESULT schedule(TriggerState* state);

    TimelineInstance* mTimeline;
    uint32_t mStartPosition;
    uint32_t mEndPosition;
    unsigned long long mAnchorTime;
    uint32_t mAnchorPosition;
    uint32_t mRangeLow;
    uint32_t mRangeHigh;
    int32_t mTag;
    InstrumentInstanceManager* mTriggeredManager;
    InstrumentInstanceManager* mTimelockedManager;
    Quantization mQuantizationOverride = { 0, 0 };
    bool mHasQuantizationOverride = false;
    InstanceFactory* mFactory;

private:
    /// Pitch product and pending start delays of the groups between the event and its top-level event.
    ZEVO_RESULT compensation(float* pitch, float* delaySum) const;
};

} // namespace Zevo
