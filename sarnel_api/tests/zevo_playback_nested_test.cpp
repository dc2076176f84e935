// Event instruments: the nested event heard through its parent on the scheduled tick, its window (a fade at
// the window end for content that would play on, its natural end otherwise), its start position in percent,
// its end at its pitch, generic properties reaching its parameters, and its lifecycle tied to the parent's,
// with nesting that would never end refused; and the property indices each kind of instrument takes.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modulatormodel.h"
#include "zevo_factories.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_playlist.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <math.h>
#include <string>
#include <string.h>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// Where event 0 places its event instrument.
const uint32_t kPlacedAt = 2400;

/// Two events of `frames` each; event 0 plays its event instrument (nesting event 1) instead of its waveform.
struct NestedEvents
{
    explicit NestedEvents(uint32_t frames = 4800, bool sheet = false, int waveforms = 2, int tracks = 0,
                          int channels = 1, bool playlists = false)
    {
        SampleBankTest::SampleBankSpec spec;
        spec.channels = channels;
        spec.tracks = tracks;
        spec.waveforms = waveforms;
        spec.events = true;
        spec.frames = frames;
        spec.nested = true;
        spec.parameterSheet = sheet;
        spec.instrumentsPerEvent = sheet || playlists ? 2 : 1;
        spec.playlists = playlists;
        ok = runtime.loadBank(spec);
        for (int w = 0; ok && w < waveforms; w++)
            ok = runtime.holdWaveform(w) != nullptr;
        lookup = runtime.manager()->models().lookup();
        for (int w = 0; ok && w < waveforms; w++) {
            EventModel* event = lookup->get<EventModel>(eventId(w));
            ok = event != nullptr;
            // Starts are planned two mixer blocks ahead, so that they lie in the future.
            if (ok)
                event->mSchedulingMode = 1;
        }
        instrument = ok ? lookup->get<EventInstrumentModel>(SampleBankTest::nestedInstrumentId(0)) : nullptr;
        ok = ok && instrument;
        if (ok)
            place(0, SampleBankTest::nestedInstrumentId(0), kPlacedAt, frames);
    }
    /// The speaker mode event `w`'s master track mixes in.
    void setMasterTrackMode(int w, int mode)
    {
        lookup->get<BusModel>(lookup->get<EventModel>(eventId(w))->masterTrack())->mInputChannelLayout = (uint32_t)mode;
    }
    TimelineModel* timelineOf(int w) { return lookup->get<TimelineModel>(lookup->get<EventModel>(eventId(w))->timeline()); }
    /// Event `w`'s timeline holds only `placed`, at `start` for `length`, timelocked (cut at its region's end)
    /// or triggered (let go at its region's end).
    void place(int w, const ZEVO_GUID& placed, uint32_t start, uint32_t length, bool timelocked = true)
    {
        TimelineModel* timeline = timelineOf(w);
        timeline->mTimeLockedInstruments.clear();
        timeline->mTriggeredInstruments.clear();
        DynamicArray<TimelineEntry>& list = timelocked ? timeline->mTimeLockedInstruments : timeline->mTriggeredInstruments;
        EXPECT_EQ(list.add(TimelineEntry { placed, start, length }), ZEVO_OK);
    }
    /// Creates and starts an instance of event `w`.
    EventInstance* start(int w)
    {
        EventInstance* instance = nullptr;
        EXPECT_EQ(runtime.playback()->createEventInstance(eventId(w), &instance), ZEVO_OK);
        if (!instance)
            return nullptr;
        EXPECT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        return instance;
    }
    /// Releases `instance` and updates until every instance has gone; `each` runs after each update.
    void finish(EventInstance* instance, const std::function<void()>& each = nullptr)
    {
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 3000 && runtime.playback()->eventInstanceCount() > 0; i++) {
            runtime.update();
            if (each)
                each();
        }
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "every instance ends by itself";
    }
    /// Starts event 0 and finds the event instrument instance it plays and that instance's nested event; false
    /// when any of them is missing.
    bool startNested()
    {
        parent = start(0);
        playing = parent ? nestedOf(parent) : nullptr;
        nested = playing ? playing->eventInstance() : nullptr;
        return nested != nullptr;
    }
    /// The event instrument instance that `parent` plays (null when none).
    static EventInstrumentInstance* nestedOf(EventInstance* parent)
    {
        for (InstrumentInstanceManager* manager : { &parent->timelocked(), &parent->triggered() })
            if (manager->count() > 0)
                return static_cast<EventInstrumentInstance*>(manager->at(0));
        return nullptr;
    }

    PlaybackRuntime runtime { 48000 };
    CallbackRecorder recorder;
    ObjectLookup* lookup = nullptr;
    EventInstrumentModel* instrument = nullptr;
    EventInstance* parent = nullptr;
    EventInstrumentInstance* playing = nullptr;
    EventInstance* nested = nullptr;
    bool ok = false;
};

// The parent's placement at 2,400 plays the nested event there: in the written mix its sound begins exactly
// 2,400 ticks after the parent's origin plus where the nested event places it, and is, sample for sample, the
// nested event played on its own.
class NestedRender : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P(NestedRender, TheNestedEventIsHeardThroughItsParentOnTheScheduledTick)
{
    const uint32_t inner = GetParam();
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    std::vector<float> left;
    unsigned long long parentOrigin = 0, aloneOrigin = 0;
    {
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        // The window ends after the nested event's sound, so that no fade touches it.
        e.place(0, SampleBankTest::nestedInstrumentId(0), kPlacedAt, 9600 + inner);
        e.place(1, RuntimeTest::guid(2000 + 4 + 2), inner, 4800);
        EventInstance* parent = e.start(0);
        ASSERT_NE(parent, nullptr);
        parentOrigin = parent->timeline().originClock();
        EventInstrumentInstance* instrument = NestedEvents::nestedOf(parent);
        ASSERT_NE(instrument, nullptr);
        EventInstance* nested = instrument->eventInstance();
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->nestedOwner(), instrument);
        EXPECT_EQ(nested->inputBus(), nullptr) << "a nested event plays into its owner, not into a bus";
        EXPECT_EQ(nested->playbackState(), PlaybackState_Playing);
        EXPECT_EQ(instrument->startClock(), parentOrigin + kPlacedAt);
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 2);
        e.finish(parent);
        ASSERT_FALSE(HasFatalFailure());
        // The parent reports its own life only; the nested event's callbacks stay with its owner.
        const std::vector<uint32_t> expected = { EventCallback_Starting, EventCallback_Started, EventCallback_Stopped,
                                                 EventCallback_Destroyed };
        EXPECT_EQ(e.recorder.types, expected);
        e.runtime.update(4);
        EventInstance* alone = e.start(1);
        ASSERT_NE(alone, nullptr);
        aloneOrigin = alone->timeline().originClock();
        e.finish(alone);
        ASSERT_FALSE(HasFatalFailure());
        left = e.runtime.finish();
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "everything the runtime made is freed";

    const std::vector<long> found = onsets(left, 200);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1] - found[0], (long)(aloneOrigin - (parentOrigin + kPlacedAt)))
        << "the nested sound starts on its placement's tick";
    EXPECT_GT(found[0], (long)(parentOrigin + kPlacedAt + inner)) << "not before its place";
    const long length = stretchEnd(left, found[0], 200) - found[0] + 1;
    EXPECT_EQ(length, stretchEnd(left, found[1], 200) - found[1] + 1);
    int mismatches = 0;
    for (long j = 0; j < 4800; j++)
        if (left[(size_t)(found[0] + j)] != left[(size_t)(found[1] + j)] && mismatches++ < 5)
            ADD_FAILURE() << "frame " << j << ": " << left[(size_t)(found[0] + j)] << " against "
                          << left[(size_t)(found[1] + j)];
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(InnerPlacements, NestedRender, ::testing::Values(0u, 1200u),
                         [](const ::testing::TestParamInfo<unsigned int>& info) { return "At" + std::to_string(info.param); });

// The window end: a triggered placement lets content that ends by itself play to its natural end past a
// shorter placement, unless the instrument cuts off; a timelocked placement cuts at its end; a looping
// instrument makes the nested timeline loop for ever, so the end cuts it. A cut is a fade ending on the end
// clock, and the nested event stops in the first update that finds that clock passed.
TEST(NestedWindow, TheWindowEndCutsOnlyWhatWouldPlayOn)
{
    struct Case
    {
        const char* name;
        bool timelocked;
        bool cutoff;
        int loopCount;
        bool faded;
        long heard;
    } cases[] = { { "ends by itself", false, false, 0, false, 4800 },
                  { "cut off", false, true, 0, true, 2400 },
                  { "looping", false, false, -1, true, 2400 },
                  { "timelocked", true, false, 0, true, 2400 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> left;
        {
            NestedEvents e;
            ASSERT_TRUE(e.ok);
            e.instrument->mCutoff = c.cutoff;
            e.instrument->mLoopCount = c.loopCount;
            e.place(0, SampleBankTest::nestedInstrumentId(0), kPlacedAt, 2400, c.timelocked);
            ASSERT_TRUE(e.startNested());
            EventInstance* parent = e.parent;
            EventInstrumentInstance* instrument = e.playing;
            EventInstance* nested = e.nested;
            EXPECT_EQ(nested->timeline().loopCount(), c.loopCount == -1 ? -1 : 0);
            const unsigned long long end = instrument->startClock() + 2400;
            // Updates until the window end is given (the placement's end enters the scheduling window).
            auto given = [&] { return c.faded ? nested->fadeEndClock() : nested->naturalEndClock(); };
            for (int i = 0; i < 20 && given() == 0; i++)
                e.runtime.update();
            EXPECT_EQ(given(), end);
            if (!c.faded) {
                EXPECT_EQ(nested->fadeEndClock(), 0u) << "not cut";
            }
            int sawEnd = -1, stoppedAt = -1;
            for (int u = 0; u < 40 && NestedEvents::nestedOf(parent) == instrument && stoppedAt < 0; u++) {
                e.runtime.update();
                // Gone with its instrument: it stopped in this update, and a cut stops only past the end.
                if (NestedEvents::nestedOf(parent) != instrument) {
                    sawEnd = sawEnd < 0 ? u : sawEnd;
                    stoppedAt = u;
                    break;
                }
                if (sawEnd < 0 && nested->masterTrack()->mParentClock >= end)
                    sawEnd = u;
                if (nested->isStopped())
                    stoppedAt = u;
            }
            if (c.faded) {
                EXPECT_EQ(stoppedAt, sawEnd) << "stopped in the first update past the end";
            }
            e.finish(parent);
            ASSERT_FALSE(HasFatalFailure());
            left = e.runtime.finish();
        }
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        const long heard = stretchEnd(left, found[0], 200) - found[0] + 1;
        // The fade to silence takes the last samples below the threshold.
        EXPECT_NEAR((double)heard, (double)c.heard, c.faded ? 64.0 : 2.0);
    }
}

// A nested event that its owner keeps (its window has not ended) outlives its timeline's end while a
// parameter could still start one of its instruments: a value bound through the instrument starts the sheet's
// instrument then, and the nested event ends only once the owner's window has passed.
TEST(NestedWindow, AKeptNestedEventWaitsForItsParametersUntilItsWindowEnds)
{
    NestedEvents e(4800, true);
    ASSERT_TRUE(e.ok);
    e.place(0, SampleBankTest::nestedInstrumentId(0), kPlacedAt, 24000, false);
    ASSERT_TRUE(e.startNested());
    EventInstance* parent = e.parent;
    EventInstrumentInstance* instrument = e.playing;
    EventInstance* nested = e.nested;
    EXPECT_FALSE(nested->stopWhenIdle());
    const unsigned long long windowEnd = instrument->startClock() + 24000;
    // Past the nested timeline's end (4,800 after the start) it is still playing.
    while (parent->clock() < instrument->startClock() + 9600)
        e.runtime.update();
    EXPECT_TRUE(nested->timeline().isFinished());
    EXPECT_EQ(nested->playbackState(), PlaybackState_Playing) << "kept for its parameters";
    ASSERT_EQ(instrument->applyPropertyValue(1000, 3.0f, false), ZEVO_OK);
    e.runtime.update();
    EXPECT_EQ(nested->triggered().count(), 1) << "the sheet's instrument starts with the next update";
    unsigned long long stoppedAt = 0;
    for (int i = 0; i < 60 && stoppedAt == 0; i++) {
        e.runtime.update();
        if (NestedEvents::nestedOf(parent) != instrument || nested->playbackState() != PlaybackState_Playing)
            stoppedAt = parent->clock();
    }
    EXPECT_GE(stoppedAt, windowEnd) << "it ends once the window has passed";
    EXPECT_LT(stoppedAt, windowEnd + 4 * (unsigned long long)e.runtime.blockLength());
    e.finish(parent);
}

// A nested event played as the entry of a multi instrument that does not loop is let go once the multi has
// scheduled it: it stops when its timeline has ended, although its parameter sheet could still start an
// instrument and the multi's placement runs on for a second. Placed on a track it is kept for its parameters
// until its window ends (as the test above shows).
TEST(NestedWindow, ANestedPlaylistEntryIsLetGoOnceScheduled)
{
    NestedEvents e(4800, true, 2, 0, 1, true);
    ASSERT_TRUE(e.ok);
    MultiInstrumentModel* multi = e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0));
    ASSERT_NE(multi, nullptr);
    multi->mEntries.clear();
    ASSERT_EQ(multi->mEntries.add(PlaylistEntry { SampleBankTest::nestedInstrumentId(0), 1.0f }), ZEVO_OK);
    e.place(0, SampleBankTest::multiId(0), kPlacedAt, 48000);
    EventInstance* parent = e.start(0);
    ASSERT_NE(parent, nullptr);
    InstrumentInstance* playlist = nullptr;
    for (int i = 0; i < 20 && !playlist; i++) {
        if (parent->timelocked().count() > 0)
            playlist = parent->timelocked().at(0);
        else
            e.runtime.update();
    }
    ASSERT_NE(playlist, nullptr);
    ASSERT_NE(playlist->playlistEntries(), nullptr);
    ASSERT_EQ(playlist->playlistEntries()->count(), 1);
    InstrumentInstance* entry = playlist->playlistEntries()->at(0);
    EventInstance* nested = entry->eventInstance();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->stopWhenIdle()) << "let go as soon as the multi has scheduled it";
    const unsigned long long start = entry->startClock();
    unsigned long long stoppedAt = 0;
    for (int i = 0; i < 200 && stoppedAt == 0; i++) {
        e.runtime.update();
        if (parent->timelocked().count() == 0 || nested->playbackState() != PlaybackState_Playing)
            stoppedAt = parent->clock();
    }
    EXPECT_GE(stoppedAt, start + 4800);
    EXPECT_LT(stoppedAt, start + 4800 + 4 * (unsigned long long)e.runtime.blockLength()) << "not at the window end";
    e.finish(parent);
}

// A start position of 50 % on a nested event of 9,600 samples starts its timeline at 4,800: what is heard is
// the second half of the nested event, its end 4,800 ticks after the start; at 0 % the whole of it.
TEST(NestedWindow, AStartPositionInPercentSeeksIntoTheNestedEvent)
{
    struct Case
    {
        float percent;
        uint32_t position;
    } cases[] = { { 0.0f, 0 }, { 50.0f, 4800 }, { 25.0f, 2400 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        NestedEvents e(9600);
        ASSERT_TRUE(e.ok);
        e.instrument->mInitialSeekPercent = c.percent;
        ASSERT_TRUE(e.startNested());
        EventInstance* parent = e.parent;
        EventInstrumentInstance* instrument = e.playing;
        ASSERT_NE(instrument->eventInstance(), nullptr);
        EXPECT_EQ(instrument->eventInstance()->timeline().getPosition(), c.position);
        EXPECT_EQ(instrument->naturalEndClock(), instrument->startClock() + (9600 - c.position));
        e.finish(parent);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<float> left = e.runtime.finish();
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR((double)(stretchEnd(left, found[0], 200) - found[0] + 1), 9600.0 - c.position, 2.0);
    }
}

// A nested event whose triggered multi instrument plays an entry that loops for ever does not end by itself;
// with an entry of finite length it does.
TEST(NestedWindow, AMultiWhoseEntryLoopsForEverKeepsTheNestedEventEndless)
{
    struct Case
    {
        int entryLoopCount;
        bool finite;
    } cases[] = { { 0, true }, { -1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryLoopCount);
        NestedEvents e(4800, false, 2, 0, 1, true);
        ASSERT_TRUE(e.ok);
        e.lookup->get<InstrumentModel>(SampleBankTest::extraInstrumentId(1, 1))->mLoopCount = c.entryLoopCount;
        e.place(1, SampleBankTest::multiId(1), 0, 4800, false);
        ASSERT_TRUE(e.startNested());
        for (int i = 0; i < 20 && e.nested->triggered().count() == 0; i++)
            e.runtime.update();
        ASSERT_EQ(e.nested->triggered().count(), 1);
        bool finite = !c.finite;
        ASSERT_EQ(e.nested->hasFiniteLength(&finite), ZEVO_OK);
        EXPECT_EQ(finite, c.finite);
        e.finish(e.parent);
    }
}

// The nested event's end is its remaining length divided by the instrument's pitch, to the nearest tick.
TEST(NestedWindow, TheEndOfAFiniteNestedEventFollowsThePitch)
{
    struct Case
    {
        float semitones;
        unsigned long long ticks;
    } cases[] = { { 0.0f, 4800 }, { 12.0f, 2400 }, { -12.0f, 9600 }, { 7.0f, 3204 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        e.instrument->mPitch = c.semitones;
        ASSERT_TRUE(e.startNested());
        EventInstance* parent = e.parent;
        EventInstrumentInstance* instrument = e.playing;
        EXPECT_EQ(instrument->naturalEndClock(), instrument->startClock() + c.ticks);
        EXPECT_TRUE(instrument->hasFiniteLength());
        e.instrument->mLoopCount = -1;
        EXPECT_FALSE(instrument->hasFiniteLength());
        e.instrument->mLoopCount = 0;
        e.finish(parent);
    }
}

// Generic property 1000 sets the nested event's parameter bound to it, clamped to the parameter's range; a
// binding without a value leaves the parameter alone, and an index the instrument does not expose gives 28.
TEST(NestedProperties, AGenericPropertyReachesTheNestedParameter)
{
    NestedEvents e(4800, true);
    ASSERT_TRUE(e.ok);
    ParameterStub* stub = e.instrument->findStubByIndex(1000);
    ASSERT_NE(stub, nullptr);
    {
        ASSERT_TRUE(e.startNested());
        EventInstrumentInstance* instrument = e.playing;
        ParameterInstance* parameter = e.nested->findParameterInstance(SampleBankTest::sheetParameterId(1));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->targetValue(), 0.0f) << "an unset binding leaves the parameter's own value";
        struct Case
        {
            float value;
            float expected;
        } cases[] = { { 7.0f, 7.0f }, { 25.0f, 10.0f }, { -3.0f, 0.0f } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(instrument->applyPropertyValue(1000, c.value, false), ZEVO_OK);
            EXPECT_EQ(parameter->targetValue(), c.expected);
        }
        // An edit of the binding's value in the model is applied again.
        stub->mInitialValue = 4.0f;
        EXPECT_EQ(instrument->onSetParameterStubInitialValue(e.instrument, stub->mParameter, 4.0f), ZEVO_OK);
        EXPECT_EQ(parameter->targetValue(), 4.0f);
        EXPECT_EQ(instrument->applyPropertyValue(1001, 1.0f, false), ZEVO_ERR_INTERNAL);
        e.finish(e.parent);
        ASSERT_FALSE(HasFatalFailure());
    }
    // A value stored with the binding reaches the parameter when the nested event starts.
    stub->mInitialValue = 6.0f;
    ASSERT_TRUE(e.startNested());
    ParameterInstance* parameter = e.nested->findParameterInstance(SampleBankTest::sheetParameterId(1));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->targetValue(), 6.0f);
    e.finish(e.parent);
}

// Each kind of instrument takes the property indices every instrument shares (volume, extra gain, trigger
// chance, the start offsets; the extra gain multiplies the volume) and refuses with 28 an index it does not expose; an event instrument alone takes the
// nested snapshot's intensity (3) and a generic index bound to a nested parameter (1000, not 1001).
TEST(InstrumentProperties, AnIndexAnInstrumentDoesNotExposeIsRefused)
{
    NestedEvents e(4800, true, 2, 0, 1, true);
    ASSERT_TRUE(e.ok);
    SpawningInstrumentModel* scatterer = e.lookup->get<SpawningInstrumentModel>(SampleBankTest::scattererId(0));
    ASSERT_NE(scatterer, nullptr);
    scatterer->mSpawnTimeMinimum = scatterer->mSpawnTimeMaximum = 0.05f;
    scatterer->mSpawnCount = 1;
    ASSERT_TRUE(e.startNested());
    InstrumentInstanceManager manager;
    manager.mOwner = e.parent;
    manager.mCountsInstances = false;
    const ZEVO_GUID kinds[] = { SampleBankTest::extraInstrumentId(0, 1), SampleBankTest::multiId(0),
                                SampleBankTest::scattererId(0) };
    std::vector<InstrumentInstance*> played;
    for (const ZEVO_GUID& id : kinds) {
        InstrumentInstance* instance = nullptr;
        ASSERT_EQ(manager.scheduleInstrument(e.lookup->get<InstrumentModel>(id), -1, e.parent->clock() + 4800, 0, 0,
                                             0.0f, &instance),
                  ZEVO_OK);
        played.push_back(instance);
    }
    played.push_back(e.playing);
    struct Case
    {
        uint32_t index;
        float value;
        /// Waveform, multi, scatterer, event instrument.
        ZEVO_RESULT expected[4];
    } cases[] = {
        { 0, -3.0f, { ZEVO_OK, ZEVO_OK, ZEVO_OK, ZEVO_OK } },
        { 4, 0.5f, { ZEVO_OK, ZEVO_OK, ZEVO_OK, ZEVO_OK } },
        { 8, 50.0f, { ZEVO_OK, ZEVO_OK, ZEVO_OK, ZEVO_OK } },
        { 9, 10.0f, { ZEVO_OK, ZEVO_OK, ZEVO_OK, ZEVO_OK } },
        { 11, 0.0f, { ZEVO_OK, ZEVO_OK, ZEVO_OK, ZEVO_OK } },
        { 2, 1.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL } },
        { 3, 50.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_OK } },
        { 10, 1.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL } },
        { 999, 1.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL } },
        { 1000, 3.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_OK } },
        { 1001, 3.0f, { ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL, ZEVO_ERR_INTERNAL } },
    };
    const char* names[] = { "waveform", "multi", "scatterer", "event" };
    for (const Case& c : cases)
        for (int k = 0; k < 4; k++) {
            SCOPED_TRACE(std::string(names[k]) + " index " + std::to_string(c.index));
            ASSERT_NE(played[(size_t)k], nullptr);
            ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
            EXPECT_EQ(played[(size_t)k]->applyPropertyValue(c.index, c.value, false), c.expected[k]);
            if (c.expected[k] != ZEVO_OK) {
                // An event instrument names the generic indices below 1000 as what it lacks.
                const bool generic = k == 3 && c.index < PropertyIndex::FirstGenericIndex;
                EXPECT_TRUE(log.contains(generic ? "index >= PropertyIndex::FirstGenericIndex" : "'false'"));
            }
        }
    // The extra gain of 0.5 multiplies the volume of -3 dB, and reaches what the instrument plays into.
    const float expectedGain = 0.5f * powf(10.0f, -3.0f / 20.0f);
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(played[(size_t)k]->outputGain(), expectedGain, 1e-6) << names[k];
    EXPECT_NEAR(e.nested->masterTrack()->mOwnerLevel, expectedGain, 1e-6);
    for (int k = 1; k < 3; k++) {
        ChannelGroup* group = static_cast<PlaylistInstrumentInstance*>(played[(size_t)k])->group();
        ASSERT_NE(group, nullptr) << names[k];
        float volume = 0.0f;
        ASSERT_EQ(group->getVolume(&volume), ZEVO_OK);
        EXPECT_NEAR(volume, expectedGain, 1e-6) << names[k];
    }
    ParameterInstance* parameter = e.nested->findParameterInstance(SampleBankTest::sheetParameterId(1));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->targetValue(), 3.0f) << "1000 reached the nested parameter";
    ASSERT_EQ(manager.close(), ZEVO_OK);
    e.finish(e.parent);
}

// The instrument's volume and pitch are the nested master track's owner level and pitch; negative values are
// refused with 31; the nested event sits where its owner is.
TEST(NestedProperties, VolumePitchAndPositionReachTheNestedEvent)
{
    NestedEvents e;
    ASSERT_TRUE(e.ok);
    e.instrument->mVolume = -6.0f;
    e.instrument->mPitch = 12.0f;
    ASSERT_TRUE(e.startNested());
    EventInstance* parent = e.parent;
    EventInstance* nested = e.nested;
    EXPECT_NEAR(nested->masterTrack()->mOwnerLevel, pow(10.0, -6.0 / 20.0), 1e-6);
    float pitch = 0.0f;
    ASSERT_EQ(nested->masterTrack()->channelGroup()->getPitch(&pitch), ZEVO_OK);
    EXPECT_NEAR(pitch, 2.0f, 1e-6);
    EXPECT_EQ(nested->setOwnerVolume(-1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(nested->setOwnerPitch(-0.5f), ZEVO_ERR_INVALID_PARAM);
    ZEVO_3D_ATTRIBUTES moved = parent->attributes();
    moved.position = { 3.0f, 0.0f, 4.0f };
    ASSERT_EQ(parent->set3DAttributes(moved), ZEVO_OK);
    e.runtime.update();
    EXPECT_EQ(nested->attributes().position.x, 3.0f);
    EXPECT_EQ(nested->attributes().position.z, 4.0f);
    e.finish(parent);
}

// The nested event sits at the instrument's offset in its owner's frame: the offset's azimuth turns towards the
// owner's right, its elevation towards its up, at the model's offset distance (no offset distance: where the
// owner is). Velocity, orientation and listener mask are the owner's; the nested event follows a moving owner.
TEST(NestedProperties, TheNestedEventSitsAtTheInstrumentsOffsetFromItsOwner)
{
    struct Case
    {
        const char* name;
        float distance, azimuth, elevation;
        ZEVO_VECTOR ownerForward;
        ZEVO_VECTOR expected;
    } cases[] = {
        { "no offset distance", 0.0f, 90.0f, 0.0f, { 0, 0, 1 }, { 10, 0, 0 } },
        { "straight ahead", 2.0f, 0.0f, 0.0f, { 0, 0, 1 }, { 10, 0, 2 } },
        { "to the right", 2.0f, 90.0f, 0.0f, { 0, 0, 1 }, { 12, 0, 0 } },
        { "behind", 2.0f, 180.0f, 0.0f, { 0, 0, 1 }, { 10, 0, -2 } },
        { "above", 2.0f, 0.0f, 90.0f, { 0, 0, 1 }, { 10, 2, 0 } },
        { "ahead of an owner facing x", 2.0f, 0.0f, 0.0f, { 1, 0, 0 }, { 12, 0, 0 } },
        { "right of an owner facing x", 3.0f, 90.0f, 0.0f, { 1, 0, 0 }, { 10, 0, -3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        e.instrument->m3DDistanceOffset = c.distance;
        ASSERT_TRUE(e.startNested());
        EXPECT_EQ(e.playing->isPositionOffsetEnabled(), c.distance != 0.0f);
        ASSERT_EQ(e.playing->applyPropertyValue(5, c.azimuth, true), ZEVO_OK);
        ASSERT_EQ(e.playing->applyPropertyValue(6, c.elevation, true), ZEVO_OK);
        ZEVO_3D_ATTRIBUTES owner = { { 10, 0, 0 }, { 1, 2, 3 }, c.ownerForward, { 0, 1, 0 } };
        ASSERT_EQ(e.parent->set3DAttributes(owner), ZEVO_OK);
        ASSERT_EQ(e.parent->setListenerMask(0x5u), ZEVO_OK);
        e.runtime.update();
        const ZEVO_3D_ATTRIBUTES& got = e.nested->attributes();
        EXPECT_NEAR(got.position.x, c.expected.x, 1e-5);
        EXPECT_NEAR(got.position.y, c.expected.y, 1e-5);
        EXPECT_NEAR(got.position.z, c.expected.z, 1e-5);
        EXPECT_EQ(memcmp(&got.velocity, &owner.velocity, sizeof(ZEVO_VECTOR)), 0);
        EXPECT_EQ(memcmp(&got.forward, &owner.forward, sizeof(ZEVO_VECTOR)), 0);
        EXPECT_EQ(memcmp(&got.up, &owner.up, sizeof(ZEVO_VECTOR)), 0);
        EXPECT_EQ(e.nested->listenerMask(), 0x5u);
        // The owner moves on: the nested event keeps its place relative to it.
        owner.position.y = 7.0f;
        ASSERT_EQ(e.parent->set3DAttributes(owner), ZEVO_OK);
        e.runtime.update();
        EXPECT_NEAR(e.nested->attributes().position.y, c.expected.y + 7.0f, 1e-5);
        e.finish(e.parent);
    }
}

// In a right-handed system the owner's right is the other way: an offset to the right lands on -x.
TEST(NestedProperties, ARightHandedSystemTurnsTheOffsetTheOtherWay)
{
    NestedEvents e;
    ASSERT_TRUE(e.ok);
    // The engine flag the playback system copies at init.
    e.runtime.playback()->mFlags |= ZEVO_INIT_3D_RIGHTHANDED;
    e.instrument->m3DDistanceOffset = 1.0f;
    ASSERT_TRUE(e.startNested());
    ASSERT_EQ(e.playing->applyPropertyValue(5, 90.0f, true), ZEVO_OK);
    const ZEVO_3D_ATTRIBUTES owner = { { 10, 0, 0 }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
    ASSERT_EQ(e.parent->set3DAttributes(owner), ZEVO_OK);
    e.runtime.update();
    EXPECT_NEAR(e.nested->attributes().position.x, 9.0f, 1e-5);
    e.finish(e.parent);
}

/// A game's interface that answers programmer-sound requests and records what reaches it.
struct GameInterface : CallbackRecorder
{
    ZEVO_RESULT createProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name,
                                      Sound**, int* subsoundIndex) override
    {
        calls.push_back({ instance, instrument, std::string("create ") + name });
        *subsoundIndex = 7;
        return ZEVO_OK;
    }
    ZEVO_RESULT destroyProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name, Sound*,
                                       int subsoundIndex) override
    {
        calls.push_back({ instance, instrument, std::string("destroy ") + name + " " + std::to_string(subsoundIndex) });
        return ZEVO_OK;
    }
    ZEVO_RESULT pluginCreated(EventInstance* instance, const char* name, DSP*) override
    {
        calls.push_back({ instance, NULL_GUID, std::string("plugin created ") + name });
        return ZEVO_OK;
    }
    ZEVO_RESULT pluginDestroyed(EventInstance* instance, const char* name, DSP*) override
    {
        calls.push_back({ instance, NULL_GUID, std::string("plugin destroyed ") + name });
        return ZEVO_OK;
    }
    struct Call
    {
        EventInstance* instance;
        ZEVO_GUID instrument;
        std::string what;
    };
    std::vector<Call> calls;
};

// What an event nested two deep asks of its game (programmer sounds) and reports to it (its plug-in effects)
// reaches the interface of the event the game plays, as that event's; nothing of its own lifecycle does.
TEST(NestedCallbacks, ProgrammerSoundsAndPluginsReachTheGameThroughEveryOwner)
{
    NestedEvents e(4800, false, 3);
    ASSERT_TRUE(e.ok);
    e.place(1, SampleBankTest::nestedInstrumentId(1), 0, 4800);
    GameInterface game;
    e.parent = e.start(0);
    ASSERT_NE(e.parent, nullptr);
    ASSERT_EQ(e.parent->setCallbackInterface(nullptr), ZEVO_OK);
    ASSERT_EQ(e.parent->setCallbackInterface(&game), ZEVO_OK);
    // The middle event starts its own event instrument once it plays.
    EventInstance* middle = NestedEvents::nestedOf(e.parent)->eventInstance();
    ASSERT_NE(middle, nullptr);
    EventInstance* inner = nullptr;
    for (int i = 0; i < 20 && !inner; i++) {
        e.runtime.update();
        if (EventInstrumentInstance* playing = NestedEvents::nestedOf(middle))
            inner = playing->eventInstance();
    }
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->model()->id(), eventId(2));

    const ZEVO_GUID voice = RuntimeTest::guid(4242);
    Sound* sound = nullptr;
    int subsound = -1;
    ASSERT_EQ(inner->createProgrammerSoundImpl(voice, "line", &sound, &subsound), ZEVO_OK);
    EXPECT_EQ(subsound, 7) << "the game's answer comes back";
    ASSERT_EQ(inner->destroyProgrammerSoundImpl(voice, "line", nullptr, 7), ZEVO_OK);
    ASSERT_EQ(inner->callbackInterface()->pluginCreated(inner, "gain", nullptr), ZEVO_OK);
    ASSERT_EQ(inner->callbackInterface()->pluginDestroyed(inner, "gain", nullptr), ZEVO_OK);
    const std::vector<std::string> expected = { "create line", "destroy line 7", "plugin created gain",
                                                "plugin destroyed gain" };
    ASSERT_EQ(game.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(game.calls[i].what, expected[i]);
        EXPECT_EQ(game.calls[i].instance, e.parent) << expected[i] << ": as the event the game plays";
    }
    EXPECT_TRUE(game.calls[0].instrument == voice);
    EXPECT_TRUE(game.types.empty()) << "the nested events' own callbacks are not the game's";
    ASSERT_EQ(e.parent->setCallbackInterface(nullptr), ZEVO_OK);
    e.finish(e.parent);
}

// Released with its parent, the instrument keys off the nested event's own modulators (an envelope on its master
// track's pitch) and keeps the nested event playing until their release stage is over; without a release
// stage the nested event stops with its parent.
TEST(NestedWindow, TheNestedEventsOwnReleaseStagesPlayOutWhenItsParentIsReleased)
{
    struct Case
    {
        float release;
        bool holds;
    } cases[] = { { 0.25f, true }, { -1.0f, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        NestedEvents e(96000);
        ASSERT_TRUE(e.ok);
        ManagerModels* models = &e.runtime.manager()->models();
        ModulatorModel* modulator = nullptr;
        ASSERT_EQ(models->mModulatorFactory->create(RuntimeTest::guid(990), (uint32_t)ModulationMode::ADSR, &modulator),
                  ZEVO_OK);
        ADSRModulatorModel* adsr = static_cast<ADSRModulatorModel*>(modulator);
        adsr->mInitial = 12.0f;
        adsr->mPeak = 12.0f;
        adsr->mSustain = 12.0f;
        adsr->mReleaseTime = c.release;
        BusModel* nestedTrack = e.lookup->get<BusModel>(e.lookup->get<EventModel>(eventId(1))->masterTrack());
        ModelProperty* pitch = nullptr;
        ASSERT_EQ(nestedTrack->getOrCreateProperty(PropertyIndex::Pitch, &pitch), ZEVO_OK);
        pitch->mModulators.add(modulator->id());
        ASSERT_TRUE(e.startNested());
        e.runtime.update(10);
        EXPECT_NEAR(12.0f * log2f(e.nested->masterTrack()->mPitchPropertyRatio), 12.0f, 1e-3);
        ASSERT_EQ(e.parent->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
        EXPECT_EQ(e.nested->modulators().isKeyedOff(), c.holds);
        int updates = 0;
        float last = 12.0f;
        while (!e.parent->isStopped() && updates < 300) {
            e.runtime.update();
            updates++;
            if (!e.parent->isStopped() && NestedEvents::nestedOf(e.parent) == e.playing && c.holds) {
                const float now = 12.0f * log2f(e.nested->masterTrack()->mPitchPropertyRatio);
                EXPECT_LE(now, last + 1e-3f) << "the release only falls";
                last = now;
            }
        }
        EXPECT_TRUE(e.parent->isStopped());
        const int blocks = (int)(c.release * 48000.0f / (float)e.runtime.blockLength());
        if (c.holds) {
            EXPECT_GE(updates, blocks) << "the release is heard before the parent stops";
            EXPECT_LT(last, 1.0f) << "the release came near its end";
        } else {
            EXPECT_LT(updates, 6);
        }
        e.finish(e.parent);
    }
}

// Routed to a track of its event while it plays, the instrument moves its nested event under that track.
TEST(NestedLifecycle, ReroutingMovesTheNestedEventToTheTrack)
{
    NestedEvents e(4800, false, 2, 1);
    ASSERT_TRUE(e.ok);
    ASSERT_TRUE(e.startNested());
    ChannelGroup* group = e.nested->masterTrack()->channelGroup();
    ChannelGroup* above = nullptr;
    ASSERT_EQ(group->getParentGroup(&above), ZEVO_OK);
    EXPECT_EQ(above, e.parent->masterTrack()->channelGroup()) << "unrouted, it plays into the master track";
    BusInstance* track = nullptr;
    ASSERT_EQ(e.parent->getTrack(SampleBankTest::trackId(0, 0), &track), ZEVO_OK);
    ASSERT_EQ(GroupBusHandle(SampleBankTest::trackId(0, 0), e.lookup)
                  .toBusWithInputs()
                  .add(EventInstrumentHandle(SampleBankTest::nestedInstrumentId(0), e.lookup)),
              ZEVO_OK);
    ASSERT_EQ(group->getParentGroup(&above), ZEVO_OK);
    EXPECT_EQ(above, track->channelGroup());
    e.finish(e.parent);
}

// Its route removed while it plays, the instrument lets go of its track and of its connection: the nested event
// plays on under that track, and format edits of the track or the instrument find nothing to re-mix. Routed
// again, it moves under the track it is routed to, with a connection of its own.
TEST(NestedLifecycle, ARemovedRouteLetsGoOfTheTrackUntilRoutedAgain)
{
    NestedEvents e(4800, false, 2, 1);
    ASSERT_TRUE(e.ok);
    e.instrument->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
    e.lookup->get<BusModel>(SampleBankTest::trackId(0, 0))->mInputChannelLayout = ZEVO_SPEAKERMODE_STEREO;
    BusWithInputsHandle tracks = GroupBusHandle(SampleBankTest::trackId(0, 0), e.lookup).toBusWithInputs();
    EventInstrumentHandle routable(SampleBankTest::nestedInstrumentId(0), e.lookup);
    ASSERT_EQ(tracks.add(routable), ZEVO_OK);
    ASSERT_TRUE(e.startNested());
    BusInstance* track = nullptr;
    ASSERT_EQ(e.parent->getTrack(SampleBankTest::trackId(0, 0), &track), ZEVO_OK);
    EXPECT_EQ(e.playing->outputTrack(), track);
    EXPECT_NE(e.playing->connection(), nullptr);

    ASSERT_EQ(tracks.remove(routable), ZEVO_OK);
    EXPECT_EQ(e.playing->outputTrack(), nullptr);
    EXPECT_EQ(e.playing->connection(), nullptr);
    ChannelGroup* group = e.nested->masterTrack()->channelGroup();
    ChannelGroup* above = nullptr;
    ASSERT_EQ(group->getParentGroup(&above), ZEVO_OK);
    EXPECT_EQ(above, track->channelGroup()) << "it plays on where it is";
    ASSERT_EQ(GroupBusHandle(SampleBankTest::trackId(0, 0), e.lookup).setInputChannelLayout(ZEVO_SPEAKERMODE_5POINT1),
              ZEVO_OK);
    ASSERT_EQ(routable.setOutputChannelLayout(ZEVO_SPEAKERMODE_QUAD, 0), ZEVO_OK);

    ASSERT_EQ(tracks.add(routable), ZEVO_OK);
    EXPECT_EQ(e.playing->outputTrack(), track);
    EXPECT_NE(e.playing->connection(), nullptr);
    ASSERT_EQ(group->getParentGroup(&above), ZEVO_OK);
    EXPECT_EQ(above, track->channelGroup());
    e.finish(e.parent);
}

// The nested instance lives inside its instrument: stopping the parent at once takes it along; unloading the
// nested event's model destroys the instrument through its manager, and the parent plays on and ends.
TEST(NestedLifecycle, TheNestedInstanceGoesWithItsOwner)
{
    {
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        EventInstance* parent = e.start(0);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 2);
        e.runtime.update(3);
        ASSERT_EQ(parent->stop(StopMode_Immediate, false), ZEVO_OK);
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 1) << "only the stopped parent is left";
        ASSERT_EQ(parent->release(), ZEVO_OK);
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 0);
    }
    {
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        EventInstance* parent = e.start(0);
        ASSERT_NE(parent, nullptr);
        e.runtime.update(3);
        ASSERT_NE(NestedEvents::nestedOf(parent), nullptr);
        ASSERT_EQ(e.runtime.playback()->onDestroyEvent(e.lookup->get<EventModel>(eventId(1))), ZEVO_OK);
        EXPECT_EQ(parent->timelocked().count(), 0) << "the instrument went with its nested event";
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 1);
        EXPECT_EQ(parent->playbackState(), PlaybackState_Playing);
        e.finish(parent);
    }
}

// An event already playing in the owner's chain is not nested again: directly (an event nesting itself) or
// through another event (0 nests 1, 1 nests 0), the instrument plays nothing and the events end by themselves.
TEST(NestedLifecycle, NestingThatWouldNeverEndPlaysNothing)
{
    struct Case
    {
        const char* name;
        bool direct;
        int instances;
    } cases[] = { { "itself", true, 1 }, { "through another event", false, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedEvents e;
        ASSERT_TRUE(e.ok);
        if (c.direct)
            e.instrument->mEvent = eventId(0);
        else
            e.place(1, SampleBankTest::nestedInstrumentId(1), 0, 4800);
        EventInstance* parent = e.start(0);
        ASSERT_NE(parent, nullptr);
        int most = 0;
        e.finish(parent, [&] {
            const int n = e.runtime.playback()->eventInstanceCount();
            most = n > most ? n : most;
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(most, c.instances);
    }
}

// The nested event's output, in the instrument's output format, reaches the parent's track through the engine's
// default matrix between the two speaker layouts; with equal layouts the connection mixes as it does for any
// group; a format edit of the parent's track while the instrument plays mixes it anew. A six-channel waveform
// plays in a 5.1 nested event; the left channel of the (stereo) mix is checked frame by frame against the
// waveform's channels weighted by the row of the matrix that feeds it.
TEST(NestedMix, TheNestedOutputIsMixedIntoTheParentTracksLayout)
{
    struct Case
    {
        const char* name;
        int instrumentMode;
        int parentMode;
        /// The track's format edited once the instrument plays, before the nested sound begins (0: none).
        int editedMode;
    } cases[] = { { "5.1 into a stereo track", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_STEREO, 0 },
                  { "5.1 into a quad track", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_QUAD, 0 },
                  { "5.1 into a 5.1 track", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_5POINT1, 0 },
                  { "a 5.1 track edited to stereo", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_5POINT1,
                    ZEVO_SPEAKERMODE_STEREO },
                  { "a stereo track edited to 5.1", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_STEREO,
                    ZEVO_SPEAKERMODE_5POINT1 } };
    const int channels = 6;
    const uint32_t frames = 4800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> left;
        std::vector<float> row(channels, 0.0f);
        {
            NestedEvents e(frames, false, 2, 0, channels);
            ASSERT_TRUE(e.ok);
            e.instrument->mOutputSpeakerMode = (uint32_t)c.instrumentMode;
            e.setMasterTrackMode(1, c.instrumentMode);
            e.setMasterTrackMode(0, c.parentMode);
            const int heardMode = c.editedMode ? c.editedMode : c.parentMode;
            System* system = e.runtime.playback()->mSystem;
            // What reaches the mix's left channel: the parent track's layout then goes to the stereo output
            // through the connection's own mixing.
            int parentChannels = 0;
            ASSERT_EQ(system->getSpeakerModeChannels(heardMode, &parentChannels), ZEVO_OK);
            std::vector<float> toParent((size_t)parentChannels * channels, 0.0f);
            if (heardMode == c.instrumentMode) {
                for (int k = 0; k < channels; k++)
                    toParent[(size_t)k * channels + k] = 1.0f;
            } else {
                ASSERT_EQ(system->getDefaultMixMatrix(c.instrumentMode, heardMode, toParent.data(), channels),
                          ZEVO_OK);
            }
            // The connection's left row into stereo: front left, plus centre and the left surround at -3 dB
            // for five or more channels, plus the left surround at -3 dB for four.
            std::vector<float> parentToLeft((size_t)parentChannels, 0.0f);
            parentToLeft[0] = 1.0f;
            if (parentChannels == 4)
                parentToLeft[2] = 0.7071f;
            if (parentChannels == 6) {
                parentToLeft[2] = 0.7071f;
                parentToLeft[4] = 0.7071f;
            }
            for (int k = 0; k < channels; k++)
                for (int p = 0; p < parentChannels; p++)
                    row[(size_t)k] += parentToLeft[(size_t)p] * toParent[(size_t)p * channels + k];
            e.place(0, SampleBankTest::nestedInstrumentId(0), kPlacedAt, 2 * frames);
            ASSERT_TRUE(e.startNested());
            if (c.editedMode) {
                const ZEVO_GUID track = e.lookup->get<EventModel>(eventId(0))->masterTrack();
                ASSERT_EQ(MasterBusHandle(track, e.lookup).setInputChannelLayout(c.editedMode), ZEVO_OK);
            }
            e.finish(e.parent);
            ASSERT_FALSE(HasFatalFailure());
            left = e.runtime.finish();
        }
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(mismatchedMixFrames(left, found[0], 1, channels, row, (long)frames), 0);
        EXPECT_EQ(stretchEnd(left, found[0], 200) - found[0] + 1, (long)frames);
    }
}

} // namespace
