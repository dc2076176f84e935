// The playing time axis of an event instance: it turns the master track's DSP clock into a timeline position
// (48000 samples per second whatever the output rate) and keeps the timelocked instruments scheduled a
// look-ahead window ahead of what is audible.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

class EventInstance;
class PlaybackSystem;
class TimelineModel;
class InstrumentModel;
struct TimelineEntry;

/// Timeline samples per second.
static const uint32_t TIMELINE_RATE = 48000;

/// Ticks at `rate` to timeline samples (saturating), and back.
uint32_t ticksToTimelineSamples(unsigned long long ticks, int rate);
unsigned long long timelineSamplesToTicks(uint32_t samples, int rate);
/// a + b, saturating at the largest position.
uint32_t addPositions(uint32_t a, uint32_t b);

class TimelineInstance
{
public:
    TimelineInstance(EventInstance* owner, TimelineModel* model, PlaybackSystem* playback);

    /// Position 0 lies at `now` + the scheduling delay.
    ZEVO_RESULT start(unsigned long long now);
    /// Schedules what the look-ahead window reaches at the start.
    ZEVO_RESULT beginScheduling();
    /// Advances the position to `now` and schedules what the window reaches.
    ZEVO_RESULT update(unsigned long long now);
    void reset();
    /// Moves the position to `position` at the earliest clock newly scheduled sound can start: what plays
    /// stops there, and instruments whose region holds the position start part-way with a short fade-in.
    ZEVO_RESULT setPosition(uint32_t position);

    /// Position (timeline samples) at the last update.
    uint32_t getPosition() const { return mPosition; }
    /// Counts a key-off; sustain points that would consume it are not played yet.
    ZEVO_RESULT triggerCue()
    {
        mCueCount++;
        return ZEVO_OK;
    }
    int cueCount() const { return mCueCount; }
    /// The position passed the end of the content and everything was scheduled.
    bool isFinished() const;
    /// Ticks between an update and the earliest start of newly scheduled sound, by the event's scheduling kind.
    long long getScheduleDelay() const;
    /// The scheduling delay as a clock distance (0 when not positive).
    unsigned long long scheduleDelayTicks() const;
    /// DSP clock at which timeline position 0 plays (on the current cursor).
    unsigned long long originClock() const { return clockForPosition(0); }
    /// Clock of a position.
    unsigned long long clockForPosition(uint32_t position) const;
    bool isRunning() const { return mRunning; }

    /// Scheduling delay override (-1: none), in ticks.
    int32_t mDelayOverride = -1;

private:
    int mCueCount = 0;
    ZEVO_RESULT scheduleUpTo(uint32_t windowEnd);
    /// Trigger chance and trigger delay of a start at `*position` (moved by the delay); false when the start
    /// does not happen (the chance missed, or the delay pushed it to the end of its region).
    bool admitStart(InstrumentModel* model, uint32_t end, uint32_t* position);
    ZEVO_RESULT scheduleEntries(const DynamicArray<TimelineEntry>& entries, bool timelocked, uint32_t windowEnd,
                                uint32_t* furthest);

    EventInstance* mOwner;
    TimelineModel* mModel;
    PlaybackSystem* mPlayback;
    /// The cursor: from this clock on the position advances from `mCursorPosition`.
    unsigned long long mCursorClock = 0;
    uint32_t mCursorPosition = 0;
    uint32_t mPosition = 0;
    /// Entries starting before this position are scheduled.
    uint32_t mScheduledTo = 0;
    uint32_t mLength = 0;
    bool mRunning = false;
    bool mScheduledAll = false;
    bool mSeeking = false;
    bool mUnplayedLogged = false;
    bool mQuantizeLogged = false;
};

} // namespace Zevo
