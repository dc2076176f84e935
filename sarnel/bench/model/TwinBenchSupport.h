#pragma once

#include "TwinBenchProject.h"

#include "Model/Runtime/RuntimeAudioTrack.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeStrip.h"

#include <memory>

// A new project whose data set runs a sound system, with an event twin, a game parameter and a
// track on an event mixer's master bus, all valid.
struct TwinBench : TwinBenchProject
{
    TwinBench()
    {
        event = std::make_unique<RuntimeObject>(workspace);
        bus = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), workspace, RuntimeBus::EventMixerBus);
        track = std::make_unique<RuntimeGroupTrack>(workspace);
        track->findLink("event")->setTarget(event.get());
        track->findLink("mixerStrip")->setTarget(bus.get());
        parameter = std::make_unique<RuntimeGameParameter>(QUuid::createUuid(), 0, workspace);
        parameter->setRange(0.0, 10.0);
        parameter->setOwner(event.get());
    }
    ~TwinBench()
    {
        parameter.reset();
        track.reset();
        bus.reset();
        event.reset();
        project.reset();
    }
    bool ready() { return system->runtime() && track->isValid() && parameter->isValid(); }

    // Stands for the event: valid on its own, with no runtime object.
    std::unique_ptr<RuntimeObject> event;
    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeGroupTrack> track;
    std::unique_ptr<RuntimeGameParameter> parameter;
};
