#pragma once

#include "Model/MixerEffect.h"
#include "PropertyDescriptorSet.h"

class RuntimeBuiltInEffect;

// The pattern every effect made by one of the engine's own units follows: a descriptor table
// shared by all objects of the class, a runtime twin that knows the unit type by the class's
// type index, and each change of a forwarded property handed to the twin by name, as a value
// of the property's own kind.
class BuiltInEffect : public MixerEffect
{
    Q_OBJECT
public:
    int typeIndex() const { return mTypeIndex; }
    RuntimeBuiltInEffect* runtimeBuiltInEffect() const;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

protected:
    explicit BuiltInEffect(int typeIndex);

    // The class's table, built once on first use and shared by every object of the class.
    virtual const PropertyDescriptorSet::DescriptorTable& descriptorTable() const = 0;
    // Whether a change of the property goes to the twin.
    virtual bool forwardsProperty(const QByteArray& name) const = 0;
    // Runs after a forwarded value reached the twin; classes with Qt properties announce it.
    virtual void propertyForwarded(const QByteArray& name, const QVariant& value);

private:
    int mTypeIndex;
};
