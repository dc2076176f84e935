#pragma once

#include "ManagedObject.h"

#include <QSet>

class MixerBus;
class MixerGroup;
class MixerMaster;
class MixerReturn;
class MixerStrip;
class MixerVCA;
class UiMixerView;
class UiMonitorController;

// The root of a project's mixing graph: the master bus with every bus below it, the VCAs,
// the snapshot list and the mixer views. Routing changes anywhere below the master reach it
// and are also reported once per event-loop pass.
class Mixer : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Mixer() = default;

    MixerMaster* masterBus() const;
    // Adds the bus as the mixer's master bus; an event mixer's set-up uses it.
    void setMasterBus(MixerMaster* bus);
    ManagedObject* workspace() const { return relationshipDestinations("workspace").value(0); }
    QList<MixerVCA*> vcas() const;
    int indexOfVca(const MixerVCA* vca) const;
    // Null for an index outside the list.
    MixerVCA* vcaAt(int index) const;
    // Every strip: below each group first its sub-groups' strips, then its input, group and
    // return buses; then the VCAs; the master bus last.
    QList<MixerStrip*> mixerStrips() const;
    QSet<MixerBus*> allBuses() const;
    QList<MixerReturn*> returnBuses() const;

    // A new group bus routed into `parent` (the master bus when null); an empty name gives
    // "New Group", "New Group 2", ... among the parent's groups.
    MixerGroup* createGroupBus(const QString& name, MixerGroup* parent = nullptr);
    MixerReturn* createReturnBus(const QString& name, MixerGroup* parent = nullptr);
    MixerVCA* createVca(const QString& name);
    void moveVca(int from, int to) { moveRelationshipDestination("vca", from, to); }
    QList<UiMixerView*> uiMixerViews() const;
    int indexOfUiMixerView(const UiMixerView* view) const;
    void addUiMixerView(UiMixerView* view);
    void insertUiMixerView(int index, UiMixerView* view);
    void moveUiMixerView(int from, int to) { moveRelationshipDestination("uiMixerView", from, to); }
    // "New Mixer View" while free, else "New Mixer View (2)", ...
    QString uniqueMixerViewName() const;
    // The solo and mute state of the desk, made on first use; never saved.
    UiMonitorController* monitorController() const;
    // A, B, ..., Z, AA, ... : the first letter name no return directly under the master uses.
    QString uniqueLetterReturnName() const;

    void initialized() override;
    void objectCreated() override;
    void enteredGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void handleRoutingChanged(ManagedRelationshipChangeEvent* event);
    void emitRoutingChangedCompressed();

signals:
    void busAdded(MixerBus* bus);
    void busRemoved(MixerBus* bus);
    void VCAAdded(MixerVCA* vca);
    void VCAInserted(int index, MixerVCA* vca);
    void VCARemoved(MixerVCA* vca);
    void VCAMoved(int from, int to);
    void uiMixerViewAdded(UiMixerView* view);
    void uiMixerViewInserted(int index, UiMixerView* view);
    void uiMixerViewRemoved(UiMixerView* view);
    void uiMixerViewMoved(int from, int to);
    void routingChanged(ManagedRelationshipChangeEvent* event);
    void routingChangedCompressed();

private:
    void followMasterBus();
    mutable UiMonitorController* mMonitorController = nullptr;
    template <typename Bus>
    Bus* createBus(
        const QString& entityName, const QString& name, const QString& defaultName, MixerGroup* parent);
};
