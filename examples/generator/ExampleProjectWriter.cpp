#include "ExampleProjectWriter.h"

#include "ExampleAudio.h"
#include "ExampleContent.h"
#include "ProjectBuilder.h"

#include "AudioBin/MasterAssetFolder.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Every id of the example is derived from this one.
const QUuid Seed(QStringLiteral("{5a4e0045-e8a1-4c0d-9b45-000000000045}"));

// Every id in the saved files, in the order first met (files by relative path), becomes one
// derived from the seed; files named by an id are renamed with it.
bool renumberIds(const QString& folder, QString* error)
{
    static const QRegularExpression idPattern(
        QStringLiteral("\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}"));
    const QDir base(folder);
    QStringList files;
    for (QDirIterator it(folder, { QStringLiteral("*.xml"), QStringLiteral("*.kavro") }, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();)
        files.append(base.relativeFilePath(it.next()));
    // Ordered by what they hold with the ids left out, so that the order does not depend on
    // the ids that were drawn.
    QHash<QString, QString> keys;
    for (const QString& path : qAsConst(files)) {
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read \"%1\".").arg(file.fileName());
            return false;
        }
        keys.insert(path, QString(path).replace(idPattern, QString()) + QLatin1Char('\n')
                + QString::fromUtf8(file.readAll()).replace(idPattern, QString()));
    }
    std::sort(files.begin(), files.end(), [&keys](const QString& a, const QString& b) { return keys[a] < keys[b]; });
    QHash<QString, QString> ids;
    QHash<QString, QByteArray> contents;
    for (const QString& path : qAsConst(files)) {
        QFile file(base.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read \"%1\".").arg(file.fileName());
            return false;
        }
        QString text = QString::fromUtf8(file.readAll());
        // The file's own id, in its name, first.
        for (const QString& source : { path, text }) {
            for (auto match = idPattern.globalMatch(source); match.hasNext();) {
                const QString id = match.next().captured(0).toLower();
                if (!ids.contains(id))
                    ids.insert(id, QUuid::createUuidV5(Seed, QString::number(ids.size())).toString());
            }
        }
        QString renumbered;
        int at = 0;
        for (auto match = idPattern.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            renumbered += text.mid(at, m.capturedStart() - at) + ids.value(m.captured(0).toLower());
            at = m.capturedEnd();
        }
        renumbered += text.mid(at);
        contents.insert(path, renumbered.toUtf8());
    }
    for (const QString& path : qAsConst(files)) {
        QString renamed = path;
        for (auto match = idPattern.globalMatch(path); match.hasNext();) {
            const QString id = match.next().captured(0);
            renamed.replace(id, ids.value(id.toLower()));
        }
        if (!QFile::remove(base.filePath(path))) {
            *error = QStringLiteral("Cannot replace \"%1\".").arg(path);
            return false;
        }
        QFile out(base.filePath(renamed));
        if (!out.open(QIODevice::WriteOnly) || out.write(contents.value(path)) != contents.value(path).size()) {
            *error = QStringLiteral("Cannot write \"%1\".").arg(renamed);
            return false;
        }
    }
    return true;
}

} // namespace

QString exampleProjectFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Example.kavro"));
}

bool writeExampleProject(const QString& folder, QString* error)
{
    {
        auto dataSet = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = dataSet->workspace();
        if (!workspace || !dataSet->saveAs(exampleProjectFile(folder))) {
            *error = QStringLiteral("Cannot save a new project in \"%1\".").arg(folder);
            return false;
        }
        auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
        if (!assets) {
            *error = QStringLiteral("The new project has no assets folder.");
            return false;
        }
        ProjectBuilder builder(workspace);
        if (!writeExampleAudio(assets->assetsFolder(), error) || !buildExampleContent(workspace, builder, error))
            return false;
        if (!dataSet->saveAs(exampleProjectFile(folder))) {
            *error = QStringLiteral("Cannot save the example project.");
            return false;
        }
    }
    // What each user keeps for themselves is no part of the example.
    QDir(QDir(folder).filePath(QStringLiteral(".user"))).removeRecursively();
    QDir(QDir(folder).filePath(QStringLiteral(".cache"))).removeRecursively();
    QDir(QDir(folder).filePath(QStringLiteral("Build"))).removeRecursively();
    return renumberIds(folder, error);
}
