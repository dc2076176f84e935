#pragma once

#include "ManagedObject.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

#include <QPointer>

class MultiSound;
class RuntimeMultiSound;
class RuntimeObject;
class Sound;

// The share of plays one entry of a multi sound should get; entries without one share what
// the others leave. It acts through its multi sound's twin while it is in the object graph.
class PlayPercentage : public ManagedObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(float percentage READ percentage WRITE setPercentage NOTIFY percentageChanged)
public:
    Q_INVOKABLE PlayPercentage();

    // 0 while unset.
    float percentage() const { return floatPropertyValue("percentage"); }
    // Writes p, kept between 0 and what the multi sound's other percentages leave free
    // (undoable).
    void setPercentage(float p);
    Sound* sound() const;
    MultiSound* owner() const;
    // A new play percentage: the unclamped percentage, then its sound, then its owner.
    void configure(Sound* sound, MultiSound* owner, float percentage);

    PropertyDescriptor* descriptor(const QByteArray& name) const override;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void percentageChanged(float percentage);

private:
    // Pushes the value to the owner's twin, or takes it back.
    void pushToOwner(bool held);

    PropertyDescriptorSet mDescriptorSet;
    QPointer<RuntimeMultiSound> mHeldBy;
    const RuntimeObject* mHeldFor = nullptr;
};
