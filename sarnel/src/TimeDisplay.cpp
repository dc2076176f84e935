#include "TimeDisplay.h"

#include <QString>

#include <cmath>

QString timeDisplayText(double seconds)
{
    const bool negative = seconds < 0.0;
    const long long totalMilliseconds = std::llround(std::fabs(seconds) * 1000.0);
    const long long milliseconds = totalMilliseconds % 1000;
    const long long totalSeconds = totalMilliseconds / 1000;
    const long long hours = totalSeconds / 3600;
    const long long minutes = (totalSeconds / 60) % 60;
    const long long secs = totalSeconds % 60;
    QString text = negative ? QStringLiteral("-") : QString();
    if (hours > 0)
        text += QStringLiteral("%1:%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
    else
        text += QString::number(minutes);
    return text
        + QStringLiteral(":%1.%2")
              .arg(secs, 2, 10, QLatin1Char('0'))
              .arg(milliseconds, 3, 10, QLatin1Char('0'));
}
