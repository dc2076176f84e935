// Modulators on a playing instrument's pitch: the ADSR envelope over its segments (zero-length ones
// included), a key-off that releases from the value reached and holds the event until the release is over, a
// random offset drawn at each start within its amount, the envelope follower reading its side-chain's level, and
// a manager that is keyed off starting nothing new; a random modulator's range on a volume and on an elevation.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_manager_models.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_dspi.h"
#include "zevo_factories.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_modulator.h"
#include "zevo_playbacksystem.h"
#include "zevo_waveform_instance.h"

#include <gtest/gtest.h>

#include <math.h>
#include <set>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// A runtime whose event plays one second of its waveform with a modulator of `kind` (none for -1) on the
/// instrument's pitch, or on its master track's pitch.
struct ModulatedEvent
{
    explicit ModulatedEvent(int kind, bool onMasterTrack = false, uint32_t property = 1)
    {
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
        spec.frames = 48000;
        spec.modulatorKind = kind;
        spec.modulateMasterTrack = onMasterTrack;
        spec.modulatedProperty = property;
        ok = runtime.loadBank(spec) && runtime.holdWaveform(0);
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        modulator = ok ? lookup->get<ModulatorModel>(SampleBankTest::modulatorId(0)) : nullptr;
        ok = ok && modulator;
    }
    ADSRModulatorModel* adsr() const { return static_cast<ADSRModulatorModel*>(modulator); }
    ZEVO_RESULT create()
    {
        ZEVO_CHECK_RESULT(runtime.playback()->createEventInstance(eventId(0), &instance));
        return ZEVO_TRACE(instance->start());
    }
    InstrumentInstance* instrument() const
    {
        return instance && instance->timelocked().count() > 0 ? instance->timelocked().at(0) : nullptr;
    }
    /// Seconds since the instrument's start, by its modulators' clock, and the pitch offset in semitones.
    float elapsed() const
    {
        const ModulatorManager& m = instrument()->modulators();
        return m.mCurrentClock > m.mStartClock ? (float)(m.mCurrentClock - m.mStartClock) / 48000.0f : 0.0f;
    }
    float semitones() const { return 12.0f * log2f(instrument()->pitchRatio()); }
    /// The same for a modulator of the event's: seconds by the event's modulators' clock, the master track's
    /// pitch property.
    float eventElapsed() const
    {
        const ModulatorManager& m = instance->modulators();
        return m.mCurrentClock > m.mStartClock ? (float)(m.mCurrentClock - m.mStartClock) / 48000.0f : 0.0f;
    }
    float trackSemitones() const { return 12.0f * log2f(instance->masterTrack()->mPitchPropertyRatio); }

    PlaybackRuntime runtime { 48000, false };
    ModulatorModel* modulator = nullptr;
    EventInstance* instance = nullptr;
    bool ok = false;
};

/// The envelope before key-off with linear segments, written out from its definition.
float envelope(float x, float a, float h, float d, float initial, float peak, float sustain)
{
    if (x < a)
        return initial + (peak - initial) * (x / a);
    if (x < a + h)
        return peak;
    if (x >= a + h + d)
        return sustain;
    return peak + (sustain - peak) * ((x - a - h) / d);
}

TEST(ADSRModulator, FollowsItsSegmentsOnThePitch)
{
    struct Case
    {
        const char* name;
        float attack, hold, decay;
        /// The value at the start, in semitones.
        float first;
    } cases[] = { { "all segments", 0.1f, 0.05f, 0.1f, -12.0f },
                  { "no attack starts at the peak", 0.0f, 0.05f, 0.1f, 12.0f },
                  { "no attack, hold or decay starts at the sustain", 0.0f, 0.0f, 0.0f, 6.0f },
                  { "no decay jumps to the sustain after the hold", 0.1f, 0.05f, 0.0f, -12.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulatedEvent e(0);
        ASSERT_TRUE(e.ok);
        ADSRModulatorModel* m = e.adsr();
        m->mInitial = -12.0f;
        m->mPeak = 12.0f;
        m->mSustain = 6.0f;
        m->mAttackTime = c.attack;
        m->mHoldTime = c.hold;
        m->mDecayTime = c.decay;
        m->mReleaseTime = 0.2f;
        ASSERT_EQ(e.create(), ZEVO_OK);
        ASSERT_NE(e.instrument(), nullptr);
        EXPECT_NEAR(e.semitones(), c.first, 1e-3);
        int checked = 0;
        for (int i = 0; i < 30; i++) {
            e.runtime.update();
            const float x = e.elapsed();
            SCOPED_TRACE(x);
            EXPECT_NEAR(e.semitones(), envelope(x, c.attack, c.hold, c.decay, -12.0f, 12.0f, 6.0f), 1e-2);
            checked += x > 0.0f ? 1 : 0;
        }
        EXPECT_GT(checked, 20);
        EXPECT_NEAR(e.semitones(), 6.0f, 1e-3) << "the sustain holds";
        ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
    }
}

// A key-off during the attack releases from the value reached then, towards 0 (the pitch has no mapping), and
// the event plays until the release is over; without a release stage (-1) it stops at once.
TEST(ADSRModulator, KeyOffReleasesFromTheValueReachedAndHoldsTheEvent)
{
    struct Case
    {
        float release;
        bool holds;
    } cases[] = { { 0.2f, true }, { -1.0f, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        ModulatedEvent e(0);
        ASSERT_TRUE(e.ok);
        ADSRModulatorModel* m = e.adsr();
        m->mInitial = 0.0f;
        m->mPeak = 12.0f;
        m->mSustain = 12.0f;
        m->mAttackTime = 0.5f;
        m->mReleaseTime = c.release;
        ASSERT_EQ(e.create(), ZEVO_OK);
        e.runtime.update(5);
        InstrumentInstance* instrument = e.instrument();
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(instrument->modulators().anyNeedsRelease(), c.holds);
        ASSERT_EQ(e.instance->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
        const ModulatorManager& manager = instrument->modulators();
        ASSERT_TRUE(manager.isKeyedOff());
        const float keyOff = (float)(manager.mKeyOffClock - manager.mStartClock) / 48000.0f;
        instrument = nullptr; // it ends with its release
        const float reached = 12.0f * keyOff / 0.5f;
        int updates = 0;
        float last = reached;
        while (!e.instance->isStopped() && updates < 200) {
            e.runtime.update();
            updates++;
            if (e.instance->isStopped() || !c.holds || !e.instrument())
                continue;
            const float since = e.elapsed() - keyOff;
            if (since < 0.0f || since >= c.release)
                continue;
            SCOPED_TRACE(since);
            EXPECT_NEAR(e.semitones(), reached * (1.0f - since / c.release), 1e-2);
            EXPECT_LE(e.semitones(), last + 1e-3f) << "the release only falls";
            last = e.semitones();
        }
        EXPECT_TRUE(e.instance->isStopped());
        const int blocks = (int)(0.2f * 48000.0f / (float)e.runtime.blockLength());
        if (c.holds)
            EXPECT_GE(updates, blocks) << "the release is heard before the event stops";
        else
            EXPECT_LT(updates, 5);
        ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
    }
}

/// Piecewise-linear through `points` (clamped to the end points), from x to y or, `inverse`, from y to x.
float throughPoints(const std::vector<MappingPoint>& points, float v, bool inverse)
{
    auto in = [&](size_t i) { return inverse ? points[i].y : points[i].x; };
    auto out = [&](size_t i) { return inverse ? points[i].x : points[i].y; };
    if (v <= in(0))
        return out(0);
    for (size_t i = 1; i < points.size(); i++)
        if (v <= in(i))
            return out(i - 1) + (out(i) - out(i - 1)) * (v - in(i - 1)) / (in(i) - in(i - 1));
    return out(points.size() - 1);
}

// An ADSR envelope on an instrument's volume that sustains at -6 dB releases linearly in its target's input range,
// towards unmap(-80 dB) through the volume mapping (so the level falls along the mapping's segments and is silent
// at the release's end), or without a mapping towards a 0 dB offset. The level of each update follows that curve,
// and the written mix is the engine's own channel of the same sound at the curve's gains, sample for sample.
TEST(ADSRModulator, AVolumeReleaseFollowsTheMappingTowardsSilence)
{
    struct Case
    {
        const char* name;
        std::vector<MappingPoint> mapping;
        /// The level reached at the release's end.
        float endGain;
    } cases[] = { { "through a mapping with a knee, where -80 dB is not its input's lowest",
                    { { 0.0f, -96.0f }, { 0.2f, -80.0f }, { 0.6f, -20.0f }, { 1.0f, 0.0f } }, 0.0f },
                  { "without a mapping", {}, 1.0f } };
    const float sustain = -6.0f, release = 0.4f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(1, false);
        spec.frames = 96000;
        spec.modulatorKind = 0;
        spec.modulatedProperty = 0;
        spec.mapping = c.mapping;
        PlaybackRuntime runtime(48000);
        ASSERT_TRUE(runtime.loadBank(spec) && runtime.holdWaveform(0));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        ADSRModulatorModel* m = static_cast<ADSRModulatorModel*>(lookup->get<ModulatorModel>(SampleBankTest::modulatorId(0)));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->mUnitFlag, 1u) << "a volume's envelope is given in decibels";
        m->mInitial = m->mPeak = m->mSustain = sustain;
        m->mReleaseTime = release;
        const bool mapped = !c.mapping.empty();
        auto toInput = [&](float db) { return mapped ? throughPoints(c.mapping, db, true) : db; };
        auto toGain = [&](float input) {
            const float db = mapped ? throughPoints(c.mapping, input, false) : input;
            return db <= -80.0f ? 0.0f : powf(10.0f, db / 20.0f);
        };
        const float held = toInput(sustain), off = mapped ? toInput(-80.0f) : 0.0f;

        ChannelGroup* master = nullptr;
        ASSERT_EQ(runtime.playback()->mSystem->getMasterChannelGroup(&master), ZEVO_OK);
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        unsigned long long clock = 0;
        ASSERT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_EQ(instance->timelocked().count(), 1);
        InstrumentInstance* instrument = instance->timelocked().at(0);
        const unsigned long long startAhead = instrument->startClock() - clock;
        // One gain per mixer block, so that each sample shows the curve's value of its update.
        ASSERT_EQ(static_cast<SoundSourceInstrumentInstance*>(instrument)->channel()->setVolumeRamp(false), ZEVO_OK);
        EXPECT_NEAR(instrument->gain(), toGain(held), 1e-5);
        // The gain each update gives, as the curve says.
        std::vector<float> gains;
        for (int u = 0; u < 400 && !instance->isStopped(); u++) {
            if (u == 20) {
                ASSERT_EQ(instance->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
            }
            runtime.update();
            if (instance->timelocked().count() == 0)
                break;
            const ModulatorManager& clocks = instrument->modulators();
            const float elapsed = (float)(clocks.mCurrentClock - clocks.mStartClock) / 48000.0f;
            float value = held;
            if (clocks.isKeyedOff()) {
                const float since = elapsed - (float)(clocks.mKeyOffClock - clocks.mStartClock) / 48000.0f;
                value = since >= release ? off : since <= 0.0f ? held : held + (off - held) * (since / release);
            }
            gains.push_back(toGain(value));
            SCOPED_TRACE(elapsed);
            EXPECT_NEAR(instrument->gain(), gains.back(), 1e-5);
        }
        ASSERT_GT(gains.size(), 30u);
        EXPECT_EQ(gains.back(), c.endGain) << "the release has ended";
        const int releaseBlocks = (int)(release * 48000.0f / (float)runtime.blockLength());
        EXPECT_GE(gains.size(), 20u + (size_t)releaseBlocks) << "the release was heard out";
        for (int u = 0; u < 50 && !instance->isStopped(); u++)
            runtime.update();
        ASSERT_TRUE(instance->isStopped());
        ASSERT_EQ(instance->destroy(), ZEVO_OK);

        // The engine alone plays the sound as far ahead, its volume set before each update to that update's gain.
        runtime.update(20);
        Sound* sound = nullptr;
        ASSERT_EQ(runtime.mHeld[0]->playableSound(&sound), ZEVO_OK);
        Channel* reference = nullptr;
        ASSERT_EQ(runtime.playback()->mSystem->playSound(sound, master, true, &reference), ZEVO_OK);
        ASSERT_EQ(reference->setVolumeRamp(false), ZEVO_OK);
        ASSERT_EQ(reference->setVolume(toGain(held)), ZEVO_OK);
        ASSERT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
        ASSERT_EQ(reference->setDelay(clock + startAhead, 0, true), ZEVO_OK);
        ASSERT_EQ(reference->setPaused(false), ZEVO_OK);
        for (float gain : gains) {
            ASSERT_EQ(reference->setVolume(gain), ZEVO_OK);
            runtime.update();
        }
        ASSERT_EQ(reference->stop(), ZEVO_OK);
        runtime.update(20);
        const std::vector<float> left = runtime.finish();
        const std::vector<long> found = onsets(left, 4800);
        ASSERT_EQ(found.size(), 2u) << "the instrument and the engine's reference";
        const long length = stretchEnd(left, found[0], 4800) - found[0] + 1;
        EXPECT_EQ(stretchEnd(left, found[1], 4800) - found[1] + 1, length);
        int mismatched = 0;
        for (long i = 0; i < length; i++) {
            const float heard = left[(size_t)(found[0] + i)], wanted = left[(size_t)(found[1] + i)];
            if (fabsf(heard - wanted) > 1e-5f && mismatched++ < 5)
                ADD_FAILURE() << "frame " << i << ": " << heard << " against " << wanted;
        }
        EXPECT_EQ(mismatched, 0);
    }
}

// On the instrument's pitch and on the event's master track's (a modulator of the event's own), each start
// draws an offset within the amount and keeps it.
TEST(RandomModulator, DrawsAnOffsetWithinItsAmountAtEachStart)
{
    for (bool onMasterTrack : { false, true }) {
        SCOPED_TRACE(onMasterTrack ? "master track" : "instrument");
        ModulatedEvent e(1, onMasterTrack);
        ASSERT_TRUE(e.ok);
        static_cast<RandomModulatorModel*>(e.modulator)->mAmount = 20.0f;
        e.runtime.playback()->seedRandom(3);
        auto semitones = [&] { return onMasterTrack ? e.trackSemitones() : e.semitones(); };
        std::set<int> seen;
        for (int i = 0; i < 40; i++) {
            ASSERT_EQ(e.create(), ZEVO_OK);
            ASSERT_NE(e.instrument(), nullptr);
            const float offset = semitones();
            EXPECT_GE(offset, -10.0f - 1e-3f);
            EXPECT_LE(offset, 10.0f + 1e-3f);
            seen.insert((int)floorf(offset));
            e.runtime.update(2);
            EXPECT_FLOAT_EQ(semitones(), offset) << "drawn once per start";
            ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
            ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
            e.runtime.update();
        }
        EXPECT_GE(seen.size(), 12u) << "the draws spread over the range";
    }
}

// A random modulator's range follows its target: on a volume (given in decibels) an amount of 12 attenuates by
// up to 12 dB, never above the base; on an instrument's elevation offset an amount of 100 spans -50 to +50
// degrees with the sine of the angle spread evenly, so that more draws lie near the middle than an even spread
// of the angle gives (about 31 % within 10 degrees of it, against 20 %).
TEST(RandomModulator, TheRangeFollowsTheTarget)
{
    struct Case
    {
        const char* name;
        uint32_t property;
        float amount, low, high;
        /// The share of draws within 10 of the middle of the range, at least (0: not checked).
        float nearMiddle;
    } cases[] = { { "volume", 0, 12.0f, -12.0f, 0.0f, 0.0f }, { "elevation", 6, 100.0f, -50.0f, 50.0f, 0.25f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulatedEvent e(1, false, c.property);
        ASSERT_TRUE(e.ok);
        static_cast<RandomModulatorModel*>(e.modulator)->mAmount = c.amount;
        InstrumentModel* placed =
            e.runtime.manager()->models().lookup()->get<InstrumentModel>(RuntimeTest::guid(2000 + 2));
        ASSERT_NE(placed, nullptr);
        // An offset distance of 1 places the instrument, so that its elevation shows in its place.
        placed->m3DDistanceOffset = 1.0f;
        e.runtime.playback()->seedRandom(9);
        const int draws = c.nearMiddle > 0.0f ? 300 : 40;
        int middle = 0;
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < draws; i++) {
            ASSERT_EQ(e.create(), ZEVO_OK);
            InstrumentInstance* instrument = e.instrument();
            ASSERT_NE(instrument, nullptr);
            const float value = c.property == 0 ? 20.0f * log10f(instrument->gain())
                                                : asinf(instrument->offsetAttributes().position.y) * 180.0f / 3.14159265f;
            EXPECT_GE(value, c.low - 1e-3f);
            EXPECT_LE(value, c.high + 1e-3f);
            lowest = value < lowest ? value : lowest;
            highest = value > highest ? value : highest;
            middle += fabsf(value - (c.low + c.high) * 0.5f) <= 10.0f ? 1 : 0;
            ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
            ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
            e.runtime.update();
        }
        EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.2f) << "the draws reach near both ends";
        EXPECT_GT(highest, c.high - (c.high - c.low) * 0.2f);
        if (c.nearMiddle > 0.0f) {
            EXPECT_GE((float)middle / (float)draws, c.nearMiddle);
        }
    }
}

// A side-chain input without an effect instance is not usable: the follower outputs 0.
TEST(EnvelopeModulator, WithoutAUsableSideChainOutputsZero)
{
    ModulatedEvent e(2);
    ASSERT_TRUE(e.ok);
    EnvelopeModulatorModel* m = static_cast<EnvelopeModulatorModel*>(e.modulator);
    m->mAmount = 50.0f;
    ASSERT_EQ(m->mSideChainInputs.add(RuntimeTest::guid(77)), ZEVO_OK);
    ASSERT_EQ(e.create(), ZEVO_OK);
    e.runtime.update(4);
    ASSERT_NE(e.instrument(), nullptr);
    EXPECT_FLOAT_EQ(e.semitones(), 0.0f);
    ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
}

// The follower reads the output meter of a side-chain on the event's master track, which hears the event's
// waveform (peaks near -30 dB). With attack and release of 0 it stands at once where the level lies between
// the thresholds: above both gives the full amount, below both none; equal thresholds give the full amount at
// or above them and none below, never a division by zero. A disabled side-chain is not usable; a slow attack
// gets only part of the way in a few blocks.
TEST(EnvelopeModulator, TheSideChainsLevelBetweenTheThresholdsSetsTheAmount)
{
    enum Reach { None, Part, Full };
    struct Case
    {
        const char* name;
        float minimum, maximum;
        bool enabled;
        float attack;
        Reach reach;
    } cases[] = { { "above both", -80.0f, -79.0f, true, 0.0f, Full },   { "below both", -10.0f, 0.0f, true, 0.0f, None },
                  { "equal, above", -40.0f, -40.0f, true, 0.0f, Full }, { "equal, below", -20.0f, -20.0f, true, 0.0f, None },
                  { "disabled", -80.0f, -79.0f, false, 0.0f, None },    { "slow attack", -80.0f, -79.0f, true, 1000.0f, Part } };
    float fullSemitones = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModulatedEvent e(2);
        ASSERT_TRUE(e.ok);
        EnvelopeModulatorModel* m = static_cast<EnvelopeModulatorModel*>(e.modulator);
        // Small enough that the raised pitch leaves the waveform sounding throughout.
        m->mAmount = 10.0f;
        m->mThresholdMinimum = c.minimum;
        m->mThresholdMaximum = c.maximum;
        m->mAttackTime = c.attack;
        m->mReleaseTime = 0.0f;
        ManagerModels* models = &e.runtime.manager()->models();
        SideChainEffectModel* sideChain = nullptr;
        ASSERT_EQ(models->mSideChainEffectFactory->create(RuntimeTest::guid(78), &sideChain), ZEVO_OK);
        sideChain->mActive = c.enabled ? 1 : 0;
        BusModel* track = models->lookup()->get<BusModel>(models->lookup()->get<EventModel>(eventId(0))->masterTrack());
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->mPostFaderEffects.add(RuntimeTest::guid(78)), ZEVO_OK);
        ASSERT_EQ(m->mSideChainInputs.add(RuntimeTest::guid(78)), ZEVO_OK);
        ASSERT_EQ(e.create(), ZEVO_OK);
        e.runtime.update(4);
        ASSERT_NE(e.instrument(), nullptr);
        const float semitones = e.semitones();
        EXPECT_FALSE(std::isnan(semitones));
        if (c.reach == None) {
            EXPECT_FLOAT_EQ(semitones, 0.0f);
        } else if (c.reach == Part) {
            // A second's attack has covered a few blocks of it.
            EXPECT_GT(semitones, 0.0f);
            EXPECT_LT(semitones, fullSemitones * 0.5f);
        } else if (fullSemitones == 0.0f) {
            EXPECT_GT(fabsf(semitones), 0.5f) << "the full amount moves the pitch";
            fullSemitones = semitones;
        } else {
            EXPECT_FLOAT_EQ(semitones, fullSemitones);
        }
        ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
    }
}

// Modulators on the event's own tracks run on the event's clock: an envelope follows its segments from the
// event's start, and its key-off, when the event is released, holds the event until the release is over.
TEST(EventModulators, TheMasterTracksModulatorsFollowTheEvent)
{
    struct Case
    {
        float release;
        bool holds;
    } cases[] = { { 0.2f, true }, { -1.0f, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        ModulatedEvent e(0, true);
        ASSERT_TRUE(e.ok);
        ADSRModulatorModel* m = static_cast<ADSRModulatorModel*>(e.modulator);
        m->mInitial = -12.0f;
        m->mPeak = 12.0f;
        m->mSustain = 6.0f;
        m->mAttackTime = 0.1f;
        m->mHoldTime = 0.05f;
        m->mDecayTime = 0.1f;
        m->mReleaseTime = c.release;
        ASSERT_EQ(e.create(), ZEVO_OK);
        EXPECT_NEAR(e.trackSemitones(), -12.0f, 1e-3) << "the envelope starts with the event";
        for (int i = 0; i < 20; i++) {
            e.runtime.update();
            const float x = e.eventElapsed();
            SCOPED_TRACE(x);
            EXPECT_NEAR(e.trackSemitones(), envelope(x, 0.1f, 0.05f, 0.1f, -12.0f, 12.0f, 6.0f), 1e-2);
        }
        EXPECT_GT(e.eventElapsed(), 0.3f);
        EXPECT_NEAR(e.trackSemitones(), 6.0f, 1e-3) << "the sustain holds";
        ASSERT_EQ(e.instance->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
        ASSERT_TRUE(e.instance->modulators().isKeyedOff());
        int updates = 0;
        while (!e.instance->isStopped() && updates < 200) {
            e.runtime.update();
            updates++;
        }
        EXPECT_TRUE(e.instance->isStopped());
        const int blocks = (int)(0.2f * 48000.0f / (float)e.runtime.blockLength());
        if (c.holds) {
            EXPECT_GE(updates, blocks) << "the release is heard before the event stops";
            EXPECT_NEAR(e.trackSemitones(), 0.0f, 1e-3) << "released to no offset";
        } else {
            EXPECT_LT(updates, 5);
        }
        ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
    }
}

// A modulator on the level of a send on the event's master track also belongs to the event: the event plays,
// and each start draws the send's level anew within the amount.
TEST(EventModulators, AModulatedEffectOnTheEventsTrackTakesTheEventsModulators)
{
    // The bank without a modulator of its own.
    ModulatedEvent e(-1);
    ASSERT_EQ(e.modulator, nullptr);
    ManagerModels* models = &e.runtime.manager()->models();
    ObjectLookup* lookup = models->lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    ASSERT_NE(event, nullptr);
    BusModel* masterTrack = lookup->get<BusModel>(event->masterTrack());
    ASSERT_NE(masterTrack, nullptr);
    SendEffectModel* send = nullptr;
    ASSERT_EQ(models->mSendEffectFactory->create(RuntimeTest::guid(880), &send), ZEVO_OK);
    send->mLevel = -20.0f;
    masterTrack->mPostFaderEffects.add(send->id());
    ModulatorModel* modulator = nullptr;
    ASSERT_EQ(models->mModulatorFactory->create(RuntimeTest::guid(881), (uint32_t)ModulationMode::RandomizeOnStart,
                                                &modulator),
              ZEVO_OK);
    static_cast<RandomModulatorModel*>(modulator)->mAmount = 20.0f;
    ModelProperty* level = nullptr;
    ASSERT_EQ(send->getOrCreateProperty(0, &level), ZEVO_OK);
    level->mModulators.add(modulator->id());
    e.runtime.playback()->seedRandom(9);
    std::set<float> levels;
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(e.create(), ZEVO_OK);
        EXPECT_FALSE(e.instance->modulators().isEmpty());
        EffectInstance* effect = e.instance->masterTrack()->mPostFaderEffects[0];
        float gain = -1.0f;
        DSPI* unit = nullptr;
        ASSERT_EQ(DSPI::validate(effect->mDSP, &unit, nullptr), ZEVO_OK);
        ASSERT_EQ(unit->getParameterFloat(1, &gain, nullptr, 0), ZEVO_OK);
        const float decibels = 20.0f * log10f(gain);
        EXPECT_GE(decibels, -30.0f - 1e-2f);
        EXPECT_LE(decibels, -10.0f + 1e-2f);
        levels.insert(decibels);
        ASSERT_EQ(e.instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(e.instance->destroy(), ZEVO_OK);
    }
    EXPECT_GT(levels.size(), 1u);
}

// A modulator joining a manager that is keyed off stays idle; one joining a running manager starts at once.
TEST(ModulatorManagerTest, AKeyedOffManagerStartsNothingNew)
{
    PlaybackRuntime runtime(48000, false);
    ADSRModulatorModel model(RuntimeTest::guid(5));
    model.mInitial = 3.0f;
    model.mAttackTime = 1.0f;
    ModulatorManager keyedOff, running;
    ASSERT_EQ(keyedOff.keyOff(100), ZEVO_OK);
    ModulatorInstance* idle = nullptr;
    ModulatorInstance* started = nullptr;
    ASSERT_EQ(createModulatorInstance(&model, runtime.playback(), nullptr, &keyedOff, nullptr, PropertyType_Normal, 1,
                                      &idle),
              ZEVO_OK);
    ASSERT_EQ(createModulatorInstance(&model, runtime.playback(), nullptr, &running, nullptr, PropertyType_Normal, 1,
                                      &started),
              ZEVO_OK);
    EXPECT_EQ(idle->state(), ModulatorInstance::Idle);
    EXPECT_EQ(idle->value(), 0.0f);
    EXPECT_EQ(started->state(), ModulatorInstance::Running);
    EXPECT_EQ(started->value(), 3.0f);
    EXPECT_TRUE(keyedOff.allFinished());
    EXPECT_FALSE(running.allFinished()) << "a running envelope holds its owner";
    idle->detach();
    started->detach();
    EXPECT_TRUE(running.isEmpty()) << "a destroyed modulator leaves its manager";
}

} // namespace
