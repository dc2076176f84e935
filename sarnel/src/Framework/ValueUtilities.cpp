/*
 * Reads bools out of text values and mixes variants and colours into a caller's hash seed, keeping
 * no state between calls.
 */
#include "ValueUtilities.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>

QVariant boolFromText(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value;
    const QString text = value.toString();
    // A value without a text form, an invalid one included, reads as empty and so becomes false.
    // The match is case-sensitive: "True" is returned unchanged.
    if (text.isEmpty() || text == QLatin1String("false"))
        return QVariant(false);
    if (text == QLatin1String("true"))
        return QVariant(true);
    return value;
}

uint hashVariant(const QVariant& value, uint seed)
{
    if (!value.isValid() || value.isNull())
        return ~seed;
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return seed ^ (value.toBool() ? 1u : 0u);
    case QMetaType::Int:
        return seed ^ static_cast<uint>(value.toInt());
    case QMetaType::Double:
        return qHash(value.toDouble(), seed);
    case QMetaType::QString:
        return qHash(value.toString(), seed);
    case QMetaType::Float:
        return qHash(value.toFloat(), seed);
    default:
        // The same hash as for a null value, so equality has to tell these apart.
        return ~seed;
    }
}

uint hashColor(const QColor& color, uint seed)
{
    // Channel order is lost: opaque red, green and blue all give 255 ^ 255 = 0, hence the seed
    // itself.
    return static_cast<uint>(color.red() ^ color.blue() ^ color.green() ^ color.alpha()) ^ seed;
}
