#pragma once

class RuntimeObject;

// Told about every validity change of the twins in whose watcher set it stands. Watchers add
// and remove themselves; the twins do not own them.
class RuntimeValidityWatcher
{
public:
    virtual ~RuntimeValidityWatcher() = default;
    // The twin the watcher works for.
    virtual RuntimeObject* owner() const = 0;
    virtual void validityChanged(RuntimeObject* twin) = 0;
};
