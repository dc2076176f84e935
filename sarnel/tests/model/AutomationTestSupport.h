/*
 * Builds the small model that the automation tests start from and gives them helpers to put curves
 * on it. SetUp opens the workspace, starts a sound system if the fixture asks for one, and then
 * adds the objects by relationship. A test calls automate for a property of the effect and
 * addCurve for a parameter on the resulting track, which adds its points in turn. The object
 * pointers are set anew by SetUp and do not own what they point to.
 */
#pragma once

#include "AutomationTestObjects.h"
#include "../objectmodel/DataSetFixture.h"
#include "Entity.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/GameParameter.h"
#include "ModelReader.h"
#include "SoundSystem.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zevo_test_paths {
extern const char MODEL_TEST_DATA[];
}

// Loads tests/model/data/automation.model with a data set, a workspace, a track with its
// strip, an effect shown on the track and two game parameters, all in the graph.
class AutomationTest : public DataSetFixture
{
protected:
    // The defaults let a test write `{ 10.0, 4.0f }` for a plain point with shape 0 and no
    // S-curve.
    struct PointSpec
    {
        double position;
        float value;
        float shape = 0.0f;
        bool sCurve = false;
    };

    void SetUp() override
    {
        // A fatal assertion leaves only the function it is in, so without this wrapper SetUp would
        // carry on with a workspace that failed to open.
        ASSERT_NO_FATAL_FAILURE(
            openWorkspace(readModel(QString::fromUtf8(zevo_test_paths::MODEL_TEST_DATA) + QStringLiteral("/automation.model"))));
        // Before the objects, so that their runtime twins follow it.
        if (runsSoundSystem()) {
            sound = new SoundSystem(dataSet);
            sound->reinitialize();
            ASSERT_NE(sound->runtime(), nullptr);
        }
        track = static_cast<TestTrack*>(add("TestTrack", workspace.data(), "tracks"));
        strip = static_cast<TestStrip*>(add("TestStrip", track, "bus"));
        effect = static_cast<TestEffect*>(add("TestEffect", workspace.data(), "effects"));
        track->addRelationshipDestination("effects", effect);
        first = static_cast<GameParameter*>(add("GameParameter", workspace.data(), "parameters"));
        second = static_cast<GameParameter*>(add("GameParameter", workspace.data(), "parameters"));
        ASSERT_TRUE(effect->isInGraph());
        ASSERT_TRUE(first->isInGraph());
    }

    // A sound system on the no-sound output for the data set, so that twins can become valid.
    virtual bool runsSoundSystem() const { return false; }
    SoundSystem* sound = nullptr;

    // Appending to `held` keeps the object alive beyond the relationship it was added to. Callers
    // cast the result with static_cast, so the entity name must match the type they cast to.
    ManagedObject* add(const char* entityName, ManagedObject* owner, const char* relationship)
    {
        ManagedObjectPtr object = create(entityName);
        owner->addRelationshipDestination(relationship, object.data());
        held.append(object);
        return object.data();
    }

    AutomationTrack* automate(const char* property)
    {
        AutomationTrack* automation = effect->createAutomationTrack(QString::fromLatin1(property));
        EXPECT_NE(automation, nullptr);
        return automation;
    }

    AutomationPoint* addPoint(AutomationCurve* curve, const PointSpec& spec)
    {
        ManagedObjectPtr object = create("AutomationPoint");
        auto* point = static_cast<AutomationPoint*>(object.data());
        point->setPosition(spec.position);
        point->setValue(spec.value);
        point->setCurveShape(spec.shape);
        point->setIsSCurve(spec.sCurve);
        curve->addAutomationPoint(point);
        return point;
    }

    // The curve is not put in `held`; once this returns, its links to the parameter and the track
    // keep it. Without points it contributes the descriptor's default.
    AutomationCurve* addCurve(
        AutomationTrack* automation, Parameter* parameter, std::initializer_list<PointSpec> points = {})
    {
        ManagedObjectPtr object = create("AutomationCurve");
        auto* curve = static_cast<AutomationCurve*>(object.data());
        curve->setParameterAndAutomationTrack(parameter, automation);
        for (const PointSpec& spec : points)
            addPoint(curve, spec);
        return curve;
    }

    TestTrack* track = nullptr;
    TestStrip* strip = nullptr;
    TestEffect* effect = nullptr;
    GameParameter* first = nullptr;
    GameParameter* second = nullptr;
};
