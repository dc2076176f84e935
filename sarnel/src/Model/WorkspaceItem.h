#pragma once

#include "ManagedObject.h"

#include <QPointer>

class Folder;

// A named node of a browser tree. Each item belongs to one folder; the master folders are
// the roots. The item caches its folder path and the text the browsers search in.
class WorkspaceItem : public ManagedObject
{
    Q_OBJECT
public:
    QString name() const { return stringPropertyValue("name"); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    // Null for a root.
    Folder* folder() const;
    // -1 without a folder.
    int indexInFolder() const;
    // True unless the item holds workspace items of its own.
    bool isLeafItem() const;
    WorkspaceItem* rootItem() const;
    // The folders above the item, topmost first, the root excluded.
    QList<Folder*> ancestorFolders() const;
    // A name for `item` that no sibling of its kind below this item uses; the sibling holding
    // its current name (compared without letter case) goes to `conflicting`.
    QString uniqueName(const WorkspaceItem* item, WorkspaceItem** conflicting = nullptr) const;

    QString path() const { return mPath; }
    QString searchPath() const { return mSearchPath; }

    virtual QList<WorkspaceItem*> childItems() const = 0;
    virtual void insertedIntoFolder() { }
    virtual QString searchText() const = 0;

    QHash<QString, QVariant> extraAttributes() const override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);
    void pathChanged(const QString& path);
    void searchPathChanged(const QString& searchPath);

protected slots:
    void updateCachedSearchPath();

private slots:
    void emitPathChanged();

private:
    void updatePath();
    void stopFollowingFolder();

    QString mPath;
    QString mSearchPath;
    // The folder whose name and path changes this item follows, and those two connections: an
    // item has one folder, so the connections are kept rather than searched for in the folder's
    // list of receivers, which holds one entry per item it contains.
    QPointer<QObject> mFollowedFolder;
    QMetaObject::Connection mFolderNameConnection;
    QMetaObject::Connection mFolderPathConnection;
};
