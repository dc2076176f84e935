/*
 * Supplies the scales and property descriptors of the built-in filter effects. Helpers in the
 * unnamed namespace build the common cutoff and resonance forms; the classes keep scales in
 * function-local statics and list their properties in a static table, built on first use and
 * shared by all instances of the class. The table keys are the names by which the header's getters
 * and setters reach the values, so the two must change together.
 */
#include "FilterEffects.h"

#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"

namespace {

// Pairs scale positions with frequencies in hertz; position 5 is 2000 Hz, the default cutoff. The
// step from 0 to 1 covers 90 Hz, the one from 8 to 9 covers 8000 Hz.
CurveStrategyPointer cutoffScale()
{
    return piecewiseScale({ { 0.0f, 10.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f }, { 3.0f, 750.0f }, { 4.0f, 1250.0f },
        { 5.0f, 2000.0f }, { 6.0f, 3200.0f }, { 7.0f, 5500.0f }, { 8.0f, 10000.0f }, { 9.0f, 18000.0f },
        { 10.0f, 22000.0f } });
}

// Runs from 1 to 10, so the default resonance of 1.0 sits at the lowest point.
CurveStrategyPointer resonanceScale()
{
    return piecewiseScale({ { 0.0f, 1.0f }, { 1.0f, 2.0f }, { 2.0f, 5.0f }, { 3.0f, 10.0f } });
}

FloatPropertyDescriptor* cutoffDescriptor(const CurveStrategyPointer& scale, int combiningBehavior)
{
    return new FrequencyPropertyDescriptor(QStringLiteral("Cutoff"), 2000.0f, scale, combiningBehavior);
}

FloatPropertyDescriptor* resonanceDescriptor(const CurveStrategyPointer& scale)
{
    return new FloatPropertyDescriptor(QStringLiteral("Resonance"), 1.0f, scale, Maximum);
}

} // namespace

HighpassEffect::HighpassEffect()
    : ResonantFilterEffect(5)
{
}

CurveStrategyPointer HighpassEffect::cutoffCurveStrategy()
{
    // Built on the first call and handed out again afterwards; C++ runs this initialisation once
    // even with several threads.
    static const CurveStrategyPointer scale = cutoffScale();
    return scale;
}

CurveStrategyPointer HighpassEffect::resonanceCurveStrategy()
{
    static const CurveStrategyPointer scale = resonanceScale();
    return scale;
}

// Cutoffs combine by Maximum, so the highest one, which removes the most low end, prevails.
const PropertyDescriptorSet::DescriptorTable& HighpassEffect::descriptorTable() const
{
    static const PropertyDescriptorSet::SharedTable table({
        { "cutoff", cutoffDescriptor(cutoffCurveStrategy(), Maximum) },
        { "resonance", resonanceDescriptor(resonanceCurveStrategy()) },
    });
    return table.table();
}

LowpassEffect::LowpassEffect()
    : ResonantFilterEffect(7)
{
}

CurveStrategyPointer LowpassEffect::cutoffCurveStrategy()
{
    static const CurveStrategyPointer scale = cutoffScale();
    return scale;
}

CurveStrategyPointer LowpassEffect::resonanceCurveStrategy()
{
    static const CurveStrategyPointer scale = resonanceScale();
    return scale;
}

// Uses Minimum where the high-pass uses Maximum: for a low-pass the lowest cutoff removes the
// most.
const PropertyDescriptorSet::DescriptorTable& LowpassEffect::descriptorTable() const
{
    static const PropertyDescriptorSet::SharedTable table({
        { "cutoff", cutoffDescriptor(cutoffCurveStrategy(), Minimum) },
        { "resonance", resonanceDescriptor(resonanceCurveStrategy()) },
    });
    return table.table();
}

HighpassSimpleEffect::HighpassSimpleEffect()
    : BuiltInEffect(18)
{
}

const PropertyDescriptorSet::DescriptorTable& HighpassSimpleEffect::descriptorTable() const
{
    // Takes the scale from HighpassEffect, so a change to that scale also changes this filter.
    static const PropertyDescriptorSet::SharedTable table({
        { "cutoff", cutoffDescriptor(HighpassEffect::cutoffCurveStrategy(), Maximum) },
    });
    return table.table();
}

LowpassSimpleEffect::LowpassSimpleEffect()
    : BuiltInEffect(19)
{
}

const PropertyDescriptorSet::DescriptorTable& LowpassSimpleEffect::descriptorTable() const
{
    // The simple low-pass shares the high-pass scale and combines like the high-pass.
    static const PropertyDescriptorSet::SharedTable table({
        { "cutoff", cutoffDescriptor(HighpassEffect::cutoffCurveStrategy(), Maximum) },
    });
    return table.table();
}

ParamEqEffect::ParamEqEffect()
    : BuiltInEffect(9)
{
}

CurveStrategyPointer ParamEqEffect::centreFrequencyCurveStrategy()
{
    // The same points as the cutoff scale except the first, which is 20 Hz in place of 10.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 20.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f },
        { 3.0f, 750.0f }, { 4.0f, 1250.0f }, { 5.0f, 2000.0f }, { 6.0f, 3200.0f }, { 7.0f, 5500.0f },
        { 8.0f, 10000.0f }, { 9.0f, 18000.0f }, { 10.0f, 22000.0f } });
    return scale;
}

CurveStrategyPointer ParamEqEffect::gainCurveStrategy()
{
    // Decibels, with 0 dB at the middle position, so cut and boost get equal room.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, -30.0f }, { 1.0f, 0.0f }, { 2.0f, 30.0f } });
    return scale;
}

CurveStrategyPointer ParamEqEffect::bandwidthCurveStrategy()
{
    // The ends are a fifth and five times the middle value 1.0, which is the default.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.2f }, { 1.0f, 1.0f }, { 2.0f, 5.0f } });
    return scale;
}

// Gains add up, as decibels of chained stages do, while frequency and bandwidth are averaged.
const PropertyDescriptorSet::DescriptorTable& ParamEqEffect::descriptorTable() const
{
    static const PropertyDescriptorSet::SharedTable table({
        { "centreFrequency",
            new FrequencyPropertyDescriptor(QStringLiteral("Frequency"), 2000.0f, centreFrequencyCurveStrategy(), Average) },
        { "gain", new DecibelPropertyDescriptor(QStringLiteral("Gain"), 0.0f, gainCurveStrategy(), Additive) },
        { "bandwidth",
            new FloatPropertyDescriptor(QStringLiteral("Bandwidth"), 1.0f, bandwidthCurveStrategy(), Average) },
    });
    return table.table();
}
