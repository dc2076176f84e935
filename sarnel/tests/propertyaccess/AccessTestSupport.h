#pragma once

#include "AccessTestObjects.h"
#include "../objectmodel/DataSetFixture.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "ModelReader.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char PROPERTYACCESS_TEST_DATA[];
}

// Loads tests/propertyaccess/data/access.model into a fresh Model with a data set and a
// Workspace; buses made by bus() are linked under the workspace, so they are in the graph.
class AccessTest : public DataSetFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            openWorkspace(readModel(QString::fromUtf8(zevo_test_paths::PROPERTYACCESS_TEST_DATA) + QStringLiteral("/access.model"))));
    }

    // A bus in the graph, kept alive by the fixture.
    TestBus* bus(const QString& name = QString())
    {
        ManagedObjectPtr object = create("TestBus");
        workspace->addRelationshipDestination("buses", object.data());
        if (!name.isNull())
            object->setPropertyValue("name", name);
        held.append(object);
        return static_cast<TestBus*>(object.data());
    }

    // A bus outside the graph.
    TestBus* looseBus()
    {
        ManagedObjectPtr object = create("TestBus");
        held.append(object);
        return static_cast<TestBus*>(object.data());
    }

    TestEffect* effect(ManagedObject* owner, const QString& kind)
    {
        ManagedObjectPtr object = create("TestEffect");
        object->setPropertyValue("kind", kind);
        owner->addRelationshipDestination("effects", object.data());
        held.append(object);
        return static_cast<TestEffect*>(object.data());
    }

};
