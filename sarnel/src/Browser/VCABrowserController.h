#pragma once

#include "Browser/ManagedObjectBrowserController.h"
#include "ManagedObjectPtr.h"

#include <QMap>

class MixerMaster;
class MixerStrip;
class MixerVCA;
class QMenu;

// The "VCAs" pane: the project mixer's VCAs with the strips each controls below it. Creates
// VCAs, assigns strips and events to a VCA by drops (Ctrl keeps their other VCAs), reorders
// and sorts VCAs, removes strips from VCAs and deletes VCAs.
class VCABrowserController : public ManagedObjectBrowserController
{
    Q_OBJECT
public:
    VCABrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
    ~VCABrowserController() override;

    ManagedObject* rootObject() const override;
    MixerMaster* masterBus() const;
    // Every selected (strip, VCA) pair of a strip row and the VCA row above it.
    QList<QPair<MixerStrip*, MixerVCA*>> selectedSlaveMasters() const;
    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

    void registerEditCommands() override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override;

public slots:
    void insertVCAToMixer(int index, MixerVCA* vca);
    void removeVCAFromMixer(MixerVCA* vca);
    void moveVCAInMixer(int from, int to);
    void addSlaveToVCA(MixerStrip* strip);
    void removeSlaveFromVCA(MixerStrip* strip);
    void moveSlaveInVCA(int from, int to);
    void updateNameForStrip(const QString& name);
    void sortVCAs();

protected:
    void showContextMenu(QContextMenuEvent* event) override;

private:
    void insertVcaRow(MixerVCA* vca, int row, const QModelIndex& parent);
    QModelIndex vcaRow(const MixerVCA* vca) const;
    QModelIndex slaveRow(const MixerStrip* strip, const MixerVCA* vca) const;
    void emitChanged(const QModelIndex& index);

    ManagedObjectPtr mMixer;
};

QString vcaBrowserDragFormat();
