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

private:
    QString mPropertyName;
    int mValueKind = 6;
};
