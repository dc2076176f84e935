// Markers heard in the audition. A sound of generated noise (every stretch of it unlike any other)
// lies on the event's timeline; where the cursor jumps, what is heard jumps with it to the sample.
// A loop region plays its end and goes on at its start; a transition marker goes on at its
// destination; a sustain point holds what follows it until the key-off.
#include "AuditionWavTestSupport.h"

#include "RuntimeMarkerTestSupport.h"
#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Runtime/RuntimeTransitionMarker.h"

namespace {

using namespace audition_wav;

const double kSeconds = 0.5;
// A sound that goes on elsewhere fades in over its first 64 frames; after them it plays its
// source sample for sample.
const long kDeclick = 64;
const int kFrames = int(kSeconds * kRate);

// Reproducible noise in [-0.4, 0.4].
std::vector<float> noise()
{
    std::vector<float> samples(size_t(kFrames), 0.0f);
    quint32 state = 12345u;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.8f;
    }
    return samples;
}

class RuntimeMarkerAudioTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        source = noise();
        file = generatedAudioFile(QStringLiteral("noise.wav"), kFrames, [this](int frame) { return source[size_t(frame)]; });
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kSeconds, file), nullptr);
    }
    void TearDown() override
    {
        markers.clear();
        AuditionWavTest::TearDown();
    }

    template <typename T> T* marker(double position, double length = 0.0)
    {
        return markers.make<T>(event, timeline, position, length);
    }

    // Plays the event for `seconds` of output, then stops it; `keyOffAfter` seconds in (when not
    // negative) the event gets a key-off.
    void playFor(double seconds, double keyOffAfter = -1.0)
    {
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(sound->system()->getMasterChannelGroup(&master), ZEVO_OK);
        const auto clock = [master] {
            unsigned long long now = 0;
            master->getDSPClock(&now, nullptr);
            return now;
        };
        twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; })) << state();
        const unsigned long long from = clock();
        const auto past = [&](double after) {
            return updateUntil([&] { return clock() > from + (unsigned long long)(after * kRate); }, 20000);
        };
        if (keyOffAfter >= 0.0) {
            ASSERT_TRUE(past(keyOffAfter));
            twin->keyOff();
        }
        ASSERT_TRUE(past(seconds));
        twin->stopImmediate();
        twin->releaseEventInstance();
        step(8);
    }

    // The first place from `from` on where what was heard is the source's stretch from `sourceFrame`
    // (at any level); -1 when it is nowhere. The sound may start late while its data loads, so the
    // test looks for what it needs rather than counting from the start.
    static long find(const std::vector<float>& left, const std::vector<float>& source, long sourceFrame, long frames,
        long from, double* gain)
    {
        for (long at = from; at + frames <= long(left.size()); ++at) {
            if (std::fabs(left[size_t(at)]) < 1e-3f)
                continue;
            double residual = 1.0;
            fit(left, at, source, sourceFrame, frames, gain, &residual);
            if (*gain > 0.1 && residual < 1e-4)
                return at;
        }
        return -1;
    }

    // The heard stretch from `heardFrame` against the source from `sourceFrame`.
    void expectPlays(const std::vector<float>& left, long heardFrame, long sourceFrame, long frames, double gain)
    {
        ASSERT_LE(heardFrame + frames, long(left.size()));
        double g = 0.0, residual = 1.0;
        fit(left, heardFrame, source, sourceFrame, frames, &g, &residual);
        EXPECT_NEAR(g, gain, 1e-3) << "heard " << heardFrame << " against source " << sourceFrame;
        EXPECT_LT(residual, 1e-4) << "heard " << heardFrame << " against source " << sourceFrame;
    }

    // What was heard goes on at `to` where the source reaches `from`, twice over.
    void expectJumpsTwice(const std::vector<float>& left, long from, long to)
    {
        long after = 0;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            double gain = 0.0;
            const long reached = find(left, source, from - 512, 512, after, &gain);
            ASSERT_GE(reached, 0) << "the frames before the jump are heard";
            expectPlays(left, reached + 512 + kDeclick, to + kDeclick, 512, gain);
            after = reached + 512;
        }
    }

    std::vector<float> source;
    AudioFile* file = nullptr;
    MarkerTwins markers;
};

} // namespace

TEST_F(RuntimeMarkerAudioTest, ALoopRegionLoopsOnTheExactSample)
{
    // From 0.1 s (4800) to its end at 0.3 s (14400).
    ASSERT_TRUE(marker<RuntimeLoopRegion>(0.1, 0.2)->isValid());
    ASSERT_NO_FATAL_FAILURE(playFor(0.8));
    // The last frames before the region's end, then its start: twice round.
    expectJumpsTwice(heard().channel(0), 14400, 4800);
}

TEST_F(RuntimeMarkerAudioTest, ATransitionMarkerGoesOnAtItsDestination)
{
    auto* destination = marker<RuntimeNamedMarker>(0.05);
    auto* jump = marker<RuntimeTransitionMarker>(0.3);
    jump->mDestination.setTarget(destination);
    ASSERT_TRUE(jump->isValid());
    ASSERT_NO_FATAL_FAILURE(playFor(0.8));
    // The marker at 0.3 s (14400) goes on at 0.05 s (2400); the second time round too.
    expectJumpsTwice(heard().channel(0), 14400, 2400);
}

TEST_F(RuntimeMarkerAudioTest, ASustainPointHoldsWhatFollowsItUntilTheKeyOff)
{
    // The noise ends at 0.5 s; the cursor holds at 0.6 s; a tone follows at 0.65 s.
    AudioFile* toneFile = generatedAudioFile(QStringLiteral("tone.wav"), kRate / 5,
        [](int frame) { return 0.5 * std::sin(2.0 * M_PI * 480.0 * frame / kRate); });
    ASSERT_NE(toneFile, nullptr);
    ASSERT_NE(placeSingleSound(0.65, 0.2, toneFile), nullptr);
    ASSERT_TRUE(marker<RuntimeSustainPoint>(0.6)->isValid());
    // Held for a second, then released.
    ASSERT_NO_FATAL_FAILURE(playFor(2.0, 1.6));
    const std::vector<float> left = heard().channel(0);
    double gain = 0.0;
    const long noiseEnd = find(left, source, kFrames - 512, 512, 0, &gain);
    ASSERT_GE(noiseEnd, 0) << "the noise plays to its end";
    const long tone = firstSound(left, size_t(noiseEnd + 512 + kRate / 100), 1e-2f);
    ASSERT_GE(tone, 0) << "the tone plays after the key-off";
    // Without the hold the tone would follow the noise's end after 0.15 s; held, a second later.
    const double gap = double(tone - (noiseEnd + 512)) / kRate;
    EXPECT_GT(gap, 0.15 + 0.9);
    EXPECT_LT(gap, 0.15 + 1.2);
    EXPECT_GT(rms(left, tone + kRate / 50, kRate / 20), 0.1);
}
