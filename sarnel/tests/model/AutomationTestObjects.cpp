/*
 * Defines the small model the automation tests run on: a track, and an effect whose properties
 * cover the different ways of combining values. A static object registers the classes with the
 * model manager before the tests run. When an effect is initialized it builds its runtime twin and
 * scale and takes its property descriptors from one table shared by all effects.
 */
#include "AutomationTestObjects.h"

#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "Model/AutomationModelClasses.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeObject.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "ModelManager.h"

#include "../framework/TemporaryUserData.h"

namespace {

struct Registration
{
    Registration()
    {
        registerAutomationModelClasses();
        ModelManager::registerManagedObjectMetaObject(&TestTrack::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestEffect::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestTimeline::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestTransition::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestStrip::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestSound::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestInstrument::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&TestModulator::staticMetaObject);
    }
} sRegistration;

CurveStrategyPointer line(float from, float to)
{
    return std::make_shared<LinearCurveStrategy>(from, to);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Tests pick a kind of combination by property name, and many of their expected
// numbers rest on the defaults and ranges given here.
const PropertyDescriptorSet::DescriptorTable& effectDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table({
        { "volume", new DecibelPropertyDescriptor("Volume", 0.0f, testVolumeCurve(), DecibelAdditive) },
        { "pitch", new SemitonePropertyDescriptor("Pitch", 0.0f, line(-24, 24)) },
        { "gain", new FloatPropertyDescriptor("Gain", 1.0f, line(0, 1), Multiplicative) },
        { "highest", new FloatPropertyDescriptor("Highest", 10.0f, line(0, 100), Maximum) },
        { "lowest", new FloatPropertyDescriptor("Lowest", 90.0f, line(0, 100), Minimum) },
        { "average", new FloatPropertyDescriptor("Average", 50.0f, line(0, 100), Average) },
        { "mode", new FloatPropertyDescriptor("Mode", 3.0f, line(0, 10), None) },
    });
    return table.table();
}

} // namespace

// Maps positions to decibels in straight pieces of different steepness: 0.25 gives -50, 0.65 gives
// -10 and 0.9 gives 5. Each call makes a new curve.
CurveStrategyPointer testVolumeCurve()
{
    return std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { 0.0f, -80.0f }, { 0.5f, -20.0f }, { 0.8f, 0.0f }, { 1.0f, 10.0f } }, 2);
}

TestTrack::TestTrack() = default;

TestTrack::~TestTrack() = default;

ManagedObject* TestTrack::bus() const
{
    const QList<ManagedObject*> buses = relationshipDestinations("bus");
    return buses.isEmpty() ? nullptr : buses.first();
}

// The track owns the runtime object and hands out a plain pointer. A second call would destroy the
// first object and leave earlier pointers dangling.
RuntimeObject* TestTrack::createRuntimeObject()
{
    mRuntime = std::make_unique<RuntimeObject>(id(), this);
    return mRuntime.get();
}

TestEffect::TestEffect() = default;

TestEffect::~TestEffect() = default;

// The twin and the scale do not exist before this has run, so builtInAutomationScale() returns
// null until then.
void TestEffect::initialized()
{
    AutomatableObject::initialized();
    mRuntime = std::make_unique<TestEffectTwin>(id(), this);
    mScale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), this);
    mScale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    descriptorSet().addAll(effectDescriptors());
}

// The property name is ignored: the same linear scale from 0 to 1 serves each property.
RuntimeObject* TestEffect::builtInAutomationScale(const QString&) const
{
    return mScale.get();
}

AudioTrack* TestEffect::audioTrack() const
{
    // Only the first linked track counts; without one the result is null.
    const QList<AudioTrack*> tracks = relationshipDestinations<AudioTrack>("track");
    return tracks.isEmpty() ? nullptr : tracks.first();
}
