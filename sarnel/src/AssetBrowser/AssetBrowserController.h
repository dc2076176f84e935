#pragma once

#include "Browser/ManagedObjectBrowserController.h"
#include "ManagedObjectPtr.h"

#include <functional>

class Asset;
class MasterAssetFolder;
class QMenu;

// Runs the asset browser: the tree of the assets folder, its context menu (import of files found
// on disk, moves between folders, refresh, consolidation) and its search terms.
class AssetBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    AssetBrowserController(BrowserWidget* browser, MasterAssetFolder* master, ManagedObjectDataSet* dataSet,
                           QObject* parent = nullptr);
    ~AssetBrowserController() override;

    ManagedObject* rootObject() const override;
    MasterAssetFolder* masterAssetFolder() const;

    // The context menu for the current selection, not shown yet.
    QMenu* buildContextMenu(QWidget* parent);
    // "Import" or "Import Contents" when unimported files are selected or below selected folders.
    void addImportAction(QMenu* menu);
    // The "Move to" submenu of the folders at the top level and below.
    void addMoveToMenu(QMenu* menu);
    void addFolderTarget(QMenu* menu, Asset* folder);
    // True for a non-empty list of assets that lie in the folder path: directly at the top level
    // for "", else anywhere whose parent path contains it.
    static bool allAssetsInFolder(const QList<Asset*>& assets, const QString& folderPath);

public slots:
    void importSelection();
    void moveIntoNewFolder();
    void moveIntoExistingFolder();
    void refreshAudioFiles();
    void consolidateAssets();
    void clearCurrentIfNotInSelection();
    void populateSearchTerms(QMenu* menu);

protected:
    void showContextMenu(QContextMenuEvent* event) override;
    // A file on disk that is not imported becomes current as a detached audio file (made for
    // the row when it becomes current), so that it can be auditioned.
    ManagedObject* currentObjectFor(const QModelIndex& index) override;

private:
    // The selected rows and every row below them, breadth first, nested selections removed;
    // stops early once `stop` says so.
    void visitSelection(const std::function<bool(const QModelIndex&)>& visit) const;
    bool isUnimported(const QModelIndex& index) const;
    QString absolutePathOf(const QModelIndex& index) const;

    ManagedObjectPtr mRoot;
    ManagedObjectPtr mDetachedCurrent;
};
