/*
 * Formats a 0 to 100 percentage, replacing the number with a given word at either end.
 */
#include "LabelledPercentagePropertyDescriptor.h"

#include "LinearCurveStrategy.h"

LabelledPercentagePropertyDescriptor::LabelledPercentagePropertyDescriptor(const QString& displayName,
    float defaultValue, int combiningBehavior, const QString& textAtZero, const QString& textAtHundred,
    float middleValue, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, std::make_shared<LinearCurveStrategy>(0.0f, 100.0f),
        combiningBehavior, parent)
    , mTextAtZero(textAtZero)
    , mTextAtHundred(textAtHundred)
{
    // The caller's middle value becomes a point on the control's curve.
    addControlCurvePoint(middleValue);
    setUnits({ { 0, QStringLiteral("%") } });
}

QString LabelledPercentagePropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    // The length limit and spacing flag are ignored. Values beyond an end take that end's word, so
    // -5 reads like 0.
    const double x = value.toDouble();
    if (x <= 0.0)
        return mTextAtZero;
    if (x >= 100.0)
        return mTextAtHundred;
    return FloatText::fixed(x, 0) + QLatin1Char('%');
}
