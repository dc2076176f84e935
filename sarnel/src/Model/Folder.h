#pragma once

#include "Model/WorkspaceItem.h"

// The ordered container of a browser tree. Its item list is not stored: each item stores
// its folder and the list is rebuilt on load.
class Folder : public WorkspaceItem
{
    Q_OBJECT
public:
    QList<WorkspaceItem*> items() const { return relationshipDestinations<WorkspaceItem>("items"); }
    // Inserts the item (undoable) and tells it it was inserted.
    void insertItem(int index, WorkspaceItem* item);
    void addItem(WorkspaceItem* item);
    int indexOf(const WorkspaceItem* item) const;
    // The first item with exactly this name (case-sensitive) and this leaf kind, or null.
    WorkspaceItem* findItem(const QString& name, bool leaf) const;
    // The folder reached by a "/"-separated path below this one, missing folders created.
    Folder* findOrCreateFolderPath(const QString& path);
    // Leaves below the folder, breadth-first: the folder's own first, then by levels.
    QList<WorkspaceItem*> descendantLeafItems() const;
    QList<Folder*> subFolders() const;

    // A new folder of this folder's kind, not placed anywhere yet.
    virtual ManagedObjectPtr createSubFolder() const;
    virtual QString newFolderName() const;

    QList<WorkspaceItem*> childItems() const override { return items(); }
    QString searchText() const override;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void workspaceItemInserted(int index, WorkspaceItem* item);
    void workspaceItemRemoved(WorkspaceItem* item);
    void workspaceItemMoved(int from, int to);

protected:
    // The entity of the folders createSubFolder makes.
    virtual QString subFolderEntityName() const { return QStringLiteral("Folder"); }
};
