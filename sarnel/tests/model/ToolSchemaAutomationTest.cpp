// The automation classes bind to the entities of the tool's own schema: every entity they
// are registered for makes an object of the class, and every member they read by name
// exists there.
#include "Entity.h"
#include "Model.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationModelClasses.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/GameParameter.h"
#include "ModelManager.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <memory>

namespace {

// Loads the tool's own schema into a model manager and tests the automation classes against a copy
// of the current model. One test makes an object from an entity and checks its class, the other
// looks up members by name. The order in the set-up matters: resources and class registration come
// before the manager exists, and the copy is taken after the load.
class ToolSchemaAutomationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The schema is loaded from a path starting with ":/", which Qt resolves among its
        // compiled-in resources, so these have to be initialised before the load.
        initSchemaResources();
        registerAutomationModelClasses();
        manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        ASSERT_NE(manager->currentModel(), nullptr);
        // The fixture's pointer takes over the copy, and the tests look up their entities there.
        model.reset(manager->createCurrentModelCopy());
        ASSERT_NE(model, nullptr);
    }

    std::unique_ptr<ModelManager> manager;
    // Declared after the manager, so the model copy is destroyed before the manager it came from.
    std::unique_ptr<Model> model;
};

} // namespace

TEST_F(ToolSchemaAutomationTest, RegisteredClassesMakeTheirEntitiesObjects)
{
    const struct
    {
        const char* entity;
        const QMetaObject* metaObject;
    } cases[] = {
        { "AutomationTrack", &AutomationTrack::staticMetaObject },
        { "AutomationCurve", &AutomationCurve::staticMetaObject },
        { "AutomationPoint", &AutomationPoint::staticMetaObject },
        { "GameParameter", &GameParameter::staticMetaObject },
    };
    for (const auto& c : cases) {
        Entity* entity = model->entity(QString::fromLatin1(c.entity));
        ASSERT_NE(entity, nullptr) << c.entity;
        ManagedObjectPtr object(entity->createInstance(QUuid::createUuid()));
        ASSERT_NE(object.data(), nullptr) << c.entity;
        // The comparison goes by class name along the inheritance chain. An entity bound to no
        // class of its own would yield an object that fails here.
        EXPECT_TRUE(object->inherits(c.metaObject->className())) << c.entity;
        object.reset();
    }
}

TEST_F(ToolSchemaAutomationTest, MembersReadByNameExist)
{
    const struct
    {
        const char* entity;
        const char* member;
        // Chooses the lookup below: "value" of AutomationPoint is sought among the properties,
        // "automationCurve" among the relationships.
        bool relationship;
    } cases[] = {
        { "AutomatableObject", "uiModulationDrawerVisible", false },
        { "AutomatableObject", "uiTriggerBehaviorDrawerVisible", false },
        { "AutomatableObject", "automationTracks", true },
        { "AutomatableObject", "modulators", true },
        { "AutomatableObject", "snapshotProperties", true },
        { "AutomationTrack", "nameOfPropertyBeingAutomated", false },
        { "AutomationTrack", "automationCurves", true },
        { "AutomationTrack", "audioTrack", true },
        { "AutomationTrack", "objectBeingAutomated", true },
        { "AutomationCurve", "automationPoints", true },
        { "AutomationCurve", "automationTrack", true },
        { "AutomationCurve", "parameter", true },
        { "AutomationPoint", "position", false },
        { "AutomationPoint", "value", false },
        { "AutomationPoint", "curveShape", false },
        { "AutomationPoint", "isSCurve", false },
        { "AutomationPoint", "automationCurve", true },
        { "AudioTrack", "uiAutomationTracksVisible", false },
        { "AudioTrack", "automationTracks", true },
        { "AudioTrack", "modules", true },
        { "Modulator", "nameOfPropertyBeingModulated", false },
        { "Modulator", "objectBeingModulated", true },
        { "Module", "audioTrack", true },
        { "Module", "parameter", true },
        { "Parameter", "name", false },
        { "GameParameter", "minimum", false },
        { "GameParameter", "maximum", false },
        { "MixerStrip", "color", false },
        { "MixerGroup", "name", false },
    };
    for (const auto& c : cases) {
        Entity* entity = model->entity(QString::fromLatin1(c.entity));
        // Fatal, because the lookup below calls through this pointer.
        ASSERT_NE(entity, nullptr) << c.entity;
        const int index
            = c.relationship ? entity->relationshipIndex(c.member) : entity->propertyIndex(c.member);
        // A negative index means that the entity has no such member. The check is not fatal, so
        // one run reports the missing members of the whole table together.
        EXPECT_GE(index, 0) << c.entity << "." << c.member;
    }
}
