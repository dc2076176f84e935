/*
 * Sends failed results and plain texts to Qt's warning log and renders GUIDs as text.
 */
#include "ZevoErrors.h"

#include <QDebug>

#include <cstdio>

void logZevoError(int result, const char* expression, const char* file, int line)
{
    if (result == ZEVO_OK)
        return;
    qWarning() << QStringLiteral("ZEVO_ERROR (%1): %2").arg(result).arg(zevoErrorText(result));
    // A null file or expression is logged as empty text, so the location line is still written.
    qWarning() << QStringLiteral("ZEVO_ERROR %1(%2): %3")
                      .arg(QString::fromUtf8(file ? file : ""))
                      .arg(line)
                      .arg(QString::fromUtf8(expression ? expression : ""));
}

QString zevoErrorText(int result)
{
    return QString::fromLatin1(ZEVO_ErrorString(static_cast<ZEVO_RESULT>(result)));
}

void logQtWarning(const QString& text)
{
    qWarning("%s", text.toLocal8Bit().constData());
}

int formatGuid(const ZEVO_GUID& guid, char* buffer)
{
    const int written = std::snprintf(buffer, 39, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                                      unsigned(guid.Data1), unsigned(guid.Data2), unsigned(guid.Data3),
                                      guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                                      guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    // snprintf returns the length it wanted, not what fitted, so the result is held to the 38
    // characters that stand before the terminator: 32 digits, 4 hyphens and 2 braces. An encoding
    // error counts as 0.
    return written < 0 ? 0 : (written > 38 ? 38 : written);
}
