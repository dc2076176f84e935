#pragma once

#include <QUuid>

class Entity;
class ManagedObject;
class Model;

// Creates objects and singletons for model classes, settings classes and commands.
// Objects are returned unretained; the caller takes the first reference.
class ManagedObjectFactory
{
public:
    // Completes a singleton created on demand (undo suppressed, new-object completion and
    // the set-up hook). Installed by the managed object model.
    using NewObjectCompleter = void (*)(ManagedObject* object);

    explicit ManagedObjectFactory(Model* model)
        : mModel(model)
    {
    }

    Model* model() const { return mModel; }

    ManagedObject* create(Entity& entity, const QUuid& id) const;
    // The entity's instance, created with a new id when missing; null when it cannot be made.
    ManagedObject* singletonInstance(Entity& entity) const;

    static void setNewObjectCompleter(NewObjectCompleter completer);

private:
    Model* mModel;
};
