#pragma once

#include "RuntimeStrip.h"

class RuntimeEvent;

// The twin of an event's master bus: a master bus of the event's own mixer that the event
// twin creates and assigns as the event's master track. It is valid exactly while its event
// twin is, and then pushes its settings into the bus already made; the runtime event takes
// the bus with it when it goes.
class RuntimeEventMasterBus : public RuntimeMasterBus
{
    Q_OBJECT
public:
    RuntimeEventMasterBus(const QUuid& id, QObject* owner);

    RuntimeObject* ownerOfEventMasterBus() const { return mOwnerOfEventMasterBus.target(); }
    // Called by the event twin as it builds: creates the master bus and makes it the event's
    // master track.
    void assignToEvent();

    RuntimeLinkTo<RuntimeEvent> mOwnerOfEventMasterBus;

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
};
