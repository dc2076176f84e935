#pragma once

#include "RuntimeObject.h"

// The twin of an automation scale: the curve that maps a property's automation onto the
// runtime's range. Stand-in until the runtime bridge exists: it has links and validity only
// and creates no runtime scale.
class RuntimeAutomationScale : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;
};
