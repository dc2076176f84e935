// Pausing an event instance through the public interface: a playing instance fades out over 64 ticks behind
// the audio already scheduled and is paused by a later update, holding its timeline position; resuming fades
// back in; an instance that does not play yet pauses at once.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"

#include <new>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// Drives one event instance through pause commands and reads the outcome from the channel group of
// its master track: pause flag, delay, fade points and clocks. A command shows its effect only
// once an update has carried it out, so the tests update the system between each call and the
// checks on it. The first test follows a playing instance through fade, group pause and resume,
// where each stage builds on the clock values read in the one before. The second pauses before the
// start, where no fade points may appear at all.
class PublicPause : public PublicEvent
{
protected:
    void SetUp() override
    {
        mFrames = 96000;
        start(ZEVO_SARNEL_INIT_NO_LOADER_THREADS); // sample data loads within the updates
    }
    // Builds the command in the memory that submit hands to the lambda, with the flag carried as
    // bits 1 or 0. The result covers the submission only; whether the pause took hold is read from
    // the group after an update.
    ZEVO_RESULT setPaused(bool paused)
    {
        const uint32_t instance = handleOf(mInstance);
        return submit<AsyncCommand_eventInstance_setValue>([&](void* m) {
            auto* c = new (m) AsyncCommand_eventInstance_setValue(instance, AsyncCommand_eventInstance_setValue::Paused);
            c->mBits = paused ? 1 : 0;
            return c;
        });
    }
    ChannelGroup* group() { return shadow()->instance()->masterTrack()->channelGroup(); }
    bool groupPaused()
    {
        bool paused = false;
        EXPECT_EQ(group()->getPaused(&paused), ZEVO_OK);
        return paused;
    }
    // Delays and fade points are compared with the parent's clock because the group's own clock
    // stands still while it is paused.
    unsigned long long parentClock()
    {
        unsigned long long clock = 0, parent = 0;
        EXPECT_EQ(group()->getDSPClock(&clock, &parent), ZEVO_OK);
        return parent;
    }
    /// The group's fade points as (clock, volume).
    std::vector<std::pair<unsigned long long, float>> fadePoints()
    {
        // The first call, with null arrays, asks only for the count; the second fills vectors of
        // that size and is skipped when there are no points.
        unsigned int count = 0;
        EXPECT_EQ(group()->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
        std::vector<unsigned long long> clocks(count);
        std::vector<float> volumes(count);
        if (count > 0) {
            EXPECT_EQ(group()->getFadePoints(&count, clocks.data(), volumes.data()), ZEVO_OK);
        }
        std::vector<std::pair<unsigned long long, float>> points;
        for (unsigned int i = 0; i < count; i++)
            points.emplace_back(clocks[i], volumes[i]);
        return points;
    }
};

TEST_F(PublicPause, APlayingInstanceFadesOutThenPausesAndFadesInOnResume)
{
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    EventInstance* playing = shadow()->instance();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Bounded, so that a load that never finishes fails the next assertion instead of hanging.
    for (int i = 0; i < 500 && playing->playbackState() != PlaybackState_Playing; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK) << "the sample data loads";
    ASSERT_EQ(playing->playbackState(), PlaybackState_Playing);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Read before the command, so it is a lower bound: with a clock of 4096 here, the fade may not
    // end before 4160.
    const unsigned long long before = parentClock();
    ASSERT_EQ(setPaused(true), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // The instance reports the pause at once, while its group runs on until the fade is over.
    EXPECT_TRUE(playing->isPaused());
    // Preset to values the checks below reject, so outputs left unwritten would fail.
    unsigned long long start = 1, end = 0;
    bool stopChannels = true;
    ASSERT_EQ(group()->getDelay(&start, &end, &stopChannels), ZEVO_OK);
    EXPECT_EQ(start, 0u);
    EXPECT_GE(end, before + 64) << "the fade ends 64 ticks after a point no earlier than the clock";
    EXPECT_FALSE(stopChannels);
    const auto out = fadePoints();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().second, 0.0f) << "a ramp down to silence";

    bool paused = false;
    for (int i = 0; i < 50 && !(paused = groupPaused()); i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_TRUE(paused) << "an update after the fade pauses the group";
    // The end still holds the delay read above: the group must not pause before its fade is
    // through.
    EXPECT_GT(parentClock(), end);
    // Taken only once the group has paused, since the timeline may still move during the fade.
    const uint32_t position = playing->timeline().getPosition();
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playing->timeline().getPosition(), position) << "the timeline holds while paused";
    EXPECT_EQ(playing->playbackState(), PlaybackState_Playing);

    const unsigned long long resumeClock = parentClock();
    ASSERT_EQ(setPaused(false), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_FALSE(groupPaused());
    ASSERT_EQ(group()->getDelay(&start, &end, &stopChannels), ZEVO_OK);
    EXPECT_GE(start, resumeClock);
    // Zero means the end set by the pause is cleared; left in place, it would lie behind the
    // clock.
    EXPECT_EQ(end, 0u);
    const auto in = fadePoints();
    ASSERT_EQ(in.size(), 2u) << "the pause ramp is gone";
    EXPECT_EQ(in[0].second, 0.0f);
    EXPECT_EQ(in[1].second, 1.0f);
    EXPECT_EQ(in[1].first - in[0].first, 64u) << "fades in over 64 ticks";
}

TEST_F(PublicPause, AnInstanceThatDoesNotPlayPausesAtOnceAndStartsPaused)
{
    ASSERT_EQ(setPaused(true), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(groupPaused());
    EXPECT_TRUE(fadePoints().empty());
    // The pause was carried out by the update above, so the start meets a group that is already
    // paused.
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(groupPaused()) << "start keeps the pause";
    EXPECT_EQ(shadow()->instance()->timeline().getPosition(), 0u);
    ASSERT_EQ(setPaused(false), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_FALSE(groupPaused());
    EXPECT_TRUE(fadePoints().empty()) << "at the very start the resume needs no ramp";
}

} // namespace
