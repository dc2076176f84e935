#pragma once

#include "../../tests/persistence/ProjectGraph.h"

#include "Model/NewObject.h"
#include "ObjectGraphBatch.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include <QTemporaryDir>

#include <memory>

// A new project in a temporary folder whose data set runs a sound system, for benchmarks of
// runtime twins made below its workspace.
struct TwinBenchProject
{
    TwinBenchProject()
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
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<persistence_test::Project> project;
    SoundSystem* system = nullptr;
    Workspace* workspace = nullptr;
};
