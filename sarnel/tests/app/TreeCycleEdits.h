#pragma once

// Edits of copies of the example that make its folders or its bus routing a cycle, as a merge of
// two branches does in one line of an object file.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QUuid>

#include <initializer_list>

namespace tree_cycles {

// The object file of the folder of the project's Metadata whose object is named `name`.
inline QString namedObjectFile(const QString& project, const QString& folder, const QString& name)
{
    QDirIterator files(QDir(project).filePath(QStringLiteral("Metadata/") + folder), { QStringLiteral("*.xml") },
        QDir::Files);
    const QByteArray value = QStringLiteral("<value>%1</value>").arg(name).toUtf8();
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(value))
            return QFileInfo(file.fileName()).absoluteFilePath();
    }
    return QString();
}

inline QString idOfFile(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// Points the first link of the relationship in the file at `id`; a file without that relationship gets
// it, as the first of its root object's.
inline bool relink(const QString& path, const QString& relationship, const QString& id)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QRegularExpression link(
        QStringLiteral("(<relationship name=\"%1\">\\s*<destination>)\\{[^}]*\\}").arg(relationship));
    if (link.match(text).hasMatch()) {
        text.replace(link, QStringLiteral("\\1") + id);
    } else {
        const QRegularExpression object(QStringLiteral("<object [^>]*[^/]>"));
        const QRegularExpressionMatch root = object.match(text);
        if (!root.hasMatch())
            return false;
        text.insert(root.capturedEnd(),
            QStringLiteral("<relationship name=\"%1\"><destination>%2</destination></relationship>").arg(relationship, id));
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

struct Link
{
    const char* folder;
    const char* name;
    const char* relationship;
    // The object named so in the same folder becomes the destination.
    const char* to;
};

struct Object
{
    const char* folder;
    const char* name;
};

// Makes every link; false when a file or a link is not where the example has it.
inline bool relinkAll(const QString& project, std::initializer_list<Link> links)
{
    for (const Link& link : links) {
        const QString from = namedObjectFile(project, QString::fromLatin1(link.folder), QString::fromLatin1(link.name));
        const QString to = namedObjectFile(project, QString::fromLatin1(link.folder), QString::fromLatin1(link.to));
        if (from.isEmpty() || to.isEmpty() || !relink(from, QString::fromLatin1(link.relationship), idOfFile(to)))
            return false;
    }
    return true;
}

// Copies the object file of the folder's object named `name` as a new object named `copyName`: every
// object of the file gets a new id, references out of the file stay. The new file's path, or empty.
inline QString copyObjectFile(const QString& project, const QString& folder, const QString& name,
    const QString& copyName)
{
    const QString from = namedObjectFile(project, folder, name);
    QFile file(from);
    if (from.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression ids(QStringLiteral("id=\"(\\{[^}]*\\})\""));
    QString rootId;
    for (QRegularExpressionMatchIterator each = ids.globalMatch(QString(text)); each.hasNext();) {
        const QString id = each.next().captured(1);
        const QString fresh = QUuid::createUuid().toString();
        rootId = rootId.isEmpty() ? fresh : rootId;
        text.replace(id, fresh);
    }
    text.replace(QStringLiteral("<value>%1</value>").arg(name), QStringLiteral("<value>%1</value>").arg(copyName));
    QFile copy(QFileInfo(from).dir().filePath(rootId + QStringLiteral(".xml")));
    if (rootId.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(text.toUtf8()) <= 0)
        return QString();
    return QFileInfo(copy.fileName()).absoluteFilePath();
}

// Writes a new object file of one object of the class, named so, in the folder of the project's
// Metadata, with one relationship to `destination`. Its path, or empty.
inline QString writeObjectFile(const QString& project, const QString& folder, const QString& className,
    const QString& name, const QString& relationship, const QString& destination)
{
    const QString id = QUuid::createUuid().toString();
    QDir(project).mkpath(QStringLiteral("Metadata/") + folder);
    QFile file(QDir(project).filePath(QStringLiteral("Metadata/%1/%2.xml").arg(folder, id)));
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<objects serializationModel=\"Sarnel.01.09.00\">\n"
                                        "    <object class=\"%1\" id=\"%2\">\n"
                                        "        <property name=\"name\"><value>%3</value></property>\n"
                                        "        <relationship name=\"%4\"><destination>%5</destination></relationship>\n"
                                        "    </object>\n"
                                        "</objects>\n")
                             .arg(className, id, name, relationship, destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) <= 0)
        return QString();
    return QFileInfo(file.fileName()).absoluteFilePath();
}

// Points every event instrument of the event file at the event of id `played`.
inline bool renest(const QString& path, const QString& played)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QRegularExpression instrument(QStringLiteral(
        "(<object class=\"EventSound\"(?:(?!</object>).)*?<relationship name=\"event\">\\s*<destination>)\\{[^}]*\\}"),
        QRegularExpression::DotMatchesEverythingOption);
    if (!instrument.match(text).hasMatch())
        return false;
    text.replace(instrument, QStringLiteral("\\1") + played);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

} // namespace tree_cycles
