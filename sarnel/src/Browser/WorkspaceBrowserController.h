#pragma once

#include "Browser/ManagedObjectBrowserController.h"

class Folder;
class Event;
class QMenu;
class WorkspaceItem;

// The folder-tree browser of one root folder: folders first, then the other items, kept in
// step with the folders' own change signals. Moves the selection into new or existing
// folders, sorts by name and rearranges by drag and drop, each as one undo step, asking
// whether to merge, rename, replace or skip where names meet.
class WorkspaceBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    // What moving one dropped item came to.
    enum MoveResult
    {
        Refused,
        Moved,
        MovedWithNewName,
        Replaced,
        Merged,
        NotMerged,
        Skipped,
        Cancelled,
    };

    WorkspaceBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
    ~WorkspaceBrowserController() override;

    // Shows the folder's tree anew.
    void setRootFolder(Folder* folder);
    Folder* rootFolder() const;
    ManagedObject* rootObject() const override;

    QList<Folder*> selectedFolders() const;
    Folder* folderForIndex(const QModelIndex& index) const;
    Folder* folderAtIndex(const QModelIndex& index) const;
    static bool allFolders(const QList<ManagedObject*>& items);
    static bool allTopLevelEvents(const QList<ManagedObject*>& items);
    static bool allInFolder(const QList<ManagedObject*>& items, const ManagedObject* container);
    static QList<WorkspaceItem*> sortedByName(const QList<WorkspaceItem*>& items);
    QList<WorkspaceItem*> sortByTreePosition(const QList<WorkspaceItem*>& items) const;

    // The one primitive of every move: folders stay before the other items.
    static void moveItemIntoFolder(Folder* folder, WorkspaceItem* item, int row);
    static void appendItemToFolder(Folder* folder, WorkspaceItem* item);
    MoveResult moveItem(int row, Folder* target, WorkspaceItem* item);
    MoveResult moveEventResolvingConflict(Folder* folder, Event* event, int row);
    MoveResult confirmFolderMerge(Folder* source, Folder* existing);
    // Moves the source's items into the destination; `sourceEmptied` tells whether it is empty.
    MoveResult mergeFolders(Folder* source, Folder* destination, bool* sourceEmptied = nullptr);
    // The duplicate left by an in-place rename: rename it aside or merge the two folders.
    void mergeOrReplaceWorkspaceItems(const QModelIndex& edited, const QModelIndex& existing);

    void addMoveToMenu(QMenu* menu);

    // The format the browser's drags carry; drops need it too.
    void setDragFormat(const QString& format) { mDragFormat = format; }
    const QString& dragFormat() const { return mDragFormat; }

    // Drag and drop of the browser's rows.
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override;

public slots:
    void moveIntoNewFolder();
    void moveIntoExistingFolder();
    void sortItems();

protected:
    // Whether the item gets a row; every item by default.
    virtual bool acceptsItem(const WorkspaceItem* item) const;
    void insertItem(WorkspaceItem* item, int row, const QModelIndex& parent);

private:
    // Each takes the folder or bank (or the item) that signalled: QObject::sender walks every
    // connection made to this controller, one per row.
    void insertWorkspaceItem(ManagedObject* container, int row, WorkspaceItem* item);
    void removeWorkspaceItem(ManagedObject* container, ManagedObject* item);
    void moveWorkspaceItem(ManagedObject* container, int from, int to);
    void settleItemsLeftWhileLoading();
    void emitDataChangedForItem(WorkspaceItem* item);
    void populateItem(WorkspaceItem* item, const QModelIndex& index);
    void disconnectItem(WorkspaceItem* item);
    QModelIndex containerIndex(const ManagedObject* container) const;
    static int rowInFolder(const QObject* container, const WorkspaceItem* item, int position);
    void addFolderToMoveMenu(QMenu* menu, Folder* folder, const QList<ManagedObject*>& selected);

    ManagedObjectPtr mRoot;
    QString mDragFormat;
    // The items and containers connected to this controller (each once): a connection to a
    // function object cannot be made unique by Qt.
    QHash<const QObject*, QMetaObject::Connection> mItemConnections;
    QHash<const QObject*, QMetaObject::Connection> mContainerConnections;
    // Items that left their folder or bank while the registry was loading (a reload takes each
    // object out and puts it back without a word): settled once the load is over.
    QList<QPair<ManagedObjectPtr, ManagedObjectPtr>> mLeftWhileLoading;
};

// The folders of the list, then the other items, each group keeping its order.
QList<WorkspaceItem*> foldersFirst(const QList<WorkspaceItem*>& items);
// A name no item of the list bears (without letter case), made from name and pattern;
// `existing` gets the item that bears `name`.
QString uniqueSiblingName(const QString& name, const QList<WorkspaceItem*>& items, const QString& pattern,
                          WorkspaceItem** existing = nullptr);
