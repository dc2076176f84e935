#pragma once

#include "RuntimeObject.h"

class AutomatableObject;

// The twin of one automatable property: links "owner" and "scale", and the value kind
// (the property's combining behaviour, 6 for none).
class RuntimeAutomatableObjectProperty : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeAutomatableObjectProperty(const QString& propertyName, AutomatableObject* object);

    const QString& propertyName() const { return mPropertyName; }
    int valueKind() const { return mValueKind; }
    // Also updates the twin's validity.
    void setValueKind(int kind);
    // The value the running runtime currently gives the property: a float while the twin is
    // valid and the runtime reports one, else invalid.
    QVariant liveValue() const;
    // What the runtime reports; invalid while it reports nothing. Until the runtime bridge
    // feeds it, nothing does except tests.
    void setRuntimeValue(const QVariant& value) { mRuntimeValue = value; }

private:
    QString mPropertyName;
    int mValueKind = 6;
    QVariant mRuntimeValue;
};
