#pragma once

#include "RuntimeObject.h"

// The twin of an event track: no runtime object of its own; it passes its event twin's
// validity on to what links to it.
class RuntimeAudioTrack : public RuntimeObject
{
    Q_OBJECT
public:
    explicit RuntimeAudioTrack(QObject* parent)
        : RuntimeObject(parent)
    {
        registerLink("event", mEvent);
    }

    RuntimeLinkTo<RuntimeObject> mEvent;
};

// The twin of an event's group or master track: valid while its event's twin and its bus's
// twin are, so everything on the track waits for the track's bus.
class RuntimeGroupTrack : public RuntimeAudioTrack
{
    Q_OBJECT
public:
    explicit RuntimeGroupTrack(QObject* parent)
        : RuntimeAudioTrack(parent)
    {
        registerLink("mixerStrip", mMixerStrip);
    }

    RuntimeLinkTo<RuntimeObject> mMixerStrip;
};
