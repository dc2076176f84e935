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
        return true;
    }();
    (void)registered;
}
