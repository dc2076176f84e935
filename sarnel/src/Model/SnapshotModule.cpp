/*
 * Gives the snapshot instrument its intensity property and carries the value to the runtime twin.
 * The descriptor table is registered when the object is initialized, initializeRuntime hands over
 * the starting value, and propertyChanged forwards later edits. Fades are built by the base class
 * and then straightened.
 */
#include "SnapshotModule.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/AutomationPoint.h"
#include "Model/FadeCurve.h"
#include "Model/IntensityCurve.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/Runtime/RuntimeSnapshotModule.h"
#include "PropertyDescription.h"

namespace {

// One table for every snapshot instrument.
const OrderedDescriptorTable& snapshotModuleDescriptors()
{
    // Built on first use and shared from then on; the intensity defaults to 100.
    static const OrderedDescriptorTable table({
        { "intensity",
            new PercentagePropertyDescriptor(QStringLiteral("Intensity"), 100.0f, intensityCurveStrategy(), Multiplicative) },
    });
    return table;
}

} // namespace

CurveStrategyPointer SnapshotModule::intensityValueCurve()
{
    auto* numeric = qobject_cast<NumericPropertyDescriptor*>(snapshotModuleDescriptors().descriptor("intensity"));
    // A descriptor of another type gives an empty curve pointer, which callers have to allow for.
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

RuntimeSnapshotModule* SnapshotModule::runtimeSnapshotModule() const
{
    return qobject_cast<RuntimeSnapshotModule*>(runtimeModule());
}

namespace {

// A straight start, over the intensity's range.
ManagedObjectPtr straightened(ManagedObjectPtr made)
{
    // Only the start point's shape is changed. Anything that is not a fade curve, including a null
    // result, is returned as it came.
    if (auto* fade = qobject_cast<FadeCurve*>(made.data())) {
        if (AutomationPoint* start = fade->startPoint())
            start->setCurveShape(0.0f);
    }
    return made;
}

} // namespace

ManagedObjectPtr SnapshotModule::createFadeInCurve()
{
    // Rises from 0 to 100 percent; the fade-out below runs the same range backwards.
    return straightened(createFade(0.0f, 100.0f));
}

ManagedObjectPtr SnapshotModule::createFadeOutCurve()
{
    return straightened(createFade(100.0f, 0.0f));
}

void SnapshotModule::initialized()
{
    EventSound::initialized();
    snapshotModuleDescriptors().registerWith(this);
}

std::unique_ptr<RuntimeModule> SnapshotModule::createRuntimeObject()
{
    return std::make_unique<RuntimeSnapshotModule>(id(), this);
}

void SnapshotModule::initializeRuntime()
{
    // The twin gets the stored intensity here, because propertyChanged reports only later changes.
    if (RuntimeSnapshotModule* twin = runtimeSnapshotModule())
        twin->setIntensity(intensity());
    EventSound::initializeRuntime();
}

void SnapshotModule::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "intensity") {
        // A value that does not convert reaches the runtime as 0.
        const float value = event->value().toFloat();
        if (RuntimeSnapshotModule* twin = runtimeSnapshotModule())
            twin->setIntensity(value);
        emit intensityChanged(value);
    }
    EventSound::propertyChanged(event);
}
