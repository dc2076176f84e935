/*
 * Formats float properties as bare numbers.
 */
#include "PlainNumberPropertyDescriptor.h"

#include <cmath>

PlainNumberPropertyDescriptor::PlainNumberPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
}

QString PlainNumberPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    const double x = value.toDouble();
    // 3.0 equals its floor and takes no decimals; 3.5 takes two, as does NaN, which equals
    // nothing.
    return FloatText::fixed(x, std::floor(x) == x ? 0 : 2);
}
