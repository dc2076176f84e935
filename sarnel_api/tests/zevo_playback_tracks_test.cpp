// An event's tracks: each instance builds its own bus for every track routed into its master track, depth
// first; instruments play into the track they are routed to, so the track's fader is heard; a bus routed into
// a playing event's tracks is built for it; destruction takes the tracks down, innermost first.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <math.h>

using namespace Zevo;
using namespace PlaybackTest;
using SampleBankTest::trackId;

namespace {

// The bank behind these tests. With two tracks, track 1 is routed into track 0, and track 0 into
// the event's master track, so "inner" below means trackId(0, 1) and "outer" trackId(0, 0).
SampleBankTest::SampleBankSpec trackSpec(int tracks)
{
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
    spec.tracks = tracks;
    return spec;
}

TEST(EventTracks, EachInstanceBuildsItsTracksAndFindsThemDepthFirst)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadBank(trackSpec(2)));
    PlaybackSystem* playback = runtime.playback();
    // Taken before there is an instance, so the later counts are differences from whatever buses
    // the runtime already has: 2 * 3 + 1 = 7 more with both instances, 3 + 1 = 4 with one, none at
    // the end.
    const int buses = playback->busInstanceCount();
    EventInstance* a = nullptr;
    EventInstance* b = nullptr;
    ASSERT_EQ(playback->createEventInstance(eventId(0), &a), ZEVO_OK);
    ASSERT_EQ(playback->createEventInstance(eventId(0), &b), ZEVO_OK);
    EXPECT_EQ(playback->busInstanceCount(), buses + 2 * 3 + 1) << "master track and two tracks each, input bus";
    BusInstance* outer = nullptr;
    BusInstance* inner = nullptr;
    ASSERT_EQ(a->getTrack(trackId(0, 0), &outer), ZEVO_OK);
    ASSERT_EQ(a->getTrack(trackId(0, 1), &inner), ZEVO_OK);
    EXPECT_EQ(outer->output(), a->masterTrack());
    EXPECT_EQ(inner->output(), outer);
    // A track bus carries the index of the instance it belongs to; together with the track's id,
    // that index is the key for findBusInstance further down.
    EXPECT_EQ(outer->index(), a->index());
    BusInstance* master = nullptr;
    ASSERT_EQ(a->getTrack(a->model()->masterTrack(), &master), ZEVO_OK);
    EXPECT_EQ(master, a->masterTrack());
    BusInstance* other = nullptr;
    ASSERT_EQ(b->getTrack(trackId(0, 1), &other), ZEVO_OK);
    EXPECT_NE(other, inner) << "every instance has its own tracks";
    // The groups nest as the tracks do.
    ChannelGroup* parent = nullptr;
    ASSERT_EQ(inner->channelGroup()->getParentGroup(&parent), ZEVO_OK);
    EXPECT_EQ(parent, outer->channelGroup());

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // Starts out non-null so that the null check proves a failed getTrack clears its output.
    BusInstance* missing = outer;
    EXPECT_EQ(a->getTrack(RuntimeTest::guid(424242), &missing), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.contains("is missing track"));

    // Read before the destruction, since the lookup by index comes after it, when the instance may
    // no longer be used.
    const int index = a->index();
    ASSERT_EQ(a->destroy(), ZEVO_OK);
    EXPECT_EQ(playback->busInstanceCount(), buses + 3 + 1);
    // The other instance still has a bus for this same track id, so a null result shows that the
    // lookup keeps instances apart by index.
    EXPECT_EQ(playback->findBusInstance(trackId(0, 1), index), nullptr);
    ASSERT_EQ(b->destroy(), ZEVO_OK);
    runtime.update(2);
    EXPECT_EQ(playback->busInstanceCount(), buses);
}

/// Peak magnitude of the rendered event with the inner track's fader at `decibels`.
float peakThroughTrack(float decibels)
{
    PlaybackRuntime runtime(48000);
    if (!runtime.loadBank(trackSpec(2)))
        return -1.0f;
    // Set on the model before the instance is created, so the fader does not move while the event
    // plays.
    runtime.manager()->models().lookup()->get<BusModel>(trackId(0, 1))->mVolume = decibels;
    EXPECT_NE(runtime.holdWaveform(0), nullptr);
    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    // ASSERT macros cannot be used in a function that returns a value, so failures are recorded by
    // EXPECT and the function leaves by hand with -1, which no real peak can be.
    if (!instance)
        return -1.0f;
    EXPECT_EQ(instance->start(), ZEVO_OK);
    EXPECT_EQ(instance->release(), ZEVO_OK);
    // Once released, the instance goes away by itself when it ends, so the loop watches the
    // system's count and leaves the pointer alone; the cap of 100 updates keeps an endless event
    // from hanging the test.
    for (int i = 0; i < 100 && runtime.playback()->eventInstanceCount() > 0; i++)
        runtime.update();
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "the event ends by itself";
    float peak = 0.0f;
    for (float v : runtime.finish())
        peak = fmaxf(peak, fabsf(v));
    return peak;
}

TEST(EventTracks, TheSoundPlaysThroughTheTrackItIsRoutedTo)
{
    const float unity = peakThroughTrack(0.0f);
    // Also keeps the division below from using a silent or failed (-1) reference.
    ASSERT_GT(unity, 0.01f);
    // A gain of -6.0206 dB is 10^(-6.0206 / 20) = 0.5; the -80 dB below is 0.0001, well under the
    // limit of 0.001.
    EXPECT_NEAR(peakThroughTrack(-6.0206f) / unity, 0.5f, 0.01f) << "the inner track's fader halves it";
    EXPECT_EQ(peakThroughTrack(-80.0f) < unity * 0.001f, true);
}

TEST(EventTracks, ABusRoutedIntoTheEventIsBuiltForEveryInstance)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadBank(trackSpec(2)));
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    // The inner track is routed nowhere when the instance is built.
    BusWithInputs* outerModel = lookup->get<BusWithInputs>(trackId(0, 0));
    ASSERT_NE(outerModel, nullptr);
    ASSERT_EQ(outerModel->mInputs.count(), 1);
    ASSERT_EQ(outerModel->mInputs.erase(0), ZEVO_OK);
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    // Counted after the instance is built without the inner track, so the one bus added later is
    // that track's alone.
    const int buses = runtime.playback()->busInstanceCount();
    BusInstance* inner = nullptr;
    {
        ZevoTest::LogCapture quiet(0);
        EXPECT_EQ(instance->getTrack(trackId(0, 1), &inner), ZEVO_ERR_INTERNAL);
    }
    // The model gets its routing back before the observers are told, so it already lists the inner
    // track when the instance handles the call.
    ASSERT_EQ(outerModel->mInputs.add(trackId(0, 1)), ZEVO_OK);
    EventModel* event = lookup->get<EventModel>(eventId(0));
    ASSERT_EQ(event->mEventObservers.notify(Functor::call(&EventModelObserver::onRouteInput)(event, trackId(0, 1))),
              ZEVO_OK);
    EXPECT_EQ(runtime.playback()->busInstanceCount(), buses + 1);
    ASSERT_EQ(instance->getTrack(trackId(0, 1), &inner), ZEVO_OK);
    BusInstance* outer = nullptr;
    ASSERT_EQ(instance->getTrack(trackId(0, 0), &outer), ZEVO_OK);
    EXPECT_EQ(inner->output(), outer);
    // Told again, the bus that is there is kept.
    ASSERT_EQ(event->mEventObservers.notify(Functor::call(&EventModelObserver::onRouteInput)(event, trackId(0, 1))),
              ZEVO_OK);
    EXPECT_EQ(runtime.playback()->busInstanceCount(), buses + 1);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // Called directly, past the observer list, to pass a model other than the instance's own; the
    // call is refused and logs the failed condition.
    EXPECT_EQ(instance->onRouteInput(nullptr, trackId(0, 1)), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("mModel == model"));
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
}

} // namespace
