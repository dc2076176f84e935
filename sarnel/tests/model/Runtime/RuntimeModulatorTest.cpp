// Modulator twins with a running sound system: each makes its runtime modulator once it knows
// the kind of the modulated property and that property's twin is valid, joins the property's
// modulator list and pushes its values in the runtime's units; autopitch sets the fields of
// its sound's instrument when the sound lies on a game parameter.
#include "../ModulatedSoundTestSupport.h"

#include "../../audio/WarningCatcher.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/Runtime/RuntimeADSRModulator.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutopitchModulator.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeRandomizerModulator.h"
#include "Model/Runtime/RuntimeSidechainModulator.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "UndoStack.h"

#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"

#include <limits>

namespace {

// Checks what modulator twins push into the runtime and when they exist there at all. Some tests
// attach a modulator to the sound and change it through edit, so the values travel from the model
// object to its twin and on to the runtime model; others build a bare twin to control what it has
// been told. Results are read through the twin's handle, and modulatorCount shows whether the
// modulator has joined or left its property's list. Handles and model pointers are fetched again
// after changes that may rebuild the runtime object.
class RuntimeModulatorTest : public ModulatedSoundTest
{
protected:
    bool runsSoundSystem() const override { return true; }
    // Puts the sound on the speed parameter, which the autopitch test needs: without a game
    // parameter the twin leaves the instrument alone.
    bool soundOnSpeed() const override { return true; }
    double speedMaximum() const override { return 10.0; }

    void SetUp() override
    {
        ModulatedSoundTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so an invalid sound is
        // reported here and not as a string of odd failures later.
        ASSERT_TRUE(sound->runtimeModule()->isValid());
    }

    // The modulators in the runtime list of the sound's property.
    int modulatorCount(const char* property)
    {
        Zevo::PropertyHandle handle = sound->runtimeProperty(QString::fromLatin1(property))->propertyHandle();
        return handle.modulators().count();
    }
};

} // namespace

TEST_F(RuntimeModulatorTest, AnEnvelopePushesSecondsAndLevelsOrPercentagesByTheProperty)
{
    const struct
    {
        const char* property;
        bool decibel;
    } cases[] = { { "volume", true }, { "pitch", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        auto* envelope = attach<ADSRModulator>("ADSRModulator", sound, c.property);
        ASSERT_NE(envelope, nullptr);
        // Times are given in milliseconds here and expected in seconds below: 250 becomes 0.25 and
        // 1500 becomes 1.5. Shapes and levels are not scaled.
        edit([&] {
            envelope->setPropertyValue("attackTime", 250.0f);
            envelope->setPropertyValue("holdTime", 20.0f);
            envelope->setPropertyValue("decayTime", 1500.0f);
            envelope->setPropertyValue("releaseTime", 4000.0f);
            envelope->setPropertyValue("attackShape", 0.25f);
            envelope->setPropertyValue("decayShape", -0.5f);
            envelope->setPropertyValue("peakValue", -6.0f);
        });
        auto* twin = envelope->runtimeModulator();
        ASSERT_TRUE(twin->isValid());
        // Compared as a QVariant because the kind has a third state, unknown, which must not pass
        // for false.
        EXPECT_EQ(twin->modulatesDecibel(), QVariant(c.decibel));
        Zevo::ModulatorHandle handle = twin->modulatorHandle();
        const Zevo::ADSRModulatorModel* model = handle.adsrModel();
        ASSERT_NE(model, nullptr);
        EXPECT_FLOAT_EQ(model->mAttackTime, 0.25f);
        EXPECT_FLOAT_EQ(model->mHoldTime, 0.02f);
        EXPECT_FLOAT_EQ(model->mDecayTime, 1.5f);
        EXPECT_FLOAT_EQ(model->mReleaseTime, 4.0f);
        EXPECT_FLOAT_EQ(model->mShapes[0], 0.25f) << "shapes unchanged";
        EXPECT_FLOAT_EQ(model->mShapes[1], -0.5f);
        EXPECT_FLOAT_EQ(model->mPeak, -6.0f);
        EXPECT_EQ(modulatorCount(c.property), 1);
        // The level the twin automates is the form it pushes.
        const Zevo::PropertyHandle peak = twin->propertyHandle(QStringLiteral("peakValue"));
        // The same peak of -6 is reached through a different property index depending on the kind,
        // so automation has to pick the one that fits.
        const Zevo::PropertyHandle expected = c.decibel ? handle.peakLevel() : handle.peakPercentage();
        EXPECT_TRUE(peak.id() == handle.id());
        EXPECT_EQ(peak.propertyIndex(), expected.propertyIndex());
        // If both forms shared an index, the comparison above would pass whichever one the twin
        // chose.
        EXPECT_NE(handle.peakLevel().propertyIndex(), handle.peakPercentage().propertyIndex());
        // The attack time yields no usable property index, unlike the peak.
        EXPECT_EQ(twin->propertyHandle(QStringLiteral("attackTime")).propertyIndex(), -1);

        // Deleting the modulator takes it off the property; undo brings it back.
        edit([&] { envelope->deleteObject(); });
        EXPECT_EQ(modulatorCount(c.property), 0);
        project->dataSet->undoStack()->undo();
        // The twin pointer taken before the deletion is still the one in use after undo.
        ASSERT_TRUE(twin->isValid());
        EXPECT_EQ(modulatorCount(c.property), 1);
        // The runtime modulator was made anew, so its handle is fetched again; the 0.25 below then
        // shows that the values were pushed once more without an edit.
        Zevo::ModulatorHandle rebuilt = twin->modulatorHandle();
        ASSERT_NE(rebuilt.adsrModel(), nullptr);
        EXPECT_FLOAT_EQ(rebuilt.adsrModel()->mAttackTime, 0.25f);
        // Leaves the property's list empty again before the next row.
        edit([&] { envelope->deleteObject(); });
    }
}

TEST_F(RuntimeModulatorTest, AnUnknownKindStaysInvalidUntilTold)
{
    RuntimeADSRModulator& twin = *new RuntimeADSRModulator(QUuid::createUuid(), sound);
    // No model object stands behind this twin, so nothing tells it whether the property is in
    // decibels.
    twin.mAutomatableObjectProperty.setTarget(sound->runtimeProperty(QStringLiteral("pitch")));
    ASSERT_TRUE(sound->runtimeProperty(QStringLiteral("pitch"))->isValid());
    // Stored while the twin is invalid and pushed once the kind is known.
    twin.setPeakValue(-6.0f);
    EXPECT_FALSE(twin.isValid()) << "the property's kind is not known";
    twin.setModulatesDecibelProperty(false);
    // False is a known answer, not a missing one: it selects percentages and is enough to make the
    // twin valid.
    ASSERT_TRUE(twin.isValid());
    Zevo::ModulatorHandle handle = twin.modulatorHandle();
    ASSERT_NE(handle.adsrModel(), nullptr);
    EXPECT_FLOAT_EQ(handle.adsrModel()->mPeak, -6.0f) << "as a percentage";
    EXPECT_EQ(modulatorCount("pitch"), 1);
    // An empty QVariant returns the kind to unknown, which must also take the modulator off the
    // property's list.
    twin.setModulatesDecibelProperty(QVariant());
    EXPECT_FALSE(twin.isValid());
    EXPECT_EQ(modulatorCount("pitch"), 0);
    twin.mAutomatableObjectProperty.setTarget(nullptr);
}

TEST_F(RuntimeModulatorTest, ARandomiserExistsWhileItHasAnAmountOrIsAutomated)
{
    auto* random = attach<RandomizerModulator>("RandomizerModulator", sound, "volume");
    auto* twin = random->runtimeModulator();
    EXPECT_FALSE(twin->isValid()) << "amount 0";
    // Any amount other than 0 is a reason to exist, so this edit alone makes the runtime modulator
    // and lists it.
    edit([&] { random->setPropertyValue("amount", 12.0f); });
    ASSERT_TRUE(twin->isValid());
    Zevo::ModulatorHandle handle = twin->modulatorHandle();
    ASSERT_NE(handle.randomModel(), nullptr);
    EXPECT_FLOAT_EQ(handle.randomModel()->mAmount, 12.0f);
    EXPECT_EQ(modulatorCount("volume"), 1);
    edit([&] { random->setPropertyValue("amount", 0.0f); });
    EXPECT_FALSE(twin->isValid());
    EXPECT_EQ(modulatorCount("volume"), 0);

    // Automating its own amount makes it exist with amount 0.
    twin->setAutomated(true);
    EXPECT_TRUE(twin->isValid());
    // The amount is still 0, so automation was the only thing keeping the modulator alive.
    twin->setAutomated(false);
    EXPECT_FALSE(twin->isValid());
    // NaN compares unequal to every number, 0 included, so a test of the amount against 0 counts
    // it as an amount. It is set on the twin directly, without passing through the model object.
    twin->setAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(twin->isValid()) << "NaN is not 0";
}

TEST_F(RuntimeModulatorTest, ASidechainPushesMillisecondsUnchangedAndAnOrderedWindow)
{
    auto* sidechain = attach<SidechainModulator>("SidechainModulator", sound, "volume");
    auto* twin = sidechain->runtimeModulator();
    ASSERT_TRUE(twin->isValid());
    Zevo::ModulatorHandle handle = twin->envelopeModulatorHandle();
    const Zevo::EnvelopeModulatorModel* model = handle.envelopeModel();
    ASSERT_NE(model, nullptr);
    // The envelope above divides its times by 1000; this model takes them as they are, so 100
    // stays 100.
    EXPECT_FLOAT_EQ(model->mAttackTime, 100.0f) << "milliseconds, not seconds";
    EXPECT_FLOAT_EQ(model->mReleaseTime, 200.0f);
    EXPECT_FLOAT_EQ(model->mThresholdMinimum, -24.0f);
    EXPECT_FLOAT_EQ(model->mThresholdMaximum, -6.0f);

    const struct
    {
        float minimum;
        float maximum;
        float pushedMaximum;
    } windows[] = { { -10.0f, -20.0f, -10.0f }, { -24.0f, -6.0f, -6.0f }, { -30.0f, -30.0f, -30.0f } };
    for (const auto& w : windows) {
        // Both thresholds change within one edit, and the check comes after it, when the pair is
        // complete.
        edit([&] {
            sidechain->setPropertyValue("minimumThreshold", w.minimum);
            sidechain->setPropertyValue("maximumThreshold", w.maximum);
        });
        handle = twin->envelopeModulatorHandle();
        model = handle.envelopeModel();
        EXPECT_FLOAT_EQ(model->mThresholdMinimum, w.minimum) << w.minimum << ".." << w.maximum;
        EXPECT_FLOAT_EQ(model->mThresholdMaximum, w.pushedMaximum) << w.minimum << ".." << w.maximum;
    }
    edit([&] {
        sidechain->setPropertyValue("attackTime", 250.0f);
        sidechain->setPropertyValue("releaseTime", 4000.0f);
        sidechain->setPropertyValue("amount", 30.0f);
    });
    handle = twin->envelopeModulatorHandle();
    model = handle.envelopeModel();
    EXPECT_FLOAT_EQ(model->mAttackTime, 250.0f);
    EXPECT_FLOAT_EQ(model->mReleaseTime, 4000.0f);
    EXPECT_FLOAT_EQ(model->mAmount, 30.0f);

    // A minimum below -80 dB is refused and logged; the stored window stays.
    WarningCatcher warnings;
    edit([&] { sidechain->setPropertyValue("minimumThreshold", -90.0f); });
    EXPECT_FALSE(warnings.caught().isEmpty());
    // The twin does take the refused -90; its maximum of -30 comes from the last row above.
    EXPECT_EQ(twin->thresholdRange(), qMakePair(-90.0f, -30.0f));
    handle = twin->envelopeModulatorHandle();
    // What stays is the window in the runtime model, whose minimum is still the -30 of the last
    // accepted row.
    EXPECT_FLOAT_EQ(handle.envelopeModel()->mThresholdMinimum, -30.0f);
}

TEST_F(RuntimeModulatorTest, AutopitchSetsTheInstrumentOnlyOnAGameParameter)
{
    auto* autopitch = attach<AutopitchModulator>("AutopitchModulator", sound, "pitch");
    edit([&] {
        autopitch->setRoot(7.5f);
        autopitch->setPropertyValue("pitchAtMinimum", 0.25f);
    });
    auto* twin = autopitch->runtimeModulator();
    ASSERT_TRUE(twin->isValid());
    auto* soundTwin = qobject_cast<RuntimeSingleSound*>(sound->runtimeModule());
    // Autopitch has no modulator of its own to inspect here; its effect is read from fields of the
    // sound's instrument.
    const Zevo::InstrumentModel* instrument = soundTwin->waveformInstrumentHandle().model();
    ASSERT_NE(instrument, nullptr);
    auto* parameterTwin = qobject_cast<RuntimeGameParameter*>(speed->runtimeObject());
    ASSERT_NE(parameterTwin, nullptr);
    // The instrument refers to the parameter by its runtime id, so the expected value is taken
    // from the speed parameter's twin.
    EXPECT_TRUE(instrument->mAutopitchParameter == parameterTwin->parameterHandle().id());
    EXPECT_FLOAT_EQ(instrument->mAutopitchReference, 7.5f);
    EXPECT_FLOAT_EQ(instrument->mAutopitchAtMinimum, 0.25f);
    edit([&] { autopitch->setRoot(2.0f); });
    // The model is fetched again through the handle, so the check does not depend on the earlier
    // pointer.
    EXPECT_FLOAT_EQ(soundTwin->waveformInstrumentHandle().model()->mAutopitchReference, 2.0f);

    // Gone, it clears the instrument's parameter.
    edit([&] { autopitch->deleteObject(); });
    EXPECT_TRUE(soundTwin->waveformInstrumentHandle().model()->mAutopitchParameter == Zevo::NULL_GUID);

    // A sound on the timeline has no game parameter: the twin sets nothing.
    SingleSound* timed = placeSound(event->timeline());
    auto* onTimeline = qobject_cast<RuntimeSingleSound*>(timed->runtimeModule());
    ASSERT_TRUE(onTimeline->isValid());
    // Built directly on the timed sound, so that the twin can be given its sound and root by hand.
    RuntimeAutopitchModulator& loose = *new RuntimeAutopitchModulator(QUuid::createUuid(), timed);
    loose.setRoot(3.0f);
    loose.mSound.setTarget(onTimeline);
    // Being valid does not depend on a game parameter; only the pushing does.
    ASSERT_TRUE(loose.isValid());
    const Zevo::InstrumentModel* timedInstrument = onTimeline->waveformInstrumentHandle().model();
    ASSERT_NE(timedInstrument, nullptr);
    EXPECT_TRUE(timedInstrument->mAutopitchParameter == Zevo::NULL_GUID);
    // The root of 3.0 was not pushed, so the reference still reads 1.0.
    EXPECT_FLOAT_EQ(timedInstrument->mAutopitchReference, 1.0f) << "left as it was";
    // Lets go of the sound's twin before the test ends.
    loose.mSound.setTarget(nullptr);
}

TEST_F(RuntimeModulatorTest, ModulatorPropertiesAutomateAlongTheirFixedScales)
{
    // The same property name is tried on volume and on pitch because the scale depends on what is
    // modulated: a randomizer's amount spans 0 to 80 on volume but 0 to 100 on pitch.
    auto* randomVolume = attach<RandomizerModulator>("RandomizerModulator", sound, "volume");
    auto* randomPitch = attach<RandomizerModulator>("RandomizerModulator", sound, "pitch");
    auto* sidechainVolume = attach<SidechainModulator>("SidechainModulator", sound, "volume");
    auto* sidechainPitch = attach<SidechainModulator>("SidechainModulator", sound, "pitch");
    auto* envelopePitch = attach<ADSRModulator>("ADSRModulator", sound, "pitch");
    // Each row pins a scale's id as well as its range, so swapping two scales with equal limits,
    // such as those of attackTime and releaseTime, still fails.
    const struct
    {
        Modulator* modulator;
        const char* property;
        const char* id;
        float low;
        float high;
    } rows[] = {
        { randomVolume, "amount", "{c03a62b2-0085-40f1-ba15-a6dbcb37fafe}", 0.0f, 80.0f },
        { randomPitch, "amount", "{2b64aeb9-a42e-43af-938c-1626bd16c676}", 0.0f, 100.0f },
        { sidechainVolume, "amount", "{144f973b-4296-4b8f-a253-7e261e4e4ac2}", 0.0f, 80.0f },
        { sidechainPitch, "amount", "{de867ec6-b484-41e8-9119-cb30d8709fc6}", -100.0f, 100.0f },
        { envelopePitch, "attackTime", "{b42c072b-b5cc-44eb-9a7a-e6080e0a38cd}", 0.0f, 60000.0f },
        { envelopePitch, "releaseTime", "{051d4f1d-5a00-46b4-9327-706850a264fd}", 0.0f, 60000.0f },
        { envelopePitch, "initialValue", "{1bc2c0f2-a91e-44d3-aeb7-fab20d1a5290}", -100.0f, 100.0f },
        { envelopePitch, "peakValue", "{466176bd-fb0a-4867-9e9d-9fdae7cd2446}", -100.0f, 100.0f },
        { envelopePitch, "sustainValue", "{fa7a0185-52bb-457e-b1fb-751f96eb0e5f}", -100.0f, 100.0f },
    };
    for (const auto& r : rows) {
        // Names the class and property in a failure, since the rows share the same checks.
        SCOPED_TRACE(std::string(r.modulator->metaObject()->className()) + "." + r.property);
        auto* scale = qobject_cast<RuntimeAutomationScale*>(r.modulator->builtInAutomationScale(QLatin1String(r.property)));
        // The cast gives null for a missing scale and for one of another type, and both must stop
        // here before the scale is used.
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->id(), QUuid(QLatin1String(r.id)));
        EXPECT_FLOAT_EQ(curveStrategyMinimum(scale->curve()), r.low);
        EXPECT_FLOAT_EQ(curveStrategyMaximum(scale->curve()), r.high);
    }
    // An envelope on a volume automates its levels along the volume's own scale instead.
    auto* envelopeVolume = attach<ADSRModulator>("ADSRModulator", sound, "volume");
    // Compares the pointers: it must be the very scale object the volume uses, not another with
    // the same range.
    EXPECT_EQ(envelopeVolume->builtInAutomationScale(QStringLiteral("peakValue")),
        sound->builtInAutomationScale(QStringLiteral("volume")));
}
