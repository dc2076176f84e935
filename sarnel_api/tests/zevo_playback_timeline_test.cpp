// The timeline heard through the WAV writer: instruments placed at timeline positions (48,000 per second)
// start on the matching DSP clocks at the output rate, including those beyond the first look-ahead window,
// and a seek moves what plays to the new position, starting a region that holds it part-way.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <math.h>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

struct TimelineCase
{
    const char* name;
    int rate;
    /// Timeline positions of the two placements of the waveform (4,800 samples long).
    uint32_t first, second;
    /// Seek after this many updates to this position (0: no seek).
    int seekAfter;
    uint32_t seekTo;
    /// Region length of the second placement as a triggered instrument (0: timelocked like the first).
    uint32_t triggeredLength;
    /// Expected onsets relative to the first one, in ticks; -1 stands for the second placement heard after the
    /// seek: at the seek clock plus the distance from the seek position to the placement (at 48 kHz); -2 for
    /// a region that holds the seek position: from the seek clock on, after the first (silent) fade-in sample.
    std::vector<long> expected;
};

class TimelinePlayback : public ::testing::TestWithParam<TimelineCase>
{
};

TEST_P(TimelinePlayback, PlacementsSoundOnTheirClocks)
{
    const TimelineCase& c = GetParam();
    std::vector<float> left;
    unsigned long long origin = 0, seekClock = 0;
    {
        PlaybackRuntime runtime(c.rate);
        ASSERT_TRUE(runtime.loadEventBank(1, 4800, 2));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        event->mSchedulingMode = 1;
        TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
        ASSERT_EQ(timeline->mTimeLockedInstruments.count(), 1);
        TimelineEntry entry = timeline->mTimeLockedInstruments[0];
        timeline->mTimeLockedInstruments[0].start = c.first;
        // The second placement is another instrument playing the same waveform.
        entry.instrument = SampleBankTest::extraInstrumentId(0, 1);
        entry.start = c.second;
        if (c.triggeredLength) {
            entry.length = c.triggeredLength;
            ASSERT_EQ(timeline->mTriggeredInstruments.add(entry), ZEVO_OK);
        } else {
            ASSERT_EQ(timeline->mTimeLockedInstruments.add(entry), ZEVO_OK);
        }

        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
        runtime.update(3);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        origin = instance->timeline().originClock();
        for (int i = 0; i < 200 && !instance->isStopped(); i++) {
            if (c.seekAfter && i == c.seekAfter) {
                ASSERT_EQ(instance->timeline().setPosition(c.seekTo), ZEVO_OK);
                seekClock = instance->timeline().clockForPosition(c.seekTo);
                EXPECT_EQ(instance->timeline().getPosition(), c.seekTo);
            }
            runtime.update();
        }
        EXPECT_TRUE(instance->isStopped()) << "the event ends by itself";
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
        left = runtime.finish();
    }
    std::vector<long> found = onsets(left, 200);
    ASSERT_FALSE(found.empty());
    std::vector<long> relative;
    for (long f : found)
        relative.push_back(f - found[0]);
    std::vector<long> expected;
    for (long e : c.expected)
        if (e == -1)
            expected.push_back((long)(seekClock - origin) + (long)c.second - (long)c.seekTo);
        else if (e == -2)
            expected.push_back((long)(seekClock - origin) + 1);
        else
            expected.push_back(e);
    EXPECT_EQ(relative, expected);
    // The last stretch is the whole waveform (4,800 samples at 48 kHz), also when a triggered instrument's
    // region is shorter.
    long last = found.back();
    for (long i = found.back(); i < (long)left.size(); i++)
        if (fabsf(left[i]) > 1e-6f)
            last = i;
    if (c.expected.back() != -2) {
        EXPECT_EQ(last - found.back() + 1, (long)(4800ull * (unsigned)c.rate / 48000)) << "length of the last sound";
    }
    if (c.expected.back() == -2 && found.size() == 2) {
        // After the fade-in the region plays from the sample at the seek position on (the test tone of
        // waveform 0, panned from mono to stereo at -3 dB).
        const long seekStart = found[1] - 1;
        const uint32_t into = c.seekTo - c.second;
        for (long k = 64; k < 200; k++) {
            const long i = (long)into + k;
            const double tone = (double)(int16_t)((int)((i * 37) % 2000) - 1000) / 32768.0 * sqrt(0.5);
            ASSERT_NEAR(left[seekStart + k], tone, 1e-5) << "frame " << k << " after the seek";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelinePlayback,
    ::testing::Values(
        TimelineCase { "TwoPlacementsAt48k", 48000, 0, 48000, 0, 0, 0, { 0, 48000 } },
        TimelineCase { "TwoPlacementsAt44k", 44100, 0, 48000, 0, 0, 0, { 0, 44100 } },
        TimelineCase { "TriggeredPlaysToTheEndOfItsSound", 44100, 0, 48000, 0, 0, 480, { 0, 44100 } },
        TimelineCase { "OffsetPlacementsAt44k", 44100, 4800, 24000 + 7, 0, 0, 0, { 0, 17646 } },
        TimelineCase { "SeekForwardSkipsToTheSecond", 48000, 0, 96000, 5, 90000, 0, { 0, -1 } },
        TimelineCase { "SeekBackPlaysTheFirstAgain", 48000, 0, 96000, 5, 0, 0, { 0, -1 } },
        TimelineCase { "SeekIntoARegionStartsItPartWay", 48000, 0, 96000, 10, 96000 + 2400, 0, { 0, -2 } }),
    [](const ::testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

// A position set before the event plays (a game seeking right after start, while sample data still loads)
// is where playback begins: a placement before it is not heard, one after it is heard whole.
TEST(TimelineStart, APositionSetBeforeStartIsWherePlaybackBegins)
{
    std::vector<float> left;
    uint32_t firstPosition = 0;
    {
        PlaybackRuntime runtime(48000);
        ASSERT_TRUE(runtime.loadEventBank(1, 4800, 2));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
        TimelineEntry entry = timeline->mTimeLockedInstruments[0];
        entry.instrument = SampleBankTest::extraInstrumentId(0, 1);
        entry.start = 9600;
        ASSERT_EQ(timeline->mTimeLockedInstruments.add(entry), ZEVO_OK);

        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
        runtime.update(3);
        ASSERT_EQ(instance->setTimelinePosition(4800), ZEVO_OK);
        EXPECT_EQ(instance->timeline().getPosition(), 4800u);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        runtime.update();
        firstPosition = instance->timeline().getPosition();
        for (int i = 0; i < 200 && !instance->isStopped(); i++)
            runtime.update();
        EXPECT_TRUE(instance->isStopped()) << "the event ends by itself";
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
        left = runtime.finish();
    }
    EXPECT_GE(firstPosition, 4800u);
    const std::vector<long> found = onsets(left, 200);
    ASSERT_EQ(found.size(), 1u) << "only the placement after the position is heard";
    EXPECT_EQ(stretchEnd(left, found[0], 200) - found[0] + 1, 4800) << "and it is heard whole";
}

struct EarlyClockCase
{
    const char* name;
    /// Timeline position of the region (its sound is a one-second waveform, the region twice as long).
    uint32_t placement;
    /// Updates run after the start before the position is set (-1: set before the start).
    int setAfter;
    uint32_t position;
};

class EarlyClockRegion : public ::testing::TestWithParam<EarlyClockCase>
{
};

// A region entered part-way while the mixer clock is still smaller than the distance back to the region's
// start (the first moments of a runtime): the sound plays from the matching offset, so what is heard is the
// rest of the waveform from that position on.
TEST_P(EarlyClockRegion, PlaysFromThePositionItWasEnteredAt)
{
    const EarlyClockCase& c = GetParam();
    const uint32_t frames = 48000;
    const uint32_t into = c.position - c.placement;
    std::vector<float> left;
    {
        PlaybackRuntime runtime(48000);
        ASSERT_TRUE(runtime.loadEventBank(1, frames, 1));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
        // The region outlasts its sound: the sound ends with its waveform, wherever it started.
        timeline->mTimeLockedInstruments[0].start = c.placement;
        timeline->mTimeLockedInstruments[0].length = 2 * frames;

        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
        runtime.update(2);
        if (c.setAfter < 0) {
            ASSERT_EQ(instance->setTimelinePosition(c.position), ZEVO_OK);
        }
        ASSERT_EQ(instance->start(), ZEVO_OK);
        for (int i = 0; i < c.setAfter; i++)
            runtime.update();
        if (c.setAfter >= 0) {
            ASSERT_EQ(instance->timeline().setPosition(c.position), ZEVO_OK);
        }
        ASSERT_LT(instance->timeline().clockForPosition(c.position), (unsigned long long)into)
            << "the region's start lies before clock 0";
        for (int i = 0; i < 200 && !instance->isStopped(); i++)
            runtime.update();
        EXPECT_TRUE(instance->isStopped()) << "the event ends by itself";
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
        left = runtime.finish();
    }
    const std::vector<long> found = onsets(left, 200);
    ASSERT_EQ(found.size(), 1u) << "nothing is heard before the position is set";
    // Counted back from the waveform's last frame, which ends the sound: the first frame heard is the
    // position's, and every frame after the fade-in is the waveform's.
    const long end = stretchEnd(left, found[0], 200);
    EXPECT_EQ((long)frames - 1 - (end - found[0]), (long)into) << "waveform frame of the first sample heard";
    for (long n = found[0] + 64; n < found[0] + 400; n++) {
        const long i = (long)frames - 1 - (end - n);
        const double tone = (double)(int16_t)((int)((i * 37) % 2000) - 1000) / 32768.0 * sqrt(0.5);
        ASSERT_NEAR(left[n], tone, 1e-5) << "output sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyClockRegion,
                         ::testing::Values(EarlyClockCase { "SetBeforeTheStart", 0, -1, 24000 },
                                           EarlyClockCase { "SeekRightAfterTheStart", 10000, 1, 10000 + 30001 },
                                           EarlyClockCase { "SeekNearTheSoundsEnd", 10000, 2, 10000 + 47003 }),
                         [](const ::testing::TestParamInfo<EarlyClockCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

struct TriggerCase
{
    const char* name;
    int rate;
    float chance;
    float delayMinimum, delayMaximum;
};

class TriggerRules : public ::testing::TestWithParam<TriggerCase>
{
};

// Twelve placements of the waveform, 0.2 s apart: each is heard when its chance draw hits, shifted by its
// drawn delay, with draws taken in placement order from the seeded generator.
TEST_P(TriggerRules, ChanceAndDelayFollowTheSeededDraws)
{
    const TriggerCase& c = GetParam();
    const int count = 12;
    const uint32_t spacing = 9600, seed = 4242;
    std::vector<float> left;
    unsigned long long origin = 0;
    {
        PlaybackRuntime runtime(c.rate);
        ASSERT_TRUE(runtime.loadEventBank(1, 4800, count));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        event->mSchedulingMode = 1;
        TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
        TimelineEntry entry = timeline->mTimeLockedInstruments[0];
        for (int i = 0; i < count; i++) {
            if (i > 0) {
                entry.instrument = SampleBankTest::extraInstrumentId(0, i);
                entry.start = (uint32_t)i * spacing;
                ASSERT_EQ(timeline->mTimeLockedInstruments.add(entry), ZEVO_OK);
            }
            InstrumentModel* instrument = lookup->get<InstrumentModel>(entry.instrument);
            ASSERT_NE(instrument, nullptr);
            instrument->mTriggerChance = c.chance;
            instrument->mTriggerDelayMinimum = c.delayMinimum;
            instrument->mTriggerDelayMaximum = c.delayMaximum;
        }
        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        runtime.playback()->seedRandom(seed);
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        origin = instance->timeline().originClock();
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 200 && runtime.playback()->eventInstanceCount() > 0; i++)
            runtime.update();
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
        left = runtime.finish();
    }
    // The expected onsets, relative to position 0's clock.
    ReferenceDraws draws(seed);
    std::vector<long> expected;
    for (int i = 0; i < count; i++) {
        if (c.chance < 100.0f && draws.next(0.0f, 100.0f) > c.chance)
            continue;
        uint32_t position = (uint32_t)i * spacing;
        if (c.delayMaximum > 0.0f)
            position += (uint32_t)(draws.next(c.delayMinimum, c.delayMaximum) * 48000.0f * 0.001f);
        expected.push_back((long)((unsigned long long)position * (unsigned)c.rate / 48000));
    }
    std::vector<long> found = onsets(left, 200);
    ASSERT_FALSE(expected.empty()) << "the seed must let something through";
    ASSERT_EQ(found.size(), expected.size());
    const long lead = found[0] - expected[0] - (long)origin;
    for (size_t i = 0; i < found.size(); i++)
        EXPECT_EQ(found[i] - (long)origin - lead, expected[i]) << "placement " << i;
    EXPECT_GE(lead, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerRules,
                         ::testing::Values(TriggerCase { "Certain", 48000, 100.0f, 0.0f, 0.0f },
                                           TriggerCase { "HalfChance", 48000, 50.0f, 0.0f, 0.0f },
                                           TriggerCase { "RareChance", 44100, 20.0f, 0.0f, 0.0f },
                                           TriggerCase { "FixedDelay", 48000, 100.0f, 10.0f, 10.0f },
                                           TriggerCase { "DrawnDelayAt44k", 44100, 100.0f, 5.0f, 40.0f },
                                           TriggerCase { "ChanceThenDelay", 48000, 60.0f, 0.0f, 30.0f }),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
