/*
 * Writes the example project to disk in stages: it saves an empty project, synthesises the audio
 * into its assets folder, builds the content, saves again, removes the per-user folders and then
 * replaces the ids in the saved files. The renumbering works on the files' text, so it runs only
 * after the project's objects are gone. A separate entry point copies the plug-in libraries into
 * an existing project; both look them up through the same helper, whose empty list means failure.
 */
#include "ExampleProjectWriter.h"

#include "ExampleAudio.h"
#include "ExampleContent.h"
#include "ExampleValues.h"
#include "ProjectBuilder.h"

#include "AudioBin/MasterAssetFolder.h"
#include "Model/WorkspacePlugins.h"
#include "SoundSystem.h"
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
    // The braces belong to the match, as they do in what QUuid::toString returns, so a replaced id
    // keeps its form.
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
        // The key is the path, a line break and the content, all without ids. Files named by an id
        // alone share the path part, as in "X/.xml", and are then ordered by their content.
        keys.insert(path, QString(path).replace(idPattern, QString()) + QLatin1Char('\n')
                + QString::fromUtf8(file.readAll()).replace(idPattern, QString()));
    }
    std::sort(files.begin(), files.end(), [&keys](const QString& a, const QString& b) { return keys[a] < keys[b]; });
    QHash<QString, QString> ids;
    QHash<QString, QByteArray> contents;
    // The new text of all files is gathered in memory before one is changed, so a read error here
    // leaves the folder as it was.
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
                // Lower case makes one id of the same id written in either case.
                const QString id = match.next().captured(0).toLower();
                // The name hashed with the seed is the count of ids met so far: "0" for the first,
                // "1" for the second. A version 5 id depends only on seed and name, so the same
                // position gives the same id on each run.
                if (!ids.contains(id))
                    ids.insert(id, QUuid::createUuidV5(Seed, QString::number(ids.size())).toString());
            }
        }
        QString renumbered;
        int at = 0;
        // Copies the text between matches and puts the new id in place of each match. In
        // "ab{id}cd" the loop adds "ab" and the new id, and the line after it adds "cd". The
        // lookup cannot miss, as the loop above entered each id of this text.
        for (auto match = idPattern.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            renumbered += text.mid(at, m.capturedStart() - at) + ids.value(m.captured(0).toLower());
            at = m.capturedEnd();
        }
        renumbered += text.mid(at);
        contents.insert(path, renumbered.toUtf8());
    }
    // From here files are replaced one by one, and an error returns at once with the later files
    // still unchanged.
    for (const QString& path : qAsConst(files)) {
        QString renamed = path;
        // The matches come from the untouched path while the copy is edited, so their positions
        // stay valid.
        for (auto match = idPattern.globalMatch(path); match.hasNext();) {
            const QString id = match.next().captured(0);
            renamed.replace(id, ids.value(id.toLower()));
        }
        // The new name can differ from the old one, so without this the old file would stay beside
        // the new.
        if (!QFile::remove(base.filePath(path))) {
            *error = QStringLiteral("Cannot replace \"%1\".").arg(path);
            return false;
        }
        QFile out(base.filePath(renamed));
        // A write that stores fewer bytes than given counts as a failure too.
        if (!out.open(QIODevice::WriteOnly) || out.write(contents.value(path)) != contents.value(path).size()) {
            *error = QStringLiteral("Cannot write \"%1\".").arg(renamed);
            return false;
        }
    }
    return true;
}

} // namespace

// Both saves use this name, and its ending is what renumberIds and placeExamplePlugins search for.
QString exampleProjectFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Example.kavro"));
}

namespace {

// The path of each plug-in library the example uses, in `pluginLibraries`; empty with `error` set
// when one is not there.
QStringList pluginLibraryFiles(const QString& pluginLibraries, QString* error)
{
    QStringList files;
    for (const char* name : example::PluginLibraries) {
        const QString path = QDir(pluginLibraries).filePath(QString::fromUtf8(name));
        if (!QFileInfo(path).isFile()) {
            *error = QStringLiteral("The plug-in library \"%1\" is missing.").arg(path);
            return {};
        }
        files.append(path);
    }
    return files;
}

} // namespace

bool placeExamplePlugins(const QString& folder, const QString& pluginLibraries, QString* error)
{
    // Into a project's folder only: a mistyped folder would otherwise get a "Plugins" folder (or be made).
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
        return false;
    }
    if (QDir(folder).entryList({ QStringLiteral("*.kavro") }, QDir::Files).isEmpty()) {
        *error = QStringLiteral("The folder \"%1\" holds no project (no .kavro file).").arg(folder);
        return false;
    }
    // All libraries are looked up before the "Plugins" folder is made, so a missing one leaves the
    // project unchanged.
    const QStringList files = pluginLibraryFiles(pluginLibraries, error);
    const QDir plugins(QDir(folder).filePath(QStringLiteral("Plugins")));
    if (files.isEmpty())
        return false;
    if (!QDir().mkpath(plugins.path())) {
        *error = QStringLiteral("Cannot make \"%1\".").arg(plugins.path());
        return false;
    }
    for (const QString& file : files) {
        const QString target = plugins.filePath(QFileInfo(file).fileName());
        // QFile::copy does not overwrite, so an earlier copy has to go first. The result is not
        // tested because the target may not exist yet; one that cannot be removed makes the copy
        // below fail.
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            *error = QStringLiteral("Cannot copy \"%1\" to \"%2\".").arg(file, target);
            return false;
        }
    }
    return true;
}

bool writeExampleProject(const QString& folder, const QString& pluginLibraries, QString* error)
{
    // Looked up first, so that a missing library ends the run before anything is written.
    const QStringList libraries = pluginLibraryFiles(pluginLibraries, error);
    if (libraries.isEmpty())
        return false;
    {
        // The data set lives only in this block, so it is destroyed before the folders are removed
        // and the files rewritten.
        auto dataSet = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = dataSet->workspace();
        // This first save gives the project its place on disk, which the audio needs before
        // content can refer to it.
        if (!workspace || !dataSet->saveAs(exampleProjectFile(folder))) {
            *error = QStringLiteral("Cannot save a new project in \"%1\".").arg(folder);
            return false;
        }
        auto* assets = qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder());
        if (!assets) {
            *error = QStringLiteral("The new project has no assets folder.");
            return false;
        }
        SoundSystem* sound = dataSet->soundSystem();
        if (sound && sound->plugins()) {
            // The result of loading is not looked at here; buildExampleContent reports the
            // plug-ins it cannot find.
            for (const QString& library : libraries)
                sound->plugins()->loadPluginFile(QFileInfo(library));
        }
        ProjectBuilder builder(workspace);
        // The audio comes first because the content is built over those files. Both calls set the
        // error themselves.
        if (!writeExampleAudio(assets->assetsFolder(), error) || !buildExampleContent(workspace, sound, builder, error))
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
    // Runs after the removals, so that ids in those folders do not take up numbers and shift the
    // rest.
    return renumberIds(folder, error);
}
