// Instruments placed in 3D: a waveform instrument (or a playlist's entry) with a position offset plays its
// channel in 3D at the offset's place in its parent's frame (the playlist it is an entry of, else its event),
// without velocity or Doppler, heard exactly as the engine's own 3D channel at that place; it follows its event,
// its playlist and its own offset when they move while it plays. Without an offset it plays in 2D. A nested
// event played as a playlist's entry sits at its place in that playlist's frame in the same way.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_playlist.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"
#include "zevo_waveform_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

const uint32_t kFrames = 19200;
/// Silence around each stretch.
const unsigned long long kGapTicks = 48000;
/// Updates after the start at which the tests move things, well inside the sound.
const int kMoveAfterUpdates = 6;

ZEVO_3D_ATTRIBUTES at(ZEVO_VECTOR position, ZEVO_VECTOR forward = { 0, 0, 1 })
{
    return ZEVO_3D_ATTRIBUTES { position, {}, forward, { 0, 1, 0 } };
}

/// A playing event whose own waveform sounds first, an instrument manager of the test's that schedules into the
/// event's master track, and the engine's own channel as the reference. With `nested`, the multi instrument's
/// one entry is an event instrument playing event 1, whose waveform (`nestedWaveform`) sounds instead.
struct Placed3D
{
    explicit Placed3D(bool nested = false)
    {
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, false);
        spec.frames = kFrames;
        spec.playlists = true;
        spec.waveforms = nested ? 2 : 1;
        spec.nested = nested;
        ok = runtime.loadBank(spec) && runtime.holdWaveform(0) && (!nested || runtime.holdWaveform(1));
        lookup = ok ? runtime.manager()->models().lookup() : nullptr;
        EventModel* event = lookup ? lookup->get<EventModel>(eventId(0)) : nullptr;
        TimelineModel* timeline = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
        waveform = lookup ? lookup->get<WaveformInstrumentModel>(SampleBankTest::extraInstrumentId(0, 1)) : nullptr;
        multi = lookup ? lookup->get<MultiInstrumentModel>(SampleBankTest::multiId(0)) : nullptr;
        ok = timeline && waveform && multi && timeline->mTimeLockedInstruments.count() == 1;
        if (!ok)
            return;
        // The event keeps playing for longer than the test renders; the playlist plays into the track's layout.
        timeline->mTimeLockedInstruments[0].length = 48000 * 8;
        const uint32_t layout = lookup->get<BusModel>(event->masterTrack())->mInputChannelLayout;
        multi->mOutputSpeakerMode = layout;
        if (nested) {
            event->mSchedulingMode = 1;
            eventInstrument = lookup->get<EventInstrumentModel>(SampleBankTest::nestedInstrumentId(0));
            EventModel* inner = lookup->get<EventModel>(eventId(1));
            TimelineModel* innerTimeline = inner ? lookup->get<TimelineModel>(inner->timeline()) : nullptr;
            ok = eventInstrument && innerTimeline && innerTimeline->mTimeLockedInstruments.count() == 1;
            if (!ok)
                return;
            nestedWaveform = lookup->get<WaveformInstrumentModel>(innerTimeline->mTimeLockedInstruments[0].instrument);
            ok = nestedWaveform && lookup->get<BusModel>(inner->masterTrack())->mInputChannelLayout == layout;
            eventInstrument->mOutputSpeakerMode = layout;
            multi->mEntries.clear();
            ok = ok && multi->mEntries.add(PlaylistEntry { eventInstrument->id(), 1.0f }) == ZEVO_OK;
        }
        ok = ok && runtime.playback()->createEventInstance(eventId(0), &instance) == ZEVO_OK
             && instance->start() == ZEVO_OK;
        manager.mOwner = instance;
        manager.mCountsInstances = false;
        ok = ok && runtime.mHeld[nested ? 1 : 0]->playableSound(&sound) == ZEVO_OK && sound;
    }
    ~Placed3D()
    {
        manager.close();
        if (instance)
            instance->destroy();
    }
    ChannelGroup* group() const { return instance->masterTrack()->channelGroup(); }
    unsigned long long clock() const
    {
        unsigned long long now = 0;
        EXPECT_EQ(group()->getDSPClock(&now, nullptr), ZEVO_OK);
        return now;
    }
    /// One update of the runtime, then of the test's instruments, as the event updates its own.
    void step()
    {
        runtime.update();
        ASSERT_EQ(manager.update(clock()), ZEVO_OK);
    }

    /// After one step, schedules the playlist (`entry`) or the waveform a gap ahead, at `at`; null when that fails.
    InstrumentInstance* scheduleAfterAStep(bool entry, unsigned long long* at)
    {
        step();
        InstrumentInstance* played = nullptr;
        *at = clock() + kGapTicks;
        if (manager.scheduleInstrument(entry ? (InstrumentModel*)multi : waveform, -1, *at, 0, 0, 0.0f, &played)
            != ZEVO_OK)
            return nullptr;
        return played;
    }
    void stepTo(unsigned long long until)
    {
        for (int i = 0; i < 2000 && clock() < until; i++)
            step();
    }
    /// The engine plays the waveform itself a gap from now, in 3D at `position` unless that is null.
    Channel* playReference(const ZEVO_VECTOR* position)
    {
        Channel* channel = nullptr;
        EXPECT_EQ(runtime.playback()->mSystem->playSound(sound, group(), true, &channel), ZEVO_OK);
        if (!channel)
            return nullptr;
        if (position) {
            EXPECT_EQ(channel->setMode(ZEVO_MODE_3D), ZEVO_OK);
            EXPECT_EQ(channel->set3DDopplerLevel(0.0f), ZEVO_OK);
            EXPECT_EQ(channel->set3DAttributes(position, nullptr), ZEVO_OK);
        }
        EXPECT_EQ(channel->setLoopCount(0), ZEVO_OK);
        start = clock() + kGapTicks;
        EXPECT_EQ(channel->setDelay(start, 0, true), ZEVO_OK);
        EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
        return channel;
    }
    /// Stereo frames of the instrument's stretch (the second) that differ from the reference's (the third).
    int instrumentDiffersFromReference()
    {
        manager.close();
        instance->destroy();
        instance = nullptr;
        runtime.finish();
        const std::vector<float>& stereo = runtime.mStereo;
        std::vector<float> level;
        for (size_t i = 0; i + 1 < stereo.size(); i += 2)
            level.push_back(std::fabs(stereo[i]) + std::fabs(stereo[i + 1]));
        const std::vector<long> found = onsets(level, 4800);
        EXPECT_EQ(found.size(), 3u) << "the event's waveform, the instrument, the engine's reference";
        if (found.size() != 3u)
            return -1;
        int mismatched = 0;
        for (long f = 0; f < (long)kFrames; f++)
            for (int k = 0; k < 2; k++) {
                const float heard = stereo[(size_t)(2 * (found[1] + f) + k)];
                const float wanted = stereo[(size_t)(2 * (found[2] + f) + k)];
                if (std::fabs(heard - wanted) > 1e-5f && mismatched++ < 5)
                    ADD_FAILURE() << "frame " << f << " channel " << k << ": " << heard << " against " << wanted;
            }
        return mismatched;
    }

    PlaybackRuntime runtime { 48000 };
    ObjectLookup* lookup = nullptr;
    WaveformInstrumentModel* waveform = nullptr;
    MultiInstrumentModel* multi = nullptr;
    EventInstrumentModel* eventInstrument = nullptr;
    WaveformInstrumentModel* nestedWaveform = nullptr;
    EventInstance* instance = nullptr;
    Sound* sound = nullptr;
    InstrumentInstanceManager manager;
    unsigned long long start = 0;
    bool ok = false;
};

struct PlaceCase
{
    const char* name;
    /// Played as an entry of the multi instrument, else on the track.
    bool entry;
    /// The offset distance of the instrument (or the entry) and of the playlist (entries only).
    float distance, playlistDistance;
    ZEVO_3D_ATTRIBUTES event;
    /// Where the sound is heard, worked out by hand (left-handed: right = up x forward); 2D without.
    bool in3D;
    ZEVO_VECTOR expected;
};

// An instrument with an offset is heard as the engine's own 3D channel at the offset's place in its parent's
// frame; one without plays in 2D. (Angles that change after the start are shown by the next test: the engine
// pans a channel's first place without a ramp and any later one with one.)
TEST(Instrument3D, AnOffsetInstrumentIsHeardAsTheEngines3DChannelAtItsPlace)
{
    const PlaceCase cases[] = {
        { "no offset plays in 2D", false, 0, 0, at({ 5, 0, 0 }), false, {} },
        { "ahead of an event turned to face +x", false, 2, 0, at({ 0, 0, 0 }, { 1, 0, 0 }), true, { 2, 0, 0 } },
        { "ahead of an event at (0,0,3) facing -x", false, 2, 0, at({ 0, 0, 3 }, { -1, 0, 0 }), true, { -2, 0, 3 } },
        { "a placed playlist carries its entries", true, 0, 2, at({ 0, 0, 0 }, { 1, 0, 0 }), true, { 2, 0, 0 } },
        { "an entry placed in a playlist that is not", true, 3, 0, at({ 0, 0, 1 }, { 1, 0, 0 }), true, { 3, 0, 1 } },
        { "an entry's offset adds to its placed playlist's", true, 1, 2, at({ 0, 0, 0 }, { 1, 0, 0 }), true,
          { 3, 0, 0 } },
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Placed3D p;
        ASSERT_TRUE(p.ok);
        p.waveform->m3DDistanceOffset = c.distance;
        p.multi->m3DDistanceOffset = c.playlistDistance;
        ASSERT_EQ(p.instance->set3DAttributes(c.event), ZEVO_OK);
        unsigned long long start = 0;
        InstrumentInstance* played = p.scheduleAfterAStep(c.entry, &start);
        ASSERT_NE(played, nullptr);
        InstrumentInstance* sounding = played;
        if (c.entry) {
            PlaylistInstrumentInstance* playlist = static_cast<PlaylistInstrumentInstance*>(played);
            ASSERT_EQ(playlist->entries().count(), 1);
            sounding = playlist->entries().at(0);
            EXPECT_EQ(sounding->isPositionOffsetEnabled(), c.in3D) << "entries of a placed playlist are placed";
        }
        Channel* channel = static_cast<SoundSourceInstrumentInstance*>(sounding)->channel();
        ASSERT_NE(channel, nullptr);
        unsigned int mode = 0;
        ASSERT_EQ(channel->getMode(&mode), ZEVO_OK);
        EXPECT_EQ((mode & ZEVO_MODE_3D) != 0, c.in3D);
        if (c.in3D) {
            ZEVO_VECTOR position = {}, velocity = { 1, 1, 1 };
            ASSERT_EQ(channel->get3DAttributes(&position, &velocity), ZEVO_OK);
            EXPECT_NEAR(position.x, c.expected.x, 1e-5);
            EXPECT_NEAR(position.y, c.expected.y, 1e-5);
            EXPECT_NEAR(position.z, c.expected.z, 1e-5);
            EXPECT_EQ(velocity.x, 0.0f) << "no velocity is given";
            float doppler = 1.0f;
            ASSERT_EQ(channel->get3DDopplerLevel(&doppler), ZEVO_OK);
            EXPECT_EQ(doppler, 0.0f);
        }
        p.stepTo(start + kFrames + kGapTicks / 2);
        p.playReference(c.in3D ? &c.expected : nullptr);
        p.stepTo(p.start + kFrames + kGapTicks / 2);
        EXPECT_EQ(p.instrumentDiffersFromReference(), 0);
    }
}

struct MoveCase
{
    const char* name;
    bool entry;
    float distance, playlistDistance;
    /// Moves the instrument's place while it plays.
    std::function<void(Placed3D&, InstrumentInstance* played)> move;
    ZEVO_VECTOR before, after;
};

// A placed sound follows its event, its own offset and its playlist's when they change while it plays, from the
// same mixer block as the engine's own channel moved at that update.
TEST(Instrument3D, APlacedSoundFollowsWhatMovesWhileItPlays)
{
    const MoveCase cases[] = {
        { "the event moves", false, 2, 0,
          [](Placed3D& p, InstrumentInstance*) { ASSERT_EQ(p.instance->set3DAttributes(at({ 0, 0, 5 }, { 1, 0, 0 })), ZEVO_OK); },
          { 0, 0, 2 }, { 2, 0, 5 } },
        { "its offset distance is edited", false, 2, 0,
          [](Placed3D& p, InstrumentInstance*) {
              ASSERT_EQ(MixinValue<InstrumentHandle>(p.waveform->id(), p.lookup).setOffset3DDistance(6.0f), ZEVO_OK);
          },
          { 0, 0, 2 }, { 0, 0, 6 } },
        { "its azimuth is automated", false, 2, 0,
          [](Placed3D&, InstrumentInstance* played) { ASSERT_EQ(played->applyPropertyValue(5, 90.0f, true), ZEVO_OK); },
          { 0, 0, 2 }, { 2, 0, 0 } },
        { "its azimuth and elevation are automated", false, 2, 0,
          [](Placed3D&, InstrumentInstance* played) {
              ASSERT_EQ(played->applyPropertyValue(5, -90.0f, true), ZEVO_OK);
              ASSERT_EQ(played->applyPropertyValue(6, 30.0f, true), ZEVO_OK);
          },
          { 0, 0, 2 }, { -1.7320508f, 1, 0 } },
        { "its playlist's offset distance is edited", true, 0, 2,
          [](Placed3D& p, InstrumentInstance*) {
              ASSERT_EQ(MixinValue<InstrumentHandle>(p.multi->id(), p.lookup).setOffset3DDistance(4.0f), ZEVO_OK);
          },
          { 0, 0, 2 }, { 0, 0, 4 } },
        { "its playlist's azimuth is automated", true, 1, 2,
          [](Placed3D&, InstrumentInstance* played) { ASSERT_EQ(played->applyPropertyValue(5, -90.0f, true), ZEVO_OK); },
          { 0, 0, 3 }, { -2, 0, 1 } },
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Placed3D p;
        ASSERT_TRUE(p.ok);
        p.waveform->m3DDistanceOffset = c.distance;
        p.multi->m3DDistanceOffset = c.playlistDistance;
        unsigned long long start = 0;
        InstrumentInstance* played = p.scheduleAfterAStep(c.entry, &start);
        ASSERT_NE(played, nullptr);
        p.stepTo(start);
        for (int i = 0; i < kMoveAfterUpdates; i++)
            p.runtime.update();
        c.move(p, played);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_EQ(p.manager.update(p.clock()), ZEVO_OK);
        p.stepTo(start + kFrames + kGapTicks / 2);
        // The reference moves at the same update after its start.
        Channel* reference = p.playReference(&c.before);
        ASSERT_NE(reference, nullptr);
        p.stepTo(p.start);
        for (int i = 0; i < kMoveAfterUpdates; i++)
            p.runtime.update();
        ASSERT_EQ(reference->set3DAttributes(&c.after, nullptr), ZEVO_OK);
        p.stepTo(p.start + kFrames + kGapTicks / 2);
        EXPECT_EQ(p.instrumentDiffersFromReference(), 0);
    }
}

struct NestedPlaceCase
{
    const char* name;
    /// The offset distances of the playlist, of the event instrument (its entry) and of the nested event's
    /// waveform, which places the sound in 3D ahead of wherever the nested event is.
    float playlistDistance, entryDistance, waveformDistance;
    ZEVO_3D_ATTRIBUTES event;
    /// Where the nested event sits and where its sound is heard, worked out by hand.
    ZEVO_VECTOR nested, heard;
};

// A nested event played as an entry of a placed playlist sits at its place in the playlist's frame: the
// playlist's offset, then the entry's own, carry it, its forward is the event's, and its waveform is heard as the
// engine's own 3D channel ahead of it. When the playlist's azimuth is automated while it plays, the nested event
// moves with it.
TEST(Instrument3D, ANestedEventPlayedByAPlacedPlaylistSitsAtItsPlace)
{
    const NestedPlaceCase cases[] = {
        { "a placed playlist carries its nested entry", 2, 0, 1, at({ 0, 0, 0 }, { 1, 0, 0 }), { 2, 0, 0 }, { 3, 0, 0 } },
        { "a nested entry placed in a playlist that is not", 0, 3, 1, at({ 0, 0, 0 }, { 1, 0, 0 }), { 3, 0, 0 },
          { 4, 0, 0 } },
        { "the entry's offset adds to its placed playlist's", 2, 1, 0.5f, at({ 0, 0, 1 }, { 1, 0, 0 }), { 3, 0, 1 },
          { 3.5f, 0, 1 } },
    };
    for (const NestedPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Placed3D p(true);
        ASSERT_TRUE(p.ok);
        p.multi->m3DDistanceOffset = c.playlistDistance;
        p.eventInstrument->m3DDistanceOffset = c.entryDistance;
        p.nestedWaveform->m3DDistanceOffset = c.waveformDistance;
        ASSERT_EQ(p.instance->set3DAttributes(c.event), ZEVO_OK);
        unsigned long long start = 0;
        InstrumentInstance* played = p.scheduleAfterAStep(true, &start);
        ASSERT_NE(played, nullptr);
        PlaylistInstrumentInstance* playlist = static_cast<PlaylistInstrumentInstance*>(played);
        ASSERT_EQ(playlist->entries().count(), 1);
        EventInstrumentInstance* entry = static_cast<EventInstrumentInstance*>(playlist->entries().at(0));
        EXPECT_TRUE(entry->isPositionOffsetEnabled());
        EventInstance* nested = entry->eventInstance();
        ASSERT_NE(nested, nullptr);
        const ZEVO_3D_ATTRIBUTES& placed = nested->attributes();
        EXPECT_NEAR(placed.position.x, c.nested.x, 1e-5);
        EXPECT_NEAR(placed.position.y, c.nested.y, 1e-5);
        EXPECT_NEAR(placed.position.z, c.nested.z, 1e-5);
        EXPECT_NEAR(placed.forward.x, c.event.forward.x, 1e-5);
        EXPECT_NEAR(placed.forward.z, c.event.forward.z, 1e-5);
        p.stepTo(start + kFrames + kGapTicks / 2);
        p.playReference(&c.heard);
        p.stepTo(p.start + kFrames + kGapTicks / 2);
        EXPECT_EQ(p.instrumentDiffersFromReference(), 0);
    }
    // The playlist turns its offset to the event's left while the nested event plays: it follows at the next update.
    Placed3D p(true);
    ASSERT_TRUE(p.ok);
    p.multi->m3DDistanceOffset = 2;
    ASSERT_EQ(p.instance->set3DAttributes(at({ 0, 0, 0 }, { 1, 0, 0 })), ZEVO_OK);
    unsigned long long start = 0;
    InstrumentInstance* played = p.scheduleAfterAStep(true, &start);
    ASSERT_NE(played, nullptr);
    p.stepTo(start);
    EventInstance* nested =
        static_cast<EventInstrumentInstance*>(static_cast<PlaylistInstrumentInstance*>(played)->entries().at(0))
            ->eventInstance();
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(played->applyPropertyValue(5, -90.0f, true), ZEVO_OK);
    p.step();
    EXPECT_NEAR(nested->attributes().position.x, 0.0f, 1e-5);
    EXPECT_NEAR(nested->attributes().position.z, 2.0f, 1e-5);
}

} // namespace
