/*
 * Shows a stored blend as its complement in percent and reverses that for typed text: 0.25 shows
 * as 75%, and typing 75 stores 0.25.
 */
#include "PanBlendPropertyDescriptor.h"

PanBlendPropertyDescriptor::PanBlendPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, std::move(curve), combiningBehavior, parent)
{
    setUnits({ { 0, QStringLiteral("%") } });
}

QString PanBlendPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    return FloatText::fixed(100.0 - 100.0 * value.toDouble(), 0) + QLatin1Char('%');
}

QVariant PanBlendPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    const QVariant parsed = FloatPropertyDescriptor::valueFromString(text, ok);
    // The conversion runs whatever ok says, so a parsed 0 comes back as 1.
    return QVariant((100.0f - parsed.toFloat()) / 100.0f);
}
