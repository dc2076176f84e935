#include "RatioPropertyDescriptor.h"

#include <QStringList>

RatioPropertyDescriptor::RatioPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
}

QString RatioPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    return QStringLiteral("1:") + FloatText::fixed(value.toDouble(), 1);
}

QVariant RatioPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    if (!text.contains(QLatin1Char(':'))) {
        bool accepted = false;
        const float value = text.toFloat(&accepted);
        return FloatText::result(ok, accepted, QVariant(value));
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    bool firstOk = false;
    const float first = parts.size() == 2 ? parts.at(0).toFloat(&firstOk) : 0.0f;
    if (!firstOk || first == 0.0f)
        return FloatText::result(ok, false, QVariant());
    bool secondOk = false;
    const float second = parts.at(1).toFloat(&secondOk);
    return FloatText::result(ok, secondOk, QVariant(second / first));
}
