#include "RuntimeEventMasterBus.h"

#include "RuntimeEvent.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeEventMasterBus::RuntimeEventMasterBus(const QUuid& id, QObject* owner)
    : RuntimeMasterBus(id, owner, EventMixerBus)
{
    registerLink("ownerOfEventMasterBus", mOwnerOfEventMasterBus);
}

void RuntimeEventMasterBus::assignToEvent()
{
    if (Zevo::Manager* runtime = runtimeManager())
        LOG_ZEVO_ERROR(runtime->createMasterBus(QUuid_toZevoGuid(id()), type() == MixerBus, &mMasterBusHandle));
    if (RuntimeEvent* owner = mOwnerOfEventMasterBus.get())
        LOG_ZEVO_ERROR(owner->eventHandle().assignMasterTrack(masterBusHandle()));
}

// Only the event counts: the bus has no output of its own.
bool RuntimeEventMasterBus::computeValidity()
{
    return mOwnerOfEventMasterBus.isValid();
}

// The bus exists already; only its settings are pushed.
void RuntimeEventMasterBus::createRuntime(Zevo::Manager* runtime)
{
    pushPolyphony();
    RuntimeBus::createRuntime(runtime);
}

// The runtime event releases the bus with itself.
void RuntimeEventMasterBus::destroyRuntime()
{
    RuntimeBus::destroyRuntime();
}
