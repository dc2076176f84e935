#include "TypedNumber.h"

#include <QLocale>

#include <cmath>

QLocale userNotationLocale()
{
    for (const char* variable : { "LC_ALL", "LC_NUMERIC", "LANG" }) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name == QLatin1String("C") || name.startsWith(QLatin1String("C.")) || name == QLatin1String("POSIX")
                ? QLocale::c()
                : QLocale(name);
    }
    return QLocale::c();
}

QString typedNumberNotation(const QString& text)
{
    // Full-width forms, ideographic and no-break blanks become their plain forms.
    QString plain = text.normalized(QString::NormalizationForm_KC);
    for (QChar& c : plain) {
        if (c.isDigit() && c.unicode() > 0x7f)
            c = QChar(char16_t(u'0' + c.digitValue()));
        else if (c.unicode() == 0x2212)
            c = QLatin1Char('-');
    }
    const QChar separator = userNotationLocale().decimalPoint();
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
    if (!value || std::floor(*value) != *value || *value < double(lowest) || *value > double(highest))
        return std::nullopt;
    return static_cast<long long>(*value);
}
