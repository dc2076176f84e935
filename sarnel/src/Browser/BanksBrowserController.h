#pragma once

#include "Browser/WorkspaceBrowserController.h"

#include <QMultiMap>

class Bank;
class Command;
class QMenu;

// The "Banks" pane: the bank tree below the master bank folder, each bank with its audio table
// and its events. Creates banks and folders, gives a bank its audio table, builds the chosen
// banks for the active platform and assigns events to banks by drops (Ctrl adds instead of
// moving).
class BanksBrowserController : public WorkspaceBrowserController
{
    Q_OBJECT
public:
    BanksBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);

    // The bank of the row, or of the bank row above an event row; null otherwise.
    Bank* bankForIndex(const QModelIndex& index) const;
    // One entry per selected event row under a bank: (event, that bank).
    QMultiMap<ManagedObject*, ManagedObject*> selectedEventsWithBanks() const;
    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    void registerEditCommands() override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

public slots:
    void addAudioTable();
    void buildBanks();

protected:
    void showContextMenu(QContextMenuEvent* event) override;
    bool acceptsItem(const WorkspaceItem* item) const override;

private:
    // Empties the shared selection, then runs the command when it can.
    void runFromFooter(Command* command);
};

// The drag format of the banks pane's own rows.
QString banksBrowserDragFormat();
