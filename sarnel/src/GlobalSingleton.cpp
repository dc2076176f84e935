#include "GlobalSingleton.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "ModelManager.h"

ManagedObject* globalSingleton(const char* className)
{
    ModelManager* manager = ModelManager::instance();
    Model* model = manager->model(manager->currentModelName());
    Entity* entity = model ? model->entity(QString::fromLatin1(className)) : nullptr;
    if (!entity || !entity->isGlobal())
        return nullptr;
    ManagedObject* object = ManagedObjectFactory(model).singletonInstance(*entity);
    // A class that was not registered before the schema was read gives a plain object.
    return object && object->inherits(className) ? object : nullptr;
}
