// Timeline positions that land inside a sample instrument part-way, set before the event starts or while it
// plays: a looping sound lands in the pass that covers the position, however many passes in, and a one-shot
// sound at the matching frame; placed itself or as the entry of a multi instrument, in PCM and in ZADPCM
// sample data.
#include "playback_test_support.h"
#include "sample_bank_support.h"
#include "vqzbank.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// Not a whole number of the waveform's 2000-frame period: a position that lands in the wrong pass is heard at
/// the wrong phase.
const uint32_t kFrames = 25000;

struct PositionCase
{
    const char* name;
    int format;
    /// The sound loops over a region of four passes; otherwise it plays once over a region of its length.
    bool looping;
    /// Set before the start, or this many updates after it.
    int setAfter;
    /// Timeline samples into the region.
    uint32_t position;
    /// The region holds a multi instrument whose one entry plays the sound, instead of the sound's instrument.
    bool multi = false;
};

class TimelinePositionIntoSamples : public ::testing::TestWithParam<PositionCase>
{
};

struct Rendered
{
    std::vector<float> left;
    /// The event's clock when the position was set (0: before the start).
    unsigned long long setClock = 0;
    int block = 0;
};

/// The event of the case's bank played once, its timeline set to `position` before the start (`setAfter` -1) or
/// that many updates after it.
void render(const PositionCase& c, int setAfter, uint32_t position, Rendered* out)
{
    PlaybackRuntime runtime(48000);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(c.multi ? 2 : 1, false);
    spec.frames = kFrames;
    spec.format = c.format;
    spec.playlists = c.multi;
    ASSERT_TRUE(runtime.loadBank(spec));
    out->block = runtime.blockLength();
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
    TimelineEntry& placed = timeline->mTimeLockedInstruments[0];
    placed.length = c.looping ? 4 * kFrames : kFrames;
    // The multi instrument's entry is the sound's second instrument.
    const ZEVO_GUID sound = c.multi ? SampleBankTest::extraInstrumentId(0, 1) : placed.instrument;
    if (c.multi)
        placed.instrument = SampleBankTest::multiId(0);
    lookup->get<WaveformInstrumentModel>(sound)->mLoopCount = c.looping ? -1 : 0;

    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
    runtime.update(2);
    if (setAfter < 0) {
        ASSERT_EQ(instance->setTimelinePosition(position), ZEVO_OK);
    }
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(setAfter < 0 ? 0 : setAfter);
    if (setAfter >= 0) {
        out->setClock = instance->clock();
        ASSERT_EQ(instance->setTimelinePosition(position), ZEVO_OK);
    }
    for (int i = 0; i < 400 && !instance->isStopped(); i++)
        runtime.update();
    EXPECT_TRUE(instance->isStopped()) << "the event ends by itself";
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
    out->left = runtime.finish();
}

// Measured against the same event played from its start: what is heard from the position on is that event's
// rest, frame for frame, counted back from where both end.
TEST_P(TimelinePositionIntoSamples, TheRestOfTheRegionIsHeardFromThePosition)
{
    const PositionCase& c = GetParam();
    Rendered whole, moved;
    ASSERT_NO_FATAL_FAILURE(render(c, -1, 0, &whole));
    ASSERT_NO_FATAL_FAILURE(render(c, c.setAfter, c.position, &moved));
    const std::vector<long> wholeFound = onsets(whole.left, 200);
    const std::vector<long> found = onsets(moved.left, 200);
    ASSERT_EQ(wholeFound.size(), 1u);
    ASSERT_FALSE(found.empty()) << "the instrument is heard";
    const long wholeEnd = stretchEnd(whole.left, wholeFound[0], 200);
    const long end = stretchEnd(moved.left, found.back(), 200);
    ASSERT_GT(wholeEnd - wholeFound[0] + 1, (long)c.position);
    // The rest of the event after the position, as its whole playing has it.
    const long rest = wholeEnd - wholeFound[0] + 1 - (long)c.position;
    const int block = moved.block;
    if (c.setAfter < 0) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(end - found[0] + 1, rest) << "the rest of the event, from the position";
    } else {
        // The position takes effect within the update after the call.
        EXPECT_NEAR((double)end + 1, (double)(moved.setClock + rest), 2.0 * block) << "the rest after the call";
        EXPECT_EQ(stretchEnd(moved.left, found[0], 200), end) << "heard on without a break";
    }
    // Past the position's fade-in, frame for frame the whole playing's. (Set while playing, the position lands
    // within a few frames of the clock it was asked at: only its timing is measured.)
    if (c.setAfter >= 0)
        return;
    const long compared = rest - 64;
    ASSERT_GT(compared, 0);
    int mismatches = 0;
    for (long k = 0; k < compared; k++) {
        const float got = moved.left[(size_t)(end - k)], want = whole.left[(size_t)(wholeEnd - k)];
        if (fabsf(got - want) > 1e-6f && mismatches++ < 3)
            ADD_FAILURE() << k << " frames before the end: " << got << " against " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelinePositionIntoSamples,
    ::testing::Values(PositionCase { "LoopFirstPassBeforeStart", VQZBANK_FORMAT_PCM, true, -1, 10007 },
                      PositionCase { "LoopSecondPassBeforeStart", VQZBANK_FORMAT_PCM, true, -1, kFrames + 3001 },
                      PositionCase { "LoopLastPassBeforeStart", VQZBANK_FORMAT_PCM, true, -1, 3 * kFrames + 12345 },
                      PositionCase { "LoopPassBoundaryBeforeStart", VQZBANK_FORMAT_PCM, true, -1, 2 * kFrames },
                      PositionCase { "LoopSecondPassWhilePlaying", VQZBANK_FORMAT_PCM, true, 3, kFrames + 3001 },
                      PositionCase { "LoopLastPassWhilePlaying", VQZBANK_FORMAT_PCM, true, 2, 3 * kFrames + 12345 },
                      PositionCase { "OneShotBeforeStart", VQZBANK_FORMAT_PCM, false, -1, 12001 },
                      PositionCase { "AdpcmLoopSecondPassBeforeStart", VQZBANK_FORMAT_ZADPCM, true, -1, kFrames + 3001 },
                      PositionCase { "AdpcmLoopLastPassWhilePlaying", VQZBANK_FORMAT_ZADPCM, true, 2, 3 * kFrames + 12345 },
                      PositionCase { "AdpcmOneShotBeforeStart", VQZBANK_FORMAT_ZADPCM, false, -1, 12001 },
                      PositionCase { "MultiLoopThirdPassBeforeStart", VQZBANK_FORMAT_PCM, true, -1, 2 * kFrames + 777, true },
                      PositionCase { "MultiLoopSecondPassWhilePlaying", VQZBANK_FORMAT_PCM, true, 2, kFrames + 3001, true },
                      PositionCase { "AdpcmMultiLoopLastPassBeforeStart", VQZBANK_FORMAT_ZADPCM, true, -1, 3 * kFrames + 99, true }),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

} // namespace
