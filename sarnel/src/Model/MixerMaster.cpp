#include "MixerMaster.h"

#include "Model/Mixer.h"

Mixer* MixerMaster::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}
