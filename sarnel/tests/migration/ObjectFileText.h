#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// Object files of the form-C fixture schema written as text, for the file operations that
// work on the text without loading it.
namespace object_text {

// A fixed id per letter, so that tables can name objects by letter.
inline QUuid id(char letter)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000%1}").arg(int(letter), 2, 16, QLatin1Char('0')));
}

inline QString property(const char* name, const QString& value)
{
    return QStringLiteral("<property name=\"%1\"><value>%2</value></property>").arg(QLatin1String(name), value);
}

inline QString relationship(const char* name, const char* letters)
{
    QString text = QStringLiteral("<relationship name=\"%1\">").arg(QLatin1String(name));
    for (const char* c = letters; *c; ++c)
        text += QStringLiteral("<destination>%1</destination>").arg(id(*c).toString());
    return text + QStringLiteral("</relationship>");
}

inline QString object(const char* className, char letter, const QString& children = QString())
{
    return QStringLiteral("<object class=\"%1\" id=\"%2\">%3</object>")
        .arg(QLatin1String(className), id(letter).toString(), children);
}

inline QByteArray file(const QString& objects, const QString& model = QStringLiteral("Test.C"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"%1\">\n%2\n</objects>\n")
        .arg(model, objects)
        .toUtf8();
}

} // namespace object_text
