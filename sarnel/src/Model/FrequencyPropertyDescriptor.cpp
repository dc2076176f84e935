/*
 * Gives float properties hertz units and completes a typed trailing k to kHz before the base class
 * reads the text.
 */
#include "FrequencyPropertyDescriptor.h"

FrequencyPropertyDescriptor::FrequencyPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
    setUnits({ { 0, QStringLiteral(" Hz") }, { 3, QStringLiteral(" kHz") } });
}

QVariant FrequencyPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    QString simplified = text.simplified();
    // The base class matches whole unit names, and a bare k is neither Hz nor kHz.
    if (simplified.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
        simplified.replace(QLatin1Char('k'), QStringLiteral("kHz"), Qt::CaseInsensitive);
    return FloatPropertyDescriptor::valueFromString(simplified, ok);
}
