#include "AutomationModelClasses.h"

#include "AutomationCurve.h"
#include "AutomationPoint.h"
#include "AutomationTrack.h"
#include "GameParameter.h"
#include "ModelManager.h"

void registerAutomationModelClasses()
{
    static const bool registered = [] {
        ModelManager::registerManagedObjectMetaObject(&AutomationTrack::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&AutomationCurve::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&AutomationPoint::staticMetaObject);
        ModelManager::registerManagedObjectMetaObject(&GameParameter::staticMetaObject);
        // Signal arguments of the automation classes, for queued connections and spies.
        qRegisterMetaType<AutomationTrack*>();
        qRegisterMetaType<AutomationCurve*>();
        qRegisterMetaType<AutomationPoint*>();
        qRegisterMetaType<Parameter*>();
        return true;
    }();
    (void)registered;
}
