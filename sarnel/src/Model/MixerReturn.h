#pragma once

#include "Model/MixerBus.h"

// A bus fed by sends from other strips' effect chains.
class MixerReturn : public MixerBus
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerReturn() = default;

    QList<ManagedObject*> sendsIn() const { return relationshipDestinations("input"); }
    // The buses whose chains hold a send into this return.
    QList<MixerBus*> sendingStrips() const;
    // Points the send at this return (undoable). Refused, with the reason, when the bus
    // holding the send is this return or is fed by it.
    bool attachSend(ManagedObject* send, MixerBus* sendingBus, QString* error = nullptr);
};
