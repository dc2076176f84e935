// Envelope and autopitch modulators: the level scales they take from the modulated
// property, their starting values, their time and pitch controls, the values their twins
// receive, and modulation depths shown in percent or semitones.
#include "EventModelTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/ModulationDepthPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeModulators.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

namespace {

class ModulatorTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        speed = gameParameter(event, QStringLiteral("Speed"));
        ASSERT_NE(speed, nullptr);
        sound = placeSound(event->timeline());
    }

    SingleSound* placeSound(Parameter* axis)
    {
        SingleSound* made = nullptr;
        edit([&] {
            made = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", event->groupTracks().first());
                object->addRelationshipDestination("parameter", axis);
            });
        });
        return made;
    }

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

    Event* event = nullptr;
    GameParameter* speed = nullptr;
    SingleSound* sound = nullptr;
};

} // namespace

TEST_F(ModulatorTest, EnvelopeLevelsFollowTheModulatedProperty)
{
    const struct
    {
        const char* property;
        bool decibels;
        float minimum;
        float maximum;
        float defaultLevel;
        float initial;
        float peak;
        float sustain;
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
        SCOPED_TRACE(c.property);
        auto* envelope = modulate<ADSRModulator>("ADSRModulator", sound, c.property);
        ASSERT_NE(envelope, nullptr);
        EXPECT_EQ(envelope->isModulatingDecibelProperty(), c.decibels);
        for (const char* level : { "initialValue", "peakValue", "sustainValue" }) {
            PropertyDescriptor* descriptor = envelope->descriptor(level);
            ASSERT_NE(descriptor, nullptr) << level;
            EXPECT_EQ(qobject_cast<DecibelPropertyDescriptor*>(descriptor) != nullptr, c.decibels) << level;
            EXPECT_EQ(qobject_cast<PercentagePropertyDescriptor*>(descriptor) != nullptr, !c.decibels) << level;
            EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), c.defaultLevel) << level;
            EXPECT_EQ(static_cast<NumericPropertyDescriptor*>(descriptor)->combiningBehavior(),
                c.decibels ? int(DecibelAdditive) : int(Additive));
        }
        EXPECT_EQ(envelope->descriptor("peakValue")->displayName(), "Peak");
        EXPECT_FLOAT_EQ(envelope->levelCurveMinimum(), c.minimum);
        EXPECT_FLOAT_EQ(envelope->levelCurveMaximum(), c.maximum);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("initialValue"), c.initial);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("peakValue"), c.peak);
        EXPECT_FLOAT_EQ(envelope->floatPropertyValue("sustainValue"), c.sustain);
        RuntimeADSRModulator* twin = envelope->runtimeModulator();
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->modulatesDecibels(), c.validity);
        EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Peak), c.peak);
        EXPECT_EQ(twin->linkTarget("property"), sound->runtimeProperty(QString::fromLatin1(c.property)));
    }
}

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
        EXPECT_EQ(descriptor->valueCurve(), ADSRModulator::curveStrategy());
    }
    const CurveStrategyPointer curve = ADSRModulator::curveStrategy();
    EXPECT_FLOAT_EQ(curve->valueAt(1.0f), 1000.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(2.0f), 10000.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(2.5f), 60000.0f);

    RuntimeADSRModulator* twin = envelope->runtimeModulator();
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Attack), 1.0f);
    edit([&] {
        envelope->setPropertyValue("releaseTime", 2500.0f);
        envelope->setPropertyValue("decayShape", -0.5f);
    });
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::Release), 2.5f);
    EXPECT_FLOAT_EQ(twin->value(RuntimeADSRModulator::DecayShape), -0.5f);
}

TEST_F(ModulatorTest, EnvelopeWithoutAFloatTargetHasNoLevelsAndAnInvalidTwin)
{
    auto* envelope = modulate<ADSRModulator>("ADSRModulator", sound, "looping");
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->modulatedFloatDescriptor(), nullptr);
    EXPECT_TRUE(envelope->isRelativeModulation());
    EXPECT_EQ(envelope->descriptor("peakValue"), nullptr);
    EXPECT_FLOAT_EQ(envelope->defaultInitialValue(), 0.0f);
    EXPECT_FALSE(envelope->runtimeModulator()->modulatesDecibels().isValid());
    EXPECT_EQ(envelope->uiName(), "AHDSR Modulator");
}

TEST_F(ModulatorTest, AutopitchFollowsTheSoundsGameParameter)
{
    SingleSound* onSpeed = placeSound(speed);
    auto* autopitch = modulate<AutopitchModulator>("AutopitchModulator", onSpeed, "pitch");
    ASSERT_NE(autopitch, nullptr);
    EXPECT_EQ(autopitch->followedParameter(), speed);
    EXPECT_FLOAT_EQ(autopitch->root(), 0.5f);
    EXPECT_EQ(autopitch->runtimeModulator()->linkTarget("sound"), onSpeed->runtimeObject());
    EXPECT_FLOAT_EQ(autopitch->runtimeModulator()->root(), 0.5f);

    auto rootScale = [&] {
        auto* root = qobject_cast<FloatPropertyDescriptor*>(autopitch->descriptor("root"));
        EXPECT_NE(root, nullptr);
        return root ? QList<float> { root->minimum(), root->maximum(), root->defaultValue().toFloat() }
                    : QList<float>();
    };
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

    edit([&] { autopitch->setPitchAtMinimum(0.25f); });
    EXPECT_FLOAT_EQ(autopitch->runtimeModulator()->pitchAtMinimum(), 0.25f);

    // On the timeline it follows nothing and keeps the last scale.
    edit([&] { onSpeed->setParameter(event->timeline(), false); });
    EXPECT_EQ(autopitch->followedParameter(), nullptr);
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 10.0f, 5.0f }));
    edit([&] { speed->setRange(0.0, 2.0); });
    EXPECT_EQ(rootScale(), (QList<float> { 0.0f, 10.0f, 5.0f }));
}

TEST_F(ModulatorTest, AutopitchOnTheTimelineHasNoPitchControls)
{
    auto* autopitch = modulate<AutopitchModulator>("AutopitchModulator", sound, "pitch");
    ASSERT_NE(autopitch, nullptr);
    EXPECT_EQ(autopitch->followedParameter(), nullptr);
    EXPECT_EQ(autopitch->descriptor("root"), nullptr);
    EXPECT_FLOAT_EQ(autopitch->root(), 0.0f);
    EXPECT_EQ(autopitch->uiName(), "Autopitch Modulator");
}

TEST_F(ModulatorTest, ModulationDepthIsShownInPercentOrInTheTargetsSemitones)
{
    auto* onVolume = modulate<ADSRModulator>("ADSRModulator", sound, "volume");
    auto* onPitch = modulate<ADSRModulator>("ADSRModulator", sound, "pitch");
    ASSERT_TRUE(onVolume && onPitch);
    const CurveStrategyPointer percent = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    auto* volumeDepth = new ModulationDepthPropertyDescriptor(QStringLiteral("Volume"), percent, onVolume);
    auto* pitchDepth = new ModulationDepthPropertyDescriptor(QStringLiteral("Pitch"), percent, onPitch);
    EXPECT_EQ(volumeDepth->parent(), onVolume);
    EXPECT_EQ(volumeDepth->combiningBehavior(), int(Additive));
    EXPECT_FLOAT_EQ(volumeDepth->defaultValue().toFloat(), 0.0f);

    EXPECT_EQ(volumeDepth->valueToString(12.5f), "12.5%");
    bool ok = false;
    EXPECT_FLOAT_EQ(volumeDepth->valueFromString(QStringLiteral("30%"), &ok).toFloat(), 30.0f);
    EXPECT_TRUE(ok);

    // The pitch scale spans 48 semitones: half of it is 24.
    FloatPropertyDescriptor* pitch = onPitch->modulatedFloatDescriptor();
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(pitchDepth->valueToString(50.0f, 0, true), pitch->valueToString(24.0f, 0, true));
    EXPECT_EQ(pitchDepth->valueToString(50.0f, 5, false), pitch->valueToString(24.0f, 5, false));
    EXPECT_FLOAT_EQ(pitchDepth->valueFromString(QStringLiteral("12 st"), &ok).toFloat(), 25.0f);
    EXPECT_TRUE(ok);
    pitchDepth->valueFromString(QStringLiteral("twelve"), &ok);
    EXPECT_FALSE(ok);
}
