// Named-marker and beat callbacks of a playing timeline: the beat grid of each tempo marker (4/4 and 6/8 at
// 120, rounding at 70), each callback delivered in the update whose clock reaches its position, markers before
// beats at one position, the callback mask, tempo markers without a usable grid, and markers moved after they
// were planned.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

struct Heard
{
    uint32_t type;
    std::string name;
    int32_t bar, beat, position;
    float tempo;
    /// The event's clock when the callback came.
    unsigned long long clock;
};

/// Records marker and beat callbacks with their parameters; wants only the types in `mask`.
struct MarkerRecorder : EventInstance::CallbackInterface
{
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override
    {
        if (type == EventCallback_TimelineMarker) {
            const TimelineMarkerProperties* p = static_cast<const TimelineMarkerProperties*>(parameter);
            heard.push_back({ type, p->name, 0, 0, p->position, 0.0f, instance->clock() });
        } else if (type == EventCallback_TimelineBeat) {
            const TimelineBeatProperties* p = static_cast<const TimelineBeatProperties*>(parameter);
            heard.push_back({ type, "", p->bar, p->beat, p->position, p->tempo, instance->clock() });
        }
        return ZEVO_OK;
    }
    uint32_t callbackMask() const override { return mask; }
    uint32_t mask = 0xFFFFFFFFu;
    std::vector<Heard> heard;
};

struct TempoSpec
{
    uint32_t position;
    float tempo;
    uint32_t upper, lower;
};

struct MarkerSpec
{
    uint32_t position;
    const char* name;
};

/// An event whose timeline lasts `length` samples, with the given tempo and named markers.
class MarkerEvent
{
public:
    MarkerEvent(uint32_t length, std::vector<TempoSpec> tempos, std::vector<MarkerSpec> markers)
    {
        ok = runtime.loadEventBank(1, 4800);
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = ok ? lookup->get<EventModel>(eventId(0)) : nullptr;
        timeline = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
        ok = ok && timeline;
        if (!ok)
            return;
        // A silent placement carries the timeline to its length.
        timeline->mTimeLockedInstruments[0].length = length;
        for (const TempoSpec& t : tempos) {
            TempoMarker marker;
            marker.mPosition = t.position;
            marker.mTempo = t.tempo;
            marker.mTimeSignature = { t.upper, t.lower };
            ok = ok && timeline->mTempoMarkers.add(marker) == ZEVO_OK;
        }
        for (size_t i = 0; i < markers.size(); i++) {
            NamedMarker* marker = poolNew<NamedMarker>(ZEVO_SRC, __LINE__);
            ok = ok && marker && marker->mName.assign(markers[i].name) == ZEVO_OK;
            if (!marker)
                return;
            marker->mID = RuntimeTest::guid(600 + (uint32_t)i);
            marker->mPosition = markers[i].position;
            ok = ok && timeline->mNamedMarkers.add(marker) == ZEVO_OK;
        }
    }
    ZEVO_RESULT start()
    {
        ZEVO_CHECK_RESULT(runtime.playback()->createEventInstance(eventId(0), &instance));
        ZEVO_CHECK_RESULT(instance->setCallbackInterface(&recorder));
        ZEVO_RESULT result = instance->start();
        origin = instance->timeline().originClock();
        return result;
    }
    void playFor(int updates) { runtime.update(updates); }
    /// Every callback came in the first update whose clock reached the clock of its position.
    void expectOnTime(uint32_t positionSamples, const Heard& h)
    {
        const unsigned long long due = origin + positionSamples;
        EXPECT_GE(h.clock, due);
        EXPECT_LT(h.clock, due + (unsigned long long)runtime.blockLength() + 1);
    }

    PlaybackRuntime runtime { 48000, false };
    TimelineModel* timeline = nullptr;
    EventInstance* instance = nullptr;
    MarkerRecorder recorder;
    unsigned long long origin = 0;
    bool ok = false;
};

TEST(TimelineBeats, BeatsFollowTheGridOfTheirTempoMarker)
{
    struct Case
    {
        const char* name;
        TempoSpec tempo;
        /// Expected beat positions (timeline samples) and (bar, beat) of the first six beats.
        std::vector<uint32_t> positions;
        std::vector<std::pair<int, int>> bars;
    } cases[] = {
        { "4/4 at 120", { 0, 120.0f, 4, 4 }, { 0, 24000, 48000, 72000, 96000, 120000 },
          { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 }, { 2, 2 } } },
        { "6/8 at 120", { 0, 120.0f, 6, 8 }, { 0, 12000, 24000, 36000, 48000, 60000 },
          { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 1, 6 } } },
        // Each beat is rounded from the marker's position: 41142.857 and 82285.714 become 41143 and 82286.
        { "4/4 at 70", { 0, 70.0f, 4, 4 }, { 0, 41143, 82286, 123429, 164571, 205714 },
          { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 }, { 2, 2 } } },
        { "from a marker at 1000", { 1000, 120.0f, 4, 4 }, { 1000, 25000, 49000, 73000, 97000, 121000 },
          { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 1 }, { 2, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerEvent e(c.positions.back() + 100, { c.tempo }, {});
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.start(), ZEVO_OK);
        e.playFor((int)(c.positions.back() / (uint32_t)e.runtime.blockLength()) + 4);
        ASSERT_GE(e.recorder.heard.size(), c.positions.size());
        for (size_t i = 0; i < c.positions.size(); i++) {
            SCOPED_TRACE(i);
            const Heard& h = e.recorder.heard[i];
            EXPECT_EQ(h.type, (uint32_t)EventCallback_TimelineBeat);
            EXPECT_EQ(h.position, (int32_t)(c.positions[i] / 48));
            EXPECT_EQ(std::make_pair(h.bar, h.beat), c.bars[i]);
            EXPECT_EQ(h.tempo, c.tempo.tempo);
            e.expectOnTime(c.positions[i], h);
        }
    }
}

// At one position the named marker comes before the beat; an empty name gives no callback; positions are
// truncated milliseconds (47 gives 0, 48 gives 1).
TEST(TimelineMarkers, MarkersComeBeforeBeatsAndEmptyNamesAreSilent)
{
    MarkerEvent e(30000, { { 24000, 120.0f, 4, 4 } },
                  { { 24000, "drop" }, { 47, "early" }, { 48, "one" }, { 5000, "" } });
    ASSERT_TRUE(e.ok);
    ASSERT_EQ(e.start(), ZEVO_OK);
    e.playFor(40);
    ASSERT_EQ(e.recorder.heard.size(), 4u);
    EXPECT_EQ(e.recorder.heard[0].name, "early");
    EXPECT_EQ(e.recorder.heard[0].position, 0);
    EXPECT_EQ(e.recorder.heard[1].name, "one");
    EXPECT_EQ(e.recorder.heard[1].position, 1);
    EXPECT_EQ(e.recorder.heard[2].name, "drop");
    EXPECT_EQ(e.recorder.heard[3].type, (uint32_t)EventCallback_TimelineBeat);
    EXPECT_EQ(e.recorder.heard[3].position, 500);
    e.expectOnTime(24000, e.recorder.heard[2]);
}

// Without the beat bit in the mask nothing is planned for beats; without the marker bit nothing for markers.
TEST(TimelineMarkers, TheCallbackMaskDecidesWhatIsPlanned)
{
    struct Case
    {
        uint32_t mask;
        size_t markers, beats;
    } cases[] = { { EventCallback_TimelineMarker, 1, 0 }, { EventCallback_TimelineBeat, 0, 2 }, { 0, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        MarkerEvent e(30000, { { 0, 120.0f, 4, 4 } }, { { 100, "m" } });
        ASSERT_TRUE(e.ok);
        e.recorder.mask = c.mask;
        ASSERT_EQ(e.start(), ZEVO_OK);
        if (c.mask == 0) {
            EXPECT_EQ(e.instance->timeline().pendingMarkerCount(), 0);
        }
        e.playFor(40);
        size_t markers = 0, beats = 0;
        for (const Heard& h : e.recorder.heard)
            (h.type == EventCallback_TimelineMarker ? markers : beats)++;
        EXPECT_EQ(markers, c.markers);
        EXPECT_EQ(beats, c.beats);
    }
}

// A tempo marker without a usable grid (tempo not above 0, lower signature outside 1..16, upper not above 0)
// fails the scheduling pass instead of looping backwards or dividing by zero.
TEST(TimelineBeats, ATempoMarkerWithoutAGridFailsThePass)
{
    const TempoSpec bad[] = { { 0, 0.0f, 4, 4 }, { 0, -60.0f, 4, 4 }, { 0, 120.0f, 4, 0 }, { 0, 120.0f, 4, 32 },
                              { 0, 120.0f, 0, 4 } };
    for (const TempoSpec& t : bad) {
        SCOPED_TRACE(t.tempo);
        MarkerEvent e(30000, { t }, {});
        ASSERT_TRUE(e.ok);
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(e.start(), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("tempoMarker.tempo() != 0.0f"));
        if (e.instance) {
            EXPECT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
            EXPECT_EQ(e.instance->destroy(), ZEVO_OK);
        }
    }
}

// A marker moved after its callback was planned is reported with a warning naming its old position, and a
// seek drops the callbacks planned beyond it.
TEST(TimelineMarkers, MovedMarkersWarnAndSeeksDropWhatLiesBeyond)
{
    {
        MarkerEvent e(60000, {}, { { 2000, "moved" } });
        ASSERT_TRUE(e.ok);
        ASSERT_EQ(e.start(), ZEVO_OK);
        ASSERT_EQ(e.instance->timeline().pendingMarkerCount(), 1);
        e.timeline->mNamedMarkers[0]->mPosition = 2500;
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        e.playFor(10);
        EXPECT_TRUE(e.recorder.heard.empty());
        EXPECT_TRUE(log.contains("Named marker at 2000 was not found (may have been deleted or moved in live update)"));
    }
    {
        MarkerEvent e(60000, { { 0, 120.0f, 4, 4 } }, {});
        ASSERT_TRUE(e.ok);
        e.instance = nullptr;
        ASSERT_EQ(e.start(), ZEVO_OK);
        e.playFor(3);
        ASSERT_EQ(e.recorder.heard.size(), 1u) << "the beat at 0";
        ASSERT_EQ(e.instance->timeline().setPosition(30000), ZEVO_OK);
        e.playFor(30);
        // The next beats are those after 30,000: 48,000 (beat 3) onwards, counted from the tempo marker.
        ASSERT_GE(e.recorder.heard.size(), 2u);
        EXPECT_EQ(e.recorder.heard[1].position, 1000);
        EXPECT_EQ(std::make_pair(e.recorder.heard[1].bar, e.recorder.heard[1].beat), std::make_pair(1, 3));
    }
}

} // namespace
