// Envelope and autopitch modulators: the level scales they take from the modulated
// property, their starting values, their time and pitch controls, the values their twins
// receive, and modulation depths shown in percent or semitones.
#include "ModulatedSoundTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/ModulationDepthPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "PropertyAccessor.h"
#include "Model/Runtime/RuntimeRandomizerModulator.h"
#include "Model/Runtime/RuntimeSidechainModulator.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeADSRModulator.h"
#include "Model/Runtime/RuntimeAutopitchModulator.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

#include <QSignalSpy>

namespace {

// Checks modulators from both sides: the descriptors and stored values a user edits, and the
// runtime twin returned by runtimeModulator(). A typical test creates a modulator on a named
// property of a sound, reads what that property's scale made of it, then changes values inside
// edit() and expects the twin to hold them. Modulators are made either by modulate(), through
// setupForProperty(), or by the inherited attach(), through attachTo(). Tests that undo rely on
// one edit() being one undo step, so what is grouped in an edit decides what a later undo takes
// back.
class ModulatorTest : public ModulatedSoundTest
{
protected:
    // T has to be the class that entityName creates, because the cast result is used without a
    // check. The return value stays null when nothing was made, so callers assert on it before
    // going on.
    template <typename T> T* modulate(const char* entityName, AutomatableObject* object, const char* property)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entityName, [&](ManagedObject* modulator) {
                qobject_cast<T*>(modulator)->setupForProperty(object, QString::fromLatin1(property));
            });
        });
        return made;
    }
};

} // namespace

// Runs one envelope per kind of property. All three modulators end up on the same sound, each on
// its own property, and a failed ASSERT ends the test for the remaining cases too.
TEST_F(ModulatorTest, EnvelopeLevelsFollowTheModulatedProperty)
{
    const struct
    {
        const char* property;
        bool decibels;
        float minimum;
        float maximum;
        // The value the level controls reset to, which is not always what a new envelope stores.
        // For triggerProbability the reset value is 0 while peak and sustain start at 100.
        float defaultLevel;
        float initial;
        float peak;
        float sustain;
        // What the twin's modulatesDecibel() should hold. It is a QVariant because the twin knows
        // three states: true, false, and invalid when the property has no float scale.
        QVariant validity;
    } cases[] = {
        // A volume: decibels over the volume's own scale.
        { "volume", true, -80.0f, 10.0f, -80.0f, -80.0f, 0.0f, 0.0f, QVariant(true) },
        // Pitch adds up: relative percentages.
        { "pitch", false, -100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, QVariant(false) },
        // Probability multiplies: percentages over its own scale, starting full.
        { "triggerProbability", false, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 100.0f, QVariant(false) },
    };
    for (const auto& c : cases) {
        // The cases share the same assertion lines, so the property name has to be put into the
        // failure message.
        SCOPED_TRACE(c.property);
        auto* envelope = modulate<ADSRModulator>("ADSRModulator", sound, c.property);
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->isModulatingDecibelProperty(), c.decibels);
        for (const char* level : { "initialValue", "peakValue", "sustainValue" }) {
            PropertyDescriptor* descriptor = envelope->descriptor(level);
            ASSERT_NE(descriptor, nullptr) << level;
            // The two casts are expected to exclude each other: a level control is either a
            // decibel or a percentage descriptor, chosen by the modulated property.
            EXPECT_EQ(qobject_cast<DecibelPropertyDescriptor*>(descriptor) != nullptr, c.decibels) << level;
            EXPECT_EQ(qobject_cast<PercentagePropertyDescriptor*>(descriptor) != nullptr, !c.decibels) << level;
            EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), c.defaultLevel) << level;
            EXPECT_EQ(static_cast<NumericPropertyDescriptor*>(descriptor)->combiningBehavior(),
                c.decibels ? int(DecibelAdditive) : int(Additive));
        }
        EXPECT_EQ(envelope->descriptor("peakValue")->displayName(), "Peak");
        // The level curve spans the volume's own -80 to 10, but for pitch it is symmetric, -100 to
        // 100, so that an envelope can push the pitch down as well as up.
        EXPECT_FLOAT_EQ(envelope->levelCurveMinimum(), c.minimum);
        EXPECT_FLOAT_EQ(envelope->levelCurveMaximum(), c.maximum);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("initialValue"), c.initial);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("peakValue"), c.peak);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("sustainValue"), c.sustain);
        RuntimeADSRModulator* twin = envelope->runtimeModulator();
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->modulatesDecibel(), c.validity);
        EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Peak), c.peak);
        // Compares object pointers: the twin must be linked to the very runtime property of this
        // sound, not to one with equal values.
        EXPECT_EQ(twin->linkTarget("automatableObjectProperty"), sound->runtimeProperty(QString::fromLatin1(c.property)));
    }
}

// Covers the four time controls together, then follows stored times and a shape value to the twin.
TEST_F(ModulatorTest, EnvelopeTimesShowOnOneSharedScaleAndReachTheTwinInSeconds)
{
    auto* envelope = modulate<ADSRModulator>("ADSRModulator", sound, "volume");
    ASSERT_NE(envelope, nullptr);
    const struct
    {
        const char* property;
        const char* displayName;
    } times[] = { { "attackTime", "Attack" }, { "holdTime", "Hold" }, { "decayTime", "Decay" },
        { "releaseTime", "Release" } };
    for (const auto& t : times) {
        auto* descriptor = qobject_cast<NumericPropertyDescriptor*>(envelope->descriptor(t.property));
        ASSERT_NE(descriptor, nullptr) << t.property;
        EXPECT_EQ(descriptor->displayName(), t.displayName);
        // The control resets to 0 although a new modulator stores 1000 ms.
        EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), 0.0f);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue(t.property), 1000.0f);
        EXPECT_EQ(descriptor->combiningBehavior(), int(None));
        // The curves are compared as shared pointers, so this holds only while curveStrategy()
        // hands out the same instance on each call and all four descriptors use it.
        EXPECT_EQ(descriptor->valueCurve(), ADSRModulator::curveStrategy());
    }
    // Fixes three points of the time scale. From 1 to 2 the time grows tenfold, 1000 to 10000 ms;
    // the last half unit then reaches 60000 ms, where continued tenfold growth would give only
    // about 31623.
    const CurveStrategyPointer curve = ADSRModulator::curveStrategy();
    EXPECT_FLOAT_EQ(curve->valueAt(1.0f), 1000.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(2.0f), 10000.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(2.5f), 60000.0f);

    // The twin takes over the stored number unchanged: 1000 in the model is 1000 here.
    RuntimeADSRModulator* twin = envelope->runtimeModulator();
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Attack), 1000.0f) << "kept in milliseconds";
    // Two properties change in one edit, and both must have arrived once it returns. The shape is
    // signed, so a negative value has to pass through unclamped.
    edit([&] {
        envelope->setPropertyValue("releaseTime", 2500.0f);
        envelope->setPropertyValue("decayShape", -0.5f);
    });
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Release), 2500.0f);
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::DecayShape), -0.5f);
}

// A property such as "looping" has no float descriptor to take a scale from. The envelope is still
// created, but without level controls.
TEST_F(ModulatorTest, EnvelopeWithoutAFloatTargetHasNoLevelsAndAnInvalidTwin)
{
    auto* envelope = modulate<ADSRModulator>("ADSRModulator", sound, "looping");
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->modulatedFloatDescriptor(), nullptr);
    // "Plain" means no more than "not decibels": it is true here although there is no float target
    // at all. Code that needs the target's scale has to test modulatedFloatDescriptor() for null
    // instead.
    EXPECT_TRUE(envelope->isModulatingPlainProperty());
    EXPECT_EQ(envelope->descriptor("peakValue"), nullptr);
    // With no scale to derive a level from, the starting value falls back to 0.
    EXPECT_FLOAT_EQ(envelope->defaultInitialValue(), 0.0f);
    // An invalid variant, not false: false would tell the twin that it modulates a plain float
    // property.
    EXPECT_FALSE(envelope->runtimeModulator()->modulatesDecibel().isValid());
    EXPECT_EQ(envelope->uiName(), "AHDSR Modulator");
}

// Follows one autopitch modulator through a change of the parameter's range and then through its
// sound's move to the timeline.
TEST_F(ModulatorTest, AutopitchFollowsTheSoundsGameParameter)
{
    // The fixture's own sound lies on the timeline here, so a second one is placed on "Speed" to
    // give the modulator a game parameter to follow.
    SingleSound* onSpeed = placeSound(speed);
    auto* autopitch = modulate<AutopitchModulator>("AutopitchModulator", onSpeed, "pitch");
    ASSERT_NE(autopitch, nullptr);
    EXPECT_EQ(autopitch->followedParameter(), speed);
    EXPECT_FLOAT_EQ(autopitch->root(), 0.5f);
    EXPECT_EQ(autopitch->runtimeModulator()->linkTarget("sound"), onSpeed->runtimeObject());
    EXPECT_FLOAT_EQ(autopitch->runtimeModulator()->root(), 0.5f);

    // Looks the descriptor up on each call, so a descriptor replaced by a range change is not
    // missed. EXPECT is used because ASSERT cannot return from a lambda with a result; the empty
    // list then makes the comparison fail without touching a null pointer.
    auto rootScale = [&] {
        auto* root = qobject_cast<FloatPropertyDescriptor*>(autopitch->descriptor("root"));
        EXPECT_NE(root, nullptr);
        return root ? QList<float> { root->minimum(), root->maximum(), root->defaultValue().toFloat() }
                    : QList<float>();
    };
    // The list reads minimum, maximum, default. The default is the middle of the range: 0.5 for 0
    // to 1, and 5 for 0 to 10 further down.
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 1.0f, 0.5f }));
    EXPECT_EQ(autopitch->descriptor("root")->displayName(), "Root Pitch");
    auto* minimumPitch = qobject_cast<FloatPropertyDescriptor*>(autopitch->descriptor("pitchAtMinimum"));
    ASSERT_NE(minimumPitch, nullptr);
    EXPECT_EQ(minimumPitch->displayName(), "Min Pitch");
    EXPECT_FLOAT_EQ(minimumPitch->maximum(), 1.0f);
    EXPECT_EQ(minimumPitch->combiningBehavior(), int(Average));

    // A new range rescales the control but not the stored root.
    edit([&] { speed->setRange(0.0, 10.0); });
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 10.0f, 5.0f }));
    EXPECT_FLOAT_EQ(autopitch->root(), 0.5f);

    // The setter writes the model value; the twin has to show it as soon as the edit is done.
    edit([&] { autopitch->setPitchAtMinimum(0.25f); });
    EXPECT_FLOAT_EQ(autopitch->runtimeModulator()->pitchAtMinimum(), 0.25f);

    // On the timeline it follows nothing and keeps the last scale.
    edit([&] { onSpeed->setParameter(event->timeline(), false); });
    EXPECT_EQ(autopitch->followedParameter(), nullptr);
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 10.0f, 5.0f }));
    // Shows that the link to "Speed" is really cut. Were the modulator still listening, the scale
    // would become 0, 2, 1.
    edit([&] { speed->setRange(0.0, 2.0); });
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 10.0f, 5.0f }));
}

// Unlike a modulator whose sound left its parameter, one that never had a parameter owns no root
// control, and its root stays 0 where the followed case starts at 0.5.
TEST_F(ModulatorTest, AutopitchOnTheTimelineHasNoPitchControls)
{
    auto* autopitch = modulate<AutopitchModulator>("AutopitchModulator", sound, "pitch");
    ASSERT_NE(autopitch, nullptr);
    EXPECT_EQ(autopitch->followedParameter(), nullptr);
    EXPECT_EQ(autopitch->descriptor("root"), nullptr);
    EXPECT_FLOAT_EQ(autopitch->root(), 0.0f);
    EXPECT_EQ(autopitch->uiName(), "Autopitch Modulator");
}

// The same 0 to 100 depth is written as a percentage for a volume but converted into the pitch's
// own unit for a pitch.
TEST_F(ModulatorTest, ModulationDepthIsShownInPercentOrInTheTargetsSemitones)
{
    auto* onVolume = modulate<ADSRModulator>("ADSRModulator", sound, "volume");
    auto* onPitch = modulate<ADSRModulator>("ADSRModulator", sound, "pitch");
    ASSERT_TRUE(onVolume && onPitch);
    // Both depth descriptors get this one curve, so differences in their texts come from the
    // modulated property alone.
    const CurveStrategyPointer percent = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    // The modulator passed in becomes the QObject parent and deletes the descriptor with itself,
    // so the test must not delete either of them.
    auto* volumeDepth = new ModulationDepthPropertyDescriptor(QStringLiteral("Volume"), percent, onVolume);
    auto* pitchDepth = new ModulationDepthPropertyDescriptor(QStringLiteral("Pitch"), percent, onPitch);
    EXPECT_EQ(volumeDepth->parent(), onVolume);
    EXPECT_EQ(volumeDepth->combiningBehavior(), int(Additive));
    EXPECT_FLOAT_EQ(volumeDepth->defaultValue().toFloat(), 0.0f);

    EXPECT_EQ(volumeDepth->valueToString(12.5f), "12.5%");
    bool ok = false;
    // The text is read on the 0 to 100 scale: "30%" gives 30, not 0.3.
    EXPECT_FLOAT_EQ(volumeDepth->valueFromString(QStringLiteral("30%"), &ok).toFloat(), 30.0f);
    EXPECT_TRUE(ok);

    // The pitch scale spans 48 semitones: half of it is 24.
    FloatPropertyDescriptor* pitch = onPitch->modulatedFloatDescriptor();
    ASSERT_NE(pitch, nullptr);
    // The expected text comes from the pitch descriptor's own formatter, so the test fixes the
    // conversion, 50 % of 48 being 24, and not the wording.
    EXPECT_EQ(pitchDepth->valueToString(50.0f, 0, true), pitch->valueToString(24.0f, 0, true));
    EXPECT_EQ(pitchDepth->valueToString(50.0f, 5, false), pitch->valueToString(24.0f, 5, false));
    // The way back divides by the same span: 12 of 48 semitones is a depth of 25 %.
    EXPECT_FLOAT_EQ(pitchDepth->valueFromString(QStringLiteral("12 st"), &ok).toFloat(), 25.0f);
    EXPECT_TRUE(ok);
    // ok is still true from the parse before, so this also shows that a failed parse writes false
    // into it and does not leave it alone.
    pitchDepth->valueFromString(QStringLiteral("twelve"), &ok);
    EXPECT_FALSE(ok);
}

namespace {

// Adds single steps on the project's undo stack. Each call moves over one edit(), whichever that
// was, so a test has to count its edits to know what comes back.
class RandomAndSidechainTest : public ModulatorTest
{
protected:
    void undo() { project->dataSet->undoStack()->undo(); }
    void redo() { project->dataSet->undoStack()->redo(); }
};

} // namespace

// One amount feeds two fields of the twin. The table says which field receives 12 and that the
// other stays at 0.
TEST_F(RandomAndSidechainTest, RandomAmountIsDecibelsOnAVolumeAndADepthElsewhere)
{
    const struct
    {
        const char* property;
        bool decibels;
        float maximum;
        float attenuationFor12;
        float percentageFor12;
    } cases[] = {
        { "volume", true, 80.0f, 12.0f, 0.0f },
        { "pitch", false, 100.0f, 0.0f, 12.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        auto* random = attach<RandomizerModulator>("RandomizerModulator", sound, c.property);
        ASSERT_NE(random, nullptr);
        EXPECT_EQ(random->uiName(), "Random Modulator");
        auto* amount = qobject_cast<FloatPropertyDescriptor*>(random->descriptor("amount"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(qobject_cast<DecibelPropertyDescriptor*>(amount) != nullptr, c.decibels);
        // The amount is either a decibel descriptor or a modulation depth, never both; the
        // modulated property decides.
        EXPECT_EQ(dynamic_cast<ModulationDepthPropertyDescriptor*>(amount) != nullptr, !c.decibels);
        // Named after the property it varies.
        EXPECT_EQ(amount->displayName(), sound->descriptor(c.property)->displayName());
        EXPECT_FLOAT_EQ(amount->minimum(), 0.0f);
        EXPECT_FLOAT_EQ(amount->maximum(), c.maximum);
        EXPECT_EQ(amount->combiningBehavior(), int(Additive));

        RuntimeRandomizerModulator* twin = random->runtimeModulator();
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->modulatesDecibel(), QVariant(c.decibels));
        EXPECT_EQ(twin->linkTarget("automatableObjectProperty"), sound->runtimeProperty(QString::fromLatin1(c.property)));

        // Created after the modulator, so that only the change made by the next edit is counted.
        QSignalSpy changed(random, &RandomizerModulator::amountChanged);
        edit([&] { random->setAmount(12.0f); });
        EXPECT_FLOAT_EQ(twin->maximumAttenuation(), c.attenuationFor12);
        EXPECT_FLOAT_EQ(twin->percentage(), c.percentageFor12);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_FLOAT_EQ(changed.at(0).at(0).toFloat(), 12.0f);
        // Undo and redo reach the twin through the same handler.
        undo();
        // Back to 0 and not to a missing modulator: attaching it and setting the amount were
        // separate edits.
        EXPECT_FLOAT_EQ(twin->amount(), 0.0f);
        redo();
        EXPECT_FLOAT_EQ(twin->amount(), 12.0f);
    }
}

// The number stored as the amount stays put when the property changes; what changes is its
// descriptor and the twin's field that receives it.
TEST_F(RandomAndSidechainTest, SwitchingTheModulatedPropertyRebuildsTheAmountAndTheTwinsMode)
{
    auto* random = attach<RandomizerModulator>("RandomizerModulator", sound, "volume");
    ASSERT_NE(random, nullptr);
    edit([&] { random->setAmount(20.0f); });
    // Kept apart from setting the amount. In one edit, the undo below would take the 20 back as
    // well.
    edit([&] { random->setPropertyValue("nameOfPropertyBeingModulated", QStringLiteral("pitch")); });
    EXPECT_NE(dynamic_cast<ModulationDepthPropertyDescriptor*>(random->descriptor("amount")), nullptr);
    EXPECT_EQ(random->runtimeModulator()->modulatesDecibel(), QVariant(false));
    // 20 dB became 20 %: the value is carried over as it is, without conversion between the
    // scales.
    EXPECT_FLOAT_EQ(random->runtimeModulator()->percentage(), 20.0f);
    undo();
    EXPECT_NE(qobject_cast<DecibelPropertyDescriptor*>(random->descriptor("amount")), nullptr);
    EXPECT_EQ(random->runtimeModulator()->modulatesDecibel(), QVariant(true));
    EXPECT_FLOAT_EQ(random->runtimeModulator()->maximumAttenuation(), 20.0f);

    // A property without a float descriptor leaves no amount and an undecided twin.
    edit([&] { random->setPropertyValue("nameOfPropertyBeingModulated", QStringLiteral("looping")); });
    EXPECT_EQ(random->descriptor("amount"), nullptr);
    EXPECT_FALSE(random->runtimeModulator()->modulatesDecibel().isValid());
}

// Being a decibel descriptor is not enough. Both cases use one and differ only in the floor of its
// curve, yet the one ending at -60 is treated as a plain property.
TEST_F(RandomAndSidechainTest, OnlyADecibelScaleDownToMinus80CountsAsAVolume)
{
    const struct
    {
        float floor;
        bool decibels;
    } cases[] = { { -80.0f, true }, { -60.0f, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        // Gives "level80" and "level60". Both descriptors are added to the same sound, so the
        // names have to differ.
        const QByteArray name = "level" + QByteArray::number(static_cast<int>(-c.floor));
        sound->addDescriptor(name,
            new DecibelPropertyDescriptor(QStringLiteral("Level"), 0.0f,
                std::make_shared<LinearCurveStrategy>(c.floor, 0.0f), DecibelAdditive, sound));
        auto* random = attach<RandomizerModulator>("RandomizerModulator", sound, name.constData());
        ASSERT_NE(random, nullptr);
        EXPECT_EQ(random->isModulatingDecibelProperty(), c.decibels);
        EXPECT_EQ(random->runtimeModulator()->modulatesDecibel(), QVariant(c.decibels));
    }
}

// The twin's automated flag follows the existence of an automation track for "amount".
TEST_F(RandomAndSidechainTest, AutomatingTheRandomAmountIsToldToTheTwin)
{
    auto* random = attach<RandomizerModulator>("RandomizerModulator", sound, "volume");
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(random->runtimeModulator()->isAutomated());
    // The track takes effect through the property name together with the link to the modulator. As
    // it is made in a single edit, one undo removes it whole and the flag must drop again.
    edit([&] {
        make<ManagedObject>("AutomationTrack", [&](ManagedObject* track) {
            track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("amount"));
            track->addRelationshipDestination("audioTrack", sound->audioTrack());
            track->addRelationshipDestination("objectBeingAutomated", random);
        });
    });
    EXPECT_TRUE(random->runtimeModulator()->isAutomated());
    undo();
    EXPECT_FALSE(random->runtimeModulator()->isAutomated());
}

TEST_F(RandomAndSidechainTest, ANewSidechainModulatorStartsFromItsDefaultsAndSendsThem)
{
    auto* sidechain = attach<SidechainModulator>("SidechainModulator", sound, "volume");
    ASSERT_NE(sidechain, nullptr);
    EXPECT_EQ(sidechain->uiName(), "Sidechain Modulator");
    // List comparison is exact for floats, which is fine here because these whole numbers are
    // represented exactly.
    EXPECT_EQ((QList<float> { sidechain->amount(), sidechain->minimumThreshold(), sidechain->maximumThreshold(),
                  sidechain->attackTime(), sidechain->releaseTime() }),
        (QList<float> { 0.0f, -24.0f, -6.0f, 100.0f, 200.0f }));
    RuntimeSidechainModulator* twin = sidechain->runtimeModulator();
    ASSERT_NE(twin, nullptr);
    // The twin gets both thresholds as one pair, lower end first.
    EXPECT_EQ(twin->thresholdRange(), qMakePair(-24.0f, -6.0f));
    EXPECT_FLOAT_EQ(twin->attackTime(), 100.0f);
    EXPECT_FLOAT_EQ(twin->releaseTime(), 200.0f);
    EXPECT_EQ(twin->linkTarget("automatableObjectProperty"), sound->runtimeProperty(QStringLiteral("volume")));

    const struct
    {
        const char* property;
        const char* displayName;
        float minimum;
        float maximum;
        float defaultValue;
    } descriptors[] = {
        { "attackTime", "Attack", 10.0f, 500.0f, 100.0f },
        { "releaseTime", "Release", 10.0f, 5000.0f, 200.0f },
        { "minimumThreshold", "Min Threshold", -80.0f, 10.0f, -24.0f },
        { "maximumThreshold", "Max Threshold", -80.0f, 10.0f, -6.0f },
    };
    for (const auto& d : descriptors) {
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(sidechain->descriptor(d.property));
        ASSERT_NE(descriptor, nullptr) << d.property;
        EXPECT_EQ(descriptor->displayName(), d.displayName);
        EXPECT_FLOAT_EQ(descriptor->minimum(), d.minimum) << d.property;
        EXPECT_FLOAT_EQ(descriptor->maximum(), d.maximum) << d.property;
        EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), d.defaultValue) << d.property;
        EXPECT_EQ(descriptor->combiningBehavior(), int(None)) << d.property;
    }
    // The two thresholds share one scale.
    EXPECT_EQ(qobject_cast<FloatPropertyDescriptor*>(sidechain->descriptor("minimumThreshold"))->valueCurve(),
        qobject_cast<FloatPropertyDescriptor*>(sidechain->descriptor("maximumThreshold"))->valueCurve());
}

// Separates what the model accepts from what the twin receives, then checks the limits applied by
// a property accessor.
TEST_F(RandomAndSidechainTest, SidechainThresholdWindowNeverOpensBelowItsMinimum)
{
    auto* sidechain = attach<SidechainModulator>("SidechainModulator", sound, "volume");
    ASSERT_NE(sidechain, nullptr);
    RuntimeSidechainModulator* twin = sidechain->runtimeModulator();
    QSignalSpy minimumChanged(sidechain, &SidechainModulator::minimumThresholdChanged);
    // Sets a maximum below the minimum. The twin must get an empty window at -10, its upper end
    // lifted from -30 to the minimum, and not a reversed one.
    edit([&] {
        sidechain->setMinimumThreshold(-10.0f);
        sidechain->setMaximumThreshold(-30.0f);
    });
    EXPECT_EQ(twin->thresholdRange(), qMakePair(-10.0f, -10.0f));
    ASSERT_EQ(minimumChanged.size(), 1);
    EXPECT_FLOAT_EQ(minimumChanged.at(0).at(0).toFloat(), -10.0f);
    // One undo step takes both back, and the twin hears of it.
    undo();
    EXPECT_EQ(twin->thresholdRange(), qMakePair(-24.0f, -6.0f));
    redo();
    EXPECT_EQ(twin->thresholdRange(), qMakePair(-10.0f, -10.0f));

    edit([&] {
        sidechain->setAmount(30.0f);
        sidechain->setAttackTime(250.0f);
        sidechain->setReleaseTime(4000.0f);
    });
    // On a volume the amount goes to the attenuation field, and modulationAmount() stays 0.
    EXPECT_FLOAT_EQ(twin->maximumAttenuation(), 30.0f);
    EXPECT_FLOAT_EQ(twin->modulationAmount(), 0.0f);
    EXPECT_FLOAT_EQ(twin->attackTime(), 250.0f);
    EXPECT_FLOAT_EQ(twin->releaseTime(), 4000.0f);

    // The threshold is edited as one range whose ends never cross.
    std::unique_ptr<PropertyAccessor> threshold(sidechain->createPropertyAccessor("threshold", nullptr));
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->displayName(), "Threshold");
    // The accessor belongs to the test and is freed when the test body ends.
    std::unique_ptr<PropertyAccessor> minimum(sidechain->createPropertyAccessor("minimumThreshold", nullptr));
    ASSERT_NE(minimum, nullptr);
    // The minimum is still -10, so this setter leaves the ends crossed. Writing 0 through the
    // accessor is then capped at the maximum, which gives -20.
    edit([&] { sidechain->setMaximumThreshold(-20.0f); });
    edit([&] { minimum->writeValue(0.0f); });
    EXPECT_FLOAT_EQ(sidechain->minimumThreshold(), -20.0f);
}

// On a plain property the sidechain amount is signed, so its control has a resting zone around 0
// where small movements change nothing.
TEST_F(RandomAndSidechainTest, PlainSidechainAmountRestsAtZeroOverAFlatBand)
{
    auto* sidechain = attach<SidechainModulator>("SidechainModulator", sound, "pitch");
    ASSERT_NE(sidechain, nullptr);
    EXPECT_EQ(sidechain->runtimeModulator()->modulatesDecibel(), QVariant(false));
    auto* amount = dynamic_cast<ModulationDepthPropertyDescriptor*>(sidechain->descriptor("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->displayName(), "Amount");
    EXPECT_FLOAT_EQ(amount->minimum(), -100.0f);
    EXPECT_FLOAT_EQ(amount->maximum(), 100.0f);
    EXPECT_FLOAT_EQ(amount->originValue(), 0.0f);
    EXPECT_EQ(amount->combiningBehavior(), int(Additive));
    // 0 holds over a band 6 % as wide as the value curve's travel, around the middle.
    const CurveStrategyPointer& control = amount->controlCurve();
    const float from = control->startX();
    const float span = control->endX() - from;
    const float middle = from + span / 2.0f;
    // With a value curve 1 unit wide the band is 0.06 and the control 1.06 wide: the lower half
    // takes 0 to 0.50, the flat part 0.50 to 0.56, the upper half the rest.
    const float band = 0.06f * (amount->valueCurve()->endX() - amount->valueCurve()->startX());
    EXPECT_FLOAT_EQ(span, amount->valueCurve()->endX() - amount->valueCurve()->startX() + band);
    // Probes at 0.49 of the band stay just inside its edges, where rounding cannot tip the result;
    // those at 0.6 lie clearly outside.
    EXPECT_FLOAT_EQ(control->valueAt(middle - 0.49f * band), 0.0f);
    EXPECT_FLOAT_EQ(control->valueAt(middle + 0.49f * band), 0.0f);
    EXPECT_LT(control->valueAt(middle - 0.6f * band), 0.0f);
    EXPECT_GT(control->valueAt(middle + 0.6f * band), 0.0f);
    EXPECT_FLOAT_EQ(control->valueAt(control->endX()), 100.0f);

    edit([&] { sidechain->setAmount(-40.0f); });
    // The counterpart of the volume case: a signed amount goes to modulationAmount(), and the
    // attenuation stays 0.
    EXPECT_FLOAT_EQ(sidechain->runtimeModulator()->modulationAmount(), -40.0f);
    EXPECT_FLOAT_EQ(sidechain->runtimeModulator()->maximumAttenuation(), 0.0f);

    // On a volume the amount becomes decibels.
    edit([&] { sidechain->setPropertyValue("nameOfPropertyBeingModulated", QStringLiteral("volume")); });
    // Fetched again because the switch puts a descriptor of another class in place; the earlier
    // amount pointer belongs to the pitch.
    auto* decibels = qobject_cast<DecibelPropertyDescriptor*>(sidechain->descriptor("amount"));
    ASSERT_NE(decibels, nullptr);
    EXPECT_EQ(decibels->displayName(), "Amount");
    EXPECT_FLOAT_EQ(decibels->maximum(), 80.0f);
}
