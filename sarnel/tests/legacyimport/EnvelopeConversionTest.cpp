// What legacy effect envelopes become: the property each parameter drives, its value in that
// property's unit, the range automation keeps to, and the curve shapes of legacy segments.
#include "LegacyFixtures.h"

#include "CurveShape.h"
#include "LinearCurveStrategy.h"
#include "Model.h"
#include "ModelManager.h"
#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Policy = MorvikEventEnvelopeToAutomationCurvePolicy;

namespace {

// An empty property or owner means that the policy names none for this effect and index.
struct ParameterCase
{
    const char* effect;
    int index;
    const char* property;
    const char* owner;
};

// The index alone can decide both names. Occlusion splits over two targets: 0 is the cutoff of a
// low-pass, 1 the level of a send, 2 nothing. Channel Mix writes its index with two digits, so 7
// gives gain07 and 31 gives gain31, while 32 has a class but no property. Both Zevo Flange mixes,
// 0 and 1, land on the one mix property.
TEST(EnvelopeConversionTargets, EachParameterNamesItsPropertyAndClass)
{
    const ParameterCase cases[] = {
        { "Volume", 0, "volume", "MixerStrip" },
        { "Zevo Lowpass", 1, "resonance", "LowpassEffect" },
        { "Zevo Echo", 4, "level", "DelayEffect" },
        { "Zevo Echo", 2, "", "DelayEffect" },
        { "Zevo ParamEQ", 0, "centreFrequency", "ParamEqEffect" },
        { "Zevo Compressor", 3, "gain", "CompressorEffect" },
        { "Channel Mix", 7, "gain07", "ChannelMixEffect" },
        { "Channel Mix", 31, "gain31", "ChannelMixEffect" },
        { "Channel Mix", 32, "", "ChannelMixEffect" },
        { "Zevo Flange", 0, "mix", "FlangerEffect" },
        { "Zevo Flange", 1, "mix", "FlangerEffect" },
        { "Zevo Flange", 3, "rate", "FlangerEffect" },
        { "Occlusion", 0, "Cutoff freq", "Zevo Lowpass Simple" },
        { "Occlusion", 1, "level", "MixerSend" },
        { "Occlusion", 2, "", "" },
        { "Reverb Balance", 1, "gain00", "ChannelMixEffect" },
        { "3D Pan Level", 0, "panBlend", "SpatialiserEffect" },
        { "Pitch", 0, "pitch", "Sound" },
        { "Time offset", 0, "startOffset", "Module" },
        // Engine effects name their parameters from the engine's own description.
        { "Zevo Lowpass Simple", 0, "Cutoff freq", "Zevo Lowpass Simple" },
        { "Zevo Tremolo", 0, "Frequency", "Zevo Tremolo" },
        { "Zevo Lowpass Simple", 1, "", "Zevo Lowpass Simple" },
        { "Zevo Lowpass Simple", -1, "", "Zevo Lowpass Simple" },
        { "Zevo Reverb", 0, "", "" },
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << " " << c.index);
        EXPECT_EQ(Policy::legacyEffectParameterName(QString::fromLatin1(c.effect), c.index), QLatin1String(c.property));
        EXPECT_EQ(Policy::legacyEffectTargetClass(QString::fromLatin1(c.effect), c.index), QLatin1String(c.owner));
    }
}

// x is the normalised legacy value from 0 to 1. A tolerance of 0 makes EXPECT_NEAR demand the
// exact float.
struct ValueCase
{
    const char* effect;
    int index;
    float x;
    float expected;
    float tolerance;
};

TEST(EnvelopeConversionValues, NormalisedValuesInThePropertysUnit)
{
    // Some rows worked out: a Volume of 0.5 is 20 log10(0.5) = -6.0206 dB, and 0.0001 already sits
    // on the floor of -80 dB. Pitch spans 96 semitones about 0.5, so 0.75 gives 0.25 * 96 = 24.
    // Occlusion's cutoff falls with the square: 22050 * (1 - 0.5)^2 = 5512.5. The first flanger
    // index is a dry share and is turned round into a wet one, so 0.25 becomes 75 percent. An
    // unknown effect passes its value through.
    const ValueCase cases[] = {
        { "Volume", 0, 0.0f, -80.0f, 0.0f },
        { "Volume", 0, 1.0f, 0.0f, 0.0f },
        { "Volume", 0, 0.0001f, -80.0f, 0.0f },
        { "Volume", 0, 0.5f, -6.0206f, 0.001f },
        { "Channel Mix", 3, 0.1f, -20.0f, 0.001f },
        { "Pitch", 0, 0.75f, 24.0f, 0.0f },
        { "Zevo Lowpass", 0, 0.0f, 10.0f, 0.001f },
        { "Zevo Lowpass", 0, 1.0f, 22000.0f, 0.1f },
        { "Zevo Highpass", 1, 1.0f, 10.0f, 0.0f },
        { "Zevo ParamEQ", 0, 0.0f, 20.0f, 0.001f },
        { "Zevo ParamEQ", 1, 1.0f, 5.0f, 0.0001f },
        { "Zevo ParamEQ", 2, 0.0f, static_cast<float>(20.0 * std::log10(0.05)), 0.001f },
        { "Zevo Compressor", 0, 0.0f, -80.0f, 0.0f },
        { "Zevo Compressor", 0, 0.5f, -30.0f, 0.0f },
        { "Zevo Compressor", 2, 1.0f, 1000.0f, 0.0f },
        { "Zevo Echo", 0, 1.0f, 5000.0f, 0.0f },
        { "Zevo Echo", 3, 0.5f, -40.0f, 0.0f },
        { "Zevo IT Echo", 2, 1.0f, 2000.0f, 0.0f },
        { "Zevo Pitch Shifter", 0, 1.0f, 2.0f, 0.0f },
        { "Zevo Tremolo", 7, 0.0f, -1.0f, 0.0f },
        { "Zevo Lowpass Simple", 0, 1.0f, 22000.0f, 0.1f },
        { "Occlusion", 0, 0.0f, 22050.0f, 0.0f },
        { "Occlusion", 0, 1.0f, 0.0f, 0.0f },
        { "Occlusion", 0, 0.5f, 5512.5f, 0.001f },
        { "Occlusion", 1, 1.0f, -80.0f, 0.0f },
        { "Zevo Flange", 0, 0.25f, 75.0f, 0.0f },
        { "Zevo Flange", 1, 0.25f, 25.0f, 0.0f },
        { "Zevo Flange", 2, 0.25f, 0.25f, 0.0f },
        { "Time offset", 0, 0.0f, 0.0f, 0.0f },
        { "Time offset", 0, 1.0f, 60000.0f, 100.0f },
        { "3D Pan Level", 0, 0.3f, 0.3f, 0.0f },
        { "Unknown", 0, 0.3f, 0.3f, 0.0f },
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << " " << c.index << " " << c.x);
        EXPECT_NEAR(Policy::convertLegacyEffectValue(QString::fromLatin1(c.effect), c.index, c.x), c.expected, c.tolerance);
    }
}

// t runs from 0 at the segment's start to 1 at its end; start and end are the values there.
struct SegmentCase
{
    int flags;
    float start;
    float end;
    float t;
    float expected;
};

TEST(EnvelopeConversionSegments, LegacyShapesAtQuarterMiddleAndThreeQuarters)
{
    // Flag 1 follows t*t*(3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625. The numbers for flag 8
    // fit 0.5 + 4(t - 0.5)^3: at 0.25 that is 0.5 - 0.0625 = 0.4375, flat in the middle and steep
    // at the ends. Flag 4 stays low for long and climbs late when rising. With equal ends, as in 2
    // to 2, the value is held.
    const SegmentCase cases[] = {
        { 0, 0.2f, 0.6f, 0.5f, 0.4f },
        { 0, 0.2f, 0.6f, 0.25f, 0.3f },
        { 0, 0.2f, 0.6f, 0.75f, 0.5f },
        { 1, 0.0f, 1.0f, 0.25f, 0.15625f },
        { 1, 0.0f, 1.0f, 0.5f, 0.5f },
        { 1, 0.0f, 1.0f, 0.75f, 0.84375f },
        { 4, 0.0f, 1.0f, 0.25f, 0.00455f },
        { 4, 0.0f, 1.0f, 0.5f, 0.0303f },
        { 4, 0.0f, 1.0f, 0.75f, 0.1759f },
        { 4, 0.0f, 1.0f, 1.0f, 1.0f },
        // Falling: the same curve mirrored in time.
        { 4, 1.0f, 0.0f, 0.75f, 0.00455f },
        { 8, 0.0f, 1.0f, 0.0f, 0.0f },
        { 8, 0.0f, 1.0f, 1.0f, 1.0f },
        { 8, 0.0f, 1.0f, 0.5f, 0.5f },
        { 8, 0.0f, 1.0f, 0.25f, 0.4375f },
        { 8, 2.0f, 2.0f, 0.3f, 2.0f },
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.start << "->" << c.end << " at " << c.t);
        EXPECT_NEAR(Policy::legacySegmentValue(c.flags, c.start, c.end, c.t), c.expected, 0.0001f);
    }
}

TEST(EnvelopeConversionShapes, FittedShapePassesTheMiddleValue)
{
    const CurveStrategyPointer linear = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    // A segment of shape s passes 1/(1 + 32.333336^s) of the way at its middle.
    for (const float s : { -0.8f, -0.3f, 0.25f, 0.5f, 0.9f }) {
        SCOPED_TRACE(s);
        // For s = 0.5 the power is 5.686, so the segment is 1/6.686 of the way up and middle is
        // about 28.97. A positive shape therefore passes below the halfway value of 50, a negative
        // one above it.
        const float middle = 20.0f + 60.0f / (1.0f + std::pow(32.333336f, s));
        EXPECT_NEAR(Policy::fitCurveShape(20.0f, 80.0f, middle, linear), s, 0.0005f);
        EXPECT_NEAR(curveShapeForMidpoint((middle - 20.0f) / 60.0f, false), s, 0.0005f);
    }
    // The exact half needs no bend. A middle equal to one of the ends would ask for an infinite
    // one, and gives the limits 1 and -1 instead.
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 50.0f, linear), 0.0f);
    EXPECT_EQ(Policy::fitCurveShape(30.0f, 30.0f, 10.0f, linear), 0.0f);
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 20.0f, linear), 1.0f);
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 80.0f, linear), -1.0f);
    // Out of order (beyond either end) or without a range: no shape.
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 90.0f, linear), 0.0f);
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 10.0f, linear), 0.0f);
    EXPECT_EQ(Policy::fitCurveShape(20.0f, 80.0f, 30.0f, nullptr), 0.0f);
}

TEST(EnvelopeConversionRanges, ClassesSuperEntitiesAndTheStartOffsetScale)
{
    // Classes with entries of their own need no model to be looked up, hence the nullptr here and
    // in the next calls.
    const CurveStrategyPointer offset =
        Policy::automationValueRange(QStringLiteral("Module"), QStringLiteral("startOffset"), nullptr);
    ASSERT_TRUE(offset);
    EXPECT_EQ(curveStrategyMinimum(offset), 0.0f);
    EXPECT_EQ(curveStrategyMaximum(offset), 10000.0f);

    const CurveStrategyPointer cutoff =
        Policy::automationValueRange(QStringLiteral("Zevo Lowpass Simple"), QStringLiteral("Cutoff freq"), nullptr);
    ASSERT_TRUE(cutoff);
    EXPECT_NEAR(curveStrategyMinimum(cutoff), 10.0f, 0.01f);
    EXPECT_NEAR(curveStrategyMaximum(cutoff), 22000.0f, 1.0f);

    const CurveStrategyPointer volume =
        Policy::automationValueRange(QStringLiteral("MixerStrip"), QStringLiteral("volume"), nullptr);
    ASSERT_TRUE(volume);
    EXPECT_EQ(curveStrategyMinimum(volume), -80.0f);
    // A class of its own has only its own entries; a property it lacks has no range.
    EXPECT_FALSE(Policy::automationValueRange(QStringLiteral("MixerStrip"), QStringLiteral("nothing"), nullptr));
    // Without a class there is nothing to look up, whatever the property.
    EXPECT_FALSE(Policy::automationValueRange(QString(), QStringLiteral("volume"), nullptr));

    // A class without entries of its own takes its super entities' range.
    const Model* model = legacy_test::legacyManager().model(QStringLiteral("Sarnel.01.03.01"));
    ASSERT_TRUE(model);
    // Pointer equality: the group gets the very strategy object that MixerStrip gave above, which
    // takes the model to find.
    EXPECT_EQ(Policy::automationValueRange(QStringLiteral("EventMixerGroup"), QStringLiteral("volume"), model), volume);
    EXPECT_FALSE(Policy::automationValueRange(QStringLiteral("EventMixerGroup"), QStringLiteral("nothing"), model));
}

} // namespace
