#pragma once

#include "RuntimeStrip.h"

// The twin of an event's master bus: a group bus linked to the event's twin while attached.
class RuntimeEventMasterBus : public RuntimeGroupBus
{
    Q_OBJECT
public:
    using RuntimeGroupBus::RuntimeGroupBus;

    RuntimeObject* ownerOfEventMasterBus() const { return linkTarget("ownerOfEventMasterBus"); }
};
