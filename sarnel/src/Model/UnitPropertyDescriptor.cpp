#include "UnitPropertyDescriptor.h"

UnitPropertyDescriptor::UnitPropertyDescriptor(const QString& displayName, const QString& unitText,
    float defaultValue, CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
    , mFractionMode(unitText.isEmpty() && (minimum() == 0.0f || minimum() == -1.0f) && maximum() == 1.0f)
{
    if (!unitText.isEmpty())
        setUnits({ { 0, QLatin1Char(' ') + unitText } });
    else if (mFractionMode)
        setUnits({ { 0, QStringLiteral("%") } });
    if (mFractionMode)
        setOriginValue(0.0f);
    if (unitText.isEmpty() && minimum() < 0.0f)
        addControlCurvePoint(0.0f);
}

QString UnitPropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool keepSpace) const
{
    if (mFractionMode)
        return FloatText::fixed(value.toDouble() * 100.0, 0) + QLatin1Char('%');
    return FloatPropertyDescriptor::valueToString(value, maximumLength, keepSpace);
}

QVariant UnitPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    const QVariant value = FloatPropertyDescriptor::valueFromString(text, ok);
    if (!mFractionMode)
        return value;
    return QVariant(value.toFloat() / 100.0f);
}
