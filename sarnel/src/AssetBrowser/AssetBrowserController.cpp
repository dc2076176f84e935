/*
 * Connects the asset tree to the commands that act on it: filtering, importing, moving,
 * refreshing, consolidating and deleting. Rows come in two kinds, those with an Asset object and
 * those that stand only for a file or folder on disk, so the helpers here work from an index and
 * fall back to its PathRole text. The constructor installs the row support and delegates; after
 * that, buildContextMenu reads the selection and offers the entries that fit it. The slots behind
 * those entries read the selection again when they run, and the ones that edit the project wrap
 * their work in an undo macro.
 */
#include "AssetBrowserController.h"

#include "Menu.h"
#include "AssetCommands.h"
#include "AssetDropJob.h"
#include "AssetEdits.h"
#include "AssetRename.h"
#include "AudioBin/Asset.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Browser/SourceControlItemDelegate.h"
#include "MakeUniqueName.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/MasterEventFolder.h"
#include "Model/Module.h"
#include "Model/ProjectSettings.h"
#include "Model/Sound.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "SourceControl/SourceControlDataSet.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QMenu>
#include <QMessageBox>
#include <QQueue>

namespace {

// Looks the workspace up through the object's own model, so the object must belong to one. The
// qobject_cast gives null if the singleton is of another type.
Workspace* workspaceOf(const ManagedObject* object)
{
    ManagedObjectPtr workspace = singletonInstance<Workspace>(ManagedObjectFactory(object->model()));
    return qobject_cast<Workspace*>(workspace.data());
}

} // namespace

AssetBrowserController::AssetBrowserController(BrowserWidget* browser, MasterAssetFolder* master,
                                               ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, master->treeModel(), dataSet, parent)
    , mRoot(master)
{
    AssetDropJob::install();
    installAssetRename();
    BrowserItemAdapter::installAssetRows();
    // Rows made before the browser's rows were known take them now.
    master->treeModel()->recreateAssetItems();
    // An item view does not take ownership of its delegate, so the controller is passed as the
    // parent and deletes it.
    view()->setItemDelegate(new SourceControlItemDelegate(dataSet, view(), this));
    // The closed-folder picture sets the icon size for the whole view; 16 by 16 is used when the
    // resource cannot be loaded.
    const QPixmap folderIcon(QStringLiteral(":/WorkspaceBrowser/FolderIconClosed.png"));
    view()->setIconSize(folderIcon.isNull() ? QSize(16, 16) : folderIcon.size());
    connect(browser, &BrowserWidget::searchTermsRequested, this, &AssetBrowserController::populateSearchTerms);
    // This connects to the selection model the view has now. Giving the view another model later
    // would replace the selection model and lose the connection.
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AssetBrowserController::clearCurrentIfNotInSelection);
    // A platform change repaints the browser. The connection is made by signature text, so a
    // renamed signal or slot shows up as a run-time warning and not as a compile error.
    ManagedObjectPtr settings = singletonInstance<ProjectSettings>(ManagedObjectFactory(master->model()));
    if (settings)
        connect(settings.data(), SIGNAL(activePlatformChanged(Platform*)), browser, SLOT(update()));
    auto* filter = new ManagedObjectFilterDelegate(dataSet, this);
    // These six flags correspond to the plain "#" terms offered by populateSearchTerms; keep the
    // two lists in step when adding a keyword.
    filter->setSupportedKeywords(BrowserItemAdapter::MissingFlag | BrowserItemAdapter::ModifiedFlag
                                 | BrowserItemAdapter::UnusedFlag | BrowserItemAdapter::CustomizedFlag
                                 | BrowserItemAdapter::StreamingFlag | BrowserItemAdapter::UnimportedFlag);
    view()->setFilterDelegate(filter);
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewFolder),
                                        WorkspaceWindowArea::AnyArea, new NewFolderCommand(this));
}

AssetBrowserController::~AssetBrowserController() = default;

ManagedObject* AssetBrowserController::rootObject() const
{
    return mRoot.data();
}

// The unchecked cast rests on the constructor, which fills mRoot from a MasterAssetFolder.
MasterAssetFolder* AssetBrowserController::masterAssetFolder() const
{
    return static_cast<MasterAssetFolder*>(mRoot.data());
}

// Keeps the current row from pointing at something the user has deselected. NoUpdate changes the
// current index alone, so the selection stays as it is and this slot does not trigger itself
// again.
void AssetBrowserController::clearCurrentIfNotInSelection()
{
    QItemSelectionModel* selection = view()->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && !selection->isSelected(current))
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void AssetBrowserController::populateSearchTerms(QMenu* menu)
{
    // An entry with a null text stands for a separator. The last term is a query expression on the
    // file length, not a keyword of the filter delegate.
    const struct {
        const char* text;
        const char* term;
    } entries[] = {
        { "Filter by Missing Assets", "#missing" },
        { "Filter by Modified Assets", "#modified" },
        { "Filter by Unimported Assets", "#unimported" },
        { "Filter by Unused Assets", "#unused" },
        { nullptr, nullptr },
        { "Filter by Streaming Assets", "#streaming" },
        { "Filter by Custom Encoding Settings", "#customized" },
        { "Filter by File Length", "#query:(AudioFile.length > 10)" },
    };
    for (const auto& entry : entries) {
        if (!entry.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(tr(entry.text));
        // Each action carries its term as data, which lets a single slot serve all entries by
        // looking at its sender.
        action->setData(QString::fromLatin1(entry.term));
        connect(action, &QAction::triggered, browser(), &BrowserWidget::selectSearchTermForSender);
    }
}

// True for a row without an object and also for one whose asset exists but is not in the Inserted
// state.
bool AssetBrowserController::isUnimported(const QModelIndex& index) const
{
    // Rows of files and folders on disk that no asset covers carry no object.
    const Asset* asset = objectFromIndex<Asset>(index);
    return !asset || asset->state() != ManagedObject::Inserted;
}

// Prefers the asset's own path. For a row without an asset, the relative PathRole text is resolved
// against the assets folder, so "drums/kick.wav" under "/p/Assets" gives
// "/p/Assets/drums/kick.wav". A path that is not acceptable gives an empty text, which callers
// must skip.
QString AssetBrowserController::absolutePathOf(const QModelIndex& index) const
{
    if (const Asset* asset = objectFromIndex<Asset>(index))
        return asset->absoluteFilePath();
    const QString path = index.data(PathRole).toString();
    if (!isAcceptableAssetPath(path))
        return QString();
    return masterAssetFolder()->assetsFolder().absoluteFilePath(path);
}

// Walks the selected rows and everything below them breadth first, until `visit` returns false.
void AssetBrowserController::visitSelection(const std::function<bool(const QModelIndex&)>& visit) const
{
    QQueue<QModelIndex> queue;
    // Nested indexes are dropped first; otherwise a row selected together with its parent would be
    // visited twice.
    for (const QModelIndex& index : removeNestedIndexes(::selectedIndexes(this)))
        queue.enqueue(index);
    while (!queue.isEmpty()) {
        const QModelIndex index = queue.dequeue();
        if (!visit(index))
            return;
        for (int row = 0; row < model()->rowCount(index); ++row)
            queue.enqueue(model()->index(row, 0, index));
    }
}

// Adds nothing unless the walk meets an unimported row. A single unimported file gives "Import";
// an imported folder holding such a file gives "Import Contents".
void AssetBrowserController::addImportAction(QMenu* menu)
{
    bool unimported = false;
    bool folder = false;
    visitSelection([&](const QModelIndex& index) {
        folder = folder || isDirectoryPath(index.data(PathRole).toString());
        unimported = unimported || isUnimported(index);
        // Once both answers are true no further row can change them, so the walk of a large tree
        // stops early.
        return !(unimported && folder);
    });
    if (!unimported)
        return;
    QAction* action = menu->addAction(folder ? tr("Import Contents") : tr("Import"));
    connect(action, &QAction::triggered, this, &AssetBrowserController::importSelection);
}

// Unlike addImportAction, this needs the full walk, so the visitor keeps returning true. An
// unimported folder contributes its own path as well as those of the unimported rows below it.
void AssetBrowserController::importSelection()
{
    QStringList paths;
    visitSelection([&](const QModelIndex& index) {
        if (isUnimported(index)) {
            const QString path = absolutePathOf(index);
            if (!path.isEmpty())
                paths << path;
        }
        return true;
    });
    if (paths.isEmpty())
        return;
    ImportAudioFilesCommand command(workspaceOf(masterAssetFolder()), paths, QString());
    command.execute();
}

// An empty folderPath means the top level, where an asset's parent path is empty. With parents ""
// and "drums/" the answer is then false, which is what makes buildContextMenu offer "Move to Top
// Level". An empty list is in no folder.
bool AssetBrowserController::allAssetsInFolder(const QList<Asset*>& assets, const QString& folderPath)
{
    if (assets.isEmpty())
        return false;
    for (const Asset* asset : assets) {
        const QString parent = asset->parentFolderPath();
        if (folderPath.isEmpty() ? !parent.isEmpty() : !parent.contains(folderPath))
            return false;
    }
    return true;
}

// Starts from the top-level folders and lets addFolderTarget recurse. When no folder qualifies,
// the submenu is deleted instead of being shown empty.
void AssetBrowserController::addMoveToMenu(QMenu* menu)
{
    QMenu* moveTo = new QMenu(tr("Move to"), menu);
    const QModelIndex root;
    for (int row = 0; row < model()->rowCount(root); ++row) {
        auto* folder = objectFromIndex<Asset>(model()->index(row, 0, root));
        if (folder && folder->isFolder())
            addFolderTarget(moveTo, folder);
    }
    if (moveTo->isEmpty())
        delete moveTo;
    else
        menu->addMenu(moveTo);
}

void AssetBrowserController::addFolderTarget(QMenu* menu, Asset* folder)
{
    // Leaving out a selected folder also leaves out its whole subtree, so a folder is not offered
    // as a target inside itself.
    if (::selectedTopLevelObjects<Asset>(this).contains(folder))
        return;
    QMenu* sub = new QMenu(folder->fileName(), menu);
    // The submenu's own action and the plain action below both carry the folder as data, because
    // moveIntoExistingFolder finds its target through the sender.
    setActionPointerData(sub->menuAction(), folder);
    connect(sub->menuAction(), &QAction::triggered, this, &AssetBrowserController::moveIntoExistingFolder);
    const QModelIndex index = masterAssetFolder()->treeModel()->indexForPath(folder->assetPath());
    for (int row = 0; row < model()->rowCount(index); ++row) {
        auto* child = objectFromIndex<Asset>(model()->index(row, 0, index));
        if (child && child->isFolder())
            addFolderTarget(sub, child);
    }
    if (!sub->isEmpty()) {
        menu->addMenu(sub);
        return;
    }
    // No subfolder qualified, so the folder becomes a plain entry. If "drums" holds only "loops"
    // and "loops" is selected, "drums" ends up here.
    delete sub;
    QAction* plain = menu->addAction(folder->fileName());
    setActionPointerData(plain, folder);
    connect(plain, &QAction::triggered, this, &AssetBrowserController::moveIntoExistingFolder);
}

// Must be started by an action's signal: the target is the pointer stored in the sending action,
// and stays null for any other sender. The command's canExecute() then decides whether the move
// takes place.
void AssetBrowserController::moveIntoExistingFolder()
{
    UndoMacroScope macro(tr("Move to Folder"));
    const QList<Asset*> assets = ::selectedTopLevelObjects<Asset>(this);
    auto* action = qobject_cast<QAction*>(sender());
    auto* target = action ? static_cast<Asset*>(actionPointerData(action)) : nullptr;
    RearrangeAssetsCommand command(workspaceOf(masterAssetFolder()));
    command.setAssets(assets);
    command.setDestination(target);
    if (command.canExecute())
        command.execute();
}

// Creates the folder beside the first selected asset, then moves the whole top-level selection
// into it, under one macro.
void AssetBrowserController::moveIntoNewFolder()
{
    UndoMacroScope macro(tr("Move into New Folder"));
    const QList<Asset*> assets = ::selectedTopLevelObjects<Asset>(this);
    if (assets.isEmpty())
        return;
    AssetTreeModel* tree = masterAssetFolder()->treeModel();
    const QModelIndex parent = tree->indexForPath(assets.first()->parentFolderPath());
    // Names come from the tree rows and not from the assets, so folders that exist only on disk
    // also count as taken.
    QStringList names;
    for (int row = 0; row < tree->rowCount(parent); ++row)
        names << tree->index(row, 0, parent).data(Qt::DisplayRole).toString();
    const QString name = makeUniqueName(tr("New Folder"), names, QStringLiteral("%1 (%2)"));
    // With the parent "drums/" this gives "drums/New Folder/"; at the top level the parent text is
    // empty and the result is "New Folder/". Passing both values in one arg() call keeps a "%2"
    // inside the parent path from being replaced.
    const QString path = QStringLiteral("%1%2/").arg(parent.data(PathRole).toString(), name);
    ManagedObjectPtr folder =
        createEncodableAsset(ManagedObjectFactory(masterAssetFolder()->model()), path, QUuid::createUuid());
    const QString onDisk = masterAssetFolder()->assetsFolder().absoluteFilePath(path);
    // False when the folder was already there as well as when mkpath failed, so undo does not
    // remove a directory this step did not make.
    const bool madeOnDisk = !QFileInfo::exists(onDisk) && QDir().mkpath(onDisk);
    // The folder is part of the step: its undo takes the folder away again (and from the disk
    // when it made it there), after the moves.
    if (auto* folderAsset = qobject_cast<Asset*>(folder.data()))
        UndoManager::instance()->push(masterAssetFolder()->model(), new AssetFolderCreateEdit(folderAsset, madeOnDisk));
    RearrangeAssetsCommand command(workspaceOf(masterAssetFolder()));
    command.setAssets(assets);
    command.setDestination(static_cast<Asset*>(folder.data()));
    if (command.canExecute()) {
        command.execute();
        if (command.succeeded())
            emit indexCreated(findIndex(folder.data()));
    }
}

void AssetBrowserController::refreshAudioFiles()
{
    const QList<AudioFile*> files = ::selectedObjects<AudioFile>(this);
    UndoMacroScope macro(pluralize(tr("Refresh Audio File"), files.size()));
    for (AudioFile* file : files)
        file->reloadFileInfo();
}

// Points the sounds of the other selected files at the current audio file, then removes those
// files. The current object is the one that survives, so nothing happens when it is not an audio
// file.
void AssetBrowserController::consolidateAssets()
{
    auto* target = qobject_cast<AudioFile*>(selectionModel() ? selectionModel()->current() : nullptr);
    if (!target)
        return;
    const auto answer = QMessageBox::question(
        view(), tr("Consolidate Assets"),
        tr("Consolidate will replace all references to the selected assets with \"%1\", and will remove the replaced "
           "assets from the project. The operation is not undoable. Do you wish to proceed?")
            .arg(target->fileName()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    UndoMacroScope macro(tr("Consolidate Assets"));
    QList<Asset*> replaced = ::selectedTopLevelObjects<Asset>(this);
    // The target is normally part of the selection and must come out of the list, or it would be
    // removed with the rest.
    replaced.removeAll(target);
    QStringList failedPaths;
    QStringList errors;
    for (Asset* asset : replaced) {
        if (auto* file = qobject_cast<AudioFile*>(asset)) {
            for (SingleSound* sound : file->relationshipDestinations<SingleSound>("sounds")) {
                // Synchronous sounds are stretched to keep covering the same share of the source.
                // Going from a 4 s file to a 6 s one gives a scale of 1.5, so a length of 2
                // becomes 3 and an offset of 1 becomes 1.5. A source length of zero leaves both
                // unchanged.
                if (!sound->isAsynchronous() && target->length() > 0.0) {
                    // Has to be read before setAudioFile, while the sound still refers to the old
                    // file.
                    const double source = sound->sourceLength();
                    const double scale = source > 0.0 ? target->length() / source : 1.0;
                    sound->setLength(sound->length() * scale);
                    sound->setTimelockedOffset(sound->timelockedOffset() * scale);
                }
                sound->setAudioFile(target);
            }
        }
        // Comes after the loop over the sounds, so they already use the target when the old asset
        // goes. Failures are collected and the loop carries on with the next asset.
        removeAssetAndFile(asset, failedPaths, errors);
    }
    // Closed before the warning box, whose exec() runs an event loop; the macro would otherwise
    // stay open for as long as the box is shown.
    macro.end();
    if (failedPaths.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Consolidate Assets"), failedDeletionText(failedPaths), QMessageBox::Ok,
                    view());
    box.setDetailedText(errors.join(QLatin1Char('\n')));
    box.exec();
}

// The caller owns the returned menu. `all` holds the selected objects, while `top` leaves out
// those nested under another selected one, so that moves and similar commands treat a folder as
// one unit.
QMenu* AssetBrowserController::buildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> all = ::selectedObjects<ManagedObject>(this);
    const QList<ManagedObject*> top = ManagedObject::ensureAllLoaded(::selectedTopLevelObjects<ManagedObject>(this));
    const QList<Asset*> assets = assetsIn(top);
    Workspace* workspace = workspaceOf(masterAssetFolder());

    addCommandAction(menu, new OpenInFileSystemCommand(all.isEmpty() ? QList<ManagedObject*> { rootObject() } : all),
                     true);
    QStringList files;
    for (ManagedObject* object : all) {
        if (auto* asset = qobject_cast<Asset*>(object))
            files << asset->absoluteFilePath();
    }
    addCommandAction(menu, new OpenInExternalEditorCommand(files), true);
    // Separators are added without checking what surrounds them, since QMenu by default collapses
    // neighbouring ones and hides those at either end.
    menu->addSeparator();
    addImportAction(menu);
    menu->addSeparator();
    // The test uses indexes, not objects: a selected disk row without an asset still counts as a
    // selection and so does not bring up "New Folder".
    if (::selectedIndexes(this).isEmpty() || (assets.size() == 1 && assets.first()->isFolder()))
        addCommandAction(menu, new NewFolderCommand(this), true);
    if (!assets.isEmpty()) {
        if (allAssetsInFolder(assets, assets.first()->parentFolderPath()))
            connect(menu->addAction(tr("Move into New Folder")), &QAction::triggered, this,
                    &AssetBrowserController::moveIntoNewFolder);
        if (!allAssetsInFolder(assets, QString())) {
            QAction* top = menu->addAction(tr("Move to Top Level"));
            setActionPointerData(top, masterAssetFolder());
            connect(top, &QAction::triggered, this, &AssetBrowserController::moveIntoExistingFolder);
        }
        addMoveToMenu(menu);
        menu->addSeparator();
        if (allAreAudioFiles(QList<ManagedObject*>(assets.cbegin(), assets.cend()))) {
            connect(menu->addAction(tr("Refresh")), &QAction::triggered, this,
                    &AssetBrowserController::refreshAudioFiles);
            addCommandAction(menu, new FindReferencesCommand(top), true);
            menu->addSeparator();
            // Consolidating needs one file to keep and at least one to replace.
            if (assets.size() >= 2)
                connect(menu->addAction(tr("Consolidate...")), &QAction::triggered, this,
                        &AssetBrowserController::consolidateAssets);
            menu->addSeparator();
            QStringList paths;
            for (Asset* asset : assets)
                paths << asset->absoluteFilePath();
            ManagedObjectPtr events =
                singletonInstance<MasterEventFolder>(ManagedObjectFactory(masterAssetFolder()->model()));
            addCommandAction(menu, new CreateEventsFromAudioFileCommand(events.data(), paths, -1), true);
        }
    }
    menu->addSeparator();
    addCommandAction(menu, new DeleteCommand(::selectedTopLevelObjects<ManagedObject>(this)), true);
    if (isSourceControlEnabled(dataSet())) {
        if (auto* sourceControl = dynamic_cast<SourceControlDataSet*>(dataSet())) {
            menu->addSeparator();
            menu->addMenu(sourceControl->createSourceControlMenu(all, true, true, menu));
        }
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(top), true);
    addCommandAction(menu, new MergeConflictingAssetsCommand(workspace), true);
    return menu;
}

// Gives a disk file that has no asset a stand-alone one, so that it can still be the current
// object. Invalid indexes and folders without an object give null.
ManagedObject* AssetBrowserController::currentObjectFor(const QModelIndex& index)
{
    if (ManagedObject* object = objectFromIndex<ManagedObject>(index))
        return object;
    const QString path = index.data(PathRole).toString();
    if (!index.isValid() || path.isEmpty() || isDirectoryPath(path))
        return nullptr;
    auto* kept = qobject_cast<Asset*>(mDetachedCurrent.data());
    // The detached asset is reused while the path stays the same, so repeated calls for one row
    // return the same object. A call for another file replaces it; do not hold on to the earlier
    // pointer.
    if (!kept || kept->assetPath() != path)
        mDetachedCurrent =
            createAudioFileAsset(ManagedObjectFactory(masterAssetFolder()->model()), path, true, QUuid::createUuid());
    return mDetachedCurrent.data();
}

void AssetBrowserController::showContextMenu(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(view());
    showWindowKeys(menu, view());
    // Blocks until the menu closes, which is why the menu can be deleted on the next line.
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}
