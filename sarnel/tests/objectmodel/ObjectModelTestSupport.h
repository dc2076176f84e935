#pragma once

#include "DataSetFixture.h"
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

namespace zevo_test_paths {
extern const char OBJECTMODEL_TEST_DATA[];
}

// Loads the test schema (tests/objectmodel/data/objects.model) into a fresh Model with a
// data set and a Workspace. Tear-down deletes the data set, then the model, whose tracker
// ends the program when a test leaked an object.
class ObjectModelTest : public DataSetFixture
{
public:
    static Model* loadModel(const char* fileName = "objects.model")
    {
        return readModel(QString::fromUtf8(zevo_test_paths::OBJECTMODEL_TEST_DATA) + QLatin1Char('/') + QLatin1String(fileName));
    }

protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openWorkspace(loadModel())); }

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

    static QList<ManagedObject*> stored(ManagedObject* object, const char* relationship)
    {
        return object->relationship(relationship)->destinations(false);
    }
};
