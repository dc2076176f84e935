#pragma once

#include <QtPlugin>

// What a graphics view lets the surfaces' window controls do besides scrolling; found on a
// view by a meta-object cast to its name.
class ControlSurfaceWindowDelegate
{
public:
    virtual ~ControlSurfaceWindowDelegate() = default;
    virtual void zoomVertically(float amount) = 0;
    virtual void zoomHorizontally(float amount) = 0;
};

#define ControlSurfaceWindowDelegate_iid "ControlSurfaceWindowDelegate"
Q_DECLARE_INTERFACE(ControlSurfaceWindowDelegate, ControlSurfaceWindowDelegate_iid)
