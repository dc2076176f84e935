#pragma once

#include "Model/MixerBus.h"

#include <QSet>

class RuntimeGroupBus;

// A bus that other buses route into. Its inputs are kept in the order group buses, return
// buses, input buses; its automatic input format is the widest of their output formats. It
// limits how many event instances play through it at once.
class MixerGroup : public MixerBus
{
    Q_OBJECT
    Q_PROPERTY(int maxInstances READ maxInstances WRITE setMaxInstances NOTIFY maxInstancesChanged)
    Q_PROPERTY(int instanceStealing READ instanceStealing WRITE setInstanceStealing NOTIFY instanceStealingChanged)
public:
    // How findInput and findInputByPath treat what they find or miss.
    enum LookupMode
    {
        AnyBus = 0,
        GroupBus = 1,
        ReturnBus = 2,
        GroupBusOrCreate = 3,
        ReturnBusOrCreate = 4
    };

    Q_INVOKABLE MixerGroup() = default;

    QList<MixerBus*> inputs() const { return relationshipDestinations<MixerBus>(QByteArrayLiteral("input")); }
    MixerBus* inputAt(int index) const { return inputs().value(index); }
    int indexOfInput(const MixerBus* bus) const { return inputs().indexOf(const_cast<MixerBus*>(bus)); }
    // The first input named exactly so, or null.
    MixerBus* inputNamed(const QString& name) const;
    // Routes the bus into this group at the index (undoable); refused like MixerBus::setOutput.
    bool insertInput(int index, MixerBus* bus, QString* error = nullptr);
    void moveInput(int from, int to) { moveRelationshipDestination("input", from, to); }
    // Every bus below this group, at any depth.
    QSet<MixerBus*> allInputs() const;
    // The events whose input buses route into this group, at any depth.
    QSet<ManagedObject*> routedEvents() const;
    // The index at which a new bus of the kind of `bus` joins the inputs: after the inputs of the
    // kinds ordered before it and those of its kind whose names (`nameCollator`) do not sort after its own;
    // counted among the other inputs, so that a listed bus moves there.
    int insertLimit(const MixerBus* bus) const;
    // The bus below this group whose full path is `path` (without "bus:/"), or null.
    MixerBus* findBus(const QString& path) const;
    // The input of that name as the mode asks, created below this group when the mode says so.
    MixerBus* findInput(const QString& name, int mode);
    // The same along a path of group names from this group down ("A/B/Reverb"); empty parts
    // are dropped, and the create modes make missing groups on the way.
    MixerBus* findInputByPath(const QString& path, int mode);

    // The bus path and every bus below the group.
    QSet<MixerStrip*> signalPath() const override;

    int maxInstances() const { return intPropertyValue(QByteArrayLiteral("maxInstances")); }
    int instanceStealing() const { return intPropertyValue(QByteArrayLiteral("instanceStealing")); }
    RuntimeGroupBus* runtimeGroupBus() const;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void enteredGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setMaxInstances(int count) { setPropertyValue("maxInstances", count); }
    void setInstanceStealing(int stealing) { setPropertyValue("instanceStealing", stealing); }
    void updateAutomaticInputFormat() override;
    // The group follows the bus's output format and routing; a loaded project lists its inputs
    // without announcing them, so each input calls this when it enters the graph.
    void followInput(MixerBus* bus);

signals:
    void maxInstancesChanged(int count);
    void instanceStealingChanged(int stealing);
    void inputAdded(MixerBus* bus);
    void inputInserted(int index, MixerBus* bus);
    void inputMoved(int from, int to);
    void inputRemoved(MixerBus* bus);

protected:
    RuntimeStrip* createRuntimeStrip() override;

private slots:
    void forwardRoutingChanged(ManagedRelationshipChangeEvent* event);

private:
    // An input whose removal is being reported, while the relationship may still list it.
    const MixerBus* mLeavingInput = nullptr;
};
