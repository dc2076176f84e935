/*
 * Supplies the text, curves and relative-edit rules for editing a game parameter's value and its
 * seek speed. Both classes build on FloatPropertyDescriptor, and the seek speed's two text methods
 * share one convention: the minimum of the value curve is the number behind its special word.
 */
#include "GameParameterDescriptors.h"

#include "LinearPiecewiseCurveStrategy.h"

namespace {

CurveStrategyPointer seekSpeedCurve(double span)
{
    // With a span of 100, position 5 gives 50, 10 gives 100, 11 gives 200 and 12 gives 500.
    const auto r = static_cast<float>(span);
    return std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { 0.0f, 0.0f }, { 10.0f, r }, { 11.0f, 2.0f * r }, { 12.0f, 5.0f * r } }, 2);
}

} // namespace

ParameterValuePropertyDescriptor::ParameterValuePropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, std::move(curve), combiningBehavior, parent)
{
}

QVariant ParameterValuePropertyDescriptor::offsetValue(
    const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const
{
    // The explicit PropertyDescriptor call skips any override in FloatPropertyDescriptor.
    return PropertyDescriptor::offsetValue(otherValue, newValue, delta);
}

void ParameterValuePropertyDescriptor::centreOn(float value)
{
    addControlCurvePoint(value);
    setOriginValue(value);
}

SeekSpeedPropertyDescriptor::SeekSpeedPropertyDescriptor(const QString& displayName, double span, QObject* parent)
    : FloatPropertyDescriptor(displayName, 0.0f, seekSpeedCurve(span), None, parent)
{
    setUnits({ { 0, QStringLiteral("/s") } });
    setOriginValue(0.0f);
    addControlCurvePoint(0.0f);
}

QString SeekSpeedPropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool keepSpace) const
{
    if (value.toFloat() <= curveStrategyMinimum(valueCurve()))
        return QStringLiteral("Instant");
    return FloatPropertyDescriptor::valueToString(value, maximumLength, keepSpace);
}

QVariant SeekSpeedPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    QString simplified = text.simplified();
    // Turns the word, in any letter case, back into the curve's minimum so that the float parser
    // below receives a number.
    simplified.replace(QStringLiteral("Instant"),
        QString::number(double(curveStrategyMinimum(valueCurve())), 'g', 6), Qt::CaseInsensitive);
    return FloatPropertyDescriptor::valueFromString(simplified, ok);
}
