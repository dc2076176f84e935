/*
 * Holds independent helpers that turn names, numbers and lists into display text, along with a
 * byte comparison and a collator for names. The two public abbreviation functions share one
 * routine and differ only in the test that tells it when a text fits.
 */
#include "TextUtilities.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCollator>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>

namespace {

using FitsFunction = std::function<bool(const QString&)>;

// Shortens in three passes, each stopping as soon as the text fits: blanks, then small vowels and
// round brackets, then characters off the end. For a limit of 5, "Main Volume" becomes
// "MainVolume" and then "MnVlm". Going from right to left keeps the indexes still to be visited
// valid after a removal.
QString abbreviate(QString text, const FitsFunction& fits)
{
    // The first character is never removed by the first two passes.
    for (int i = text.size() - 1; i >= 1; --i) {
        if (fits(text))
            break;
        if (text.at(i) == QLatin1Char(' '))
            text.remove(i, 1);
    }

    static const QString removable = QStringLiteral("aeiou()");
    for (int i = text.size() - 1; i >= 1 && !fits(text); --i) {
        if (removable.contains(text.at(i)))
            text.remove(i, 1);
    }

    // Ends at an empty text when nothing fits, for example with a negative limit.
    while (!text.isEmpty() && !fits(text))
        text.chop(1);
    return text;
}

} // namespace

QString indefiniteArticle(const QString& word, bool capitalised)
{
    static const QRegularExpression vowel(
        QStringLiteral("^[aeiouh]"), QRegularExpression::CaseInsensitiveOption);
    // Only the first letter counts; an empty word does not match and gets "a".
    const bool an = vowel.match(word).hasMatch();
    if (capitalised)
        return an ? QStringLiteral("An") : QStringLiteral("A");
    return an ? QStringLiteral("an") : QStringLiteral("a");
}

QString pluralize(const QString& word, int count)
{
    return count < 2 ? word : word + QLatin1Char('s');
}

QString alphabeticLabel(int index)
{
    QString label;
    int n = index + 1;
    while (n > 0) {
        // There is no digit for zero, so 1 is taken off before each division. Index 25 gives "Z";
        // index 26 starts as n = 27, yields "A", leaves 1, yields "A" again and gives "AA". A
        // negative index gives an empty label.
        const int digit = (n - 1) % 26;
        label.prepend(QChar(QLatin1Char('A').unicode() + digit));
        n = (n - 1) / 26;
    }
    return label;
}

QString formatFixedPoint(double value, bool explicitSign, int decimals)
{
    QString text;
    if (value < 0)
        text += QLatin1Char('-');
    else if (explicitSign)
        text += QLatin1Char('+');

    // Single precision on purpose: callers' displays depend on this exact rounding.
    float power = 1.0f;
    for (int i = 0; i < decimals; ++i)
        power *= 10.0f;
    const float halfUnit = 0.5f * (1.0f / power);
    // Half a unit of the last place is added before the split, so that rounding carries into the
    // whole part: 9.96 with one decimal becomes 10.01 and prints "10.0".
    const double magnitude = std::fabs(value) + static_cast<double>(halfUnit);
    // The whole part passes through 32 bits, so the magnitude must stay below 2147483648.
    const qint32 integer = static_cast<qint32>(magnitude);
    text += QString::number(integer);

    if (decimals > 0) {
        const qint64 fraction = static_cast<qint64>((magnitude - integer) * static_cast<double>(power));
        // Padded with zeros on the left: a fraction of 5 with two decimals is ".05".
        text += QStringLiteral(".%1").arg(fraction, decimals, 10, QLatin1Char('0'));
    }
    return text;
}

QString formatNumberTrimmed(double value)
{
    QString text = QString::number(value, 'f', 6);
    // Only a text with a point is trimmed, and trimming stops at the point, so 100 keeps its
    // zeros: "100.000000" becomes "100." and then "100".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString formatPointer(const void* pointer)
{
    return QStringLiteral("0x%1").arg(
        static_cast<quint64>(reinterpret_cast<quintptr>(pointer)), 16, 16, QLatin1Char('0'));
}

QString padText(const QString& text, int alignment, int width)
{
    if (text.size() >= width)
        return text;
    const int missing = width - text.size();
    // Compares the whole value, so an alignment combined with other flags, or one not listed,
    // returns the text unpadded.
    switch (alignment) {
    case Qt::AlignLeft:
        return text + QString(missing, QLatin1Char(' '));
    case Qt::AlignRight:
        return QString(missing, QLatin1Char(' ')) + text;
    case Qt::AlignJustify: {
        // An odd blank goes to the right: four characters in a width of 7 get one before and two
        // after.
        const int left = missing / 2;
        return QString(left, QLatin1Char(' ')) + text + QString(missing - left, QLatin1Char(' '));
    }
    default:
        return text;
    }
}

QString reverseText(const QString& text)
{
    QString reversed;
    reversed.reserve(text.size());
    for (int i = text.size() - 1; i >= 0; --i)
        reversed += text.at(i);
    return reversed;
}

QString abbreviateToLength(const QString& text, int maximumLength)
{
    return abbreviate(text, [maximumLength](const QString& t) { return t.size() <= maximumLength; });
}

QString abbreviateToWidth(const QString& text, const QFont& font, int maximumWidth)
{
    const QFontMetrics metrics(font);
    return abbreviate(text,
        [&metrics, maximumWidth](const QString& t) { return metrics.horizontalAdvance(t) <= maximumWidth; });
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over all bytes without an early exit, so the time taken does not
    // tell where the first one lies. Unequal lengths are answered at once.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QCollator nameCollator()
{
    QLocale language = QLocale::c();
    // The first variable that is not empty decides, even when it names the plain C locale:
    // LC_ALL=C wins over any LANG.
    for (const char* variable : { "LC_ALL", "LC_COLLATE", "LANG" }) {
        const QString name = qEnvironmentVariable(variable);
        if (name.isEmpty())
            continue;
        if (name != QLatin1String("C") && !name.startsWith(QLatin1String("C.")) && name != QLatin1String("POSIX"))
            language = QLocale(name);
        break;
    }
    QCollator collator(language);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QStringList boxListLines(const QStringList& lines)
{
    if (lines.size() <= BoxListLines)
        return lines;
    // The result then has one line more than the limit: three lines too many end in "… and 3
    // more".
    return lines.mid(0, BoxListLines)
        << QCoreApplication::translate("ProjectValidator", "… and %1 more, which the log names.")
               .arg(lines.size() - BoxListLines);
}
