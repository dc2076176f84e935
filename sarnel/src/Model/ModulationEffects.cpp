/*
 * Supplies the parameter tables of four built-in effects. Each constructor hands its base class a
 * number, and each descriptorTable() returns the descriptors by property name, with their default,
 * scale and combining behaviour. The tables are function statics: the first call builds them and
 * later calls, from any instance, return the same one. A change to a scale or default therefore
 * applies to all effects of that class.
 */
#include "ModulationEffects.h"

#include "Model/BuiltInEffectScales.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "Model/LabelledPercentagePropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/UnitPropertyDescriptor.h"

ChorusEffect::ChorusEffect()
    : BuiltInEffect(1)
{
}

const PropertyDescriptorSet::DescriptorTable& ChorusEffect::descriptorTable() const
{
    // The rate scale gives each decade or part of one its own position step: position 1 is 0.1 Hz,
    // 2 is 1 Hz and 3 is 5 Hz, so the default of 0.8 Hz lies just below position 2. Rate combines
    // by average, depth and mix by maximum.
    static const PropertyDescriptorSet::SharedTable table({
        { "rate",
            new FrequencyPropertyDescriptor(QStringLiteral("Rate"), 0.8f,
                piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 0.1f }, { 2.0f, 1.0f }, { 3.0f, 5.0f }, { 4.0f, 20.0f } }),
                Average) },
        { "depth",
            new PercentagePropertyDescriptor(
                QStringLiteral("Depth"), 3.0f, piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } }), Maximum) },
        { "mix",
            new PercentagePropertyDescriptor(
                QStringLiteral("Mix"), 100.0f, piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } }), Maximum) },
    });
    return table.table();
}

FlangerEffect::FlangerEffect()
    : BuiltInEffect(4)
{
}

CurveStrategyPointer FlangerEffect::rateCurveStrategy()
{
    // The same points as the chorus rate, but written out separately: a change here does not reach
    // the chorus.
    static const CurveStrategyPointer scale
        = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 0.1f }, { 2.0f, 1.0f }, { 3.0f, 5.0f }, { 4.0f, 20.0f } });
    return scale;
}

CurveStrategyPointer FlangerEffect::delayCurveStrategy()
{
    // Starts at 0.01 ms, not zero. The default of 1 ms in the table below is the top of the scale.
    static const CurveStrategyPointer scale
        = piecewiseScale({ { 0.0f, 0.01f }, { 1.0f, 0.1f }, { 2.0f, 0.2f }, { 3.0f, 0.5f }, { 4.0f, 1.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& FlangerEffect::descriptorTable() const
{
    // The "delay" property is shown to the user as "Depth". The key must stay "delay", since the
    // accessors read and write the value under that name.
    static const PropertyDescriptorSet::SharedTable table({
        { "rate", new FrequencyPropertyDescriptor(QStringLiteral("Rate"), 0.1f, rateCurveStrategy(), Average) },
        { "delay", new MillisecondPropertyDescriptor(QStringLiteral("Depth"), 1.0f, delayCurveStrategy(), Average) },
        { "mix",
            new LabelledPercentagePropertyDescriptor(
                QStringLiteral("Mix"), 50.0f, Average, QStringLiteral("Dry"), QStringLiteral("Vibrato"), 50.0f) },
    });
    return table.table();
}

PitchShifterEffect::PitchShifterEffect()
    : BuiltInEffect(20)
{
}

CurveStrategyPointer PitchShifterEffect::pitchCurveStrategy()
{
    // A factor, not semitones: 0.5 is an octave down, 1 leaves the pitch alone and 2 is an octave
    // up.
    return linearScale(0.5f, 2.0f);
}

CurveStrategyPointer PitchShifterEffect::fftSizeCurveStrategy()
{
    // Evenly spaced sizes: the default of 1024 lies (1024 - 256) / (4096 - 256) = 0.2 of the way
    // up.
    return linearScale(256.0f, 4096.0f);
}

CurveStrategyPointer PitchShifterEffect::overlapCurveStrategy()
{
    return linearScale(1.0f, 32.0f);
}

CurveStrategyPointer PitchShifterEffect::maxChannelsCurveStrategy()
{
    // The default of 0 in the table below is the bottom of this scale.
    return linearScale(0.0f, 16.0f);
}

const PropertyDescriptorSet::DescriptorTable& PitchShifterEffect::descriptorTable() const
{
    // The scale functions above call linearScale() each time, but this table calls them only once,
    // when it is built.
    static const PropertyDescriptorSet::SharedTable table({
        { "pitch",
            new UnitPropertyDescriptor(QStringLiteral("Pitch"), QStringLiteral("x"), 0.5f, pitchCurveStrategy(), Average) },
        { "fftSize",
            new UnitPropertyDescriptor(QStringLiteral("FFT size"), QString(), 1024.0f, fftSizeCurveStrategy(), Average) },
        { "overlap",
            new UnitPropertyDescriptor(QStringLiteral("Overlap"), QString(), 4.0f, overlapCurveStrategy(), Average) },
        { "maxChannels",
            new UnitPropertyDescriptor(QStringLiteral("Max channel"), QStringLiteral("channels"), 0.0f,
                maxChannelsCurveStrategy(), Average) },
    });
    return table.table();
}

TremoloEffect::TremoloEffect()
    : BuiltInEffect(21)
{
}

CurveStrategyPointer TremoloEffect::frequencyCurveStrategy()
{
    // A 1-2-5 series: three positions up multiply the frequency by ten, as from 0.1 Hz at -3 to 1
    // Hz at 0 and 10 Hz at 3. The default of 5 Hz sits exactly on position 2.
    static const CurveStrategyPointer scale = piecewiseScale({ { -6.0f, 0.01f }, { -5.0f, 0.02f }, { -4.0f, 0.05f },
        { -3.0f, 0.1f }, { -2.0f, 0.2f }, { -1.0f, 0.5f }, { 0.0f, 1.0f }, { 1.0f, 2.0f }, { 2.0f, 5.0f },
        { 3.0f, 10.0f }, { 4.0f, 20.0f } });
    return scale;
}

CurveStrategyPointer TremoloEffect::unitCurveStrategy()
{
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    return scale;
}

CurveStrategyPointer TremoloEffect::bipolarCurveStrategy()
{
    // Zero, the default of skew and spread, lies midway between the two ends.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, -1.0f }, { 1.0f, 1.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& TremoloEffect::descriptorTable() const
{
    // Builds the descriptors that have no unit of their own. The name arrives as a pointer, and
    // QStringLiteral accepts only a literal, hence fromLatin1. The display name is separate from
    // the table key.
    const auto fraction = [](const char* name, float defaultValue, const CurveStrategyPointer& scale) {
        return new UnitPropertyDescriptor(QString::fromLatin1(name), QString(), defaultValue, scale, Average);
    };
    // The lambda above is used only while this table is first built; later calls skip the whole
    // list.
    static const PropertyDescriptorSet::SharedTable table({
        { "frequency",
            new FrequencyPropertyDescriptor(QStringLiteral("Frequency"), 5.0f, frequencyCurveStrategy(), Average) },
        { "depth", fraction("Depth", 1.0f, unitCurveStrategy()) },
        { "shape", fraction("Shape", 0.0f, unitCurveStrategy()) },
        { "skew", fraction("Skew", 0.0f, bipolarCurveStrategy()) },
        { "duty", fraction("Duty", 0.5f, unitCurveStrategy()) },
        { "square", fraction("Square", 0.0f, unitCurveStrategy()) },
        { "phase", fraction("Phase", 0.0f, unitCurveStrategy()) },
        { "spread", fraction("Spread", 0.0f, bipolarCurveStrategy()) },
    });
    return table.table();
}
