// Volume and pitch edits of an instrument reach its sound while it plays: the running channel takes the new
// gain or ratio at once, a pitch change moves where the sound ends by itself, and an instance that is gone
// no longer listens to its model. And which instances an instrument's polyphony counts.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_instrument.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <math.h>
#include <ostream>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

// One second of sound at 48 kHz.
const uint32_t kFrames = 48000;

ZEVO_GUID instrumentId() { return RuntimeTest::guid(2000 + 2); }

class PlayingInstrument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.loadEventBank(1, kFrames));
        model = runtime.manager()->models().lookup()->get<InstrumentModel>(instrumentId());
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &event), ZEVO_OK);
        ASSERT_EQ(event->loadSoundData(), ZEVO_OK);
        runtime.update(3);
        ASSERT_EQ(event->start(), ZEVO_OK);
        for (int i = 0; i < 200 && !channel(); i++)
            runtime.update();
        ASSERT_NE(channel(), nullptr) << "the sound plays";
        // A few blocks into the sound.
        runtime.update(4);
    }

    void TearDown() override
    {
        if (event) {
            EXPECT_EQ(event->release(), ZEVO_OK);
        }
    }

    SoundSourceInstrumentInstance* sound() const
    {
        return event->timelocked().count() == 1 ? static_cast<SoundSourceInstrumentInstance*>(event->timelocked().at(0))
                                                : nullptr;
    }
    Channel* channel() const { return sound() ? sound()->channel() : nullptr; }
    WaveformInstrumentHandle handle() const { return WaveformInstrumentHandle(instrumentId(), runtime.manager()->models().lookup()); }

    PlaybackRuntime runtime { 48000, false };
    InstrumentModel* model = nullptr;
    EventInstance* event = nullptr;
};

struct EditCase
{
    const char* name;
    bool pitch;
    float value;
    float volume;
    float ratio;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class InstrumentEdits : public PlayingInstrument, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(InstrumentEdits, ReachTheRunningChannel)
{
    const EditCase& c = GetParam();
    float before = 0.0f;
    ASSERT_EQ(channel()->getVolume(&before), ZEVO_OK);
    EXPECT_FLOAT_EQ(before, 1.0f);
    const unsigned long long naturalEnd = sound()->naturalEndClock();
    ASSERT_NE(naturalEnd, 0u);

    ASSERT_EQ(c.pitch ? handle().setPitch(c.value) : handle().setVolume(c.value), ZEVO_OK);
    Channel* playing = channel();
    ASSERT_NE(playing, nullptr) << "the same instance plays on";
    float volume = 0.0f, ratio = 0.0f;
    ASSERT_EQ(playing->getVolume(&volume), ZEVO_OK);
    ASSERT_EQ(playing->getPitch(&ratio), ZEVO_OK);
    EXPECT_NEAR(volume, c.volume, 1e-5);
    EXPECT_NEAR(ratio, c.ratio, 1e-6);

    // What is left of the sound now lasts 1 / ratio as long, from now.
    unsigned int position = 0;
    unsigned long long now = 0;
    ASSERT_EQ(playing->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(playing->getDSPClock(nullptr, &now), ZEVO_OK);
    ASSERT_LT(position, kFrames);
    const double left = double(kFrames - position) / c.ratio;
    if (c.pitch)
        EXPECT_NEAR(double(sound()->naturalEndClock()), double(now) + left, 1.0);
    else
        EXPECT_EQ(sound()->naturalEndClock(), naturalEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstrumentEdits,
                         ::testing::Values(EditCase { "Minus6Decibels", false, -6.0f, 0.5011872f, 1.0f },
                                           EditCase { "Minus80DecibelsIsSilent", false, -80.0f, 0.0f, 1.0f },
                                           EditCase { "OctaveUp", true, 12.0f, 1.0f, 2.0f },
                                           EditCase { "OctaveDown", true, -12.0f, 1.0f, 0.5f },
                                           EditCase { "SixtySemitonesClampAtFourOctaves", true, 60.0f, 1.0f, 16.0f }),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(PlayingInstrument, TheSoundEndsWhereItsNewPitchTakesIt)
{
    // An octave up halfway: the second half plays in a quarter second.
    for (int i = 0; i < 400; i++) {
        unsigned int position = 0;
        ASSERT_EQ(channel()->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        if (position >= kFrames / 2)
            break;
        runtime.update();
    }
    unsigned long long editClock = 0;
    ASSERT_EQ(channel()->getDSPClock(nullptr, &editClock), ZEVO_OK);
    ASSERT_EQ(handle().setPitch(12.0f), ZEVO_OK);
    const int block = runtime.blockLength();
    unsigned long long endedBy = 0;
    for (int i = 0; i < 400 && sound(); i++) {
        runtime.update();
        if (sound() && sound()->channel()) {
            ASSERT_EQ(sound()->channel()->getDSPClock(nullptr, &endedBy), ZEVO_OK);
        }
    }
    EXPECT_EQ(sound(), nullptr) << "the instance ended";
    // Its last update came about a quarter second later (the engine reports the end a block or two after
    // it), not at the old end half a second later.
    EXPECT_GE(double(endedBy - editClock), kFrames / 4.0 - 2.0 * block);
    EXPECT_LE(double(endedBy - editClock), kFrames / 4.0 + 2.0 * block);
}

TEST_F(PlayingInstrument, AnInstanceThatIsGoneNoLongerListensToItsModel)
{
    EXPECT_EQ(model->mInstrumentObservers.count(), 1);
    ASSERT_EQ(event->stop(StopMode_Immediate, false), ZEVO_OK);
    for (int i = 0; i < 20 && sound(); i++)
        runtime.update();
    ASSERT_EQ(sound(), nullptr);
    EXPECT_EQ(model->mInstrumentObservers.count(), 0);
    EXPECT_EQ(handle().setVolume(-6.0f), ZEVO_OK);
    EXPECT_EQ(handle().setPitch(3.0f), ZEVO_OK);
}

// An instrument's polyphony counts the instances whose start an update of their manager has seen and that are
// neither cut nor playing a release stage: with a limit of 2, the oldest of two playing instances is cut to make
// room, a third that is only scheduled does not count, nor does one keyed off into its envelope's release.
TEST(InstrumentPolyphony, OnlyInstancesThatPlayCount)
{
    struct Case
    {
        const char* name;
        int limit;
        /// The first instance is keyed off (its pitch envelope then plays its release) before the check.
        bool firstReleasing;
        bool firstCut, secondCut;
    } cases[] = { { "two play, limit 2", 2, false, true, false },
                  { "two play and one is scheduled, limit 3", 3, false, false, false },
                  { "one plays and one releases, limit 2", 2, true, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
        spec.frames = kFrames;
        spec.modulatorKind = 0;
        PlaybackRuntime runtime(48000, false);
        ASSERT_TRUE(runtime.loadBank(spec) && runtime.holdWaveform(0));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        InstrumentModel* model = lookup->get<InstrumentModel>(instrumentId());
        ASSERT_NE(model, nullptr);
        static_cast<ADSRModulatorModel*>(lookup->get<ModulatorModel>(SampleBankTest::modulatorId(0)))->mReleaseTime = 0.5f;
        EventInstance* event = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &event), ZEVO_OK);
        ASSERT_EQ(event->start(), ZEVO_OK);
        runtime.update();
        InstrumentInstanceManager manager;
        manager.mOwner = event;
        manager.mCountsInstances = false;
        const unsigned long long now = event->clock();
        InstrumentInstance* played[3] = {};
        const unsigned long long starts[3] = { now + 100, now + 200, now + 24000 };
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(manager.scheduleInstrument(model, -1, starts[i], 0, 0, 0.0f, &played[i]), ZEVO_OK);
        // An update at a clock the first two have reached.
        ASSERT_EQ(manager.update(now + 1000), ZEVO_OK);
        ASSERT_EQ(manager.count(), 3);
        if (c.firstReleasing) {
            ASSERT_EQ(played[0]->stop(now + 1000, false), ZEVO_OK);
            ASSERT_TRUE(played[0]->isReleasing());
        }
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(played[i]->isPlayingOrStopping(), i == 1 || (i == 0 && !c.firstReleasing)) << i;
        ASSERT_EQ(manager.stopOldestForPolyphony(model->id(), now + 1000, c.limit), ZEVO_OK);
        EXPECT_EQ(played[0]->isCut(), c.firstCut);
        EXPECT_EQ(played[1]->isCut(), c.secondCut);
        EXPECT_FALSE(played[2]->isCut()) << "a scheduled instance is never the one stolen";
        ASSERT_EQ(manager.close(), ZEVO_OK);
        ASSERT_EQ(event->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(event->release(), ZEVO_OK);
        runtime.update(2);
    }
}

} // namespace
