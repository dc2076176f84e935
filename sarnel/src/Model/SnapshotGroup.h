#pragma once

#include "Model/Folder.h"

class Mixer;
class Snapshot;

// A folder of the snapshot tree. Gaining or losing an item renumbers the project's snapshot
// priorities.
class SnapshotGroup : public Folder
{
    Q_OBJECT
public:
    Q_INVOKABLE SnapshotGroup() = default;

    // Every snapshot below the folder, sub-folders included.
    QList<Snapshot*> allSnapshots() const;

    QString newFolderName() const override { return QStringLiteral("New Group"); }

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    QString subFolderEntityName() const override { return QStringLiteral("SnapshotGroup"); }
    // The project's snapshot list renumbers the priorities.
    void updateListPriorities();
};

// The root of the snapshot tree, below the project mixer. Its order sets the snapshots'
// runtime priorities: the bottom item gets the lowest number.
class SnapshotList : public SnapshotGroup
{
    Q_OBJECT
public:
    Q_INVOKABLE SnapshotList() = default;

    Mixer* mixer() const;
    // Walks the list's items from the bottom up: each snapshot gets its own number; a group
    // gives its Override snapshots one number, then its Blend snapshots the next. Sub-groups
    // of a group are not visited.
    void updateSnapshotPriorities();

    // A loaded list announces no items: it numbers its snapshots as it joins the graph.
    void enteredGraph() override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;
};
