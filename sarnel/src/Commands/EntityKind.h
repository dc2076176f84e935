#pragma once

class ManagedObject;

// The object's entity is the named one or derives from it. Some kinds (profiler folders,
// sessions and tracks) have no class of their own, so only their entity tells what they are.
bool isOfEntity(const ManagedObject* object, const char* entity);
// The object's entity is the named one itself.
bool isExactlyOfEntity(const ManagedObject* object, const char* entity);
