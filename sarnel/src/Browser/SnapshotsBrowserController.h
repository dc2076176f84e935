#pragma once

#include "Browser/SourceControlItemDelegate.h"
#include "Browser/WorkspaceBrowserController.h"

class QMenu;

// The rows of the snapshots pane: snapshots from the view's left edge without indentation,
// groups in a light 12-pixel font without icon.
class SnapshotsBrowserItemDelegate : public SourceControlItemDelegate
{
    Q_OBJECT
public:
    using SourceControlItemDelegate::SourceControlItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The "Snapshots" pane: the project's snapshot list with its groups and snapshots, each badged
// with its behaviour. Creates overriding or blending snapshots and groups, reorders them by drag
// and drop (only snapshots go onto rows) and sets their behaviour.
class SnapshotsBrowserController : public WorkspaceBrowserController
{
    Q_OBJECT
public:
    SnapshotsBrowserController(BrowserWidget* browser, Folder* rootFolder, QObject* parent = nullptr);

    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

public slots:
    // The two kinds of new snapshot in a menu just above the sending widget (above the browser
    // widget without a sender).
    void newSnapshot();

protected:
    void showContextMenu(QContextMenuEvent* event) override;
};

QString snapshotsBrowserDragFormat();
