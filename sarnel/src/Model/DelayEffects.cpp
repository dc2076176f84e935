/*
 * Describes the parameters of two echo effects for the generic property system. Each effect passes
 * its own type number to the base class and returns a table that maps property names to
 * descriptors with a label, default, scale and combining rule.
 */
#include "DelayEffects.h"

#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/UnitPropertyDescriptor.h"

DelayEffect::DelayEffect()
    : BuiltInEffect(3)
{
}

const PropertyDescriptorSet::DescriptorTable& DelayEffect::descriptorTable() const
{
    // Built on the first call and then shared by every instance, so a descriptor must not be
    // changed for one effect alone. The delay scale places 10, 100 and 1000 ms one unit apart and
    // 5000 ms half a unit further, which gives short times as much room as long ones; the default
    // of 500 ms lies between positions 2 and 3.
    static const PropertyDescriptorSet::SharedTable table({
        { "delay",
            new MillisecondPropertyDescriptor(QStringLiteral("Delay"), 500.0f,
                piecewiseScale({ { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 3.0f, 1000.0f }, { 3.5f, 5000.0f } }), Average) },
        { "feedback",
            new PercentagePropertyDescriptor(
                QStringLiteral("Feedback"), 50.0f, piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } }), Maximum) },
        { "level", new DecibelPropertyDescriptor(QStringLiteral("Wet Level"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        { "dryLevel",
            new DecibelPropertyDescriptor(QStringLiteral("Dry Level"), 0.0f, stripVolumeScale(), DecibelAdditive) },
    });
    return table.table();
}

ITEchoEffect::ITEchoEffect()
    : BuiltInEffect(22)
{
}

CurveStrategyPointer ITEchoEffect::wetDryMixCurveStrategy()
{
    return linearScale(0.0f, 100.0f);
}

CurveStrategyPointer ITEchoEffect::feedbackCurveStrategy()
{
    return linearScale(0.0f, 100.0f);
}

// The scale starts at 1 ms, so it offers no delay of zero.
CurveStrategyPointer ITEchoEffect::leftDelayCurveStrategy()
{
    return linearScale(1.0f, 2000.0f);
}

CurveStrategyPointer ITEchoEffect::rightDelayCurveStrategy()
{
    return linearScale(1.0f, 2000.0f);
}

CurveStrategyPointer ITEchoEffect::panDelayCurveStrategy()
{
    return linearScale(0.0f, 1.0f);
}

const PropertyDescriptorSet::DescriptorTable& ITEchoEffect::descriptorTable() const
{
    // The keys are the only access to these values, as the class has no getters. Feedback combines
    // by Average here, but by Maximum in DelayEffect.
    static const PropertyDescriptorSet::SharedTable table({
        { "wetDryMix",
            new UnitPropertyDescriptor(QStringLiteral("WetDryMix"), QString(), 50.0f, wetDryMixCurveStrategy(), Average) },
        { "feedback",
            new PercentagePropertyDescriptor(QStringLiteral("Feedback"), 50.0f, feedbackCurveStrategy(), Average) },
        { "leftDelay",
            new MillisecondPropertyDescriptor(QStringLiteral("LeftDelay"), 500.0f, leftDelayCurveStrategy(), Average) },
        { "rightDelay",
            new MillisecondPropertyDescriptor(QStringLiteral("RightDelay"), 500.0f, rightDelayCurveStrategy(), Average) },
        { "panDelay",
            new UnitPropertyDescriptor(QStringLiteral("PanDelay"), QString(), 0.0f, panDelayCurveStrategy(), Average) },
    });
    return table.table();
}
