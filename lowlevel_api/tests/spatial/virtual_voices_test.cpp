// Virtual voices: of 1,000 playing 3D voices only the 64 most important get the engine's real channels; the
// order follows priority and audibility, voices move both ways and keep their place in the sound.
#include "spatial_test_support.h"
#include "zevo_channel_capture.h"

#include "zevo_channel_real.h"
#include "zevo_output.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <set>

using namespace Zevo;
using namespace SpatialTest;

namespace {

bool isVirtual(ChannelI* voice)
{
    bool v = false;
    EXPECT_EQ(voice->isVirtual(&v), ZEVO_OK);
    return v;
}

// Distances are measured from a listener left at the origin, so the argument is also the voice's
// distance.
ZEVO_VECTOR ahead(float distance) { return vec(0.0f, 0.0f, distance); }

// 64 voices 1 to 4 units away, 936 voices 50 to 100 away, played in random order.
class ThousandVoices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first number caps the voices that can play at once, not the real channels, which the
        // tests expect to be 64.
        engine.start(ZEVO_SPEAKERMODE_STEREO, 1000, ZEVO_INIT_VOL0_BECOMES_VIRTUAL);
        engine.makeSound(std::vector<float>(48000, 0.1f));
        std::vector<int> order(1000);
        for (int i = 0; i < 1000; i++)
            order[(size_t)i] = i;
        // Shuffling keeps importance from following play order, so a sort that merely kept the
        // order of arrival would fail. The fixed seed repeats the same order on each run with the
        // same library.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        voices.assign(1000, nullptr);
        for (int i : order) {
            // Each voice is played paused so that its distances and position are set before the
            // un-pause first places it in the engine's order.
            ChannelI* voice = engine.play(true);
            ASSERT_NE(voice, nullptr);
            ASSERT_EQ(voice->set3DMinMaxDistance(1.0f, 10000.0f), ZEVO_OK);
            // Each divisor is one less than the size of its group, so the ends land exactly: voice
            // 0 is at 1, voice 63 at 4, voice 64 at 50 and voice 999 at 100. Voice 500 is about 73
            // away.
            const float distance = i < 64 ? 1.0f + (float)i * 3.0f / 63.0f : 50.0f + (float)(i - 64) * 50.0f / 935.0f;
            const ZEVO_VECTOR at = ahead(distance);
            ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
            ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
            // Stored by distance index and not by play order, so a higher index means a voice
            // farther away.
            voices[(size_t)i] = voice;
        }
    }
    std::set<ChannelI*> realVoices()
    {
        std::set<ChannelI*> real;
        for (ChannelI* voice : voices)
            if (!isVirtual(voice))
                real.insert(voice);
        return real;
    }
    Engine engine;
    std::vector<ChannelI*> voices;
};

TEST_F(ThousandVoices, TheSixtyFourMostImportantAreReal)
{
    engine.update(12);
    std::set<ChannelI*> real = realVoices();
    EXPECT_EQ(real.size(), 64u);
    for (int i = 0; i < 64; i++)
        EXPECT_TRUE(real.count(voices[(size_t)i])) << "near voice " << i << " is virtual";
    // The engine's order: most important first.
    int rank = 0;
    // The list is circular and its head carries no voice. Stopping at rank 64 keeps the walk short
    // of the head, as 1,000 voices are linked.
    for (LinkedListNode* n = engine.s->mChannelSortedHead.getNext(); rank < 64; n = n->getNext(), rank++)
        EXPECT_TRUE(real.count((ChannelI*)n->getData())) << rank;
}

TEST_F(ThousandVoices, FarVoiceBroughtCloseTurnsRealWithinTwoUpdates)
{
    engine.update(12);
    ChannelI* far = voices[500];
    // Voice 63, at distance 4, is the farthest of the near group and so the first to give up its
    // channel.
    ChannelI* quietestReal = voices[63];
    ASSERT_TRUE(isVirtual(far));
    ASSERT_FALSE(isVirtual(quietestReal));
    unsigned int before = 0;
    ASSERT_EQ(far->getPosition(&before, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    // Half a unit is nearer than any other voice, so this one has to displace a real voice.
    const ZEVO_VECTOR close = ahead(0.5f);
    ASSERT_EQ(far->set3DAttributes(&close, nullptr), ZEVO_OK);
    // Update 1 takes the quietest real voice's channel; the block it mixes runs the stop, and update 2 hands the
    // channel to the voice. No second voice is silenced meanwhile.
    engine.update();
    EXPECT_TRUE(isVirtual(far));
    // For this one update the channel is between owners: the old voice has lost it and the new one
    // does not have it yet, hence 63.
    EXPECT_EQ(realVoices().size(), 63u);
    engine.update();
    EXPECT_FALSE(isVirtual(far));
    EXPECT_TRUE(isVirtual(quietestReal));
    EXPECT_EQ(realVoices().size(), 64u);
    // It goes on from where its emulated channel had come, not from the start.
    unsigned int after = 0;
    ASSERT_EQ(far->getPosition(&after, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    // The position keeps counting while the voice is virtual, so it must have moved on. The upper
    // bound is half the 48,000-frame loop, which a jump to an unrelated place would probably
    // exceed.
    EXPECT_GT(after, before);
    EXPECT_LT(after, before + 24000u);
}

TEST_F(ThousandVoices, PriorityZeroBeatsAnyAudibility)
{
    engine.update(12);
    ChannelI* farthest = voices[999];
    ASSERT_TRUE(isVirtual(farthest));
    ASSERT_EQ(farthest->setPriority(0), ZEVO_OK);
    // setPriority moves the voice in the order at once, with no update in between; the real
    // channel itself only follows during the updates below.
    EXPECT_EQ(engine.s->mChannelSortedHead.getNext()->getData(), (void*)farthest);
    engine.update(3);
    EXPECT_FALSE(isVirtual(farthest));
    // The total is unchanged, so some other voice gave up its channel for this one.
    EXPECT_EQ(realVoices().size(), 64u);
}

TEST_F(ThousandVoices, ReturningVoiceKeepsItsSettings)
{
    engine.update(12);
    ChannelI* voice = voices[10];
    // Each setting is changed while the voice is real and then has to survive the move to an
    // emulated channel and back.
    ASSERT_EQ(voice->setVolume(0.9f, false), ZEVO_OK);
    ASSERT_EQ(voice->setPitch(1.5f), ZEVO_OK);
    ASSERT_EQ(voice->setLoopCount(3), ZEVO_OK);
    ASSERT_EQ(voice->setReverbProperties(1, 0.5f), ZEVO_OK);
    float frequency = 0.0f;
    ASSERT_EQ(voice->getFrequency(&frequency), ZEVO_OK);
    // Far away: it loses its real channel, plays on silently, and comes back.
    const ZEVO_VECTOR away = ahead(5000.0f);
    ASSERT_EQ(voice->set3DAttributes(&away, nullptr), ZEVO_OK);
    engine.update(3);
    ASSERT_TRUE(isVirtual(voice));
    unsigned int virtualPosition = 0;
    engine.update(4);
    // Read after four updates as a virtual voice, so the returning real channel has to start from
    // the advanced position and not from where the voice was when it left.
    ASSERT_EQ(voice->getPosition(&virtualPosition, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    const ZEVO_VECTOR back = ahead(1.0f);
    ASSERT_EQ(voice->set3DAttributes(&back, nullptr), ZEVO_OK);
    engine.update(3);
    ASSERT_FALSE(isVirtual(voice));
    unsigned int position = 0;
    ASSERT_EQ(voice->getPosition(&position, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GE(position, virtualPosition);
    EXPECT_LT(position, virtualPosition + 24000u);
    float volume = 0.0f, pitch = 0.0f, wet = 0.0f, nowFrequency = 0.0f;
    int loops = 0;
    EXPECT_EQ(voice->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(voice->getPitch(&pitch), ZEVO_OK);
    EXPECT_EQ(voice->getLoopCount(&loops), ZEVO_OK);
    EXPECT_EQ(voice->getReverbProperties(1, &wet), ZEVO_OK);
    EXPECT_EQ(voice->getFrequency(&nowFrequency), ZEVO_OK);
    // Exact comparison is intended: the settings must be carried over as they were stored, with no
    // rounding on the way.
    EXPECT_EQ(volume, 0.9f);
    EXPECT_EQ(pitch, 1.5f);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(wet, 0.5f);
    EXPECT_EQ(nowFrequency, frequency);
}

// A few voices on an engine with four real channels: the volume rule and its edge cases.
class VirtualRule : public ::testing::Test
{
protected:
    void start(unsigned int flags)
    {
        engine.start(ZEVO_SPEAKERMODE_STEREO, 16, flags);
        engine.makeSound(std::vector<float>(48000, 0.1f));
    }
    Engine engine;
};

TEST_F(VirtualRule, SilentVoiceGoesVirtualOnlyUnderTheFlagAndAfterTwoTicks)
{
    // The run without the flag is the control: the same silence must leave the voice real, which
    // ties the move to the flag and not to rank.
    for (unsigned int flags : { 0u, (unsigned int)ZEVO_INIT_VOL0_BECOMES_VIRTUAL }) {
        SCOPED_TRACE(flags);
        // Ends the engine of the previous pass so that start can build a fresh one; on the first
        // pass there is nothing to stop.
        engine.stop();
        start(flags);
        ChannelI* voice = engine.play();
        ASSERT_NE(voice, nullptr);
        engine.update(3); // the voice's fader has come up
        // Zero means that no move to virtual has been requested. It is checked after the fader has
        // come up, because a voice still rising from silence could look silent to the rule.
        EXPECT_EQ(voice->mVirtualRequestTick, 0u);
        ASSERT_EQ(voice->setVolume(0.0f, false), ZEVO_OK);
        engine.update(); // first request: only stamped
        EXPECT_FALSE(isVirtual(voice));
        engine.update(); // next mix tick: still only marked
        EXPECT_FALSE(isVirtual(voice));
        engine.update(); // two ticks on: moves
        EXPECT_EQ(isVirtual(voice), flags != 0);
        EXPECT_EQ((voice->mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL) != 0, flags != 0);
        // Audible again: the rule lets go and the engine's pass brings it back.
        ASSERT_EQ(voice->setVolume(1.0f, false), ZEVO_OK);
        engine.update(2);
        EXPECT_FALSE(isVirtual(voice));
        EXPECT_FALSE(voice->mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL);
    }
}

TEST_F(VirtualRule, MutedVoiceGoesVirtualAndReturnsWhenUnmuted)
{
    start(ZEVO_INIT_VOL0_BECOMES_VIRTUAL);
    ChannelI* voice = engine.play();
    engine.update();
    ASSERT_EQ(voice->setMute(true), ZEVO_OK);
    float audibility = 1.0f;
    // Mute shows in the audibility right away, before any update.
    ASSERT_EQ(voice->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f);
    // Four updates cover the wait of two ticks between the first request and the move.
    engine.update(4);
    EXPECT_TRUE(isVirtual(voice));
    ASSERT_EQ(voice->setMute(false), ZEVO_OK);
    engine.update(2);
    EXPECT_FALSE(isVirtual(voice));
}

TEST_F(VirtualRule, PriorityZeroAndAReverbPathKeepASilentVoiceReal)
{
    start(ZEVO_INIT_VOL0_BECOMES_VIRTUAL);
    ChannelI* first = engine.play();
    ASSERT_EQ(first->setPriority(0), ZEVO_OK);
    ASSERT_EQ(first->setVolume(0.0f, false), ZEVO_OK);
    ChannelI* occluded = engine.play();
    const ZEVO_VECTOR at = ahead(2.0f);
    ASSERT_EQ(occluded->set3DAttributes(&at, nullptr), ZEVO_OK);
    // The direct path is fully blocked and the reverb path fully open. Audibility then reads 0
    // although the voice can still feed reverb, so the rule cannot go by audibility alone.
    ASSERT_EQ(occluded->setOcclusion(1.0f, 0.0f), ZEVO_OK);
    engine.update(5);
    EXPECT_FALSE(isVirtual(first));
    EXPECT_FALSE(isVirtual(occluded));
    float audibility = 1.0f;
    ASSERT_EQ(occluded->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f);
    // With the reverb path closed too it goes.
    ASSERT_EQ(occluded->setOcclusion(1.0f, 1.0f), ZEVO_OK);
    engine.update(5);
    EXPECT_TRUE(isVirtual(occluded));
}

TEST_F(VirtualRule, OrderFollowsKeysAndTiesKeepTheirOrder)
{
    start(0);
    ChannelI* first = engine.play();
    ChannelI* second = engine.play();
    ChannelI* third = engine.play();
    engine.update(3);
    // Walks the circular list from the head until it comes back to the head, so the result runs
    // from most to least important.
    auto order = [this]() {
        std::vector<ChannelI*> seen;
        for (LinkedListNode* n = engine.s->mChannelSortedHead.getNext(); n != &engine.s->mChannelSortedHead;
             n = n->getNext())
            seen.push_back((ChannelI*)n->getData());
        return seen;
    };
    // Equal keys: whatever order they were placed in is kept from here on.
    std::vector<ChannelI*> placed = order();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(std::set<ChannelI*>(placed.begin(), placed.end()), (std::set<ChannelI*>{ first, second, third }));
    ChannelI* a = placed[0];
    ChannelI* b = placed[1];
    ChannelI* c = placed[2];
    // Three more passes over equal keys must not move anything; voices that swapped places on ties
    // could trade real channels for no reason.
    engine.update(3);
    EXPECT_EQ(order(), placed);
    ASSERT_EQ(a->setVolume(0.5f, false), ZEVO_OK);
    engine.update();
    // Only the changed voice moves, to the back; b and c still tie and keep their order.
    EXPECT_EQ(order(), (std::vector<ChannelI*>{ b, c, a }));
    // A smaller key is more important. The key is priority * 10001 minus the level in thousandths,
    // plus 10000: 1280128 - 500 + 10000 = 1289628, against 1289128 for the two voices at full
    // volume.
    EXPECT_EQ(a->mSortKey, 128 * 10001 - 500 + 10000);
    // A volume far above 1 does not wrap the key round: the voice is the most important of its priority.
    ASSERT_EQ(c->setVolume(1.0e6f, false), ZEVO_OK);
    engine.update();
    EXPECT_EQ(order().front(), c);
    // The level term stops at 10000, one less than the step between priorities, so loudness never
    // outranks priority: a silent voice of priority 128 has key 1290128, and the loudest of
    // priority 129 has 1290129.
    EXPECT_EQ(c->mSortKey, 128 * 10001 - 10000 + 10000);
    ASSERT_EQ(b->setPriority(200), ZEVO_OK);
    // Read without an update in between, as a priority change re-sorts the voice immediately.
    EXPECT_EQ(order().back(), b);
}

TEST_F(VirtualRule, VoiceNeverUnpausedIsNotOrderedUntilItsFirstUnpause)
{
    start(0);
    ChannelI* voice = engine.play(true);
    ASSERT_NE(voice, nullptr);
    const int key = voice->mSortKey;
    ASSERT_EQ(voice->setPriority(3), ZEVO_OK);
    // The new priority is stored but the key stays as it was, because a voice that has never been
    // un-paused has no place in the order yet.
    EXPECT_EQ(voice->mSortKey, key);
    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
    // The un-pause works out the key at once from the stored priority: 30003 - 1000 + 10000 =
    // 39003.
    EXPECT_EQ(voice->mSortKey, 3 * 10001 - 1000 + 10000);
}

} // namespace

namespace {

/// Peak of the frames `capture` holds past `from`.
float peakFrom(ZevoTest::ChannelCapture& capture, size_t from)
{
    std::lock_guard<std::mutex> hold(capture.lock);
    float peak = 0.0f;
    for (size_t i = from; i < capture.frames.size(); i++)
        peak = std::max(peak, std::fabs(capture.frames[i]));
    return peak;
}

// Marks a point in the capture; passing the count to peakFrom later limits the search to what was
// mixed after it.
size_t capturedCount(ZevoTest::ChannelCapture& capture)
{
    std::lock_guard<std::mutex> hold(capture.lock);
    return capture.frames.size();
}

unsigned int positionOf(ChannelI* voice)
{
    unsigned int position = 0;
    EXPECT_EQ(voice->getPosition(&position, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    return position;
}

} // namespace

// A voice paused for any number of updates, whatever the engine made of it meanwhile (a paused voice is silent
// and may go virtual), is heard again once un-paused, from where it paused; with and without the virtual rule,
// 2D and 3D, started paused or paused while playing.
TEST(PausedVoices, AnUnpausedVoiceIsHeardFromWhereItPaused)
{
    // The loops give 72 cases, each on its own engine. Pauses of 0 to 5 updates fall around the
    // two-tick wait of the virtual rule, while 30 and 100 leave the voice ample time to go
    // virtual.
    for (unsigned int flags : { 0u, (unsigned int)ZEVO_INIT_VOL0_BECOMES_VIRTUAL })
        for (bool is3D : { false, true })
            for (bool startedPaused : { true, false })
                for (int pausedUpdates : { 0, 1, 2, 3, 4, 5, 8, 30, 100 }) {
                    SCOPED_TRACE(testing::Message() << "flags " << flags << (is3D ? " 3D" : " 2D")
                                                    << (startedPaused ? " started paused" : " paused playing")
                                                    << ", paused " << pausedUpdates << " updates");
                    Engine engine;
                    engine.start(ZEVO_SPEAKERMODE_STEREO, 16, flags);
                    std::vector<float> sine(48000);
                    // At 1,000 Hz one cycle takes 48 samples, so the 48,000 samples hold whole
                    // cycles and the loop joins without a step.
                    for (size_t i = 0; i < sine.size(); i++)
                        sine[i] = 0.5f * std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0);
                    engine.makeSound(sine, is3D);
                    ChannelGroup* master = nullptr;
                    ASSERT_EQ(engine.system->getMasterChannelGroup(&master), ZEVO_OK);
                    ZevoTest::ChannelCapture capture;
                    // The tap sits on the master group, which the voice plays under as no group
                    // was given, so it captures what is really heard and not just what the voice
                    // reports.
                    DSP* tap = ZevoTest::ChannelCapture::add(engine.system, master, &capture);
                    ASSERT_NE(tap, nullptr);
                    ChannelI* voice = engine.play(startedPaused);
                    ASSERT_NE(voice, nullptr);
                    if (is3D) {
                        const ZEVO_VECTOR at = ahead(1.0f);
                        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
                    }
                    if (!startedPaused) {
                        engine.update(4);
                        ASSERT_GT(peakFrom(capture, 0), 0.1f) << "heard before the pause";
                        ASSERT_EQ(voice->setPaused(true), ZEVO_OK);
                    }
                    engine.update(1);
                    // Taken one update after the pause, so the place compared below is the one
                    // where the voice has come to rest.
                    const unsigned int pausedAt = positionOf(voice);
                    engine.update(pausedUpdates);
                    EXPECT_EQ(positionOf(voice), pausedAt) << "a paused voice keeps its place";
                    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
                    // Counted before the next update, so sound captured ahead of the pause cannot
                    // pass for sound after it.
                    const size_t from = capturedCount(capture);
                    engine.update(4);
                    // Each flag starts at the opposite of the expected value, so one that is never
                    // written fails.
                    bool playing = false, paused = true, isVirtualNow = true;
                    ASSERT_EQ(voice->isPlaying(&playing), ZEVO_OK);
                    ASSERT_EQ(voice->getPaused(&paused), ZEVO_OK);
                    ASSERT_EQ(voice->isVirtual(&isVirtualNow), ZEVO_OK);
                    EXPECT_TRUE(playing);
                    EXPECT_FALSE(paused);
                    EXPECT_FALSE(isVirtualNow);
                    EXPECT_GT(peakFrom(capture, from), 0.1f) << "heard after the un-pause";
                    const unsigned int now = positionOf(voice);
                    EXPECT_GT(now, pausedAt);
                    unsigned int block = 0;
                    int blocks = 0;
                    ASSERT_EQ(engine.system->getDSPBufferSize(&block, &blocks), ZEVO_OK);
                    // Four updates mix four blocks and the fifth is slack. With blocks of 1,024
                    // frames the voice may be at most 5,120 frames past its pause, so a voice that
                    // ran on through a long pause is caught.
                    EXPECT_LE(now, pausedAt + 5u * block) << "goes on from where it paused";
                    // The capture is declared after the engine and so is destroyed first. The tap
                    // has to leave the group before that, or it would outlive the buffer it writes
                    // to.
                    ASSERT_EQ(master->removeDSP(tap), ZEVO_OK);
                    ASSERT_EQ(tap->release(), ZEVO_OK);
                }
}
