#pragma once

#include <QtGlobal>

class ManagedObject;

// Add and drop one reference of a managed object; the object must not be null.
// Every retaining pointer and container of the tool goes through these two.
void retainManagedObject(void* object);
void releaseManagedObject(void* object);

// Retaining pointer to a managed object: holds one reference while it points to it.
class ManagedObjectPtr
{
public:
    ManagedObjectPtr() noexcept = default;
    ManagedObjectPtr(ManagedObject* object) // NOLINT: implicit by design, like a raw pointer
        : mObject(object)
    {
        if (mObject)
            retainManagedObject(mObject);
    }
    ManagedObjectPtr(const ManagedObjectPtr& other)
        : ManagedObjectPtr(other.mObject)
    {
    }
    ManagedObjectPtr(ManagedObjectPtr&& other) noexcept
        : mObject(other.mObject)
    {
        other.mObject = nullptr;
    }
    ~ManagedObjectPtr() { reset(); }

    ManagedObjectPtr& operator=(const ManagedObjectPtr& other)
    {
        if (other.mObject != mObject) {
            ManagedObject* previous = mObject;
            mObject = other.mObject;
            if (mObject)
                retainManagedObject(mObject);
            if (previous)
                releaseManagedObject(previous);
        }
        return *this;
    }
    ManagedObjectPtr& operator=(ManagedObjectPtr&& other) noexcept
    {
        if (this != &other) {
            ManagedObject* previous = mObject;
            mObject = other.mObject;
            other.mObject = nullptr;
            if (previous)
                releaseManagedObject(previous);
        }
        return *this;
    }
    ManagedObjectPtr& operator=(ManagedObject* object) { return *this = ManagedObjectPtr(object); }

    void reset()
    {
        ManagedObject* previous = mObject;
        mObject = nullptr;
        if (previous)
            releaseManagedObject(previous);
    }

    ManagedObject* data() const noexcept { return mObject; }
    ManagedObject* get() const noexcept { return mObject; }
    ManagedObject* operator->() const noexcept { return mObject; }
    ManagedObject& operator*() const noexcept { return *mObject; }
    operator ManagedObject*() const noexcept { return mObject; } // NOLINT: reads like a raw pointer

private:
    ManagedObject* mObject = nullptr;
};

Q_DECLARE_TYPEINFO(ManagedObjectPtr, Q_MOVABLE_TYPE);
