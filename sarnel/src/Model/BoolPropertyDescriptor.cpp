/*
 * Shows a switch as "On" or "Off" and refuses typed text, so text shown here cannot be read back
 * through valueFromString.
 */
#include "BoolPropertyDescriptor.h"

BoolPropertyDescriptor::BoolPropertyDescriptor(const QString& displayName, bool defaultValue, QObject* parent)
    : PropertyDescriptor(displayName, QVariant(defaultValue), parent)
{
}

QString BoolPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    return value.toBool() ? QStringLiteral("On") : QStringLiteral("Off");
}

QVariant BoolPropertyDescriptor::valueFromString(const QString&, bool* ok) const
{
    // The pointer is optional; callers without it get only the invalid QVariant as the sign of
    // refusal.
    if (ok)
        *ok = false;
    return QVariant();
}
