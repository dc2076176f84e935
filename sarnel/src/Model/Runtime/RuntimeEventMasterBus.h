#pragma once

#include "RuntimeStrip.h"

// The twin of an event's master bus: a master bus of the event's own mixer, linked to the
// event's twin while attached.
class RuntimeEventMasterBus : public RuntimeMasterBus
{
    Q_OBJECT
public:
    RuntimeEventMasterBus(const QUuid& id, QObject* owner)
        : RuntimeMasterBus(id, owner, EventMixerBus)
    {
        registerLink("ownerOfEventMasterBus", mOwnerOfEventMasterBus);
    }

    RuntimeObject* ownerOfEventMasterBus() const { return mOwnerOfEventMasterBus.target(); }

    RuntimeLinkTo<RuntimeObject> mOwnerOfEventMasterBus;
};
