// Multi and scatterer instruments: the shared selector's play modes and its bag, a looping multi instrument
// whose entries join on the exact DSP tick in the written mix, one entry per start without looping, and the
// scatterer's count, intervals and spawn polyphony.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_busmodel.h"
#include "zevo_playback_bus.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_playlist.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <math.h>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

ZEVO_GUID entryId(int i) { return RuntimeTest::guid(7000 + (uint32_t)i); }

/// A playlist model outside any bank, with entries 0 .. n-1 of the given weights.
struct PlaylistFixture
{
    PlaylistFixture(uint32_t playMode, uint32_t selectionMode, std::vector<float> weights)
    {
        model.mPlayMode = playMode;
        model.mSelectionMode = selectionMode;
        for (size_t i = 0; i < weights.size(); i++)
            EXPECT_EQ(model.mEntries.add(PlaylistEntry { entryId((int)i), weights[i] }), ZEVO_OK);
    }
    /// Indices of `count` selections.
    std::vector<int> draw(PlaylistSelector& selector, int count)
    {
        std::vector<int> picked;
        for (int n = 0; n < count; n++) {
            ZEVO_GUID id = NULL_GUID;
            EXPECT_EQ(selector.select(&model, &id), ZEVO_OK);
            for (int i = 0; i < model.mEntries.count(); i++)
                if (model.mEntries[i].instrument == id)
                    picked.push_back(i);
        }
        return picked;
    }
    MultiInstrumentModel model { RuntimeTest::guid(6999) };
};

class PlaylistSelection : public ::testing::Test
{
protected:
    PlaybackRuntime mRuntime { 48000, false };
};

TEST_F(PlaylistSelection, SequentialCyclesAndSelectOnceRepeatsTheFirst)
{
    struct Case
    {
        uint32_t selectionMode;
        std::vector<int> expected;
    } cases[] = { { PlaylistSelectionMode_SelectNormal, { 0, 1, 2, 0, 1, 2, 0 } },
                  { PlaylistSelectionMode_SelectOnce, { 0, 0, 0, 0 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectionMode);
        PlaylistFixture fixture(PlaylistPlayMode_Sequential, c.selectionMode, { 1, 1, 1 });
        PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
        EXPECT_EQ(fixture.draw(selector, (int)c.expected.size()), c.expected);
    }
}

TEST_F(PlaylistSelection, RandomNeverRepeatsAndFollowsTheWeights)
{
    mRuntime.playback()->seedRandom(11);
    {
        // Two entries alternate whatever their weights.
        PlaylistFixture fixture(PlaylistPlayMode_Random, PlaylistSelectionMode_SelectNormal, { 1, 9 });
        PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
        std::vector<int> picked = fixture.draw(selector, 20);
        ASSERT_EQ(picked.size(), 20u);
        for (size_t i = 1; i < picked.size(); i++)
            EXPECT_NE(picked[i], picked[i - 1]);
    }
    {
        // Three entries: no repeat, and after entry 0 the heavier of 1 and 2 comes about three times as often.
        PlaylistFixture fixture(PlaylistPlayMode_Random, PlaylistSelectionMode_SelectNormal, { 1, 1, 3 });
        PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
        std::vector<int> picked = fixture.draw(selector, 4000);
        ASSERT_EQ(picked.size(), 4000u);
        int afterZero[3] = { 0, 0, 0 };
        for (size_t i = 1; i < picked.size(); i++) {
            EXPECT_NE(picked[i], picked[i - 1]);
            if (picked[i - 1] == 0)
                afterZero[picked[i]]++;
        }
        ASSERT_GT(afterZero[1], 0);
        EXPECT_NEAR((double)afterZero[2] / afterZero[1], 3.0, 0.6);
    }
}

TEST_F(PlaylistSelection, SmartRandomEmptiesTheBagBeforeRefillingIt)
{
    mRuntime.playback()->seedRandom(5);
    PlaylistFixture fixture(PlaylistPlayMode_SmartRandom, PlaylistSelectionMode_SelectNormal, { 1, 1, 2 });
    PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
    auto bagLeft = [&] {
        float left = 0.0f;
        for (int i = 0; i < selector.smartWeights().count(); i++)
            left += selector.smartWeights()[i] > 0.0f ? selector.smartWeights()[i] : 0.0f;
        return left;
    };
    // The first bag holds every entry by its weight; each selection takes one unit (the smallest weight).
    std::map<int, int> counts;
    for (int p : fixture.draw(selector, 4))
        counts[p]++;
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(bagLeft(), 0.0f);
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(round);
        // The refill gives the entry played last one unit less (3 units), then the draw takes one.
        const int last = selector.lastIndex();
        ASSERT_EQ(fixture.draw(selector, 1).size(), 1u);
        const int chosen = selector.lastIndex();
        EXPECT_FLOAT_EQ(selector.smartWeights()[last],
                        fixture.model.mEntries[last].weight - 1.0f - (chosen == last ? 1.0f : 0.0f));
        EXPECT_EQ(bagLeft(), 2.0f);
        ASSERT_EQ(fixture.draw(selector, 2).size(), 2u);
        EXPECT_EQ(bagLeft(), 0.0f);
    }
}

// An empty playlist, and one whose play or selection mode was never set, has nothing to choose: each is refused as
// not found (its instrument ends its scheduling), not as an internal error that would fail its event's update.
TEST_F(PlaylistSelection, EmptyAndUndefinedPlaylistsAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t playMode, selectionMode;
        std::vector<float> weights;
    } cases[] = { { "empty", PlaylistPlayMode_Sequential, PlaylistSelectionMode_SelectNormal, {} },
                  { "no play mode", PlaylistPlayMode_Undefined, PlaylistSelectionMode_SelectNormal, { 1 } },
                  { "no selection mode", PlaylistPlayMode_Sequential, PlaylistSelectionMode_Undefined, { 1 } },
                  { "neither", PlaylistPlayMode_Undefined, PlaylistSelectionMode_Undefined, { 1, 1 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistFixture fixture(c.playMode, c.selectionMode, c.weights);
        PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
        ZEVO_GUID id = RuntimeTest::guid(1);
        EXPECT_EQ(selector.select(&fixture.model, &id), ZEVO_ERR_OBJECT_NOTFOUND);
        EXPECT_FALSE(guidIsValid(id));
    }
}

// Removing the entry that played last moves the last index to the entry before it, so sequential play goes
// on with the entry that followed the removed one.
TEST_F(PlaylistSelection, RemovingTheLastPlayedEntryStepsBack)
{
    PlaylistFixture fixture(PlaylistPlayMode_Sequential, PlaylistSelectionMode_SelectNormal, { 1, 1, 1, 1 });
    PlaylistSelector selector(fixture.model.id(), mRuntime.playback());
    EXPECT_EQ(fixture.draw(selector, 3), (std::vector<int> { 0, 1, 2 }));
    ASSERT_EQ(fixture.model.mPlaylistObservers.notify(
                  Functor::call(&PlaylistInstrumentModelObserver::onRemovingEntry)(&fixture.model, entryId(2), 2)),
              ZEVO_OK);
    ASSERT_EQ(fixture.model.mEntries.erase(2), ZEVO_OK);
    EXPECT_EQ(selector.lastIndex(), 1);
    ZEVO_GUID id = NULL_GUID;
    ASSERT_EQ(selector.select(&fixture.model, &id), ZEVO_OK);
    EXPECT_EQ(id, entryId(3));
}

/// An event whose timeline places its multi instrument or scatterer at 0 for `length` samples; entries play the
/// event's waveform of `frames` frames. With `tracks`, the event has that many tracks (`SampleBankSpec::tracks`).
struct PlaylistEvent
{
    explicit PlaylistEvent(uint32_t frames = 4800, int entries = 2, int channels = 1, int tracks = 0)
    {
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(entries + 1, false);
        spec.frames = frames;
        spec.channels = channels;
        spec.tracks = tracks;
        spec.playlists = true;
        ok = runtime.loadBank(spec) && runtime.holdWaveform(0);
        lookup = runtime.manager()->models().lookup();
        event = ok ? lookup->get<EventModel>(eventId(0)) : nullptr;
        timeline = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
        ok = ok && timeline;
        // Entries are scheduled the event's scheduling delay (two mixer blocks) ahead of the clock.
        if (event)
            event->mSchedulingMode = 1;
    }
    /// The timeline holds only `instrument`, at 0 for `length`, timelocked (cut at its region's end) or triggered
    /// (let go at its region's end).
    void place(const ZEVO_GUID& instrument, uint32_t length, bool timelocked = true)
    {
        timeline->mTimeLockedInstruments.clear();
        timeline->mTriggeredInstruments.clear();
        DynamicArray<TimelineEntry>& list = timelocked ? timeline->mTimeLockedInstruments : timeline->mTriggeredInstruments;
        EXPECT_EQ(list.add(TimelineEntry { instrument, 0, length }), ZEVO_OK);
    }
    /// Starts the event, releases it and updates until it has gone; `each` sees the instance after each update.
    void play(const std::function<void(EventInstance*)>& each = nullptr)
    {
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        CallbackRecorder recorder;
        instance->setCallbackInterface(&recorder);
        if (position != 0) {
            ASSERT_EQ(instance->setTimelinePosition(position), ZEVO_OK);
        }
        ASSERT_EQ(instance->start(), ZEVO_OK);
        origin = instance->timeline().originClock();
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 2000 && runtime.playback()->eventInstanceCount() > 0; i++) {
            runtime.update();
            if (each && runtime.playback()->eventInstanceCount() > 0)
                each(instance);
        }
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "the event ends by itself";
        for (uint32_t type : recorder.types)
            played += type == EventCallback_SoundPlayed ? 1 : 0;
    }
    PlaylistInstrumentInstance* playlistOf(EventInstance* instance)
    {
        return instance->timelocked().count() > 0 ? static_cast<PlaylistInstrumentInstance*>(instance->timelocked().at(0))
                                                  : nullptr;
    }

    PlaybackRuntime runtime { 48000 };
    ObjectLookup* lookup = nullptr;
    EventModel* event = nullptr;
    TimelineModel* timeline = nullptr;
    unsigned long long origin = 0;
    /// Timeline position the event starts from.
    uint32_t position = 0;
    int played = 0;
    bool ok = false;
};

// A looping multi instrument over 4 entry lengths: the written mix repeats the first entry's samples exactly,
// entry after entry with no gap or overlap, and stops at the placement's end; not looping, it plays one entry.
TEST(PlaylistPlayback, LoopingMultiJoinsEntriesOnTheExactTick)
{
    struct Case
    {
        int loopCount;
        int passes;
    } cases[] = { { -1, 4 }, { 0, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopCount);
        PlaylistEvent e;
        ASSERT_TRUE(e.ok);
        e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0))->mLoopCount = c.loopCount;
        e.place(SampleBankTest::multiId(0), 4 * 4800);
        e.play();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(e.played, c.passes);
        std::vector<float> left = e.runtime.finish();
        const long first = firstSound(left);
        ASSERT_GE(first, 0);
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u) << "one unbroken stretch";
        const long end = stretchEnd(left, found[0], 200);
        // The waveform's first sample is 0 (it starts a ramp), so the stretch begins one sample in.
        EXPECT_NEAR((double)(end - found[0] + 1), 4800.0 * c.passes, 2.0);
        for (int pass = 1; pass < c.passes; pass++)
            for (long j = 0; j < 4800; j += 7)
                ASSERT_EQ(left[(size_t)(found[0] + pass * 4800 + j)], left[(size_t)(found[0] + j)])
                    << "pass " << pass << " sample " << j;
    }
}

// What a multi instrument's group plays, in the instrument's output format, reaches its track through the
// engine's default matrix between the two layouts, also after a format edit of the track while it plays. A
// six-channel entry plays in a 5.1 multi instrument; the left channel of the (stereo) mix is checked frame by
// frame against the waveform's channels weighted by the row of the matrix that feeds it.
TEST(PlaylistPlayback, TheGroupIsMixedIntoItsTracksLayout)
{
    struct Case
    {
        const char* name;
        int trackMode;
        /// The track's format edited before the entry sounds (0: none).
        int editedMode;
    } cases[] = { { "into a stereo track", ZEVO_SPEAKERMODE_STEREO, 0 },
                  { "into a 5.1 track", ZEVO_SPEAKERMODE_5POINT1, 0 },
                  { "a 5.1 track edited to stereo", ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_STEREO } };
    const int channels = 6;
    const uint32_t frames = 4800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e(frames, 1, channels);
        ASSERT_TRUE(e.ok);
        e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0))->mOutputSpeakerMode = ZEVO_SPEAKERMODE_5POINT1;
        BusModel* track = e.lookup->get<BusModel>(e.event->masterTrack());
        track->mInputChannelLayout = (uint32_t)c.trackMode;
        const int heardMode = c.editedMode ? c.editedMode : c.trackMode;
        System* system = e.runtime.playback()->mSystem;
        // The row feeding the mix's left channel: the matrix into the track, then the connection's own mixing
        // of the track into the stereo output (front left, centre and left surround at -3 dB).
        std::vector<float> row(channels, 0.0f);
        if (heardMode == ZEVO_SPEAKERMODE_5POINT1) {
            row[0] = 1.0f;
            row[2] = 0.7071f;
            row[4] = 0.7071f;
        } else {
            std::vector<float> toTrack(2 * channels, 0.0f);
            ASSERT_EQ(system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_5POINT1, heardMode, toTrack.data(), channels),
                      ZEVO_OK);
            for (int k = 0; k < channels; k++)
                row[(size_t)k] = toTrack[(size_t)k];
        }
        e.place(SampleBankTest::multiId(0), 2 * frames);
        e.play([&](EventInstance*) {
            if (c.editedMode) {
                ASSERT_EQ(MasterBusHandle(track->id(), e.lookup).setInputChannelLayout(c.editedMode), ZEVO_OK);
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        std::vector<float> left = e.runtime.finish();
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        // The waveform's first interleaved sample is the tone's lowest; the first frame is heard.
        EXPECT_EQ(mismatchedMixFrames(left, found[0], 0, channels, row, (long)frames), 0);
    }
}

// An entry removed from the playlist while it sounds goes at once: the sound ends there instead of playing the
// rest of the one-second entry (the event lasts as long as its timeline).
TEST(PlaylistPlayback, AnEntryRemovedWhileItPlaysStopsAtOnce)
{
    const uint32_t frames = 48000;
    PlaylistEvent e(frames, 1);
    ASSERT_TRUE(e.ok);
    e.place(SampleBankTest::multiId(0), frames);
    int updates = 0, removedAt = -1;
    e.play([&](EventInstance* instance) {
        updates++;
        PlaylistInstrumentInstance* playlist = e.playlistOf(instance);
        if (updates == 10 && playlist) {
            ASSERT_EQ(playlist->entries().count(), 1);
            ASSERT_EQ(PlaylistHandle(SampleBankTest::multiId(0), e.lookup)
                          .remove(WaveformInstrumentHandle(SampleBankTest::extraInstrumentId(0, 1), e.lookup)),
                      ZEVO_OK);
            EXPECT_EQ(playlist->entries().count(), 0) << "its instance went with the entry";
            removedAt = updates;
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(removedAt, 10);
    const long block = e.runtime.blockLength();
    const std::vector<float> left = e.runtime.finish();
    const std::vector<long> found = onsets(left, 200);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(stretchEnd(left, found[0], 200) - found[0], 12 * block) << "cut where it was removed";
}

// Every instance of a playlist model draws from one selector, so each mode holds across event instances that
// play in turn: sequential play goes 0, 1, 0, 1; select-once repeats the first entry; random play never repeats
// the entry before (with two entries it alternates), nor does smart random, whose bag of two holds each entry once.
TEST(PlaylistPlayback, InstancesShareTheSelector)
{
    struct Case
    {
        const char* name;
        uint32_t playMode, selectionMode;
        /// The entries four instances play in turn (-1: the other entry than the one before).
        std::vector<int> expected;
    } cases[] = {
        { "sequential", PlaylistPlayMode_Sequential, PlaylistSelectionMode_SelectNormal, { 0, 1, 0, 1 } },
        { "select once", PlaylistPlayMode_Sequential, PlaylistSelectionMode_SelectOnce, { 0, 0, 0, 0 } },
        { "random", PlaylistPlayMode_Random, PlaylistSelectionMode_SelectNormal, { -1, -1, -1, -1 } },
        { "smart random", PlaylistPlayMode_SmartRandom, PlaylistSelectionMode_SelectNormal, { -1, -1, -1, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e;
        ASSERT_TRUE(e.ok);
        MultiInstrumentModel* multi = e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0));
        multi->mPlayMode = c.playMode;
        multi->mSelectionMode = c.selectionMode;
        e.runtime.playback()->seedRandom(7);
        e.place(SampleBankTest::multiId(0), 4800);
        PlaylistSelector* selector = nullptr;
        ASSERT_EQ(e.runtime.playback()->getPlaylistSelector(SampleBankTest::multiId(0), &selector), ZEVO_OK);
        int before = -1;
        for (int expected : c.expected) {
            e.play();
            ASSERT_FALSE(HasFatalFailure());
            const int played = selector->lastIndex();
            if (expected >= 0) {
                EXPECT_EQ(played, expected);
            } else {
                EXPECT_NE(played, before);
            }
            before = played;
        }
        PlaylistSelector* again = nullptr;
        ASSERT_EQ(e.runtime.playback()->getPlaylistSelector(SampleBankTest::multiId(0), &again), ZEVO_OK);
        EXPECT_EQ(again, selector);
        EXPECT_EQ(e.played, 4);
    }
}

// A scatterer spawning every 2,400 samples: with a count of 3 it starts three entries and completes; with a
// spawn polyphony of 2 the third spawn either cuts the oldest (steal oldest) or is skipped while the scatterer
// holds two entries. Spawns are planned a schedule delay (two 1,024-tick blocks) ahead, and an entry is let go
// at the first update that finds it ended: the spawns at 4,800 to 12,000 are planned while both entries of
// 9,600 frames are held, and the one at 14,400 plays. Only an entry whose start an update has seen can be
// stolen: spawning every 480 ticks, all three spawns are planned at the start, before any plays, and none is cut.
// An interval shorter than a tick is one tick.
TEST(PlaylistPlayback, ScattererSpawnsByCountIntervalAndPolyphony)
{
    struct Case
    {
        const char* name;
        float interval;
        int32_t polyphony;
        uint32_t behaviour;
        std::vector<long> starts;
        bool firstCut;
    } cases[] = { { "unlimited", 0.05f, POLYPHONY_UNLIMITED, 0, { 0, 2400, 4800 }, false },
                  { "steal oldest", 0.05f, 2, PolyphonyLimitBehavior::StealOldest, { 0, 2400, 4800 }, true },
                  { "skip", 0.05f, 2, 0, { 0, 2400, 14400 }, false },
                  { "steal oldest before any plays", 0.01f, 2, PolyphonyLimitBehavior::StealOldest, { 0, 480, 960 },
                    false },
                  { "a range shorter than a tick spawns on every tick", 1e-9f, POLYPHONY_UNLIMITED, 0, { 0, 1, 2 },
                    false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e(9600, 1);
        ASSERT_TRUE(e.ok);
        SpawningInstrumentModel* scatterer = e.lookup->get<SpawningInstrumentModel>(SampleBankTest::scattererId(0));
        scatterer->mSpawnCount = 3;
        scatterer->mSpawnTimeMinimum = scatterer->mSpawnTimeMaximum = c.interval;
        scatterer->mMaximumSpawnPolyphony = c.polyphony;
        scatterer->mSpawnPolyphonyLimitBehavior = c.behaviour;
        e.place(SampleBankTest::scattererId(0), 48000);
        // Entries by their start (a new entry may take a freed one's memory), and whether each was cut.
        std::map<unsigned long long, bool> seen;
        e.play([&](EventInstance* instance) {
            PlaylistInstrumentInstance* playlist = e.playlistOf(instance);
            if (!playlist)
                return;
            for (int i = 0; i < playlist->entries().count(); i++) {
                InstrumentInstance* entry = playlist->entries().at(i);
                seen[entry->startClock()] = entry->isCut();
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        std::vector<long> starts;
        for (const auto& s : seen)
            starts.push_back((long)(s.first - e.origin));
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(e.played, 3);
        EXPECT_EQ(seen[e.origin], c.firstCut);
    }
}

// A multi or scatterer instrument without entries plays as a silent instrument: it makes no channel group of
// its own, plays nothing, is gone after its first update, and its event ends by itself.
TEST(PlaylistPlayback, APlaylistWithoutEntriesIsASilentInstrument)
{
    for (const ZEVO_GUID& id : { SampleBankTest::multiId(0), SampleBankTest::scattererId(0) }) {
        SCOPED_TRACE(id == SampleBankTest::multiId(0) ? "multi" : "scatterer");
        PlaylistEvent e(4800, 0);
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.lookup->get<PlaylistInstrumentModel>(id)->mEntries.count(), 0);
        e.place(id, 48000);
        EventInstance* instance = nullptr;
        ASSERT_EQ(e.runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        CallbackRecorder recorder;
        ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_EQ(instance->timelocked().count(), 1);
        InstrumentInstance* played = instance->timelocked().at(0);
        EXPECT_EQ(played->playlistEntries(), nullptr) << "no playlist instance";
        EXPECT_EQ(played->channel(), nullptr);
        int groups = -1;
        ASSERT_EQ(instance->masterTrack()->channelGroup()->getNumGroups(&groups), ZEVO_OK);
        EXPECT_EQ(groups, 0) << "no group of its own";
        e.runtime.update();
        EXPECT_EQ(instance->timelocked().count(), 0) << "gone after its first update";
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 200 && e.runtime.playback()->eventInstanceCount() > 0; i++)
            e.runtime.update();
        EXPECT_EQ(e.runtime.playback()->eventInstanceCount(), 0) << "the event ends by itself";
        for (uint32_t type : recorder.types)
            EXPECT_NE(type, (uint32_t)EventCallback_SoundPlayed);
    }
}

// A waveform instrument whose waveform no loaded bank holds (a damaged or mismatched bank), or that names none,
// plays nothing and ends, and every update succeeds: on the timeline beside a whole instrument, or as a
// playlist's entry beside a whole entry, the whole one sounds and the event ends by itself. A looping multi
// plays its entries until the one without its waveform, whose end is never known: it stays silent from there to
// its placement's end, as when an entry's instrument is not loaded at all.
TEST(PlaylistPlayback, AnInstrumentWithoutItsWaveformPlaysNothingAndTheEventGoesOn)
{
    enum Where { Timeline, LoopingMulti, Scatterer };
    struct Case
    {
        const char* name;
        Where where;
        bool firstMissing, secondMissing;
    } cases[] = { { "beside a whole instrument on the timeline", Timeline, true, false },
                  { "the second entry of a looping multi", LoopingMulti, false, true },
                  { "the first entry of a looping multi", LoopingMulti, true, false },
                  { "every entry of a looping multi", LoopingMulti, true, true },
                  { "an entry of a scatterer", Scatterer, true, false },
                  { "every entry of a scatterer", Scatterer, true, true } };
    const struct
    {
        const char* name;
        ZEVO_GUID resource;
    } missing[] = { { "a waveform no bank holds", RuntimeTest::guid(777777) }, { "no waveform", ZEVO_GUID {} } };
    for (const Case& c : cases)
        for (const auto& m : missing) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            PlaylistEvent e;
            ASSERT_TRUE(e.ok);
            WaveformInstrumentModel* first =
                e.lookup->get<WaveformInstrumentModel>(SampleBankTest::extraInstrumentId(0, 1));
            WaveformInstrumentModel* second =
                e.lookup->get<WaveformInstrumentModel>(SampleBankTest::extraInstrumentId(0, 2));
            ASSERT_TRUE(first && second);
            if (c.firstMissing)
                first->mResource = m.resource;
            if (c.secondMissing)
                second->mResource = m.resource;
            if (c.where == Timeline) {
                e.place(first->id(), 4800);
                ASSERT_EQ(e.timeline->mTimeLockedInstruments.add(TimelineEntry { second->id(), 0, 4800 }), ZEVO_OK);
            } else {
                const ZEVO_GUID playlist = c.where == Scatterer ? SampleBankTest::scattererId(0) : SampleBankTest::multiId(0);
                if (c.where == LoopingMulti)
                    e.lookup->get<MultiInstrumentModel>(playlist)->mLoopCount = -1;
                e.place(playlist, 4 * 4800);
            }
            e.play();
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<float> left = e.runtime.finish();
            // A looping multi reaches its whole entry only when that comes first.
            const bool sounds = c.where == LoopingMulti ? !c.firstMissing : !(c.firstMissing && c.secondMissing);
            if (sounds) {
                EXPECT_GE(e.played, 1) << "the whole instrument plays";
                EXPECT_GE(firstSound(left), 0) << "and sounds";
            } else {
                EXPECT_EQ(e.played, 0);
                EXPECT_LT(firstSound(left), 0) << "nothing sounds";
            }
        }
}

// A scatterer without a count whose one entry is removed from its playlist while it plays stops spawning: the
// empty playlist ends its scheduling, the scatterer ends long before its placement does, and so does the event.
TEST(PlaylistPlayback, AScattererWhosePlaylistEmptiesWhileItPlaysStopsSpawning)
{
    PlaylistEvent e(4800, 1);
    ASSERT_TRUE(e.ok);
    SpawningInstrumentModel* scatterer = e.lookup->get<SpawningInstrumentModel>(SampleBankTest::scattererId(0));
    scatterer->mSpawnCount = 0;
    scatterer->mSpawnTimeMinimum = scatterer->mSpawnTimeMaximum = 0.05f;
    e.place(SampleBankTest::scattererId(0), 48000);
    int updates = 0;
    bool gone = false;
    e.play([&](EventInstance* instance) {
        PlaylistInstrumentInstance* playlist = e.playlistOf(instance);
        if (++updates == 5 && playlist) {
            EXPECT_FALSE(playlist->schedulingComplete());
            ASSERT_EQ(PlaylistHandle(SampleBankTest::scattererId(0), e.lookup)
                          .remove(WaveformInstrumentHandle(SampleBankTest::extraInstrumentId(0, 1), e.lookup)),
                      ZEVO_OK);
        }
        if (updates == 8)
            gone = playlist == nullptr;
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(gone) << "nothing left to spawn or play, the scatterer has ended";
    EXPECT_GT(e.played, 0);
}

/// Sample `i` of the sample bank's mono waveform as the stereo mix hears it (panned to the middle).
double toneAt(long i) { return (double)(int16_t)((int)((i * 37) % 2000) - 1000) / 32768.0 * sqrt(0.5); }

// Where a multi instrument starts part-way (its placement entered late, or its own start position in percent),
// its first entry starts that far in and the playlist's group fades in over 64 ticks on top of the entry's own
// fade: the mix follows the waveform times the square of the ramp. An entry's own start position in percent,
// or a waveform placed alone, fades only once; a multi started from its beginning not at all.
TEST(PlaylistPlayback, AMultiStartedPartWayFadesItsGroupIn)
{
    const uint32_t frames = 4800;
    struct Case
    {
        const char* name;
        /// Timeline position the event starts from.
        uint32_t position;
        float multiPercent, entryPercent;
        /// The waveform is placed alone instead of the multi instrument.
        bool alone;
        /// Waveform frame of the first sample heard.
        long into;
        /// Power of the 64-tick ramp over the first samples heard (0: none).
        int fades;
    } cases[] = {
        { "from its beginning", 0, 0.0f, 0.0f, false, 0, 0 },
        { "entered part-way", 1200, 0.0f, 0.0f, false, 1200, 2 },
        { "its start position in percent", 0, 25.0f, 0.0f, false, 1200, 2 },
        { "entered part-way with a start position", 600, 25.0f, 0.0f, false, 1800, 2 },
        { "the entry's own start position", 0, 0.0f, 50.0f, false, 2400, 1 },
        { "both start positions", 0, 25.0f, 50.0f, false, 3600, 2 },
        { "a waveform placed alone", 0, 0.0f, 50.0f, true, 2400, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e(frames, 1);
        ASSERT_TRUE(e.ok);
        const ZEVO_GUID entry = SampleBankTest::extraInstrumentId(0, 1);
        e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0))->mInitialSeekPercent = c.multiPercent;
        e.lookup->get<InstrumentModel>(entry)->mInitialSeekPercent = c.entryPercent;
        e.place(c.alone ? entry : SampleBankTest::multiId(0), 2 * frames);
        e.position = c.position;
        e.play();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(e.played, 1);
        const std::vector<float> left = e.runtime.finish();
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        // Counted back from the waveform's last frame, which ends the sound.
        const long end = stretchEnd(left, found[0], 200);
        const long first = end - ((long)frames - 1 - c.into);
        ASSERT_GE(first, 0);
        EXPECT_GE(found[0], first) << "silent before its first frame";
        EXPECT_LE(found[0] - first, 1);
        for (long k = 0; k < 200; k++) {
            const double ramp = k < 64 ? pow((double)k / 64.0, c.fades) : 1.0;
            ASSERT_NEAR(left[(size_t)(first + k)], toneAt(c.into + k) * ramp, 1e-5) << "sample " << k;
        }
    }
}

// Its route removed while it plays, a multi instrument's group is muted: the one-second entry is silent from
// there on. Routed again to a track of its event, it is heard again through that track, at its level.
TEST(PlaylistPlayback, ARemovedRouteMutesTheGroupUntilItIsRoutedAgain)
{
    const uint32_t frames = 48000;
    const int removedAt = 10;
    struct Case
    {
        const char* name;
        /// The update after which it is routed again (-1: never).
        int routedAgainAt;
        size_t stretches;
    } cases[] = { { "removed", -1, 1 }, { "routed again", 30, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e(frames, 1, 1, 1);
        ASSERT_TRUE(e.ok);
        BusWithInputsHandle track = GroupBusHandle(SampleBankTest::trackId(0, 0), e.lookup).toBusWithInputs();
        MultiInstrumentHandle multi(SampleBankTest::multiId(0), e.lookup);
        ASSERT_EQ(track.add(multi), ZEVO_OK);
        e.place(SampleBankTest::multiId(0), frames);
        int updates = 0;
        e.play([&](EventInstance* instance) {
            updates++;
            PlaylistInstrumentInstance* playlist = e.playlistOf(instance);
            if (!playlist)
                return;
            if (updates == removedAt) {
                BusInstance* routed = nullptr;
                ASSERT_EQ(instance->getTrack(SampleBankTest::trackId(0, 0), &routed), ZEVO_OK);
                EXPECT_EQ(playlist->outputTrack(), routed);
                ASSERT_EQ(track.remove(multi), ZEVO_OK);
                EXPECT_EQ(playlist->outputTrack(), nullptr);
                bool muted = false;
                ASSERT_EQ(playlist->group()->getMute(&muted), ZEVO_OK);
                EXPECT_TRUE(muted);
            }
            if (updates == c.routedAgainAt) {
                ASSERT_EQ(track.add(multi), ZEVO_OK);
                EXPECT_NE(playlist->outputTrack(), nullptr);
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(updates, c.routedAgainAt);
        const long block = e.runtime.blockLength();
        const std::vector<float> left = e.runtime.finish();
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), c.stretches);
        EXPECT_LT(stretchEnd(left, found[0], 200) - found[0], (removedAt + 2) * block) << "silent once removed";
        if (c.stretches < 2)
            continue;
        EXPECT_NEAR((double)(found[1] - found[0]), (double)(c.routedAgainAt * block), 3.0 * block);
        // Heard again at the level it had: the loudest sample over a whole period of the tone.
        auto peak = [&](long from) {
            float loudest = 0.0f;
            for (long n = from; n < from + 2000; n++)
                loudest = std::max(loudest, fabsf(left[(size_t)n]));
            return loudest;
        };
        EXPECT_NEAR(peak(found[1] + 64), peak(found[0] + 64), 1e-4);
        // And at the frame the time since its start puts there: the entry went virtual while muted, and a
        // virtual voice moves on in whole milliseconds, so within one millisecond (48 frames) of it.
        const double level = left[(size_t)found[0] + 200] / toneAt(200);
        auto heardWith = [&](long from, long offset) {
            for (long n = from; n < from + 200; n++)
                if (fabs(left[(size_t)n] - toneAt(n - found[0] + offset) * level) > 1e-5)
                    return false;
            return true;
        };
        long offset = -48;
        while (offset <= 48 && !heardWith(found[1] + 64, offset))
            offset++;
        EXPECT_LE(offset, 48) << "heard again off the frame the elapsed time puts there";
    }
}

// A multi instrument whose placement ends before its entry: cut off (or timelocked, which its region's end
// cuts), its group fades to silence over the last 64 ticks of the placement and nothing is heard after it,
// whatever the entry's own cut-off; triggered and not cut off, the entry plays to its end, unless it loops for
// ever: then it fades out at the placement's end as well.
TEST(PlaylistPlayback, ACutOffMultiFadesOutAtItsPlacementsEnd)
{
    const uint32_t frames = 4800, placed = 2400;
    struct Case
    {
        const char* name;
        bool timelocked, cutoff;
        int entryLoopCount;
        long heard;
        bool fades;
    } cases[] = { { "timelocked", true, false, 0, placed, true },
                  { "triggered, cut off", false, true, 0, placed, true },
                  { "triggered", false, false, 0, frames, false },
                  { "triggered, its entry looping for ever", false, false, -1, placed, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEvent e(frames, 1);
        ASSERT_TRUE(e.ok);
        e.lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0))->mCutoff = c.cutoff;
        e.lookup->get<InstrumentModel>(SampleBankTest::extraInstrumentId(0, 1))->mLoopCount = c.entryLoopCount;
        e.place(SampleBankTest::multiId(0), placed, c.timelocked);
        e.play();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<float> left = e.runtime.finish();
        const long first = firstSound(left);
        ASSERT_GE(first, 0);
        const std::vector<long> found = onsets(left, 200);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR((double)(stretchEnd(left, first, 200) - first + 1), (double)c.heard, 1.0);
        for (long k = 0; k < 64; k++) {
            const long i = c.heard - 64 + k;
            const double ramp = c.fades ? 1.0 - (double)k / 64.0 : 1.0;
            ASSERT_NEAR(left[(size_t)(first + i)], toneAt(i) * ramp, 1e-5) << "sample " << i;
        }
    }
}

// A scatterer plans its spawns as far ahead as its event's schedule reaches when it starts, not only the first:
// spawning every 480 ticks, the spawns inside the first two mixer blocks are there as soon as it has started.
TEST(PlaylistPlayback, AScattererPlansTheSpawnsWithinTheScheduleAtItsStart)
{
    PlaylistEvent e(9600, 1);
    ASSERT_TRUE(e.ok);
    SpawningInstrumentModel* scatterer = e.lookup->get<SpawningInstrumentModel>(SampleBankTest::scattererId(0));
    scatterer->mSpawnCount = 0;
    scatterer->mSpawnTimeMinimum = scatterer->mSpawnTimeMaximum = 0.01f;
    e.place(SampleBankTest::scattererId(0), 48000);
    EventInstance* instance = nullptr;
    ASSERT_EQ(e.runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    for (int i = 0; i < 10 && !e.playlistOf(instance); i++)
        e.runtime.update();
    PlaylistInstrumentInstance* playlist = e.playlistOf(instance);
    ASSERT_NE(playlist, nullptr);
    const unsigned long long first = playlist->entries().at(0)->startClock();
    const unsigned long long reach = playlist->scheduleDelay();
    ASSERT_GT(reach, 480u);
    long expected = (long)((reach + 479) / 480);
    EXPECT_EQ(playlist->entries().count(), expected);
    for (int i = 0; i < playlist->entries().count(); i++)
        EXPECT_EQ(playlist->entries().at(i)->startClock(), first + 480u * (unsigned long long)i);
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
    e.runtime.update(2);
}

} // namespace
