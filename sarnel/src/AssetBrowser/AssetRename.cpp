/*
 * Renames an asset by moving it to a new path in the same parent folder, after running the import
 * command on its file. The asset tree calls in through the installed handler. The move is done
 * first and its undo step pushed afterwards, which fits a step that skips its first redo.
 */
#include "AssetRename.h"

#include "AssetCommands.h"
#include "AssetEdits.h"
#include "AudioBin/Asset.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioBin/ModelHelpers.h"
#include "Log.h"
#include "ManagedObjectFactory.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QMessageBox>

void renameAsset(Asset* asset, const QString& name)
{
    MasterAssetFolder* master = asset ? asset->masterAssetFolder() : nullptr;
    if (!master || asset == master)
        return;
    // A name never leads anywhere else: no separators, nothing empty.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Rename refused: \"%1\" is no file name.").arg(name));
        return;
    }
    const QString from = asset->assetPath();
    // A file's name typed without a suffix (its whole text replaced) keeps the file's own: the
    // file stays a sound file the tool and the game read by its suffix.
    QString typed = name;
    const QString suffix = QFileInfo(asset->fileName()).suffix();
    // For "kick.wav", typing "snare" gives "snare.wav", while "snare.ogg" stays as typed. The
    // suffix is what follows the last dot, so "snare.v2" counts as having one and gets nothing
    // added.
    if (!asset->isFolder() && !suffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        typed += QLatin1Char('.') + suffix;
    // Folder paths end in a slash: "drums/old/" renamed to "new" becomes "drums/new/".
    const QString to = asset->parentFolderPath() + typed + (asset->isFolder() ? QStringLiteral("/") : QString());
    if (to == from)
        return;
    ManagedObjectPtr workspace = singletonInstance<Workspace>(ManagedObjectFactory(master->model()));
    // Runs before the macro opens, so it is no part of the "Rename Asset" step. The empty
    // destination lets the file keep its place.
    ImportAudioFilesCommand import(qobject_cast<Workspace*>(workspace.data()), { asset->absoluteFilePath() },
                                   QString());
    if (!import.canExecute())
        return;
    import.execute();

    UndoMacroScope macro(QObject::tr("Rename Asset"));
    // Read before the move, as the message names the asset by its old name.
    const QString oldName = asset->fileName();
    QStringList errors;
    const bool moved = asset->setAssetPath(to, errors);
    if (moved)
        UndoManager::instance()->push(master->model(), new AssetMoveEdit(asset, from, to));
    // A move can succeed and still give errors: its undo step is then recorded and the box is
    // shown as well.
    if (moved && errors.isEmpty())
        return;
    if (errors.isEmpty())
        errors << QObject::tr("\"%1\" could not be moved to \"%2\".").arg(from, to);
    QMessageBox box(QMessageBox::Warning, QObject::tr("Rename Asset"),
                    QObject::tr("Failed to rename asset \"%1\". Please check details for more information.").arg(oldName),
                    QMessageBox::Ok);
    box.setDetailedText(errors.join(QLatin1Char('\n')));
    box.exec();
}

void installAssetRename()
{
    AssetTreeModel::setRenameHandler(&renameAsset);
}
