#pragma once

#include "Browser/ManagedObjectBrowserController.h"
#include "Browser/ManagedObjectFilterDelegate.h"

class Event;
class QMenu;
class Tag;

// The search of the tags pane: an event row is judged by its tag's row, so a search shows the
// matching tags with all their events.
class TagFilterDelegate : public ManagedObjectFilterDelegate
{
    Q_OBJECT
public:
    using ManagedObjectFilterDelegate::ManagedObjectFilterDelegate;
    bool acceptsIndex(const QModelIndex& index) const override;
};

// The "Tags" pane: every tag of the project with the events that carry it below it. Creates,
// renames, reorders, sorts and deletes tags, tags events by drops of events onto tags or of
// tags onto events, and takes tags off events. Its rows follow the workspace's and the tags'
// signals.
class TagBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    TagBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);

    ManagedObject* rootObject() const override;
    Tag* tagForIndex(const QModelIndex& index) const;
    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override;

public slots:
    void insertTagToWorkspace(int index, Tag* tag);
    void removeTagFromWorkspace(Tag* tag);
    void moveTagInWorkspace(int from, int to);
    void insertEventToTag(int index, ManagedObject* event);
    void removeEventFromTag(ManagedObject* event);
    void moveEventInTag(int from, int to);
    void updateNameForEvent();
    void newTag();
    void deleteTags();
    void removeTagsFromEvents();
    void sortByName();
    void updateWorkspaceItemSourceControlStatus(const QList<ManagedObject*>& objects);

protected:
    void showContextMenu(QContextMenuEvent* event) override;
    // Adds the Delete of selected tags, as their menu's entry deletes them.
    void registerEditCommands() override;

private:
    void insertEventRow(ManagedObject* event, const QModelIndex& tagRow, int index);
    void emitRowChanged(const QModelIndex& index);
    QString senderActionText(const QString& fallback) const;
};

// The drag format of the tags pane's own rows.
QString tagBrowserDragFormat();
