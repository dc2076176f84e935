#include "ProjectOf.h"

#include "Entity.h"
#include "Model.h"
#include "Model/Mixer.h"
#include "Workspace.h"

Workspace* projectWorkspaceOf(const ManagedObject* object)
{
    Entity* entity = object && object->model() ? object->model()->entity(QStringLiteral("Workspace")) : nullptr;
    if (!entity)
        return nullptr;
    // The project has one workspace.
    for (ManagedObject* instance : entity->instances(false)) {
        if (auto* workspace = qobject_cast<Workspace*>(instance))
            return workspace;
    }
    return nullptr;
}

Mixer* projectMixerOf(const ManagedObject* object)
{
    Workspace* workspace = projectWorkspaceOf(object);
    return workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
}
