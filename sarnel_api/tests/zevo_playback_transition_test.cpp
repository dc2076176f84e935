// Timeline scheduling heard through the WAV writer: sustain points hold the cursor until a key-off, transition
// markers and regions jump to their destination marker (by priority, chance, parameter condition and
// quantisation), and endless instantaneous transitions are cut short by the hang guard.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <math.h>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

const uint32_t kSecond = 48000;

/// A transition marker (start == end) or region to `destination`.
struct TransitionSpec
{
    uint32_t start, end;
    int destination;
    float chance = 100.0f;
    bool immediate = false;
    Quantization quantization = { 0, 0 };
    /// Parameter condition on the sheet parameter: [minimum, maximum] (none when minimum > maximum).
    float minimum = 1.0f, maximum = 0.0f;
    /// A transition timeline of this length (0: a direct jump) with its lead-in and lead-out, holding one
    /// placement of its own at `ownAt`.
    uint32_t length = 0, leadIn = 0, leadOut = 0, ownAt = 0;
    /// A flat lead-in curve of this gain on the event's master track (negative: none).
    float leadInGain = -1.0f;
};

struct TransitionCase
{
    const char* name;
    /// Positions of the placements of instruments 0, 1, 2 ... (4,800 samples each).
    std::vector<uint32_t> placements;
    /// Named marker positions; destinations index them.
    std::vector<uint32_t> markers;
    std::vector<TransitionSpec> transitions;
    std::vector<uint32_t> sustainPoints;
    /// Key-off after this many updates (0: none); the parameter value set before the start.
    int keyOffAfter;
    float parameter;
    /// Expected onsets relative to the first, in timeline samples; -1 stands for the clock of the key-off's
    /// resume plus what follows (given in `afterKeyOff`).
    std::vector<long> expected;
    uint32_t afterKeyOff = 0;
};

class TransitionPlayback : public ::testing::TestWithParam<TransitionCase>
{
};

/// Renders the event of a case; `origin` receives the clock of position 0, `resume` that of the key-off's resume.
void renderCase(const TransitionCase& c, std::vector<float>* out, unsigned long long* originOut,
                unsigned long long* resumeOut,
                const std::function<void(int update, EventInstance* instance)>& during = nullptr)
{
    std::vector<float>& left = *out;
    unsigned long long& origin = *originOut;
    unsigned long long& resume = *resumeOut;
    {
        PlaybackRuntime runtime(48000);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec((int)c.placements.size() + 2, true);
        const float leadInGain = c.transitions.empty() ? -1.0f : c.transitions[0].leadInGain;
        spec.leadCurveValue = leadInGain;
        ASSERT_TRUE(runtime.loadBank(spec));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        event->mSchedulingMode = 1;
        TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
        timeline->mTimeLockedInstruments.clear();
        // Every instrument plays on the master track, which the lead curves name.
        lookup->get<InstrumentModel>(RuntimeTest::guid(2000 + 2))->mOutput = event->masterTrack();
        for (int k = 1; k < spec.instrumentsPerEvent; k++)
            lookup->get<InstrumentModel>(SampleBankTest::extraInstrumentId(0, k))->mOutput = event->masterTrack();
        // Instrument 1 sits on the sheet; the timeline places instrument 0, then 2, 3 ...
        TimelineEntry first = { RuntimeTest::guid(2000 + 2), c.placements[0], 4800 };
        ASSERT_EQ(timeline->mTimeLockedInstruments.add(first), ZEVO_OK);
        for (size_t i = 1; i < c.placements.size(); i++)
            ASSERT_EQ(timeline->mTimeLockedInstruments.add(
                          TimelineEntry { SampleBankTest::extraInstrumentId(0, (int)i + 1), c.placements[i], 4800 }),
                      ZEVO_OK);
        // The sheet's range [2, 4] is left by the parameter values used here, so only the timeline sounds.
        std::vector<ZEVO_GUID> markerIds;
        for (size_t i = 0; i < c.markers.size(); i++) {
            NamedMarker* marker = poolNew<NamedMarker>(ZEVO_SRC, __LINE__);
            ASSERT_NE(marker, nullptr);
            marker->mID = RuntimeTest::guid(700 + (uint32_t)i);
            ASSERT_EQ(marker->mName.assign(("m" + std::to_string(i)).c_str()), ZEVO_OK);
            marker->mPosition = c.markers[i];
            ASSERT_EQ(timeline->mNamedMarkers.add(marker), ZEVO_OK);
            markerIds.push_back(marker->mID);
        }
        for (size_t i = 0; i < c.transitions.size(); i++) {
            const TransitionSpec& t = c.transitions[i];
            TransitionRegion* region = poolNew<TransitionRegion>(ZEVO_SRC, __LINE__, RuntimeTest::guid(800 + (uint32_t)i));
            ASSERT_NE(region, nullptr);
            region->mStart = t.start;
            region->mEnd = t.end;
            region->mDestination = markerIds[(size_t)t.destination];
            region->mTransitionChance = t.chance;
            region->mAllowImmediateTransitions = t.immediate ? 1 : 0;
            region->mQuantization = t.quantization;
            region->mLength = t.length;
            region->mLeadInLength = t.leadIn;
            region->mLeadOutLength = t.leadOut;
            if (t.leadInGain >= 0.0f) {
                TransitionCurve* curve = poolNew<TransitionCurve>(ZEVO_SRC, __LINE__);
                ASSERT_NE(curve, nullptr);
                curve->mNode.setData(curve);
                curve->mTarget = event->masterTrack();
                curve->mCurve = SampleBankTest::leadCurveId(0);
                region->mLeadInCurves.addTail(&curve->mNode);
            }
            if (t.length > 0) {
                ASSERT_EQ(region->mTimeLockedInstruments.add(TimelineEntry {
                              SampleBankTest::extraInstrumentId(0, (int)c.placements.size() + 1), t.ownAt, 4800 }),
                          ZEVO_OK);
            }
            if (t.minimum <= t.maximum) {
                ASSERT_EQ(region->mConditions.add(ParameterCondition { SampleBankTest::sheetParameterId(0), t.minimum,
                                                                       t.maximum }),
                          ZEVO_OK);
            }
            timeline->appendTransitionRegion(region);
        }
        if (!c.transitions.empty() && c.transitions[0].quantization.unit != 0) {
            TempoMarker marker;
            marker.mTempo = 120.0f;
            ASSERT_EQ(timeline->mTempoMarkers.add(marker), ZEVO_OK);
        }
        for (uint32_t s : c.sustainPoints)
            ASSERT_EQ(timeline->mSustainPoints.add(s), ZEVO_OK);

        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        runtime.playback()->seedRandom(77);
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
        ASSERT_NE(parameter, nullptr);
        ASSERT_EQ(parameter->setUserValue(c.parameter), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        origin = instance->timeline().originClock();
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 600 && runtime.playback()->eventInstanceCount() > 0; i++) {
            if (c.keyOffAfter && i == c.keyOffAfter) {
                EXPECT_TRUE(instance->timeline().isSustaining());
                EXPECT_EQ(instance->publicState(), PublicState_Sustaining);
                ASSERT_EQ(instance->timeline().keyOff(), ZEVO_OK);
                resume = instance->timeline().latestCursorRecord().time;
                EXPECT_FALSE(instance->timeline().isSustaining());
            }
            if (during)
                during(i, instance);
            runtime.update();
        }
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "the event ends by itself";
        left = runtime.finish();
    }
}

TEST_P(TransitionPlayback, PlacementsSoundWhereTheCursorTakesThem)
{
    const TransitionCase& c = GetParam();
    std::vector<float> left;
    unsigned long long origin = 0, resume = 0;
    renderCase(c, &left, &origin, &resume);
    if (HasFatalFailure())
        return;
    std::vector<long> found = onsets(left, 200);
    ASSERT_FALSE(found.empty());
    std::vector<long> relative;
    for (long f : found)
        relative.push_back(f - found[0]);
    std::vector<long> expected;
    for (long e : c.expected)
        expected.push_back(e == -1 ? (long)(resume - origin) + (long)c.afterKeyOff : e);
    EXPECT_EQ(relative, expected);
}

TransitionSpec marker(uint32_t at, int destination)
{
    TransitionSpec t { at, at, destination };
    return t;
}

TransitionSpec region(uint32_t start, uint32_t end, int destination)
{
    TransitionSpec t { start, end, destination };
    return t;
}

TransitionSpec withChance(TransitionSpec t, float chance)
{
    t.chance = chance;
    return t;
}

TransitionSpec withCondition(TransitionSpec t, float minimum, float maximum)
{
    t.minimum = minimum;
    t.maximum = maximum;
    return t;
}

/// A marker at 0.5 s whose transition timeline of 20,000 samples plays its own placement at 10,000.
TransitionSpec withTimeline(uint32_t leadIn, uint32_t leadOut)
{
    TransitionSpec t { kSecond / 2, kSecond / 2, 0 };
    t.length = 20000;
    t.leadIn = leadIn;
    t.leadOut = leadOut;
    t.ownAt = 10000;
    return t;
}

TransitionSpec quantised(TransitionSpec t)
{
    t.quantization = Quantization { 1, 1 };
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionPlayback,
    ::testing::Values(
        TransitionCase { "NoTransition", { 0, kSecond, 2 * kSecond }, {}, {}, {}, 0, 0.0f,
                         { 0, (long)kSecond, 2 * (long)kSecond } },
        // A marker at 0.5 s jumps to 2 s: the placement at 1 s is skipped, the one at 2 s sounds at 0.5 s.
        TransitionCase { "MarkerJumpsAhead", { 0, kSecond, 2 * kSecond }, { 2 * kSecond }, { marker(kSecond / 2, 0) },
                         {}, 0, 0.0f, { 0, (long)kSecond / 2 } },
        TransitionCase { "ChanceZeroNeverJumps", { 0, kSecond, 2 * kSecond }, { 2 * kSecond },
                         { withChance(marker(kSecond / 2, 0), 0.0f) }, {}, 0, 0.0f,
                         { 0, (long)kSecond, 2 * (long)kSecond } },
        // Two markers at the same place: the first in priority order decides.
        TransitionCase { "PriorityOrderDecides", { 0, kSecond, 2 * kSecond }, { 2 * kSecond, kSecond },
                         { marker(kSecond / 2, 1), marker(kSecond / 2, 0) }, {}, 0, 0.0f,
                         { 0, (long)kSecond / 2, (long)kSecond + (long)kSecond / 2 } },
        // A region held by a condition on the parameter: outside its range nothing happens.
        TransitionCase { "ConditionNotMet", { 0, kSecond, 2 * kSecond }, { 2 * kSecond },
                         { withCondition(region(kSecond / 2, kSecond / 2 + 4800, 0), 5.0f, 6.0f) }, {}, 0, 1.0f,
                         { 0, (long)kSecond, 2 * (long)kSecond } },
        TransitionCase { "ConditionMet", { 0, kSecond, 2 * kSecond }, { 2 * kSecond },
                         { withCondition(region(kSecond / 2, kSecond / 2 + 4800, 0), 5.0f, 6.0f) }, {}, 0, 5.5f,
                         { 0, (long)kSecond / 2 } },
        // A quantised region over [1.5 s, 3 s) jumps on the first bar inside it (2 s, at 120 beats per minute).
        TransitionCase { "QuantisedRegionJumpsOnTheBar", { 0, 5 * kSecond / 2, 5 * kSecond }, { 5 * kSecond },
                         { quantised(region(3 * kSecond / 2, 3 * kSecond, 0)) }, {}, 0, 0.0f,
                         { 0, 2 * (long)kSecond } },
        // A transition timeline plays its own content from 0.5 s, then the destination (1.5 s) at its end.
        TransitionCase { "TransitionTimelineThenDestination", { 0, 26000, 3 * kSecond / 2 }, { 3 * kSecond / 2 },
                         { withTimeline(0, 0) }, {}, 0, 0.0f, { 0, 34000, 44000 } },
        // With a lead-in the source plays on for its length: the placement at 26,000 is heard.
        TransitionCase { "LeadInKeepsTheSourcePlaying", { 0, 26000, 3 * kSecond / 2 }, { 3 * kSecond / 2 },
                         { withTimeline(4800, 0) }, {}, 0, 0.0f, { 0, 26000, 34000, 44000 } },
        // With a lead-out the destination starts that much earlier, so that its marker plays at the end.
        TransitionCase { "LeadOutStartsTheDestinationEarly", { 0, 26000, 3 * kSecond / 2 }, { 3 * kSecond / 2 },
                         { withTimeline(0, 4800) }, {}, 0, 0.0f, { 0, 34000, 39200 } },
        // A sustain point at 0.5 s holds the cursor until the key-off; the placement at 1 s then follows.
        TransitionCase { "SustainHoldsUntilKeyOff", { 0, kSecond }, {}, {}, { kSecond / 2 }, 60, 0.0f, { 0, -1 },
                         kSecond / 2 },
        // A sustain point and a marker at one place: the sustain point wins, the marker is taken after it.
        TransitionCase { "SustainBeforeTransition", { 0, kSecond, 2 * kSecond }, { 2 * kSecond },
                         { [] {
                             TransitionSpec t = marker(kSecond / 2, 0);
                             t.immediate = true;
                             return t;
                         }() },
                         { kSecond / 2 }, 60, 0.0f, { 0, -1 }, 0 }),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// A lead-in curve on the master track sets the gain of the source while it plays on: a flat curve of 0 silences
// the source placement reached during the lead-in (after the engine's first volume ramp), one of 0.5 halves it.
TEST(TransitionLeadCurves, TheLeadInCurveSetsTheSourcesGain)
{
    std::vector<double> peaks;
    for (float gain : { 1.0f, 0.5f, 0.0f }) {
        SCOPED_TRACE(gain);
        TransitionSpec t = withTimeline(4800, 0);
        t.leadInGain = gain;
        TransitionCase c { "lead", { 0, 26000, 3 * kSecond / 2 }, { 3 * kSecond / 2 }, { t }, {}, 0, 0.0f, {} };
        std::vector<float> left;
        unsigned long long origin = 0, resume = 0;
        renderCase(c, &left, &origin, &resume);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<long> found = onsets(left, 200);
        ASSERT_FALSE(found.empty());
        // The source placement sounds from 26,000 until the lead-in ends at 28,800.
        const long from = found[0] + 26000 + 256, to = found[0] + 28800 - 16;
        double peak = 0.0;
        for (long i = from; i < to; i++)
            peak = std::max(peak, (double)fabsf(left[(size_t)i]));
        peaks.push_back(peak);
    }
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_GT(peaks[0], 0.01);
    EXPECT_NEAR(peaks[1], peaks[0] * 0.5, peaks[0] * 0.01);
    EXPECT_EQ(peaks[2], 0.0);
}

// The tool's transition cursor: a seek into a transition timeline (never taken by itself here, its chance is 0)
// plays its own placement, then the destination, from the given position on; the cursor query names the entry
// and its position there, and during the lead-out the reported position already runs through the destination.
TEST(TransitionCursor, SeekingIntoATransitionTimelinePlaysItFromThere)
{
    TransitionSpec t = withChance(withTimeline(0, 4800), 0.0f);
    TransitionCase c { "seek", { 0, 26000, 3 * kSecond / 2 }, { 3 * kSecond / 2 }, { t }, {}, 0, 0.0f, {} };
    const ZEVO_GUID entry = RuntimeTest::guid(800);
    unsigned long long seekClock = 0;
    std::vector<std::pair<unsigned long long, uint32_t>> cursors, positions;
    std::vector<ZEVO_GUID> reported;
    auto during = [&](int update, EventInstance* instance) {
        TimelineInstance& timeline = instance->timeline();
        if (update == 8) {
            EXPECT_EQ(timeline.setTransitionCursorPosition(RuntimeTest::guid(801), 100), ZEVO_ERR_INVALID_PARAM);
            ASSERT_EQ(timeline.setTransitionCursorPosition(entry, 7600), ZEVO_OK);
            seekClock = timeline.latestCursorRecord().time;
            EXPECT_EQ(timeline.latestCursorRecord().type, (uint32_t)CursorRecord::TransitionSeek);
            EXPECT_EQ(timeline.latestCursorRecord().position, kSecond / 2) << "the main position stands at the entry";
        }
        if (update > 8 && seekClock) {
            ZEVO_GUID id = NULL_GUID;
            uint32_t cursor = 0;
            ASSERT_EQ(timeline.getTransitionCursorPosition(&id, &cursor), ZEVO_OK);
            if (cursor) {
                reported.push_back(id);
                cursors.push_back({ instance->clock(), cursor });
                positions.push_back({ instance->clock(), timeline.getPosition() });
            }
        }
    };
    std::vector<float> left;
    unsigned long long origin = 0, resume = 0;
    renderCase(c, &left, &origin, &resume, during);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(seekClock, 0u);
    std::vector<long> found = onsets(left, 200);
    ASSERT_GE(found.size(), 1u);
    std::vector<long> relative;
    for (size_t i = 1; i < found.size(); i++)
        relative.push_back(found[i] - found[0] - (long)(seekClock - origin));
    // Own placement at 10,000 (2,400 after 7,600); the destination's lead-out of 4,800 begins at 15,200 (7,600
    // after the seek); the source placement at 26,000 is never reached.
    EXPECT_EQ(relative, (std::vector<long> { 2400, 7600 }));
    ASSERT_FALSE(cursors.empty());
    for (const ZEVO_GUID& id : reported)
        EXPECT_EQ(id, entry);
    for (size_t i = 0; i < cursors.size(); i++) {
        const unsigned long long elapsed = cursors[i].first - seekClock;
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(cursors[i].second, 7600 + elapsed);
        if (7600 + elapsed < 15200)
            EXPECT_EQ(positions[i].second, kSecond / 2);
        else
            EXPECT_EQ(positions[i].second, 3 * kSecond / 2 + (7600 + elapsed - 15200));
    }
    EXPECT_GT(7600 + (cursors.back().first - seekClock), 15200u) << "the lead-out was reached";
}

// A marker whose destination is itself, taken again and again at the same time, trips the hang guard once per
// pass: the warning names the 101 transitions and the destination, and the position holds still there.
TEST(TransitionHangGuard, InstantTransitionsStopAfterOneHundredAndOne)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank());
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
    NamedMarker* destination = poolNew<NamedMarker>(ZEVO_SRC, __LINE__);
    ASSERT_NE(destination, nullptr);
    destination->mID = RuntimeTest::guid(700);
    ASSERT_EQ(destination->mName.assign("loop"), ZEVO_OK);
    destination->mPosition = 2400;
    ASSERT_EQ(timeline->mNamedMarkers.add(destination), ZEVO_OK);
    TransitionRegion* region = poolNew<TransitionRegion>(ZEVO_SRC, __LINE__, RuntimeTest::guid(800));
    ASSERT_NE(region, nullptr);
    region->mStart = region->mEnd = 2400;
    region->mDestination = destination->mID;
    region->mAllowImmediateTransitions = 1;
    timeline->appendTransitionRegion(region);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    EXPECT_EQ(log.count("101 instantaneous transitions encountered; bailing out to avoid scheduler hang (last "
                        "transition was to 'loop')"),
              1);
    runtime.update(20);
    EXPECT_FALSE(instance->isStopped()) << "the loop keeps the event playing";
    EXPECT_EQ(instance->timeline().getPosition(), 2400u);
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
}

} // namespace
