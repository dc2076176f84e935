#pragma once

#include "../../tests/persistence/ProjectGraph.h"

#include "Model/NewObject.h"
#include "Model/Runtime/RuntimeAudioTrack.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "ObjectGraphBatch.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include <QTemporaryDir>

#include <memory>

// A new project whose data set runs a sound system, with an event twin, a game parameter and a
// track on an event mixer's master bus, all valid.
struct TwinBench
{
    TwinBench()
        : folder(std::make_unique<QTemporaryDir>())
        , project(std::make_unique<persistence_test::Project>(folder->path()))
    {
        system = new SoundSystem(project->dataSet);
        system->reinitialize();
        workspace = qobject_cast<Workspace*>(project->create(QStringLiteral("Workspace")));
        initializeNewObject(workspace);
        workspace->objectCreated();
        project->dataSet->setRootObject(workspace);
        project->dataSet->recoverSingletons();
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

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<persistence_test::Project> project;
    SoundSystem* system = nullptr;
    Workspace* workspace = nullptr;
    // Stands for the event: valid on its own, with no runtime object.
    std::unique_ptr<RuntimeObject> event;
    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeGroupTrack> track;
    std::unique_ptr<RuntimeGameParameter> parameter;
};
