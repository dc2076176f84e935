#pragma once

#include "Model/MixerBus.h"

class MixerSend;

// A bus fed by sends from other strips' effect chains. Its automatic input format is the
// widest of its sends' output formats.
class MixerReturn : public MixerBus
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerReturn() = default;

    QSet<MixerSend*> inputs() const;
    QList<ManagedObject*> sendsIn() const { return relationshipDestinations("input"); }
    // The buses whose chains hold a send into this return.
    QList<MixerBus*> sendingStrips() const;
    // Points the send at this return (undoable). Refused, with the reason, when the bus
    // holding the send is this return or is fed by it.
    bool attachSend(ManagedObject* send, MixerBus* sendingBus, QString* error = nullptr);
    // Adds the send to the return's inputs (undoable); the send's return changes with it.
    void addInput(MixerSend* send);

    bool isMissing() const override { return name().isEmpty(); }

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void updateAutomaticInputFormat() override;

protected:
    RuntimeStrip* createRuntimeStrip() override;

private:
    // A send whose removal is being reported, while the relationship may still list it.
    const MixerSend* mLeavingSend = nullptr;
};
