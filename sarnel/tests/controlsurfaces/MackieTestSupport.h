#pragma once

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "Entity.h"
#include "FakeMidiDevices.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "SurfaceTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// Two fake Mackie units, each a pair of open ports: unit i reads input i and writes output i.
class MackieUnitsTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        registerControlSurfaceClasses();
        project = openProject();
        Model* model = project->dataSet()->model();
        Entity* entity = model->entity(QStringLiteral("MidiControlSurfaceProtocol"));
        ASSERT_NE(entity, nullptr);
        for (int i = 0; i < 2; ++i) {
            objects.append(ManagedObjectPtr(ManagedObjectFactory(model).create(*entity, QUuid::createUuid())));
            auto* unit = qobject_cast<MidiControlSurfaceProtocol*>(objects.last().data());
            ASSERT_NE(unit, nullptr);
            unit->setPropertyValue("inputPort", i);
            unit->setPropertyValue("outputPort", i);
            ASSERT_TRUE(unit->isConnected());
            units.append(unit);
        }
    }

    void TearDown() override
    {
        // Surfaces are global objects and outlive the test: the units leave them and close
        // their ports, so no later reopening reaches the next test's devices.
        for (ControlSurface* surface : qAsConst(surfaces))
            surface->teardown();
        surfaces.clear();
        for (MidiControlSurfaceProtocol* unit : qAsConst(units)) {
            unit->setPropertyValue("inputPort", -1);
            unit->setPropertyValue("outputPort", -1);
            if (ControlSurface* surface = unit->relationshipDestinations<ControlSurface>("controlSurface").value(0))
                surface->removeRelationshipDestination("protocols", unit);
        }
        units.clear();
        objects.clear();
        WorkspaceWindowTest::TearDown();
    }

    // A surface of that kind and name over the units, with a new collection of the project.
    ControlSurface* makeSurface(const char* kind, const QString& name, const QList<MidiControlSurfaceProtocol*>& over)
    {
        Model* model = project->dataSet()->model();
        auto create = [&](const char* entityName) -> ManagedObject* {
            Entity* entity = model->entity(QString::fromLatin1(entityName));
            if (!entity)
                return nullptr;
            objects.append(ManagedObjectPtr(ManagedObjectFactory(model).create(*entity, QUuid::createUuid())));
            return objects.last().data();
        };
        auto* surface = qobject_cast<ControlSurface*>(create(kind));
        if (!surface)
            return nullptr;
        surface->setPropertyValue("name", name);
        for (MidiControlSurfaceProtocol* unit : over)
            surface->addRelationshipDestination("protocols", unit);
        ManagedObject* collection = create("ControlSurfaceCustomBindings");
        project->workspace()->addRelationshipDestination("customBindings", collection);
        surface->setCustomBindings(qobject_cast<ControlSurfaceCustomBindings*>(collection));
        surfaces.append(surface);
        return surface;
    }

    // Waits until the unit's output has written exactly `expected` after `before` bytes.
    bool wroteNext(int unit, int before, const QByteArray& expected)
    {
        static_cast<void>(QTest::qWaitFor([&] { return devices.written(unit).size() >= before + expected.size(); }, 2000));
        return devices.written(unit).mid(before) == expected;
    }

    // Waits until what the unit wrote after `before` bytes ends with `expected`.
    bool wroteEnding(int unit, int before, const QByteArray& expected, int timeout = 2000)
    {
        return QTest::qWaitFor([&] { return devices.written(unit).mid(before).endsWith(expected); }, timeout);
    }

    FakeMidiDevices devices{{QStringLiteral("In 1"), QStringLiteral("In 2")},
                            {QStringLiteral("Out 1"), QStringLiteral("Out 2")}};
    WorkspaceWindowController* project = nullptr;
    QList<ManagedObjectPtr> objects;
    QList<MidiControlSurfaceProtocol*> units;
    QList<ControlSurface*> surfaces;
};
