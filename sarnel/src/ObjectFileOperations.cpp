#include "ObjectFileOperations.h"

#include "Entity.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The first "object" start element of a file; false when the file has none or cannot be read.
bool readFirstObjectElement(const QString& path, QXmlStreamAttributes& attributes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("object")) {
            attributes = xml.attributes();
            return true;
        }
    }
    return false;
}

} // namespace

bool stampSerializationModel(const QString& path, const QString& modelName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // A final line end leaves an empty last entry that is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2 || !lines.at(1).startsWith(QLatin1String("<objects")))
        return false;
    const bool selfClosing = lines.at(1).trimmed().endsWith(QLatin1String("/>"));
    QString line = QStringLiteral("<objects serializationModel=\"%1\"").arg(modelName.toHtmlEscaped());
    line += selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
    lines[1] = line;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(lines.join(QLatin1Char('\n')).toUtf8()) >= 0;
}

QUuid idFromObjectFileName(const QString& path)
{
    static const QRegularExpression sPattern(
        QStringLiteral("^(?<name>.*)(?<id>\\{[A-Za-z0-9_]{8}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{12}\\})\\..+$"));
    const QRegularExpressionMatch match = sPattern.match(path);
    return match.hasMatch() ? QUuid(match.captured(QStringLiteral("id"))) : QUuid();
}

QUuid objectIdOfFile(const QString& path)
{
    const QUuid fromName = idFromObjectFileName(path);
    if (!fromName.isNull())
        return fromName;
    QXmlStreamAttributes attributes;
    if (!readFirstObjectElement(path, attributes))
        return QUuid();
    return QUuid(attributes.value(QLatin1String("id")).toString());
}

bool rootObjectIsOfEntity(const QString& path, const Entity& entity)
{
    QXmlStreamAttributes attributes;
    return readFirstObjectElement(path, attributes)
        && attributes.value(QLatin1String("class")) == entity.name();
}
