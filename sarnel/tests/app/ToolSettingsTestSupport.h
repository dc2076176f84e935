#pragma once

#include "Analytics.h"
#include "AudioSettings.h"
#include "EditorSettings.h"
#include "Entity.h"
#include "Framework/UserDataPath.h"
#include "ManagedProperty.h"
#include "MeteringSettings.h"
#include "MigrationServices.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectTestSupport.h"
#include "ToolSettingsClasses.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The tool's schema with its project and settings classes, registered before any test runs, so
// that a test that reaches the settings first (the about box does) still reads the whole schema.
class ToolSchemaRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initSchemaResources();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        registerToolSettingsClasses();
    }
};

inline ::testing::Environment* const sToolSchemaRegistration
    = ::testing::AddGlobalTestEnvironment(new ToolSchemaRegistration);

// The global settings objects of the tool's schema, with the settings file in a temporary
// per-user folder. Every property starts unset (at its schema default) in each test.
class ToolSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        registerMigrationServices();
        loadProjectModel();
        editor = EditorSettings::instance();
        audio = AudioSettings::instance();
        metering = MeteringSettings::instance();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(metering, nullptr);
        for (ManagedObject* object : { static_cast<ManagedObject*>(editor), static_cast<ManagedObject*>(audio),
                 static_cast<ManagedObject*>(metering) }) {
            for (ManagedProperty* property : object->properties())
                property->applyValue(QVariant());
        }
    }

    void TearDown() override
    {
        Analytics::instance()->enabled = false;
        Analytics::instance()->clientId = QUuid();
        Analytics::updateSession();
    }

public:
    // A second model manager that reads the settings file as the tool does when it starts.
    static std::unique_ptr<ModelManager> restartedManager()
    {
        auto manager = std::make_unique<ModelManager>();
        manager->load(QString::fromLatin1(ModelManager::DefaultModelFolder));
        return manager;
    }

    // The object of the global entity as a restarted tool reads it; null when the file had none.
    static ManagedObject* savedObject(const ModelManager& manager, const char* entityName)
    {
        Entity* entity = manager.currentModel()->entity(QString::fromLatin1(entityName));
        return entity ? entity->singletonInstance() : nullptr;
    }

protected:
    QTemporaryDir userData;
    EditorSettings* editor = nullptr;
    AudioSettings* audio = nullptr;
    MeteringSettings* metering = nullptr;
};
