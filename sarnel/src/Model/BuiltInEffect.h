#pragma once

#include "CurveStrategy.h"
#include "Model/MixerEffect.h"
#include "PropertyDescriptorSet.h"

class RuntimeBuiltInEffect;

// The pattern every effect made by one of the engine's own units follows: a descriptor table
// shared by all objects of the class, a runtime twin that knows the unit type by the class's
// type index, and each change of a forwarded property handed to the twin by name, as a value
// of the property's own kind, after which the class's "<name>Changed" signal (when it
// declares one) carries the value.
class BuiltInEffect : public MixerEffect
{
    Q_OBJECT
public:
    int typeIndex() const { return mTypeIndex; }
    RuntimeBuiltInEffect* runtimeBuiltInEffect() const;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    // The value curve the class's descriptor gives a property; none for a property without a
    // numeric descriptor. Works on an object outside any model (the built-in scales ask it).
    CurveStrategyPointer classValueCurve(const QByteArray& name);

protected:
    explicit BuiltInEffect(int typeIndex);

    // The class's table, built once on first use and shared by every object of the class.
    virtual const PropertyDescriptorSet::DescriptorTable& descriptorTable() const = 0;
    // Adds the class's descriptors to the object's set; classes with more than one table
    // add each.
    virtual void registerPropertyDescriptors();
    // Whether a change of the property goes to the twin: here every property of the class's
    // table.
    virtual bool forwardsProperty(const QByteArray& name) const;
    // The value the twin receives: the property's own kind (float, int, bool or bytes).
    virtual QVariant valueForTwin(const QByteArray& name, const QVariant& value) const;
    // Runs after a forwarded value reached the twin: emits the class's changed signal.
    virtual void propertyForwarded(const QByteArray& name, const QVariant& value);
    // Emits "<name>Changed" with the value when the class declares such a signal; false
    // when it does not.
    bool emitChangedSignal(const QByteArray& name, const QVariant& value);
    // Hands a named value to the twin.
    void sendToTwin(const QString& name, const QVariant& value);

private:
    int mTypeIndex;
};
