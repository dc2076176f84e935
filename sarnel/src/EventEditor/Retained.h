#pragma once

#include "ManagedObjectPtr.h"

#include <QObject>
#include <QPointer>

// A typed pointer that holds one reference of the managed object it shows, as the editor's views
// and items keep the objects they show alive until they go; it reads null once the object is
// destroyed. Reading needs no complete type, so headers can hold one of a declared class.
template <typename T> class Retained
{
public:
    Retained() = default;
    explicit Retained(T* object) { reset(object); }
    void reset(T* object = nullptr)
    {
        mObject = object;
        mGuard = object;
        mHold = ManagedObjectPtr(object);
    }
    T* get() const { return mGuard ? mObject : nullptr; }
    T* operator->() const { return get(); }
    operator T*() const { return get(); } // NOLINT: used like a raw pointer

private:
    T* mObject = nullptr;
    QPointer<QObject> mGuard;
    ManagedObjectPtr mHold;
};
