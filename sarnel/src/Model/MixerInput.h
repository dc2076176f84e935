#pragma once

#include "Model/MixerBus.h"

// The input bus of an event: the event's sound enters the mixer here.
class MixerInput : public MixerBus
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerInput() = default;
};
