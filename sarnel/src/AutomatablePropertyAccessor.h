#pragma once

#include "PropertyAccessor.h"

class AutomatableObject;
class AutomationTrack;

// The accessor of an automatable property. While the property has automation curves a
// control drag offsets every curve of its track instead of the object's own value.
class AutomatablePropertyAccessor : public PropertyAccessor
{
    Q_OBJECT
public:
    AutomatablePropertyAccessor(
        AutomatableObject* object, const QByteArray& propertyName, QObject* parent = nullptr);

    void storeEditStartValue() override;
    void writeValue(const QVariant& value) override;

private:
    // The property's automation track when it has curves on some parameter.
    AutomationTrack* automatedTrack() const;
};
