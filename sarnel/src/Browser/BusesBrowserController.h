#pragma once

#include "Browser/ManagedObjectBrowserController.h"
#include "Browser/WorkspaceBrowserController.h"
#include "ManagedObjectPtr.h"

class Mixer;
class MixerBus;
class MixerGroup;
class MixerMaster;
class MixerReturn;
class QMenu;

// The "Routing" pane: the project mixer's buses below the master bus, each group with the
// buses routed into it (groups, then returns, then event inputs). Creates group and return
// buses, reroutes buses by drops and from its menu (merging same-named groups, renaming,
// replacing or skipping same-named returns), sorts them and drags them out.
class BusesBrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    using MoveOutcome = WorkspaceBrowserController::MoveResult;

    BusesBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
    ~BusesBrowserController() override;

    ManagedObject* rootObject() const override;
    MixerMaster* masterBus() const;
    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    MoveOutcome rerouteBus(MixerBus* bus, MixerGroup* target, int row);
    MoveOutcome rerouteReturnBus(MixerReturn* bus, MixerGroup* target, int row);
    MoveOutcome confirmGroupMerge(MixerGroup* existing);
    MoveOutcome mergeGroupBuses(MixerGroup* source, MixerGroup* destination, bool* emptied = nullptr);
    // Appends (row -1) or inserts the bus, clamped into the run of its kind.
    static void putIntoGroup(MixerGroup* group, MixerBus* bus, int row);
    static void makeNameUniqueAmongSiblings(MixerBus* bus);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override;

public slots:
    void insertInputToGroup(int index, MixerBus* bus);
    void removeInputFromGroup(MixerBus* bus);
    void moveInputInGroup(int from, int to);
    void updateBusNameForMixerBus();
    void rerouteIntoNewGroupBus();
    void rerouteIntoExistingGroupBus();
    void mergeOrReplaceMixerBus(const QModelIndex& edited, const QModelIndex& existing);
    void sortBuses();
    void updateBusesSourceControlStatus(const QList<ManagedObject*>& objects);

protected:
    void showContextMenu(QContextMenuEvent* event) override;

private:
    void watchBus(MixerBus* bus);
    void unwatchBus(MixerBus* bus);
    void buildRows(MixerGroup* group, const QModelIndex& index);
    void insertBusRow(MixerBus* bus, int row, const QModelIndex& parent);
    QModelIndex rowOfGroup(const QObject* group) const;
    QList<MixerBus*> selectedBuses() const;
    int addRerouteTargets(QMenu* menu, MixerGroup* group, const QList<MixerBus*>& selected);

    ManagedObjectPtr mMixer;
};

QString busesBrowserDragFormat();
