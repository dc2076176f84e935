#include "MixerMaster.h"

#include "Model/Mixer.h"
#include "Model/Runtime/RuntimeStrip.h"

Mixer* MixerMaster::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}

RuntimeStrip* MixerMaster::createRuntimeStrip()
{
    return new RuntimeMasterBus(id(), this);
}
