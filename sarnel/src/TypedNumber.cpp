/*
 * Turns a number as the user typed it into the C locale's form and reads it from there. The
 * readers go through typedNumberNotation(), which folds the text with plainForms(), spoils each
 * point that ambiguousPoint() finds and only then turns decimal separators into points.
 * typedNumberAmbiguity() uses the same two helpers, so it can explain a text spoiled that way. The
 * locale is not cached: the environment is asked again on each call.
 */
#include "TypedNumber.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QLocale userNotationLocale()
{
    // An empty variable counts as unset, so the next one is asked; "C.UTF-8" gives the C locale
    // just as plain "C" does.
    for (const char* variable : { "LC_ALL", "LC_NUMERIC", "LANG" }) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name == QLatin1String("C") || name.startsWith(QLatin1String("C.")) || name == QLatin1String("POSIX")
                ? QLocale::c()
                : QLocale(name);
    }
    return QLocale::c();
}

namespace {

// Full-width forms, ideographic and no-break blanks become their plain forms.
QString plainForms(const QString& text)
{
    QString plain = text.normalized(QString::NormalizationForm_KC);
    // The normalization leaves the digits of other scripts and the minus sign U+2212 as they are,
    // so they are mapped here.
    for (QChar& c : plain) {
        if (c.isDigit() && c.unicode() > 0x7f)
            c = QChar(char16_t(u'0' + c.digitValue()));
        else if (c.unicode() == 0x2212)
            c = QLatin1Char('-');
    }
    return plain;
}

// The one point of a number that, in a notation whose group separator is the point, may group
// thousands as well as mark decimals: 1 to 3 digits, not led by a zero, then exactly three.
QRegularExpressionMatch ambiguousPoint(const QString& plain, const QLocale& notation)
{
    if (notation.groupSeparator() != QLatin1Char('.') || notation.decimalPoint() == QLatin1Char('.'))
        return QRegularExpressionMatch();
    // "12.500" matches; "0.500", "1.50" and "1.000.000" do not, the last because a digit or point
    // beside the number rules it out.
    static const QRegularExpression form(QStringLiteral("(?<![0-9.,])([1-9][0-9]{0,2})\\.([0-9]{3})(?![0-9.,])"));
    return form.match(plain);
}

} // namespace

QString typedNumberAmbiguity(const QString& text)
{
    const QLocale notation = userNotationLocale();
    const QRegularExpressionMatch match = ambiguousPoint(plainForms(text), notation);
    if (!match.hasMatch())
        return QString();
    const QString whole = match.captured(1) + match.captured(2);
    const QString decimals = match.captured(1) + notation.decimalPoint() + match.captured(2);
    // In de_DE "1.500" gives whole "1500", decimals "1,500" and fraction "1,5"; for "1.000" the
    // zeros go and then the bare comma, leaving "1".
    QString fraction = decimals;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.endsWith(notation.decimalPoint()))
        fraction.chop(1);
    return QCoreApplication::translate("TypedNumber", "\"%1\" could mean %2 or %3: type %2, or %4 for %3.")
        .arg(match.captured(0), whole, fraction, decimals);
}

QString userNotationOfToolText(const QString& text)
{
    const QChar separator = userNotationLocale().decimalPoint();
    QString written = text;
    for (int i = 1; i + 1 < written.size(); ++i) {
        if (written.at(i) == QLatin1Char('.') && written.at(i - 1).isDigit() && written.at(i + 1).isDigit())
            written[i] = separator;
    }
    return written;
}

QString typedNumberNotation(const QString& text)
{
    QString plain = plainForms(text);
    const QLocale notation = userNotationLocale();
    for (QRegularExpressionMatch match = ambiguousPoint(plain, notation); match.hasMatch();
         match = ambiguousPoint(plain, notation))
        plain[match.capturedEnd(1)] = QChar::ReplacementCharacter;
    const QChar separator = notation.decimalPoint();
    if (separator == QLatin1Char('.'))
        return plain;
    // Only a separator before a digit is a decimal one: a comma elsewhere stays, to be refused.
    for (int i = 0; i + 1 < plain.size(); ++i) {
        if (plain.at(i) == separator && plain.at(i + 1).isDigit())
            plain[i] = QLatin1Char('.');
    }
    return plain;
}

std::optional<double> readTypedNumber(const QString& text)
{
    bool ok = false;
    const double value = typedNumberNotation(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> readTypedWholeNumber(const QString& text, long long lowest, long long highest)
{
    const std::optional<double> value = readTypedNumber(text);
    // "3.0" passes as 3; "2.5" differs from its floor and is refused.
    if (!value || std::floor(*value) != *value || *value < double(lowest) || *value > double(highest))
        return std::nullopt;
    return static_cast<long long>(*value);
}
