/*
 * Extends the float descriptor for angles: the constructor sets origin, curve point and unit, and
 * two overrides handle text and offsets.
 */
#include "AnglePropertyDescriptor.h"

AnglePropertyDescriptor::AnglePropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
    setOriginValue(0.0f);
    addControlCurvePoint(0.0f);
    setUnits({ { 0, QStringLiteral("Deg") } });
}

QString AnglePropertyDescriptor::valueToString(const QVariant& value, int, bool keepSpace) const
{
    // The length limit is ignored; keepSpace just decides between "Deg" and " Deg" after the
    // number.
    return FloatText::fixed(value.toDouble(), 0)
        + (keepSpace ? QStringLiteral(" Deg") : QStringLiteral("Deg"));
}

// Angles wrap, so equivalent objects take the new angle itself.
QVariant AnglePropertyDescriptor::offsetValue(
    const QVariant&, const QVariant& newValue, const QVariant&) const
{
    return newValue;
}
