#include "SchemaResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initManagedObjectModelResource()
{
    Q_INIT_RESOURCE(ManagedObjectModel);
}

void initSchemaResources()
{
    initManagedObjectModelResource();
}
