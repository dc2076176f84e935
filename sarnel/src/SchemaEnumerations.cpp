/*
 * Turns schema text into enumeration numbers and truth values, without reporting text it does not
 * recognise.
 */
#include "SchemaEnumerations.h"

#include <QString>

int schemaEnumValue(const QMetaEnum& metaEnum, const QString& text, int fallback)
{
    if (text.isEmpty())
        return fallback;
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (QString::fromLatin1(metaEnum.key(i)).toLower() == text)
            return metaEnum.value(i);
    }
    return fallback;
}

bool schemaTruth(const QString& text)
{
    // "FALSE" is false, but "no" and " 0" are true.
    return !(text.isEmpty() || text == QLatin1String("0")
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}
