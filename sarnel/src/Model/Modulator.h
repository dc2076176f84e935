#pragma once

#include "AutomatableObject.h"
#include "CurveStrategy.h"

#include <functional>

class FloatPropertyDescriptor;

// The base of modulators: one modulated property of one automatable object. The concrete
// kinds rebuild what depends on the modulated property's kind in `updateForModulatedProperty`,
// which runs when the object, the property name or that property's descriptor changes.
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

    // Writes the property name, then the object (undoable; the caller opens the macro).
    virtual void attachTo(AutomatableObject* object, const QString& propertyName);
    // The modulated object's descriptor of the modulated property when it is a float one.
    FloatPropertyDescriptor* modulatedFloatDescriptor() const;
    // Volumes: a decibel descriptor whose floor is exactly -80.
    bool isModulatingDecibelProperty() const;
    // A float property whose automation and modulation multiply.
    bool isModulatingKindFiveProperty() const;
    // Neither of the two above, also without a float descriptor.
    bool isModulatingPlainProperty() const;

    // "amount" on a decibel property takes the scale registered as "amountdB".
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    // Rebuilds what follows the modulated property's kind; nothing in the base.
    virtual void updateForModulatedProperty() {}
    // The twin of the modulated property, which a modulator's twin targets; none without object.
    RuntimeObject* modulatedPropertyTwin() const;
    // Replaces the "amount" descriptor: decibels from 0 to 80 on a volume, else the depth
    // `depth` makes; none without a float property to modulate.
    void rebuildAmountDescriptor(const QString& decibelName, const std::function<PropertyDescriptor*()>& depth);

private slots:
    void updateForDescriptorChange(const QByteArray& propertyName);
};
