/*
 * Supplies the model objects for the property access tests and registers their classes with
 * ModelManager during static initialization. Each DescribedObject forwards descriptor lookups and
 * accessor creation to a descriptor set of its own and logs the names that pass through
 * addDescriptor. A TestBus fills its set from one static table that all buses share, then empties
 * the log. Its title has no storage of its own: reads, writes and the change signal all go through
 * the managed property "label".
 */
#include "AccessTestObjects.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "ModelManager.h"
#include "PropertyAccessor.h"
#include "PropertyDescription.h"

#include "../framework/TemporaryUserData.h"

namespace {

// The constructor of the static instance does the work, so both classes are registered before a
// test asks for one by name.
struct Registration
{
    Registration()
    {
        ModelManager::registerManagedObjectMetaObject(&TestBus::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestEffect::staticMetaObject);
    }
} sRegistration;

// The table is built on the first call and lives until the program ends, which keeps the returned
// reference valid for later buses.
const PropertyDescriptorSet::DescriptorTable& busDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table({
        { "volume",
            new DecibelPropertyDescriptor(
                "Volume", 0.0f, std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f), DecibelAdditive) },
        { "pitch",
            new SemitonePropertyDescriptor(
                "Pitch", 0.0f, std::make_shared<LinearCurveStrategy>(-24.0f, 24.0f)) },
        { "voices", new IntPropertyDescriptor("Voices", 4u, 1, 64, false, QString()) },
        { "mute", new BoolPropertyDescriptor("Mute", false) },
    });
    return table.table();
}

} // namespace

DescribedObject::DescribedObject()
    : mDescriptors(this)
{
}

PropertyDescriptor* DescribedObject::descriptor(const QByteArray& name) const
{
    return mDescriptors.descriptor(name);
}

PropertyAccessor* DescribedObject::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptors.createPropertyAccessor(name, parent);
}

void DescribedObject::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    addedNames.append(name);
    mDescriptors.addDescriptor(name, descriptor);
}

TestBus::TestBus()
{
    descriptorSet().addAll(busDescriptors());
    // Whatever construction logged is dropped, so a test sees just the names added afterwards.
    addedNames.clear();
}

QString TestBus::title() const
{
    return stringPropertyValue("label");
}

void TestBus::setTitle(const QString& title)
{
    setPropertyValue("label", title);
}

void TestBus::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Hooking the managed property rather than setTitle means that a direct write to "label" also
    // emits titleChanged.
    if (event->property()->description()->name == "label")
        emit titleChanged();
}
