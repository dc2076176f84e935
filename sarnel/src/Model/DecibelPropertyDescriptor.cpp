/*
 * Converts decibel levels to text and back, with silence written as "-oo". Both display methods
 * catch levels at or under the silence limit and leave the rest to the float descriptor, and
 * parsing turns the symbol into a number before the same base class reads it.
 */
#include "DecibelPropertyDescriptor.h"

namespace {
const float SilenceLevel = -80.0f;
}

DecibelPropertyDescriptor::DecibelPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
    setUnits({ { 0, QStringLiteral(" dB") } });
    addControlCurvePoint(0.0f);
}

QString DecibelPropertyDescriptor::valueToString(
    const QVariant& value, int maximumLength, bool keepSpace) const
{
    if (value.toFloat() <= SilenceLevel)
        return keepSpace ? QStringLiteral("-oo dB") : QStringLiteral("-oodB");
    return FloatPropertyDescriptor::valueToString(value, maximumLength, keepSpace);
}

QVariant DecibelPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    QString simplified = text.simplified();
    // Typed silence becomes the lowest value of the scale, not SilenceLevel: with a minimum of
    // -80, "-oo dB" is parsed as "-80 dB".
    const QString minimumText = QString::number(static_cast<double>(minimum()), 'g', 6);
    simplified.replace(QStringLiteral("-oo"), minimumText, Qt::CaseInsensitive);
    simplified.replace(QStringLiteral("- oo"), minimumText, Qt::CaseInsensitive);
    return FloatPropertyDescriptor::valueFromString(simplified, ok);
}

QVariant DecibelPropertyDescriptor::offsetValue(
    const QVariant& otherValue, const QVariant&, const QVariant& delta) const
{
    // Decibels are offset by plain addition: -6 with a delta of 3 gives -3.
    return QVariant(otherValue.toFloat() + delta.toFloat());
}

QString DecibelPropertyDescriptor::numberText(const QVariant& value) const
{
    if (value.toFloat() <= SilenceLevel)
        return QStringLiteral("-oo");
    return FloatPropertyDescriptor::numberText(value);
}
