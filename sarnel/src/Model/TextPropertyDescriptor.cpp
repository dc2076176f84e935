/*
 * Passes text through unchanged both ways, so parsing cannot fail; the option only decides whether
 * blank text is held back by a validator.
 */
#include "TextPropertyDescriptor.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

TextPropertyDescriptor::TextPropertyDescriptor(const QString& displayName, int option, QObject* parent)
    : PropertyDescriptor(displayName, QVariant(QString()), parent)
    , mOption(option)
{
}

QString TextPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    return value.toString();
}

QVariant TextPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    if (ok)
        *ok = true;
    return QVariant(text);
}

QValidator* TextPropertyDescriptor::createValidator() const
{
    // Option 1 or 3 has the bit set and gives no validator. The one made below has no parent, so
    // the caller must own it.
    if (mOption & 1)
        return nullptr;
    // At least one character that is not white space.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.*\\S.*$")));
}
