/*
 * Writes a time in seconds as text that fits a wanted length, and refuses typed text. With no
 * limit, or one of 9 or more characters, the shared time display is used; below that, units are
 * added from the largest down until the next would not fit.
 */
#include "TimelinePropertyDescriptor.h"

#include "TimeDisplay.h"


TimelinePropertyDescriptor::TimelinePropertyDescriptor(
    const QString& displayName, double defaultValue, QObject* parent)
    : PropertyDescriptor(displayName, QVariant(defaultValue), parent)
{
}

QString TimelinePropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool) const
{
    const double x = value.toDouble();
    if (maximumLength == 0 || maximumLength >= 9)
        return timeDisplayText(x);
    const long long whole = static_cast<long long>(x);
    if (maximumLength > 5 && x < 10.0) {
        // Cut, not rounded: 5.57 with a limit of 6 gives "5.5sec".
        const long long tenths = static_cast<long long>((x - static_cast<double>(whole)) * 10.0);
        return QStringLiteral("%1.%2sec").arg(whole).arg(tenths);
    }
    QString text;
    if (x >= 3600.0)
        text += QStringLiteral("%1h").arg(whole / 3600, x >= 36000.0 ? 2 : 0, 10, QLatin1Char('0'));
    if (x >= 10.0) {
        const QString minutes = QStringLiteral("%1m").arg((whole / 60) % 60, 2, 10, QLatin1Char('0'));
        if (maximumLength > 0 && text.length() + minutes.length() > maximumLength)
            return text;
        text += minutes;
    }
    const QString seconds = QStringLiteral("%1s").arg(whole % 60, 2, 10, QLatin1Char('0'));
    // For 3725 a limit of 8 leaves room for "1h02m05s", while a limit of 7 stops at "1h02m".
    if (maximumLength > 0 && text.length() + seconds.length() > maximumLength)
        return text;
    return text + seconds;
}

// A timeline position cannot be typed: every text is refused.
QVariant TimelinePropertyDescriptor::valueFromString(const QString&, bool* ok) const
{
    if (ok)
        *ok = false;
    return QVariant();
}
