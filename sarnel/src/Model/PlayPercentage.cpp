/*
 * Limits an entry's percentage and keeps the multi sound's runtime twin in step with it. The
 * stored property is the source: pushToOwner copies it to the twin on entering the graph and on a
 * change while inside, and withdraws it on leaving. Descriptor requests go to a member set that
 * initialized() fills from one static table.
 */
#include "PlayPercentage.h"

#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/MultiSound.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeMultiSound.h"

#include <algorithm>

namespace {

const PropertyDescriptorSet::DescriptorTable& percentageDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table([] {
        // The curve runs straight from 0 to 100 over positions 0 to 1, so 0.25 stands for 25
        // percent.
        const CurveStrategyPointer curve
            = std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 100.0f } }, 2);
        return PropertyDescriptorSet::DescriptorTable {
            { "percentage", new PercentagePropertyDescriptor(QStringLiteral("Percentage"), 100.0f, curve, Maximum) },
        };
    }());
    return table.table();
}

} // namespace

PlayPercentage::PlayPercentage()
    : mDescriptorSet(this)
{
}

Sound* PlayPercentage::sound() const
{
    return relationshipDestinations<Sound>("sound").value(0);
}

MultiSound* PlayPercentage::owner() const
{
    return relationshipDestinations<MultiSound>("owner").value(0);
}

void PlayPercentage::setPercentage(float p)
{
    MultiSound* multi = owner();
    RuntimeMultiSound* twin = multi ? multi->runtimeMultiSound() : nullptr;
    const float total = twin ? twin->totalPercentage() : 0.0f;
    // The twin's total counts this entry's own share, so that is added back: a total of 90 with an
    // own share of 30 gives a limit of 40. The outer max wins over a negative limit: a total of
    // 130 with an own share of 20 gives -10, and 0 is stored.
    const float limit = 100.0f - total + percentage();
    setPropertyValue("percentage", std::max(0.0f, std::min(p, limit)));
}

void PlayPercentage::configure(Sound* sound, MultiSound* owner, float percentage)
{
    // Bypasses the limit in setPercentage. Adding the two links pushes nothing by itself; the twin
    // gets the value on entering the graph.
    setPropertyValue("percentage", percentage);
    addRelationshipDestination("sound", sound);
    addRelationshipDestination("owner", owner);
}

PropertyDescriptor* PlayPercentage::descriptor(const QByteArray& name) const
{
    return mDescriptorSet.descriptor(name);
}

PropertyAccessor* PlayPercentage::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptorSet.createPropertyAccessor(name, parent);
}

void PlayPercentage::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mDescriptorSet.addDescriptor(name, descriptor);
}

void PlayPercentage::initialized()
{
    ManagedObject::initialized();
    mDescriptorSet.addAll(percentageDescriptors());
}

void PlayPercentage::pushToOwner(bool held)
{
    // Taken back from where it went, whatever the relationships say by now.
    if (RuntimeMultiSound* previous = mHeldBy.data())
        previous->removePlayPercentage(mHeldFor);
    // Cleared even when no new push follows, so a later call cannot withdraw the same share twice.
    mHeldBy = nullptr;
    mHeldFor = nullptr;
    MultiSound* multi = owner();
    Sound* entry = sound();
    RuntimeMultiSound* twin = multi ? multi->runtimeMultiSound() : nullptr;
    if (!held || !twin || !entry)
        return;
    mHeldBy = twin;
    mHeldFor = entry->runtimeObject();
    twin->setPlayPercentage(mHeldFor, percentage());
}

void PlayPercentage::enteredGraph()
{
    ManagedObject::enteredGraph();
    pushToOwner(true);
}

void PlayPercentage::leftGraph()
{
    pushToOwner(false);
    ManagedObject::leftGraph();
}

void PlayPercentage::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "percentage") {
        if (isInGraph())
            pushToOwner(true);
        emit percentageChanged(percentage());
    }
    ManagedObject::propertyChanged(event);
}
