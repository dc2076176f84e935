#pragma once

class ManagedObject;

// The object of a global entity named after a class, in the model manager's current model;
// created and completed on first use. Null when the schema has no such entity.
ManagedObject* globalSingleton(const char* className);

template <typename T> T* singletonInstance()
{
    return static_cast<T*>(globalSingleton(T::staticMetaObject.className()));
}
