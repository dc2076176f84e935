#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

class QString;

namespace Zevo {
class PropertyOwnerInstance;
}

// The twin of an object whose properties can be automated, modulated or mapped. Property
// twins link to it as their owner and take their runtime property from it.
class RuntimeAutomatableObject : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;
    // Property twins still linking here lose their owner first.
    ~RuntimeAutomatableObject() override;

    // The runtime property of that name on the twin's runtime object; the empty handle for a
    // name the twin does not know.
    virtual Zevo::PropertyHandle propertyHandle(const QString& propertyName);
    // The playback-side instance whose property values are the live, automated and modulated
    // ones (the tool's audition instance of a bus or effect); none for a twin without one.
    virtual Zevo::PropertyOwnerInstance* playbackInstance() { return nullptr; }
    // The present value of the property at the runtime index on the playback instance; false
    // while there is no instance or it holds no such property.
    virtual bool livePropertyValue(int propertyIndex, float* value);
};
