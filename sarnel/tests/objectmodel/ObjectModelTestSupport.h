#pragma once

#include "EditCommandGroup.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ModelReader.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <gtest/gtest.h>

#include <memory>

// Loads the test schema (tests/objectmodel/data/objects.model) into a fresh Model with a
// data set and a Workspace. Tear-down deletes the data set, then the model, whose tracker
// ends the program when a test leaked an object.
class ObjectModelTest : public ::testing::Test
{
public:
    static Model* loadModel(const char* fileName = "objects.model")
    {
        Model* model
            = ModelReader::readFile(QStringLiteral(OBJECTMODEL_TEST_DATA "/") + QLatin1String(fileName));
        if (model)
            model->finalize();
        return model;
    }

protected:
    void SetUp() override
    {
        model = loadModel();
        ASSERT_NE(model, nullptr);
        dataSet = new ManagedObjectDataSet(model);
        workspace = create("Workspace");
        ASSERT_NE(workspace.data(), nullptr);
    }

    void TearDown() override
    {
        ASSERT_FALSE(UndoManager::instance()->isMacroOpen()) << "a test left an undo macro open";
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

    // A folder linked under the workspace (in the graph).
    ManagedObjectPtr createFolder(const QString& name = QString()) const
    {
        ManagedObjectPtr folder = create("Folder");
        workspace->addRelationshipDestination("folders", folder.data());
        if (!name.isNull())
            folder->setPropertyValue("name", name);
        return folder;
    }

    ManagedObjectPtr createItem(ManagedObject* folder) const
    {
        ManagedObjectPtr item = create("Item");
        folder->addRelationshipDestination("items", item.data());
        return item;
    }

    UndoStack* stack() const { return dataSet->undoStack(); }

    static QList<ManagedObject*> stored(ManagedObject* object, const char* relationship)
    {
        return object->relationship(relationship)->destinations(false);
    }

    Model* model = nullptr;
    ManagedObjectDataSet* dataSet = nullptr;
    ManagedObjectPtr workspace;
};
