/*
 * Reads and writes musical times as dotted text: fromString tries the three-part form before the
 * two-part one, and toString picks a layout by the size of the bar. Bars below -999 or above 9999
 * are written without the subdivision, so 12345.2.3 becomes 012345.02 and reads back as 12345.2.1.
 */
#include "MusicalTime.h"

#include <QRegularExpression>
#include <QString>

MusicalTime MusicalTime::fromString(const QString& text)
{
    static const QRegularExpression threeParts(QStringLiteral("^(-?\\d*)\\.(\\d*)\\.(\\d*)$"));
    static const QRegularExpression twoParts(QStringLiteral("^(-?\\d*)\\.(\\d*)$"));
    // An empty part counts as 0.
    const auto number = [](const QRegularExpressionMatch& match, int index) {
        return match.capturedRef(index).toInt(nullptr, 10);
    };
    const QRegularExpressionMatch three = threeParts.match(text);
    if (three.hasMatch())
        return MusicalTime(number(three, 1), number(three, 2), number(three, 3));
    const QRegularExpressionMatch two = twoParts.match(text);
    if (two.hasMatch())
        return MusicalTime(number(two, 1), number(two, 2), 1);
    return MusicalTime();
}

QString MusicalTime::toString() const
{
    const auto padded = [](int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    // The sign is written apart from the negated bar, because zero padding could otherwise land
    // before the minus.
    if (bar < -999)
        return QStringLiteral("-%1.%2").arg(padded(-bar, 5), padded(beat, 2));
    if (bar < 0)
        return QStringLiteral("-%1.%2.%3").arg(padded(-bar, 3), padded(beat, 2), padded(subdivision, 2));
    if (bar <= 9999)
        return QStringLiteral("%1.%2.%3").arg(padded(bar, 4), padded(beat, 2), padded(subdivision, 2));
    return QStringLiteral("%1.%2").arg(padded(bar, 6), padded(beat, 2));
}
