// The playing time axis of an event instance: it turns the master track's DSP clock into a timeline position
// (48000 samples per second whatever the output rate) through a list of cursor records (start, jumps,
// sustain holds), and keeps the timeline's content scheduled a look-ahead window ahead of what is audible:
// instruments reached by the cursor, sustain points and transitions.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_observerinterfaces.h"

#include <stdint.h>

namespace Zevo {

class ControllerInstance;
class EventInstance;
class InstrumentInstanceManager;
class PlaybackSystem;
class Scheduler;
class TimelineModel;
class InstrumentModel;
struct Quantization;
struct TimelineEntry;
struct TransitionRegion;

/// Timeline samples per second.
static const uint32_t TIMELINE_RATE = 48000;

/// Ticks at `rate` to timeline samples (saturating), and back.
uint32_t ticksToTimelineSamples(unsigned long long ticks, int rate);
unsigned long long timelineSamplesToTicks(uint32_t samples, int rate);
/// a + b, saturating at the largest position.
uint32_t addPositions(uint32_t a, uint32_t b);

/// One transition in progress, shared by the cursor records that play it: the region or marker that began it,
/// where its transition timeline stood when the first record took effect, the destination marker's position and
/// the scheduling tags of the source, the transition timeline's own and the destination's instruments.
struct TransitionContext
{
    TransitionRegion* entry = nullptr;
    uint32_t position = 0;
    uint32_t destination = 0;
    int32_t sourceTag = -1;
    int32_t transitionTag = -1;
    int32_t destinationTag = -1;
    int32_t references = 0;
};

/// From `time` on the cursor is at `position` (and moves on from there unless it holds). Records of a
/// transition timeline hold a counted reference on its context.
struct CursorRecord
{
    enum Type : uint32_t { Jump = 0, Sustain = 1, Hold = 2, Resume = 3, Transition = 4, TransitionSeek = 5 };

    CursorRecord() = default;
    CursorRecord(unsigned long long time, uint32_t position, uint32_t type, TransitionContext* context = nullptr);
    CursorRecord(const CursorRecord& other);
    CursorRecord& operator=(const CursorRecord& other);
    ~CursorRecord();

    unsigned long long time = 0;
    uint32_t position = 0;
    uint32_t type = Jump;
    TransitionContext* context = nullptr;

    bool isTransitionTimeline() const { return type == Transition || type == TransitionSeek; }
    /// The main timeline's position stands still (a transition timeline plays meanwhile).
    bool holds() const { return type == Sustain || type == Hold || isTransitionTimeline(); }
};

/// A named-marker or beat callback waiting for its clock.
struct MarkerRecord
{
    enum Kind : uint32_t { NAMED_MARKER = 0, TEMPO_MARKER = 1 };
    unsigned long long time;
    uint32_t position;
    uint32_t kind;
    /// Index into the model's named or tempo markers, and beats since that tempo marker.
    int32_t index;
    int32_t beat;
};

/// The parameter of a timeline marker callback: the marker's name and position in milliseconds.
struct TimelineMarkerProperties
{
    const char* name;
    int32_t position;
};

/// The parameter of a timeline beat callback; bar and beat count from 1, the position is in milliseconds.
struct TimelineBeatProperties
{
    int32_t bar;
    int32_t beat;
    int32_t position;
    float tempo;
    int32_t timeSignatureUpper;
    int32_t timeSignatureLower;
};

class TimelineInstance : public ControllerOwnerObserver, public TimelineModelObserver
{
public:
    TimelineInstance(EventInstance* owner, TimelineModel* model, PlaybackSystem* playback);
    ~TimelineInstance() override
    {
        ControllerOwnerObserver::observerNode()->removeNode();
        TimelineModelObserver::observerNode()->removeNode();
    }

    /// The position (0, or where a seek made while stopped left it) lies at `now` + the scheduling delay.
    ZEVO_RESULT start(unsigned long long now);
    /// Schedules what the look-ahead window reaches at the start.
    ZEVO_RESULT beginScheduling();
    /// Advances the position to `now` and schedules the stretch that the window gained since the last update.
    ZEVO_RESULT update(unsigned long long now);
    void reset();
    /// Moves the position to `position` at the earliest clock newly scheduled sound can start: what plays
    /// stops there, and instruments whose region holds the position start part-way with a short fade-in.
    ZEVO_RESULT setPosition(uint32_t position);
    /// Releases the sustain point the cursor holds at (or the next one it reaches).
    ZEVO_RESULT keyOff();
    /// Schedules from `startPosition` (modes 0 and 1, over the look-ahead window) or on from the last
    /// schedule point for `amount` samples (modes 2 and 3).
    ZEVO_RESULT performScheduling(uint32_t startPosition, uint32_t mode, uint32_t amount);

    /// Position (timeline samples) at the last update.
    uint32_t getPosition() const { return mPosition; }
    /// The position at `clock`.
    uint32_t positionAt(unsigned long long clock) const;
    /// Moves the cursor into the transition timeline of the transition region or marker `entry`, at
    /// `position` inside it: its own content, the source's lead-in remainder and the destination's lead-out
    /// play from there. ZEVO_ERR_INVALID_PARAM when the timeline has no such entry.
    ZEVO_RESULT setTransitionCursorPosition(const ZEVO_GUID& entry, uint32_t position);
    /// The transition entry heard at the last update and the position inside its transition timeline; a zero
    /// id and 0 outside transitions.
    ZEVO_RESULT getTransitionCursorPosition(ZEVO_GUID* entry, uint32_t* position) const;
    /// Gives the transition being scheduled up at the next update, which seeks back to where it began.
    ZEVO_RESULT abortTransition();
    /// A cue of the public interface is a key-off: it releases the sustain point being held.
    ZEVO_RESULT triggerCue() { return keyOff(); }
    /// 0: the timeline finishes once its position has passed the end of its content and nothing is left
    /// scheduled; -1: it never finishes by itself. Positive counts act as 0; other negative ones are refused.
    ZEVO_RESULT setLoopCount(int count);
    int loopCount() const { return mLoopCount; }
    /// The position passed the end of the content and everything was scheduled (never with loop count -1).
    bool isFinished() const;
    /// The cursor holds at a sustain point.
    bool isSustaining() const { return mSustaining; }
    /// Whether its updates at clocks before `*wake` only move the position and the schedule point over a
    /// stretch with nothing due (no placement, marker, sustain point, transition or end is reached); lowers
    /// `*wake` to the first clock at which one may be. False when it cannot tell.
    bool quietUntil(unsigned long long* wake) const;
    /// Whether the cursor will pass the end of the content: nothing that holds or turns it back (a sustain
    /// point, a transition whatever its chance) lies ahead, and the loop count lets it finish.
    ZEVO_RESULT willReachEnd(bool* out);
    /// End of the content in timeline samples (read at the start).
    uint32_t length() const { return mLength; }
    /// Ticks between an update and the earliest start of newly scheduled sound, by the event's scheduling kind.
    long long getScheduleDelay() const;
    /// The scheduling delay of the top-level event's timeline.
    long long rootScheduleDelay() const;
    /// The scheduling delay as a clock distance (0 when not positive).
    unsigned long long scheduleDelayTicks() const;
    /// DSP clock at which timeline position 0 plays (on the current cursor).
    unsigned long long originClock() const { return clockForPosition(0); }
    /// Clock of a position on the latest cursor record.
    unsigned long long clockForPosition(uint32_t position) const;
    /// Clock of a position relative to the anchor (time, position); positions before it give earlier clocks.
    unsigned long long clockForPosition(uint32_t position, unsigned long long anchorTime, uint32_t anchorPosition) const;
    /// Clock at which a timelocked region beginning at `position` began, relative to the anchor. A region that
    /// began before clock 0 (entered part-way early in the mixer's life) wraps below it: the differences taken
    /// to it (the sound's offset) stay exact.
    unsigned long long regionStartClock(uint32_t position, unsigned long long anchorTime,
                                        uint32_t anchorPosition) const;
    /// `clock` moved to the next point of the tempo grid.
    ZEVO_RESULT quantizeTime(unsigned long long clock, const Quantization& quantization, unsigned long long* out) const;
    /// A scheduler for starts that are not placements (parameter sheets): now, on the latest cursor record.
    Scheduler makeScheduler();
    bool isRunning() const { return mRunning; }
    TimelineModel* model() const { return mModel; }
    const CursorRecord& latestCursorRecord() const { return mRecords[mRecords.count() - 1]; }
    int keyOffCounter() const { return mKeyOffCounter; }
    int pendingMarkerCount() const { return mMarkerRecords.count(); }

    /// How far ahead of the schedule delay the timeline keeps its content scheduled, in timeline samples: the
    /// top-level event's override when set, else the playback system's.
    uint32_t getScheduleLookahead() const;
    /// The window the first scheduling pass after a start or seek covered, in timeline samples.
    uint32_t lookaheadWindow() const { return mLookaheadWindow; }

    /// Scheduling delay override (-1: none), in ticks.
    int32_t mDelayOverride = -1;
    /// Scheduling look-ahead override (-1: none), in timeline samples.
    int32_t mLookaheadOverride = -1;

    // Controllers of the timeline model: fed the position while the owner plays.
    void addController(ControllerInstance* controller);
    /// Destroys the controller of `controllerId` (none: nothing happens).
    void removeController(const ZEVO_GUID& controllerId);
    /// Destroys every controller (the owner's teardown).
    void releaseControllers();
    const LinkedListNode& controllers() const { return mControllers; }
    /// Controllers added to the timeline model while the owner lives get their instance at once (enabled while
    /// it plays); removed ones go.
    ZEVO_RESULT onAddController(ControllerOwner* owner, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onRemoveController(ControllerOwner* owner, const ZEVO_GUID& controller) override;

    // Edits of the timeline model while the owner lives (zevo_playback_timeline_edits.cpp): placements added,
    // moved or removed start and stop their instruments in what is already scheduled; sustain points,
    // markers and transitions take effect in the next scheduling pass, and a transition being played whose
    // landing an edit changes is given up.
    /// The positions already scheduled but not yet audible, and the latest cursor record.
    void getScheduledRange(uint32_t* rangeStart, uint32_t* rangeEnd, CursorRecord* latest) const;
    ZEVO_RESULT onAddTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position,
                                          int length) override;
    ZEVO_RESULT onRepositionTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int oldPosition,
                                                 int oldLength, int position, int length) override;
    ZEVO_RESULT onRemoveTimelockedInstrument(TimelineModel* t, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onAddTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int position,
                                         int length) override;
    ZEVO_RESULT onRepositionTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument, int oldPosition,
                                                int oldLength, int position, int length) override;
    ZEVO_RESULT onRemoveTriggeredInstrument(TimelineModel* t, const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onAddSustainPoint(TimelineModel* t, int position) override;
    ZEVO_RESULT onRemoveSustainPoint(TimelineModel* t, int position) override;
    ZEVO_RESULT onCreateNamedMarker(TimelineModel* t, const NamedMarker* marker) override;
    ZEVO_RESULT onDestroyingNamedMarker(TimelineModel* t, const NamedMarker* marker) override;
    ZEVO_RESULT onDestroyNamedMarker(TimelineModel* t, const NamedMarker* marker) override;
    ZEVO_RESULT onCreateTransitionRegion(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onDestroyingTransitionRegion(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onDestroyTransitionRegion(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onCreateTempoMarker(TimelineModel* t, const TempoMarker* marker) override;
    ZEVO_RESULT onDestroyTempoMarker(TimelineModel* t, const TempoMarker* marker) override;
    ZEVO_RESULT onSetMarkerPosition(TimelineModel* t, const NamedMarker* marker, int position) override;
    ZEVO_RESULT onSetTransitionLength(TimelineModel* t, const TransitionRegion* region, int length) override;
    ZEVO_RESULT onSetLeadOutLength(TimelineModel* t, const TransitionRegion* region, int length) override;
    ZEVO_RESULT onSetTransitionDestination(TimelineModel* t, const TransitionRegion* region,
                                           const NamedMarker* marker) override;
    ZEVO_RESULT onClearTransitionDestination(TimelineModel* t, const TransitionRegion* region) override;
    ZEVO_RESULT onSetTransitionRange(TimelineModel* t, const TransitionRegion* region, int start, int end) override;
    ZEVO_RESULT onAddTransitionTriggeredInstrument(TimelineModel* t, const TransitionRegion* region,
                                                   const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onRemoveTransitionTriggeredInstrument(TimelineModel* t, const TransitionRegion* region,
                                                      const ZEVO_GUID& instrument) override;
    ZEVO_RESULT onAddTransitionTimelockedInstrument(TimelineModel* t, const TransitionRegion* region,
                                                    const ZEVO_GUID& instrument, int position, int length) override;
    ZEVO_RESULT onRemoveTransitionTimelockedInstrument(TimelineModel* t, const TransitionRegion* region,
                                                       const ZEVO_GUID& instrument) override;

private:
    struct SearchResult
    {
        uint32_t position = 0xFFFFFFFFu;
        bool found = false;
        bool sustain = false;
        TransitionRegion* transition = nullptr;
    };

    /// Gives every controller the position.
    ZEVO_RESULT feedControllers(uint32_t position);
    // Controllers inside a transition timeline (zevo_playback_timeline_overrides.cpp).
    /// Entering: each controller's input stands at the transition's start and its destination value is read
    /// where the transition lands.
    ZEVO_RESULT enterTransitionControllers(const CursorRecord& record);
    /// Leaving: the plain output again.
    ZEVO_RESULT leaveTransitionControllers();
    /// Inside: a controller with an override curve follows that curve over the transition timeline, blended
    /// in and out around it; any other moves towards its destination value.
    ZEVO_RESULT applyControllerOverrides(const TransitionContext& context);
    // Live edit helpers (zevo_playback_timeline_edits.cpp).
    ZEVO_RESULT refreshLength();
    /// 28 after the assertion when `t` is not this timeline's model.
    ZEVO_RESULT checkModel(const TimelineModel* t) const;
    /// Gives up the transition being played (when there is one and `condition` holds).
    ZEVO_RESULT abandonTransition(bool condition);
    ZEVO_RESULT instrumentAdded(TimelineModel* t, const ZEVO_GUID& instrument, uint32_t start, uint32_t length,
                                bool timelocked);
    /// The cursor leaves the sustain point it holds at, without using up a key-off.
    ZEVO_RESULT releaseSustain();
    /// Plans the marker and beat callbacks of [start, end), timed from the anchor.
    ZEVO_RESULT scheduleMarkers(uint32_t start, uint32_t end, unsigned long long anchorTime, uint32_t anchorPosition);
    /// Delivers the marker records due by `now`.
    ZEVO_RESULT fireMarkers(unsigned long long now);
    /// The first position from the schedule point on where scheduling has something to do.
    uint32_t nextDuePosition() const;
    ZEVO_RESULT addRecord(unsigned long long time, uint32_t position, uint32_t type,
                          TransitionContext* context = nullptr);
    /// A context for `region` (its destination marker and the next three scheduling tags), with one reference
    /// for the record that will hold it.
    ZEVO_RESULT createContext(TransitionRegion* region, uint32_t position, TransitionContext** out);
    /// The seek common to setPosition and setTransitionCursorPosition; `context` (may be null) makes the jump
    /// record a transition seek.
    ZEVO_RESULT seek(uint32_t position, TransitionContext* context);
    /// Follows the record in force at `now` (the first one kept): the position, the transition cursor, and
    /// on leaving a transition full gain for its destination.
    ZEVO_RESULT followCurrentRecord(unsigned long long now);
    /// The earliest sustain point or eligible transition in [start, end).
    ZEVO_RESULT searchNextEvent(uint32_t start, uint32_t end, bool ignoreChance, SearchResult* out);
    ZEVO_RESULT transitionPosition(TransitionRegion* region, uint32_t start, uint32_t end, bool ignoreChance,
                                   bool* exists, uint32_t* position);
    ZEVO_RESULT conditionsHold(TransitionRegion* region, bool* hold);
    ZEVO_RESULT consumeKeyOffs(uint32_t start, uint32_t end);
    ZEVO_RESULT schedulePlacements(unsigned long long anchorTime, uint32_t anchorPosition, uint32_t start, uint32_t end,
                                   const DynamicArray<TimelineEntry>& placements, bool timelocked, bool includeStarted,
                                   int32_t tag);
    ZEVO_RESULT scheduleContent(unsigned long long anchorTime, uint32_t anchorPosition, uint32_t start, uint32_t end,
                                bool includeStarted);
    /// Takes the transition region at `x` (clock `tx`): a jump, or the start of its transition timeline.
    ZEVO_RESULT beginTransition(TransitionRegion* region, uint32_t x, unsigned long long tx, int instant, uint32_t* d,
                                uint32_t* c, unsigned long long* anchorTime, uint32_t* anchorPosition);
    /// Schedules up to `*d` samples of the current transition timeline, with the source during its lead-in and
    /// the destination during its lead-out, and ends it when complete.
    ZEVO_RESULT scheduleTransition(uint32_t* d, uint32_t* c, unsigned long long* anchorTime, uint32_t* anchorPosition);
    /// Scheduling continues inside the context's transition timeline from `anchor`, which plays at `time`.
    void beginTransitionScheduling(const TransitionContext& context, uint32_t source, unsigned long long time,
                                   uint32_t anchor);
    /// Clock of a position of the transition timeline being scheduled.
    unsigned long long transitionClock(uint32_t position) const;
    ZEVO_RESULT endLeadIn();
    /// Within a transition timeline: the lead-in and lead-out curves' gains on the source's and the
    /// destination's instruments.
    ZEVO_RESULT applyLeadGains(const TransitionContext& context);
    /// Sets the fade gain of the instances of `manager` scheduled under `tag` from the curves at `cursor`
    /// (1 with `reset`).
    ZEVO_RESULT applyFade(InstrumentInstanceManager& manager, const TransitionContext& context,
                          const LinkedListNode& curves, int32_t tag, float cursor, bool reset);

    void noteLatestRecord()
    {
        mSustaining = mRunning && mRecords.count() > 0 && latestCursorRecord().type == CursorRecord::Sustain;
        mCurrentIsLatest = false;
    }
    const CursorRecord& latestRecord() const { return mCurrentIsLatest ? mCurrent : latestCursorRecord(); }
    /// The position at `clock` on the record `r`.
    uint32_t positionOn(const CursorRecord& r, unsigned long long clock) const;

    EventInstance* mOwner;
    TimelineModel* mModel;
    // What every update of a steadily playing timeline reads and writes lies together from here on, so that
    // an update over many instances touches few cache lines of each.
    PlaybackSystem* mPlayback;
    /// The record in force at the last update, and the position inside its transition timeline.
    CursorRecord mCurrent;
    /// Clock from which the elapsed stretch is counted, and the samples of it already scheduled.
    unsigned long long mElapsedOrigin = 0;
    uint32_t mElapsedScheduled = 0;
    uint32_t mPosition = 0;
    uint32_t mLastSchedulePoint = 0;
    /// Passes that end before this position have nothing to schedule (0: unknown, a full pass runs).
    uint32_t mNextDue = 0;
    uint32_t mSchedulingMode = 0;
    uint32_t mTransitionCursor = 0;
    bool mRunning = false;
    bool mAbortTransition = false;
    /// Running with a sustain record the latest: asked several times in every update, so worked out again
    /// whenever the records or `mRunning` change (`noteLatestRecord`).
    bool mSustaining = false;
    /// `mCurrent` is a copy of the only record and no record changed since it was taken: an update then reads
    /// the record from `mCurrent` instead of the record list's own storage (a cache miss per instance).
    bool mCurrentIsLatest = false;
    /// The transition timeline being played, where it stands, and its flags (1: its content began, 2: the
    /// source's lead-in ended, 4: the destination began).
    TransitionRegion* mCurrentTransition = nullptr;
    DynamicArray<MarkerRecord> mMarkerRecords;
    LinkedListNode mControllers;
    uint32_t mLength = 0;
    /// Kept across starts: it belongs to the instance, not to one run.
    int32_t mLoopCount = 0;
    // Read only when something happens.
    uint32_t mLookaheadWindow = 0;
    int32_t mKeyOffCounter = 0;
    /// Key-offs given while the timeline was not running (its event still waiting for its sample data): the
    /// next start counts them as pending.
    int32_t mKeyOffsBeforeStart = 0;
    int32_t mTagCounter = 0;
    uint32_t mTransitionPosition = 0;
    uint32_t mTransitionFlags = 0;
    unsigned long long mTransitionTime = 0;
    uint32_t mTransitionSource = 0;
    uint32_t mTransitionDestination = 0;
    int32_t mSourceTag = 0;
    int32_t mTransitionTag = 0;
    int32_t mDestinationTag = 0;
    /// Transition timeline position that `mTransitionTime` is the clock of (not 0 after a transition seek).
    uint32_t mTransitionAnchor = 0;
    /// The tempo marker whose beats are being counted (-1: before the first one).
    int32_t mCurrentTempoMarker = -1;
    /// The cursor records, the first ones inside the instance: apart from what each update reads (it reads
    /// `mCurrent` while that is a copy of the latest), as their storage was.
    InlineArray<CursorRecord, 4> mRecords;
};

} // namespace Zevo
