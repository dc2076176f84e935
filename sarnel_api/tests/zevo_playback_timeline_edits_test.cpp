// Edits of a playing timeline through the model's handles: placements added, lengthened, moved and removed
// start and stop their instruments in what is already scheduled, a removed sustain point releases the cursor,
// edits outside the scheduled stretch wait for the scheduling passes, and the instruments of a playing
// transition timeline come and go with its edits.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_scheduling.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// The timeline's own placement, stretched so that the event plays for a second.
const uint32_t kTimelineLength = 48000;

/// An event whose timeline holds its waveform over a second, with a second waveform instrument to place.
struct EditedTimeline
{
    EditedTimeline()
    {
        ok = runtime.loadBank(SampleBankTest::eventSpec(2, false)) && runtime.holdWaveform(0);
        lookup = runtime.manager()->models().lookup();
        EventModel* event = ok ? lookup->get<EventModel>(eventId(0)) : nullptr;
        model = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
        ok = ok && model && model->mTimeLockedInstruments.count() == 1;
        if (!ok)
            return;
        event->mSchedulingMode = 1;
        model->mTimeLockedInstruments[0].length = kTimelineLength;
        timeline = TimelineHandle(model->mID, lookup);
        extra = WaveformInstrumentHandle(SampleBankTest::extraInstrumentId(0, 1), lookup);
        EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ok = instance && instance->start() == ZEVO_OK;
    }
    ~EditedTimeline()
    {
        if (instance)
            instance->stop(StopMode_Immediate, true);
    }
    /// Updates until the timeline position has reached `position`.
    void runTo(uint32_t position)
    {
        for (int i = 0; i < 200 && instance->timeline().getPosition() < position; i++)
            runtime.update();
    }
    InstrumentInstance* extraIn(InstrumentInstanceManager& manager)
    {
        return manager.findNewestInstance(SampleBankTest::extraInstrumentId(0, 1));
    }
    /// The end delay of the extra instrument's channel (0: none or no channel).
    unsigned long long extraEnd(InstrumentInstanceManager& manager)
    {
        SoundSourceInstrumentInstance* w = static_cast<SoundSourceInstrumentInstance*>(extraIn(manager));
        unsigned long long start = 0, end = 0;
        if (!w || !w->channel() || w->channel()->getDelay(&start, &end, nullptr) != ZEVO_OK)
            return 0;
        return end;
    }
    /// The clock at which the current record plays `position`.
    unsigned long long clockOf(uint32_t position) { return instance->timeline().clockForPosition(position); }
    void scheduledRange(uint32_t* rs, uint32_t* re)
    {
        CursorRecord latest;
        instance->timeline().getScheduledRange(rs, re, &latest);
    }

    PlaybackRuntime runtime { 48000 };
    ObjectLookup* lookup = nullptr;
    TimelineModel* model = nullptr;
    TimelineHandle timeline;
    WaveformInstrumentHandle extra;
    EventInstance* instance = nullptr;
    bool ok = false;
};

// An added placement that covers the scheduled stretch starts at once, where the stretch begins (part-way for
// a timelocked one); one entirely after it only registers and the scheduling passes start it when reached.
TEST(TimelineEdits, AnAddedPlacementStartsInTheScheduledStretchOrWhenReached)
{
    struct Case
    {
        const char* name;
        bool timelocked;
        uint32_t start;
        bool atOnce;
    } cases[] = { { "timelocked over the cursor", true, 0, true },
                  { "triggered over the cursor", false, 0, true },
                  { "timelocked later", true, 30000, false },
                  { "triggered later", false, 30000, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedTimeline e;
        ASSERT_TRUE(e.ok);
        e.runTo(9600);
        uint32_t rs = 0, re = 0;
        e.scheduledRange(&rs, &re);
        ASSERT_LT(rs, re);
        TimelineInstrumentListHandle list = c.timelocked ? e.timeline.timeLockedInstruments() : e.timeline.triggeredInstruments();
        ASSERT_EQ(list.add(e.extra, c.start, 40000), ZEVO_OK);
        InstrumentInstanceManager& manager = c.timelocked ? e.instance->timelocked() : e.instance->triggered();
        TriggerState* state = e.instance->findTriggerState(SampleBankTest::extraInstrumentId(0, 1));
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->mHasTimelineCondition);
        InstrumentInstance* started = e.extraIn(manager);
        EXPECT_EQ(started != nullptr, c.atOnce);
        if (started) {
            EXPECT_EQ(started->startClock(), e.clockOf(rs)) << "from the start of the scheduled stretch";
        }
        if (c.atOnce)
            continue;
        e.runTo(c.start + 100);
        started = e.extraIn(manager);
        ASSERT_NE(started, nullptr) << "started once the passes reach it";
        EXPECT_EQ(started->startClock(), e.clockOf(c.start));
    }
}

// A placement that begins just after a sustain point stays unscheduled all the way to the hold and through
// it, where the event reports itself sustaining in every update; a key-off lets the cursor on and it plays.
TEST(TimelineEdits, APlacementJustAfterASustainPointWaitsForTheKeyOff)
{
    EditedTimeline e;
    ASSERT_TRUE(e.ok);
    ASSERT_EQ(e.timeline.sustainPoints().add(12000), ZEVO_OK);
    ASSERT_EQ(e.timeline.timeLockedInstruments().add(e.extra, 12010, 4000), ZEVO_OK);
    int held = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; held < 10 && std::chrono::steady_clock::now() < deadline; i++) {
        ASSERT_EQ(e.extraIn(e.instance->timelocked()), nullptr) << "scheduled past the sustain point, update " << i;
        ASSERT_LE(e.instance->timeline().getPosition(), 12000u);
        if (e.instance->timeline().getPosition() == 12000u) {
            EXPECT_TRUE(e.instance->timeline().isSustaining());
            EXPECT_EQ(e.instance->publicState(), PublicState_Sustaining);
            held++;
        }
        e.runtime.update();
    }
    ASSERT_EQ(held, 10) << "the cursor holds at the sustain point";
    ASSERT_EQ(e.instance->timeline().keyOff(), ZEVO_OK);
    EXPECT_FALSE(e.instance->timeline().isSustaining());
    e.runTo(12500);
    EXPECT_NE(e.extraIn(e.instance->timelocked()), nullptr) << "plays once the cursor moves on";
    EXPECT_EQ(e.instance->publicState(), PublicState_Playing);
}

// While the cursor holds at a sustain point a timelocked placement is only registered; removing the sustain
// point the cursor holds at moves it on as a key-off would, and the registered placement then plays.
TEST(TimelineEdits, AtASustainPointPlacementsWaitAndRemovingThePointReleasesIt)
{
    EditedTimeline e;
    ASSERT_TRUE(e.ok);
    ASSERT_EQ(e.timeline.sustainPoints().add(12000), ZEVO_OK);
    e.runTo(12000);
    for (int i = 0; i < 10 && !e.instance->timeline().isSustaining(); i++)
        e.runtime.update();
    ASSERT_TRUE(e.instance->timeline().isSustaining());
    ASSERT_EQ(e.timeline.timeLockedInstruments().add(e.extra, 6000, 20000), ZEVO_OK);
    EXPECT_EQ(e.extraIn(e.instance->timelocked()), nullptr) << "only registered while holding";
    e.runtime.update(3);
    EXPECT_EQ(e.instance->timeline().getPosition(), 12000u);
    ASSERT_EQ(e.timeline.sustainPoints().remove(12000), ZEVO_OK);
    EXPECT_FALSE(e.instance->timeline().isSustaining());
    EXPECT_EQ(e.instance->timeline().keyOffCounter(), 0) << "no key-off is left for a later sustain point";
    InstrumentInstance* resumed = e.extraIn(e.instance->timelocked());
    ASSERT_NE(resumed, nullptr) << "the placement around the cursor plays from where it resumes";
    e.runTo(13000);
    EXPECT_GT(e.instance->timeline().getPosition(), 12000u);
}

// Lengthening or shortening a playing timelocked placement moves its planned stop, earlier or later.
TEST(TimelineEdits, ResizingAPlayingPlacementMovesItsStop)
{
    struct Case
    {
        const char* name;
        uint32_t from;
        uint32_t to;
    } cases[] = { { "longer", 14000, 20000 }, { "shorter", 20000, 18000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedTimeline e;
        ASSERT_TRUE(e.ok);
        e.lookup->get<WaveformInstrumentModel>(SampleBankTest::extraInstrumentId(0, 1))->mLoopCount = -1;
        ASSERT_EQ(e.timeline.timeLockedInstruments().add(e.extra, 0, c.from), ZEVO_OK);
        ASSERT_NE(e.extraIn(e.instance->timelocked()), nullptr);
        // Far enough that the first end lies in the scheduled stretch and its stop is planned.
        e.runTo(c.from - 5200);
        EXPECT_EQ(e.extraEnd(e.instance->timelocked()), e.clockOf(c.from));
        ASSERT_EQ(e.timeline.timeLockedInstruments().reposition(e.extra, 0, c.to), ZEVO_OK);
        EXPECT_EQ(e.extraEnd(e.instance->timelocked()), e.clockOf(c.to));
    }
}

// Moving a playing timelocked placement stops it once the edit can be heard (the scheduling delay from now)
// and starts it again from its new place; less than 64 ticks of it left after the scheduled stretch's start
// do not start it again.
TEST(TimelineEdits, MovingAPlayingPlacementRestartsItFromItsNewPlace)
{
    struct Case
    {
        const char* name;
        uint32_t after;
        bool restarted;
    } cases[] = { { "plenty left", 4800, true }, { "32 samples left", 32, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedTimeline e;
        ASSERT_TRUE(e.ok);
        // Looping, so that it still sounds when it is moved.
        e.lookup->get<WaveformInstrumentModel>(SampleBankTest::extraInstrumentId(0, 1))->mLoopCount = -1;
        ASSERT_EQ(e.timeline.timeLockedInstruments().add(e.extra, 0, 40000), ZEVO_OK);
        InstrumentInstance* first = e.extraIn(e.instance->timelocked());
        ASSERT_NE(first, nullptr);
        e.runTo(9600);
        uint32_t rs = 0, re = 0;
        e.scheduledRange(&rs, &re);
        const unsigned long long now = e.instance->clock();
        ASSERT_EQ(e.timeline.timeLockedInstruments().reposition(e.extra, rs - 1000, 1000 + c.after), ZEVO_OK);
        const unsigned long long stop = now + e.instance->timeline().scheduleDelayTicks();
        InstrumentInstance* newest = e.extraIn(e.instance->timelocked());
        ASSERT_NE(newest, nullptr);
        if (c.restarted) {
            EXPECT_NE(newest, first) << "a new instance from the new place";
            EXPECT_EQ(newest->startClock(), e.clockOf(rs));
        } else {
            EXPECT_EQ(newest, first);
        }
        EXPECT_TRUE(first->isCut());
        SoundSourceInstrumentInstance* w = static_cast<SoundSourceInstrumentInstance*>(first);
        if (w->channel()) {
            unsigned long long start = 0, end = 0;
            ASSERT_EQ(w->channel()->getDelay(&start, &end, nullptr), ZEVO_OK);
            EXPECT_EQ(end, stop);
        }
    }
}

// A triggered placement moved out of the scheduled stretch stops and goes at once; one moved into it starts.
// A removed placement's instance goes with it.
TEST(TimelineEdits, MovedOrRemovedTriggeredPlacementsStopAndStart)
{
    {
        EditedTimeline e;
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.timeline.triggeredInstruments().add(e.extra, 0, 40000), ZEVO_OK);
        ASSERT_NE(e.extraIn(e.instance->triggered()), nullptr);
        e.runTo(9600);
        ASSERT_EQ(e.timeline.triggeredInstruments().reposition(e.extra, 30000, 4800), ZEVO_OK);
        EXPECT_EQ(e.extraIn(e.instance->triggered()), nullptr) << "moved away: gone";
        uint32_t rs = 0, re = 0;
        e.scheduledRange(&rs, &re);
        ASSERT_EQ(e.timeline.triggeredInstruments().reposition(e.extra, rs, 4800), ZEVO_OK);
        InstrumentInstance* back = e.extraIn(e.instance->triggered());
        ASSERT_NE(back, nullptr) << "moved into the stretch: started";
        EXPECT_EQ(back->startClock(), e.clockOf(rs));
    }
    for (bool timelocked : { true, false }) {
        SCOPED_TRACE(timelocked);
        EditedTimeline e;
        ASSERT_TRUE(e.ok);
        TimelineInstrumentListHandle list = timelocked ? e.timeline.timeLockedInstruments() : e.timeline.triggeredInstruments();
        InstrumentInstanceManager& manager = timelocked ? e.instance->timelocked() : e.instance->triggered();
        ASSERT_EQ(list.add(e.extra, 0, 40000), ZEVO_OK);
        ASSERT_NE(e.extraIn(manager), nullptr);
        e.runtime.update(2);
        ASSERT_EQ(list.remove(e.extra), ZEVO_OK);
        EXPECT_EQ(e.extraIn(manager), nullptr);
        EXPECT_EQ(e.instance->findTriggerState(SampleBankTest::extraInstrumentId(0, 1)), nullptr);
        e.runtime.update(2);
    }
}

// Edits of another timeline's model are refused with 28 and change nothing.
TEST(TimelineEdits, NotificationsOfAnotherModelAreRefused)
{
    EditedTimeline e;
    ASSERT_TRUE(e.ok);
    TimelineModel other;
    TimelineInstance& t = e.instance->timeline();
    const ZEVO_GUID id = SampleBankTest::extraInstrumentId(0, 1);
    EXPECT_EQ(t.onAddTimelockedInstrument(&other, id, 0, 100), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(t.onAddTriggeredInstrument(e.model, NULL_GUID, 0, 100), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(t.onRepositionTriggeredInstrument(&other, id, 0, 100, 10, 100), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(t.onRemoveTriggeredInstrument(e.model, NULL_GUID), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(e.instance->findTriggerState(id), nullptr);
}

/// A transition region over 24,000 samples at 24,000 whose transition timeline of 24,000 samples leads to a
/// named marker at 72,000.
void addTransitionTowardsAMarker(TimelineHandle& timeline, NamedMarkerHandle* destination,
                                 TransitionRegionHandle* region)
{
    ASSERT_EQ(timeline.createNamedMarker(RuntimeTest::guid(706), destination), ZEVO_OK);
    ASSERT_EQ(destination->setPosition(72000), ZEVO_OK);
    ASSERT_EQ(timeline.createTransitionRegion(RuntimeTest::guid(707), region), ZEVO_OK);
    ASSERT_EQ(region->setRange(24000, 24000), ZEVO_OK);
    ASSERT_EQ(region->setDestination(*destination), ZEVO_OK);
    ASSERT_EQ(region->transitionTimeline().setLength(24000), ZEVO_OK);
}

// A transition timeline of 24,000 samples taken at 24,000 towards a marker at 72,000. Moving that marker
// while the transition plays (before its destination has begun) moves where it lands; destroying the region
// being played or clearing its destination gives the transition up: the records keep their context without
// the entry, and the cursor goes back to where the transition began and runs on from there. Edits that do not
// change where it lands leave it alone.
TEST(TimelineEdits, EditsOfThePlayingTransitionMoveOrAbandonIt)
{
    struct Case
    {
        const char* name;
        bool destroy;
        uint32_t landing;
        /// Another edit of the region while its transition plays (none: the marker move or the destruction).
        std::function<ZEVO_RESULT(TransitionRegionHandle&)> edit;
    } cases[] = {
        { "marker moved", false, 48000, nullptr },
        { "region destroyed", true, 0, nullptr },
        // Where it lands is gone: given up.
        { "destination cleared", false, 0, [](TransitionRegionHandle& r) { return r.clearDestination(); } },
        // The source's lead-in (none here) has ended, so the range no longer matters; nor does a new length
        // before the destination plays.
        { "range set", false, 72000, [](TransitionRegionHandle& r) { return r.setRange(20000, 20000); } },
        { "length set", false, 72000,
          [](TransitionRegionHandle& r) { return r.transitionTimeline().setLength(30000); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRuntime runtime(48000, false);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
        spec.frames = 192000;
        ASSERT_TRUE(runtime.loadBank(spec));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        const ZEVO_GUID timelineId = lookup->get<EventModel>(eventId(0))->timeline();
        TimelineHandle timeline(timelineId, lookup);
        NamedMarkerHandle destination;
        TransitionRegionHandle region;
        ASSERT_NO_FATAL_FAILURE(addTransitionTowardsAMarker(timeline, &destination, &region));
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ZEVO_GUID entry = NULL_GUID;
        uint32_t cursor = 0;
        for (int i = 0; i < 60 && cursor < 6000; i++) {
            runtime.update();
            ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
        }
        ASSERT_EQ(entry, RuntimeTest::guid(707)) << "inside the transition timeline";
        if (c.edit)
            ASSERT_EQ(c.edit(region), ZEVO_OK);
        else if (c.destroy)
            ASSERT_EQ(region.destroy(), ZEVO_OK);
        else
            ASSERT_EQ(destination.setPosition((int)c.landing), ZEVO_OK);
        if (c.destroy) {
            ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
            EXPECT_FALSE(guidIsValid(entry)) << "the record keeps its context without the entry";
        }
        if (c.landing == 0) {
            runtime.update();
            EXPECT_LE(instance->timeline().getPosition(), 24000u + 3000u) << "back where the transition began";
            runtime.update(20);
            const uint32_t position = instance->timeline().getPosition();
            EXPECT_GT(position, 24000u + 15000u);
            EXPECT_LT(position, 72000u) << "never lands";
        } else {
            for (int i = 0; i < 60 && guidIsValid(entry); i++) {
                runtime.update();
                ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
            }
            ASSERT_FALSE(guidIsValid(entry)) << "the transition ended";
            const uint32_t position = instance->timeline().getPosition();
            EXPECT_GE(position, c.landing);
            EXPECT_LT(position, c.landing + 3000u);
        }
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        runtime.update(2);
    }
}

// The instruments of a transition timeline while its transition plays: a triggered or time-locked one taken off
// the transition timeline goes at once with its trigger state; one added there is only registered, and the
// scheduling passes start it.
TEST(TimelineEdits, TransitionTimelineInstrumentsAddedOrRemovedWhileItPlays)
{
    for (bool timelocked : { false, true }) {
        SCOPED_TRACE(timelocked ? "time-locked" : "triggered");
        PlaybackRuntime runtime(48000, false);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, false);
        spec.frames = 192000;
        ASSERT_TRUE(runtime.loadBank(spec));
        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        event->mSchedulingMode = 1;
        TimelineHandle timeline(event->timeline(), lookup);
        NamedMarkerHandle destination;
        TransitionRegionHandle region;
        ASSERT_NO_FATAL_FAILURE(addTransitionTowardsAMarker(timeline, &destination, &region));
        const ZEVO_GUID extraId = SampleBankTest::extraInstrumentId(0, 1);
        WaveformInstrumentHandle extra(extraId, lookup);
        TransitionTimelineHandle transition = region.transitionTimeline();
        auto add = [&](uint32_t start) {
            return timelocked ? transition.addTimelockedInstrument(extra, start, 24000 - start)
                              : transition.addTriggeredInstrument(extra, start, 24000 - start);
        };
        auto remove = [&] {
            return timelocked ? transition.removeTimelockedInstrument(extra) : transition.removeTriggeredInstrument(extra);
        };
        ASSERT_EQ(add(0), ZEVO_OK);
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        InstrumentInstanceManager& manager = timelocked ? instance->timelocked() : instance->triggered();
        ZEVO_GUID entry = NULL_GUID;
        uint32_t cursor = 0;
        for (int i = 0; i < 60 && cursor < 6000; i++) {
            runtime.update();
            ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
        }
        ASSERT_EQ(entry, RuntimeTest::guid(707)) << "inside the transition timeline";
        ASSERT_NE(manager.findNewestInstance(extraId), nullptr) << "the transition's instrument plays";
        ASSERT_EQ(remove(), ZEVO_OK);
        EXPECT_EQ(manager.findNewestInstance(extraId), nullptr) << "taken away: gone at once";
        EXPECT_EQ(instance->findTriggerState(extraId), nullptr);

        // Added again further into the transition timeline than the cursor: registered, started when reached.
        ASSERT_EQ(add(cursor + 9600), ZEVO_OK);
        EXPECT_NE(instance->findTriggerState(extraId), nullptr) << "registered";
        EXPECT_EQ(manager.findNewestInstance(extraId), nullptr) << "not started at once";
        bool started = false;
        for (int i = 0; i < 60 && !started && guidIsValid(entry); i++) {
            runtime.update();
            started = manager.findNewestInstance(extraId) != nullptr;
            ASSERT_EQ(instance->timeline().getTransitionCursorPosition(&entry, &cursor), ZEVO_OK);
        }
        EXPECT_TRUE(started) << "the scheduling passes start it";
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        runtime.update(2);
    }
}

} // namespace
