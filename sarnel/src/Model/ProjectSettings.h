#pragma once

#include "ManagedObject.h"

class Platform;

// The open project's settings that are never saved: the active platform, whose encoding
// settings and speaker format the tool uses while the user edits and auditions.
class ProjectSettings : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ProjectSettings() = default;

    Platform* activePlatform() const;
    void setActivePlatform(Platform* platform);

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void activePlatformChanged(Platform* platform);
};
