#pragma once

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectPtr.h"
#include "Model.h"
#include "ModelReader.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

// A test schema read into a fresh Model, a data set on it and a Workspace object. Objects a
// test keeps alive go in `held`. Tear-down fails a test that left an undo macro open, then
// drops the held objects, the workspace, the data set and the model, in that order.
class DataSetFixture : public ::testing::Test
{
public:
    // Reads and finalises a schema file; null when it cannot be read.
    static Model* readModel(const QString& path)
    {
        Model* read = ModelReader::readFile(path);
        if (read)
            read->finalize();
        return read;
    }

protected:
    // Takes the model, makes the data set and the workspace. Call through ASSERT_NO_FATAL_FAILURE.
    void openWorkspace(Model* loaded)
    {
        model = loaded;
        ASSERT_NE(model, nullptr);
        dataSet = new ManagedObjectDataSet(model);
        workspace = create("Workspace");
        ASSERT_NE(workspace.data(), nullptr);
    }

    void TearDown() override
    {
        ASSERT_FALSE(UndoManager::instance()->isMacroOpen()) << "a test left an undo macro open";
        held.clear();
        workspace.reset();
        delete dataSet;
        dataSet = nullptr;
        delete model;
        model = nullptr;
    }

    Entity* entity(const char* name) const { return model->entity(QString::fromLatin1(name)); }

    ManagedObjectPtr create(const char* entityName) const
    {
        Entity* e = entity(entityName);
        return e ? ManagedObjectPtr(e->createInstance(QUuid::createUuid())) : ManagedObjectPtr();
    }

    UndoStack* stack() const { return dataSet->undoStack(); }

    Model* model = nullptr;
    ManagedObjectDataSet* dataSet = nullptr;
    ManagedObjectPtr workspace;
    QList<ManagedObjectPtr> held;
};
