#pragma once

// A new project made in a test through the model, with helpers that add the events, folders
// and banks the build and export tests need.
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MasterBankFolder.h"
#include "Model/NewObject.h"
#include "ProjectTestSupport.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class BuildTestProject
{
public:
    BuildTestProject()
        : dataSet(std::make_unique<WorkspaceDataSet>())
        , workspace(dataSet->workspace())
    {
    }

    // A new object of the entity kept alive by the project.
    template <typename T> T* make(const char* entity)
    {
        ManagedObjectPtr made = createNewObject(workspace, QString::fromLatin1(entity));
        held.append(made);
        return qobject_cast<T*>(made.data());
    }

    // An event named `name` in the event folder at `folderPath` ("" for the top).
    Event* addEvent(const QString& folderPath, const QString& name)
    {
        auto* top = qobject_cast<Folder*>(workspace->masterEventFolder());
        Folder* folder = folderPath.isEmpty() ? top : top->findOrCreateFolderPath(folderPath);
        auto* event = make<Event>("Event");
        if (!event || !folder)
            return nullptr;
        event->setName(name);
        folder->addItem(event);
        return event;
    }

    Bank* addBank(const QString& name)
    {
        auto* bank = make<Bank>("Bank");
        if (!bank)
            return nullptr;
        bank->setName(name);
        qobject_cast<Folder*>(workspace->masterBankFolder())->addItem(bank);
        return bank;
    }

    MasterBankFolder* banks() const { return qobject_cast<MasterBankFolder*>(workspace->masterBankFolder()); }

    std::unique_ptr<WorkspaceDataSet> dataSet;
    Workspace* workspace;
    QList<ManagedObjectPtr> held;
};

// A test on a new project of its own, with a per-user folder of its own.
class BuildTestProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        project = std::make_unique<BuildTestProject>();
        ASSERT_NE(project->workspace, nullptr);
    }

    QTemporaryDir userData;
    std::unique_ptr<BuildTestProject> project;
};
