/*
 * Formats float properties as whole percentages.
 */
#include "PercentagePropertyDescriptor.h"

PercentagePropertyDescriptor::PercentagePropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
    setUnits({ { 0, QStringLiteral("%") } });
    // A range of 0..200 gets an extra control point at 100; one within 0..100 gets none.
    if (minimum() < 0.0f || maximum() > 100.0f)
        addControlCurvePoint(100.0f);
}

QString PercentagePropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    return FloatText::fixed(value.toDouble(), 0) + QLatin1Char('%');
}
