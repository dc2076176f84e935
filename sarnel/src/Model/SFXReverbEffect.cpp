/*
 * Defines the reverb's control scales and the table that ties each property name to its label,
 * default, scale and way of combining automation. Each scale function builds its curve on the
 * first call and hands out the same shared curve afterwards. The table is also built once and
 * fetches most of its scales from these functions, so all reverb effects use the same descriptors.
 */
#include "SFXReverbEffect.h"

#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/FrequencyPropertyDescriptor.h"
#include "Model/LabelledPercentagePropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"

namespace {

// Each point pairs a control position with a frequency in Hz. Low frequencies get more travel: the
// step from 1 to 2 covers 300 Hz, the one from 7 to 8 covers 4500 Hz.
CurveStrategyPointer hfScale()
{
    return piecewiseScale({ { 0.2f, 20.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f }, { 3.0f, 750.0f }, { 4.0f, 1250.0f },
        { 5.0f, 2000.0f }, { 6.0f, 3200.0f }, { 7.0f, 5500.0f }, { 8.0f, 10000.0f }, { 9.0f, 18000.0f },
        { 9.5f, 20000.0f } });
}

} // namespace

SFXReverbEffect::SFXReverbEffect()
    : BuiltInEffect(10)
{
}

CurveStrategyPointer SFXReverbEffect::decayTimeCurveStrategy()
{
    // Position first, milliseconds second. The first whole step spans 900 ms and the last one
    // 15000 ms, which leaves finer control for short times; the default of 1500 ms lies between
    // positions 1 and 2.
    static const CurveStrategyPointer scale = piecewiseScale(
        { { 0.0f, 100.0f }, { 0.5f, 300.0f }, { 1.0f, 1000.0f }, { 2.0f, 5000.0f }, { 3.0f, 20000.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::earlyDelayCurveStrategy()
{
    static const CurveStrategyPointer scale
        = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 30.0f }, { 2.0f, 100.0f }, { 3.0f, 300.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::lateDelayCurveStrategy()
{
    // Has the same points as the early delay scale up to 100 ms and ends there, where the early
    // delay goes on to 300 ms.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 30.0f }, { 2.0f, 100.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::hfReferenceCurveStrategy()
{
    static const CurveStrategyPointer scale = hfScale();
    return scale;
}

CurveStrategyPointer SFXReverbEffect::highCutCurveStrategy()
{
    static const CurveStrategyPointer scale = hfScale();
    return scale;
}

CurveStrategyPointer SFXReverbEffect::hfDecayRatioCurveStrategy()
{
    // The low end is 10 %, not 0, unlike the other percentage scales here.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 10.0f }, { 1.0f, 100.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::diffusionCurveStrategy()
{
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::densityCurveStrategy()
{
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::lowShelfFrequencyCurveStrategy()
{
    // Matches the high frequency scale up to 750 Hz, so equal positions there mean equal
    // frequencies, then ends at 1000 Hz.
    static const CurveStrategyPointer scale = piecewiseScale(
        { { 0.2f, 20.0f }, { 1.0f, 100.0f }, { 2.0f, 400.0f }, { 3.0f, 750.0f }, { 3.8f, 1000.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::lowShelfGainCurveStrategy()
{
    // Position and gain are equal at each point, so the control moves directly in decibels, with
    // three times as much room for cut as for boost.
    static const CurveStrategyPointer scale = piecewiseScale({ { -36.0f, -36.0f }, { 0.0f, 0.0f }, { 12.0f, 12.0f } });
    return scale;
}

CurveStrategyPointer SFXReverbEffect::earlyLateMixCurveStrategy()
{
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& SFXReverbEffect::descriptorTable() const
{
    // The keys must match the names used by the property accessors, capitals included. The
    // combining mode follows the kind of value: the shelf gain adds up, the two levels use the
    // decibel form of adding, the high cut takes the minimum and the rest average. Since the
    // descriptors are shared, changing one at run time would change it for every reverb.
    static const PropertyDescriptorSet::SharedTable table({
        { "decayTime",
            new MillisecondPropertyDescriptor(QStringLiteral("Reverb Time"), 1500.0f, decayTimeCurveStrategy(), Average) },
        { "earlyDelay",
            new MillisecondPropertyDescriptor(QStringLiteral("Early Delay"), 20.0f, earlyDelayCurveStrategy(), Average) },
        { "lateDelay",
            new MillisecondPropertyDescriptor(QStringLiteral("Late Delay"), 40.0f, lateDelayCurveStrategy(), Average) },
        { "HFReference",
            new FrequencyPropertyDescriptor(QStringLiteral("HF Reference"), 5000.0f, hfReferenceCurveStrategy(), Average) },
        { "HFDecayRatio",
            new PercentagePropertyDescriptor(QStringLiteral("HF Decay"), 50.0f, hfDecayRatioCurveStrategy(), Average) },
        { "diffusion",
            new PercentagePropertyDescriptor(QStringLiteral("Diffusion"), 100.0f, diffusionCurveStrategy(), Average) },
        { "density", new PercentagePropertyDescriptor(QStringLiteral("Density"), 100.0f, densityCurveStrategy(), Average) },
        { "lowShelfFrequency",
            new FrequencyPropertyDescriptor(
                QStringLiteral("Low Freq"), 250.0f, lowShelfFrequencyCurveStrategy(), Average) },
        { "lowShelfGain",
            new DecibelPropertyDescriptor(QStringLiteral("Low Gain"), 0.0f, lowShelfGainCurveStrategy(), Additive) },
        { "highCut", new FrequencyPropertyDescriptor(QStringLiteral("High Cut"), 5000.0f, highCutCurveStrategy(), Minimum) },
        { "earlyLateMix",
            new LabelledPercentagePropertyDescriptor(
                QStringLiteral("Early/Late"), 50.0f, Average, QStringLiteral("Early"), QStringLiteral("Late"), 50.0f) },
        { "wetLevel", new DecibelPropertyDescriptor(QStringLiteral("Wet Level"), -6.0f, stripVolumeScale(), DecibelAdditive) },
        { "dryLevel", new DecibelPropertyDescriptor(QStringLiteral("Dry Level"), 0.0f, stripVolumeScale(), DecibelAdditive) },
    });
    return table.table();
}
