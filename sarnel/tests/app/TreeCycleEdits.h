#pragma once

// Edits of copies of the example that make its folders or its bus routing a cycle, as a merge of
// two branches does in one line of an object file.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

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

} // namespace tree_cycles
