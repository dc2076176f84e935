/*
 * Describes a pitch offset in semitones that rests at 0, and accepts typed text with a shortened
 * unit.
 */
#include "SemitonePropertyDescriptor.h"

SemitonePropertyDescriptor::SemitonePropertyDescriptor(
    const QString& displayName, float defaultValue, CurveStrategyPointer curve, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, Additive, parent)
{
    setUnits({ { 0, QStringLiteral(" st") } });
    setOriginValue(0.0f);
    addControlCurvePoint(0.0f);
}

QVariant SemitonePropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    QString simplified = text.simplified();
    // "2S" becomes "2st" before the base class parses it; "2 st" ends in t and passes unchanged.
    if (simplified.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        simplified.replace(QLatin1Char('s'), QStringLiteral("st"), Qt::CaseInsensitive);
    return FloatPropertyDescriptor::valueFromString(simplified, ok);
}
