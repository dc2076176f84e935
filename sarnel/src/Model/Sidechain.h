#pragma once

#include "Model/MixerEffect.h"

class RuntimeSidechain;

// An effect that taps the signal at its place in a chain and feeds it to targets elsewhere:
// effects that listen to another bus, and sidechain modulators.
class Sidechain : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE Sidechain() = default;

    QSet<ManagedObject*> targets() const { return relationshipDestinationSet<ManagedObject>("targets"); }
    void addTarget(ManagedObject* target) { addRelationshipDestination("targets", target); }
    void removeTarget(ManagedObject* target) { removeRelationshipDestination("targets", target); }
    // Monitoring solo of the runtime sidechain; not stored.
    void setSolo(bool solo);
    RuntimeSidechain* runtimeSidechain() const;

    QString uiName() const override { return QStringLiteral("Sidechain"); }

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
};
