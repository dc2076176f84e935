// Every built-in effect class against its table: identity, descriptors and their defaults,
// scales, the engine parameter each property drives and the kind of value it arrives as,
// and the behaviour particular to single effects.
#include "ProjectModelTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Model/BuiltInEffect.h"
#include "Model/DelayEffects.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FilterEffects.h"
#include "Model/FilterPropertyAccessor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/LevelEffects.h"
#include "Model/LoudnessMeter.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/ModulationEffects.h"
#include "Model/MultibandEqEffect.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "Model/SFXReverbEffect.h"
#include "Model/SpatialEffects.h"
#include "Model/ThreeEQEffect.h"
#include "UndoStack.h"
#include "zevo_dsp.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Googletest builds a new fixture for each test, so a test starts with an empty list of its own
// effects. Within a test the effects pile up on the one bus: a table loop adds another effect per
// row and removes none.
class BuiltInEffectsTest : public ProjectMixerTest
{
protected:
    // The base class must run first, because the mixer used here comes from it. If the bus can't
    // be created, the fatal assertion ends SetUp and googletest skips the test body, so no test
    // runs with a null bus.
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
    }

    // A new effect of the entity at the end of the bus's chain.
    template <typename T = BuiltInEffect> T* add(const char* entity)
    {
        // When make yields null, the insertion is skipped and the null goes back to the caller,
        // which has to assert on it before use. The insertion is an edit of its own, so a later
        // undo of a property change leaves the effect in the chain.
        auto* effect = make<T>(entity);
        if (effect)
            edit([&] { bus->effectChain()->insertEffect(0, effect); });
        return effect;
    }

    // Set by SetUp and used by add as the home of the effects a test creates.
    MixerGroup* bus = nullptr;
};

// Reads a descriptor's value curve at a scale position. qobject_cast gives null both for a null
// descriptor and for one that isn't numeric; the result is then -12345, far from what the scale
// rows expect, so the comparison fails instead of the call crashing.
float scaleValue(const PropertyDescriptor* descriptor, float position)
{
    auto* numeric = qobject_cast<const NumericPropertyDescriptor*>(descriptor);
    return numeric ? numeric->valueCurve()->valueAt(position) : -12345.0f;
}

} // namespace

// Checks the model object, its runtime twin and the static engine mapping against one row per
// class, so the three can't drift apart unnoticed. The indices have a gap: the rows go from 14 to
// 16.
TEST_F(BuiltInEffectsTest, EveryClassKnowsItsTypeAndDisplayName)
{
    const struct
    {
        const char* entity;
        // The project's own numbering, which differs from the engine's in the next column: the
        // compressor is 2 here and 18 there. engineUnitType translates from this one to the other.
        int typeIndex;
        int engineType;
        const char* displayName;
    } classes[] = {
        { "ChannelMixEffect", 0, 33, "Channel Mix" },
        { "ChorusEffect", 1, 14, "Chorus" },
        { "CompressorEffect", 2, 18, "Compressor" },
        { "DelayEffect", 3, 6, "Delay" },
        { "FlangerEffect", 4, 8, "Flanger" },
        { "HighpassEffect", 5, 5, "Highpass" },
        { "LimiterEffect", 6, 11, "Limiter" },
        { "LowpassEffect", 7, 3, "Lowpass" },
        { "MultibandEqEffect", 8, 36, "Multiband EQ" },
        { "ParamEqEffect", 9, 12, "Parametric EQ" },
        { "SFXReverbEffect", 10, 19, "Reverb" },
        { "SpatialiserEffect", 11, 27, "3D Panner" },
        { "ObjectSpatialiserEffect", 12, 35, "3D Object Panner" },
        { "ThreeEQEffect", 13, 28, "3-EQ" },
        { "LoudnessMeter", 14, 30, "Loudness Meter (EBU R-128)" },
        { "TransceiverEffect", 16, 34, "Transceiver" },
        { "DistortionEffect", 17, 9, "Distortion" },
        { "HighpassSimpleEffect", 18, 26, "Highpass Simple" },
        { "LowpassSimpleEffect", 19, 20, "Lowpass Simple" },
        { "PitchShifterEffect", 20, 13, "Pitch Shifter" },
        { "TremoloEffect", 21, 22, "Tremolo" },
        { "ITEchoEffect", 22, 17, "IT Echo" },
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.entity);
        BuiltInEffect* effect = add(c.entity);
        // A fatal assertion inside the loop leaves the whole test, so rows after a class that
        // can't be created go unchecked. The EXPECT lines below only record a failure and let the
        // loop go on.
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->typeIndex(), c.typeIndex);
        ASSERT_NE(effect->runtimeBuiltInEffect(), nullptr);
        EXPECT_EQ(effect->runtimeBuiltInEffect()->typeIndex(), c.typeIndex);
        EXPECT_EQ(RuntimeBuiltInEffect::engineUnitType(c.typeIndex), c.engineType);
        EXPECT_EQ(effect->uiName(), QString::fromLatin1(c.displayName));
        // The comparison covers both outcomes: the two panners, 11 and 12, must answer true and
        // the remaining rows false. The next line does the same for sidechain support, which only
        // index 2, the compressor, may report.
        EXPECT_EQ(effect->is3DEffect(), c.typeIndex == 11 || c.typeIndex == 12);
        EXPECT_EQ(effect->supportsSidechain(), c.typeIndex == 2);
        // A second object shares the first one's descriptors.
        BuiltInEffect* second = add(c.entity);
        ASSERT_NE(second, nullptr);
        // Descriptors are compared by address, so equal but separate copies would fail. Code that
        // holds a descriptor pointer from one object can therefore match it against another object
        // of the same class.
        for (const QByteArray& name : effect->descriptorSet().descriptorNames())
            EXPECT_EQ(effect->descriptor(name), second->descriptor(name)) << name.constData();
    }
}

// Each row sets one property and finds the value at its engine parameter, of its own kind.
TEST_F(BuiltInEffectsTest, PropertiesReachTheirEngineParametersAsTheirOwnKind)
{
    const struct
    {
        const char* entity;
        const char* property;
        // Set through the generic property interface, so the type of the literal matters: 40.0f
        // makes a float variant, whereas 40.0 would make a double.
        QVariant value;
        int parameter;
        // The type expected on arrival, which needn't be the type that was set. LFEUpmixEnabled is
        // set as a bool and must arrive as an int, while linkChannels stays a bool.
        int kind;
    } rows[] = {
        { "ChorusEffect", "mix", 40.0f, 0, QMetaType::Float },
        { "ChorusEffect", "rate", 2.5f, 1, QMetaType::Float },
        { "ChorusEffect", "depth", 7.0f, 2, QMetaType::Float },
        { "CompressorEffect", "threshold", -12.0f, 0, QMetaType::Float },
        { "CompressorEffect", "releaseTime", 300.0f, 3, QMetaType::Float },
        { "CompressorEffect", "gain", 6.0f, 4, QMetaType::Float },
        { "CompressorEffect", "linkChannels", false, 6, QMetaType::Bool },
        { "DelayEffect", "delay", 250.0f, 0, QMetaType::Float },
        { "DelayEffect", "dryLevel", -3.0f, 2, QMetaType::Float },
        { "DelayEffect", "level", -4.0f, 3, QMetaType::Float },
        { "DistortionEffect", "level", 0.8f, 0, QMetaType::Float },
        { "HighpassEffect", "cutoff", 300.0f, 0, QMetaType::Float },
        { "LowpassEffect", "resonance", 3.0f, 1, QMetaType::Float },
        { "HighpassSimpleEffect", "cutoff", 500.0f, 0, QMetaType::Float },
        { "LowpassSimpleEffect", "cutoff", 700.0f, 0, QMetaType::Float },
        { "ParamEqEffect", "centreFrequency", 900.0f, 0, QMetaType::Float },
        { "ParamEqEffect", "bandwidth", 2.0f, 1, QMetaType::Float },
        { "ParamEqEffect", "gain", -5.0f, 2, QMetaType::Float },
        { "MultibandEqEffect", "gainC", 3.0f, 11, QMetaType::Float },
        { "MultibandEqEffect", "qualityE", 2.0f, 18, QMetaType::Float },
        { "MultibandEqEffect", "filterTypeE", 9, 16, QMetaType::Int },
        { "FlangerEffect", "mix", 30.0f, 0, QMetaType::Float },
        { "FlangerEffect", "delay", 0.5f, 1, QMetaType::Float },
        { "FlangerEffect", "rate", 2.0f, 2, QMetaType::Float },
        { "ITEchoEffect", "panDelay", 1.0f, 4, QMetaType::Float },
        { "ITEchoEffect", "leftDelay", 100.0f, 2, QMetaType::Float },
        { "LimiterEffect", "release", 50.0f, 0, QMetaType::Float },
        { "LimiterEffect", "ceiling", -2.0f, 1, QMetaType::Float },
        { "LimiterEffect", "boost", 4.0f, 2, QMetaType::Float },
        { "LimiterEffect", "linkChannels", false, 3, QMetaType::Bool },
        { "PitchShifterEffect", "maxChannels", 2.0f, 3, QMetaType::Float },
        { "TremoloEffect", "spread", -0.5f, 7, QMetaType::Float },
        { "TremoloEffect", "frequency", 3.0f, 0, QMetaType::Float },
        { "SFXReverbEffect", "highCut", 8000.0f, 9, QMetaType::Float },
        { "SFXReverbEffect", "dryLevel", -10.0f, 12, QMetaType::Float },
        { "SpatialiserEffect", "maximumDistance", 50.0f, 13, QMetaType::Float },
        { "SpatialiserEffect", "distanceRolloffType", 2, 11, QMetaType::Int },
        { "SpatialiserEffect", "panBlend", 0.25f, 17, QMetaType::Float },
        { "SpatialiserEffect", "userPanDirection", 90.0f, 2, QMetaType::Float },
        { "SpatialiserEffect", "stereoToSurroundUserPanMode", 0, 6, QMetaType::Int },
        { "SpatialiserEffect", "LFEUpmixEnabled", true, 18, QMetaType::Int },
        { "ObjectSpatialiserEffect", "maximumDistance", 50.0f, 3, QMetaType::Float },
        { "ObjectSpatialiserEffect", "minimumExtent", 30.0f, 6, QMetaType::Float },
        { "ThreeEQEffect", "lowCrossover", 300.0f, 3, QMetaType::Float },
        { "ThreeEQEffect", "crossoverSlope", 2, 5, QMetaType::Int },
        { "TransceiverEffect", "transmitMode", true, 0, QMetaType::Bool },
        { "TransceiverEffect", "channel", 5, 2, QMetaType::Int },
        { "TransceiverEffect", "speakerMode", 1, 3, QMetaType::Int },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(row.entity), QLatin1String(row.property)).toStdString());
        BuiltInEffect* effect = add(row.entity);
        ASSERT_NE(effect, nullptr);
        edit([&] { effect->setPropertyValue(row.property, row.value); });
        // Read from the twin after the edit has returned, so what is checked is the value passed
        // on, not the one stored in the model.
        const QVariant sent = effect->runtimeBuiltInEffect()->parameterValue(row.parameter);
        // An invalid variant means nothing was recorded for this parameter. It would convert to 0,
        // which is what the rows setting false or 0 expect, so the test stops before converting.
        ASSERT_TRUE(sent.isValid());
        // The conversions below would hide a wrong type, since a double or an int also converts to
        // float. Comparing the type id catches that.
        EXPECT_EQ(sent.userType(), row.kind);
        // Floats are compared with googletest's small rounding allowance. Bools and ints are both
        // compared as integers, so true set on LFEUpmixEnabled becomes 1 and matches the int 1
        // that arrives.
        if (row.kind == QMetaType::Float)
            EXPECT_FLOAT_EQ(sent.toFloat(), row.value.toFloat());
        else
            EXPECT_EQ(sent.toInt(), row.value.toInt());
    }
}

// Descriptor defaults against what an untouched object stores.
TEST_F(BuiltInEffectsTest, DescriptorDefaultsAgainstSchemaDefaults)
{
    // The two defaults are separate sources and may disagree. linkChannels is false in the
    // compressor's descriptor but true in a new object, so neither can stand in for the other.
    const struct
    {
        const char* entity;
        const char* property;
        QVariant descriptorDefault;
        QVariant stored;
    } rows[] = {
        { "CompressorEffect", "linkChannels", false, true },
        { "CompressorEffect", "sidechainEnabled", false, false },
        { "LimiterEffect", "linkChannels", false, true },
        { "MultibandEqEffect", "filterTypeA", 0, 1 },
        { "MultibandEqEffect", "frequencyC", 11000.0f, 11000.0f },
        { "SpatialiserEffect", "stereoToSurroundUserPanMode", 0, 1 },
        { "SpatialiserEffect", "occlusionEnabled", true, true },
        { "SFXReverbEffect", "wetLevel", -6.0f, -6.0f },
        { "ThreeEQEffect", "crossoverSlope", 1, 1 },
        { "TransceiverEffect", "speakerMode", -1, -1 },
        { "TransceiverEffect", "level", -9.0f, -9.0f },
        { "LoudnessMeter", "loudnessTarget", -23, -23 },
        { "ChorusEffect", "rate", 0.8f, 0.8f },
        { "TremoloEffect", "duty", 0.5f, 0.5f },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(row.entity), QLatin1String(row.property)).toStdString());
        BuiltInEffect* effect = add(row.entity);
        ASSERT_NE(effect, nullptr);
        const PropertyDescriptor* descriptor = effect->descriptor(row.property);
        ASSERT_NE(descriptor, nullptr);
        // Going through double lets one comparison serve bools, ints and floats: false becomes 0
        // and true 1. The equality is exact, which works because both sides widen the same float;
        // a default kept as the double 0.8 would not equal 0.8f, which widens to about 0.80000001.
        EXPECT_EQ(descriptor->defaultValue().toDouble(), row.descriptorDefault.toDouble());
        // No edit has touched the property, so this is the value the object was created with.
        EXPECT_EQ(effect->propertyValue<QVariant>(row.property).toDouble(), row.stored.toDouble());
    }
}

// Scale points from the descriptors' value curves, and their ranges.
TEST_F(BuiltInEffectsTest, ScalesMapPositionsToValues)
{
    // Positions are scale coordinates, not fractions from 0 to 1. The tremolo's frequency scale
    // even runs below zero: position -6 gives 0.01, position 0 gives 1 and position 3.5 gives 15.
    const struct
    {
        const char* entity;
        const char* property;
        float position;
        float value;
    } rows[] = {
        { "HighpassEffect", "cutoff", 5.0f, 2000.0f },
        { "LowpassEffect", "cutoff", 5.5f, 2600.0f },
        { "ParamEqEffect", "gain", 0.5f, -15.0f },
        { "ParamEqEffect", "bandwidth", 1.5f, 3.0f },
        { "MultibandEqEffect", "frequencyB", 5.5f, 980.0f },
        { "MultibandEqEffect", "qualityA", 1.0f, 0.707f },
        { "MultibandEqEffect", "gainD", 1.5f, 15.0f },
        { "FlangerEffect", "rate", 2.5f, 3.0f },
        { "TremoloEffect", "frequency", 0.0f, 1.0f },
        { "TremoloEffect", "frequency", -6.0f, 0.01f },
        { "TremoloEffect", "frequency", 3.5f, 15.0f },
        { "SFXReverbEffect", "decayTime", 0.5f, 300.0f },
        { "SFXReverbEffect", "decayTime", 1.5f, 3000.0f },
        { "ThreeEQEffect", "lowCrossover", 2.0f, 400.0f },
        { "ThreeEQEffect", "highCrossover", 4.0f, 1250.0f },
        { "SpatialiserEffect", "minimumDistance", 15.0f, 100.0f },
        { "SpatialiserEffect", "soundSize", 5.5f, 500.0f },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(row.entity), QLatin1String(row.property)).toStdString());
        BuiltInEffect* effect = add(row.entity);
        ASSERT_NE(effect, nullptr);
        // The tolerance is relative, one part in ten thousand: 0.2 for an expected 2000, but
        // 0.000001 for 0.01. A row expecting 0 would get no tolerance at all and would need an
        // exact match.
        EXPECT_NEAR(scaleValue(effect->descriptor(row.property), row.position), row.value, std::fabs(row.value) * 1e-4f);
    }
    // Limits are checked apart from the curves, because a curve point inside the range says
    // nothing about where the range ends.
    const struct
    {
        const char* entity;
        const char* property;
        float minimum;
        float maximum;
    } ranges[] = {
        { "HighpassSimpleEffect", "cutoff", 10.0f, 22000.0f },
        { "ParamEqEffect", "centreFrequency", 20.0f, 22000.0f },
        { "SFXReverbEffect", "highCut", 20.0f, 20000.0f },
        { "SFXReverbEffect", "lowShelfGain", -36.0f, 12.0f },
        { "SFXReverbEffect", "wetLevel", -80.0f, 10.0f },
        { "FlangerEffect", "delay", 0.01f, 1.0f },
        { "ThreeEQEffect", "lowCrossover", 10.0f, 22000.0f },
        { "LimiterEffect", "ceiling", -12.0f, 0.0f },
        { "SpatialiserEffect", "dopplerMultiplier", 0.0f, 500.0f },
    };
    for (const auto& row : ranges) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(row.entity), QLatin1String(row.property)).toStdString());
        BuiltInEffect* effect = add(row.entity);
        ASSERT_NE(effect, nullptr);
        // The limits are read as floats from this descriptor class, so a property whose descriptor
        // has another class fails at the assertion below instead of being dereferenced as null.
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(effect->descriptor(row.property));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_FLOAT_EQ(descriptor->minimum(), row.minimum);
        EXPECT_FLOAT_EQ(descriptor->maximum(), row.maximum);
    }
}

// Covers values whose text is not simply the number: words at the ends of a range, percentages of
// a fraction, and names for enumerated values. The second half runs some of these conversions
// backwards, from text to value.
TEST_F(BuiltInEffectsTest, DescriptorTextsOfTheSpecialForms)
{
    // panBlend is shown inverted: a stored 1 reads 0% and a stored 0 reads 100%. The tremolo's
    // fractions are shown straight, and keep their sign: -0.5 reads -50%.
    const struct
    {
        const char* entity;
        const char* property;
        QVariant value;
        const char* text;
    } rows[] = {
        { "FlangerEffect", "mix", 0.0f, "Dry" },
        { "FlangerEffect", "mix", 100.0f, "Vibrato" },
        { "SFXReverbEffect", "earlyLateMix", 0.0f, "Early" },
        { "SFXReverbEffect", "earlyLateMix", 100.0f, "Late" },
        { "TremoloEffect", "depth", 1.0f, "100%" },
        { "TremoloEffect", "skew", -0.5f, "-50%" },
        { "ITEchoEffect", "panDelay", 0.25f, "25%" },
        { "SpatialiserEffect", "panBlend", 1.0f, "0%" },
        { "SpatialiserEffect", "panBlend", 0.0f, "100%" },
        { "SpatialiserEffect", "distanceRolloffType", 4, "Off" },
        { "SpatialiserEffect", "stereoToSurroundUserPanMode", 1, "L + R" },
        { "MultibandEqEffect", "filterTypeA", 1, "LP 12dB" },
        { "LoudnessMeter", "meterRange", 1, "+18" },
        { "TransceiverEffect", "speakerMode", -1, "Auto" },
        { "ThreeEQEffect", "crossoverSlope", 2, "48dB" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(row.entity), QLatin1String(row.property)).toStdString());
        BuiltInEffect* effect = add(row.entity);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->descriptor(row.property), nullptr);
        EXPECT_EQ(effect->descriptor(row.property)->valueToString(row.value), QString::fromLatin1(row.text));
    }
    BuiltInEffect* tremolo = add("TremoloEffect");
    bool ok = false;
    // Typed text is read as a percentage even without the sign, so 25 becomes 25 / 100 = 0.25.
    EXPECT_FLOAT_EQ(tremolo->descriptor("duty")->valueFromString(QStringLiteral("25"), &ok).toFloat(), 0.25f);
    EXPECT_TRUE(ok);
    BuiltInEffect* spatialiser = add("SpatialiserEffect");
    // Parsing has to undo the inverted display: 25 typed means 1 - 0.25 = 0.75 stored. With the
    // plain percentage rule the value would flip each time its text was edited.
    EXPECT_FLOAT_EQ(spatialiser->descriptor("panBlend")->valueFromString(QStringLiteral("25"), &ok).toFloat(), 0.75f);
    // The cast gives access to integer limits. They run from -24 to -12, so the default target of
    // -23 lies just inside the lower end.
    auto* target = qobject_cast<IntPropertyDescriptor*>(add("LoudnessMeter")->descriptor("loudnessTarget"));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->minimum(), -24);
    EXPECT_EQ(target->maximum(), -12);
    EXPECT_EQ(target->valueToString(-23), QStringLiteral("-23 LUFS"));
}

// The model exposes a plain bool, but parameter 5 receives it as raw bytes. The test pins both the
// size and the byte order of that block.
TEST_F(BuiltInEffectsTest, CompressorSidechainSwitchIsAFourByteFlag)
{
    auto* compressor = add<CompressorEffect>("CompressorEffect");
    ASSERT_NE(compressor, nullptr);
    EXPECT_TRUE(compressor->linkChannels());
    EXPECT_FALSE(compressor->sidechainEnabled());
    // Attached before the first edit, so both switches below are counted, on and then off.
    QSignalSpy changed(compressor, &CompressorEffect::sidechainEnabledChanged);
    edit([&] { compressor->setSidechainEnabled(true); });
    // The explicit length of 4 is needed: built from the literal alone, the array would stop at
    // the first zero byte and hold just one byte. The 1 comes first, in little-endian order.
    EXPECT_EQ(compressor->runtimeBuiltInEffect()->parameterValue(5).toByteArray(), QByteArray("\x01\x00\x00\x00", 4));
    edit([&] { compressor->setSidechainEnabled(false); });
    // Off is four zero bytes, not an absent value. An invalid variant would give an empty array,
    // which differs in size and fails here.
    EXPECT_EQ(compressor->runtimeBuiltInEffect()->parameterValue(5).toByteArray(), QByteArray(4, '\0'));
    // The count is asserted before the first entry is read, since indexing an empty spy would be
    // out of range.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
}

// Goes through several classes with typed setters and checks that one change raises its own signal
// once. Each spy is attached after the effect is in the chain, so signals from creation and
// insertion aren't counted.
TEST_F(BuiltInEffectsTest, ClassesWithQtPropertiesAnnounceForwardedValuesAfterTheTwin)
{
    auto* chorus = add<ChorusEffect>("ChorusEffect");
    QSignalSpy rate(chorus, &ChorusEffect::rateChanged);
    QSignalSpy format(chorus, &MixerEffect::outputFormatChanged);
    edit([&] { chorus->setRate(2.5f); });
    ASSERT_EQ(rate.count(), 1);
    EXPECT_FLOAT_EQ(rate.at(0).at(0).toFloat(), 2.5f);
    // An ordinary parameter change must not also be announced as a change of output format.
    EXPECT_EQ(format.count(), 0);

    auto* limiter = add<LimiterEffect>("LimiterEffect");
    QSignalSpy release(limiter, &LimiterEffect::releaseTimeChanged);
    QSignalSpy link(limiter, &LimiterEffect::linkChannelsChanged);
    // Two properties change inside one edit, and each must still be announced separately and only
    // once.
    edit([&] {
        limiter->setReleaseTime(40.0f);
        limiter->setLinkChannels(false);
    });
    EXPECT_EQ(release.count(), 1);
    EXPECT_EQ(link.count(), 1);

    auto* filter = add<HighpassEffect>("HighpassEffect");
    QSignalSpy cutoff(filter, &HighpassEffect::cutoffChanged);
    edit([&] { filter->setCutoff(800.0f); });
    EXPECT_EQ(cutoff.count(), 1);
    // Undo sends the old value by the same path.
    project->dataSet->undoStack()->undo();
    // Undo takes back just the cutoff edit, so the effect is still there and its twin returns from
    // 800 to the initial 2000. The second cutoffChanged counted below comes from this undo.
    EXPECT_FLOAT_EQ(filter->runtimeBuiltInEffect()->parameterValue(0).toFloat(), 2000.0f);
    EXPECT_EQ(cutoff.count(), 2);

    auto* reverb = add<SFXReverbEffect>("SFXReverbEffect");
    QSignalSpy highCut(reverb, &SFXReverbEffect::highCutChanged);
    edit([&] { reverb->setHighCut(9000.0f); });
    EXPECT_EQ(highCut.count(), 1);

    auto* eq = add<ThreeEQEffect>("ThreeEQEffect");
    QSignalSpy slope(eq, &ThreeEQEffect::crossoverSlopeChanged);
    edit([&] { eq->setCrossoverSlope(ThreeEQEffect::Slope48dBPerOctave); });
    ASSERT_EQ(slope.count(), 1);
    // The signal carries the enum type itself, so value<> gets it back without passing through an
    // int.
    EXPECT_EQ(slope.at(0).at(0).value<ThreeEQEffect::CrossoverSlope>(), ThreeEQEffect::Slope48dBPerOctave);
    // The static accessor must return the very object that a newly added effect uses, compared by
    // address.
    EXPECT_EQ(ThreeEQEffect::lowCrossoverDescriptor(), add("ThreeEQEffect")->descriptor("lowCrossover"));
}

// A band's filter type decides which of its other values can be edited. The test holds accessors
// for band C, walks its filter type through the table and checks each accessor's read-only state,
// then looks at the order of signal and engine update.
TEST_F(BuiltInEffectsTest, MultibandBandAccessorsFollowTheFilterType)
{
    auto* eq = add<MultibandEqEffect>("MultibandEqEffect");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->filterTypeA(), MultibandEqEffect::Lowpass12dB);
    EXPECT_EQ(eq->filterTypeB(), MultibandEqEffect::Disabled);
    EXPECT_FLOAT_EQ(eq->frequencyA(), 660.0f);
    EXPECT_FLOAT_EQ(eq->frequencyE(), 2700.0f);

    // createPropertyAccessor is given no parent, and the test owns the result through the
    // unique_ptr. With a Qt parent as well, there would be two owners.
    std::unique_ptr<PropertyAccessor> frequency(eq->createPropertyAccessor("frequencyC", nullptr));
    std::unique_ptr<PropertyAccessor> quality(eq->createPropertyAccessor("qualityC", nullptr));
    std::unique_ptr<PropertyAccessor> gain(eq->createPropertyAccessor("gainC", nullptr));
    // Quality gets the accessor class that reacts to the filter type, while the type property,
    // tested on band B below, must not: it has to stay editable for a disabled band to be switched
    // on again.
    ASSERT_NE(qobject_cast<FilterPropertyAccessor*>(quality.get()), nullptr);
    std::unique_ptr<PropertyAccessor> type(eq->createPropertyAccessor("filterTypeB", nullptr));
    EXPECT_EQ(qobject_cast<FilterPropertyAccessor*>(type.get()), nullptr);

    // The read-only state of (frequency, quality, gain) per filter type.
    const struct
    {
        // In the three columns that follow, true means locked. A low shelf therefore leaves
        // frequency and gain editable and locks quality, peaking leaves all three open, and
        // Disabled locks all three.
        MultibandEqEffect::FilterType type;
        bool frequency;
        bool quality;
        bool gain;
    } rows[] = {
        { MultibandEqEffect::Lowpass24dB, false, false, true },
        { MultibandEqEffect::Highpass48dB, false, false, true },
        { MultibandEqEffect::Lowshelf, false, true, false },
        { MultibandEqEffect::Highshelf, false, true, false },
        { MultibandEqEffect::Peaking, false, false, false },
        { MultibandEqEffect::Bandpass, false, false, true },
        { MultibandEqEffect::Notch, false, false, true },
        { MultibandEqEffect::Allpass, false, false, true },
        { MultibandEqEffect::Disabled, true, true, true },
    };
    // One spy lives across all rows, so the loop has to take out the entries it has read.
    QSignalSpy qualityReadOnly(quality.get(), &PropertyAccessor::readOnlyChanged);
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.type));
        edit([&] { eq->setFilterTypeC(row.type); });
        EXPECT_EQ(frequency->isReadOnly(), row.frequency);
        EXPECT_EQ(quality->isReadOnly(), row.quality);
        EXPECT_EQ(gain->isReadOnly(), row.gain);
        // The first two rows both leave quality editable, yet each expects an entry. takeLast
        // empties the spy when an edit raises one signal, so in that case the signal has to come
        // with every type change, even when the state stays the same.
        ASSERT_FALSE(qualityReadOnly.isEmpty());
        EXPECT_EQ(qualityReadOnly.takeLast().at(0).toBool(), row.quality);
    }
    // Tries every number from 0 to 12, both ends included. Only 7, 8 and 9 have a gain, as many as
    // the table above has rows with an editable gain.
    for (int type = 0; type <= 12; ++type)
        EXPECT_EQ(MultibandEqEffect::filterTypeHasGain(type), type >= 7 && type <= 9) << type;
    // Band numbers count from zero, so 3 gives the fourth letter.
    EXPECT_EQ(MultibandEqEffect::bandSuffix(3), QByteArray("D"));

    // The band's signal comes before the engine hears of the change.
    float engineValueAtSignal = -1.0f;
    // The lambda runs while the signal is being emitted and reads parameter 10 at that moment;
    // reading it after the edit would show only the final value.
    QObject::connect(eq, &MultibandEqEffect::qualityCChanged, eq,
        [&] { engineValueAtSignal = eq->runtimeBuiltInEffect()->parameterValue(10).toFloat(); });
    edit([&] { eq->setQualityC(3.0f); });
    // The twin still holds the initial 0.707 when the signal arrives. A result of -1 would mean
    // that the signal never came. A listener that needs the new quality must therefore not read it
    // from the twin.
    EXPECT_FLOAT_EQ(engineValueAtSignal, 0.707f);
    EXPECT_FLOAT_EQ(eq->runtimeBuiltInEffect()->parameterValue(10).toFloat(), 3.0f);
}

// Parameter 0 serves as a command channel here: pausing, resuming and the two resets each write
// their own number to it. Range, mode, target and scale belong to the model, and the test shows
// for the target that changing it sends nothing.
TEST_F(BuiltInEffectsTest, LoudnessMeterSendsOnlyMeterStateCommands)
{
    auto* meter = add<LoudnessMeter>("LoudnessMeter");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->meterRange(), LoudnessMeter::EBUPlus9);
    EXPECT_EQ(meter->meterMode(), LoudnessMeter::Momentary);
    EXPECT_EQ(meter->loudnessTarget(), -23);
    EXPECT_EQ(meter->loudnessScale(), LoudnessMeter::Absolute);
    EXPECT_FALSE(meter->isAnalysisPaused());
    RuntimeBuiltInEffect* twin = meter->runtimeBuiltInEffect();
    // Nothing may have been written before the first command, so the values found below come from
    // the steps themselves.
    EXPECT_FALSE(twin->parameterValue(0).isValid());

    QSignalSpy paused(meter, &LoudnessMeter::analysisPausedChanged);
    const struct
    {
        // The steps depend on their order, since each one starts from the state the previous one
        // left. Both resets, for instance, run while the analysis is paused and must leave it
        // paused.
        std::function<void()> command;
        int sent;
        bool pausedAfter;
        // A running total, not a count per step. Pausing twice raises it from 1 to 2 although the
        // state doesn't change, while the resets leave it at 2.
        int announcements;
    } steps[] = {
        { [&] { meter->setAnalysisPaused(true); }, 0, true, 1 },
        { [&] { meter->setAnalysisPaused(true); }, 0, true, 2 },
        { [&] { meter->resetAnalysis(); }, -3, true, 2 },
        { [&] { meter->resetPeak(); }, -2, true, 2 },
        { [&] { meter->setAnalysisPaused(false); }, 1, false, 3 },
    };
    for (const auto& step : steps) {
        step.command();
        EXPECT_EQ(twin->parameterValue(0).toInt(), step.sent);
        EXPECT_EQ(meter->isAnalysisPaused(), step.pausedAfter);
        EXPECT_EQ(paused.count(), step.announcements);
    }

    // Comparing the number of sends catches any parameter being sent, even one repeating its old
    // value, which reading single parameters would miss.
    const int sends = twin->parameterSendCount();
    QSignalSpy target(meter, &LoudnessMeter::loudnessTargetChanged);
    edit([&] { meter->setLoudnessTarget(-16); });
    EXPECT_EQ(meter->loudnessTarget(), -16);
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(twin->parameterSendCount(), sends);

    // The braces set the whole record to zero, so the two fields assigned below are the only ones
    // with content and the other histogram bins stay 0.
    Zevo::ZEVO_DSP_LOUDNESS_INFO record {};
    record.histogram[0] = 1.0f;
    record.integrated = -20.0f;
    QSignalSpy levels(meter, &LoudnessMeter::levelsChanged);
    meter->updateLevels(record);
    ASSERT_EQ(levels.count(), 1);
    // The histogram is the signal's sixth argument and the integrated loudness its third, so
    // reordering the signal's arguments breaks these reads. The size is checked before the first
    // and last keys, which an empty map doesn't have.
    const auto histogram = levels.at(0).at(5).value<QMap<float, float>>();
    ASSERT_EQ(histogram.size(), 66);
    // QMap sorts by key, so the first entry is the lowest level, and bin 0 of the record lands
    // there. The 66 entries fit steps of one: -59.5 + 65 = 5.5, the last key.
    EXPECT_FLOAT_EQ(histogram.firstKey(), -59.5f);
    EXPECT_FLOAT_EQ(histogram.first(), 1.0f);
    EXPECT_FLOAT_EQ(histogram.lastKey(), 5.5f);
    EXPECT_FLOAT_EQ(histogram.last(), 0.0f);
    EXPECT_FLOAT_EQ(levels.at(0).at(2).toFloat(), -20.0f);
}

// Follows the panner from its signals to the accessors for sound size and extent. Those accessors
// show a value that depends on the extent mode, while the stored property and the twin keep what
// was set.
TEST_F(BuiltInEffectsTest, SpatialiserSignalsAndEnvelopmentAccessors)
{
    auto* panner = add<SpatialiserEffect>("SpatialiserEffect");
    ASSERT_NE(panner, nullptr);
    EXPECT_EQ(panner->outputFormat(), int(MixerEffect::Surround));
    QSignalSpy maximum(panner, &SpatialEffect::maximumDistanceChanged);
    QSignalSpy maximum3D(panner, &MixerEffect::maximumDistanceFor3DPositioningChanged);
    // One change has two audiences: the property's own signal and the general one of MixerEffect,
    // which carries the same distance.
    edit([&] { panner->setMaximumDistance(50.0f); });
    ASSERT_EQ(maximum.count(), 1);
    ASSERT_EQ(maximum3D.count(), 1);
    EXPECT_FLOAT_EQ(maximum3D.at(0).at(0).toFloat(), 50.0f);
    EXPECT_FLOAT_EQ(panner->maximumDistanceFor3DPositioning(), 50.0f);

    QSignalSpy pan(panner, &SpatialiserEffect::userPanChanged);
    QSignalSpy direction(panner, &SpatialiserEffect::userPanDirectionChanged);
    // Changing the direction raises both its own signal and the general one for the user pan, so a
    // listener to the latter needn't follow each pan property.
    edit([&] { panner->setUserPanDirection(45.0f); });
    EXPECT_EQ(pan.count(), 1);
    EXPECT_EQ(direction.count(), 1);

    // Occlusion and doppler are announced but never sent.
    RuntimeBuiltInEffect* twin = panner->runtimeBuiltInEffect();
    QSignalSpy doppler(panner, &SpatialiserEffect::dopplerMultiplierChanged);
    const int sends = twin->parameterSendCount();
    edit([&] { panner->setDopplerMultiplier(200.0f); });
    EXPECT_EQ(doppler.count(), 1);
    EXPECT_EQ(twin->parameterSendCount(), sends);

    // The size is deliberately set to 7, a value the automatic mode will not show, so that the
    // shown and the stored size can be told apart.
    edit([&] {
        panner->setExtentMode(SpatialEffect::ExtentAuto);
        panner->setMinimumDistance(3.0f);
        panner->setSoundSize(7.0f);
    });
    std::unique_ptr<PropertyAccessor> size(panner->createPropertyAccessor("soundSize", nullptr));
    std::unique_ptr<PropertyAccessor> extent(panner->createPropertyAccessor("minimumExtent", nullptr));
    // In the automatic mode the accessor shows a size derived from the minimum distance: 3 gives 6
    // here, and 4 gives 8 below. The stored 7 is passed over and the accessor is locked.
    EXPECT_FLOAT_EQ(size->value().toFloat(), 6.0f);
    EXPECT_TRUE(size->isReadOnly());
    // The accessor has to announce a new size although only the minimum distance is edited;
    // otherwise an editor showing the size would keep the old 6.
    QSignalSpy sizeValue(size.get(), &PropertyAccessor::valueChanged);
    edit([&] { panner->setMinimumDistance(4.0f); });
    EXPECT_FLOAT_EQ(size->value().toFloat(), 8.0f);
    EXPECT_FALSE(sizeValue.isEmpty());
    // The derived 8 stays in the accessor. Neither the property nor parameter 15 takes it over, so
    // the user's 7 survives the automatic mode.
    EXPECT_FLOAT_EQ(panner->soundSize(), 7.0f);
    EXPECT_FLOAT_EQ(twin->parameterValue(15).toFloat(), 7.0f);

    QSignalSpy sizeReadOnly(size.get(), &PropertyAccessor::readOnlyChanged);
    // The user mode unlocks both accessors and brings back the stored values, 7 for the size and
    // the newly set 30 for the extent.
    edit([&] {
        panner->setMinimumExtent(30.0f);
        panner->setExtentMode(SpatialEffect::ExtentUser);
    });
    EXPECT_FALSE(size->isReadOnly());
    EXPECT_FALSE(extent->isReadOnly());
    EXPECT_FLOAT_EQ(size->value().toFloat(), 7.0f);
    EXPECT_FLOAT_EQ(extent->value().toFloat(), 30.0f);
    ASSERT_FALSE(sizeReadOnly.isEmpty());
    // Only the last entry counts, because an edit may announce the state more than once.
    EXPECT_FALSE(sizeReadOnly.last().at(0).toBool());
    edit([&] { panner->setExtentMode(SpatialEffect::ExtentOff); });
    EXPECT_TRUE(size->isReadOnly());
    EXPECT_TRUE(extent->isReadOnly());
    // With the extent off, both accessors show 0 and are locked; the 7 and 30 set earlier are not
    // shown.
    EXPECT_EQ(size->value().toFloat(), 0.0f);
    EXPECT_EQ(extent->value().toFloat(), 0.0f);

    std::unique_ptr<PropertyAccessor> range(panner->createPropertyAccessor("distanceRange", nullptr));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->displayName(), QStringLiteral("Distance Range"));
}

// The counterpart of the speaker test below: without a sound system, the same occlusion edit must
// leave parameters 0 and 20 unset rather than fill them with a made-up speaker layout.
TEST_F(BuiltInEffectsTest, SpatialiserWithoutSoundSystemSendsNoOutputLayout)
{
    auto* panner = add<SpatialiserEffect>("SpatialiserEffect");
    edit([&] { panner->setOcclusionEnabled(false); });
    EXPECT_FALSE(panner->runtimeBuiltInEffect()->parameterValue(0).isValid());
    EXPECT_FALSE(panner->runtimeBuiltInEffect()->parameterValue(20).isValid());
}

namespace {

// Takes over the bus and add from its base and turns the sound system on. Only tests naming this
// fixture run with it; the tests of the base are not repeated here.
class SoundingBuiltInEffectsTest : public BuiltInEffectsTest
{
protected:
    bool runsSoundSystem() const override { return true; }
};

} // namespace

// Counts sends around each trigger instead of only reading values, because a resend may carry the
// same value as before and would otherwise go unnoticed.
TEST_F(SoundingBuiltInEffectsTest, SpatialiserResendsModeAndLayoutOnSpeakerChange)
{
    auto* panner = add<SpatialiserEffect>("SpatialiserEffect");
    auto* objectPanner = add<ObjectSpatialiserEffect>("ObjectSpatialiserEffect");
    ASSERT_NE(panner, nullptr);
    ASSERT_NE(objectPanner, nullptr);
    RuntimeBuiltInEffect* twin = panner->runtimeBuiltInEffect();

    // The count is taken after the effect was added, so whatever creation and insertion sent is
    // left out of the differences.
    const int before = twin->parameterSendCount();
    // Raising the signal by hand stands for a speaker change, with no need for a device to switch.
    // The two sends expected are parameter 0, the mode, and parameter 20, the speaker layout.
    emit sound->speakerFormatChanged();
    EXPECT_EQ(twin->parameterSendCount(), before + 2);
    EXPECT_EQ(twin->parameterValue(0).toInt(), 2);
    EXPECT_EQ(twin->parameterValue(20).toInt(), sound->speakerMode());

    // Occlusion resends both through the format update; a doppler change sends nothing.
    const int afterSpeakers = twin->parameterSendCount();
    // Occlusion itself has no send of its own here: the two counted are the same pair as for a
    // speaker change.
    edit([&] { panner->setOcclusionEnabled(false); });
    EXPECT_EQ(twin->parameterSendCount(), afterSpeakers + 2);
    // The total must still stand at two above the mark, so the doppler edit added none.
    edit([&] { panner->setDopplerMultiplier(300.0f); });
    EXPECT_EQ(twin->parameterSendCount(), afterSpeakers + 2);

    // The object panner sends neither.
    const int objectSends = objectPanner->runtimeBuiltInEffect()->parameterSendCount();
    emit sound->speakerFormatChanged();
    // Both triggers fall under one count, and the single send allowed is the extent mode, which
    // arrives at parameter 4 as 1. Anything sent for the speaker change would push the count past
    // one.
    edit([&] { objectPanner->setExtentMode(SpatialEffect::ExtentUser); });
    EXPECT_EQ(objectPanner->runtimeBuiltInEffect()->parameterSendCount(), objectSends + 1);
    EXPECT_EQ(objectPanner->runtimeBuiltInEffect()->parameterValue(4).toInt(), 1);
}
