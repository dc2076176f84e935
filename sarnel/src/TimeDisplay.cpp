#include "TimeDisplay.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>

QString timeDisplayText(double seconds)
{
    // Half a millisecond, so that the truncations below round to the nearest millisecond.
    const double x = seconds + 0.0005;
    const long long s = static_cast<long long>(x);
    const long long hours = static_cast<long long>(x / 3600.0) % 1000;
    const long long minutes = s / 60 - (s / 3600) * 60;
    const long long secs = s % 60;
    const QLatin1Char zero('0');
    if (hours <= 0) {
        const auto milliseconds
            = static_cast<long long>(std::floor((x - double(minutes * 60 + hours * 3600 + secs)) * 1000.0));
        return QStringLiteral("%1:%2.%3")
            .arg(minutes, 2, 10, zero)
            .arg(secs, 2, 10, zero)
            .arg(milliseconds, 3, 10, zero);
    }
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, zero)
        .arg(minutes, 2, 10, zero)
        .arg(secs, 2, 10, zero);
}

double parseTimeDisplayText(const QString& text, double seconds)
{
    static const QRegularExpression minutesForm(QStringLiteral("^(\\d*):(\\d*)\\.(\\d*)$"));
    static const QRegularExpression hoursForm(QStringLiteral("^(\\d*):(\\d*)\\:(\\d*)$"));
    // An empty group reads as 0.
    const auto group
        = [](const QRegularExpressionMatch& match, int index) { return match.captured(index).toLongLong(); };
    const QRegularExpressionMatch minutes = minutesForm.match(text);
    if (minutes.hasMatch())
        return double(group(minutes, 1) * 60 + group(minutes, 2)) + double(group(minutes, 3)) / 1000.0;
    const QRegularExpressionMatch hours = hoursForm.match(text);
    if (hours.hasMatch())
        return double(group(hours, 1) * 3600 + group(hours, 2) * 60 + group(hours, 3));
    return seconds;
}
