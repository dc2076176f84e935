#include "MixerBusPanner.h"

#include "Model/MixerBus.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeEffect.h"

MixerBus* MixerBusPanner::bus() const
{
    return relationshipDestinations<MixerBus>("bus").value(0);
}

int MixerBusPanner::computeOutputFormat() const
{
    // Exactly the project's master: an event's master bus derives its format like any bus.
    const MixerBus* own = bus();
    if (own && own->metaObject() == &MixerMaster::staticMetaObject)
        return Surround;
    if (isOutputFormatOverridden())
        return overridingOutputFormat();
    const int format = inputFormat();
    return format >= Surround ? int(Surround) : format;
}

void MixerBusPanner::initialized()
{
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeBusPanner(id(), this));
}
