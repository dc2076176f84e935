#pragma once

#include "../persistence/PersistenceTestSupport.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "SoundSystem.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "Workspace.h"

// An open project of the tool's own schema with the project tree's classes registered.
class ProjectModelTest : public persistence_test::PersistenceTest
{
protected:
    void SetUp() override
    {
        // Before the shared model is read, so that its entities bind to the classes.
        registerWorkspaceModelClasses();
        persistence_test::PersistenceTest::SetUp();
        project = std::make_unique<persistence_test::Project>(projectFolder());
    }

    void TearDown() override { project.reset(); }

    // A brand-new object: required parts completed and its new-object set-up run.
    template <typename T = ManagedObject> T* createNew(const char* entityName)
    {
        ManagedObject* object = project->create(QString::fromLatin1(entityName));
        EXPECT_NE(object, nullptr) << entityName;
        if (!object)
            return nullptr;
        initializeNewObject(object);
        object->objectCreated();
        return qobject_cast<T*>(object);
    }

    // A new project's root in the data set, so that its mixer is part of the object graph
    // and its buses hear of their graph membership; the project mixer, or null.
    Mixer* openProjectMixer()
    {
        auto* workspace = createNew<Workspace>("Workspace");
        if (!workspace)
            return nullptr;
        project->dataSet->setRootObject(workspace);
        if (!project->dataSet->recoverSingletons())
            return nullptr;
        return qobject_cast<Mixer*>(workspace->mixer());
    }

    std::unique_ptr<persistence_test::Project> project;
};


// The mixer of an open new project, with its master bus; edits go through one undo step
// each, and objects a test makes stay alive until it ends.
class ProjectMixerTest : public ProjectModelTest
{
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        // Before the project's objects, so that their runtime twins follow it.
        if (runsSoundSystem()) {
            sound = new SoundSystem(project->dataSet);
            sound->reinitialize();
            ASSERT_NE(sound->runtime(), nullptr);
        }
        mixer = openProjectMixer();
        ASSERT_NE(mixer, nullptr);
        master = mixer->masterBus();
        ASSERT_NE(master, nullptr);
        workspace = qobject_cast<Workspace*>(project->dataSet->rootObject());
        ASSERT_NE(workspace, nullptr);
    }

    void TearDown() override
    {
        held.clear();
        ProjectModelTest::TearDown();
    }

    // One undo step.
    template <typename Edit> void edit(Edit&& change)
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        change();
    }

    // A new object of the entity, kept until the test ends; `place` as for createNewObject.
    template <typename T>
    T* make(const char* entityName, const std::function<void(ManagedObject*)>& place = nullptr)
    {
        ManagedObjectPtr made = createNewObject(mixer, QString::fromLatin1(entityName), place);
        held.append(made);
        T* typed = qobject_cast<T*>(made.data());
        EXPECT_NE(typed, nullptr) << entityName;
        return typed;
    }

    // A sound system on the no-sound output for the project, so that twins can become valid.
    virtual bool runsSoundSystem() const { return false; }

    Mixer* mixer = nullptr;
    SoundSystem* sound = nullptr;
    MixerMaster* master = nullptr;
    Workspace* workspace = nullptr;
    QList<ManagedObjectPtr> held;
};
