#pragma once

#include "Model/MixerBus.h"

#include <QSet>

// A bus that other buses route into. Its inputs are kept in the order group buses, return
// buses, input buses.
class MixerGroup : public MixerBus
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerGroup() = default;

    QList<MixerBus*> inputs() const { return relationshipDestinations<MixerBus>("input"); }
    // Routes the bus into this group at the index (undoable); refused like MixerBus::setOutput.
    bool insertInput(int index, MixerBus* bus, QString* error = nullptr);
    // Every bus below this group, at any depth.
    QSet<MixerBus*> allInputs() const;
    // The index at which a new bus of the kind of `bus` joins the inputs: after the last
    // input of its kind or of a kind ordered before it.
    int insertLimit(const MixerBus* bus) const;
    // The bus below this group whose full path is `path` (without "bus:/"), or null.
    MixerBus* findBus(const QString& path) const;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
};
