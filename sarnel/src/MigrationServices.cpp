#include "MigrationServices.h"

#include "EncodingMethodMigrationPolicy.h"
#include "GlobalSettingsFiles.h"
#include "LightWeightMigrationPolicy.h"
#include "MigrationModel.h"
#include "MigrationStep.h"
#include "ModelManager.h"
#include "ObjectFileOperations.h"

void registerMigrationServices()
{
    static const bool sRegistered = [] {
        ModelManager::registerMigrationPolicyMetaObject(&LightWeightMigrationPolicy::staticMetaObject);
        ModelManager::registerMigrationPolicyMetaObject(&EncodingMethodMigrationPolicy::staticMetaObject);
        return true;
    }();
    Q_UNUSED(sRegistered)
    MigrationModel::setStepRunner(&runMigrationStep);
    ModelManager::setSerializationModelStamper(&stampSerializationModel);
    ModelManager::setSettingsHandlers(&loadGlobalSettingsFile, &writeGlobalSettingsFile);
}
