#include "MigrationResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
void initMigrationResources()
{
    Q_INIT_RESOURCE(MigrationModels);
    Q_INIT_RESOURCE(LegacyModels);
}
