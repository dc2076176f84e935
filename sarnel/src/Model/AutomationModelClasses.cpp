/*
 * Makes the automation classes known to the model manager by their meta objects and registers the
 * pointer types their signals carry with Qt's meta type system, all once per process.
 */
#include "AutomationModelClasses.h"

#include "AutomationCurve.h"
#include "AutomationPoint.h"
#include "AutomationTrack.h"
#include "GameParameter.h"
#include "ParameterProperty.h"
#include "RandomizerModulator.h"
#include "SidechainModulator.h"
#include "SnapshotProperty.h"
#include "ModelManager.h"

void registerAutomationModelClasses()
{
    // The initializer of a function-local static runs on the first call only, and the language
    // makes concurrent first calls wait for it. Calling the function repeatedly is therefore
    // harmless, and a class added to the list is registered once as well.
    static const bool registered = [] {
        ModelManager::registerManagedObjectMetaObject(&AutomationTrack::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&AutomationCurve::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&AutomationPoint::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&GameParameter::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&SnapshotProperty::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&ParameterProperty::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&RandomizerModulator::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&SidechainModulator::staticMetaObject);
        // Signal arguments of the automation classes, for queued connections and spies.
        qRegisterMetaType<AutomationTrack*>();
        qRegisterMetaType<AutomationCurve*>();
        qRegisterMetaType<AutomationPoint*>();
        qRegisterMetaType<Parameter*>();
        qRegisterMetaType<SnapshotProperty*>();
        qRegisterMetaType<Modulator*>();
        return true;
    }();
    (void)registered;
}
