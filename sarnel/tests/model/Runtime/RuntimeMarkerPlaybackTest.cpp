// Marker twins heard in a running audition: a sustain point holds the cursor until a key-off, a
// loop region jumps back from its end to its start on the exact sample, and a transition marker
// jumps to its destination marker.
#include "RuntimeEventTestSupport.h"

#include "RuntimeMarkerTestSupport.h"
#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Runtime/RuntimeTransitionMarker.h"

#include "zevo.h"
#include "zevo_playback_timeline.h"

#include <QSignalSpy>

namespace {

class RuntimeMarkerPlaybackTest : public RuntimeEventTest
{
protected:
    template <typename T> T* make(double position, double length = 0.0)
    {
        return markers.make<T>(event, timeline, position, length);
    }
    void TearDown() override
    {
        if (twin->eventInstance())
            twin->releaseEventInstance();
        markers.clear();
        RuntimeEventTest::TearDown();
    }
    Zevo::TimelineInstance& cursor() const { return twin->eventInstance()->timeline(); }

    // The sound system's own update timer runs the audition in real time: waits on the
    // timeline's playhead reports until the condition holds (at most about five seconds).
    bool waitUntil(const std::function<bool()>& done)
    {
        QSignalSpy reports(timeline, &RuntimeParameter::playheadPositionChanged);
        for (int i = 0; i < 200 && !done(); ++i)
            reports.wait(25);
        return done();
    }
    // Waits until the latest cursor record is a new one at `position`; `before` receives the
    // record seen last before it.
    bool waitForJumpTo(uint32_t position, Zevo::CursorRecord* before)
    {
        Zevo::CursorRecord seen = cursor().latestCursorRecord();
        return waitUntil([&] {
            const Zevo::CursorRecord& now = cursor().latestCursorRecord();
            if (now.time != seen.time && now.position == position) {
                *before = seen;
                return true;
            }
            seen = now;
            return false;
        });
    }

    MarkerTwins markers;
};

} // namespace

TEST_F(RuntimeMarkerPlaybackTest, ASustainPointHoldsUntilAKeyOff)
{
    make<RuntimeSustainPoint>(2.0); // content beyond the first point
    auto* point = make<RuntimeSustainPoint>(0.2);
    ASSERT_TRUE(point->isValid());
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([this] { return cursor().isSustaining(); }));
    // The cursor holds from the point's exact sample on.
    EXPECT_EQ(cursor().latestCursorRecord().type, uint32_t(Zevo::CursorRecord::Sustain));
    EXPECT_EQ(cursor().latestCursorRecord().position, 9600u);
    // A tenth of a second later it still holds.
    Zevo::ChannelGroup* master = nullptr;
    ASSERT_EQ(sound->system()->getMasterChannelGroup(&master), ZEVO_OK);
    const auto clock = [master] {
        unsigned long long now = 0;
        master->getDSPClock(&now, nullptr);
        return now;
    };
    const unsigned long long heldFrom = clock();
    ASSERT_TRUE(waitUntil([&] { return clock() > heldFrom + 4800; }));
    EXPECT_TRUE(cursor().isSustaining()) << "held while time goes on";
    EXPECT_LE(cursor().getPosition(), 9600u);
    EXPECT_EQ(state(), Zevo::PlaybackState_Playing);

    twin->keyOff();
    ASSERT_TRUE(waitUntil([this] { return cursor().getPosition() > 9600; })) << "released, the cursor runs on";
}

TEST_F(RuntimeMarkerPlaybackTest, ALoopRegionJumpsBackOnTheExactSample)
{
    make<RuntimeSustainPoint>(2.0); // content beyond the loop
    auto* loop = make<RuntimeLoopRegion>(0.1, 0.2);
    ASSERT_TRUE(loop->isValid());
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Zevo::CursorRecord before;
        ASSERT_TRUE(waitForJumpTo(4800, &before));
        const Zevo::CursorRecord& jump = cursor().latestCursorRecord();
        // The jump happens at the clock the region's end (14400) plays on the record before it.
        EXPECT_EQ(jump.time, cursor().clockForPosition(14400, before.time, before.position));
        EXPECT_LE(cursor().getPosition(), 14400u);
    }

    // With the chance at 0 the region no longer loops: the cursor runs past its end.
    loop->setTriggerProbabilityEnabled(true);
    loop->setTriggerProbability(0.0f);
    ASSERT_TRUE(waitUntil([this] { return cursor().getPosition() > 14400; }));
}

TEST_F(RuntimeMarkerPlaybackTest, ATransitionMarkerJumpsToItsDestination)
{
    make<RuntimeSustainPoint>(2.0);
    auto* destination = make<RuntimeNamedMarker>(0.05);
    auto* marker = make<RuntimeTransitionMarker>(0.3);
    marker->mDestination.setTarget(destination);
    ASSERT_TRUE(marker->isValid());
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    Zevo::CursorRecord before;
    ASSERT_TRUE(waitForJumpTo(2400, &before));
    EXPECT_EQ(cursor().latestCursorRecord().time, cursor().clockForPosition(14400, before.time, before.position));

    // Without its destination the marker is gone from the timeline: no more jumps.
    destination->setHeldInvalid(true);
    EXPECT_FALSE(marker->isValid());
    ASSERT_TRUE(waitUntil([this] { return cursor().getPosition() > 14400; }));
}
