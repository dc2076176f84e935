/*
 * Carries out the user's edits on audio assets and the objects around them: importing, moving,
 * merging and deleting files, making folders, opening files elsewhere, finding references,
 * recovering objects and creating events. Commands answer canExecute() and text() for menus, then
 * do their work in doExecute(), which looks its inputs up again. Asset paths are relative to the
 * assets folder, and a trailing slash marks a folder, so paths are built by plain concatenation.
 * Changes to project and disk are made first and recorded for undo afterwards, grouped by an
 * UndoMacroScope. Helpers pass failures up in string lists, which the command shows in one message
 * at the end.
 */
#include "AssetCommands.h"

#include "AppStyleProperties.h"
#include "AssetEdits.h"
#include "Commands/FolderPlacement.h"
#include "Commands/EntityKind.h"
#include "DeferredLoadWork.h"
#include "Commands/SnapshotScopeCommands.h"
#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "Entity.h"
#include "LoadObjectsOperation.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/MixerGroup.h"
#include "Model/Module.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "EventCreationDialog.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioBin/ModelHelpers.h"
#include "AudioFile.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectBrowserController.h"
#include "EditorSettings.h"
#include "ExtendedMessageBox.h"
#include "FileDialogs.h"
#include "Log.h"
#include "MakeUniqueName.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Event.h"
#include "Model/MasterEventFolder.h"
#include "Model/MixerInput.h"
#include "Model/NewObject.h"
#include "Model/SnapshotGroup.h"
#include "Model/Sound.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "PathUtilities.h"
#include "ProfilerSession.h"
#include "ProgressDialog.h"
#include "SourceControl/SourceControlProvider.h"
#include "WorkspaceDataSet.h"
#include "ProjectRecovery.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "Workspace.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// Records a change that has already been made. The edit belongs to the undo manager from here on,
// so a caller deletes an edit only when it did not get this far.
void recordEdit(Model* model, EditCommand* edit)
{
    UndoManager::instance()->push(model, edit);
}

// The two files have the same name and the same bytes.
bool isSameFile(const QString& existing, const QString& candidate)
{
    const QFileInfo first(existing);
    const QFileInfo second(candidate);
    // Name and size settle most cases without opening a file. The name comparison respects letter
    // case, so "Kick.wav" and "kick.wav" count as different here even with equal bytes.
    if (first.fileName() != second.fileName() || first.size() != second.size())
        return false;
    QFile a(existing);
    QFile b(candidate);
    // A file that cannot be read counts as different, so the import asks the user instead of
    // taking the existing file for the new one.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Comparing in blocks keeps memory use small for long recordings: a file of 150000 bytes is
    // read as 65536, 65536 and 18928 bytes, and the first differing block ends the comparison.
    constexpr qint64 kBlock = 1 << 16;
    while (!a.atEnd()) {
        if (a.read(kBlock) != b.read(kBlock))
            return false;
    }
    // The loop ends with the first file, so the second must be at its end too; the sizes were
    // taken earlier and a file may have grown since.
    return b.atEnd();
}

// "s" after the word when two or more files were chosen.
QString plural(const QString& word, int count)
{
    return count >= 2 ? word + QLatin1Char('s') : word;
}

// An empty program name stands for the desktop's default application, which gets the first
// argument alone. With a program, all arguments go to one detached process, and the result says
// whether it started, not how it ended.
bool launchProgram(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(arguments.value(0)));
    return QProcess::startDetached(program, arguments);
}

// Returns a reference to the one launcher shared by all commands, so that setLauncher() can assign
// through it.
OpenInExternalEditorCommand::Launcher& launcher()
{
    static OpenInExternalEditorCommand::Launcher sLauncher = launchProgram;
    return sLauncher;
}

} // namespace

// What one run of the import collects.
struct ImportAudioFilesCommand::Run
{
    // Source path to the audio file in the way (null for a file on disk that is no asset),
    // ordered by source path, and the paths in the way in the order they were found.
    QMap<QString, AudioFile*> conflicts;
    // Has the same keys as conflicts. The value is the path in the assets folder the source would
    // land on, in the spelling of the existing asset when there is one.
    QMap<QString, QString> conflictTargets;
    QStringList conflictNames;
    // Source paths whose copy or replacement failed. A file turned away by refuse() goes into
    // notAudioPaths or refused instead.
    QStringList failedPaths;
    // Of the failed paths, those that are no audio file the tool takes: they were not copied at all.
    QStringList notAudioPaths;
    // Imported files cut short, each with its reason: they are taken as they are, and named.
    QStringList cutShort;
    // Files the import check refused for a reason of their own (unreadable, too many channels), each with it.
    QStringList refused;
    // Detailed messages from the import and copy calls, shown as the expandable part of the
    // closing message.
    QStringList errors;
    // Ticked between files: a long import shows a busy cursor and keeps the windows painted.
    BusyIndication* busy = nullptr;
};

// An empty path list makes doExecute() ask with a file dialog. The destination is put directly
// before file names, so it is either empty for the top level or ends in a slash: "music/" and
// "a.wav" give "music/a.wav".
ImportAudioFilesCommand::ImportAudioFilesCommand(Workspace* workspace, const QStringList& filePaths,
                                                 const QString& destinationFolder, QObject* parent)
    : WorkspaceCommand(workspace, parent)
    , mFilePaths(filePaths)
    , mDestinationFolder(destinationFolder)
{
}

ImportAudioFilesCommand::~ImportAudioFilesCommand() = default;

QString ImportAudioFilesCommand::text() const
{
    return tr("Import Audio Files...");
}

// Checks for an open project only; a project without an assets folder is turned down in
// doExecute() with a log entry.
bool ImportAudioFilesCommand::canExecute() const
{
    return workspace() && workspace()->dataSet();
}

// Files deleted since the import have cleared their QPointer and are left out. The list also holds
// existing files that turned out identical to a chosen one, although nothing was copied for them.
QList<AudioFile*> ImportAudioFilesCommand::importedAudioFiles() const
{
    QList<AudioFile*> files;
    for (const QPointer<AudioFile>& file : mImported) {
        if (file)
            files.append(file.data());
    }
    return files;
}

// Runs in two passes: collect() imports what has a free place and sets clashes aside, then one
// question decides for all clashes together. Problems from both passes are reported in a single
// message at the end.
void ImportAudioFilesCommand::doExecute()
{
    // A command can run more than once, so the results of the last run go first. Each early return
    // below then leaves no imported files from before and a result of "not succeeded".
    mImported.clear();
    setSucceeded(false);
    MasterAssetFolder* master = workspace() ? MasterAssetFolder::existingInstance(workspace()->model()) : nullptr;
    if (!master) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Import refused: the project has no assets folder."));
        return;
    }
    const QDir assets = master->assetsFolder();
    QStringList paths;
    const bool fromDialog = mFilePaths.isEmpty();
    if (fromDialog) {
        EditorSettings* settings = EditorSettings::instance();
        QString start = settings ? settings->recentImportFolder() : QString();
        // The remembered folder may have been deleted or lie on a drive that is gone; the dialog
        // then starts in the documents folder.
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        paths = selectOpenFileNames(nullptr, QString(), start,
            appStyleStringOr(QStringLiteral("FileType.ImportAudioTypes"),
                QStringLiteral("Audio (*.wav *.mp3 *.ogg *.aif *.aiff *.wma *.flac *.raw);;All Files (*.*)")));
        if (!paths.isEmpty() && settings)
            settings->setRecentImportFolder(QFileInfo(paths.first()).absolutePath());
    } else {
        // Relative paths are meant relative to the assets folder, not to the working directory of
        // the process.
        for (const QString& path : mFilePaths)
            paths.append(QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : assets.absoluteFilePath(path));
    }
    if (paths.isEmpty())
        return;
    // What the closed dialog covered is painted again before the copying begins.
    if (fromDialog)
        BusyIndication::paintWindows();

    // Lives until the end of the function, so the edits of both passes become one undo step.
    UndoMacroScope macro(text());
    BusyIndication busy(tr("Importing audio files..."));
    Run run;
    run.busy = &busy;
    // Files without a clash are already imported when this returns, before the user is asked
    // anything.
    collect(run, master, paths);

    if (!run.conflicts.isEmpty()) {
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(plural(tr("Importing Asset"), paths.size()));
        box.setText(run.conflicts.size() == 1
                ? tr("There is already an audio file named \"%1\" in the target folder. Do you wish to replace the "
                     "existing audio file? Or would you like rename the new file with a unique suffix? Replacing a "
                     "file is not undoable.")
                      .arg(run.conflictNames.first())
                : tr("The following audio files already exist in the target folder. Do you wish to replace all the "
                     "existing audio files? Or would you like rename the new files with unique suffixes? Replacing a "
                     "file is not undoable.\n\n    %1")
                      .arg(run.conflictNames.join(QStringLiteral("\n    "))));
        // Yes and No are standard buttons under new labels: Yes means replace, No means rename.
        // The answer is tested by these values below.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setButtonText(QMessageBox::Yes, tr("Replace"));
        box.setButtonText(QMessageBox::No, tr("Rename"));
        box.setEscapeButton(QMessageBox::Cancel);
        const int answer = box.exec();
        // Cancelling gives up the clashing files alone. What collect() imported stays in the
        // project, and the command counts as not succeeded.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        // The map is ordered by source path, so the clashes are handled in that order, while the
        // message lists them in the order they were found.
        for (auto it = run.conflicts.cbegin(); it != run.conflicts.cend(); ++it) {
            const QString target = run.conflictTargets.value(it.key());
            // collect() sets clashes aside without looking into the files, and replaceFile() does
            // not check its source. Without this test a file that is no audio could take the place
            // of a good one.
            if (refuse(run, AudioFile::checkImport(it.key()), it.key()))
                continue;
            if (answer == QMessageBox::Yes)
                replaceFile(run, master, it.key(), target);
            else
                importFile(run, master, it.key(), master->uniqueAssetPath(target, MakeUniqueNameNumberFirst));
        }
    }

    // Files cut short do not count against success, as they were imported; they are still named in
    // the message below.
    setSucceeded(run.failedPaths.isEmpty() && run.notAudioPaths.isEmpty() && run.refused.isEmpty());
    if (!run.failedPaths.isEmpty() || !run.notAudioPaths.isEmpty() || !run.refused.isEmpty() || !run.cutShort.isEmpty()) {
        // A file that is no audio file the tool takes was not copied: it is named as such, apart
        // from the files whose copy failed.
        QStringList texts;
        if (!run.failedPaths.isEmpty())
            texts << tr("An error occurred while copying the following files:\n\n    %1")
                         .arg(run.failedPaths.join(QStringLiteral("\n    ")));
        // A file named as a sound file that does not read as one is damaged, empty or cut short: it is
        // told apart from files of other kinds.
        static const QStringList audioSuffixes { QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("ogg"),
            QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("wma"), QStringLiteral("flac"),
            QStringLiteral("raw") };
        // Both lists come from notAudioPaths and are told apart by suffix alone, in lower case:
        // "Take1.WAV" counts as unreadable audio, "song.mid" as another kind of file.
        QStringList unreadable;
        QStringList otherKinds;
        for (const QString& path : qAsConst(run.notAudioPaths))
            (audioSuffixes.contains(QFileInfo(path).suffix().toLower()) ? unreadable : otherKinds).append(path);
        if (!otherKinds.isEmpty())
            texts << tr("The following files cannot be imported: they are no audio files (MIDI files, tracker "
                        "modules, sample banks, playlists and DLS collections are not imported):\n\n    %1")
                         .arg(otherKinds.join(QStringLiteral("\n    ")));
        if (!unreadable.isEmpty())
            texts << tr("The following files cannot be imported: they do not read as audio (the file is damaged, "
                        "empty or cut short):\n\n    %1")
                         .arg(unreadable.join(QStringLiteral("\n    ")));
        if (!run.refused.isEmpty())
            texts << tr("The following files cannot be imported:\n\n    %1").arg(run.refused.join(QStringLiteral("\n    ")));
        if (!run.cutShort.isEmpty())
            texts << tr("The following files are cut short; they are imported with what they hold:\n\n    %1")
                         .arg(run.cutShort.join(QStringLiteral("\n    ")));
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Warning);
        // When cut short files are the sole reason for the message, the title says so and does not
        // speak of an error.
        box.setWindowTitle(run.failedPaths.isEmpty() && run.notAudioPaths.isEmpty() && run.refused.isEmpty()
                               ? (run.cutShort.size() >= 2 ? tr("Audio Files Cut Short") : tr("Audio File Cut Short"))
                               : plural(tr("Error Importing Asset"), paths.size()));
        box.setText(texts.join(QStringLiteral("\n\n")));
        box.setDetailedText(run.errors.join(QLatin1Char('\n')));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    }
    // Opens the window after a dialog import unless the counts cover all chosen files. With three
    // files chosen, one refused and two imported, 1 differs from 3 and the window shows; with all
    // three refused it stays as it is.
    if (fromDialog
        && run.failedPaths.size() + run.notAudioPaths.size() + run.refused.size() + run.conflicts.size() != paths.size()) {
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(workspace()), WorkspaceWindowEventRequest::ShowWindow,
                                 WorkspaceWindow::AudioBin, QVariantMap());
    }
}

// Returns true when the caller must leave the file out, having noted the path in the list that the
// closing message reads. Importable files return false and leave the run untouched.
bool ImportAudioFilesCommand::refuse(Run& run, const AudioImportCheck& check, const QString& source)
{
    switch (check.kind) {
    case AudioImportCheck::Importable:
        return false;
    // Both kinds share one list; doExecute() separates them again by suffix when it words the
    // message.
    case AudioImportCheck::NoAudioFile:
    case AudioImportCheck::NotReadingAsAudio:
        run.notAudioPaths.append(source);
        return true;
    case AudioImportCheck::Refused:
        run.refused.append(QStringLiteral("%1 (%2)").arg(source, check.reason));
        return true;
    }
    return true;
}

// Walks the given files and folders level by level. Each queue entry pairs a target prefix with
// the disk paths that go below it. With destination "sfx/", the folder "/x/drums" becomes
// "sfx/drums/", its "a.wav" is queued under that prefix, and the next round imports it as
// "sfx/drums/a.wav".
void ImportAudioFilesCommand::collect(Run& run, MasterAssetFolder* master, const QStringList& paths)
{
    const QDir assets = master->assetsFolder();
    // Breadth first: the folders of one level are made before what lies below them.
    QList<QPair<QString, QStringList>> queue { { mDestinationFolder, paths } };
    // Absolute paths already handled in this run, files and folders alike.
    QSet<QString> seen;
    while (!queue.isEmpty()) {
        // Taken out as a copy, because prefix and items refer into it while the loop appends
        // further levels to the queue.
        const QPair<QString, QStringList> level = queue.takeFirst();
        const QString& prefix = level.first;
        const QStringList& items = level.second;
        for (const QString& path : items) {
            const QFileInfo info(path);
            // A folder reached twice (listed and inside a listed one) is imported once.
            if (seen.contains(info.absoluteFilePath()))
                continue;
            seen.insert(info.absoluteFilePath());
            const bool inside = isPathInsideDirectory(path, assets);
            // Stays empty for files from outside, which have no path in the assets folder yet.
            const QString relative = inside ? assets.relativeFilePath(path) : QString();
            if (info.isDir()) {
                // A folder of the assets folder is left to its own rows: what it holds that is not
                // imported stays so (renaming a folder imports it first and relies on that).
                if (inside)
                    continue;
                // The trailing slash makes this a folder path, and lets it serve as the prefix of
                // the next level.
                const QString target = prefix + info.fileName() + QLatin1Char('/');
                QStringList entries;
                const QDir folder(path);
                // Sorting by name makes the import order the same from run to run. Hidden entries
                // are not listed, as QDir::Hidden is not asked for.
                for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
                    entries.append(folder.absoluteFilePath(name));
                if (!entries.isEmpty())
                    queue.append({ target, entries });
                // A folder that exists as an asset is reused, and its new content joins what it
                // holds. An empty folder gets its asset too, since this does not depend on the
                // entries.
                if (!master->findAsset(target, false)) {
                    const ManagedObjectPtr made
                        = createEncodableAsset(ManagedObjectFactory(master->model()), target, QUuid::createUuid());
                    const QString onDisk = assets.absoluteFilePath(target);
                    // True only when the directory was missing and this import made it; the edit
                    // is told, so that it can tell a new directory from one that was there before.
                    const bool madeOnDisk = !QFileInfo::exists(onDisk) && QDir().mkpath(onDisk);
                    if (auto* folderAsset = qobject_cast<Asset*>(made.data()))
                        recordEdit(master->model(), new AssetFolderCreateEdit(folderAsset, madeOnDisk));
                }
                continue;
            }
            // An inside file keeps its place, or moves into the destination when one is given.
            QString target = inside && prefix.isEmpty() ? relative : prefix + info.fileName();
            if (inside) {
                // Only a file that really changes its place needs a free target. For one that
                // stays, the test would find the file itself and give it a new name for no reason.
                // Letter case is ignored, so "Kick.wav" and "kick.wav" are the same place.
                if (target.compare(relative, Qt::CaseInsensitive) != 0
                    && (master->findAsset(target, false) || QFileInfo::exists(assets.absoluteFilePath(target))))
                    target = master->uniqueAssetPath(target);
                importFile(run, master, path, target);
                continue;
            }
            // A folder asset at this path yields null here, just like no asset; the test of the
            // disk below still sees what is there.
            auto* existing = qobject_cast<AudioFile*>(master->findAsset(target, false));
            const QString onDisk = assets.absoluteFilePath(target);
            // An asset spelled otherwise is another file where the disk tells letter case apart: no clash.
            if (existing && existing->assetPath() != target && !QFileInfo::exists(onDisk))
                existing = nullptr;
            if (!existing && !QFileInfo::exists(onDisk)) {
                importFile(run, master, path, target);
            } else if (existing && isSameFile(existing->absoluteFilePath(), path)) {
                // The same bytes are there already: nothing is copied or asked, but callers still
                // get the file among the imported ones.
                mImported.append(existing);
            } else {
                // Also a file on disk that is no asset yet: it is not overwritten unasked.
                run.conflicts.insert(path, existing);
                // The existing asset's own spelling wins, so that a replacement finds that asset
                // and its file on disk.
                run.conflictTargets.insert(path, existing ? existing->assetPath() : target);
                run.conflictNames.append(existing ? existing->assetPath() : target);
            }
        }
    }
}

// Imports one file to a target its caller has found to be free, or to its own present place, and
// records the edit that fits. The source may lie outside the assets folder and be copied, or
// inside and be adopted or moved. An unsuitable or failed file is noted in the run and the import
// goes on with the next.
void ImportAudioFilesCommand::importFile(Run& run, MasterAssetFolder* master, const QString& source,
                                         const QString& target)
{
    if (run.busy)
        run.busy->tick();
    const AudioImportCheck check = AudioFile::checkImport(source);
    if (refuse(run, check, source))
        return;
    Model* model = master->model();
    const QDir assets = master->assetsFolder();
    const bool inside = isPathInsideDirectory(source, assets);
    const QString relative = inside ? assets.relativeFilePath(source) : QString();
    // Looked up before the import, because afterwards an asset exists in either case. Comparing
    // the two tells a file that was already in the project from one newly taken in.
    Asset* before = inside ? master->findAsset(relative, false) : nullptr;
    AudioFile* file = master->importAudioFile(source, target, run.errors);
    if (!file) {
        run.failedPaths.append(source);
        return;
    }
    if (!check.cutShort.isEmpty())
        run.cutShort.append(QStringLiteral("%1 (%2)").arg(source, check.cutShort));
    // Undo takes copied files out again and moves adopted ones back.
    const QString movedFrom = inside && target.compare(relative, Qt::CaseInsensitive) != 0 ? relative : QString();
    // The asset existed before, so at most its path changed. A file that also kept its place needs
    // no edit at all.
    if (before == file) {
        if (!movedFrom.isEmpty())
            recordEdit(model, new AssetMoveEdit(file, relative, target));
    } else {
        // Three cases share this edit. An outside file is marked as copied, with no old path. An
        // inside file adopted where it lies is not copied and has no old path. An inside file
        // moved from "old/a.wav" to "sfx/a.wav" is not copied and carries "old/a.wav".
        recordEdit(model, new AssetImportEdit(file, !inside, movedFrom));
    }
    mImported.append(file);
}

// Puts the content of the source in place of the file at the target. The audio file object stays
// the same, so what refers to it now finds the new content. The source must have passed the import
// check already.
void ImportAudioFilesCommand::replaceFile(Run& run, MasterAssetFolder* master, const QString& source,
                                          const QString& target)
{
    if (run.busy)
        run.busy->tick();
    Model* model = master->model();
    const QDir assets = master->assetsFolder();
    // Kept apart from run.errors, so that the end of the function can tell whether this very file
    // left a message.
    QStringList errors;
    // The file there becomes (or stays) an audio file whose content is replaced; undo puts the
    // old content back.
    auto* file = qobject_cast<AudioFile*>(master->findAsset(target, false));
    // The file in the way is on disk but no asset yet. It is taken into the project first, since
    // AssetReplaceEdit works on an audio file object; the edit is marked as not copied because the
    // file was there before.
    if (!file) {
        file = master->importPlaceholderAudioFile(assets.absoluteFilePath(target), errors);
        if (file)
            recordEdit(model, new AssetImportEdit(file, false, QString()));
    }
    // Made while the old file is still on disk, as it has to hold on to the old content. The
    // conditions below run from left to right, so the file is not removed unless the edit reports
    // that it has kept that content.
    auto* edit = file ? new AssetReplaceEdit(file) : nullptr;
    if (edit && edit->keptOldContent() && QFile::remove(file->absoluteFilePath())
        && master->copyFileIntoAssetsFolder(source, target, errors)) {
        // Needs the new bytes in place, so it follows the copy; the edit is recorded after that,
        // complete with both contents.
        edit->keepNewContent();
        file->reloadFileInfo();
        recordEdit(model, edit);
        const QString cutShort = AudioFile::cutShortReason(source);
        if (!cutShort.isEmpty())
            run.cutShort.append(QStringLiteral("%1 (%2)").arg(source, cutShort));
        mImported.append(file);
        // This path does not go through importAudioFile(), so the signal is sent from here.
        emit master->assetImported(file);
        return;
    }
    // Reached when the edit was not recorded, so it still belongs to this function. It may be
    // null, which delete accepts.
    delete edit;
    if (errors.isEmpty())
        errors << tr("Could not replace %1.").arg(target);
    run.errors << errors;
    run.failedPaths.append(source);
}

RearrangeAssetsCommand::RearrangeAssetsCommand(Workspace* workspace, QObject* parent)
    : WorkspaceCommand(workspace, parent)
{
}

RearrangeAssetsCommand::~RearrangeAssetsCommand() = default;

// Replaces the list of an earlier call instead of adding to it.
void RearrangeAssetsCommand::setAssets(const QList<Asset*>& assets)
{
    mAssets.clear();
    for (Asset* asset : assets)
        mAssets.append(ManagedObjectPtr(asset));
}

void RearrangeAssetsCommand::setDestination(Asset* destination)
{
    mDestination = destination;
}

QString RearrangeAssetsCommand::text() const
{
    return QStringLiteral("Rearrange %1").arg(pluralize(QStringLiteral("Asset"), mAssets.size()));
}

bool RearrangeAssetsCommand::canExecute() const
{
    return !mAssets.isEmpty() && mDestination;
}

// Moves each asset into the destination folder under its own name. An asset that would land on
// itself or on a taken path is left where it is, and a failed move lets the user go on or stop.
void RearrangeAssetsCommand::doExecute()
{
    setSucceeded(false);
    auto* destination = qobject_cast<Asset*>(mDestination.data());
    MasterAssetFolder* master = destination ? MasterAssetFolder::existingInstance(destination->model()) : nullptr;
    if (!master) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Move refused: no target folder in a project."));
        return;
    }
    // The master folder stands for the top level and gives an empty prefix. Other folders have
    // paths ending in a slash, so a file name can follow directly.
    const QString folder = destination == master ? QString() : destination->assetPath();
    const QDir assets = master->assetsFolder();
    UndoMacroScope macro(text());
    // Each asset advances the bar twice, before and after its move: three assets make six steps.
    const int steps = 2 * mAssets.size();
    ProgressDialog progress({ 1 }, false);
    progress.setCancelButtonText(QCoreApplication::translate("WorkspaceCommand", "Cancel"));
    for (const ManagedObjectPtr& held : qAsConst(mAssets)) {
        if (progress.wasCanceled())
            break;
        auto* asset = qobject_cast<Asset*>(held.data());
        progress.setLabelTextForFile(QCoreApplication::translate("WorkspaceCommand", "Moving \"%1\"..."), asset->fileName());
        progress.advanceProgress(1, steps);
        const QString from = asset->assetPath();
        const bool isFolder = isDirectoryPath(from);
        // With the destination "sfx/", the file "drums/kick.wav" becomes "sfx/kick.wav" and the
        // folder "drums/" becomes "sfx/drums/", which needs its slash put back to remain a folder
        // path.
        const QString to = QStringLiteral("%1%2%3").arg(folder, asset->fileName(), isFolder ? QStringLiteral("/") : QString());
        // A folder never goes into itself; a file is skipped only where it already is, so
        // "kick.wav" may move into "kick.wav.old/".
        const bool ontoItself = isFolder ? to.startsWith(from, Qt::CaseInsensitive) : to.compare(from, Qt::CaseInsensitive) == 0;
        // Moving "a/" into "a/b/" would give "a/b/a/", which starts with "a/" and is skipped. A
        // target is also looked for on disk, as a file there need not be an asset. Nothing is
        // overwritten or renamed to make room.
        if (!ontoItself && !master->findAsset(to, false) && !QFileInfo::exists(assets.absoluteFilePath(to))) {
            QStringList errors;
            if (asset->setAssetPath(to, errors)) {
                // Recorded only after the path has changed, with both paths, so that a failed move
                // leaves nothing to undo.
                recordEdit(master->model(), new AssetMoveEdit(asset, from, to));
            } else {
                ExtendedMessageBox box;
                box.setIcon(QMessageBox::Warning);
                box.setWindowTitle(QCoreApplication::translate("WorkspaceCommand", "Error Moving Assets"));
                box.setText(QCoreApplication::translate("WorkspaceCommand",
                    "Failed to move %1 to the target folder. Select \"Continue\" to proceed with the remaining "
                    "assets or \"Cancel\" to terminate the operation.")
                                .arg(from));
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
                box.setButtonText(QMessageBox::Yes, QCoreApplication::translate("WorkspaceCommand", "Continue"));
                box.setDetailedText(errors.join(QLatin1Char('\n')));
                // Marks the progress as cancelled; the loop sees this before the next asset and
                // the command reports no success. Assets moved until then stay in the new folder.
                if (box.exec() == QMessageBox::Cancel)
                    progress.cancel();
            }
        }
        progress.advanceProgress(1, steps);
    }
    setSucceeded(!progress.wasCanceled());
}

NewFolderCommand::NewFolderCommand(ManagedObjectBrowserController* controller, QObject* parent)
    : BrowserCreateCommand(controller, parent)
{
}

// Folder classes supply the name for their new folders; a root that is no Folder gets the general
// wording.
QString NewFolderCommand::text() const
{
    auto* root = controller() ? qobject_cast<Folder*>(controller()->rootObject()) : nullptr;
    return root ? root->newFolderName() : tr("New Folder");
}

// The browser's root object decides which kind of folder is made. The profiler is recognised by
// entity name because it is not certain to have a C++ class to cast to.
void NewFolderCommand::doExecute()
{
    ManagedObject* root = controller() ? controller()->rootObject() : nullptr;
    if (auto* master = qobject_cast<MasterAssetFolder*>(root))
        createAssetFolder(master);
    else if (auto* folder = qobject_cast<Folder*>(root))
        createSubFolder(folder);
    else if (isOfEntity(root, "ProfilerFolder"))
        createProfilerFolder();
    else
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("New folder refused: the browser shows no folders."));
}

void NewFolderCommand::createAssetFolder(MasterAssetFolder* master)
{
    AssetTreeModel* tree = master->treeModel();
    // The current folder, the folder of the current file, or the top level.
    QModelIndex parent = controller()->view()->currentIndex();
    if (parent.isValid() && !isDirectoryPath(parent.data(PathRole).toString()))
        parent = parent.parent();
    // Names are compared among the siblings only, so the same folder name may appear again in
    // another folder.
    QStringList names;
    for (int row = 0; row < tree->rowCount(parent); ++row)
        names << tree->index(row, 0, parent).data(Qt::DisplayRole).toString();
    const QString name = makeUniqueName(tr("New Folder"), names, QStringLiteral("%1 (%2)"));
    // At the top level the parent index is invalid and its data converts to an empty string,
    // giving "New Folder/"; below "sfx/" the result is "sfx/New Folder/".
    const QString path = parent.data(PathRole).toString() + name + QLatin1Char('/');
    UndoMacroScope macro(text());
    ManagedObjectPtr folder = createEncodableAsset(ManagedObjectFactory(master->model()), path, QUuid::createUuid());
    // The directory is made at once, so the new folder can be used on disk before it holds a file.
    QDir().mkpath(master->assetsFolder().absoluteFilePath(path));
    reveal(folder.data());
    setSucceeded(true);
}

void NewFolderCommand::createProfilerFolder()
{
    // Profiler folders have no class of their own: they are edited through their relationships.
    ManagedObject* into = target([](const ManagedObject* o) { return isOfEntity(o, "ProfilerFolder"); });
    // Null when there is no folder to create in, or when the model knows no such entity; nothing
    // is made then.
    Entity* entity = into && into->model() ? into->model()->entity(QStringLiteral("ProfilerFolder")) : nullptr;
    if (!entity)
        return;
    UndoMacroScope macro(text());
    ManagedObjectPtr folder(ManagedObjectFactory(into->model()).create(*entity, QUuid::createUuid()));
    if (!folder)
        return;
    const QList<ManagedObject*> items = into->relationshipDestinations("items");
    QStringList names;
    // Only folder names count: a session may carry the same name as a folder beside it.
    for (const ManagedObject* item : items) {
        if (isOfEntity(item, "ProfilerFolder"))
            names << item->stringPropertyValue("name");
    }
    // After the leading sub-folders.
    int leading = 0;
    // Counts the folders at the front of the list. For folder, folder, session the count is 2, and
    // the new folder goes between the second folder and the session.
    while (leading < items.size() && isOfEntity(items.at(leading), "ProfilerFolder"))
        ++leading;
    folder->setPropertyValue("name", makeUniqueName(tr("New Folder"), names, QStringLiteral("%1 (%2)")));
    into->insertRelationshipDestination("items", leading, folder.data());
    // Comes last, when the folder has its name and its place in the list.
    reveal(folder.data());
    setSucceeded(true);
}

void NewFolderCommand::createSubFolder(Folder* root)
{
    // Snapshot groups are made at the top level only.
    Folder* into = qobject_cast<SnapshotList*>(root)
                       ? root
                       : qobject_cast<Folder*>(target([](const ManagedObject* o) { return isGeneralFolder(o); }));
    if (!into)
        return;
    UndoMacroScope macro(text());
    // Profiler folders have no class of their own; their entity says what they are.
    ManagedObjectPtr made = into->entity()->isOfType(QStringLiteral("ProfilerFolder"), true)
                                ? createNewObject(into, QStringLiteral("ProfilerFolder"))
                                : into->createSubFolder();
    auto* folder = qobject_cast<Folder*>(made.data());
    if (!folder)
        return;
    // Read before the new folder is inserted, so its own name cannot clash with itself.
    const QList<WorkspaceItem*> items = into->items();
    QStringList names;
    for (const WorkspaceItem* item : items) {
        if (qobject_cast<const Folder*>(item))
            names << item->name();
    }
    folder->setName(makeUniqueName(folder->newFolderName(), names, QStringLiteral("%1 (%2)")));
    into->insertItem(folderInsertIndex(items, folder, items.size()), folder);
    reveal(folder);
    setSucceeded(true);
}

QString OpenInFileSystemCommand::text() const
{
    return tr("Open in %1").arg(fileManagerName());
}

// Gives the one path to show in the file manager, or an empty string when there is none;
// canExecute() and doExecute() both rely on it. Exactly one object must be selected, and its file
// or folder must exist, except for the master folder, whose path is returned unchecked.
QString OpenInFileSystemCommand::pathToReveal() const
{
    if (objects().size() != 1)
        return QString();
    ManagedObject* object = objects().first();
    // Comes before the general asset case, because the master's directory is given by
    // assetsFolder().
    if (auto* master = qobject_cast<MasterAssetFolder*>(object))
        return master->assetsFolder().absolutePath();
    // A single sound stands for its audio file. Without one, the asset stays null and the search
    // ends with an empty path.
    Asset* asset = qobject_cast<Asset*>(object);
    if (auto* sound = qobject_cast<SingleSound*>(object))
        asset = sound->audioFile();
    if (asset)
        return QFileInfo::exists(asset->absoluteFilePath()) ? asset->absoluteFilePath() : QString();
    if (auto* session = qobject_cast<ProfilerSession*>(object)) {
        const QString folder = session->dataFolder();
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    }
    return QString();
}

bool OpenInFileSystemCommand::canExecute() const
{
    return !pathToReveal().isEmpty();
}

void OpenInFileSystemCommand::doExecute()
{
    // Looked up again, as the file may have vanished since the menu entry was enabled.
    const QString path = pathToReveal();
    if (!path.isEmpty())
        revealInExplorer(path);
}

OpenInExternalEditorCommand::OpenInExternalEditorCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
}

// Serves files given by path, without any object. Paths that are not absolute are dropped later by
// openableFiles().
OpenInExternalEditorCommand::OpenInExternalEditorCommand(const QStringList& absoluteFilePaths, QObject* parent)
    : SelectionCommand(QList<ManagedObject*>(), parent)
    , mFilePaths(absoluteFilePaths)
{
}

QString OpenInExternalEditorCommand::text() const
{
    return tr("Open in External Sample Editor");
}

// Collects the files of the objects, then the plain paths. False means that an object has no file
// on disk; the list may then be partly filled and is not to be used as complete. The plain paths
// are added unchecked.
bool OpenInExternalEditorCommand::requestedFiles(QStringList& files) const
{
    for (ManagedObject* object : objects()) {
        auto* file = qobject_cast<AudioFile*>(object);
        if (auto* sound = qobject_cast<SingleSound*>(object))
            file = sound->audioFile();
        if (!file || !QFileInfo::exists(file->absoluteFilePath()))
            return false;
        files << file->absoluteFilePath();
    }
    files << mFilePaths;
    return true;
}

// Every object must have its file, and at least one of the files must be an audio file that can be
// opened.
bool OpenInExternalEditorCommand::canExecute() const
{
    QStringList files;
    return requestedFiles(files) && !files.isEmpty() && !openableFiles().isEmpty();
}

QStringList OpenInExternalEditorCommand::openableFiles() const
{
    // Suffixes are folded on both sides of the comparison, so "KICK.WAV" matches the extension
    // "wav".
    const QSet<QString> audio = [] {
        QSet<QString> folded;
        for (const QString& suffix : MasterAssetFolder::audioFileExtensions())
            folded.insert(suffix.toCaseFolded());
        return folded;
    }();
    QStringList requested;
    if (!requestedFiles(requested))
        return QStringList();
    QStringList files;
    for (const QString& path : requested) {
        const QFileInfo info(path);
        // Keeps absolute paths of existing files with an audio suffix. A folder named "loops.wav"
        // fails isFile(), and "notes.txt" fails the suffix test.
        if (QDir::isAbsolutePath(path) && info.isFile() && audio.contains(info.suffix().toCaseFolded()))
            files << QDir::toNativeSeparators(info.absoluteFilePath());
    }
    return files;
}

// Takes effect for all commands of this kind at once, since launcher() holds a single static
// object.
void OpenInExternalEditorCommand::setLauncher(Launcher replacement)
{
    // An empty launcher puts the real one back.
    launcher() = replacement ? std::move(replacement) : Launcher(launchProgram);
}

void OpenInExternalEditorCommand::doExecute()
{
    const QStringList files = openableFiles();
    QStringList requested;
    requestedFiles(requested);
    if (files.size() != requested.size())
        writeLog(LogCategoryGeneral, LogLevelWarning,
                 QStringLiteral("Only existing audio files are opened in the sample editor; %1 of %2 skipped.")
                     .arg(requested.size() - files.size())
                     .arg(requested.size()));
    // Under source control the editor may write the files; the open does not wait for it.
    ManagedObjectDataSet* data = dataSet();
    // A command that has no data set itself takes that of its first object. With plain paths there
    // may be neither, and source control is then left out.
    if (!data && !objects().isEmpty() && objects().first())
        data = objects().first()->dataSet();
    auto* project = qobject_cast<WorkspaceDataSet*>(data);
    if (auto* provider = project ? qobject_cast<SourceControlProvider*>(project->sourceControlProvider()) : nullptr) {
        // The results are not looked at: a file that could not be checked out is still opened.
        for (const QString& file : files) {
            QString error;
            provider->checkout(file, false, error);
        }
    }
    EditorSettings* settings = EditorSettings::instance();
    const QString editor = settings ? settings->sampleEditor() : QString();
    // The chosen editor gets all files in one start, so it can open them together.
    if (!editor.isEmpty()) {
        if (!launcher()(editor, files))
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to start %1").arg(editor));
        return;
    }
    // Without a chosen editor each file needs a start of its own, as launchProgram() hands the
    // desktop only the first argument.
    for (const QString& file : files) {
        if (!launcher()(QString(), { file }))
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("No program opens %1").arg(file));
    }
}

FindReferencesCommand::FindReferencesCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
}

QString FindReferencesCommand::text() const
{
    return tr("Find references...");
}

namespace {

// Compares the exact class name. Derived classes do not match, unlike with qobject_cast or
// inherits(), and null gives false.
bool isClass(const ManagedObject* object, const char* className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

// Exactly one object is needed. Classes derived from AudioFile are accepted, while the other kinds
// must match by exact class.
bool FindReferencesCommand::canExecute() const
{
    if (objects().size() != 1)
        return false;
    const ManagedObject* object = objects().first();
    return qobject_cast<const AudioFile*>(object) || isClass(object, "Event") || isClass(object, "Snapshot")
           || isClass(object, "MixerGroup") || isClass(object, "MixerReturn") || isClass(object, "MixerVCA");
}

// Objects that can be searched in several places get a submenu with one entry for each; the rest,
// audio files among them, get the plain action, which runs doExecute() and searches the events.
QAction* FindReferencesCommand::createAction(QObject* parent)
{
    const ManagedObject* object = objects().size() == 1 ? objects().first() : nullptr;
    QStringList scopes;
    // This test covers all mixer strips, more than canExecute() accepts. A strip it does not
    // accept still shows the submenu, but disabled.
    if (object && object->inherits("MixerStrip"))
        scopes = QStringList { tr("In Snapshots"), tr("In VCAs") };
    else if (isClass(object, "Snapshot"))
        scopes = QStringList { tr("In Routing"), tr("In Events") };
    else if (isClass(object, "Event"))
        scopes = QStringList { tr("In Events"), tr("In Audio Files") };
    if (scopes.isEmpty())
        return Command::createAction(parent);
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    for (const QString& scope : scopes)
        connect(menu->addAction(scope), &QAction::triggered, this, &FindReferencesCommand::executeForSender);
    menu->menuAction()->setEnabled(canExecute());
    return menu->menuAction();
}

// The chosen scope travels as the visible text of the action. The strings in createAction() and in
// the table of findInBrowser() must therefore stay identical, including their translation.
void FindReferencesCommand::executeForSender()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        findInBrowser(action->text());
}

void FindReferencesCommand::doExecute()
{
    findInBrowser(tr("In Events"));
}

// Opens the browser tab for the scope with a filter on the object's id. A scope text that matches
// no table entry does nothing.
void FindReferencesCommand::findInBrowser(const QString& scope)
{
    // Scope text, browser tab, window type, and whether the search lists what refers to the
    // object (else what the object refers to).
    const struct {
        QString scope;
        const char* tab;
        quint32 window;
        bool references;
    } scopes[] = {
        { tr("In Routing"), "Routing", 8, true },  { tr("In Events"), "Events", 2, true },
        { tr("In Audio Files"), "Audio Files", 1, false }, { tr("In Snapshots"), "Snapshots", 16, true },
        { tr("In VCAs"), "VCAs", 8, false },
    };
    for (ManagedObject* object : objects()) {
        for (const auto& entry : scopes) {
            if (entry.scope != scope || !object)
                continue;
            // Snapshots turn the direction around for routing: the search then asks for what the
            // snapshot refers to and uses "#referencedBy:" with its id. For "In Events" the same
            // snapshot keeps "#references:", which lists the events that refer to it.
            const bool references = entry.references && !(scope == tr("In Routing") && isClass(object, "Snapshot"));
            const QString filter =
                (references ? QStringLiteral("#references:") : QStringLiteral("#referencedBy:")) + object->id().toString();
            ManagedObjectPtr owner = singletonInstance<Workspace>(ManagedObjectFactory(object->model()));
            sendWorkspaceWindowEvent(WorkspaceWindowEventScope(owner.data()), WorkspaceWindowEventRequest::OpenWindow, int(entry.window),
                                     { { QStringLiteral("filterText"), filter },
                                       { QStringLiteral("switchToBrowserTab"), QString::fromLatin1(entry.tab) } });
        }
    }
}

RecoverCommand::RecoverCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
}

QString RecoverCommand::text() const
{
    return tr("Recover...");
}

// An event and its mixer input belong together, so selecting either one also examines the other; a
// valid event with an invalid input can thus still be recovered.
QList<ManagedObject*> RecoverCommand::objectsToRecover() const
{
    QList<ManagedObject*> extended;
    for (ManagedObject* object : objects()) {
        if (!object)
            continue;
        extended << object;
        // The exact class name is tested, which is what allows the static_cast on the next line.
        if (qstrcmp(object->metaObject()->className(), "Event") == 0) {
            if (ManagedObject* input = static_cast<Event*>(object)->mixerInput())
                extended << input;
        } else if (qstrcmp(object->metaObject()->className(), "MixerInput") == 0) {
            if (ManagedObject* event = static_cast<MixerInput*>(object)->eventObject())
                extended << event;
        }
    }
    // Only invalid objects are recovered: handing the prompt valid ones too would report
    // invalid objects where there are none.
    return collectInvalidObjects(extended);
}

bool RecoverCommand::canExecute() const
{
    return !objectsToRecover().isEmpty();
}

void RecoverCommand::doExecute()
{
    // Held through managed pointers, because the prompt runs while the raw list from
    // objectsToRecover() is gone.
    QList<ManagedObjectPtr> held;
    for (ManagedObject* object : objectsToRecover())
        held << ManagedObjectPtr(object);
    runRecoveryPrompt(tr("selection"), held);
}

// The wording follows the whole selection, including objects that cannot be deleted. Each special
// wording needs all objects to be of one kind; a mixed or empty selection reads "Delete".
QString DeleteCommand::text() const
{
    const QList<ManagedObject*> selection = objects();
    // Accepts a C++ class or an entity type, since profiler objects are known by their entity
    // alone. The check for an empty selection is needed because all_of is true for an empty range.
    const auto all = [&](const char* className) {
        return !selection.isEmpty() && std::all_of(selection.cbegin(), selection.cend(), [&](const ManagedObject* o) {
            return o && (o->inherits(className) || (o->entity() && o->entity()->isOfType(QString::fromLatin1(className), true)));
        });
    };
    if (all("AutomationCurve"))
        return pluralize(QStringLiteral("Delete Curve"), selection.size());
    if (all("AutomationPoint"))
        return pluralize(QStringLiteral("Remove Point"), selection.size());
    if (all("TransitionTimeline"))
        return pluralize(QStringLiteral("Remove Transition Timeline"), selection.size());
    if (all("UiMixerView"))
        return QStringLiteral("Remove");
    if (all("SnapshotTrack"))
        return QStringLiteral("Remove from Scope");
    if (all("ProfilerTrack") || all("ProfilerGraph"))
        return QStringLiteral("Remove Track");
    return QStringLiteral("Delete");
}

namespace {

// Still part of the project: not deleted with an object handled before it.
bool isLive(const ManagedObject* object)
{
    return object && object->state() != ManagedObject::Removed;
}

} // namespace

// Returns the object that would be left broken if this one were deleted alone, or null if there is
// none. A holder counts when it is in the project and reaches this object through a required
// to-one relationship of its own. Null input has no relationships and gives null.
const ManagedObject* DeleteCommand::requiringHolder(const ManagedObject* object)
{
    for (ManagedRelationship* relationship : object ? object->relationships() : QVector<ManagedRelationship*>()) {
        // One-to-one, and the holder not deleted with the object.
        if (!relationship->isToOne() || relationship->description()->nullifyBehavior == NullifyBehavior::Cascade)
            continue;
        for (ManagedObject* holder : relationship->destinations(true)) {
            // The view from the other end: the relationship of the holder that points back at this
            // object. Whether the part is required is decided there, not on the object's own side.
            ManagedRelationship* side = holder && holder->entity() ? relationship->inverseRelationship(holder) : nullptr;
            if (side && side->isToOne() && holder->isInGraph() && side->contains(const_cast<ManagedObject*>(object))
                && ManagedObjectChangeBatch::isRelationshipRequired(side))
                return holder;
        }
    }
    return nullptr;
}

// Decides for one object whether the delete command may touch it. The menu state and the deletion
// both use this answer, through deletableObjects().
bool DeleteCommand::isDeletable(const ManagedObject* object)
{
    if (!object)
        return false;
    // The master bus carries the whole mix; the other kept objects belong to their owners.
    for (const char* kept : { "MixerBusFader", "MasterTrack", "SnapshotMasterTrack", "MarkerTrack", "MixerInput",
                              "MixerMaster" }) {
        // Uses inherits(), so classes derived from the named ones are kept as well.
        if (object->inherits(kept))
            return false;
    }
    if (isOfEntity(object, "ProfilerRecordingMarker"))
        return false;
    // A part its holder requires (an event's timeline or mixer, a bus's effect chain, a group track's bus, a
    // fade's start point): deleted alone, it would take its holder out of the project, which the save would
    // write without it and the next open leave out. It goes with its holder.
    if (requiringHolder(object))
        return false;
    // The project and its roots (folders, mixer, snapshot list): deleting the master asset
    // folder would take every audio file off the disk.
    if (object->entity() && object->entity()->isSingleton())
        return false;
    // A track is not deleted as an object but taken out of the snapshot's scope, so the command
    // that does this decides. removeTracks() later runs that same command.
    if (auto* track = qobject_cast<const SnapshotTrack*>(object)) {
        QList<ManagedObject*> strips;
        if (MixerStrip* strip = track->mixerStrip())
            strips << strip;
        return RemoveFromSnapshotScopeCommand(strips, track->snapshot()).canExecute();
    }
    if (isOfEntity(object, "ProfilerTrack")) {
        // Profiler tracks follow the same idea through their relationships. value(0) gives null
        // when the track has no session.
        const QList<ManagedObject*> strips = object->relationshipDestinations("mixerStrip");
        return RemoveFromProfilerSessionCommand(strips, object->relationshipDestinations("profilerSession").value(0))
            .canExecute();
    }
    return true;
}

// Objects that may not be deleted are dropped silently: a selection of an event and the master bus
// deletes the event and keeps the bus.
QList<ManagedObject*> DeleteCommand::deletableObjects() const
{
    QList<ManagedObject*> deletable;
    for (ManagedObject* object : objects()) {
        if (isDeletable(object))
            deletable << object;
    }
    return deletable;
}

// Adds the objects that bulk editing treats as equal to this one. The object itself comes last and
// appears once, even if the model lists it too; without a bulk edit model it is the sole entry.
QList<ManagedObject*> DeleteCommand::equivalentObjects(ManagedObject* object) const
{
    QList<ManagedObject*> result;
    if (BulkEditModel* model = bulkEditModel()) {
        if (const BulkEditResultPointer found = model->resultForObject(object)) {
            for (ManagedObject* equivalent : found->equivalentObjects()) {
                if (equivalent && equivalent != object)
                    result << equivalent;
            }
        }
    }
    result << object;
    return result;
}

bool DeleteCommand::canExecute() const
{
    return !deletableObjects().isEmpty();
}

// Each step returns true when it has dealt with the selection, which includes a cancelled
// question, and false when the selection is not its kind. The first true ends the chain; what no
// step claims is deleted generically.
void DeleteCommand::doExecute()
{
    if (deleteAssets() || deleteBuses() || deleteWorkspaceItems() || removeTracks() || deleteAutomatableObject())
        return;
    deleteGenerically();
}

// Gathers the mixer inputs below a group through all nested groups. A group with one input and a
// nested group with two gives three. Nested groups and other kinds of bus are not in the result.
QList<MixerBus*> collectRoutedInputs(const MixerGroup* group)
{
    QList<MixerBus*> routed;
    if (!group)
        return routed;
    for (MixerBus* input : group->inputs()) {
        if (qobject_cast<MixerInput*>(input))
            routed << input;
        else if (auto* nested = qobject_cast<MixerGroup*>(input))
            routed << collectRoutedInputs(nested);
    }
    return routed;
}

// An empty list gives false, so that a delete step does not claim a selection with nothing in it.
template <typename T> static bool allAre(const QList<ManagedObject*>& objects)
{
    return !objects.isEmpty()
           && std::all_of(objects.cbegin(), objects.cend(), [](ManagedObject* o) { return qobject_cast<T*>(o); });
}

bool DeleteCommand::deleteBuses()
{
    const QList<ManagedObject*> deletable = deletableObjects();
    if (!allAre<MixerBus>(deletable))
        return false;
    UndoMacroScope macro(QStringLiteral("Delete Buses"));
    // Keeps the selected objects alive through the loop: isLive() still reads the state of an
    // object that went with an earlier one.
    QList<ManagedObjectPtr> held(deletable.cbegin(), deletable.cend());
    for (ManagedObject* object : deletable) {
        if (!isLive(object))
            continue;
        // Inputs move to the output of the group before it is deleted, so the events in it stay
        // routed. This includes inputs of nested groups: with A inside B and B leading to the
        // master, deleting B sends the inputs of A straight to the master.
        if (auto* group = qobject_cast<MixerGroup*>(object)) {
            for (MixerBus* routed : collectRoutedInputs(group))
                routed->setOutput(group->output());
        }
        object->deleteObject();
    }
    return true;
}

bool DeleteCommand::deleteWorkspaceItems()
{
    const QList<ManagedObject*> deletable = deletableObjects();
    if (!allAre<WorkspaceItem>(deletable))
        return false;
    // Serves the loading and the search for references. The deletion itself works on the selected
    // items, and a folder takes its content with it.
    QList<ManagedObject*> expanded;
    for (ManagedObject* object : deletable) {
        expanded << object;
        if (auto* folder = qobject_cast<Folder*>(object)) {
            for (WorkspaceItem* leaf : folder->descendantLeafItems())
                expanded << leaf;
        }
    }
    // What is below unloaded folders is loaded first, so that references are known and the
    // deletion is complete.
    LoadObjectsOperation load(expanded);
    load.execute();
    QStringList referenced;
    for (ManagedObject* object : expanded) {
        // Names are listed once, even when a folder and an event in it are both selected.
        if (auto* event = qobject_cast<Event*>(object); event && event->isReferenced() && !referenced.contains(event->name()))
            referenced << event->name();
    }
    if (!referenced.isEmpty()) {
        ExtendedMessageBox box;
        box.setWindowTitle(tr("Delete Items"));
        box.setText(referenced.size() == 1
                        ? tr("\"%1\" is currently referenced by one or more modules. Are you sure you want to remove "
                             "this item from the project?")
                              .arg(referenced.first())
                        : tr("The following items are currently referenced by one or more modules:\n\"%1\"\nAre you "
                             "sure you want to remove these items from the project?")
                              .arg(referenced.join(QStringLiteral("\"\n\""))));
        box.setInformativeText(tr("Selecting 'Delete' will remove any modules that reference the %1.")
                                   .arg(pluralize(tr("item"), referenced.size())));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setButtonText(QMessageBox::Yes, tr("Delete"));
        box.setDefaultButton(QMessageBox::Cancel);
        // The question was answered, so the selection counts as dealt with. Returning false would
        // pass it on to the steps that delete without asking.
        if (box.exec() != QMessageBox::Yes)
            return true;
    }
    UndoMacroScope macro(QStringLiteral("Delete %1").arg(pluralize(QStringLiteral("Item"), deletable.size())));
    QList<ManagedObjectPtr> held(deletable.cbegin(), deletable.cend());
    // Group buses derive their formats, and the master bank gathers the mixer's buses, once when
    // every item is gone rather than once for each bus that goes.
    const DeferredLoadWork::Scope oneUpdate;
    for (ManagedObject* object : deletable) {
        // A selected item inside a selected folder may have gone with the folder already.
        if (isLive(object))
            object->deleteObject();
    }
    return true;
}

// Groups the tracks by the snapshot or session they belong to, so that each of these runs one
// command with all its strips. Five tracks, three in one snapshot and two in another, make two
// commands.
bool DeleteCommand::removeTracks()
{
    const QList<ManagedObject*> deletable = deletableObjects();
    QMap<ManagedObject*, QList<ManagedObject*>> snapshots;
    QMap<ManagedObject*, QList<ManagedObject*>> sessions;
    for (ManagedObject* object : deletable) {
        if (auto* track = qobject_cast<SnapshotTrack*>(object))
            snapshots[track->snapshot()] << track->mixerStrip();
        else if (isOfEntity(object, "ProfilerTrack"))
            sessions[object->relationshipDestinations("profilerSession").value(0)]
                << object->relationshipDestinations("mixerStrip").value(0);
    }
    if (!snapshots.isEmpty()) {
        for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it)
            RemoveFromSnapshotScopeCommand(it.value(), qobject_cast<Snapshot*>(it.key())).execute();
        return true;
    }
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it)
        RemoveFromProfilerSessionCommand(it.value(), it.key()).execute();
    return !sessions.isEmpty();
}

bool DeleteCommand::deleteAutomatableObject()
{
    const QList<ManagedObject*> deletable = deletableObjects();
    // Handles a single object only; a larger selection goes on to deleteGenerically().
    auto* object = deletable.size() == 1 ? qobject_cast<AutomatableObject*>(deletable.first()) : nullptr;
    if (!object)
        return false;
    auto* module = qobject_cast<Module*>(object);
    // Modules name themselves for the undo text; other objects, and modules without a display
    // name, fall back to the class name.
    const QString type = module && !module->typeDisplayName().isEmpty() ? module->typeDisplayName()
                                                                         : QString::fromLatin1(object->metaObject()->className());
    UndoMacroScope macro(tr("Delete %1").arg(type));
    QList<ManagedObjectPtr> held;
    for (ManagedObject* equivalent : equivalentObjects(object)) {
        if (qobject_cast<AutomatableObject*>(equivalent))
            held << ManagedObjectPtr(equivalent);
    }
    for (const ManagedObjectPtr& equivalent : qAsConst(held)) {
        if (isLive(equivalent.data()))
            equivalent->deleteObject();
    }
    return true;
}

void DeleteCommand::deleteGenerically()
{
    UndoMacroScope macro(text());
    QList<ManagedObjectPtr> curves;
    QList<ManagedObjectPtr> held;
    for (ManagedObject* object : deletableObjects()) {
        // Two selected objects may be equivalent to each other and so enter the list twice. The
        // isLive() test below skips the second entry, as its object is removed by then.
        for (ManagedObject* equivalent : equivalentObjects(object))
            held << ManagedObjectPtr(equivalent);
    }
    for (const ManagedObjectPtr& object : qAsConst(held)) {
        if (!isLive(object.data()))
            continue;
        if (auto* point = qobject_cast<AutomationPoint*>(object.data())) {
            // Read before the point is deleted, while it still knows its curve.
            ManagedObjectPtr curve(point->automationCurve());
            if (curve && !curves.contains(curve))
                curves << curve;
        }
        object->deleteObject();
    }
    for (const ManagedObjectPtr& curve : qAsConst(curves)) {
        // A curve goes when its last point went: of three points, deleting two keeps the curve and
        // deleting three removes it. The curve may itself have been selected and be gone already.
        if (isLive(curve.data()) && static_cast<AutomationCurve*>(curve.data())->automationPoints().isEmpty())
            curve->deleteObject();
    }
}

// Gives the asset an empty path first, and deletes the object only if that worked. On failure the
// asset stays in the project and its path is reported. The path is read beforehand, as it is lost
// once it has been emptied.
void removeAssetAndFile(Asset* asset, QStringList& failedPaths, QStringList& errors)
{
    const QString path = asset->absoluteFilePath();
    if (asset->setAssetPath(QString(), errors))
        asset->deleteObject();
    else
        failedPaths << path;
}

QString failedDeletionText(const QStringList& paths)
{
    if (paths.size() == 1)
        return QCoreApplication::translate("AssetCommands",
                                           "Failed to delete \"%1\". Please make sure you have write permission to the path.")
            .arg(paths.first());
    QStringList quoted;
    for (const QString& path : paths)
        quoted << QStringLiteral("\"%1\"").arg(path);
    return QCoreApplication::translate("AssetCommands", "Failed to delete files/folders. Please make sure you have write "
                                                        "permission to the following paths:\n%1")
        .arg(quoted.join(QLatin1Char('\n')));
}

// Lists everything below a folder before the folder itself, so that directories are emptied before
// they are removed. An asset reached twice keeps its first place: selecting "drums/" and
// "drums/kick.wav" gives the file once, then the folder.
QList<Asset*> expandAssetFolders(const QList<Asset*>& assets)
{
    QList<Asset*> expanded;
    const auto add = [&](Asset* asset) {
        if (asset && !expanded.contains(asset))
            expanded << asset;
    };
    for (Asset* asset : assets) {
        MasterAssetFolder* master = asset ? asset->masterAssetFolder() : nullptr;
        if (!qobject_cast<AudioFile*>(asset) && master && master->treeModel()) {
            for (Asset* below : master->treeModel()->assetsBelow(asset->assetPath()))
                add(below);
        }
        add(asset);
    }
    return expanded;
}

// Claims the selection only if all of it is assets; one other object passes everything on to the
// next step. Files on disk are removed too, so the user is asked in each case.
bool DeleteCommand::deleteAssets()
{
    const QList<ManagedObject*> deletable = deletableObjects();
    QList<Asset*> selected;
    for (ManagedObject* object : deletable) {
        auto* asset = qobject_cast<Asset*>(object);
        if (!asset)
            return false;
        selected << asset;
    }
    if (selected.isEmpty())
        return false;
    const QList<Asset*> expanded = expandAssetFolders(selected);
    int files = 0;
    QStringList referenced;
    for (Asset* asset : expanded) {
        if (auto* file = qobject_cast<AudioFile*>(asset)) {
            // Folders are in the expanded list but not in this count, which words the title and
            // the question.
            ++files;
            if (file->hasReferences())
                referenced << file->fileName();
        }
    }
    const QString title =
        tr("Delete ") + tr("Audio %1").arg(pluralize(files >= 1 ? tr("File") : tr("Folder"), files));
    const QString consequence =
        tr(" Selecting 'Delete' will remove all references to the audio %1 from modules, and remove the %1 from disk. "
           "This operation is not undoable. Are you sure you want to delete the selection from the project?")
            .arg(pluralize(tr("file"), files));
    // References matter most and are looked for in the expanded list, so a file deep inside a
    // folder counts. Without any, the wording depends on what was selected directly: a folder
    // alone gets the folder text even if it holds files.
    QString text;
    if (referenced.size() == 1) {
        text = tr("\"%1\" is currently referenced in one or more modules.").arg(referenced.first()) + consequence;
    } else if (referenced.size() > 1) {
        text = tr("There are %1 audio files that are currently referenced by one or more modules.").arg(referenced.size())
               + consequence;
    } else if (std::any_of(selected.cbegin(), selected.cend(), [](Asset* a) { return qobject_cast<AudioFile*>(a); })) {
        text = tr("Deleting the audio file will remove it from disk. This operation is not undoable. Are you sure you "
                  "want to delete the selection from the project?");
    } else {
        text = tr("Deleting the folder will remove all the audio files contained in this folder from disk. This "
                  "operation is not undoable. Are you sure you want to delete the selection from the project?");
    }
    ExtendedMessageBox confirm;
    confirm.setIcon(QMessageBox::Warning);
    confirm.setWindowTitle(title);
    confirm.setText(text);
    confirm.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    confirm.setButtonText(QMessageBox::Yes, tr("Delete"));
    confirm.setDefaultButton(QMessageBox::Cancel);
    // Cancelling must still return true, because false would hand the same assets to the later
    // delete steps.
    if (confirm.exec() != QMessageBox::Yes)
        return true;

    UndoMacroScope macro(tr("Delete %1").arg(pluralize(tr("Asset"), expanded.size())));
    QList<ManagedObjectPtr> held;
    for (Asset* asset : expanded)
        held << ManagedObjectPtr(asset);
    QStringList failedPaths;
    QStringList errors;
    for (Asset* asset : expanded)
        removeAssetAndFile(asset, failedPaths, errors);
    // Closes the undo step before the report opens, so it does not stay open while the message
    // waits for an answer.
    macro.end();
    if (failedPaths.isEmpty())
        return true;
    ExtendedMessageBox report;
    report.setWindowTitle(title);
    report.setText(failedDeletionText(failedPaths));
    report.setDetailedText(errors.join(QLatin1Char('\n')));
    report.exec();
    return true;
}

MergeConflictingAssetsCommand::MergeConflictingAssetsCommand(Workspace* workspace, QObject* parent)
    : WorkspaceCommand(workspace, parent)
{
}

QString MergeConflictingAssetsCommand::text() const
{
    return tr("Repair Path Conflicts...");
}

bool MergeConflictingAssetsCommand::canExecute() const
{
    MasterAssetFolder* master = workspace() ? MasterAssetFolder::existingInstance(workspace()->model()) : nullptr;
    return master && !master->pathConflicts().isEmpty();
}

// An asset path occurs in the map once for each asset that shares it; here each path is named
// once, in sorted order.
QStringList MergeConflictingAssetsCommand::conflictingPaths(const QMultiMap<QString, Asset*>& conflicts)
{
    return conflicts.uniqueKeys();
}

// Keeps one asset for each disputed path and deletes the others. This runs in three phases: choose
// the survivors and hand the sounds over to them, delete the duplicates, then register the
// survivors under their paths.
void MergeConflictingAssetsCommand::doExecute()
{
    MasterAssetFolder* master = workspace() ? MasterAssetFolder::existingInstance(workspace()->model()) : nullptr;
    if (!master)
        return;
    const QMultiMap<QString, Asset*> conflicts = master->pathConflicts();
    ExtendedMessageBox confirm;
    confirm.setIcon(QMessageBox::Warning);
    confirm.setWindowTitle(tr("Repair Path Conflicts"));
    confirm.setText(tr("There are assets in the project with conflicting compression and streaming settings. "
                       "Selecting 'Repair' will reset the compression and streaming settings for assets with conflicts. "
                       "This operation is not undoable. Are you sure you want to repair the conflicting settings?"));
    confirm.setDetailedText(conflictingPaths(conflicts).join(QLatin1Char('\n')));
    confirm.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    confirm.setButtonText(QMessageBox::Yes, tr("Repair"));
    confirm.setDefaultButton(QMessageBox::Cancel);
    if (confirm.exec() == QMessageBox::Cancel)
        return;

    UndoMacroScope macro(tr("Repair Path Conflicts"));
    QList<ManagedObjectPtr> doomed;
    QList<ManagedObjectPtr> kept;
    for (const QString& path : conflictingPaths(conflicts)) {
        QList<Asset*> group = conflicts.values(path);
        // Sorting by id makes the choice independent of the order in the map. It also brings
        // repeated entries next to each other, which std::unique needs: B, A, B becomes A, B, B
        // and then A, B.
        std::sort(group.begin(), group.end(), [](const Asset* a, const Asset* b) { return a->id() < b->id(); });
        group.erase(std::unique(group.begin(), group.end()), group.end());
        if (group.isEmpty())
            continue;
        // The first audio file by id survives, so that sounds never lose their file to a
        // folder asset of the same path; without audio files the first asset by id.
        const auto firstFile = std::find_if(group.begin(), group.end(), [](Asset* a) { return qobject_cast<AudioFile*>(a); });
        // With a folder asset of the lowest id and two audio files after it, the first of the two
        // files survives.
        Asset* survivor = firstFile != group.end() ? *firstFile : group.first();
        group.removeOne(survivor);
        // Removes the survivor's own settings as well, so that neither side of the conflict wins;
        // for an audio file, streaming is then set anew from the threshold.
        for (ManagedObject* setting : survivor->relationshipDestinations("encodingSettings"))
            setting->deleteObject();
        auto* survivingFile = qobject_cast<AudioFile*>(survivor);
        if (survivingFile)
            survivingFile->applyStreamingThreshold();
        kept << ManagedObjectPtr(survivor);
        for (Asset* duplicate : group) {
            doomed << ManagedObjectPtr(duplicate);
            auto* file = qobject_cast<AudioFile*>(duplicate);
            if (!file)
                continue;
            // If a duplicate is an audio file, the survivor is one too, because files were
            // preferred above. The sounds therefore never receive a null file here.
            for (SingleSound* sound : file->relationshipDestinations<SingleSound>("sounds"))
                sound->setAudioFile(survivingFile);
            for (ProgrammerSound* sound : file->relationshipDestinations<ProgrammerSound>("programmerSounds"))
                sound->setPlaceholder(survivingFile);
        }
    }
    // Waits until all groups are handled, so no sound points at a duplicate any more when it goes.
    for (const ManagedObjectPtr& duplicate : doomed)
        duplicate->deleteObject();
    for (const ManagedObjectPtr& survivor : kept) {
        auto* asset = static_cast<Asset*>(survivor.data());
        // Done last, since the deleted duplicates were known under the same path; the lookup then
        // leads to the survivor.
        master->registerAssetPath(asset->assetPath(), asset);
    }
}

// The option is not interpreted here; it is passed on to the dialog as it is.
CreateEventsFromAudioFileCommand::CreateEventsFromAudioFileCommand(ManagedObject* targetFolder,
                                                                   const QStringList& filePaths, int option,
                                                                   QObject* parent)
    : Command(nullptr, parent)
    , mTargetFolder(targetFolder)
    , mFilePaths(filePaths)
    , mOption(option)
{
}

QString CreateEventsFromAudioFileCommand::text() const
{
    return pluralize(tr("Create Event"), mFilePaths.size());
}

bool CreateEventsFromAudioFileCommand::canExecute() const
{
    return mTargetFolder && !mFilePaths.isEmpty();
}

// Prepares the input for the dialog, which takes over from there. A target that is no folder is
// turned down with a log entry.
void CreateEventsFromAudioFileCommand::doExecute()
{
    auto* folder = qobject_cast<Folder*>(mTargetFolder.data());
    if (!folder) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Events can be created in event folders only."));
        return;
    }
    QList<Event*> defaults;
    ManagedObjectPtr events = singletonInstance<MasterEventFolder>(ManagedObjectFactory(folder->model()));
    // Without a master event folder the list of defaults stays empty, and the dialog opens all the
    // same.
    if (auto* master = qobject_cast<MasterEventFolder*>(events.data())) {
        for (ManagedObject* event : master->defaultEvents()) {
            if (auto* typed = qobject_cast<Event*>(event))
                defaults << typed;
        }
    }
    EventCreationDialog dialog(defaults, mFilePaths, folder, mOption);
    dialog.exec();
}
