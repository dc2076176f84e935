#pragma once

#include "AutomatableObject.h"

class FloatPropertyDescriptor;

// The base of modulators: one modulated property of one automatable object. The kinds
// follow the modulated property's descriptor through `updateForDescriptorChange`.
class Modulator : public AutomatableObject
{
    Q_OBJECT
public:
    QString nameOfPropertyBeingModulated() const
    {
        return stringPropertyValue("nameOfPropertyBeingModulated");
    }
    AutomatableObject* objectBeingModulated() const;
    AutomatableObject* owner() const override;
    RuntimeObject* runtimeObject() const override { return nullptr; }

    // Sets the property name, then the object (undoable; the caller opens the macro).
    void bindToProperty(AutomatableObject* object, const QString& propertyName);
    // The modulated object's descriptor of the modulated property when it is a float one.
    FloatPropertyDescriptor* modulatedFloatDescriptor() const;
    // Volumes: a decibel descriptor whose floor is exactly -80.
    bool isModulatingDecibelProperty() const;
    bool isModulatingMultiplicativeProperty() const;
    // Neither decibels nor multiplicative, also without a float descriptor.
    bool isRelativeModulation() const;

    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    // Runs when the modulated object or property or its descriptor changes.
    virtual void updateForDescriptorChange() {}
};
