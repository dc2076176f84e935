#pragma once

#include "RuntimeObject.h"

// The twin of an automation track; its link "automatableObjectProperty" points at the
// automated property's twin.
class RuntimeAutomationTrack : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeAutomationTrack(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
    }
};
