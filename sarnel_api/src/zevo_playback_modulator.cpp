/*
 * Turns modulator models into running values that drive a target. createModulatorInstance picks
 * the class for the model's mode, registers it as the model's observer and adds it to a
 * ModulatorManager, whose clocks and key-off state its modulators share. Each class asks for its
 * settings with refreshProperty, takes them in applyPropertyValue and works out its output in
 * recompute, and setValue tells the target when that output changes. The manager has to be started
 * before its key-off and clock updates mean anything, since envelope times are measured from its
 * start clock.
 */
#include "zevo_playback_modulator.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_dsp.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_playback_factory.h"
#include "zevo_playbacksystem.h"

#include <math.h>

namespace Zevo {

namespace {

/// Volume in decibels that counts as silence.
const float kSilenceDecibels = -80.0f;
/// Index of an instrument's elevation offset, modulated with an arcsine distribution.
const uint32_t kElevationIndex = 6;

// An envelope over time: attack, hold, decay and sustain come from curve(), and the release fades
// from the value at key-off. It goes from Idle to Running in start(), to Released in keyOff(), and
// back to Idle once the release has run out.
class ADSRModulatorInstance : public ModulatorInstance
{
public:
    ADSRModulatorInstance(ADSRModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                          ModulatorManager* manager, MappingModel* mapping, uint32_t targetType)
        : ModulatorInstance(model, playback, factory, manager, mapping), mTargetType(targetType)
    {
    }

    ZEVO_RESULT start() override
    {
        // Idle keeps recompute() from producing output while only some of the three levels have
        // been read. The unit flag selects whether they are read as percentages or as levels in
        // the target's own units.
        mState = Idle;
        ZEVO_CHECK_RESULT(refreshAll(adsr()->mUnitFlag == 0 ? kPercentages : kLevels, 3));
        mState = Running;
        mElapsed = 0.0f;
        return ZEVO_TRACE(setValue(curve(0.0f)));
    }

    ZEVO_RESULT keyOff() override
    {
        mState = Released;
        // Seconds from start to key-off: a start clock of 48000 and a key-off clock of 96000 at a
        // rate of 48000 give 1.0. The comparison comes first because the clocks are unsigned and a
        // key-off before the start would wrap around; it counts as 0.
        mKeyOffTime = mManager->mKeyOffClock > mManager->mStartClock
                          ? (float)(mManager->mKeyOffClock - mManager->mStartClock) / (float)mManager->mRate
                          : 0.0f;
        // The release starts from what the envelope gives at the key-off time, not from the last
        // output, so the result does not depend on when update() last ran.
        mKeyOffValue = curve(mKeyOffTime);
        return ZEVO_OK;
    }

    // A release time of -1 stands for no release. recompute() then finishes at the first step at
    // or past the key-off, because the time since key-off is at least 0 and so is above -1.
    bool needsRelease() const override { return adsr()->mReleaseTime != -1.0f; }
    bool isFinished() const override { return mState == Idle; }

    ZEVO_RESULT update() override
    {
        const float elapsed = mManager->mCurrentClock > mManager->mStartClock
                                  ? (float)(mManager->mCurrentClock - mManager->mStartClock) / (float)mManager->mRate
                                  : 0.0f;
        // Nothing moves while the clock stands still. Skipping elapsed 0 right after start() loses
        // nothing, as start() has already output curve(0).
        if (elapsed == mElapsed)
            return ZEVO_OK;
        mElapsed = elapsed;
        return ZEVO_TRACE(recompute());
    }

    ZEVO_RESULT recompute() override
    {
        if (mState == Idle)
            return ZEVO_OK;
        // A key-off can lie ahead of the current clock; until it is reached, the envelope goes on
        // along curve().
        if (mState == Released && mElapsed >= mKeyOffTime) {
            // The release ends at silence: for a mapped volume that is the modulator value that
            // maps to -80 dB, for other targets it is 0.
            const float off = mTargetType == PropertyType_Volume && mMapping ? mMapping->unmap(kSilenceDecibels) : 0.0f;
            const float release = adsr()->mReleaseTime;
            const float since = mElapsed - mKeyOffTime;
            // This test also catches a release time of 0, so the division below is never by zero.
            // With a release of 2 s, a key-off at 3 s and 4 s elapsed, the release curve is read
            // at 0.5; if it gives 0.5 there, a key-off value of 0.8 falling to 0 yields 0.4.
            if (since >= release) {
                mState = Idle;
                return ZEVO_TRACE(setValue(off));
            }
            return ZEVO_TRACE(setValue(mKeyOffValue + (off - mKeyOffValue) * adsr()->evaluateCurve(2, since / release)));
        }
        return ZEVO_TRACE(setValue(curve(mElapsed)));
    }

    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool) override
    {
        // Indices 14 to 16 are percentages and are used as they come. Indices 18 to 20 are in the
        // target's units and go back through the mapping, so that curve() works on one scale for
        // both.
        switch (index) {
        case 14: mInitial = value; break;
        case 15: mPeak = value; break;
        case 16: mSustain = value; break;
        case 18: mInitial = unmap(value); break;
        case 19: mPeak = unmap(value); break;
        case 20: mSustain = unmap(value); break;
        default:
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(recomputeUnlessIdle());
    }

    // Value edits re-read their property, so that automation of it still applies.
    ZEVO_RESULT onSetInitialPercentage(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(14)); }
    ZEVO_RESULT onSetPeakPercentage(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(15)); }
    ZEVO_RESULT onSetSustainPercentage(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(16)); }
    ZEVO_RESULT onSetInitialLevel(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(18)); }
    ZEVO_RESULT onSetPeakLevel(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(19)); }
    ZEVO_RESULT onSetSustainLevel(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(20)); }

private:
    static const uint32_t kPercentages[3];
    static const uint32_t kLevels[3];

    ADSRModulatorModel* adsr() const { return static_cast<ADSRModulatorModel*>(mModel); }

    /// The envelope at `x` seconds from the start, before any key-off.
    float curve(float x) const
    {
        const ADSRModulatorModel* m = adsr();
        const float a = m->mAttackTime, h = m->mHoldTime, d = m->mDecayTime;
        // Stages are tested in order of time, and one of zero length is passed over before its
        // division. With attack 1, hold 2 and decay 4, x = 0.5 reads the attack curve at 0.5, x =
        // 2 gives the peak, x = 5 reads the decay curve at 0.5, and x = 7 gives the sustain level.
        if (x < a)
            return mInitial + (mPeak - mInitial) * m->evaluateCurve(0, x / a);
        if (x < a + h)
            return mPeak;
        if (x >= a + h + d)
            return mSustain;
        return mPeak + (mSustain - mPeak) * m->evaluateCurve(1, (x - a - h) / d);
    }

    // Decides in recompute() what the release fades to.
    uint32_t mTargetType;
    float mInitial = 0.0f, mPeak = 0.0f, mSustain = 0.0f;
    float mElapsed = 0.0f;
    float mKeyOffTime = 0.0f;
    float mKeyOffValue = 0.0f;
};

const uint32_t ADSRModulatorInstance::kPercentages[3] = { 14, 15, 16 };
const uint32_t ADSRModulatorInstance::kLevels[3] = { 18, 19, 20 };

// Draws one number per start and keeps it. An edit of the range moves the output within the new
// range instead of drawing again.
class RandomModulatorInstance : public ModulatorInstance
{
public:
    RandomModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                            ModulatorManager* manager, MappingModel* mapping, uint32_t targetIndex)
        : ModulatorInstance(model, playback, factory, manager, mapping),
          mDistribution(targetIndex == kElevationIndex ? 1 : 0)
    {
    }

    ZEVO_RESULT start() override
    {
        mState = Idle;
        ZEVO_CHECK_RESULT(refreshProperty(mModel->mUnitFlag == 0 ? 12 : 13));
        // Drawn as a fraction from 0 to 1 rather than as a final value, so recompute() can place
        // it in whatever range applies later.
        mDrawn = mPlayback->getRandomFloat(0.0f, 1.0f);
        mState = Drawn;
        return ZEVO_TRACE(recompute());
    }

    ZEVO_RESULT recompute() override
    {
        if (mDistribution == 0)
            return ZEVO_TRACE(setValue(mLow + (mHigh - mLow) * mDrawn));
        if (mDistribution == 1) {
            // Percentages of +-50 stand for +-90 degrees; the sine of the angle is uniform between the ends'.
            const float quarter = 3.14159265f * 0.5f * 0.02f;
            // For a range of -50 to 50 the sines are -1 and 1. A draw of 0.75 gives asin(0.5),
            // which is 30 degrees or about 16.7 percent, where an even spread would give 25.
            const float c = sinf(mLow * quarter), e = sinf(mHigh * quarter);
            return ZEVO_TRACE(setValue(asinf(c + (e - c) * mDrawn) * (1.0f / 3.14159265f) * 100.0f));
        }
        ZEVO_ASSERT_FAILED("0");
        return ZEVO_TRACE(setValue(0.0f));
    }

    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool) override
    {
        // An amount is centred on zero: 40 gives the range -20 to 20. A maximum attenuation only
        // goes down from 0: 10 gives the range from -10 to 0 in the target's units, taken back
        // through the mapping.
        if (index == 12) {
            mLow = -value * 0.5f;
            mHigh = value * 0.5f;
        } else if (index == 13) {
            mLow = unmap(-value);
            mHigh = unmap(0.0f);
        } else {
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(recomputeUnlessIdle());
    }

    ZEVO_RESULT onSetPercentage(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(12)); }
    ZEVO_RESULT onSetMaximumAttenuation(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(13)); }

private:
    // 0 spreads the draw evenly over the range, 1 spreads it evenly over the sine of an angle.
    int32_t mDistribution;
    float mLow = 0.0f, mHigh = 0.0f;
    float mDrawn = 0.0f;
};

/// Follows the level of the side-chained effects: the output meter of the first connected side-chain of its
/// event's instance index, between the threshold levels, attacking and releasing over the model's times. With
/// none usable it outputs 0 and starts again from position 0.
class EnvelopeModulatorInstance : public ModulatorInstance
{
public:
    EnvelopeModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                              ModulatorManager* manager, MappingModel* mapping)
        : ModulatorInstance(model, playback, factory, manager, mapping),
          mInstanceIndex(factory ? factory->instanceIndex() : GLOBAL_INDEX)
    {
    }

    ZEVO_RESULT start() override
    {
        mState = Idle;
        ZEVO_CHECK_RESULT(refreshProperty(mModel->mUnitFlag == 0 ? 12 : 13));
        mPosition = 0.0f;
        mHoldLevel = mLow;
        mReleaseLevel = mHigh;
        mState = Following;
        return ZEVO_TRACE(recompute());
    }

    // Runs without an elapsed-time check, because the output depends on the meter and not on the
    // manager's clock.
    ZEVO_RESULT update() override { return ZEVO_TRACE(recompute()); }

    ZEVO_RESULT recompute() override
    {
        const EnvelopeModulatorModel* model = static_cast<EnvelopeModulatorModel*>(mModel);
        const DynamicArray<ZEVO_GUID>& inputs = model->sideChainInputs();
        for (int i = 0; i < inputs.count(); i++) {
            EffectInstance* sideChain = mPlayback->effectFactory()->find(inputs[i], mInstanceIndex);
            if (!sideChain || !sideChain->mSideChainConnected)
                continue;
            // Metering has to be on before the meter is read, so it is requested on each pass for
            // the side-chain in use.
            ZEVO_CHECK_RESULT(sideChain->setModulatorMetering(true));
            // A connected side-chain without a DSP ends the search; later inputs are not tried,
            // and the state is reset below.
            if (!sideChain->dsp())
                break;
            DspMeteringInfo meter = {};
            ZEVO_CHECK_RESULT(sideChain->dsp()->getMeteringInfo(nullptr, &meter));
            // A meter that covers no samples leaves the position where it is, and the previous
            // output is kept.
            if (meter.numsamples > 0)
                ZEVO_CHECK_RESULT(follow(model, meter));
            return ZEVO_TRACE(setValue(mLow + (mHigh - mLow) * mPosition));
        }
        mHoldLevel = mLow;
        mReleaseLevel = mHigh;
        mPosition = 0.0f;
        return ZEVO_TRACE(setValue(0.0f));
    }

    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool) override
    {
        // Position 0 outputs mLow and position 1 outputs mHigh. With an amount the output rises
        // from 0; with an attenuation it goes from the value for 0 dB down to the one for the full
        // attenuation, so a louder side-chain lowers the target.
        if (index == 12) {
            mLow = 0.0f;
            mHigh = value;
        } else if (index == 13) {
            mLow = unmap(0.0f);
            mHigh = unmap(-value);
        } else {
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(recomputeUnlessIdle());
    }

    ZEVO_RESULT onSetEnvelopeModulationAmount(ModulatorModel*, float) override { return ZEVO_TRACE(refreshProperty(12)); }
    ZEVO_RESULT onSetEnvelopeMaximumAttenuation(ModulatorModel*, float) override
    {
        return ZEVO_TRACE(refreshProperty(13));
    }

private:
    /// Moves the position towards the metered level: at once up to the attack's pace, back down at the
    /// release's, both over the block the meter covers.
    ZEVO_RESULT follow(const EnvelopeModulatorModel* model, const DspMeteringInfo& meter)
    {
        // The loudest channel decides, over at most 32 channels.
        float peak = 0.0f;
        for (int c = 0; c < meter.numchannels && c < 32; c++)
            peak = meter.peaklevel[c] > peak ? meter.peaklevel[c] : peak;
        const float minimum = model->mThresholdMinimum, maximum = model->mThresholdMaximum;
        // The peak in decibels: 0.5 gives about -6. Zero has no logarithm and counts as -80.
        const float level = peak > 0.0f ? 20.0f * log10f(peak) : -80.0f;
        const float t = level < minimum ? minimum : (level > maximum ? maximum : level);
        // Length of the metered block in milliseconds, the unit of the attack and release times:
        // 512 samples at 48000 are about 10.7.
        const float block = (float)meter.numsamples / (float)mPlayback->outputRate() * 1000.0f;
        const float range = maximum - minimum;
        const float current = minimum + range * mPosition;
        // Where the level lies between the thresholds; equal thresholds give 1 at or above them, else 0.
        const float target = range > 0.0f ? clamp01((t - minimum) / range) : (level >= maximum ? 1.0f : 0.0f);
        if (!(range > 0.0f)) {
            // Nothing lies between equal thresholds to attack or release through.
            mPosition = mHoldLevel = mReleaseLevel = target;
            return ZEVO_OK;
        }
        if (t > current) {
            // Attack: e is the part of the way from the minimum threshold to the level already
            // covered. With thresholds -40 and 0, position 0.25 is -30 dB; a level of -20 gives
            // target 0.5 and e = 0.5. A 10 ms block of a 100 ms attack raises that to 0.6, so the
            // position becomes 0.3.
            const float e = t > minimum ? (current - minimum) / (t - minimum) : 0.0f;
            if (e < 0.0f) {
                ZEVO_ASSERT_FAILED("t >= 0");
                return ZEVO_ERR_INTERNAL;
            }
            const float f = paced(block, model->mAttackTime, e);
            mPosition = target * f;
            // A release that follows starts from the height this attack has reached.
            mHoldLevel = mPosition;
        } else if (t < current) {
            // Release: mHoldLevel stays at the position the fall began from, so that i can tell
            // how much of it is done. With thresholds -40 and 0, hold 0.5, position 0.4 and a
            // level of -40, i is 1 - 16/20 = 0.2. A 10 ms block of a 100 ms release makes j 0.3,
            // and the position becomes 0.35.
            mHoldLevel = mHoldLevel > mPosition ? mHoldLevel : mPosition;
            const float h = minimum + range * mHoldLevel - t;
            const float i = h != 0.0f ? fmaxf(0.0f, 1.0f - (current - t) / h) : 1.0f;
            const float j = paced(block, model->mReleaseTime, i);
            mPosition = mHoldLevel + (target - mHoldLevel) * j;
            mReleaseLevel = mPosition;
        }
        mPosition = clamp01(mPosition);
        return ZEVO_OK;
    }

    static float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    /// How far a move gets over `block` milliseconds of a segment of `time` milliseconds, `done` of it
    /// already behind; a segment without time is over at once.
    static float paced(float block, float time, float done)
    {
        const float f = time > 0.0f ? block / time + done : 1.0f;
        return f < 1.0f ? f : 1.0f;
    }

    float mLow = 0.0f, mHigh = 0.0f;
    float mHoldLevel = 0.0f, mReleaseLevel = 0.0f;
    float mPosition = 0.0f;
    int mInstanceIndex;
};

} // namespace

// Manager

ModulatorManager::~ModulatorManager()
{
    // Only unlinks the instances, without deleting them. Their nodes must not stay tied to a list
    // head that goes away with this object, since the instances' destructors still call
    // removeNode.
    while (!mModulators.isEmpty())
        mModulators.getNext()->removeNode();
}

ZEVO_RESULT ModulatorManager::addModulator(ModulatorInstance* modulator)
{
    // After a key-off a new modulator joins the list without being started. A modulator whose
    // start fails is not linked at all.
    if (!mKeyedOff)
        ZEVO_CHECK_RESULT(modulator->start());
    modulator->mManagerNode.removeNode();
    mModulators.addTail(&modulator->mManagerNode);
    return ZEVO_OK;
}

ZEVO_RESULT ModulatorManager::start(unsigned long long clock)
{
    mKeyedOff = false;
    // Both clocks take the same value, so elapsed time begins at 0. They are set before the loop,
    // so no modulator starts against an older clock.
    mStartClock = clock;
    mCurrentClock = clock;
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators; node = node->getNext())
        ZEVO_CHECK_RESULT(static_cast<ModulatorInstance*>(node->getData())->start());
    return ZEVO_OK;
}

ZEVO_RESULT ModulatorManager::keyOff(unsigned long long clock)
{
    // The first key-off counts; a later one neither moves the clock nor restarts a release.
    if (mKeyedOff)
        return ZEVO_OK;
    mKeyedOff = true;
    // Has to be set before the loop, because the envelope's keyOff() computes its key-off time
    // from it.
    mKeyOffClock = clock;
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators; node = node->getNext())
        ZEVO_CHECK_RESULT(static_cast<ModulatorInstance*>(node->getData())->keyOff());
    return ZEVO_OK;
}

// True for a manager without modulators, so an empty list holds nothing up.
bool ModulatorManager::allFinished() const
{
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators; node = node->getNext())
        if (!static_cast<ModulatorInstance*>(node->getData())->isFinished())
            return false;
    return true;
}

bool ModulatorManager::anyNeedsRelease() const
{
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators; node = node->getNext())
        if (static_cast<ModulatorInstance*>(node->getData())->needsRelease())
            return true;
    return false;
}

// Instance

ModulatorInstance::ModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                                     ModulatorManager* manager, MappingModel* mapping)
    : mModel(model), mPlayback(playback), mFactory(factory), mManager(manager), mMapping(mapping)
{
    // The list loops get from a node back to its modulator through this pointer.
    mManagerNode.setData(this);
    mPlaybackNode.setData(this);
}

ModulatorInstance::~ModulatorInstance()
{
    // A modulator can be linked in the manager's list, the playback system's list and the model's
    // observers. It leaves all three here, so deleting it is enough to take it out of use.
    mManagerNode.removeNode();
    mPlaybackNode.removeNode();
    ModulatorModelObserver::observerNode()->removeNode();
}

// Deletes the object itself, so the caller must not touch it after this call.
void ModulatorInstance::detach() { poolDelete(this, ZEVO_SRC, __LINE__); }

// Takes a value in the target's units back to the modulator's scale; without a mapping the two are
// the same.
float ModulatorInstance::unmap(float value) const { return mMapping ? mMapping->unmap(value) : value; }

ZEVO_RESULT ModulatorInstance::setValue(float value)
{
    // The target is updated only on a real change, so recomputing an unchanged output costs it
    // nothing. Without a target the value is just stored.
    if (value == mValue)
        return ZEVO_OK;
    mValue = value;
    return mTarget ? ZEVO_TRACE(mTarget->update(false)) : ZEVO_OK;
}

ZEVO_RESULT ModulatorInstance::refreshAll(const uint32_t* indices, int count)
{
    // Stops at the first failure, leaving the remaining properties as they were.
    for (int i = 0; i < count; i++)
        ZEVO_CHECK_RESULT(refreshProperty(indices[i]));
    return ZEVO_OK;
}

ZEVO_RESULT createModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                                    ModulatorManager* manager, MappingModel* mapping, uint32_t targetType,
                                    uint32_t targetIndex, ModulatorInstance** out)
{
    *out = nullptr;
    ModulatorInstance* instance = nullptr;
    switch (model->mode()) {
    case ModulationMode::ADSR:
        instance = poolNew<ADSRModulatorInstance>(ZEVO_SRC, __LINE__, static_cast<ADSRModulatorModel*>(model),
                                                  playback, factory, manager, mapping, targetType);
        break;
    case ModulationMode::RandomizeOnStart:
        instance = poolNew<RandomModulatorInstance>(ZEVO_SRC, __LINE__, model, playback, factory, manager, mapping,
                                                    targetIndex);
        break;
    case ModulationMode::Envelope:
        instance = poolNew<EnvelopeModulatorInstance>(ZEVO_SRC, __LINE__, model, playback, factory, manager, mapping);
        break;
    default:
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // Registration comes before addModulator, which may start the instance at once. If either step
    // fails, deleting the instance is the whole cleanup, as its destructor removes it from the
    // lists it has joined.
    ZEVO_RESULT result = model->mModulatorObservers.registerObserver(instance);
    if (result == ZEVO_OK)
        result = manager->addModulator(instance);
    if (result != ZEVO_OK) {
        poolDelete(instance, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    // Joins the playback system's list last, so that list never gets an instance whose setup
    // failed, and `out` stays null in that case.
    playback->addModulator(instance);
    *out = instance;
    return ZEVO_OK;
}

} // namespace Zevo
