#pragma once

#include "RuntimeStrip.h"

// The twin of an event's master bus: a group bus linked to the event's twin while attached.
class RuntimeEventMasterBus : public RuntimeGroupBus
{
    Q_OBJECT
public:
    RuntimeEventMasterBus(const QUuid& id, QObject* owner)
        : RuntimeGroupBus(id, owner)
    {
        // The event's master track has no output of its own.
        removeLink("output");
        registerLink("ownerOfEventMasterBus", mOwnerOfEventMasterBus);
    }

    RuntimeObject* ownerOfEventMasterBus() const { return mOwnerOfEventMasterBus.target(); }

    RuntimeLinkTo<RuntimeObject> mOwnerOfEventMasterBus;
};
