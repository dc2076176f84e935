#pragma once

class ManagedObject;
class Mixer;
class Workspace;

// The project workspace of the object's model, or null.
Workspace* projectWorkspaceOf(const ManagedObject* object);
// The project mixer of the object's model, or null.
Mixer* projectMixerOf(const ManagedObject* object);
