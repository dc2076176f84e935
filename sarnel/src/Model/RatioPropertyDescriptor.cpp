/*
 * Converts between a ratio property's number and its text, leaving the rest to the float
 * descriptor. Only n of "1:n" is stored, so typed text is reduced to that one number.
 */
#include "RatioPropertyDescriptor.h"

#include "TypedNumber.h"

#include <QStringList>

#include <cmath>

RatioPropertyDescriptor::RatioPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
}

QString RatioPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    // One decimal is kept, so 4 shows as "1:4.0"; reading the text back loses finer digits.
    return QStringLiteral("1:") + FloatText::fixed(value.toDouble(), 1);
}

QVariant RatioPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 1) {
        const std::optional<double> value = readTypedNumber(text);
        return FloatText::result(ok, value.has_value(), QVariant(float(value.value_or(0.0))));
    }
    // Two parts are needed, so "1:2:3" is refused, as is a zero first part, which would divide by
    // zero. "2:8" gives 8 / 2 = 4.
    const std::optional<double> first = parts.size() == 2 ? readTypedNumber(parts.at(0)) : std::nullopt;
    if (!first || *first == 0.0)
        return FloatText::result(ok, false, QVariant());
    const std::optional<double> second = readTypedNumber(parts.at(1));
    const float ratio = float(second.value_or(0.0) / *first);
    // An unreadable second part counts as 0 in the division but is still refused here, and so is a
    // quotient too large for a float.
    return FloatText::result(ok, second.has_value() && std::isfinite(ratio), QVariant(ratio));
}
