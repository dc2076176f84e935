/*
 * Shows and reads a modulation depth that is stored as a percentage. When the modulated property
 * is a pitch, the text is in semitones: both conversions scale by the span of the pitch's value
 * curve and leave the wording to the pitch's descriptor. Otherwise the percentage itself is the
 * text.
 */
#include "ModulationDepthPropertyDescriptor.h"

#include "CurveStrategy.h"
#include "Model/Modulator.h"
#include "Model/SemitonePropertyDescriptor.h"

ModulationDepthPropertyDescriptor::ModulationDepthPropertyDescriptor(
    const QString& displayName, CurveStrategyPointer curve, Modulator* modulator)
    : FloatPropertyDescriptor(displayName, 0.0f, std::move(curve), Additive, modulator)
    , mModulator(modulator)
{
    if (!semitoneTarget())
        setUnits({ { 0, QStringLiteral("%") } });
}

FloatPropertyDescriptor* ModulationDepthPropertyDescriptor::semitoneTarget() const
{
    // Null without a modulator, without a modulated float property, or when that property is not
    // in semitones; callers then fall back to percent.
    FloatPropertyDescriptor* target = mModulator ? mModulator->modulatedFloatDescriptor() : nullptr;
    return qobject_cast<SemitonePropertyDescriptor*>(target);
}

float ModulationDepthPropertyDescriptor::targetSpan(const FloatPropertyDescriptor* target) const
{
    // For a curve from -24 to +24 semitones this is 48.
    const CurveStrategyPointer& curve = target->valueCurve();
    return curveStrategyMaximum(curve) - curveStrategyMinimum(curve);
}

QString ModulationDepthPropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool keepSpace) const
{
    const FloatPropertyDescriptor* target = semitoneTarget();
    if (!target)
        return FloatText::fixed(value.toDouble(), 1) + QStringLiteral("%");
    // With a span of 48, a depth of 25 % gives 25 / 100 * 48 = 12 semitones.
    const double semitones = value.toDouble() / 100.0 * static_cast<double>(targetSpan(target));
    return target->valueToString(QVariant(static_cast<float>(semitones)), maximumLength, keepSpace);
}

QVariant ModulationDepthPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    const FloatPropertyDescriptor* target = semitoneTarget();
    if (!target)
        return FloatPropertyDescriptor::valueFromString(text, ok);
    bool parsed = false;
    const QVariant semitones = target->valueFromString(text, &parsed);
    const float span = targetSpan(target);
    // An empty span would make the division below divide by zero, so it fails like unreadable
    // text.
    if (!parsed || span == 0.0f)
        return FloatText::result(ok, false, QVariant(0.0f));
    // The inverse of valueToString(): 12 semitones over a span of 48 give 12 * 100 / 48 = 25 %.
    return FloatText::result(ok, true, QVariant(static_cast<float>(semitones.toDouble() * 100.0 / span)));
}
