#include "AssetCommands.h"

#include "AppStyleProperties.h"
#include "AssetEdits.h"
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
#include "Model/Sound.h"
#include "ManagedObjectFactory.h"
#include "PathUtilities.h"
#include "ProjectRecovery.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "Workspace.h"
#include "WorkspaceWindowEvent.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

void recordEdit(Model* model, EditCommand* edit)
{
    UndoManager::instance()->push(model, edit);
}

// Each file to import with the asset path it goes to: an outside folder brings its files along
// under a folder of its name; a folder inside the assets folder is left to its own rows.
QList<QPair<QString, QString>> filesToImport(const QStringList& paths, const QDir& assets, const QString& destination)
{
    QList<QPair<QString, QString>> files;
    for (const QString& path : paths) {
        const QString absolute = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : assets.absoluteFilePath(path);
        const bool inside = isPathInsideDirectory(absolute, assets);
        const QFileInfo info(absolute);
        if (info.isDir()) {
            if (inside)
                continue;
            const QDir folder(absolute);
            QDirIterator it(absolute, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                files.append({ file, destination + info.fileName() + QLatin1Char('/') + folder.relativeFilePath(file) });
            }
            continue;
        }
        files.append({ absolute, inside && destination.isEmpty() ? QString() : destination + info.fileName() });
    }
    return files;
}

enum class NameClash { Replace, Rename };

NameClash askAboutNameClash(const QString& assetPath)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Import Audio Files"),
                    QObject::tr("\"%1\" already exists in the assets folder.").arg(assetPath));
    QPushButton* replace = box.addButton(QObject::tr("Replace"), QMessageBox::AcceptRole);
    QPushButton* rename = box.addButton(QObject::tr("Rename"), QMessageBox::RejectRole);
    box.setDefaultButton(rename);
    box.exec();
    return box.clickedButton() == replace ? NameClash::Replace : NameClash::Rename;
}

OpenInExternalEditorCommand::Launcher& launcher()
{
    static OpenInExternalEditorCommand::Launcher sLauncher = [](const QString& program, const QStringList& arguments) {
        if (program.isEmpty())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(arguments.value(0)));
        return QProcess::startDetached(program, arguments);
    };
    return sLauncher;
}

} // namespace

ImportAudioFilesCommand::ImportAudioFilesCommand(Workspace* workspace, const QStringList& filePaths,
                                                 const QString& destinationFolder, QObject* parent)
    : Command(workspace, parent)
    , mFilePaths(filePaths)
    , mDestinationFolder(destinationFolder)
{
}

ImportAudioFilesCommand::~ImportAudioFilesCommand() = default;

QString ImportAudioFilesCommand::text() const
{
    return tr("Import Audio Files...");
}

bool ImportAudioFilesCommand::canExecute() const
{
    return workspace() && workspace()->dataSet();
}

QList<AudioFile*> ImportAudioFilesCommand::importedAssets() const
{
    QList<AudioFile*> files;
    for (const ManagedObjectPtr& file : mImported)
        files.append(static_cast<AudioFile*>(file.data()));
    return files;
}

void ImportAudioFilesCommand::doExecute()
{
    mImported.clear();
    mResult = 0;
    MasterAssetFolder* master = workspace() ? MasterAssetFolder::existingInstance(workspace()->model()) : nullptr;
    if (!master) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Import refused: the project has no assets folder."));
        mResult = 1;
        return;
    }
    QStringList paths = mFilePaths;
    if (paths.isEmpty()) {
        EditorSettings* settings = EditorSettings::instance();
        const QString start = settings ? settings->recentImportFolder() : QString();
        paths = selectOpenFileNames(nullptr, text(), start, appStyleString(QStringLiteral("FileType.ImportAudioTypes")));
        if (paths.isEmpty())
            return;
        if (settings)
            settings->setRecentImportFolder(QFileInfo(paths.first()).absolutePath());
    }
    UndoMacroScope macro(text());
    const QDir assets = master->assetsFolder();
    for (const auto& file : filesToImport(paths, assets, mDestinationFolder)) {
        if (!importOne(master, file.first, file.second))
            mResult = 1;
    }
    setSucceeded(mResult == 0);
}

bool ImportAudioFilesCommand::importOne(MasterAssetFolder* master, const QString& source, QString target)
{
    if (!AudioFile::isSupportedAudioFile(source)) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Not an audio file, not imported: %1").arg(source));
        return true;
    }
    Model* model = master->model();
    const QDir assets = master->assetsFolder();
    const bool inside = isPathInsideDirectory(source, assets);
    const QString relative = inside ? assets.relativeFilePath(source) : QString();
    QStringList errors;
    AudioFile* file = nullptr;
    if (!inside && !target.isEmpty()
        && (master->findAsset(target, false) || QFileInfo::exists(assets.absoluteFilePath(target)))) {
        if (askAboutNameClash(target) == NameClash::Rename) {
            target = master->uniqueAssetPath(target);
        } else {
            // The file there becomes (or stays) an audio file whose content is replaced.
            file = qobject_cast<AudioFile*>(master->findAsset(target, false));
            if (!file) {
                file = master->importFile(assets.absoluteFilePath(target), QString(), errors);
                if (file)
                    recordEdit(model, new AssetImportEdit(file, false, QString()));
            }
            auto* edit = file ? new AssetReplaceEdit(file) : nullptr;
            if (edit && edit->keptOldContent() && QFile::remove(file->absoluteFilePath())
                && master->copyFileIntoAssetsFolder(source, target, errors)) {
                edit->keepNewContent();
                file->reloadFileInfo();
                recordEdit(model, edit);
                mImported.append(ManagedObjectPtr(file));
                return true;
            }
            delete edit;
            file = nullptr;
            if (errors.isEmpty())
                errors << tr("Could not replace %1.").arg(target);
        }
    }
    // A file of the assets folder never overwrites another one: it takes a free name.
    if (inside && !target.isEmpty() && target.compare(relative, Qt::CaseInsensitive) != 0
        && (master->findAsset(target, false) || QFileInfo::exists(assets.absoluteFilePath(target))))
        target = master->uniqueAssetPath(target);
    if (errors.isEmpty()) {
        Asset* before = inside ? master->findAsset(relative, false) : nullptr;
        file = master->importFile(source, target, errors);
        if (file && before == file) {
            if (!target.isEmpty() && target != relative)
                recordEdit(model, new AssetMoveEdit(file, relative, target));
        } else if (file) {
            recordEdit(model, new AssetImportEdit(file, !inside, inside && !target.isEmpty() && target != relative
                                                                      ? relative : QString()));
        }
    }
    if (!file) {
        QMessageBox box(QMessageBox::Warning, tr("Error Importing Asset"),
                        tr("Failed to import \"%1\".").arg(source), QMessageBox::Ok);
        box.setDetailedText(errors.join(QLatin1Char('\n')));
        box.exec();
        return false;
    }
    mImported.append(ManagedObjectPtr(file));
    return true;
}

MoveAssetsCommand::MoveAssetsCommand(Workspace* workspace, const QList<Asset*>& assets, Asset* target, QObject* parent)
    : Command(workspace, parent)
    , mTarget(target)
{
    for (Asset* asset : assets)
        mAssets.append(ManagedObjectPtr(asset));
}

MoveAssetsCommand::~MoveAssetsCommand() = default;

QString MoveAssetsCommand::text() const
{
    return tr("Rearrange %1").arg(pluralize(tr("Asset"), mAssets.size()));
}

bool MoveAssetsCommand::canExecute() const
{
    return !mAssets.isEmpty() && mTarget;
}

void MoveAssetsCommand::doExecute()
{
    mCancelled = false;
    auto* target = qobject_cast<Asset*>(mTarget.data());
    MasterAssetFolder* master = target ? target->masterAssetFolder() : nullptr;
    if (!master) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Move refused: no target folder in a project."));
        return;
    }
    const QString folder = target == master ? QString() : target->assetPath();
    const QDir assets = master->assetsFolder();
    UndoMacroScope macro(text());
    QProgressDialog progress(tr("Moving assets..."), tr("Cancel"), 0, mAssets.size());
    progress.setWindowModality(Qt::ApplicationModal);
    for (int i = 0; i < mAssets.size() && !mCancelled; ++i) {
        auto* asset = qobject_cast<Asset*>(mAssets.at(i).data());
        progress.setValue(i);
        progress.setLabelText(tr("Moving \"%1\"...").arg(asset->fileName()));
        if (progress.wasCanceled()) {
            mCancelled = true;
            break;
        }
        const QString from = asset->assetPath();
        const QString to = folder + asset->fileName() + (asset->isFolder() ? QStringLiteral("/") : QString());
        if (to.startsWith(from, Qt::CaseInsensitive) || master->findAsset(to, false)
            || QFileInfo::exists(assets.absoluteFilePath(to)))
            continue;
        QStringList errors;
        if (asset->setAssetPath(to, errors)) {
            recordEdit(master->model(), new AssetMoveEdit(asset, from, to));
            continue;
        }
        QMessageBox box(QMessageBox::Warning, tr("Error Moving Assets"),
                        tr("Failed to move %1 to the target folder. Select \"Continue\" to proceed with the remaining "
                           "assets or \"Cancel\" to terminate the operation.")
                            .arg(from));
        box.addButton(tr("Continue"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDetailedText(errors.join(QLatin1Char('\n')));
        box.exec();
        mCancelled = box.clickedButton() == cancel;
    }
    progress.setValue(mAssets.size());
    setSucceeded(!mCancelled);
}

NewFolderCommand::NewFolderCommand(ManagedObjectBrowserController* controller, QObject* parent)
    : Command(nullptr, parent)
    , mController(controller)
{
}

QString NewFolderCommand::text() const
{
    return tr("New Folder");
}

bool NewFolderCommand::canExecute() const
{
    return mController;
}

void NewFolderCommand::doExecute()
{
    auto* master = mController ? qobject_cast<MasterAssetFolder*>(mController->rootObject()) : nullptr;
    if (!master) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("New folder refused: not an asset browser."));
        return;
    }
    AssetTreeModel* tree = master->treeModel();
    // The current folder, the folder of the current file, or the top level.
    QModelIndex parent = mController->view()->currentIndex();
    if (parent.isValid() && !isDirectoryPath(parent.data(PathRole).toString()))
        parent = parent.parent();
    QStringList names;
    for (int row = 0; row < tree->rowCount(parent); ++row)
        names << tree->index(row, 0, parent).data(Qt::DisplayRole).toString();
    const QString name = makeUniqueName(tr("New Folder"), names, QStringLiteral("%1 (%2)"));
    const QString path = parent.data(PathRole).toString() + name + QLatin1Char('/');
    UndoMacroScope macro(text());
    ManagedObjectPtr folder = createEncodableAsset(ManagedObjectFactory(master->model()), path, QUuid::createUuid());
    QDir().mkpath(master->assetsFolder().absoluteFilePath(path));
    emit mController->indexCreated(mController->findIndex(folder.data()));
    setSucceeded(true);
}

QString OpenInFileSystemCommand::text() const
{
    return tr("Open in %1").arg(fileManagerName());
}

bool OpenInFileSystemCommand::canExecute() const
{
    for (ManagedObject* object : objects()) {
        auto* asset = qobject_cast<Asset*>(object);
        if (asset && (qobject_cast<MasterAssetFolder*>(asset) || !asset->absoluteFilePath().isEmpty()))
            return true;
    }
    return false;
}

void OpenInFileSystemCommand::doExecute()
{
    for (ManagedObject* object : objects()) {
        auto* asset = qobject_cast<Asset*>(object);
        if (auto* master = qobject_cast<MasterAssetFolder*>(asset))
            revealInExplorer(master->assetsFolder().absolutePath());
        else if (asset && !asset->absoluteFilePath().isEmpty())
            revealInExplorer(asset->absoluteFilePath());
    }
}

OpenInExternalEditorCommand::OpenInExternalEditorCommand(const QStringList& absoluteFilePaths, QObject* parent)
    : SelectionCommand(QList<ManagedObject*>(), parent)
    , mFilePaths(absoluteFilePaths)
{
}

QString OpenInExternalEditorCommand::text() const
{
    return tr("Open in External Sample Editor");
}

bool OpenInExternalEditorCommand::canExecute() const
{
    return !openableFiles().isEmpty();
}

QStringList OpenInExternalEditorCommand::openableFiles() const
{
    const QSet<QString> audio = [] {
        QSet<QString> folded;
        for (const QString& suffix : MasterAssetFolder::audioFileExtensions())
            folded.insert(suffix.toCaseFolded());
        return folded;
    }();
    QStringList files;
    for (const QString& path : mFilePaths) {
        const QFileInfo info(path);
        if (QDir::isAbsolutePath(path) && info.isFile() && audio.contains(info.suffix().toCaseFolded()))
            files << info.absoluteFilePath();
    }
    return files;
}

void OpenInExternalEditorCommand::setLauncher(Launcher replacement)
{
    launcher() = std::move(replacement);
}

void OpenInExternalEditorCommand::doExecute()
{
    const QStringList files = openableFiles();
    if (files.size() != mFilePaths.size())
        writeLog(LogCategoryGeneral, LogLevelWarning,
                 QStringLiteral("Only existing audio files are opened in the sample editor; %1 of %2 skipped.")
                     .arg(mFilePaths.size() - files.size())
                     .arg(mFilePaths.size()));
    EditorSettings* settings = EditorSettings::instance();
    const QString editor = settings ? settings->sampleEditor() : QString();
    if (!editor.isEmpty()) {
        if (!launcher()(editor, files))
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to start %1").arg(editor));
        return;
    }
    for (const QString& file : files) {
        if (!launcher()(QString(), { file }))
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("No program opens %1").arg(file));
    }
}

UnavailableSelectionCommand::UnavailableSelectionCommand(const QString& text, const QList<ManagedObject*>& objects,
                                                         QObject* parent)
    : SelectionCommand(objects, parent)
    , mText(text)
{
}

void UnavailableSelectionCommand::doExecute()
{
    writeLog(LogCategoryGeneral, LogLevelWarning,
             QStringLiteral("\"%1\" is not available in this version of the tool.").arg(mText));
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

bool isClass(const ManagedObject* object, const char* className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

bool FindReferencesCommand::canExecute() const
{
    if (objects().size() != 1)
        return false;
    const ManagedObject* object = objects().first();
    return qobject_cast<const AudioFile*>(object) || isClass(object, "Event") || isClass(object, "Snapshot")
           || isClass(object, "MixerGroup") || isClass(object, "MixerReturn") || isClass(object, "MixerVCA");
}

QAction* FindReferencesCommand::createAction(QObject* parent)
{
    const ManagedObject* object = objects().size() == 1 ? objects().first() : nullptr;
    QStringList scopes;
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

void FindReferencesCommand::executeForSender()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        findInBrowser(action->text());
}

void FindReferencesCommand::doExecute()
{
    findInBrowser(tr("In Events"));
}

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

QList<ManagedObject*> RecoverCommand::objectsToRecover() const
{
    QList<ManagedObject*> extended;
    for (ManagedObject* object : objects()) {
        if (!object)
            continue;
        extended << object;
        if (qstrcmp(object->metaObject()->className(), "Event") == 0) {
            if (ManagedObject* input = static_cast<Event*>(object)->mixerInput())
                extended << input;
        } else if (qstrcmp(object->metaObject()->className(), "MixerInput") == 0) {
            if (ManagedObject* event = static_cast<MixerInput*>(object)->eventObject())
                extended << event;
        }
    }
    QList<ManagedObject*> result;
    QSet<ManagedObject*> seen;
    QSet<ManagedObjectFileMapper*> files;
    for (ManagedObject* object : extended) {
        ManagedObjectFileMapper* file = object->fileMapper();
        if (!file || files.contains(file))
            continue;
        files.insert(file);
        for (ManagedObject* stored : file->objects()) {
            if (stored && !seen.contains(stored)) {
                seen.insert(stored);
                result << stored;
            }
        }
    }
    return result;
}

bool RecoverCommand::canExecute() const
{
    return !objectsToRecover().isEmpty();
}

void RecoverCommand::doExecute()
{
    QList<ManagedObjectPtr> held;
    for (ManagedObject* object : objectsToRecover())
        held << ManagedObjectPtr(object);
    runRecoveryPrompt(tr("selection"), held);
}

QString DeleteCommand::text() const
{
    const QList<ManagedObject*> selection = objects();
    const auto all = [&](const char* className) {
        return !selection.isEmpty() && std::all_of(selection.cbegin(), selection.cend(), [&](const ManagedObject* o) {
            return o && o->inherits(className);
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

bool DeleteCommand::isDeletable(const ManagedObject* object)
{
    if (!object)
        return false;
    for (const char* kept : { "MixerBusFader", "MasterTrack", "SnapshotMasterTrack", "MarkerTrack", "MixerInput",
                              "ProfilerRecordingMarker" }) {
        if (object->inherits(kept))
            return false;
    }
    // Tracks leave their snapshot or session through track commands the tool does not have yet.
    return !object->inherits("SnapshotTrack") && !object->inherits("ProfilerTrack");
}

QList<ManagedObject*> DeleteCommand::deletableObjects() const
{
    QList<ManagedObject*> deletable;
    for (ManagedObject* object : objects()) {
        if (isDeletable(object))
            deletable << object;
    }
    return deletable;
}

bool DeleteCommand::canExecute() const
{
    return !deletableObjects().isEmpty();
}

void DeleteCommand::doExecute()
{
    if (deleteAssets())
        return;
    writeLog(LogCategoryGeneral, LogLevelWarning,
             QStringLiteral("Deleting these objects from here is not available in this version of the tool."));
}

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
    : Command(workspace, parent)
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

QStringList MergeConflictingAssetsCommand::conflictingPaths(const QMultiMap<QString, Asset*>& conflicts)
{
    return conflicts.uniqueKeys();
}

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
        std::sort(group.begin(), group.end(), [](const Asset* a, const Asset* b) { return a->id() < b->id(); });
        group.erase(std::unique(group.begin(), group.end()), group.end());
        if (group.isEmpty())
            continue;
        Asset* survivor = group.takeFirst();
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
            for (SingleSound* sound : file->relationshipDestinations<SingleSound>("sounds"))
                sound->setAudioFile(survivingFile);
            for (ProgrammerSound* sound : file->relationshipDestinations<ProgrammerSound>("programmerSounds"))
                sound->setPlaceholder(survivingFile);
        }
    }
    for (const ManagedObjectPtr& duplicate : doomed)
        duplicate->deleteObject();
    for (const ManagedObjectPtr& survivor : kept) {
        auto* asset = static_cast<Asset*>(survivor.data());
        master->registerAssetPath(asset->assetPath(), asset);
    }
}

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

void CreateEventsFromAudioFileCommand::doExecute()
{
    auto* folder = qobject_cast<Folder*>(mTargetFolder.data());
    if (!folder) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Events can be created in event folders only."));
        return;
    }
    QList<Event*> defaults;
    ManagedObjectPtr events = singletonInstance<MasterEventFolder>(ManagedObjectFactory(folder->model()));
    if (auto* master = qobject_cast<MasterEventFolder*>(events.data())) {
        for (ManagedObject* event : master->defaultEvents()) {
            if (auto* typed = qobject_cast<Event*>(event))
                defaults << typed;
        }
    }
    EventCreationDialog dialog(defaults, mFilePaths, folder, mOption);
    dialog.exec();
}
