#include "ProjectOf.h"

#include "AudioBin/ModelHelpers.h"
#include "Model/Mixer.h"
#include "Workspace.h"

Workspace* projectWorkspaceOf(const ManagedObject* object)
{
    return object ? existingSingletonInstance<Workspace>(object->model()) : nullptr;
}

Mixer* projectMixerOf(const ManagedObject* object)
{
    Workspace* workspace = projectWorkspaceOf(object);
    return workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
}
