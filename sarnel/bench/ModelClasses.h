#pragma once

// The tool's schema resources and model classes, registered once for the benchmarks that make
// projects, before the shared model is read.

#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"

namespace ZevoBench {

inline void registerModelClasses()
{
    static const bool registered = [] {
        initSchemaResources();
        registerAutomationModelClasses();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        registerToolSettingsClasses();
        ModelManager::instance();
        return true;
    }();
    (void)registered;
}

} // namespace ZevoBench
