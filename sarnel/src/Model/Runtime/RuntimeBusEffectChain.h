#pragma once

#include "RuntimeObject.h"

// The twin that places a bus's effects before or after the bus's fader. Stand-in: it keeps
// its link "bus" and places nothing yet.
class RuntimeBusEffectChain : public RuntimeObject
{
public:
    explicit RuntimeBusEffectChain(QObject* parent)
        : RuntimeObject(parent)
    {
        registerLink("bus", mBus);
    }

    RuntimeLinkTo<RuntimeObject> mBus;
};
