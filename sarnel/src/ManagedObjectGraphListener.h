#pragma once

class ManagedObject;

// Hears whether its object is connected to the object graph, without a connection of its own
// to the object's signal: an object's runtime twins (one or more for nearly every object of a
// project) each made one, an allocation and a search of the object's connection lists. The
// object tells its listeners, in the order they were added, right before it emits
// isConnectedToGraphChanged; a listener added meanwhile hears the next change, one removed
// meanwhile no longer hears this one.
class ManagedObjectGraphListener
{
public:
    virtual void connectedToGraphChanged() = 0;

    ManagedObject* graphSource() const { return mGraphSource; }

protected:
    ManagedObjectGraphListener() = default;
    ~ManagedObjectGraphListener() = default;
    ManagedObjectGraphListener(const ManagedObjectGraphListener&) = delete;
    ManagedObjectGraphListener& operator=(const ManagedObjectGraphListener&) = delete;

private:
    friend class ManagedObject;
    ManagedObject* mGraphSource = nullptr;
    ManagedObjectGraphListener* mNextGraphListener = nullptr;
};
