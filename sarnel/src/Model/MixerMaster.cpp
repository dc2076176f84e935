/*
 * Answers the master bus's monitoring questions by passing them to the monitor controller of its
 * mixer, and holds no monitoring state itself.
 */
#include "MixerMaster.h"

#include "Model/Mixer.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/UiMonitorController.h"

Mixer* MixerMaster::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}

RuntimeStrip* MixerMaster::createRuntimeStrip()
{
    return new RuntimeMasterBus(id(), this);
}

bool MixerMaster::isMonitoringOn() const
{
    const Mixer* own = mixer();
    return own && own->monitorController()->isMonitoringOn();
}

void MixerMaster::setMonitoringOn(bool on)
{
    if (Mixer* own = mixer())
        own->monitorController()->setMonitoringOn(on);
}

bool MixerMaster::isMonitoringInactive() const
{
    const Mixer* own = mixer();
    // Without a mixer nothing can be muted or soloed, so this answers true where the other two
    // queries answer false.
    return !own || own->monitorController()->isMonitoringInactive();
}

bool MixerMaster::isRudeSoloed() const
{
    const Mixer* own = mixer();
    return own && own->monitorController()->isRudeSoloed();
}
